// The launched program: its lines, its folder, its exit, the kill of its whole group, a
// start that fails; and the texts the window shows for its debug pipe and its stops.

#include "common/Errors.h"
#include "ide/debug/DebugPipeName.h"
#include "ide/debug/DebugStopText.h"
#include "ide/debug/ProgramProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace ZavikBasic::Ide {
namespace {

using Compiler::ZavikBasicDebugStopReason;

// Each test gets its own temporary folder and a fresh QCoreApplication, so events pumped by
// WaitFor and the process signals belong to that test alone.
class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The arguments are static because QCoreApplication needs argc and argv to stay valid for
        // as long as it exists.
        static int argc = 1;
        static char name[] = "ide_debug_tests";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

    // An executable shell script in a folder of the test.
    QString Script(const QByteArray& body) const {
        // Every script is written to the same file name, "program", so a test can hold only one
        // script at a time.
        const QString path = m_folder.filePath(QStringLiteral("program"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        // Only the owner may read, write and run the file, which is enough for the process to
        // start it directly.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Polls the condition, processing queued events for up to 10 ms between checks, and returns
    // false once the deadline passes (20 s by default), so a stuck test fails instead of hanging.
    static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
        QDeadlineTimer deadline(milliseconds);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<QCoreApplication> m_application;
};

TEST_F(ProgramProcessTest, LinesOfBothStreamsAreQueuedBeforeTheExitAndTheProgramRunsInItsFolder) {
    // The script prints its working folder, a line ended by CRLF, a blank line, a last line with
    // no break, and one line on stderr.
    ProgramProcess process(Script("pwd\nprintf 'first\\r\\nsecond\\n\\nno line break'\nprintf 'oops\\n' >&2\n"));
    auto queue = std::make_shared<ProgramOutputQueue>();
    int available = 0;
    QStringList atExit;
    process.AttachOutput(queue, [&] { ++available; });
    // The queue is read inside the exit handler, which proves that every line was queued before
    // the exit was reported.
    process.SetExitHandler([&] { atExit = queue->Take(100, 100000).Lines; });
    process.Start(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(WaitFor([&] { return process.HasExited(); }));
    EXPECT_GE(available, 1);
    // The two streams are not ordered against each other; blank lines are dropped.
    QStringList output = atExit;
    // removeAll drops every copy, so the size check below proves the stderr line came exactly
    // once.
    output.removeAll(QStringLiteral("stderr: oops"));
    EXPECT_EQ(output, (QStringList{QDir(m_folder.path()).canonicalPath(), QStringLiteral("first"),
                                   QStringLiteral("second"), QStringLiteral("no line break")}));
    EXPECT_EQ(atExit.size(), output.size() + 1) << atExit.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(process.WaitForExitAsync().isFinished());
}

// The reader needs nothing from the owner's thread: a program printing far more than the
// pipe holds runs to its end while that thread is busy, and what waits stays bounded.
TEST_F(ProgramProcessTest, OutputIsReadWhileTheOwnersThreadIsBusyAndWaitsWithinTheLimits) {
    // 200000 lines are far more than a pipe buffer holds, so the program blocks unless something
    // keeps reading.
    ProgramProcess process(Script("seq 1 200000\n"));
    // Caps of 1000 lines and 100000 characters force most of the output to be dropped while it
    // waits.
    auto queue = std::make_shared<ProgramOutputQueue>(1000, 100000);
    process.AttachOutput(queue, [] {});
    process.Start(QProcessEnvironment::systemEnvironment());
    QDeadlineTimer deadline(20000);
    ProgramOutputQueue::Batch batch;
    while (!deadline.hasExpired()) {  // no events are processed here
        QThread::msleep(20);
        if (!queue->IsEmpty()) {
            ProgramOutputQueue::Batch taken = queue->Take(100000, 10000000);
            // Lines kept from an earlier take are counted as dropped once a later take replaces
            // them. For example, a take of 300 lines followed by one with 5000 dropped gives 5300,
            // so every printed line is counted once, either as dropped or in the final batch.
            batch.DroppedLines += taken.DroppedLines + batch.Lines.size();
            batch.Lines = taken.Lines;
            if (!batch.Lines.isEmpty() && batch.Lines.last() == QStringLiteral("200000")) break;
        }
    }
    ASSERT_FALSE(batch.Lines.isEmpty());
    EXPECT_EQ(batch.Lines.last(), QStringLiteral("200000"));
    // The last batch can never exceed the queue's line cap.
    EXPECT_LE(batch.Lines.size(), 1000);
    EXPECT_EQ(batch.DroppedLines + batch.Lines.size(), 200000);
}

TEST_F(ProgramProcessTest, KillTreeEndsTheProgramAndWhatItStarted) {
    // The script starts a child of its own and waits for it.
    ProgramProcess process(Script("sleep 300 &\necho $!\nwait\n"));
    auto queue = std::make_shared<ProgramOutputQueue>();
    process.AttachOutput(queue, nullptr);
    process.Start(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(WaitFor([&] { return !queue->IsEmpty(); }));
    // The first queued line is the child's process id.
    const QString child = queue->Take(1, 100).Lines.value(0);

    QFuture<void> ended = process.KillTreeAsync();
    ASSERT_TRUE(WaitFor([&] { return ended.isFinished(); }));
    EXPECT_TRUE(process.HasExited());
    // The grandchild is gone too (or a zombie waiting for whoever inherited it).
    const auto alive = [&] {
        // A missing stat file means the process has been reaped.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        // A "Z" state after the command name in parentheses marks a zombie, which counts as ended.
        return !stat.readAll().contains(") Z ");
    };
    EXPECT_TRUE(WaitFor([&] { return !alive(); })) << "process " << child.toStdString() << " still runs";
}

TEST_F(ProgramProcessTest, AProgramThatCannotStartFailsWithItsPath) {
    const QString missing = m_folder.filePath(QStringLiteral("missing"));
    const QString notExecutable = m_folder.filePath(QStringLiteral("text"));
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written without execute permission, so launching it fails just as launching a
    // missing path does.
    file.write("DebugPrint 1\n");
    file.close();
    for (const QString& path : {missing, notExecutable}) {
        ProgramProcess process(path);
        try {
            process.Start(QProcessEnvironment::systemEnvironment());
            // Reaching this line means Start returned instead of throwing.
            ADD_FAILURE() << "started " << path.toStdString();
        } catch (const InvalidOperationException& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Failed to launch '") + path + QStringLiteral("'."));
        }
        // After a failed start, the exit future is already finished, so callers that wait on it do
        // not block.
        EXPECT_TRUE(process.WaitForExitAsync().isFinished());
    }
}

TEST(DebugPipeNameTest, EightLowerCaseHexDigitsHashedFromTheIdentifier) {
    EXPECT_EQ(CreateDebugPipeName(QUuid(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}"))),
              QStringLiteral("095d7975"));  // leading zero kept
    // The null identifier still yields a fixed name.
    EXPECT_EQ(CreateDebugPipeName(QUuid()), QStringLiteral("bdcb7f05"));
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}$"));
    // Names from fresh identifiers are checked only for shape.
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(shape.match(CreateDebugPipeName()).hasMatch());
}

TEST(DebugStopTextTest, NamesTheFileWithoutFolderThePositionAndTheReason) {
    const struct {
        ZavikBasicDebugStopReason Reason;
        const char* Expected;
    } cases[] = {
        {ZavikBasicDebugStopReason::Breakpoint, "Paused at game.zb(12,5) [Breakpoint]."},
        {ZavikBasicDebugStopReason::Step, "Paused at game.zb(12,5) [Step]."},
        {ZavikBasicDebugStopReason::Pause, "Paused at game.zb(12,5) [Pause]."},
        {ZavikBasicDebugStopReason::Error, "Paused at game.zb(12,5) [Error]."},
        {static_cast<ZavikBasicDebugStopReason>(9), "Paused at game.zb(12,5) [9]."},
    };
    for (const auto& c : cases) {
        const DebugStopInfo stop{c.Reason, QStringLiteral("/home/ann/games/game.zb"), 12, 5, 3};
        EXPECT_EQ(DescribeDebugStop(stop), QString::fromLatin1(c.Expected));
    }
}

}  // namespace
}  // namespace ZavikBasic::Ide
