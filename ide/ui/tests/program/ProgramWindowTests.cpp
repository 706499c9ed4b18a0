// Run and Debug from the main window with programs that the pipeline really builds: the
// messages in the output pane, build and runtime errors, stops, steps, the execution line,
// read-only editors, paused values, Stop, and breakpoints that follow edits and Save As.

#include "../QuickExit.h"

#include "compiler/codegen/tests/BuilderTestSupport.h"
#include "ide/debug/NativeDebugSession.h"
#include "ide/debug/ProgramOutput.h"
#include "ide/debug/ProgramProcess.h"
#include "ide/debug/tests/DebugTestSupport.h"
#include "ide/ui/CodeEditor.h"
#include "ide/ui/CompletionPopup.h"
#include "ide/ui/DocumentDialogProvider.h"
#include "ide/ui/DocumentWorkspace.h"
#include "ide/ui/EditorDebugLineRenderer.h"
#include "ide/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <deque>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;

namespace {

using Compiler::BuildMode;
using Compiler::TextWriter;

void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "ide_program_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);  // lives until the process ends
}

// Builds against the repository's runtime in the tests' toolchain folder, holding the
// folder's lock only while it builds, so other test processes are not held up meanwhile.
class LockedRepositoryBuilder final : public Compiler::Testing::TestBuilder {
public:
    LockedRepositoryBuilder() { Compiler::Testing::UseRepositoryRuntime(*this); }
    void Build(const QString& cSource, const QString& executableFile, TextWriter* output,
               BuildMode mode) const override {
        QLockFile lock(Compiler::Testing::RepositoryTestToolchain() + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        lock.lock();
        TestBuilder::Build(cSource, executableFile, output, mode);
    }
};

class ScriptedDialogs final : public DocumentDialogProvider {
public:
    bool CanShowFileDialogs() const override { return true; }
    std::vector<PickedFile> ShowOpenFileDialog(QWidget*, const OpenFileDialogRequest&) override { return {}; }
    std::optional<PickedFile> ShowSaveFileDialog(QWidget*, const SaveFileDialogRequest&) override {
        ++SaveQuestions;
        if (SaveAnswers.empty()) return std::nullopt;
        auto answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        return answer;
    }
    SaveChangesDialogResult ShowSaveChangesDialog(QWidget*, const QString&) override {
        return SaveChangesDialogResult::Discard;
    }
    bool ConfirmSave(QWidget*, const SaveQuestion& question) override {
        Confirmations << question.Text;
        return ConfirmAnswer;
    }
    std::deque<std::optional<PickedFile>> SaveAnswers;
    int SaveQuestions = 0;
    QStringList Confirmations;
    bool ConfirmAnswer = false;
};

bool ProcessIsGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    return stat.readAll().contains(") Z ");  // ended, waiting for whoever inherited it
}

class ProgramWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        if (const QString missing = Compiler::Testing::RepositoryRuntimeMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        m_window = std::make_unique<MainWindow>();
        auto dialogs = std::make_unique<ScriptedDialogs>();
        m_dialogs = dialogs.get();
        m_window->SetDocumentDialogProvider(std::move(dialogs));
        m_window->SetExecutableBuilder(&Builder());
        m_window->show();
    }

    void TearDown() override {
        if (!m_window) return;
        if (m_window->RunningProcess()) {
            m_window->StopProgram_Click();
            Wait([&] { return !m_window->RunningProcess() && !m_window->DebugSession(); });
        }
        m_window.reset();
    }

    static const LockedRepositoryBuilder& Builder() {
        static const LockedRepositoryBuilder builder;
        return builder;
    }

    QString Write(const QString& name, const QByteArray& text) const {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    std::shared_ptr<DocumentTab> Open(const QString& path) {
        QFuture<void> opened = m_window->OpenFilesAsync({path});
        EXPECT_TRUE(Wait([&] { return opened.isFinished(); }));
        return m_window->FindDocumentByPath(path);
    }

    static bool Wait(const std::function<bool()>& condition, int milliseconds = 120000) {
        return QTest::qWaitFor(condition, milliseconds);
    }

    QString Output() const {
        return m_window->findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"))->toPlainText();
    }
    QStringList OutputLines() const { return Output().split(QLatin1Char('\n')); }
    QString Status() const { return m_window->findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text(); }

    // Waits until the output pane holds the line; fails with the pane's text.
    void WaitForLine(const QString& line) {
        ASSERT_TRUE(Wait([&] { return OutputLines().contains(line); }))
            << "no line '" << line.toStdString() << "' in:\n"
            << Output().toStdString();
    }

    // The lines from the first launch message on (the build's log comes before it).
    QStringList LinesFromLaunch() const {
        const QStringList lines = OutputLines();
        const auto launch = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("Launched "));
        });
        return QStringList(launch, lines.end());
    }

    // Every open document with an execution line, as "name:line".
    QStringList ExecutionLines() const {
        QStringList lines;
        for (const auto& document : m_window->Documents().Documents()) {
            if (document->ActiveExecutionLine)
                lines << document->DisplayName + QLatin1Char(':') + QString::number(*document->ActiveExecutionLine);
            // The tint shows the same line.
            EXPECT_EQ(document->Services.DebugLineRenderer->ExecutionLine(), document->ActiveExecutionLine)
                << document->DisplayName.toStdString();
        }
        return lines;
    }

    bool AllEditorsReadOnly(bool readOnly) const {
        for (const auto& document : m_window->Documents().Documents())
            if (document->Editor->IsReadOnly() != readOnly) return false;
        return true;
    }

    bool IsEnabled(const char* name) const {
        if (auto* action = m_window->findChild<QAction*>(QString::fromLatin1(name))) return action->isEnabled();
        return m_window->findChild<QAbstractButton*>(QString::fromLatin1(name))->isEnabled();
    }

    // The paused-value tool tip over the text at line and column of the document.
    QString HoverText(const std::shared_ptr<DocumentTab>& document, int line, int column) const {
        QTextCursor cursor(document->Editor->document()->findBlockByNumber(line - 1));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column - 1);
        const QPointF point = document->Editor->cursorRect(cursor).center() + QPointF(2, 0);
        QString text;
        m_window->TryGetPausedValueToolTip(document->Editor, point, text);
        return text;
    }

    // Opens the program, sets the breakpoints, debugs it and waits for the first stop.
    std::shared_ptr<DocumentTab> DebugUntil(const QString& path, std::initializer_list<qint32> breakpoints,
                                            const QString& pausedLine,
                                            const std::function<void(CodeEditor*)>& before = {}) {
        const auto document = Open(path);
        if (!document) return nullptr;
        if (before) before(document->Editor);
        for (const qint32 line : breakpoints) m_window->EditorIndicatorBar_BreakpointToggled(document->Editor, line);
        m_window->DebugProgram_Click();
        WaitForLine(pausedLine);
        return document;
    }

    // Sends a step or continue and waits for the stop line it leads to.
    void StepTo(void (MainWindow::*command)(), const QString& pausedLine) {
        (m_window.get()->*command)();
        WaitForLine(pausedLine);
        ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Debugger paused."); }));
    }

    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window;
    ScriptedDialogs* m_dialogs = nullptr;
};

TEST_F(ProgramWindowTest, RunShowsTheBuildThenTheProgramsLinesWithoutBlanksThenItsExit) {
    const QString path = Write(QStringLiteral("hello.zb"),
                               "DebugPrint \"first\"\n"
                               "DebugPrint \"\"\n"
                               "DebugPrint \"   \"\n"
                               "DebugPrint \"second\"\n");
    ASSERT_TRUE(Open(path));
    m_window->RunProgram_Click();
    EXPECT_TRUE(m_window->IsBuilding());
    EXPECT_FALSE(IsEnabled("RunProgramMenuItem"));
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Program exited."); })) << Output().toStdString();

    const QStringList lines = OutputLines();
    EXPECT_EQ(lines.first(), QStringLiteral("Build started for hello.zb."));
    // The build's log lies between the start and the launch.
    EXPECT_GT(lines.size() - LinesFromLaunch().size(), 1) << Output().toStdString();
    EXPECT_EQ(LinesFromLaunch(), (QStringList{QStringLiteral("Launched hello."), QStringLiteral("first"),
                                              QStringLiteral("second"), QStringLiteral("hello exited.")}));
    EXPECT_FALSE(m_window->IsBuilding());
    EXPECT_FALSE(m_window->RunningProcess());
    EXPECT_TRUE(IsEnabled("RunProgramMenuItem"));
    EXPECT_FALSE(IsEnabled("StopProgramMenuItem"));
    EXPECT_TRUE(m_window->findChild<QAbstractButton*>(QStringLiteral("DebugProgramButton"))->isVisible());
    EXPECT_FALSE(m_window->findChild<QAbstractButton*>(QStringLiteral("StopProgramButton"))->isVisible());
}

TEST_F(ProgramWindowTest, ARuntimeErrorShowsItsMessageAndPositionAsAnErrorLine) {
    const QString path = Write(QStringLiteral("crash.zb"),
                               "Dim arr%(2)\n"
                               "n% = 5\n"
                               "DebugPrint \"before\"\n"
                               "arr%[n%] = 1\n");
    ASSERT_TRUE(Open(path));
    m_window->RunProgram_Click();
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Program exited."); })) << Output().toStdString();
    const QStringList lines = LinesFromLaunch();
    EXPECT_TRUE(lines.contains(QStringLiteral("before")));
    const auto error = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("stderr: ")) &&
               line.contains(QStringLiteral("crash.zb:4:1: runtime error: index 5 is out of range"));
    });
    EXPECT_NE(error, lines.end()) << Output().toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("crash exited."));
}

// More lines than the pane keeps, then one very long line: the pane holds a note, the
// newest lines and the long line cut, then the exit.
TEST_F(ProgramWindowTest, AFloodOfOutputLeavesABoundedPaneWithTheLongLineCut) {
    const QString path = Write(QStringLiteral("flood.zb"),
                               "For i% = 1 To 25000\n"
                               "    DebugPrint \"line \" + Str(i%)\n"
                               "Next\n"
                               "For j% = 1 To 3000\n"
                               "    s$ = s$ + \"0123456789\"\n"
                               "Next\n"
                               "DebugPrint s$\n");
    ASSERT_TRUE(Open(path));
    m_window->RunProgram_Click();
    // The exit line takes its turn behind the lines that wait for the pane.
    WaitForLine(QStringLiteral("flood exited."));
    const QStringList lines = OutputLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_LE(lines.size(), ProgramOutputLimits::MaxLines + 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("… (")) &&
                lines.first().endsWith(QStringLiteral(" earlier lines dropped)")))
        << lines.first().toStdString();
    EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("line 25000"));
    EXPECT_EQ(lines[lines.size() - 2],
              QStringLiteral("0123456789").repeated(1000) + QStringLiteral("… (20000 more characters)"));
    EXPECT_EQ(lines.last(), QStringLiteral("flood exited."));
}

TEST_F(ProgramWindowTest, ABuildErrorInAnImportedFileOpensItAtTheErrorsPlace) {
    const QString lib = Write(QStringLiteral("lib.zb"),
                              "Function Half%(n%)\n"
                              "    Return n% / \n"
                              "End Function\n");
    const QString main = Write(QStringLiteral("main.zb"), "Import \"lib.zb\"\nDebugPrint Str(Half%(4))\n");
    ASSERT_TRUE(Open(main));
    m_window->RunProgram_Click();
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Build failed."); })) << Output().toStdString();
    ASSERT_TRUE(Wait([&] {
        const auto current = m_window->GetCurrentDocument();
        return current && current->FilePath == lib;
    }));
    const auto document = m_window->GetCurrentDocument();
    EXPECT_EQ(document->Editor->CaretLine(), 2);
    EXPECT_EQ(document->Editor->CaretColumn(), 17);
    EXPECT_TRUE(Output().contains(QStringLiteral("lib.zb:2:")) && Output().contains(QStringLiteral("syntax error")))
        << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("Launched")));
    EXPECT_FALSE(m_window->IsBuilding());
    EXPECT_TRUE(IsEnabled("RunProgramMenuItem"));
}

TEST_F(ProgramWindowTest, DebugStopsStepsAcrossRoutinesAndFilesShowsValuesAndContinuesToTheEnd) {
    const QString util = Write(QStringLiteral("util.zb"),
                               "Function Twice%(n%)\n"  // 1
                               "    Dim r%\n"           // 2
                               "    r% = n% * 2\n"      // 3
                               "    Return r%\n"        // 4
                               "End Function\n");       // 5
    const QString mainPath = Write(QStringLiteral("main.zb"),
                                   "Import \"util.zb\"\n"       // 1
                                   "\n"                         // 2
                                   "Dim total%\n"               // 3
                                   "total% = 4\n"               // 4
                                   "total% = Twice%(total%)\n"  // 5
                                   "DebugPrint Str(total%)\n"   // 6
                                   "total% = total% + 1\n"      // 7
                                   "DebugPrint \"done\"\n");    // 8
    const auto main = Open(mainPath);
    ASSERT_TRUE(main);
    m_window->EditorIndicatorBar_BreakpointToggled(main->Editor, 5);
    m_window->EditorIndicatorBar_BreakpointToggled(main->Editor, 2);  // blank: refused
    EXPECT_EQ(main->Breakpoints, (std::set<qint32>{5}));

    m_window->DebugProgram_Click();
    WaitForLine(QStringLiteral("Paused at main.zb(5,1) [Breakpoint]."));
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Debugger paused."); }));
    EXPECT_EQ(LinesFromLaunch().mid(0, 3),
              (QStringList{QStringLiteral("Launched main under debugger."), QStringLiteral("Debugger ready."),
                           QStringLiteral("Paused at main.zb(5,1) [Breakpoint].")}));
    EXPECT_EQ(ExecutionLines(), QStringList{QStringLiteral("main.zb:5")});
    EXPECT_EQ(main->Editor->CaretLine(), 5);
    EXPECT_TRUE(AllEditorsReadOnly(true));
    EXPECT_TRUE(IsEnabled("StepOverMenuItem"));
    EXPECT_TRUE(IsEnabled("ContinueButton"));
    EXPECT_FALSE(IsEnabled("RunProgramMenuItem"));
    EXPECT_EQ(HoverText(main, 4, 2), QStringLiteral("total% = 4"));
    EXPECT_EQ(HoverText(main, 1, 3), QString());  // a keyword names no variable

    // Into the routine of the imported file: it opens, read-only, with the only execution line.
    StepTo(&MainWindow::StepInto_Click, QStringLiteral("Paused at util.zb(2,5) [Step]."));
    const auto lib = m_window->FindDocumentByPath(util);
    ASSERT_TRUE(lib);
    EXPECT_EQ(m_window->GetCurrentDocument(), lib);
    EXPECT_EQ(ExecutionLines(), QStringList{QStringLiteral("util.zb:2")});
    EXPECT_TRUE(AllEditorsReadOnly(true));

    // A breakpoint set while paused reaches the program at once.
    m_window->EditorIndicatorBar_BreakpointToggled(lib->Editor, 4);
    StepTo(&MainWindow::StepOver_Click, QStringLiteral("Paused at util.zb(3,5) [Step]."));
    EXPECT_EQ(HoverText(lib, 3, 12), QStringLiteral("n% = 4"));
    StepTo(&MainWindow::Continue_Click, QStringLiteral("Paused at util.zb(4,5) [Breakpoint]."));
    EXPECT_EQ(HoverText(lib, 4, 12), QStringLiteral("r% = 8"));

    StepTo(&MainWindow::StepOut_Click, QStringLiteral("Paused at main.zb(6,1) [Step]."));
    EXPECT_EQ(m_window->GetCurrentDocument(), main);
    EXPECT_EQ(ExecutionLines(), QStringList{QStringLiteral("main.zb:6")});
    StepTo(&MainWindow::StepOver_Click, QStringLiteral("Paused at main.zb(7,1) [Step]."));
    EXPECT_EQ(HoverText(main, 7, 3), QStringLiteral("total% = 8"));

    m_window->Continue_Click();
    EXPECT_EQ(Status(), QStringLiteral("Continuing..."));
    EXPECT_FALSE(IsEnabled("StepIntoMenuItem"));
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Program exited."); })) << Output().toStdString();
    const QStringList lines = LinesFromLaunch();
    EXPECT_TRUE(lines.contains(QStringLiteral("8")) && lines.contains(QStringLiteral("done")))
        << Output().toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("main exited."));
    EXPECT_EQ(ExecutionLines(), QStringList());
    EXPECT_TRUE(AllEditorsReadOnly(false));
    EXPECT_FALSE(m_window->DebugSession());
    EXPECT_FALSE(IsEnabled("ContinueMenuItem"));
    EXPECT_EQ(HoverText(main, 4, 2), QString());
}

// The runtime writes an error's reason before it reports the stop: the pane shows it above
// the stop's line at once, not only when the program has ended.
TEST_F(ProgramWindowTest, AnErrorStopShowsItsReasonAboveThePausedLine) {
    const QString path = Write(QStringLiteral("oops.zb"),
                               "Dim items%(2)\n"         // 1
                               "DebugPrint \"start\"\n"  // 2
                               "For i% = 0 To 3\n"       // 3
                               "    items%[i%] = i%\n"   // 4
                               "Next\n");                // 5
    ASSERT_TRUE(Open(path));
    m_window->DebugProgram_Click();
    WaitForLine(QStringLiteral("Paused at oops.zb(4,5) [Error]."));
    const QStringList lines = LinesFromLaunch();
    const qsizetype paused = lines.indexOf(QStringLiteral("Paused at oops.zb(4,5) [Error]."));
    ASSERT_GE(paused, 2) << Output().toStdString();
    EXPECT_EQ(lines[paused - 2], QStringLiteral("start"));
    EXPECT_TRUE(lines[paused - 1].startsWith(QStringLiteral("stderr: ")) &&
                lines[paused - 1].contains(QStringLiteral("oops.zb:4:5: runtime error: index 2 is out of range")))
        << Output().toStdString();
}

// A program that reports thousands of stops: the window shows the latest at most once a
// frame, not each; one that then sends what is no message breaks the pipe: the window says
// so and goes on as for a program running without a debugger.
TEST_F(ProgramWindowTest, AStopFloodShowsTheLatestStopAndABrokenPipeIsReported) {
    const QString source = Write(QStringLiteral("flood.zb"), "DebugPrint 1\n");
    ASSERT_TRUE(Open(source));
    const QString program = Write(QStringLiteral("sleeper"), "#!/bin/sh\nsleep 60\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_window->LaunchProgram(program, true);
    ASSERT_TRUE(m_window->DebugSession() && m_window->RunningProcess());
    Testing::RawPeer peer(m_window->DebugSession()->PipeName());
    peer.Send(QByteArray(1, char(0x40)));
    WaitForLine(QStringLiteral("Debugger ready."));

    QByteArray flood;
    for (int line = 1; line <= 5000; ++line) flood += Testing::StopMessage(1, line, 1, 1, source.toUtf8());
    peer.Send(flood);
    WaitForLine(QStringLiteral("Paused at flood.zb(5000,1) [Breakpoint]."));
    const auto pausedLines = [&] { return OutputLines().filter(QStringLiteral("Paused at ")).size(); };
    const qsizetype shown = pausedLines();
    EXPECT_LT(shown, 100) << "stops shown one by one";
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Debugger paused."); }));
    // The same stop again, with no command since, is nothing new.
    peer.Send(Testing::StopMessage(1, 5000, 1, 1, source.toUtf8()));
    QTest::qWait(100);
    EXPECT_EQ(pausedLines(), shown);

    peer.Send(QByteArray(1, char(0x13)));
    WaitForLine(QStringLiteral("Debugger disconnected: the program sent an unknown message (0x13)."));
    // The session is disposed of, as when the program ends.
    ASSERT_TRUE(Wait([&] { return !m_window->DebugSession() && AllEditorsReadOnly(false); }));
    EXPECT_EQ(Status(), QStringLiteral("Debugger disconnected."));
    EXPECT_TRUE(m_window->RunningProcess());
    EXPECT_FALSE(IsEnabled("ContinueMenuItem"));
    EXPECT_FALSE(IsEnabled("StepOverButton"));
    EXPECT_TRUE(IsEnabled("StopProgramMenuItem"));
    EXPECT_FALSE(IsEnabled("RunProgramMenuItem"));
    EXPECT_TRUE(ExecutionLines().isEmpty());
}

// A stopped program's pipe breaks as it is stopped; the break is looked at a moment later,
// and by then the next Debug command may have its own session, often where the freed one
// lay in memory: that late look must leave the new session alone.
TEST_F(ProgramWindowTest, TheBrokenPipeOfAStoppedSessionLeavesTheNextSessionAlone) {
    const QString source = Write(QStringLiteral("again.zb"), "DebugPrint 1\n");
    ASSERT_TRUE(Open(source));
    const QString program = Write(QStringLiteral("sleeper"), "#!/bin/sh\nsleep 60\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        m_window->LaunchProgram(program, true);
        ASSERT_TRUE(m_window->DebugSession() && m_window->RunningProcess());
        const NativeDebugSession* session = m_window->DebugSession().get();
        {
            Testing::RawPeer peer(session->PipeName());
            peer.Send(QByteArray(1, char(0x40)));
            ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Debugger ready."); }));
        }  // the pipe breaks, as when Stop kills the program
        QTest::qWait(20);
        m_window->StopProgram_Click();
        ASSERT_TRUE(Wait([&] { return !m_window->RunningProcess() && !m_window->DebugSession(); }));
    }
    m_window->LaunchProgram(program, true);
    const auto last = m_window->DebugSession();
    ASSERT_TRUE(last);
    QTest::qWait(400);  // past the time the window gives a broken pipe before it reports it
    EXPECT_EQ(m_window->DebugSession(), last) << Output().toStdString();
    EXPECT_FALSE(Output().contains(QStringLiteral("Debugger disconnected"))) << Output().toStdString();
}

TEST_F(ProgramWindowTest, StopEndsARunningAndAPausedProgramAndLeavesNoProcess) {
    const QString path = Write(QStringLiteral("loop.zb"),
                               "n% = 0\n"
                               "DebugPrint \"looping\"\n"
                               "While True\n"
                               "    n% = n% + 1\n"
                               "Wend\n");
    const auto document = Open(path);
    ASSERT_TRUE(document);

    m_window->RunProgram_Click();
    WaitForLine(QStringLiteral("looping"));
    const qint64 running = m_window->RunningProcess()->ProcessId();
    EXPECT_TRUE(IsEnabled("StopProgramButton"));
    EXPECT_TRUE(m_window->findChild<QAbstractButton*>(QStringLiteral("StopProgramButton"))->isVisible());
    EXPECT_FALSE(m_window->findChild<QAbstractButton*>(QStringLiteral("DebugProgramButton"))->isVisible());
    const QString before = Output();
    m_window->RunProgram_Click();  // refused while the program runs
    m_window->DebugProgram_Click();
    QTest::qWait(50);
    EXPECT_EQ(Output(), before);
    m_window->StopProgram_Click();
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Program stopped."); }));
    EXPECT_EQ(OutputLines().last(), QStringLiteral("Stopped loop."));
    EXPECT_TRUE(Wait([&] { return ProcessIsGone(running); }));
    EXPECT_FALSE(m_window->RunningProcess());

    m_window->EditorIndicatorBar_BreakpointToggled(document->Editor, 4);
    m_window->DebugProgram_Click();
    WaitForLine(QStringLiteral("Paused at loop.zb(4,5) [Breakpoint]."));
    const qint64 paused = m_window->RunningProcess()->ProcessId();
    EXPECT_TRUE(document->Editor->IsReadOnly());
    m_window->StopProgram_Click();
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Program stopped."); }));
    EXPECT_EQ(OutputLines().last(), QStringLiteral("Stopped loop."));
    EXPECT_TRUE(Wait([&] { return ProcessIsGone(paused); }));
    EXPECT_FALSE(m_window->DebugSession());
    // Once the session is disposed the editors are writable again and no line is marked.
    EXPECT_TRUE(Wait([&] { return !document->Editor->IsReadOnly(); }));
    EXPECT_EQ(ExecutionLines(), QStringList());
    EXPECT_TRUE(IsEnabled("DebugProgramMenuItem"));
    EXPECT_FALSE(Output().contains(QStringLiteral(" exited."))) << Output().toStdString();
}

// Closing the IDE in the middle of a Stop: the window goes, then the application, while the
// program's end is still on its way. Each case runs in a child process of its own (the
// application goes with it); a hang there ends the child by its alarm and fails the case.
using ProgramWindowDeathTest = ProgramWindowTest;

TEST_F(ProgramWindowDeathTest, QuittingWhileAStopIsPendingEndsPromptlyAndLeavesNoProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray loop =
        "n% = 0\n"
        "DebugPrint \"looping\"\n"
        "While True\n"
        "    n% = n% + 1\n"
        "    DebugPrint Str(n%)\n"
        "Wend\n";
    // Exit codes of the child: 0 ended and no process left, 2 the program survived, 3 the
    // program never ran.
    const auto quitDuringStop = [&](bool debug) {
        const auto document = Open(Write(QStringLiteral("loop.zb"), loop));
        if (!document) std::_Exit(3);
        if (debug) m_window->EditorIndicatorBar_BreakpointToggled(document->Editor, 4);
        debug ? m_window->DebugProgram_Click() : m_window->RunProgram_Click();
        // Run: the flood soon pushes the program's first line out of the pane.
        if (!Wait([&] { return Status() == QString::fromLatin1(debug ? "Debugger paused." : "Program running."); })) {
            std::fprintf(stderr, "%s\n", qPrintable(Output()));
            std::_Exit(3);
        }
        QTest::qWait(100);
        const qint64 pid = m_window->RunningProcess()->ProcessId();
        ::alarm(20);
        m_window->StopProgram_Click();
        // Debug: the program has ended and its session is still being disposed.
        if (debug) Wait([&] { return Status() == QStringLiteral("Program stopped."); });
        m_window.reset();
        delete QApplication::instance();
        for (int i = 0; i < 500 && !ProcessIsGone(pid); ++i) QThread::msleep(10);
        std::_Exit(ProcessIsGone(pid) ? 0 : 2);
    };
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "Debug" : "Run");
        EXPECT_EXIT(quitDuringStop(debug), ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(ProgramWindowTest, AWindowedProgramRunsUntilStopped) {
    // Without a display the program draws to SDL's dummy video driver.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("SDL_VIDEODRIVER", "dummy");
    const QString path = Write(QStringLiteral("window.zb"),
                               "Graphics 320, 200\n"
                               "DebugPrint \"window open\"\n"
                               "While Not KeyHit(KEY_ESC)\n"
                               "    Cls\n"
                               "    Flip\n"
                               "Wend\n");
    ASSERT_TRUE(Open(path));
    m_window->RunProgram_Click();
    WaitForLine(QStringLiteral("window open"));
    const qint64 pid = m_window->RunningProcess()->ProcessId();
    QTest::qWait(200);
    EXPECT_TRUE(m_window->RunningProcess()) << Output().toStdString();
    m_window->StopProgram_Click();
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Program stopped."); }));
    EXPECT_EQ(OutputLines().last(), QStringLiteral("Stopped window."));
    EXPECT_TRUE(Wait([&] { return ProcessIsGone(pid); }));
}

TEST_F(ProgramWindowTest, WithoutADocumentOrASavedFileNothingIsBuilt) {
    const QString greeting = Output();
    m_window->RunProgram_Click();
    QTest::qWait(20);
    EXPECT_EQ(Output(), greeting);  // no document: nothing at all

    m_window->NewFile_Click();
    m_window->DebugProgram_Click();  // the save dialog is cancelled
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Debug canceled."); }));
    EXPECT_EQ(Output(), QStringLiteral("Debug canceled."));
    EXPECT_EQ(m_dialogs->SaveQuestions, 1);
    EXPECT_FALSE(m_window->IsBuilding());
}

// The save before a build asks like any save when another program changed the file: a
// Cancel keeps the file and builds nothing.
TEST_F(ProgramWindowTest, RunAndDebugAskBeforeOverwritingAFileChangedOnDisk) {
    const QString path = Write(QStringLiteral("hello.zb"), "DebugPrint \"mine\"\n");
    const auto document = Open(path);
    ASSERT_TRUE(document);
    document->Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(document->Editor, QStringLiteral("End"));
    Write(QStringLiteral("hello.zb"), "DebugPrint \"theirs\"\n");
    for (const auto& [run, command] : {std::pair{true, QStringLiteral("Run")}, {false, QStringLiteral("Debug")}}) {
        if (run)
            m_window->RunProgram_Click();
        else
            m_window->DebugProgram_Click();
        ASSERT_TRUE(Wait([&] { return Status() == command + QStringLiteral(" canceled."); })) << Output().toStdString();
    }
    EXPECT_EQ(
        m_dialogs->Confirmations,
        QStringList(2, QStringLiteral("'hello.zb' was changed by another program since it was opened. Overwrite it?")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("DebugPrint \"theirs\"\n"));
    EXPECT_FALSE(m_window->IsBuilding());
    EXPECT_TRUE(document->IsDirty);
}

TEST_F(ProgramWindowTest, BreakpointsFollowEditsAndSaveAsAndAreSentByFullPath) {
    m_window->NewFile_Click();
    const auto document = m_window->GetCurrentDocument();
    document->Editor->SetText(QStringLiteral("a% = 1\nb% = 2\nc% = 3\nd% = 4\ne% = 5\n"));
    for (const qint32 line : {2, 4, 5}) m_window->EditorIndicatorBar_BreakpointToggled(document->Editor, line);
    m_window->EditorIndicatorBar_BreakpointToggled(document->Editor, 5);  // off again
    EXPECT_EQ(document->Breakpoints, (std::set<qint32>{2, 4}));
    EXPECT_TRUE(m_window->CollectBreakpoints().isEmpty());  // untitled: nothing to send

    // Two lines pasted above line 2 carry both breakpoints down; removing line 4 drops its own.
    QTextCursor cursor(document->Editor->document()->findBlockByNumber(1));
    cursor.insertText(QStringLiteral("x% = 0\ny% = 0\n"));
    EXPECT_EQ(document->Breakpoints, (std::set<qint32>{4, 6}));
    cursor = QTextCursor(document->Editor->document()->findBlockByNumber(3));
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(document->Breakpoints, (std::set<qint32>{5}));

    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("saved.zb"));
    m_dialogs->SaveAnswers.push_back(PickedFile{QStringLiteral("saved.zb"), path, nullptr});
    QFuture<bool> saved = m_window->SaveCurrentDocumentAsAsync(document);
    ASSERT_TRUE(Wait([&] { return saved.isFinished(); }));
    ASSERT_TRUE(saved.result());
    EXPECT_EQ(m_window->CollectBreakpoints(), (QList<DebugBreakpoint>{DebugBreakpoint{path, 5}}));

    // Closed and opened again in the same run, the file gets its breakpoint back.
    QFuture<bool> closed = m_window->CloseDocumentAsync(document);
    ASSERT_TRUE(Wait([&] { return closed.isFinished(); }));
    const auto reopened = Open(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->Breakpoints, (std::set<qint32>{5}));
}

// While a debug session lives no path edits the text: not typing, the line keys, the line
// clipboard, the Edit commands, the typing aids, completion, undo or a drop. The text, its
// saved state, the breakpoints and the paused line stay; the text-changing Edit commands
// are disabled until the session ends.
TEST_F(ProgramWindowTest, WhilePausedNoEditPathChangesTheText) {
    const QString path = Write(QStringLiteral("paused.zb"),
                               "Dim total%\n"           // 1
                               "total% = 4\n"           // 2
                               "If total% > 1 Then\n"   // 3
                               "total% = 5\n"           // 4: not indented, so Format Code would edit
                               "End If\n"               // 5
                               "dim x%\n"               // 6: casing would edit
                               "DebugPrint \"done\"\n"  // 7
    );
    const auto document =
        DebugUntil(path, {2, 7}, QStringLiteral("Paused at paused.zb(2,1) [Breakpoint]."), [](CodeEditor* editor) {
            editor->SetCaretOffset(qint32(editor->Text().size()));
            QTest::keyClicks(editor, QStringLiteral("' note"));  // something to undo; the run saves it
        });
    ASSERT_TRUE(document);
    CodeEditor* editor = document->Editor;
    const QString text = editor->Text();
    ASSERT_FALSE(document->IsDirty);

    const auto lineStart = [&](int line) { return editor->document()->findBlockByNumber(line - 1).position(); };
    const auto drop = [&] {
        QMimeData data;
        data.setText(QStringLiteral("dropped"));
        const QPointF at = editor->cursorRect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &dropped);
    };
    struct EditPath {
        const char* name;
        int caretLine;
        std::function<void()> edit;
    };
    const EditPath paths[] = {
        {"typing", 2,
         [&] {
             QTest::keyClicks(editor, QStringLiteral("x"));
             QTest::keyClick(editor, Qt::Key_Return);
         }},
        {"Alt+Down", 2, [&] { QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier); }},
        {"Alt+Up", 4, [&] { QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier); }},
        {"whole-line paste", 2,
         [&] {
             QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
             QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
             m_window->Paste_Click();
         }},
        {"paste", 2,
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             m_window->Paste_Click();
         }},
        {"cut", 2,
         [&] {
             editor->selectAll();
             m_window->Cut_Click();
             QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
         }},
        {"Format Code", 4, [&] { m_window->FormatCode_Click(); }},
        {"completion", 6,
         [&] {
             QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
             EXPECT_EQ(document->CompletionWindow, nullptr);
             auto* popup = new CompletionPopup(editor, lineStart(6), {CompletionItem{QStringLiteral("Dim")}});
             popup->Commit();
         }},
        {"casing", 6,
         [&] {
             editor->SetCaretOffset(lineStart(6) + 4);  // after "dim "
             m_window->Editor_TextEntered(editor, QStringLiteral(" "));
         }},
        {"auto-indent", 4, [&] { m_window->Editor_TextEntered(editor, QStringLiteral("\n")); }},
        {"undo", 7,
         [&] {
             m_window->Undo_Click();
             QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
             editor->Undo();
         }},
        {"redo", 7, [&] { editor->Redo(); }},
        {"drop", 7, drop},
    };
    for (const EditPath& edit : paths) {
        SCOPED_TRACE(edit.name);
        editor->SetCaretLocation(edit.caretLine, 1);
        edit.edit();
        EXPECT_EQ(editor->Text(), text);
        EXPECT_FALSE(document->IsDirty);
        EXPECT_EQ(document->Breakpoints, (std::set<qint32>{2, 7}));
        EXPECT_EQ(document->ActiveExecutionLine, 2);
    }

    // The Edit commands that change text are disabled, in the window's menu bar too.
    QStringList disabled;
    for (QAction* menu : m_window->menuBar()->actions()) {
        if (menu->text() != QStringLiteral("&Edit")) continue;
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator() && !item->isEnabled()) disabled << item->text();
    }
    EXPECT_EQ(disabled, (QStringList{QStringLiteral("&Undo"), QStringLiteral("Cu&t"), QStringLiteral("&Paste"),
                                     QStringLiteral("&Format Code")}));
    for (const char* name : {"UndoMenuItem", "CutMenuItem", "PasteMenuItem", "FormatCodeMenuItem"})
        EXPECT_FALSE(IsEnabled(name)) << name;
    EXPECT_TRUE(IsEnabled("CopyMenuItem"));

    // When the program has ended, the same commands edit again.
    StepTo(&MainWindow::Continue_Click, QStringLiteral("Paused at paused.zb(7,1) [Breakpoint]."));
    m_window->Continue_Click();
    ASSERT_TRUE(Wait([&] { return Status() == QStringLiteral("Program exited."); })) << Output().toStdString();
    ASSERT_TRUE(Wait([&] { return editor->AcceptsEdits(); }));
    EXPECT_TRUE(IsEnabled("FormatCodeMenuItem"));
    m_window->FormatCode_Click();
    EXPECT_TRUE(editor->Text().contains(QStringLiteral("    total% = 5\n")));
}

// A line move carries its breakpoints to the program as a toggle does. Moves are refused
// while debugging, so the test lets the editor take edits to see what the program is sent.
TEST_F(ProgramWindowTest, ALineMoveSendsTheMovedBreakpointsToTheProgram) {
    const QString path = Write(QStringLiteral("moved.zb"),
                               "a% = 1\n"    // 1
                               "b% = 2\n"    // 2
                               "c% = 3\n"    // 3
                               "d% = 4\n"    // 4
                               "e% = 5\n");  // 5
    const auto document = DebugUntil(path, {1, 3}, QStringLiteral("Paused at moved.zb(1,1) [Breakpoint]."));
    ASSERT_TRUE(document);

    document->Editor->SetReadOnly(false);
    document->Editor->SetCaretLocation(3, 1);
    QTest::keyClick(document->Editor, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(document->Breakpoints, (std::set<qint32>{1, 4}));
    StepTo(&MainWindow::Continue_Click, QStringLiteral("Paused at moved.zb(4,1) [Breakpoint]."));
    EXPECT_FALSE(OutputLines().contains(QStringLiteral("Paused at moved.zb(3,1) [Breakpoint].")));
}

}  // namespace
