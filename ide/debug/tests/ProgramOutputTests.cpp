// A program's output on its way to the pane: lines split from bytes in any chunks, very
// long lines cut to a bounded size, and the bounded queue that the window takes from.

#include "ide/debug/ProgramOutput.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide {
namespace {

// Feeds the bytes in chunks of the size (all at once for 0) and collects every line.
QStringList Split(const QByteArray& bytes, qsizetype chunk, qsizetype limit = 5) {
    OutputLineSplitter splitter(limit);
    QStringList lines;
    const auto collect = [&lines](QString line) { lines.append(std::move(line)); };
    if (chunk == 0) chunk = std::max<qsizetype>(bytes.size(), 1);
    for (qsizetype at = 0; at < bytes.size(); at += chunk) splitter.Feed(bytes.mid(at, chunk), collect);
    splitter.Finish(collect);
    return lines;
}

TEST(OutputLineSplitterTest, SplitsAndCutsLinesTheSameWayInAnyChunks) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        std::vector<const char*> Expected;  // UTF-8
    } cases[] = {
        {"line breaks", "a\r\nb\n\nc", {"a", "b", "", "c"}},
        {"a lone carriage return stays", "a\rb\n", {"a\rb"}},
        {"no bytes, no line", "", {}},
        {"a last line break ends the last line", "a\n", {"a"}},
        {"at the limit", "abcde\n", {"abcde"}},
        {"past the limit", "abcdefgh\r\nx", {"abcde… (3 more characters)", "x"}},
        // Characters, not bytes: é is two bytes, € three.
        {"counted in characters",
         "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC\xC3\xA9\xE2\x82\xAC\xC3\xA9\n",
         {"éé€€é… (2 more characters)"}},
        {"a carriage return just past the limit", "abcde\r\n", {"abcde"}},
        {"an unfinished long line", "abcdefg", {"abcde… (2 more characters)"}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const char* line : c.Expected) expected << QString::fromUtf8(line);
        for (const qsizetype chunk : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3)}) {
            EXPECT_EQ(Split(c.Bytes, chunk), expected) << c.Name << ", chunks of " << chunk;
        }
    }
}

TEST(OutputLineSplitterTest, AHugeLineKeepsOnlyItsShownPart) {
    OutputLineSplitter splitter;  // the pane's limit
    QStringList lines;
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 160; ++i)  // 10 MB
        splitter.Feed(chunk, [&lines](QString line) { lines.append(std::move(line)); });
    splitter.Feed("\nnext\n", [&lines](QString line) { lines.append(std::move(line)); });
    ASSERT_EQ(lines.size(), 2);
    const qsizetype shown = ProgramOutputLimits::MaxLineCharacters;
    EXPECT_EQ(lines[0], QString(shown, QLatin1Char('x')) + CutLineNote(160 * 64 * 1024 - shown));
    EXPECT_EQ(lines[1], QStringLiteral("next"));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("… (10475760 more characters)")));
}

TEST(ProgramOutputQueueTest, DropsBlankLinesAndMarksErrorLines) {
    ProgramOutputQueue queue;
    EXPECT_FALSE(queue.AddProgramLines({QString(), QStringLiteral(" \t")}, false));  // nothing added
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_TRUE(queue.AddProgramLines({QStringLiteral("a"), QString()}, false));  // was empty: tell
    EXPECT_FALSE(queue.AddProgramLines({QStringLiteral("oops")}, true));          // already told
    queue.AddEntry(QStringLiteral("the window's\n\nown entry"));                  // kept as it is
    const auto batch = queue.Take(10, 1000);
    EXPECT_EQ(batch.Lines, (QStringList{QStringLiteral("a"), QStringLiteral("stderr: oops"),
                                        QStringLiteral("the window's\n\nown entry")}));
    EXPECT_EQ(batch.DroppedLines, 0);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ProgramOutputQueueTest, PastItsLimitsTheOldestLinesGoAndAreCounted) {
    // By lines.
    ProgramOutputQueue byLines(3, 1000);
    for (int i = 1; i <= 7; ++i) byLines.AddProgramLines({QString::number(i)}, false);
    auto batch = byLines.Take(10, 1000);
    EXPECT_EQ(batch.Lines, (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
    EXPECT_EQ(batch.DroppedLines, 4);
    EXPECT_EQ(byLines.Take(10, 1000).DroppedLines, 0);  // counted once

    // By characters; a single line larger than the limit still waits alone.
    ProgramOutputQueue byCharacters(100, 10);
    byCharacters.AddProgramLines({QStringLiteral("aaaa"), QStringLiteral("bbbb"), QStringLiteral("cccc")}, false);
    EXPECT_EQ(byCharacters.Take(10, 1000).Lines, (QStringList{QStringLiteral("bbbb"), QStringLiteral("cccc")}));
    byCharacters.AddProgramLines({QStringLiteral("dd"), QString(20, QLatin1Char('e'))}, false);
    batch = byCharacters.Take(10, 1000);
    EXPECT_EQ(batch.Lines, QStringList{QString(20, QLatin1Char('e'))});
    EXPECT_EQ(batch.DroppedLines, 1);
}

TEST(ProgramOutputQueueTest, TakesTheOldestLinesWithinTheBatchLimits) {
    ProgramOutputQueue queue;
    queue.AddProgramLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}, false);
    EXPECT_EQ(queue.Take(2, 1000).Lines, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    queue.AddProgramLines({QStringLiteral("four")}, false);
    // A line larger than the character budget still comes, alone.
    EXPECT_EQ(queue.Take(10, 2).Lines, QStringList{QStringLiteral("three")});
    EXPECT_EQ(queue.Take(10, 6).Lines, QStringList{QStringLiteral("four")});
    EXPECT_TRUE(queue.Take(10, 6).Lines.isEmpty());
}

}  // namespace
}  // namespace ZavikBasic::Ide
