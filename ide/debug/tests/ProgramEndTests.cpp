// The runtime library's end of the debug pipe, driven by the real session: a program
// linked with the runtime (programs/DebugDriver.c) runs as a child process and is stopped,
// inspected, stepped and continued over the socket.

#include "DebugTestSupport.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <optional>
#include <sstream>

// The test's own environment is copied, so the child sees everything except a pipe variable the
// test chooses.
extern char** environ;

namespace ZavikBasic::Ide {
namespace {

using namespace Testing;
using Compiler::ZavikBasicDebugCommandKind;
using Compiler::ZavikBasicDebugStopReason;

// The source path the test program reports in every stop; breakpoints and expected stops use it.
const QString Source = QStringLiteral("/src/dbg.zb");

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test program as a child process with its output in files.
class Child {
public:
    // pipeName: the value of ZAVIKBASIC_DEBUG_PIPE, or none.
    Child(const std::string& scenario, const std::optional<QString>& pipeName) {
        // Both output files live in the temporary folder, which goes away with the Child.
        m_out = m_folder.filePath(QStringLiteral("out")).toStdString();
        m_err = m_folder.filePath(QStringLiteral("err")).toStdString();
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::strncmp(*entry, "ZAVIKBASIC_DEBUG_PIPE=", 22) != 0) environment.emplace_back(*entry);
        if (pipeName) environment.push_back("ZAVIKBASIC_DEBUG_PIPE=" + pipeName->toStdString());
        std::vector<char*> envp;
        // The pointers point into environment's strings, which are not changed again, so they stay
        // valid through posix_spawn.
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = ZB_DEBUG_TEST_PROGRAM;
        std::vector<char*> argv{program.data(), const_cast<char*>(scenario.c_str()), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output and standard error go to the two files, which Output and Errors read
        // back after the program ends.
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // If spawning fails, m_pid stays -1, so Started reports false and the destructor leaves
        // the child alone.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Child() {
        // A child that was never waited for is killed and reaped, so no process outlives its test.
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The exit code, or -1 when the program did not end in time (or by a signal).
    int Wait(std::chrono::milliseconds timeout = 10s) {
        // Polls with WNOHANG every 5ms. A timeout returns -1 but leaves m_exited false, so a later
        // Wait can still collect the exit code; the runtime-error test relies on this after its
        // 200ms check.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!m_exited) {
            int status = 0;
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_exited = true;
                m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(5ms);
        }
        return m_code;
    }

    bool Started() const { return m_pid > 0; }
    std::string Output() const { return ReadFile(m_out); }
    std::string Errors() const { return ReadFile(m_err); }

private:
    QTemporaryDir m_folder;
    std::string m_out;
    std::string m_err;
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_code = -1;
};

// A session with the test program connected to it. The breakpoints are sent when the
// program reports ready, as the IDE does.
class DebuggedProgram : public ::testing::Test {
protected:
    void Start(const std::string& scenario, QList<DebugBreakpoint> breakpoints) {
        // Resetting the count lets one test call Start again for a fresh session.
        m_stops = 0;
        session = std::make_unique<NativeDebugSession>(UniquePipeName());
        events = std::make_unique<EventRecorder>(*session);
        // Direct connection: the breakpoints are written on the session's reading thread while it
        // handles Ready, before it reads the program's next message.
        QObject::connect(
            session.get(), &NativeDebugSession::Ready, session.get(),
            [this, breakpoints] { session->SetBreakpointsAsync(breakpoints); }, Qt::DirectConnection);
        QFuture<void> connected = session->WaitForConnectionAsync();
        child = std::make_unique<Child>(scenario, session->PipeName());
        ASSERT_TRUE(child->Started());
        ASSERT_TRUE(FinishesWithin(connected, 10s));
        // Once the first Ready has arrived, the breakpoints have been sent by the time Start
        // returns.
        ASSERT_TRUE(events->WaitForReady(1, 10s));
    }

    void TearDown() override {
        // The runtime-error test also calls this between its cases to dispose the previous session
        // before starting the next; session is null before the first Start.
        if (session) {
            EXPECT_TRUE(FinishesWithin(session->DisposeAsync(), 10s));
        }
    }

    // Waits for the next stop and checks where it is.
    void ExpectStop(ZavikBasicDebugStopReason reason, int line, int column, int depth) {
        // The running count makes each call check the next stop in order, so a stop that never
        // comes times out instead of matching an earlier one.
        ++m_stops;
        ASSERT_TRUE(events->WaitForStops(m_stops, 10s)) << "no stop at line " << line;
        const DebugStopInfo stop = events->Stops()[m_stops - 1];
        EXPECT_EQ(stop, (DebugStopInfo{reason, Source, line, column, depth}))
            << "stop " << m_stops << " at line " << stop.LineNumber;
        EXPECT_TRUE(session->IsPaused());
    }

    void Send(ZavikBasicDebugCommandKind kind) { session->SendSimpleCommandAsync(kind, true); }

    QString Display(const QString& expression) {
        QString display;
        session->TryGetPausedVariableDisplay(expression, display);
        return display;
    }

    std::unique_ptr<NativeDebugSession> session;
    std::unique_ptr<EventRecorder> events;
    std::unique_ptr<Child> child;

private:
    std::size_t m_stops = 0;
};

TEST_F(DebuggedProgram, StopsStepsAndShowsVariablesUntilTheEnd) {
    Start("run",
          {DebugBreakpoint{Source, 6}, DebugBreakpoint{Source, 10}, DebugBreakpoint{QStringLiteral("/other.zb"), 7}});

    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, 6, 5, 1);
    EXPECT_EQ(Display(QStringLiteral("score")), QStringLiteral("score% = 10"));
    EXPECT_EQ(Display(QStringLiteral("title$")), QStringLiteral("title$ = \"say \"hi\"\\nthen go\""));
    EXPECT_EQ(Display(QStringLiteral("flag")), QStringLiteral("flag = True"));
    EXPECT_EQ(Display(QStringLiteral("ratio")), QStringLiteral("ratio# = 0.1"));
    EXPECT_EQ(Display(QStringLiteral("speed")), QStringLiteral("speed! = 1.1"));
    EXPECT_EQ(Display(QStringLiteral("local")), QStringLiteral("local% = 0"));
    EXPECT_EQ(Display(QStringLiteral("nothing")), QStringLiteral("nothing = Null"));
    // A cycle is shown by its type name and not followed again; a Null string is "".
    EXPECT_EQ(Display(QStringLiteral("head")), QStringLiteral("head = Node\n"
                                                              "  alive = True\n"
                                                              "  id = 1\n"
                                                              "  label$ = \"first\"\n"
                                                              "  next = Node\n"
                                                              "    alive = False\n"
                                                              "    id = 2\n"
                                                              "    label$ = \"\"\n"
                                                              "    next = Node\n"
                                                              "    weight! = 0\n"
                                                              "  weight! = 0.5"));
    EXPECT_EQ(Display(QStringLiteral("head.next.id")), QStringLiteral("id = 2"));
    // Array fields are named, not misread as their element type.
    EXPECT_EQ(Display(QStringLiteral("holder")), QStringLiteral("holder = Holder\n"
                                                                "  fixed = (array)\n"
                                                                "  items = (array)\n"
                                                                "  name$ = \"box\"\n"
                                                                "  pos = Null"));

    // The rest of line 6 belongs to the same stop; the Goto left local% registered.
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, 7, 1, 1);
    EXPECT_EQ(Display(QStringLiteral("local")), QStringLiteral("local% = 5"));

    Send(ZavikBasicDebugCommandKind::StepInto);
    // Stepping into the routine raises the call depth from 1 to 2.
    ExpectStop(ZavikBasicDebugStopReason::Step, 21, 5, 2);
    EXPECT_EQ(Display(QStringLiteral("n")), QStringLiteral("n% = 10"));
    EXPECT_EQ(Display(QStringLiteral("sq")), QStringLiteral("sq% = 100"));
    // The caller's local is not visible from the routine's frame, while score% still is.
    EXPECT_EQ(Display(QStringLiteral("local")), QString());  // the caller's frame
    EXPECT_EQ(Display(QStringLiteral("score")), QStringLiteral("score% = 10"));

    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, 22, 5, 2);

    // Out of the routine; the one-line If on line 8 is one stop.
    Send(ZavikBasicDebugCommandKind::StepOut);
    ExpectStop(ZavikBasicDebugStopReason::Step, 8, 1, 1);
    EXPECT_EQ(Display(QStringLiteral("result")), QStringLiteral("result% = 100"));
    EXPECT_EQ(Display(QStringLiteral("n")), QString());
    // The routine unregistered more than it had registered, without reaching into this
    // frame: the stale local% is still there (its storage may hold anything by now).
    EXPECT_TRUE(Display(QStringLiteral("local")).startsWith(QStringLiteral("local% = ")));

    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Step, 9, 1, 1);

    Send(ZavikBasicDebugCommandKind::Continue);
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, 10, 5, 1);
    EXPECT_EQ(Display(QStringLiteral("total")), QStringLiteral("total% = 0"));

    // A loop coming back to the line stops there again (at its breakpoint, which wins
    // over the step).
    Send(ZavikBasicDebugCommandKind::StepOver);
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, 10, 5, 1);
    EXPECT_EQ(Display(QStringLiteral("total")), QStringLiteral("total% = 1"));

    // A new list replaces the old one, also while paused.
    session->SetBreakpointsAsync({});
    Send(ZavikBasicDebugCommandKind::Continue);
    EXPECT_TRUE(events->WaitForClosed(10s));
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(child->Wait(), 0);
    EXPECT_EQ(child->Output(), "done\n");
    EXPECT_EQ(child->Errors(), "");
    EXPECT_EQ(events->Stops().size(), 8u);
}

TEST_F(DebuggedProgram, ARuntimeErrorIsAStopBeforeTheProgramEnds) {
    const struct {
        const char* scenario;
        int line;
        int column;
        const char* variable;
        const char* display;
        const char* message;
    } cases[] = {
        {"error", 12, 5, "total", "total% = 6",
         "/src/dbg.zb:12:5: runtime error: index 7 is out of range in array 'items'"},
        {"crash", 13, 1, "total", "total% = 6", "/src/dbg.zb:13:1: runtime error: invalid memory access"},
        {"recursion", 30, 5, "total", "total% = 6", "/src/dbg.zb:30:5: runtime error: stack overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Each scenario gets a new program and session; the previous session is disposed first.
        DebuggedProgram::TearDown();
        Start(c.scenario, {});
        ASSERT_TRUE(events->WaitForStops(1, 20s));
        const DebugStopInfo stop = events->Stops().front();
        EXPECT_EQ(stop.Reason, ZavikBasicDebugStopReason::Error);
        EXPECT_EQ(stop.FilePath, Source);
        EXPECT_EQ(stop.LineNumber, c.line);
        EXPECT_EQ(stop.ColumnNumber, c.column);
        EXPECT_EQ(Display(QString::fromUtf8(c.variable)), QString::fromUtf8(c.display));
        if (std::string(c.scenario) == "recursion") {
            // Reported from the crash handler's own stack, far below the main frame.
            EXPECT_GT(stop.CallDepth, 1000);
        }
        // Still paused: the program has not printed the error yet.
        EXPECT_EQ(child->Wait(200ms), -1);
        Send(ZavikBasicDebugCommandKind::Continue);
        EXPECT_EQ(child->Wait(), 1);
        EXPECT_NE(child->Errors().find(c.message), std::string::npos) << child->Errors();
        EXPECT_TRUE(events->WaitForClosed(10s));
    }
}

TEST_F(DebuggedProgram, MemoryThatCannotBeReadIsShownAsUnknown) {
    Start("garbage", {DebugBreakpoint{Source, 2}});
    // The garbage routine stops at depth 2. Unreadable values show "?", arrays show "(array)"
    // without being read, and an object without a descriptor shows only "Object".
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, 2, 1, 2);
    EXPECT_EQ(Display(QStringLiteral("badText")), QStringLiteral("badText$ = ?"));
    EXPECT_EQ(Display(QStringLiteral("goneText")), QStringLiteral("goneText$ = ?"));
    EXPECT_EQ(Display(QStringLiteral("badAddress")), QStringLiteral("badAddress% = ?"));
    EXPECT_EQ(Display(QStringLiteral("badObject")), QStringLiteral("badObject = Node\n"
                                                                   "  alive = ?\n"
                                                                   "  id = ?\n"
                                                                   "  label$ = ?\n"
                                                                   "  next = ?\n"
                                                                   "  weight! = ?"));
    EXPECT_EQ(Display(QStringLiteral("goneObject")), QStringLiteral("goneObject = Holder\n"
                                                                    "  fixed = (array)\n"
                                                                    "  items = (array)\n"
                                                                    "  name$ = ?\n"
                                                                    "  pos = ?"));
    EXPECT_EQ(Display(QStringLiteral("noDescriptor")), QStringLiteral("noDescriptor = Object"));

    Send(ZavikBasicDebugCommandKind::Continue);
    // The same line at depth 1 is outside that routine, so badText is no longer listed.
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, 2, 1, 1);
    EXPECT_EQ(Display(QStringLiteral("badText")), QString());
    Send(ZavikBasicDebugCommandKind::Continue);
    EXPECT_EQ(child->Wait(), 0);
    EXPECT_EQ(child->Output(), "done\n");
}

TEST_F(DebuggedProgram, EndingTheSessionLetsThePausedProgramRunOn) {
    Start("run", {DebugBreakpoint{Source, 6}});
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, 6, 5, 1);
    const auto started = std::chrono::steady_clock::now();
    // Disposing while paused lets the program run on and exit with 0. Disposal ends before the
    // grace period because the program closes its end of the pipe.
    ASSERT_TRUE(FinishesWithin(session->DisposeAsync(), 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - started, NativeDebugSession::DisposeGracePeriod);
    EXPECT_EQ(child->Wait(), 0);
    EXPECT_EQ(child->Output(), "done\n");
}

TEST_F(DebuggedProgram, AOneLineIfStopsOnce) {
    Start("run", {DebugBreakpoint{Source, 8}});
    // Only one stop for a one-line If: after Continue the program runs to the end, and the stop
    // count stays 1.
    ExpectStop(ZavikBasicDebugStopReason::Breakpoint, 8, 1, 1);
    Send(ZavikBasicDebugCommandKind::Continue);
    EXPECT_EQ(child->Wait(), 0);
    EXPECT_TRUE(events->WaitForClosed(10s));
    EXPECT_EQ(events->Stops().size(), 1u);
}

TEST(ProgramEnd, RunsWithoutADebugger) {
    // With no pipe variable the program runs normally and writes nothing to standard error.
    Child plain("run", std::nullopt);
    ASSERT_TRUE(plain.Started());
    EXPECT_EQ(plain.Wait(), 0);
    EXPECT_EQ(plain.Output(), "done\n");
    EXPECT_EQ(plain.Errors(), "");

    // A pipe that nobody serves is given up with a warning.
    Child unserved("run", UniquePipeName());
    EXPECT_EQ(unserved.Wait(), 0);
    EXPECT_EQ(unserved.Output(), "done\n");
    EXPECT_NE(unserved.Errors().find("warning: debugger: cannot connect to the IDE"), std::string::npos);
}

TEST(ProgramEnd, APipeOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to serve the pipe as another user";
    const QString name = UniquePipeName();
    const QByteArray path = DebugSocket::ResolvePath(name).toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        // A stranger's socket at the pipe's path; it accepts and waits.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) _exit(11);
        // The socket is opened to all, so file permissions cannot refuse the program; only its
        // check of the socket's owner can.
        chmod(address.sun_path, 0777);
        // The byte on ready tells the test that the server is listening, so the program is started
        // only after that.
        if (write(ready[1], "r", 1) != 1) _exit(12);
        const int peer = accept(fd, nullptr, nullptr);
        char byte;
        // Reads until the program closes its end, then removes the socket file; a failed accept
        // skips the reads.
        while (peer >= 0 && read(peer, &byte, 1) > 0) {}
        unlink(address.sun_path);
        _exit(0);
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    Child program("run", name);
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_EQ(program.Output(), "done\n");
    // The program refuses the foreign socket, warns, and still runs to "done" with exit code 0.
    EXPECT_NE(program.Errors().find("does not belong to this user"), std::string::npos) << program.Errors();
    int status = 0;
    EXPECT_EQ(waitpid(server, &status, 0), server);
}

}  // namespace
}  // namespace ZavikBasic::Ide
