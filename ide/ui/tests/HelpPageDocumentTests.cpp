// The page's render model written into its rich-text document: link anchors, code
// examples with their colours, list markers and table cells.
#include "ide/help/HelpPageRenderer.h"
#include "ide/ui/HelpPageDocument.h"
#include "UiTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// TestApp() is called first for its effects alone; its result is discarded. The fragment is
// wrapped in a body element, parsed, and rendered against the test help-pages folder as the
// welcome page, whose address is used to resolve relative links. The document is then built with a
// monospace code font.
HelpPageDocument Build(const char* body, QObject* parent) {
    TestApp();
    const HelpXmlNode root = ParseHelpXml(QByteArray("<body>") + body + "</body>");
    const QString pages = QStringLiteral(ZB_SOURCE_DIR "/ide/ui/tests/help-pages");
    const HelpFolder folder(pages, pages);
    const auto controls = HelpPageRenderer(folder, pages + QStringLiteral("/welcome.html")).RenderBody(&root);
    // The lookup answers only the keyword key with a distinctive colour and returns the fallback
    // for every other key, so a test can pick out keyword-coloured text.
    const auto brush = [](const QString& key, const QColor& fallback) {
        return key == u"KeywordForegroundBrush" ? QColor(0x12, 0x34, 0x56) : fallback;
    };
    return BuildHelpPageDocument(controls, QStringLiteral("monospace"), brush, parent);
}

// Walks every block in document order, blocks inside tables and frames included, and keeps each
// block's plain text.
QStringList Blocks(const QTextDocument* document) {
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) out << block.text();
    return out;
}

}  // namespace

TEST(HelpPageDocumentTest, LinksAreAnchorsOfTheirTargets) {
    QObject owner;
    const HelpPageDocument page =
        Build("<p>See <a href='long.html'>long</a> and <a href='https://example.com'>web</a>.</p>", &owner);
    EXPECT_EQ(page.LinkTargets, (QStringList{QStringLiteral("help://long"), QStringLiteral("https://example.com")}));
    QStringList anchors;
    // Only the first block is read, because the whole paragraph is in it. Each anchor's href is
    // the link's index into LinkTargets rather than its address, which is why the expected pairs
    // are "0=long" and "1=web".
    for (auto it = page.Document->begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isAnchor())
            anchors << it.fragment().charFormat().anchorHref() + u'=' + it.fragment().text();
    }
    EXPECT_EQ(anchors, (QStringList{QStringLiteral("0=long"), QStringLiteral("1=web")}));
}

TEST(HelpPageDocumentTest, CodeExamplesKeepTheirLinesAndColours) {
    QObject owner;
    const HelpPageDocument page = Build("<p>Before</p><pre>While  x\n  Wend</pre><p>After</p>", &owner);
    ASSERT_EQ(page.CodeBlocks.size(), 1u);
    EXPECT_EQ(page.CodeBlocks[0].Code, QStringLiteral("While  x\n  Wend"));
    // The code example is put in a table frame, so its lines are blocks of cell (0,0).
    auto* table = qobject_cast<QTextTable*>(page.CodeBlocks[0].Frame);
    ASSERT_NE(table, nullptr);
    const QTextBlock first = table->cellAt(0, 0).firstCursorPosition().block();
    EXPECT_EQ(first.text(), QStringLiteral("While  x"));  // blanks kept as written
    EXPECT_EQ(first.next().text(), QStringLiteral("  Wend"));
    // The first fragment of the first line is the keyword "While", so it has the colour that the
    // test lookup gives the keyword key.
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color(), QColor(0x12, 0x34, 0x56));
    // The paragraph after the example still comes last in the document.
    EXPECT_EQ(Blocks(page.Document).last(), QStringLiteral("After"));
}

TEST(HelpPageDocumentTest, ListItemsCarryTheirMarkersAndTablesTheirCells) {
    QObject owner;
    const HelpPageDocument page = Build(
        "<ol><li>one</li><p>x</p><li>two</li></ol><table><tr><th>A</th><th>B</th></tr><tr><td>1</td></tr></table>",
        &owner);
    const QStringList blocks = Blocks(page.Document);
    // The paragraph between the list items does not split the list. The first two blocks are the
    // numbered items, with an em space after each marker.
    EXPECT_EQ(blocks.mid(0, 2), (QStringList{QStringLiteral("1.\u2003one"), QStringLiteral("2.\u2003two")}));
    QTextTable* table = nullptr;
    // The table is the last child frame of the root, so the value left after the loop is the
    // table.
    for (QTextFrame* frame : page.Document->rootFrame()->childFrames()) table = qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("B"));
    // The second row gives only one cell. The table is still two columns wide, and the missing
    // cell is empty.
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QString());
}

// Every column but the last is as wide as its content; the last takes the rest of the width.
// Text, links and code examples in cells are measured from their fonts.
TEST(HelpPageDocumentTest, TableColumnsFitTheirContentAndTheLastTakesTheRest) {
    QObject owner;
    const HelpPageDocument page = Build(
        "<table><tr><th>Level</th><th>Operators</th></tr>"
        "<tr><td>a longer first cell</td><td><b>bold</b> <a href='long.html'>a link</a></td><td>short</td></tr>"
        "</table>"
        "<table><tr><td><code>Dim scores%(9)</code></td><td>the rest</td></tr></table>",
        &owner);
    // A fixed text width makes the expected sizes below depend on the document alone and not on
    // any widget.
    page.Document->setTextWidth(900);
    std::vector<QTextTable*> tables;
    for (QTextFrame* frame : page.Document->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) tables.push_back(table);
    ASSERT_EQ(tables.size(), 2u);
    QAbstractTextDocumentLayout* layout = page.Document->documentLayout();
    const auto left = [&](QTextTable* table, int column) {
        return layout->blockBoundingRect(table->cellAt(0, column).firstCursorPosition().block()).left();
    };
    // The widest line of a cell, which must not wrap.
    const auto widestLine = [&](QTextTable* table, int row, int column) {
        const QTextTableCell cell = table->cellAt(row, column);
        double widest = 0;
        // A cell can hold several blocks, so the loop runs from the cell's first block until a
        // block starts past the cell's last cursor position.
        for (QTextBlock block = cell.firstCursorPosition().block();
             block.isValid() && block.position() <= cell.lastCursorPosition().position(); block = block.next()) {
            layout->blockBoundingRect(block);  // lays it out
            EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
            // naturalTextWidth is the width of the text itself, not the width the layout gave the
            // line.
            widest = std::max(widest, block.layout()->lineAt(0).naturalTextWidth());
        }
        return widest;
    };
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        // A column's width comes from its widest cell in either row. The header row counts like
        // the body row.
        const double widest = std::max(widestLine(tables[0], 0, column), widestLine(tables[0], 1, column));
        // The widest text, the padding of 8 on either side and the border.
        EXPECT_NEAR(left(tables[0], column + 1) - left(tables[0], column), widest + 17, 2);
    }
    // The second table is only checked for wrapping: its code cell, measured with the code font,
    // must stay on one line.
    widestLine(tables[1], 0, 0);
    for (QTextTable* table : tables) {
        const QRectF frame = layout->frameBoundingRect(table);
        // The table is expected to fill the 900 text width less 40, within 2.
        EXPECT_NEAR(frame.width(), 900 - 40, 2) << "the table spans the page";
        const int last = table->columns() - 1;
        // Worked example: if the earlier columns take 300 between left(0) and left(last), the last
        // column must be wider than 860 - 300 - 20 = 540.
        EXPECT_GT(frame.right() - left(table, last), 860 - (left(table, last) - left(table, 0)) - 20)
            << "the last column takes the rest";
    }
}
