/*
 * Tests the assistant's Markdown reader and its display helpers. Describe and DescribeRuns turn
 * parsed blocks and inline runs into one-line strings, so each case is a row of input and expected
 * string. Block rules, heading font sizes, code-language matching, inline bold and code runs, and
 * wrap points are covered in turn.
 */
#include "ide/assistant/AssistantMarkdown.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide::Assistant {
namespace {

using K = MarkdownBlockKind;

// One line per block: kind, then what the transcript shows of it.
QString Describe(const QList<MarkdownBlock>& blocks) {
    QStringList lines;
    for (const MarkdownBlock& block : blocks) {
        // Both list kinds print as List with "marker text" items joined by '|', so bullet and
        // numbered lists differ only in their markers.
        switch (block.Kind) {
        case K::Paragraph: lines.append(QStringLiteral("P[%1]").arg(block.Text)); break;
        case K::Heading: lines.append(QStringLiteral("H%1[%2]").arg(block.HeadingLevel).arg(block.Text)); break;
        case K::Rule: lines.append(QStringLiteral("Rule")); break;
        case K::Quote: lines.append(QStringLiteral("Quote[%1]").arg(block.Text)); break;
        case K::BulletList:
        case K::NumberedList: {
            QStringList items;
            for (const MarkdownListItem& item : block.Items) items.append(item.Marker + QLatin1Char(' ') + item.Text);
            lines.append(QStringLiteral("List[%1]").arg(items.join(QLatin1Char('|'))));
            break;
        }
        // The language goes in parentheses and is empty when the fence names none.
        case K::CodeBlock: lines.append(QStringLiteral("Code(%1)[%2]").arg(block.Language, block.Text)); break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

TEST(AssistantMarkdownTests, BlocksFollowTheDialectsLineRules) {
    // "- - -" and "* * *" are bullets whose text is the rest of the line, not rules. A number too
    // large to keep becomes one more than the previous item, or 1 for the first. That is why the
    // two long markers show as 1 and, after 4, as 5.
    const struct {
        const char* name;
        const char* markdown;
        const char* blocks;
    } cases[] = {
        {"paragraph keeps its line breaks and indentation", "one\n  two  \n\nthree", "P[one\n  two]\nP[three]"},
        {"CR LF is one line break", "a\r\nb\r\n\r\nc", "P[a\nb]\nP[c]"},
        {"headings of every level", "# One\n###### Six #\n  ## Indented", "H1[One]\nH6[Six #]\nH2[Indented]"},
        {"hash without blank or four blanks before it is text", "#word\n    # not", "P[#word\n    # not]"},
        {"seven hashes are text", "####### seven", "P[####### seven]"},
        {"rules", "***\n---\n  ___  \n- - -", "Rule\nRule\nRule\nList[• - -]"},
        {"asterisks separated by blanks are a bullet", "* * *", "List[• * *]"},
        {"quote lines gather, marker and one blank removed", "> first\n>second\n  >  third\nafter",
         "Quote[first\nsecond\n third]\nP[after]"},
        {"bullets of any marker form one flat list", "- a\n  * b\n+ c\nnext", "List[• a|• b|• c]\nP[next]"},
        {"numbers are shown as written", "3. three\n7. seven", "List[3. three|7. seven]"},
        {"a number too large counts on from one", "99999999999. big\n4. four\n12345678901. again",
         "List[1. big|4. four|5. again]"},
        {"a list breaks the paragraph", "text\n1. item\ntext", "P[text]\nList[1. item]\nP[text]"},
        {"numbered item needs a blank and text", "1.x\n2. ", "P[1.x\n2.]"},
        {"fenced code keeps everything literal", "```zb\n# not a heading\n- no list\n```\nafter",
         "Code(zb)[# not a heading\n- no list]\nP[after]"},
        {"indented fences open and close, the close takes the rest of its line",
         "  ```  JSON  \n{\"a\": 1}\n   ```ignored\ntext", "Code(JSON)[{\"a\": 1}]\nP[text]"},
        {"an unclosed fence runs to the end", "intro\n```\nDim x As Integer\n\n# still code",
         "P[intro]\nCode()[Dim x As Integer\n\n# still code]"},
        {"trailing blank code lines go, leading ones stay", "```\n\n  \nx\n \n\n```", "Code()[\n  \nx]"},
        {"two backticks are no fence", "``\ntext", "P[``\ntext]"},
        {"a closing line needs three backticks after its blanks", "```\na\n``\n ````\nb", "Code()[a\n``]\nP[b]"},
        {"blank text gives no blocks", " \n\t\n", ""},
    };
    // SCOPED_TRACE labels a failure with the case name, since every case shares one assertion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(ParseMarkdownBlocks(QString::fromUtf8(c.markdown))).toStdString(), c.blocks);
    }
}

TEST(AssistantMarkdownTests, HeadingSizesAndCodeLanguages) {
    // Levels 1 to 6 map to these sizes in order.
    const int sizes[] = {20, 18, 16, 15, 14, 13};
    for (int level = 1; level <= 6; ++level) EXPECT_EQ(MarkdownHeadingFontSize(level), sizes[level - 1]);
    // An empty or blank language counts as ZavikBasic, and the names match without regard to case;
    // "basic" and "zbx" do not.
    for (const char* language : {"", "  ", "zb", "ZB", "ZavikBasic", "zavikbasic"}) {
        EXPECT_TRUE(IsZavikBasicCodeLanguage(QString::fromUtf8(language))) << language;
    }
    for (const char* language : {"json", "basic", "zbx"}) {
        EXPECT_FALSE(IsZavikBasicCodeLanguage(QString::fromUtf8(language))) << language;
    }
}

QString DescribeRuns(const QString& text) {
    QString out;
    for (const MarkdownInlineRun& run : ParseInlineMarkdown(text)) {
        // Bold runs are tagged B, code runs C, everything else P.
        const char* tag = run.Kind == MarkdownRunKind::Bold ? "B" : run.Kind == MarkdownRunKind::Code ? "C" : "P";
        out += QString::fromLatin1(tag) + QLatin1Char('[') + run.Text + QLatin1Char(']');
    }
    return out;
}

TEST(AssistantMarkdownTests, InlineRunsOfBoldCodeAndPlainText) {
    // An unclosed marker stays as plain text in a run of its own, markers inside bold or code are
    // kept literally, and single asterisks are not emphasis.
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"**bold** plain `code`", "B[bold]P[ plain ]C[code]"},
        {"a **single", "P[a ]P[**single]"},
        {"a `single", "P[a ]P[`single]"},
        {"****", "P[*]P[*]P[**]"},
        {"``x`", "P[`]C[x]"},
        {"**`not code`**", "B[`not code`]"},
        {"`**not bold**`", "C[**not bold**]"},
        {"x*y*z", "P[x*y*z]"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(DescribeRuns(text).toStdString(), c.runs);
    }
}

TEST(AssistantMarkdownTests, LongRunsGetWrapPointsThatKeepCharactersWhole) {
    // U+200B is the zero-width space inserted as a wrap point.
    const QString z(QChar(0x200B));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    struct Case {
        QString text;
        QString expected;
    };
    // Traced: 40 letters get a wrap point after each 16, giving 16, 16 and 8. Runs of 16 or fewer
    // and short words are untouched. 15 letters plus the emoji make 16 characters, so the point
    // falls after the whole surrogate pair, never between its halves.
    for (const Case& c : {
             Case{QStringLiteral("short words stay"), QStringLiteral("short words stay")},
             Case{QString(16, u'a'), QString(16, u'a')},
             Case{QString(40, u'a'), QString(16, u'a') + z + QString(16, u'a') + z + QString(8, u'a')},
             Case{QString(10, u'a') + u' ' + QString(10, u'b'), QString(10, u'a') + u' ' + QString(10, u'b')},
             Case{QString(15, u'a') + emoji + u'b', QString(15, u'a') + emoji + z + u'b'},
         })
        EXPECT_EQ(InsertWrapPoints(c.text), c.expected) << c.text.toStdString();
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
