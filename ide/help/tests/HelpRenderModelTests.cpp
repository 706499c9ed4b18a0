// The walk of a page body into its render model: which elements show, how inline text
// splits into rows, lists, tables, images and centring.
#include "ide/help/HelpPageRenderer.h"

#include "HelpTestPrinting.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

// Builds the expected list from UTF-8 literals, so non-ASCII markers such as the bullet in list
// items compare equal to the renderer's QStrings.
QStringList L(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* line : lines) out << QString::fromUtf8(line);
    return out;
}

// ZB_SOURCE_DIR is pasted in front of the literal, so the fixture is read from the source tree
// rather than the build folder.
const QString Fixture = QStringLiteral(ZB_SOURCE_DIR "/ide/help/tests/fixture");
const QString Page = Fixture + QStringLiteral("/Help/language-reference/expressions.html");

QString Margin(const HelpThickness& m) {
    // A default thickness prints nothing, so zero margins do not clutter the expected lines.
    if (m == HelpThickness{}) return QString();
    return QStringLiteral(" m(%1,%2,%3,%4)").arg(m.Left).arg(m.Top).arg(m.Right).arg(m.Bottom);
}

// Suffixes come in a fixed order: weight (only when not 400), italic, underline, margin, centring.
// For example, a centred h3 prints " w600 m(0,8,0,4) c".
QString Style(const HelpControl& c) {
    QString s;
    if (c.Weight != 400) s += QStringLiteral(" w%1").arg(c.Weight);
    if (c.Italic) s += QStringLiteral(" i");
    if (c.Underline) s += QStringLiteral(" u");
    return s + Margin(c.Margin) + (c.Centered ? QStringLiteral(" c") : QString());
}

// One line per control, children indented: short enough to compare whole trees.
void Describe(const std::vector<HelpControl>& controls, QStringList& out, const QString& indent) {
    for (const HelpControl& c : controls) {
        QString line;
        switch (c.Kind) {
        // Only text blocks print their font size; links, code and rows print no size.
        case HelpControlKind::TextBlock: line = QStringLiteral("text '%1' %2").arg(c.Text).arg(c.FontSize); break;
        case HelpControlKind::HeadingBand: line = QStringLiteral("band '%1'").arg(c.Text); break;
        case HelpControlKind::Rule: line = QStringLiteral("rule"); break;
        case HelpControlKind::Image: line = QStringLiteral("image"); break;
        case HelpControlKind::CodeBlock: line = QStringLiteral("code '%1'").arg(c.Text); break;
        case HelpControlKind::InlineCode: line = QStringLiteral("inline-code '%1'").arg(c.Text); break;
        case HelpControlKind::Link: line = QStringLiteral("link '%1' -> %2").arg(c.Text, c.Target); break;
        case HelpControlKind::InlineRow: line = QStringLiteral("row"); break;
        case HelpControlKind::List: line = QStringLiteral("list"); break;
        case HelpControlKind::ListItem: line = QStringLiteral("item %1").arg(c.Marker); break;
        case HelpControlKind::Table: line = QStringLiteral("table %1x%2").arg(c.RowCount).arg(c.ColumnCount); break;
        case HelpControlKind::TableCell:
            // Row and column are printed as the zero-based indices the renderer assigned.
            line = QStringLiteral("%1 %2,%3").arg(c.IsHeader ? u"th" : u"td").arg(c.Row).arg(c.Column);
            break;
        }
        out << indent + line + Style(c);
        // Children are described right after their parent, two spaces deeper, so a whole tree
        // flattens into one comparable list.
        Describe(c.Children, out, indent + QStringLiteral("  "));
    }
}

QStringList Render(const char* body) {
    // The fragment is wrapped in a body element so that loose text and sibling elements parse
    // under one root.
    const HelpXmlNode root = ParseHelpXml(QByteArray("<body>") + body + "</body>");
    const HelpFolder folder(Fixture + QStringLiteral("/Help"), Fixture);
    QStringList out;
    // The renderer is built per call, so no state carries over between tests.
    Describe(HelpPageRenderer(folder, Page).RenderBody(&root), out, QString());
    return out;
}

}  // namespace

TEST(HelpRenderModelTest, NoBodyOrAnEmptyOneRendersNothing) {
    const HelpFolder folder(Fixture, Fixture);
    // A null body and a body with no children both give an empty control list.
    EXPECT_TRUE(HelpPageRenderer(folder, Page).RenderBody(nullptr).empty());
    EXPECT_TRUE(Render("").isEmpty());
}

TEST(HelpRenderModelTest, BlockElements) {
    // Tag names match case-insensitively (H1). Heading text is trimmed and its inner whitespace
    // runs collapsed. pre keeps its line break, with CRLF reduced to LF.
    EXPECT_EQ(
        Render("<H1> Title  one </H1><h2>Band</h2><h3>Small</h3><hr/><pre>a\r\nb</pre><code>c</code>"),
        L({"text 'Title one' 24 w700 m(0,8,0,4)", "band 'Band' w700 m(0,10,0,6)", "text 'Small' 16 w600 m(0,8,0,4)",
           "rule m(0,8,0,8)", "code 'a\nb' m(0,0,0,2)", "code 'c' m(0,0,0,2)"}));
    // Top-level bold, em and u each become their own text block carrying that style and the
    // paragraph margin.
    EXPECT_EQ(Render("<b>bold</b><em>it</em><u>under</u>"),
              L({"text 'bold' 14 w700 m(0,0,0,2)", "text 'it' 14 i m(0,0,0,2)", "text 'under' 14 u m(0,0,0,2)"}));
}

TEST(HelpRenderModelTest, SkippedElementsAndTextOutsideParagraphs) {
    // Loose text, h4, span, blockquote and a stray tr render nothing. div, section and article are
    // only walked through: their paragraphs show, but the div's own text "hidden" does not.
    EXPECT_EQ(Render("loose<h4>x</h4><span>y</span><blockquote><p>z</p></blockquote><tr><td>cell</td></tr>"
                     "<div>hidden<p>shown</p><section><article><p>deep</p></article></section></div>"),
              L({"text 'shown' 14 m(0,0,0,2)", "text 'deep' 14 m(0,0,0,2)"}));
}

TEST(HelpRenderModelTest, ParagraphOfTextAndBreaksIsOneTextBlock) {
    // Without links, the inline normaliser keeps one edge space per run and br becomes a newline.
    // "  one\n two " gives " one two ", so the whole paragraph reads " one two \nthree ".
    EXPECT_EQ(Render("<p>  one\n two <br/>three </p>"), L({"text ' one two \nthree ' 14 m(0,0,0,2)"}));
}

TEST(HelpRenderModelTest, ParagraphWithALinkBecomesRowsSplitAtBreaks) {
    // A link turns the paragraph into rows of one control per word. Each br ends a row, and the
    // two final breaks leave one empty row. Nested b and i combine (w700 i). Only the first row
    // carries the paragraph margin.
    EXPECT_EQ(
        Render("<p>See the <a href='enums.html'>enum  page</a> now<br/>and <b>more <i>here</i></b><br/><br/></p>"),
        L({"row m(0,0,0,2)", "  text 'See ' 14", "  text 'the ' 14",
           "  link 'enum page' -> help://language-reference/enums u", "  text ' ' 14", "  text 'now' 14", "row",
           "  text 'and ' 14", "  text 'more ' 14 w700", "  text 'here' 14 w700 i", "row"}));
}

TEST(HelpRenderModelTest, BlankBetweenTagsIsDroppedWithTheWhiteSpaceNode) {
    // The whitespace-only text node between the two tags is dropped, so no space control appears
    // between bold and italic.
    EXPECT_EQ(Render("<p><b>bold</b> <i>italic</i></p>"),
              L({"row m(0,0,0,2)", "  text 'bold' 14 w700", "  text 'italic' 14 i"}));
}

TEST(HelpRenderModelTest, LinksAndInlineCodeNeedTheirText) {
    // A link with a blank href or blank text, and inline code with blank text, are left out. The
    // carriage return and the space in the code collapse to one space. A link outside any
    // paragraph renders on its own with its absolute URL unchanged.
    EXPECT_EQ(
        Render("<p>x <a href=' '>no target</a><a href='a.html'> </a><code> </code><code>Print&#13; 1</code></p>"
               "<a href='https://example.com'>web</a>"),
        L({"row m(0,0,0,2)", "  text 'x ' 14", "  inline-code 'Print 1'", "link 'web' -> https://example.com u"}));
}

TEST(HelpRenderModelTest, ImagesAndBlocksInAParagraphFollowItsText) {
    // The image and the list come after the paragraph's row, not inside it. A src naming no file
    // gives placeholder text, and a blank src gives nothing.
    EXPECT_EQ(Render("<p>Text<img src='images/a.png' width='300px' height='1,200.5'/><ul><li>i</li></ul>"
                     "<img src='images/none.png'/><img src=' '/></p>"),
              L({"row m(0,0,0,2)", "  text 'Text' 14", "image m(0,0,0,6)", "list m(24,0,0,0)", "  item • m(0,0,0,4)",
                 "    text 'i' 14", "text '[Missing image: images/none.png]' 14 m(0,0,0,6)"}));
    // Parsed again directly to inspect the image fields that Describe does not print.
    const HelpXmlNode root = ParseHelpXml("<body><img src='images/a.png' width='300px' height='1,200.5'/></body>");
    const HelpFolder folder(Fixture + QStringLiteral("/Help"), Fixture);
    const auto controls = HelpPageRenderer(folder, Page).RenderBody(&root);
    // Stops the test before indexing an empty vector.
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].ImagePath, Fixture + QStringLiteral("/Help/language-reference/images/a.png"));
    EXPECT_EQ(controls[0].Width, std::nullopt);
    // '300px' is rejected because of its unit, while the group separator in '1,200.5' is accepted.
    EXPECT_EQ(controls[0].Height, 1200.5);
}

TEST(HelpRenderModelTest, ImageDimensions) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"300", 300},       {" 12.5 ", 12.5},        {"1e2", 100},        {"+4", 4},
                 {"1,000", 1000},    {"300px", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt},
                 {"", std::nullopt}, {"inf", std::nullopt}};
    // Streaming the input text into the failure names which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(HelpPageRenderer::ParseImageDimension(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(HelpRenderModelTest, CentredParagraphPassesItsCentringToItsLists) {
    // text-align and align values match case-insensitively. Centring reaches the row, the list,
    // its items and the item text, while the text inside the row prints without c.
    EXPECT_EQ(Render("<p style='TEXT-ALIGN: Center'>mid<ul><li>a</li></ul></p><center><h3>c</h3></center>"
                     "<div align='CENTER'><p>d</p></div>"),
              L({"row m(0,0,0,2) c", "  text 'mid' 14", "list m(24,0,0,0) c", "  item • m(0,0,0,4) c",
                 "    text 'a' 14 c", "text 'c' 16 w600 m(0,8,0,4) c", "text 'd' 14 m(0,0,0,2) c"}));
}

TEST(HelpRenderModelTest, NumberedListsCountOnlyItems) {
    // Only li children are numbered (LI included); the p inside the ol is skipped. An item with
    // mixed inline content gets a row, and its pre follows as a code block. The empty li still
    // takes 3., and a lone li outside any list is a bulleted item with no list around it.
    EXPECT_EQ(Render("<ol><li>one</li><p>not an item</p><LI>two <b>b</b><pre>x</pre></LI><li/></ol><li>alone</li>"),
              L({"list m(24,0,0,0)", "  item 1. m(0,0,0,4)", "    text 'one' 14", "  item 2. m(0,0,0,4)", "    row",
                 "      text 'two ' 14", "      text 'b' 14 w700", "    code 'x' m(0,0,0,2)", "  item 3. m(0,0,0,4)",
                 "item • m(0,0,0,4)", "  text 'alone' 14"}));
}

TEST(HelpRenderModelTest, TablesTakeTheWidestRowAndPutCellElementsBelowTheirText) {
    // thead and tbody are walked and caption is skipped. The column count is the widest row (three
    // body cells against two headers). Header cells are bold, and an element inside a cell's text
    // comes after that text as its own block. The empty td still occupies 1,1.
    EXPECT_EQ(Render("<table><thead><tr><th>Name</th><th>Type</th></tr></thead><caption>skipped</caption>"
                     "<tbody><tr><td>a <b>bold</b> z</td><td/><td><code>x</code></td></tr></tbody></table>"),
              L({"table 2x3 m(0,4,0,8)", "  th 0,0", "    text 'Name' 14 w700", "  th 0,1", "    text 'Type' 14 w700",
                 "  td 1,0", "    text 'a z' 14", "    text 'bold' 14 w700 m(0,0,0,2)", "  td 1,1", "  td 1,2",
                 "    code 'x' m(0,0,0,2)"}));
    // A table whose rows hold no cells renders nothing at all; a p placed directly in a tr is not
    // a cell.
    EXPECT_TRUE(Render("<table><tr/><tbody><tr><p>x</p></tr></tbody></table>").isEmpty());
}

TEST(HelpRenderModelTest, TextNormalisation) {
    // The block normaliser trims completely and folds tab, no-break space and newline into single
    // spaces.
    EXPECT_EQ(HelpPageRenderer::NormalizeHelpText(u"\t a \u00a0\n b  "), QStringLiteral("a b"));
    // The inline normaliser collapses each edge run to one space instead of trimming. All blanks
    // give empty, and text without spaces is unchanged.
    EXPECT_EQ(HelpPageRenderer::NormalizeInlineHelpText(u"\n a  b\t"), QStringLiteral(" a b "));
    EXPECT_EQ(HelpPageRenderer::NormalizeInlineHelpText(u"   "), QString());
    EXPECT_EQ(HelpPageRenderer::NormalizeInlineHelpText(u"ab"), QStringLiteral("ab"));
}
