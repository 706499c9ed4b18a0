// The output pane's bounded history and its feed: the oldest lines go with one note, the
// program's lines come at most once a frame in bounded batches, and the window's own
// entries follow the program's lines that came before them.
#include "ide/ui/OutputPaneFeed.h"
#include "ide/ui/OutputPaneText.h"
#include "UiTestSupport.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// Gives the numbers from..to inclusive as strings, for example Numbers(3, 6) is "3","4","5","6";
// an empty list results when from exceeds to.
QStringList Numbers(int from, int to) {
    QStringList lines;
    for (int i = from; i <= to; ++i) lines << QString::number(i);
    return lines;
}

// Splits the whole document on newlines, so each block is one entry of the list and an empty
// document gives a single empty string.
QStringList Lines(const QTextDocument& document) { return document.toPlainText().split(QLatin1Char('\n')); }

// With a limit of four lines, six single-line appends leave 3..6 under a note for 2 dropped. The
// three-line entry then brings the total to nine lines. Keeping 6..9 means five have gone, and the
// one note is rewritten to 5 rather than a second note being added. The note is not counted among
// the four lines.
TEST(OutputPaneHistoryTest, TheOldestLinesGoWithOneNoteThatCountsThemAll) {
    const OutputPaneHistory history(4, 1000);
    QTextDocument document;
    for (const QString& line : Numbers(1, 6)) history.Append(document, line);
    EXPECT_EQ(Lines(document), QStringList{DroppedLinesNote(2)} + Numbers(3, 6));
    history.Append(document, QStringLiteral("7\n8\n9"));  // one entry of several lines
    EXPECT_EQ(Lines(document), QStringList{DroppedLinesNote(5)} + Numbers(6, 9));
    EXPECT_EQ(DroppedLinesNote(5), QStringLiteral("… (5 earlier lines dropped)"));
}

// With a limit of 30 characters, 10 + 10 + 15 = 35 is too many, so "a" goes and 25 remain. The
// 50-character line alone exceeds the limit, yet it stays while b and c go, which makes the note
// count 3.
TEST(OutputPaneHistoryTest, TheCharacterLimitDropsLinesButNeverTheNewest) {
    const OutputPaneHistory history(100, 30);
    QTextDocument document;
    history.Append(document, QString(10, QLatin1Char('a')));
    history.Append(document, QString(10, QLatin1Char('b')));
    history.Append(document, QString(15, QLatin1Char('c')));
    EXPECT_EQ(Lines(document),
              (QStringList{DroppedLinesNote(1), QString(10, QLatin1Char('b')), QString(15, QLatin1Char('c'))}));
    history.Append(document, QString(50, QLatin1Char('d')));
    EXPECT_EQ(Lines(document), (QStringList{DroppedLinesNote(3), QString(50, QLatin1Char('d'))}));
}

// The third argument counts lines lost before the batch. The 97 lost lines plus the two earlier
// lines make 99, and the next batch adds its 98 lost lines plus the 3 lines it pushes out, giving
// 200.
TEST(OutputPaneHistoryTest, LinesLostBeforeABatchTakeTheOlderLinesWithThem) {
    const OutputPaneHistory history(10, 1000);
    QTextDocument document;
    document.setPlainText(QStringLiteral("Build started for a.zb.\nLaunched a."));
    history.AppendLines(document, Numbers(100, 102), 97);
    EXPECT_EQ(Lines(document), QStringList{DroppedLinesNote(99)} + Numbers(100, 102));
    history.AppendLines(document, Numbers(201, 202), 98);
    EXPECT_EQ(Lines(document), QStringList{DroppedLinesNote(200)} + Numbers(201, 202));
    history.Append(document, QStringLiteral("a exited."));
    EXPECT_EQ(Lines(document).last(), QStringLiteral("a exited."));
}

class OutputPaneFeedTest : public UiTest {};

// Lines queued in one go appear in two frames: MaxLinesPerFrame lines first, then the remaining
// 10. The callback runs once per batch, hence 2.
TEST_F(OutputPaneFeedTest, ProgramLinesComeAtTheNextFramesInBatchesAndEntriesAfterThem) {
    QPlainTextEdit pane;
    int appended = 0;
    OutputPaneFeed feed(&pane, [&] { ++appended; });
    const int total = OutputPaneFeed::MaxLinesPerFrame + 10;
    feed.Queue()->AddProgramLines(Numbers(1, total), false);
    feed.ProgramOutputAvailable();
    EXPECT_TRUE(pane.toPlainText().isEmpty());  // not before the frame
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.toPlainText().isEmpty(); }, 2000));
    EXPECT_EQ(pane.blockCount(), OutputPaneFeed::MaxLinesPerFrame);  // one frame's batch
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.blockCount() == total; }, 2000));
    EXPECT_EQ(appended, 2);

    // An entry of the window comes after the program's lines that came first: at once
    // behind a few, in its turn behind a flood.
    feed.Queue()->AddProgramLines({QStringLiteral("last words")}, true);
    // With only one line queued, Append writes that line at once before its own entry, and stderr
    // lines carry a "stderr: " prefix.
    feed.ProgramOutputAvailable();
    feed.Append(QStringLiteral("a exited."));
    EXPECT_TRUE(pane.toPlainText().endsWith(QStringLiteral("\nstderr: last words\na exited.")));
    feed.Queue()->AddProgramLines(Numbers(1, total), false);
    // Behind a whole flood, "b exited." is held back until the queued lines have drained over
    // later frames.
    feed.ProgramOutputAvailable();
    feed.Append(QStringLiteral("b exited."));
    EXPECT_TRUE(pane.toPlainText().endsWith(QStringLiteral("\na exited.")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pane.toPlainText().endsWith(QStringLiteral("\n%1\nb exited.").arg(total)); }, 2000));
}

// The flood is fed in chunks of 1000 with events processed between them, so frames run while lines
// keep arriving. Flush then drains whatever is still queued.
TEST_F(OutputPaneFeedTest, AFloodKeepsThePaneWithinItsHistory) {
    QPlainTextEdit pane;
    OutputPaneFeed feed(&pane, nullptr);
    const int lines = ProgramOutputLimits::MaxLines * 3;
    for (int from = 1; from <= lines; from += 1000) {
        feed.Queue()->AddProgramLines(Numbers(from, from + 999), false);
        feed.ProgramOutputAvailable();
        QCoreApplication::processEvents();
    }
    feed.Flush();
    // The pane keeps MaxLines program lines plus one block for the note, and the note counts every
    // line beyond that limit.
    EXPECT_EQ(pane.blockCount(), ProgramOutputLimits::MaxLines + 1);
    EXPECT_EQ(pane.document()->firstBlock().text(), DroppedLinesNote(lines - ProgramOutputLimits::MaxLines));
    EXPECT_EQ(pane.document()->lastBlock().text(), QString::number(lines));
    // Clear empties the pane and resets the dropped count, so the next entry appears without a
    // note.
    feed.Clear();
    EXPECT_TRUE(pane.toPlainText().isEmpty());
    feed.Append(QStringLiteral("fresh"));
    EXPECT_EQ(pane.toPlainText(), QStringLiteral("fresh"));  // no note left from before
}

}  // namespace
