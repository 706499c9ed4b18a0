/*
 * Tests the IDE's side of the native debug pipe. NativeDebugSession creates a user-only Unix
 * socket, accepts one program and writes breakpoint lists and one-byte commands to it. On its own
 * thread it reads ready, stop and end messages and raises Ready, Stopped and Closed. Most tests
 * use ConnectedSession, which connects a RawPeer before each test and closes and disposes after
 * it. Stops are sent through Stop, which waits on the EventRecorder until the session has taken
 * the message, so the paused state and lookups that follow see that stop. The remaining tests
 * build their own session for cases before connection, around disposal and across users.
 */
#include "DebugTestSupport.h"

#include "common/Errors.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QRandomGenerator>

#include <future>
#include <sys/stat.h>
#include <sys/wait.h>

namespace ZavikBasic::Ide {
namespace {

using namespace Testing;
using Compiler::ZavikBasicDebugCommandKind;
using Compiler::ZavikBasicDebugStopReason;

// Each int is cut to a char, so bytes above 0x7F can be written as plain numbers such as 0xFF.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) bytes.append(char(v));
    return bytes;
}

// A session whose program (a raw peer) has connected.
class ConnectedSession : public ::testing::Test {
protected:
    // The wait for a connection starts before the peer connects, so the accept is pending;
    // FinishesWithin bounds it at 5s, and waitForFinished then rethrows any exception the future
    // holds, as in the cancelled-wait test further down.
    void SetUp() override {
        session = std::make_unique<NativeDebugSession>(UniquePipeName());
        events = std::make_unique<EventRecorder>(*session);
        QFuture<void> connected = session->WaitForConnectionAsync();
        ASSERT_TRUE(peer.Connect(session->PipeName()));
        ASSERT_TRUE(FinishesWithin(connected, 5s));
        connected.waitForFinished();
    }

    // The peer closes first, so disposal sees the end of the stream and does not wait out
    // DisposeGracePeriod, which a peer that keeps the pipe open costs.
    void TearDown() override {
        peer.Close();
        QFuture<void> disposed = session->DisposeAsync();
        EXPECT_TRUE(FinishesWithin(disposed, 5s));
    }

    // Sends a stop and waits until the session has taken it.
    void Stop(const std::vector<std::pair<QByteArray, QByteArray>>& variables) {
        // The count is taken before sending, so the wait needs one stop more than were already
        // recorded; with two stops seen, it waits for a third, and an old stop cannot satisfy it.
        const std::size_t before = events->Stops().size();
        peer.Send(StopMessage(1, 3, 1, 1, "/p.zb", variables));
        ASSERT_TRUE(events->WaitForStops(before + 1));
    }

    QString Display(const QString& expression) {
        // Starting from a non-empty text checks that a failed lookup clears the output; the EXPECT
        // below ties "found" to a non-empty display, so a miss must return an empty string.
        QString display = QStringLiteral("unset");
        const bool found = session->TryGetPausedVariableDisplay(expression, display);
        EXPECT_EQ(found, !display.isEmpty()) << expression.toStdString();
        return display;
    }

    std::unique_ptr<NativeDebugSession> session;
    std::unique_ptr<EventRecorder> events;
    RawPeer peer;
};

// ---------------------------------------------------------------------------------------
// The pipe itself

TEST(DebugSocketPath, FollowsTheSharedRule) {
    const QByteArray saved = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    // A trailing slash is not doubled: "/var/tmp/" plus "zb-dbg-abc".
    qputenv("TMPDIR", "/var/tmp/");
    EXPECT_EQ(DebugSocket::ResolvePath(QStringLiteral("abc")), QStringLiteral("/var/tmp/zb-dbg-abc"));
    // An empty TMPDIR falls back to /tmp, the same as an unset one.
    qputenv("TMPDIR", "");
    EXPECT_EQ(DebugSocket::ResolvePath(QStringLiteral("abc")), QStringLiteral("/tmp/zb-dbg-abc"));
    qunsetenv("TMPDIR");
    EXPECT_EQ(DebugSocket::ResolvePath(QStringLiteral("abc")), QStringLiteral("/tmp/zb-dbg-abc"));
    // A name starting with "/" is used as the full path, unchanged and without the prefix.
    EXPECT_EQ(DebugSocket::ResolvePath(QStringLiteral("/run/x/sock")), QStringLiteral("/run/x/sock"));
    if (hadTmp) qputenv("TMPDIR", saved);
}

// The socket exists as soon as the constructor returns, before any connection. lstat is used so
// that a symlink at the path fails S_ISSOCK, and masking with 0777 checks that only the owner may
// read and write.
TEST(NativeDebugSession, CreatesAUserOnlySocketAndRemovesItOnDisposal) {
    NativeDebugSession session(UniquePipeName());
    const QString path = DebugSocket::ResolvePath(session.PipeName());
    struct stat info {};
    ASSERT_EQ(lstat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(session.IsPaused());
    ASSERT_TRUE(FinishesWithin(session.DisposeAsync(), 5s));
    // After disposal lstat fails, because the socket file has been removed.
    EXPECT_NE(lstat(path.toLocal8Bit().constData(), &info), 0);
}

TEST(NativeDebugSession, UnusableNamesFail) {
    EXPECT_THROW(NativeDebugSession(QStringLiteral("/nonexistent-folder-zb/x")), IOException);
    // 200 characters plus the temporary folder prefix is longer than a Unix socket path can hold,
    // so creation fails with IOException rather than cutting the path short.
    EXPECT_THROW(NativeDebugSession(QString(200, QLatin1Char('n'))), IOException);
    // A name in use is not taken over.
    NativeDebugSession first(UniquePipeName());
    // A live socket at the same path makes the second constructor throw, and the first session
    // keeps its socket.
    EXPECT_THROW(NativeDebugSession second(first.PipeName()), IOException);
}

// ---------------------------------------------------------------------------------------
// What the IDE writes

TEST_F(ConnectedSession, SetBreakpointsIsWrittenByteForByte) {
    session->SetBreakpointsAsync({DebugBreakpoint{QStringLiteral("/a.zb"), 3}});
    EXPECT_EQ(peer.Receive(18), Bytes({1, 1, 0, 0, 0, 5, 0, 0, 0, '/', 'a', '.', 'z', 'b', 3, 0, 0, 0}));

    // An empty list is only the command byte and a zero count: 5 bytes.
    session->SetBreakpointsAsync({});
    EXPECT_EQ(peer.Receive(5), Bytes({1, 0, 0, 0, 0}));

    // Paths are UTF-8 with a byte count; lines little-endian; order as given.
    session->SetBreakpointsAsync(
        {DebugBreakpoint{QStringLiteral("/\u00e9.zb"), 0x01020304}, DebugBreakpoint{QString(), -1}});
    // "é" is two UTF-8 bytes, so the length is 6. 0x01020304 goes out as 04 03 02 01, and the null
    // path is length 0 with no bytes. Line -1 becomes FF FF FF FF. Total: 1 + 4 + (4+6+4) +
    // (4+0+4) = 27.
    EXPECT_EQ(peer.Receive(27),
              Bytes({1, 2, 0, 0, 0,    6,    0,    0,   0, '/', 0xC3, 0xA9, '.', 'z', 'b', 4, 3, 2, 1,  //
                     0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// The four kinds share one connection: each round pauses with a fresh stop, then checks that a
// clearing command writes exactly its byte and drops both the paused state and the variables.
TEST_F(ConnectedSession, SimpleCommandsAreOneByteAndLeaveThePausedState) {
    const struct {
        ZavikBasicDebugCommandKind kind;
        char byte;
    } cases[] = {{ZavikBasicDebugCommandKind::Continue, 2},
                 {ZavikBasicDebugCommandKind::StepInto, 3},
                 {ZavikBasicDebugCommandKind::StepOver, 4},
                 {ZavikBasicDebugCommandKind::StepOut, 5}};
    for (const auto& c : cases) {
        Stop({{"x", "1"}});
        ASSERT_TRUE(session->IsPaused());
        session->SendSimpleCommandAsync(c.kind, true);
        EXPECT_EQ(peer.Receive(1), QByteArray(1, c.byte));
        EXPECT_FALSE(session->IsPaused());
        QString display;
        EXPECT_FALSE(session->TryGetPausedVariableDisplay(QStringLiteral("x"), display));
    }
    // Without clearing, the paused state stays.
    Stop({{"x", "1"}});
    // With clearing turned off, the byte is still written, but the paused state and the variable x
    // are kept.
    session->SendSimpleCommandAsync(ZavikBasicDebugCommandKind::Continue, false);
    EXPECT_EQ(peer.Receive(1), QByteArray(1, 2));
    EXPECT_TRUE(session->IsPaused());
    EXPECT_EQ(Display(QStringLiteral("x")), QStringLiteral("x = 1"));
}

TEST_F(ConnectedSession, OnlyContinueAndStepsAreSimpleCommands) {
    // Only Continue and the three steps are allowed here; other kinds throw before anything is
    // written, as the empty 50ms read below shows.
    EXPECT_THROW(session->SendSimpleCommandAsync(ZavikBasicDebugCommandKind::SetBreakpoints, true),
                 ArgumentOutOfRangeException);
    EXPECT_THROW(session->SendSimpleCommandAsync(ZavikBasicDebugCommandKind::EndSession, true),
                 ArgumentOutOfRangeException);
    EXPECT_TRUE(peer.Receive(1, 50ms).isEmpty());
}

// Before a program connects, commands and breakpoint lists are dropped without an exception and
// without being queued.
TEST(NativeDebugSession, CommandsBeforeTheConnectionAreDropped) {
    NativeDebugSession session(UniquePipeName());
    session.SendSimpleCommandAsync(ZavikBasicDebugCommandKind::Continue, true);
    session.SetBreakpointsAsync({DebugBreakpoint{QStringLiteral("/a.zb"), 3}});
    EXPECT_FALSE(session.IsPaused());

    EventRecorder events(session);
    QFuture<void> connected = session.WaitForConnectionAsync();
    RawPeer peer(session.PipeName());
    ASSERT_TRUE(FinishesWithin(connected, 5s));
    // Nothing of the earlier commands arrives; the first byte is the one sent now.
    session.SendSimpleCommandAsync(ZavikBasicDebugCommandKind::StepOver, true);
    // Asking for two bytes yields only the single StepOver byte 4, so nothing from before the
    // connection was held back and sent later.
    EXPECT_EQ(peer.Receive(2, 200ms), QByteArray(1, 4));
    peer.Close();
    EXPECT_TRUE(FinishesWithin(session.DisposeAsync(), 5s));
}

TEST_F(ConnectedSession, AWriteErrorIsRaisedAndKeepsThePausedState) {
    Stop({{"x", "1"}});
    // Shutting down the peer's reading side makes the session's writes fail. The failure surfaces
    // as IOException, and the paused state and variables stay as they were.
    shutdown(peer.Fd(), SHUT_RD);
    EXPECT_THROW(session->SendSimpleCommandAsync(ZavikBasicDebugCommandKind::Continue, true), IOException);
    EXPECT_TRUE(session->IsPaused());
    EXPECT_EQ(Display(QStringLiteral("x")), QStringLiteral("x = 1"));
    EXPECT_THROW(session->SetBreakpointsAsync({}), IOException);
}

TEST_F(ConnectedSession, APeerThatDoesNotReadMakesWritesFailInsteadOfHanging) {
    QList<DebugBreakpoint> many;
    // Each entry is 4 + 23 + 4 = 31 bytes, about 6 MB in all, far more than a socket buffer holds
    // while the peer reads nothing. The write has to fail with IOException, and the 10s bound
    // shows that it did not block.
    for (int i = 0; i < 200000; ++i) many.append(DebugBreakpoint{QStringLiteral("/some/long/path/file.zb"), i});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(session->SetBreakpointsAsync(many), IOException);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// ---------------------------------------------------------------------------------------
// What the program sends

TEST_F(ConnectedSession, ReadyRaisesReadyAndTheLoopGoesOn) {
    // Two ready bytes back to back raise Ready twice, and the reading loop goes on without
    // closing.
    peer.Send(Bytes({0x40, 0x40}));
    ASSERT_TRUE(events->WaitForReady(2));
    EXPECT_EQ(events->ClosedCount(), 0);
}

TEST_F(ConnectedSession, AStopMessageRaisesStoppedWithItsFields) {
    QByteArray message = Bytes({0x41, 0x01, 0x0C, 0, 0, 0, 0x05, 0, 0, 0, 0x01, 0, 0, 0});
    AppendString(message, "/home/u/game.zb");
    message.append(Bytes({0, 0, 0, 0}));
    peer.Send(message);
    ASSERT_TRUE(events->WaitForStops(1));
    const DebugStopInfo stop = events->Stops().front();
    EXPECT_EQ(stop,
              (DebugStopInfo{ZavikBasicDebugStopReason::Breakpoint, QStringLiteral("/home/u/game.zb"), 12, 5, 1}));
    EXPECT_TRUE(session->IsPaused());

    // An unknown reason passes through unchanged.
    peer.Send(StopMessage(9, 1, 2, 3, "/x.zb"));
    ASSERT_TRUE(events->WaitForStops(2));
    EXPECT_EQ(int(events->Stops().back().Reason), 9);
}

TEST_F(ConnectedSession, StoppedSeesTheNewVariablesAlreadyInPlace) {
    struct Seen {
        QString display;
        bool paused = false;
    };
    // The handler runs as a direct connection on the session's reading thread, and the promise
    // carries what it saw back to the test. This shows that the variables and paused state are set
    // before Stopped is emitted.
    auto seen = std::make_shared<std::promise<Seen>>();
    QObject::connect(
        session.get(), &NativeDebugSession::Stopped, session.get(),
        [this, seen](const DebugStopInfo&) {
            Seen now;
            session->TryGetPausedVariableDisplay(QStringLiteral("v"), now.display);
            now.paused = session->IsPaused();
            seen->set_value(now);
        },
        Qt::DirectConnection);
    auto result = seen->get_future();
    peer.Send(StopMessage(1, 3, 1, 1, "/p.zb", {{"v", "7"}}));
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    const Seen inHandler = result.get();
    EXPECT_EQ(inHandler.display, QStringLiteral("v = 7"));
    EXPECT_TRUE(inHandler.paused);
}

TEST_F(ConnectedSession, EventsCanBeQueuedToAnotherThread) {
    // The main window receives the events on its own thread through queued connections.
    int argc = 1;
    char name[] = "ide_debug_tests";
    char* argv[] = {name, nullptr};
    // A QCoreApplication makes this thread the application thread. Since the session emits from
    // its reading thread, the default connections to receiver are queued and run inside
    // loop.exec().
    QCoreApplication application(argc, argv);
    QObject receiver;
    QEventLoop loop;
    DebugStopInfo received;
    bool closed = false;
    QObject::connect(session.get(), &NativeDebugSession::Stopped, &receiver, [&](const DebugStopInfo& info) {
        EXPECT_EQ(QThread::currentThread(), application.thread());
        received = info;
    });
    QObject::connect(session.get(), &NativeDebugSession::Closed, &receiver, [&] {
        closed = true;
        loop.quit();
    });
    // The 5s timer ends the loop if Closed never arrives, so a lost signal fails the test instead
    // of hanging it.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // The stop and the end byte arrive in one write. Queued delivery keeps their order, so
    // received is filled before Closed quits the loop.
    peer.Send(StopMessage(2, 7, 3, 2, "/q.zb") + Bytes({0x42}));
    loop.exec();
    EXPECT_TRUE(closed);
    EXPECT_EQ(received, (DebugStopInfo{ZavikBasicDebugStopReason::Step, QStringLiteral("/q.zb"), 7, 3, 2}));
}

TEST_F(ConnectedSession, VariablesOfAStopAreMergedByName) {
    // a then A: one variable, first spelling and position, later value. Blank names are
    // skipped with both strings read. Values replace the previous stop's set.
    Stop({{"old", "1"}});
    Stop({{"a", "1"}, {"  ", "skipped"}, {"", "skipped too"}, {"A", "2"}, {"b", "3"}});
    EXPECT_EQ(Display(QStringLiteral("a")), QStringLiteral("a = 2"));
    EXPECT_EQ(Display(QStringLiteral("A")), QStringLiteral("A = 2"));
    EXPECT_EQ(Display(QStringLiteral("b")), QStringLiteral("b = 3"));
    // "old" belonged to the previous stop; each stop replaces the whole set.
    EXPECT_EQ(Display(QStringLiteral("old")), QString());
}

TEST_F(ConnectedSession, CountsOfZeroOrLessReadNothing) {
    // A negative variable count means no variables; a negative string count is the
    // empty string and consumes nothing, so the next message follows at once.
    QByteArray message = Bytes({0x41, 2, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    // A path count of -5 yields an empty path and consumes no bytes.
    AppendInt32(message, -5);    // path
    AppendInt32(message, -1);    // variable count
    // This 0x40 lands right after the variable count and is read as Ready, which shows that the
    // negative counts consumed nothing extra.
    message.append(char(0x40));  // the next message
    peer.Send(message);
    ASSERT_TRUE(events->WaitForStops(1));
    ASSERT_TRUE(events->WaitForReady(1));
    EXPECT_EQ(events->Stops().front().FilePath, QString());

    // A zero-length name with a value: skipped, and the value is read.
    QByteArray withEmptyName = StopMessage(1, 1, 1, 1, "/p.zb");
    // StopMessage ends with a four-byte variable count of zero when no variables are given;
    // chopping it lets the test write its own count and pairs.
    withEmptyName.chop(4);
    AppendInt32(withEmptyName, 2);
    // This zero is the first name's length; its value "v0" is still read, so the pair "n"/"v1"
    // that follows lines up.
    AppendInt32(withEmptyName, 0);
    AppendString(withEmptyName, "v0");
    AppendString(withEmptyName, "n");
    AppendString(withEmptyName, "v1");
    peer.Send(withEmptyName);
    ASSERT_TRUE(events->WaitForStops(2));
    EXPECT_EQ(Display(QStringLiteral("n")), QStringLiteral("n = v1"));
}

TEST_F(ConnectedSession, InvalidUtf8BecomesReplacementCharacters) {
    // 0xFF is not valid UTF-8 and is shown as U+FFFD between "a" and "b".
    Stop({{"s$", QByteArray("a\xff"
                            "b")}});
    EXPECT_EQ(Display(QStringLiteral("s$")), QStringLiteral("s$ = a\ufffdb"));
}

TEST_F(ConnectedSession, TheEndMessageClearsAndCloses) {
    Stop({{"x", "1"}});
    // The end message clears the paused state and variables and raises Closed, yet the connection
    // stays writable until disposal, as the Continue byte 2 below shows.
    peer.Send(Bytes({0x42}));
    ASSERT_TRUE(events->WaitForClosed());
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(Display(QStringLiteral("x")), QString());
    // Closed: commands are still written until disposal.
    session->SendSimpleCommandAsync(ZavikBasicDebugCommandKind::Continue, true);
    EXPECT_EQ(peer.Receive(1), QByteArray(1, 2));
}

TEST_F(ConnectedSession, AnUnknownFirstByteEndsTheLoop) {
    Stop({{"x", "1"}});
    // 0x13 is not a known message kind, so the loop ends there and the 0x40 after it is never
    // read, which is why ReadyCount stays 0.
    peer.Send(Bytes({0x13, 0x40}));
    ASSERT_TRUE(events->WaitForClosed());
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(events->ReadyCount(), 0);
}

TEST_F(ConnectedSession, TheStreamEndingInsideAMessageClosesTheSession) {
    Stop({{"x", "1"}});
    // A lone stop byte and then end of stream: the half-read message closes the session and clears
    // the stop it had shown.
    peer.Send(Bytes({0x41}));
    peer.Close();
    ASSERT_TRUE(events->WaitForClosed());
    EXPECT_FALSE(session->IsPaused());
    EXPECT_EQ(Display(QStringLiteral("x")), QString());
}

// How the connection ends decides whether the window hears of a broken pipe, and why.
TEST(NativeDebugSession, ABrokenConnectionSaysWhyAndAnOrderlyEndSaysNothing) {
    // Each case uses its own session. An orderly end message reports no disconnect, while a closed
    // pipe or an unknown kind reports one reason each, with the unknown byte written in hex.
    const struct {
        const char* Name;
        QByteArray Sent;
        bool CloseAfter;
        std::vector<QString> Expected;
    } cases[] = {
        {"end message", Bytes({0x40, 0x42}), false, {}},
        {"pipe closed between messages", Bytes({0x40}), true, {QStringLiteral("the program closed the debug pipe")}},
        {"unknown message", Bytes({0x40, 0x13}), false, {QStringLiteral("the program sent an unknown message (0x13)")}},
        {"pipe closed inside a message",
         Bytes({0x41, 0x01}),
         true,
         {QStringLiteral("The debug pipe ended in the middle of a message.")}},
    };
    for (const auto& c : cases) {
        NativeDebugSession session(UniquePipeName());
        EventRecorder events(session);
        QFuture<void> connected = session.WaitForConnectionAsync();
        RawPeer peer(session.PipeName());
        ASSERT_TRUE(FinishesWithin(connected, 5s)) << c.Name;
        peer.Send(c.Sent);
        if (c.CloseAfter) peer.Close();
        ASSERT_TRUE(events.WaitForClosed()) << c.Name;
        EXPECT_EQ(events.Disconnects(), c.Expected) << c.Name;
        EXPECT_TRUE(FinishesWithin(session.DisposeAsync(), 5s)) << c.Name;
    }
}

TEST_F(ConnectedSession, DisposalCuttingTheConnectionIsNoDisconnect) {
    // Disposal with the peer still open takes up to DisposeGracePeriod. It raises Closed but no
    // disconnect reason, because the session itself cut the connection.
    ASSERT_TRUE(FinishesWithin(session->DisposeAsync(), NativeDebugSession::DisposeGracePeriod + 3s));
    EXPECT_TRUE(events->WaitForClosed());
    EXPECT_TRUE(events->Disconnects().empty());
}

TEST_F(ConnectedSession, OversizedCountsEndTheSessionWithoutReadingThem) {
    QByteArray message = StopMessage(1, 1, 1, 1, "/p.zb");
    message.chop(4);
    AppendInt32(message, 1);
    // The session gives up on a name length of 0x7FFFFFFF without reading or allocating that much,
    // and raises no Stopped.
    AppendInt32(message, 0x7FFFFFFF);  // a name of 2 GiB
    peer.Send(message);
    ASSERT_TRUE(events->WaitForClosed());
    EXPECT_TRUE(events->Stops().empty());
}

TEST(NativeDebugSession, TooManyVariablesOrTooLargeAStopEndTheSession) {
    // Too many variables.
    QByteArray tooMany = StopMessage(1, 1, 1, 1, "/p.zb");
    tooMany.chop(4);
    AppendInt32(tooMany, NativeDebugSession::MaxVariableCount + 1);
    // Many long strings, each within its own limit, past the stop message limit.
    QByteArray tooLarge = StopMessage(1, 1, 1, 1, "/p.zb");
    tooLarge.chop(4);
    // Worked: with strings = MaxStopMessageBytes / MaxStringBytes + 2 pairs, each value of
    // MaxStringBytes, the values alone pass the stop-message limit by more than one string, while
    // every single string stays within its own limit.
    const int strings = int(NativeDebugSession::MaxStopMessageBytes / NativeDebugSession::MaxStringBytes) + 2;
    AppendInt32(tooLarge, strings);
    const QByteArray big(NativeDebugSession::MaxStringBytes, 'x');
    for (int i = 0; i < strings; ++i) {
        AppendString(tooLarge, "n" + QByteArray::number(i));
        AppendString(tooLarge, big);
    }
    for (const QByteArray& message : {tooMany, tooLarge}) {
        NativeDebugSession session(UniquePipeName());
        EventRecorder events(session);
        QFuture<void> connected = session.WaitForConnectionAsync();
        RawPeer peer(session.PipeName());
        ASSERT_TRUE(FinishesWithin(connected, 5s));
        // The send runs on another thread because the session stops reading part-way, and the test
        // must wait for Closed while the send is still in progress; join follows once the send has
        // failed.
        std::thread sender([&] { peer.Send(message); });
        EXPECT_TRUE(events.WaitForClosed(10s));
        EXPECT_TRUE(events.Stops().empty());
        // The session no longer reads: the rest of the message fails instead of blocking.
        sender.join();
        peer.Close();
        EXPECT_TRUE(FinishesWithin(session.DisposeAsync(), 5s));
    }
}

TEST(NativeDebugSession, GarbageNeverCrashesTheSession) {
    // The fixed seed makes every run send the same bytes. Each round starts with 0x40, 0x41 or
    // 0x42 and 4096 random bytes, and checks only that the session closes, is not paused, answers
    // a lookup and disposes within 5s.
    QRandomGenerator random(12345);
    for (int round = 0; round < 20; ++round) {
        NativeDebugSession session(UniquePipeName());
        EventRecorder events(session);
        QFuture<void> connected = session.WaitForConnectionAsync();
        RawPeer peer(session.PipeName());
        ASSERT_TRUE(FinishesWithin(connected, 5s));
        // Mostly valid-looking starts with random bodies.
        QByteArray garbage;
        garbage.append(char(0x40 + random.bounded(3)));
        for (int i = 0; i < 4096; ++i) garbage.append(char(random.bounded(256)));
        peer.Send(garbage);
        peer.Close();
        EXPECT_TRUE(events.WaitForClosed());
        EXPECT_FALSE(session.IsPaused());
        QString display;
        session.TryGetPausedVariableDisplay(QStringLiteral("a"), display);
        EXPECT_TRUE(FinishesWithin(session.DisposeAsync(), 5s));
    }
}

// ---------------------------------------------------------------------------------------
// Connection and disposal

TEST(NativeDebugSession, DisposingBeforeTheConnectionCancelsTheWait) {
    NativeDebugSession session(UniquePipeName());
    EventRecorder events(session);
    QFuture<void> connected = session.WaitForConnectionAsync();
    // Disposal while the wait is pending cancels it with OperationCanceledException. No Closed is
    // raised, because no program ever connected.
    QFuture<void> disposed = session.DisposeAsync();
    ASSERT_TRUE(FinishesWithin(disposed, 5s));
    ASSERT_TRUE(FinishesWithin(connected, 5s));
    EXPECT_THROW(connected.waitForFinished(), OperationCanceledException);
    EXPECT_EQ(events.ClosedCount(), 0);
    // The pipe is gone and the session accepts nothing more.
    RawPeer late;
    // The socket file is gone, so a late connect fails. Waiting again throws
    // InvalidOperationException, and a second DisposeAsync returns an already finished future.
    EXPECT_FALSE(late.Connect(session.PipeName()));
    EXPECT_THROW(session.WaitForConnectionAsync().waitForFinished(), InvalidOperationException);
    EXPECT_TRUE(session.DisposeAsync().isFinished());
}

TEST_F(ConnectedSession, DisposalSendsTheEndByteAndWaitsForTheProgramToClose) {
    Stop({{"x", "1"}});
    std::thread program([&] {
        EXPECT_EQ(peer.Receive(1), QByteArray(1, 7));
        peer.Close();
    });
    const auto started = std::chrono::steady_clock::now();
    QFuture<void> disposed = session->DisposeAsync();
    ASSERT_TRUE(FinishesWithin(disposed, 5s));
    program.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, NativeDebugSession::DisposeGracePeriod);
    EXPECT_TRUE(events->WaitForClosed());
    EXPECT_FALSE(session->IsPaused());
    // Later commands do nothing.
    session->SendSimpleCommandAsync(ZavikBasicDebugCommandKind::Continue, true);
    session->SetBreakpointsAsync({});
}

TEST_F(ConnectedSession, DisposalDoesNotHangOnAProgramThatKeepsThePipeOpen) {
    const auto started = std::chrono::steady_clock::now();
    QFuture<void> disposed = session->DisposeAsync();
    ASSERT_TRUE(FinishesWithin(disposed, NativeDebugSession::DisposeGracePeriod + 3s));
    // A peer that keeps the pipe open holds disposal for about DisposeGracePeriod (50ms allowed
    // for timer slack). The end byte 7 is still sent first, and the session then closes its side.
    EXPECT_GE(std::chrono::steady_clock::now() - started, NativeDebugSession::DisposeGracePeriod - 50ms);
    EXPECT_EQ(peer.Receive(1), QByteArray(1, 7));
    EXPECT_TRUE(peer.SeesEndOfStream());
    EXPECT_TRUE(events->WaitForClosed());
}

TEST(NativeDebugSession, DestroyingAnUndisposedSessionDoesNotHang) {
    auto session = std::make_unique<NativeDebugSession>(UniquePipeName());
    QFuture<void> connected = session->WaitForConnectionAsync();
    RawPeer peer(session->PipeName());
    ASSERT_TRUE(FinishesWithin(connected, 5s));
    peer.Send(Bytes({0x40}));
    std::thread program([&] {
        EXPECT_EQ(peer.Receive(1), QByteArray(1, 7));
        peer.Close();
    });
    // Destroying the session without DisposeAsync still sends the end byte 7 and returns once the
    // peer closes, so the join below does not hang.
    session.reset();
    program.join();
}

TEST(NativeDebugSession, APeerOfAnotherUserIsRefused) {
    // Root is needed so the forked child can switch to another user and group id.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    NativeDebugSession session(UniquePipeName());
    const QByteArray path = DebugSocket::ResolvePath(session.PipeName()).toLocal8Bit();
    // Open the file to everyone, so that only the peer check stands in the way.
    ASSERT_EQ(chmod(path.constData(), 0666), 0);
    QFuture<void> connected = session.WaitForConnectionAsync();

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the parent has other threads.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(11);
        pollfd wait{fd, POLLIN, 0};
        char byte;
        // Exit 0 only if the socket turns readable within 5s and recv returns 0, meaning the
        // session closed the connection; 10, 11 and 12 mark which step failed.
        _exit(poll(&wait, 1, 5000) == 1 && recv(fd, &byte, 1, 0) == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the stranger's connection was not dropped";
    // The stranger's connection did not count, so the wait is still pending until the owner
    // connects below.
    EXPECT_FALSE(connected.isFinished());

    RawPeer owner(session.PipeName());
    EXPECT_TRUE(FinishesWithin(connected, 5s));
    owner.Close();
    EXPECT_TRUE(FinishesWithin(session.DisposeAsync(), 5s));
}

// ---------------------------------------------------------------------------------------
// Paused variable lookup and display

TEST_F(ConnectedSession, MembersAreShownIndentedAndSorted) {
    // Members are the keys that extend "player" by one segment, shown two spaces deeper and
    // sorted. "player.pos.z" is left out because there is no "player.pos" entry, and "other" is
    // not a member.
    Stop({{"player", "Player"}, {"player.y", "4"}, {"player.x", "3"}, {"player.pos.z", "1"}, {"other", "5"}});
    EXPECT_EQ(Display(QStringLiteral("player")), QStringLiteral("player = Player\n  x = 3\n  y = 4"));
    EXPECT_EQ(Display(QStringLiteral("player.x")), QStringLiteral("x = 3"));
}

TEST_F(ConnectedSession, NestedMembersRecurse) {
    // Names merge ignoring case: "a.B.c" sits under "a.b" and "A.b.C.d" under that. Sorting also
    // ignores case, so "b" comes before "Z" even though 'Z' sorts before 'b' in ASCII.
    Stop({{"a", "A"}, {"a.b", "B"}, {"a.B.c", "C"}, {"A.b.C.d", "D"}, {"a.b.a", "x"}, {"a.Z", "z"}});
    EXPECT_EQ(Display(QStringLiteral("a")),
              QStringLiteral("a = A\n  b = B\n    a = x\n    c = C\n      d = D\n  Z = z"));
}

// Lookup trims blanks around each segment, drops empty segments and ignores case and type suffixes
// on both sides. An expression with nothing left, such as "#" or only blanks, finds nothing.
TEST_F(ConnectedSession, LookupNormalisesSuffixesBlanksAndEmptySegments) {
    Stop({{"PLAYER", "Player"}, {"PLAYER.X#", "3"}, {"name$", "\"n\""}, {"a.b", "1"}});
    const struct {
        const char* expression;
        const char* display;
    } cases[] = {
        {"player.x", "X# = 3"},
        {" Player . X# ", "X# = 3"},
        {"player", "player = Player\n  X# = 3"},
        {"name$$", "name$ = \"n\""},
        {"name", "name$ = \"n\""},
        {"a..b", "b = 1"},
        {"#", ""},
        {"   ", ""},
        {"", ""},
        {"missing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Display(QString::fromUtf8(c.expression)), QString::fromUtf8(c.display)) << c.expression;
}

TEST_F(ConnectedSession, DeepChainsAreCutOffInTheDisplay) {
    std::vector<std::pair<QByteArray, QByteArray>> chain;
    QByteArray key = "v";
    // The chain v, v.v, v.v.v and so on has MaxDisplayDepth + 11 entries. The display keeps the
    // root line plus exactly MaxDisplayDepth member lines, so the newline count equals the limit.
    for (int i = 0; i <= NativeDebugSession::MaxDisplayDepth + 10; ++i) {
        chain.emplace_back(key, "1");
        key += ".v";
    }
    Stop(chain);
    EXPECT_EQ(Display(QStringLiteral("v")).count(QLatin1Char('\n')), NativeDebugSession::MaxDisplayDepth);
}

}  // namespace
}  // namespace ZavikBasic::Ide
