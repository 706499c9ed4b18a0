// Debugging programs that the real toolchain generated: .zb sources are built with the
// build pipeline against the repository's runtime, started with the debug pipe set as the
// IDE starts them, and stopped, inspected and stepped through the session.

#include "DebugTestSupport.h"

#include "common/Errors.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"
#include "compiler/codegen/tests/BuilderTestSupport.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

// The process environment is declared here so DebuggedChild can copy the test's own environment
// into the child it spawns.
extern char** environ;

namespace ZavikBasic::Ide {
namespace {

using namespace Testing;
using Compiler::StringWriter;
using Compiler::ZavikBasicBuildPipeline;
using Compiler::ZavikBasicDebugCommandKind;
using Compiler::ZavikBasicDebugStopReason;
using Compiler::Testing::TempFolder;
using Compiler::Testing::TestBuilder;

// Reads the whole file as raw bytes at the moment of the call. A file that cannot be opened
// inserts nothing, so the result is an empty string.
std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A built program running as a child process under the session's pipe, output in files.
class DebuggedChild {
public:
    // Builds the child's environment as a copy of the test's, with any ZAVIKBASIC_DEBUG_PIPE entry
    // dropped and exactly one added that names the session's pipe. The 22 in strncmp is the length
    // of "ZAVIKBASIC_DEBUG_PIPE=", so only entries with that exact prefix are skipped. stdout and
    // stderr go to the files "out" and "err" in the temporary folder. If spawning fails, m_pid
    // stays -1 and Started() reports it.
    DebuggedChild(const QString& executable, const QString& pipeName) {
        m_out = m_folder.filePath(QStringLiteral("out"));
        m_err = m_folder.filePath(QStringLiteral("err"));
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::strncmp(*entry, "ZAVIKBASIC_DEBUG_PIPE=", 22) != 0) environment.emplace_back(*entry);
        environment.push_back("ZAVIKBASIC_DEBUG_PIPE=" + pipeName.toStdString());
        std::vector<char*> envp;
        // envp and argv hold pointers into the strings of environment and program. Those strings
        // stay alive until posix_spawn has returned, because all of them are locals of this
        // constructor.
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = executable.toStdString();
        // The program gets no arguments, only its own path as argv[0].
        std::vector<char*> argv{program.data(), nullptr};
        const std::string out = m_out.toStdString();
        const std::string err = m_err.toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 are opened in the child only, created or truncated with mode 0600,
        // so each run starts with empty output files.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn reports failure through its return value, and m_pid is then reset to -1, so
        // a failed spawn is never taken for a running child.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    // A child that was never seen to exit, for example after a failed assertion, is killed and
    // reaped here. Members are destroyed after this body, so the temporary folder holding its
    // output files is removed only after the process is gone.
    ~DebuggedChild() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Started() const { return m_pid > 0; }

    // The exit code, or -1 when the program did not end in time (or ended by a signal).
    int Wait(std::chrono::milliseconds timeout = 20s) {
        // Polls waitpid without blocking every 5 ms until the child exits or the deadline passes.
        // Once the exit is seen, the code is cached and later calls return it without calling
        // waitpid again. A timeout leaves m_exited false, so a later Wait can still collect the
        // real exit.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!m_exited) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                // A death by signal gives -1, the same value as a timeout, so callers cannot tell
                // the two apart.
                m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            // The deadline is checked only after a poll, so even a zero timeout looks once for an
            // exit that has already happened.
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(5ms);
        }
        return m_code;
    }

    // Each call rereads the file, so it shows whatever the child has written so far, not a
    // snapshot taken at exit.
    std::string Output() const { return ReadFile(m_out); }
    std::string Errors() const { return ReadFile(m_err); }

private:
    // The folder lives as long as the DebuggedChild and is removed with it, together with the out
    // and err files.
    QTemporaryDir m_folder;
    QString m_out;
    QString m_err;
    // -1 means no process, and the destructor and Started() both test for a positive value.
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_code = -1;
};

// Writes the sources into a folder of the test, builds the first one with the pipeline
// against the repository's runtime, and debugs the executable.
class GeneratedProgram : public ::testing::Test {
protected:
    // A fatal skip in SetUp keeps the test body from running, so no test tries to build when the
    // runtime is not there.
    void SetUp() override {
        if (const QString missing = Compiler::Testing::RepositoryRuntimeMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    }

    // Runs only if Start created a session. Disposal must finish within 20 s. The child is
    // destroyed later with the fixture and is killed then if it is still running.
    void TearDown() override {
        if (session) {
            EXPECT_TRUE(FinishesWithin(session->DisposeAsync(), 20s));
        }
    }

    // sources: relative name and text; the first is the main file. Returns the executable.
    QString Build(const std::vector<std::pair<QString, QByteArray>>& sources) {
        // Every source is written to disk before the build, because only the first file's path is
        // passed to the pipeline.
        for (const auto& [name, text] : sources) m_folder.Write(name, text);
        Compiler::Testing::RepositoryRuntimeBuilder builder;
        EXPECT_TRUE(builder.Locked());
        StringWriter output;
        const auto result = ZavikBasicBuildPipeline::Build(Path(sources.front().first), &output, &builder, false);
        // On failure the message carries both the build result and everything the pipeline wrote.
        // The function then returns an empty path, which each test rejects with ASSERT_FALSE.
        EXPECT_TRUE(result.Succeeded) << result.ToString().toStdString() << "\n" << output.ToString().toStdString();
        return result.ExecutableFile.value_or(QString());
    }

    QString Path(const QString& relative) const { return m_folder.Path(relative); }

    // Starts the program under a new session; the breakpoints are sent on Ready, as the IDE does.
    void Start(const QString& executable, const QList<DebugBreakpoint>& breakpoints) {
        // Each new session starts counting stops from zero, since ExpectStop indexes the
        // recorder's list by this counter.
        m_stops = 0;
        session = std::make_unique<NativeDebugSession>(UniquePipeName());
        events = std::make_unique<EventRecorder>(*session);
        // DirectConnection runs the handler in the thread that emits Ready, at the moment it is
        // emitted, without waiting for an event loop. The breakpoints are captured by value
        // because the caller's list may be gone by then.
        QObject::connect(
            session.get(), &NativeDebugSession::Ready, session.get(),
            [this, breakpoints] { session->SetBreakpointsAsync(breakpoints); }, Qt::DirectConnection);
        // The wait for a connection begins before the child is spawned, and the child is handed
        // the same pipe name the session listens on.
        QFuture<void> connected = session->WaitForConnectionAsync();
        child = std::make_unique<DebuggedChild>(executable, session->PipeName());
        // A failed ASSERT here returns from Start only. The test body goes on after Start returns.
        ASSERT_TRUE(child->Started());
        ASSERT_TRUE(FinishesWithin(connected, 20s));
        // Waits for the first Ready, whose handler has already sent the breakpoints.
        ASSERT_TRUE(events->WaitForReady(1, 20s));
    }

    // Waits for the next stop and checks where it is.
    void ExpectStop(ZavikBasicDebugStopReason reason, const QString& file, int line, int column, int depth) {
        // The counter is the number of stops expected so far. For example, the third call waits
        // until three stops are recorded and checks Stops()[2]. A missing stop is reported
        // together with the child's stderr.
        ++m_stops;
        ASSERT_TRUE(events->WaitForStops(m_stops, 20s)) << "no stop at line " << line << "\n" << child->Errors();
        const DebugStopInfo stop = events->Stops()[m_stops - 1];
        // A stop matches only if all five parts agree: reason, file, line, column and call depth.
        // Depth is 1 in the main program and grows by one for each routine call, so the Fact
        // breakpoint below is at depth 5.
        EXPECT_EQ(stop, (DebugStopInfo{reason, file, line, column, depth}))
            << "stop " << m_stops << " at " << stop.FilePath.toStdString() << ":" << stop.LineNumber << ":"
            << stop.ColumnNumber << " depth " << stop.CallDepth << " reason " << int(stop.Reason);
        EXPECT_TRUE(session->IsPaused());
    }

    // Only sends the command and returns. The following ExpectStop or Wait is what waits for its
    // effect.
    void Send(ZavikBasicDebugCommandKind kind) { session->SendSimpleCommandAsync(kind, true); }

    // The result of TryGetPausedVariableDisplay is ignored, so a name the paused program cannot
    // see yields the empty string. The tests expect "" to mean the variable is out of scope.
    QString Display(const QString& expression) const {
        QString display;
        session->TryGetPausedVariableDisplay(expression, display);
        return display;
    }

    // Each pair is an expression and its expected display. The expression is streamed with any
    // mismatch, so the failing name is shown.
    void ExpectDisplays(const std::vector<std::pair<const char*, const char*>>& expected) const {
        for (const auto& [expression, display] : expected) {
            EXPECT_EQ(Display(QString::fromUtf8(expression)), QString::fromUtf8(display)) << expression;
        }
    }

    // Continues to the end: the program closes the pipe and exits with the code.
    void ContinueToTheEnd(int exitCode) {
        // After Continue, the exit code must match, the session must see the pipe close, and the
        // session must no longer report a pause.
        Send(ZavikBasicDebugCommandKind::Continue);
        EXPECT_EQ(child->Wait(), exitCode) << child->Errors();
        EXPECT_TRUE(events->WaitForClosed(20s));
        EXPECT_FALSE(session->IsPaused());
    }

    // A fresh folder per test holds the sources and, as the build output shows, the built files.
    TempFolder m_folder;
    std::unique_ptr<NativeDebugSession> session;
    std::unique_ptr<EventRecorder> events;
    std::unique_ptr<DebuggedChild> child;

private:
    // Incremented only by ExpectStop and reset by Start.
    std::size_t m_stops = 0;
};

// Line numbers matter below: every line of the sources is numbered in the comments.
const QByteArray MainProgram =
    "Type Point\n"                                  // 1
    "    Field x%\n"                                // 2
    "    Field label$\n"                            // 3
    "    Field shown As Boolean\n"                  // 4
    "End Type\n"                                    // 5
    "Const LIMIT% = 3, TITLE$ = \"game\"\n"         // 6
    "Dim score%, ratio#, name$, flag As Boolean\n"  // 7
    "Dim p As Point, nothing As Point\n"            // 8
    "\n"                                            // 9
    "Function Twice%(n%)\n"                         // 10
    "    Dim local%\n"                              // 11
    "    local% = n% * 2\n"                         // 12
    "    Return local%\n"                           // 13
    "End Function\n"                                // 14
    "Sub Greet(who$, loud As Boolean)\n"            // 15
    "    Dim text$\n"                               // 16
    "    text$ = \"hi \" + who$\n"                  // 17
    "    If loud Then\n"                            // 18
    "        DebugPrint text$\n"                    // 19
    "    End If\n"                                  // 20
    "End Sub\n"                                     // 21
    "\n"                                            // 22
    "score% = 7\n"                                  // 23
    "ratio# = 0.25\n"                               // 24
    "name$ = \"Ann\"\n"                             // 25
    "flag = True\n"                                 // 26
    "top% = 11\n"                                   // 27
    "p = New Point\n"                               // 28
    "p.x% = 4\n"                                    // 29
    "p.label$ = \"pt\"\n"                           // 30
    "score% = Twice%(score%)\n"                     // 31
    "Greet name$, flag\n"                           // 32
    "Greet \"Bob\", False\n"                        // 33
    "top% = top% + LIMIT%\n"                        // 34
    "DebugPrint \"end \" + Str(top%)\n";            // 35

TEST_F(GeneratedProgram, StopsInspectsAndStepsThroughTheMainProgramAndItsRoutines) {
    const QString executable = Build({{QStringLiteral("main.zb"), MainProgram}});
    ASSERT_FALSE(executable.isEmpty());
    const QString source = Path(QStringLiteral("main.zb"));
    Start(executable, {DebugBreakpoint{source, 31}, DebugBreakpoint{source, 17}});

    // A breakpoint in the main program; the globals of every kind are there.
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, source, 31, 1, 1);
    // Expressions are written without type suffixes, yet the displays show them: "score" gives
    // "score% = 7". The record p lists its fields as label$, shown, x%, not in declaration order.
    // The undeclared top% and both constants are shown too, and the never-assigned object is Null.
    ExpectDisplays({{"score", "score% = 7"},
                    {"ratio", "ratio# = 0.25"},
                    {"name", "name$ = \"Ann\""},
                    {"flag", "flag = True"},
                    {"top", "top% = 11"},
                    {"LIMIT", "LIMIT% = 3"},
                    {"TITLE", "TITLE$ = \"game\""},
                    {"nothing", "nothing = Null"},
                    {"p", "p = Point\n  label$ = \"pt\"\n  shown = False\n  x% = 4"},
                    {"p.x", "x% = 4"}});

    // Into the function: its parameter and its local, and the globals still.
    Send(ZavikBasicDebugCommandKind::StepInto);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 11, 5, 2);
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 12, 5, 2);
    ExpectDisplays({{"n", "n% = 7"}, {"local", "local% = 0"}, {"score", "score% = 7"}});
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 13, 5, 2);
    EXPECT_EQ(Display(QStringLiteral("local")), QStringLiteral("local% = 14"));

    // Out of it after the Return: back in the main program with the function's frame gone.
    Send(ZavikBasicDebugCommandKind::StepOut);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 32, 1, 1);
    ExpectDisplays({{"score", "score% = 14"}, {"n", ""}, {"local", ""}});

    // Over the Sub call: its breakpoint still stops inside it.
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, source, 17, 5, 2);
    ExpectDisplays({{"who", "who$ = \"Ann\""}, {"loud", "loud = True"}, {"text", "text$ = \"\""}});
    Send(ZavikBasicDebugCommandKind::StepOut);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 33, 1, 1);

    // Over a call without a breakpoint in it: the next line of the main program.
    session->SetBreakpointsAsync({});
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 34, 1, 1);
    // Greet's parameter is out of scope again once the step is back in the main program.
    EXPECT_EQ(Display(QStringLiteral("who")), QString());

    // Stepping over the last statement ends the program.
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 35, 1, 1);
    EXPECT_EQ(Display(QStringLiteral("top")), QStringLiteral("top% = 14"));
    // Stepping over the last statement gives no further stop. The program exits with 0 and closes
    // the pipe.
    Send(ZavikBasicDebugCommandKind::StepOver);
    EXPECT_EQ(child->Wait(), 0) << child->Errors();
    EXPECT_TRUE(events->WaitForClosed(20s));
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(events->Stops().size(), 9u);
    EXPECT_EQ(child->Output(), "hi Ann\nend 14\n");
}

// Returns from inside nested blocks, recursion and a Goto back over a call: the frames and
// their variables stay right, and stepping over or out of a call never stops inside it.
TEST_F(GeneratedProgram, FramesStayRightAfterReturnsFromBlocksRecursionAndGoto) {
    const QString executable = Build({{QStringLiteral("frames.zb"),
                                       "Function Find%(limit%)\n"            // 1
                                       "    For i% = 1 To 10\n"              // 2
                                       "        If i% * i% > limit% Then\n"  // 3
                                       "            Return i%\n"             // 4
                                       "        End If\n"                    // 5
                                       "    Next\n"                          // 6
                                       "    Return 0\n"                      // 7
                                       "End Function\n"                      // 8
                                       "Function Fact%(n%)\n"                // 9
                                       "    If n% <= 1 Then\n"               // 10
                                       "        Return 1\n"                  // 11
                                       "    End If\n"                        // 12
                                       "    Return n% * Fact%(n% - 1)\n"     // 13
                                       "End Function\n"                      // 14
                                       "Dim found%, total%\n"                // 15
                                       "again:\n"                            // 16
                                       "found% = Find%(20)\n"                // 17
                                       "total% = total% + found%\n"          // 18
                                       "If total% < 10 Then\n"               // 19
                                       "    Goto again\n"                    // 20
                                       "End If\n"                            // 21
                                       "For k% = 1 To 2\n"                   // 22
                                       "    total% = total% + Fact%(4)\n"    // 23
                                       "Next\n"                              // 24
                                       "DebugPrint Str(total%)\n"}});        // 25
    ASSERT_FALSE(executable.isEmpty());
    const QString source = Path(QStringLiteral("frames.zb"));
    // The only breakpoint is the Return inside Find's For loop and If.
    Start(executable, {DebugBreakpoint{source, 4}});

    // A Return from inside a loop and an If: the routine's frame goes with it.
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, source, 4, 13, 2);
    ExpectDisplays({{"i", "i% = 5"}, {"limit", "limit% = 20"}, {"found", "found% = 0"}});
    session->SetBreakpointsAsync({});
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 18, 1, 1);
    ExpectDisplays({{"found", "found% = 5"}, {"i", ""}, {"limit", ""}});

    // Back over the call by Goto.
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 19, 1, 1);
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 20, 5, 1);
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 16, 1, 1);  // a label is a statement
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 17, 1, 1);

    Send(ZavikBasicDebugCommandKind::StepInto);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 2, 5, 2);
    Send(ZavikBasicDebugCommandKind::StepOver);
    // Inside the loop, on the If at column 9, during the first pass with i% = 1.
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 3, 9, 2);
    EXPECT_EQ(Display(QStringLiteral("i")), QStringLiteral("i% = 1"));
    Send(ZavikBasicDebugCommandKind::StepOut);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 18, 1, 1);
    EXPECT_EQ(Display(QStringLiteral("total")), QStringLiteral("total% = 5"));

    // The deepest call of a recursion; stepping out of it runs the others to the end.
    session->SetBreakpointsAsync({DebugBreakpoint{source, 11}});
    Send(ZavikBasicDebugCommandKind::Continue);
    // Fact(4) calls Fact(3), which calls Fact(2), which calls Fact(1). With the main program, that
    // is depth 1 + 4 = 5. total% is 5 + 5 = 10, and the loop variable k% does not display inside
    // Fact.
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, source, 11, 9, 5);
    ExpectDisplays({{"n", "n% = 1"}, {"k", ""}, {"total", "total% = 10"}});
    // Cleared so the second pass of the For loop runs its Fact(4) without stopping.
    session->SetBreakpointsAsync({});
    Send(ZavikBasicDebugCommandKind::StepOut);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 23, 5, 1);
    ExpectDisplays({{"k", "k% = 2"}, {"total", "total% = 34"}, {"n", ""}});

    ContinueToTheEnd(0);
    // The second pass adds another 24: 34 + 24 = 58.
    EXPECT_EQ(child->Output(), "58\n");
}

// Nested objects, a Float, a text with quotes and non-ASCII letters, a Dim inside a
// top-level block, and a line with two calls: stepping out of the first does not stop in
// the second.
TEST_F(GeneratedProgram, ShowsNestedValuesAndStepsOutOfOneOfTwoCallsOnALine) {
    const QString executable = Build({{QStringLiteral("values.zb"),
                                       "Type Node\n"                                // 1
                                       "    Field value%\n"                         // 2
                                       "    Field link As Node\n"                   // 3
                                       "    Field name$\n"                          // 4
                                       "    Field kids%()\n"                        // 5
                                       "End Type\n"                                 // 6
                                       "Function Sum%(n%)\n"                        // 7
                                       "    Dim s%\n"                               // 8
                                       "    For j% = 1 To n%\n"                     // 9
                                       "        s% = s% + j%\n"                     // 10
                                       "    Next\n"                                 // 11
                                       "    Return s%\n"                            // 12
                                       "End Function\n"                             // 13
                                       "Dim head As Node, speed!\n"                 // 14
                                       "speed! = 2.5\n"                             // 15
                                       "head = New Node\n"                          // 16
                                       "head.value% = 1\n"                          // 17
                                       "head.name$ = \"h\xC3\xA9llo \"\"q\"\"\"\n"  // 18
                                       "head.link = New Node\n"                     // 19
                                       "head.link.value% = 2\n"                     // 20
                                       "If head.value% = 1 Then\n"                  // 21
                                       "    Dim inner%\n"                           // 22
                                       "    inner% = 9\n"                           // 23
                                       "    Select inner%\n"                        // 24
                                       "        Case 9\n"                           // 25
                                       "            DebugPrint \"nine\"\n"          // 26
                                       "    End Select\n"                           // 27
                                       "End If\n"                                   // 28
                                       "total% = Sum%(3) + Sum%(4)\n"               // 29
                                       "DebugPrint Str(total%)\n"}});               // 30
    ASSERT_FALSE(executable.isEmpty());
    const QString source = Path(QStringLiteral("values.zb"));
    // The breakpoint is on a DebugPrint inside a Case, inside a top-level If.
    Start(executable, {DebugBreakpoint{source, 26}});

    // An indented call statement stops where the call is written.
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, source, 26, 13, 1);
    ExpectDisplays({{"inner", "inner% = 9"},
                    {"speed", "speed! = 2.5"},
                    // kids%, last and empty, lies where a value could end the record.
                    {"head",
                     "head = Node\n"
                     "  kids% = (array)\n"
                     "  link = Node\n"
                     "    kids% = (array)\n"
                     "    link = Null\n"
                     "    name$ = \"\"\n"
                     "    value% = 2\n"
                     "  name$ = \"h\u00e9llo \"q\"\"\n"
                     "  value% = 1"},
                    {"head.link.value", "value% = 2"},
                    {"total", "total% = 0"}});

    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 29, 1, 1);
    // inner% was declared inside the If block, which has been left.
    EXPECT_EQ(Display(QStringLiteral("inner")), QString());  // its block is left
    Send(ZavikBasicDebugCommandKind::StepInto);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 8, 5, 2);
    EXPECT_EQ(Display(QStringLiteral("n")), QStringLiteral("n% = 3"));
    Send(ZavikBasicDebugCommandKind::StepOut);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 30, 1, 1);
    EXPECT_EQ(Display(QStringLiteral("total")), QStringLiteral("total% = 16"));
    ContinueToTheEnd(0);
    EXPECT_EQ(child->Output(), "nine\n16\n");
}

// Step Out lands on the caller's next statement at its own column, also when that is an
// indented call statement.
TEST_F(GeneratedProgram, StepOutOfAnIndentedCallStopsAtTheNextStatementsColumn) {
    const QString executable = Build({{QStringLiteral("out.zb"),
                                       "Sub Show(n%)\n"              // 1
                                       "    DebugPrint Str(n%)\n"    // 2
                                       "End Sub\n"                   // 3
                                       "For k% = 1 To 1\n"           // 4
                                       "    Show k%\n"               // 5
                                       "    DebugPrint \"after\"\n"  // 6
                                       "Next\n"}});                  // 7
    ASSERT_FALSE(executable.isEmpty());
    const QString source = Path(QStringLiteral("out.zb"));
    // The breakpoint is on the call statement indented inside the For loop.
    Start(executable, {DebugBreakpoint{source, 5}});
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, source, 5, 5, 1);
    Send(ZavikBasicDebugCommandKind::StepInto);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 2, 5, 2);
    Send(ZavikBasicDebugCommandKind::StepOut);
    ExpectStop(ZavikBasicDebugStopReason::Step, source, 6, 5, 1);
    ContinueToTheEnd(0);
    EXPECT_EQ(child->Output(), "1\nafter\n");
}

TEST_F(GeneratedProgram, ARuntimeErrorStopsAtItsLineBeforeTheProgramEnds) {
    // The loop writes index 0 upward and fails at index 3, as the expected message shows. Fill 7
    // asks for indices up to 7.
    const QString executable = Build({{QStringLiteral("error.zb"),
                                       "Dim items%(3)\n"            // 1
                                       "Sub Fill(upTo%)\n"          // 2
                                       "    For i% = 0 To upTo%\n"  // 3
                                       "        items%[i%] = i%\n"  // 4
                                       "    Next\n"                 // 5
                                       "End Sub\n"                  // 6
                                       "Fill 7\n"}});               // 7
    ASSERT_FALSE(executable.isEmpty());
    const QString source = Path(QStringLiteral("error.zb"));
    // No breakpoints: the only stop comes from the runtime error.
    Start(executable, {});
    ExpectStop(ZavikBasicDebugStopReason::Error, source, 4, 9, 2);
    // The reason is written before the stop, so the IDE can show it above the stop.
    const std::string reason = ":4:9: runtime error: index 3 is out of range";
    EXPECT_NE(child->Errors().find(reason), std::string::npos) << child->Errors();
    // The frame at the error holds the failing index, 3, and the argument, 7.
    EXPECT_EQ(Display(QStringLiteral("i")), QStringLiteral("i% = 3"));
    EXPECT_EQ(Display(QStringLiteral("upTo")), QStringLiteral("upTo% = 7"));
    // Still paused: the program ends after the IDE lets it go on, with the reason once.
    EXPECT_EQ(child->Wait(200ms), -1);
    // After the IDE continues, the program ends with exit code 1.
    ContinueToTheEnd(1);
    const std::string errors = child->Errors();
    EXPECT_NE(errors.find(reason), std::string::npos) << errors;
    // The first and last positions of the message are the same, so stderr holds it exactly once.
    EXPECT_EQ(errors.find(reason), errors.rfind(reason)) << errors;
}

// Stepping into a routine of an imported file, with an object, a Null object, a Boolean
// and a routine's Const; then an error in the main program after a Goto loop.
TEST_F(GeneratedProgram, StepsIntoAnImportedRoutineAndStopsAtALaterError) {
    const QString executable = Build({{QStringLiteral("main.zb"),
                                       "Import \"util.zb\"\n"                   // 1
                                       "Dim it As Item, text$\n"                // 2
                                       "it = New Item\n"                        // 3
                                       "it.id% = 3\n"                           // 4
                                       "text$ = Label$(it, True)\n"             // 5
                                       "text$ = text$ + Label$(Null, False)\n"  // 6
                                       "DebugPrint text$\n"                     // 7
                                       "Dim arr%(2)\n"                          // 8
                                       "n% = 1\n"                               // 9
                                       "again:\n"                               // 10
                                       "n% = n% + 1\n"                          // 11
                                       "If n% < 5 Then\n"                       // 12
                                       "    Goto again\n"                       // 13
                                       "End If\n"                               // 14
                                       "arr%[n%] = 1\n"},                       // 15
                                      {QStringLiteral("util.zb"),
                                       "Type Item\n"                                    // 1
                                       "    Field id%\n"                                // 2
                                       "End Type\n"                                     // 3
                                       "Function Label$(p As Item, loud As Boolean)\n"  // 4
                                       "    Const PREFIX$ = \"item \"\n"                // 5
                                       "    If p = Null Then\n"                         // 6
                                       "        Return PREFIX$ + \"none\"\n"            // 7
                                       "    End If\n"                                   // 8
                                       "    Return PREFIX$ + Str(p.id%)\n"              // 9
                                       "End Function\n"}});                             // 10
    ASSERT_FALSE(executable.isEmpty());
    const QString main = Path(QStringLiteral("main.zb"));
    const QString util = Path(QStringLiteral("util.zb"));
    // The breakpoint is on the first Label$ call in the main program.
    Start(executable, {DebugBreakpoint{main, 5}});

    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, main, 5, 1, 1);
    Send(ZavikBasicDebugCommandKind::StepInto);
    ExpectStop(ZavikBasicDebugStopReason::Step, util, 5, 5, 2);
    ExpectDisplays({{"p", "p = Item\n  id% = 3"},
                    {"p.id", "id% = 3"},
                    {"loud", "loud = True"},
                    {"PREFIX", "PREFIX$ = \"item \""},
                    {"text", "text$ = \"\""}});
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, util, 6, 5, 2);
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, util, 9, 5, 2);
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, main, 6, 1, 1);
    ExpectDisplays({{"text", "text$ = \"item 3\""}, {"p", ""}, {"PREFIX", ""}});

    Send(ZavikBasicDebugCommandKind::StepInto);
    ExpectStop(ZavikBasicDebugStopReason::Step, util, 5, 5, 2);
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, util, 6, 5, 2);
    // This call passes Null and False, which are shown as "p = Null" and "loud = False".
    ExpectDisplays({{"p", "p = Null"}, {"loud", "loud = False"}});
    Send(ZavikBasicDebugCommandKind::StepOver);
    // With p equal to Null, the If body runs and stops on its Return at column 9.
    ExpectStop(ZavikBasicDebugStopReason::Step, util, 7, 9, 2);
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, main, 7, 1, 1);
    EXPECT_EQ(Display(QStringLiteral("text")), QStringLiteral("text$ = \"item 3item none\""));

    // With no breakpoints, the Goto loop raises n% from 1 to 5 and stops when 5 < 5 fails. Index 5
    // of arr% is then out of range.
    Send(ZavikBasicDebugCommandKind::Continue);
    ExpectStop(ZavikBasicDebugStopReason::Error, main, 15, 1, 1);
    EXPECT_NE(child->Errors().find("main.zb:15:1: runtime error: index 5 is out of range"), std::string::npos)
        << child->Errors();
    EXPECT_EQ(Display(QStringLiteral("n")), QStringLiteral("n% = 5"));
    ContinueToTheEnd(1);
    EXPECT_EQ(child->Output(), "item 3item none\n");
    EXPECT_NE(child->Errors().find("main.zb:15:1: runtime error: index 5 is out of range"), std::string::npos)
        << child->Errors();
}

TEST_F(GeneratedProgram, BreakpointsInAnImportedFileUseItsFullPath) {
    // Main is in app/, and its import names lib/shapes.zb, which is written to app/lib/shapes.zb.
    const QString executable = Build({{QStringLiteral("app/main.zb"),
                                       "Import \"lib/shapes.zb\"\n"  // 1
                                       "Dim area%\n"                 // 2
                                       "area% = Square%(5)\n"        // 3
                                       "DebugPrint Str(area%)\n"},   // 4
                                      {QStringLiteral("app/lib/shapes.zb"),
                                       "Function Square%(side%)\n"      // 1
                                       "    Dim result%\n"              // 2
                                       "    result% = side% * side%\n"  // 3
                                       "    Return result%\n"           // 4
                                       "End Function\n"}});             // 5
    ASSERT_FALSE(executable.isEmpty());
    const QString main = Path(QStringLiteral("app/main.zb"));
    const QString library = Path(QStringLiteral("app/lib/shapes.zb"));
    // The breakpoint is given with the library's full path, and the stop reports that same path.
    Start(executable, {DebugBreakpoint{library, 4}});
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, library, 4, 5, 2);
    ExpectDisplays({{"result", "result% = 25"}, {"side", "side% = 5"}, {"area", "area% = 0"}});
    Send(ZavikBasicDebugCommandKind::StepOut);
    ExpectStop(ZavikBasicDebugStopReason::Step, main, 4, 1, 1);
    EXPECT_EQ(Display(QStringLiteral("area")), QStringLiteral("area% = 25"));
    ContinueToTheEnd(0);
    EXPECT_EQ(child->Output(), "25\n");
}

}  // namespace
}  // namespace ZavikBasic::Ide
