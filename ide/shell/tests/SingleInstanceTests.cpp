/*
 * Checks the single-instance pieces against fixed cases. These are the instance id and the names
 * and paths derived from it, the resolving of launch arguments to full paths, and the JSON message
 * format. They also cover the lock file, the local-socket listener under bad, oversized and
 * stalled clients, and the rejection of a peer run by another user. The listener tests share a
 * fixture that starts a listener on a socket in a fresh folder and records its PathsReceived
 * signals. The tests that change user need root and are skipped otherwise.
 */
#include "ShellTestSupport.h"
#include "ide/shell/InstanceMessage.h"
#include "ide/shell/InstancePipeListener.h"
#include "ide/shell/InstancePlatform.h"
#include "ide/shell/SingleInstanceLaunchCoordinator.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <pwd.h>
#include <unistd.h>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;
using Coordinator = SingleInstanceLaunchCoordinator;

namespace {

// ---- Names ----

TEST(InstanceIdTest, HashesTheUpperCasedFolder) {
    // Trailing slashes and letter case do not change the id: these three spellings must give the
    // same value.
    EXPECT_EQ(Coordinator::CreateInstanceId(QStringLiteral("/opt/ide/")), QStringLiteral("0e37dfdd728546a0"));
    EXPECT_EQ(Coordinator::CreateInstanceId(QStringLiteral("/OPT/IDE")), QStringLiteral("0e37dfdd728546a0"));
    EXPECT_EQ(Coordinator::CreateInstanceId(QStringLiteral("/opt/ide///")), QStringLiteral("0e37dfdd728546a0"));
    // An empty folder still yields a fixed 16-character id rather than failing.
    EXPECT_EQ(Coordinator::CreateInstanceId(QString()), QStringLiteral("cbf29ce484222325"));
    EXPECT_NE(Coordinator::CreateInstanceId(QStringLiteral("/opt/ide2")), QStringLiteral("0e37dfdd728546a0"));
    // Letters beyond ASCII take their simple upper case too.
    EXPECT_EQ(Coordinator::CreateInstanceId(QStringLiteral("/opt/\u00e9diteur")),
              Coordinator::CreateInstanceId(QStringLiteral("/OPT/\u00c9DITEUR")));
}

TEST(InstanceIdTest, NamesAndPathsDeriveFromTheId) {
    const QString id = Coordinator::InstanceId();
    EXPECT_EQ(id.size(), 16);
    TestApp();
    // The id is taken from the executable's folder, so two installs in different folders get
    // different ids.
    EXPECT_EQ(InstancePlatform::ApplicationFolder(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(id, Coordinator::CreateInstanceId(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(Coordinator::MutexName(), QStringLiteral("Local\\ZavikBasic.IDE.") + id);
    EXPECT_EQ(Coordinator::PipeName(), QStringLiteral("ZavikBasic.IDE.") + id);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Both paths sit in XDG_RUNTIME_DIR, here the private runtime folder made before main. The
    // lock path drops the "Local\" prefix of the mutex name and adds ".lock".
    EXPECT_EQ(Coordinator::PipePath(Coordinator::PipeName()), runtime + QStringLiteral("/ZavikBasic.IDE.") + id);
    EXPECT_EQ(Coordinator::LockPath(Coordinator::MutexName()),
              runtime + QStringLiteral("/ZavikBasic.IDE.") + id + QStringLiteral(".lock"));
}

TEST(LaunchPathsTest, ResolvesNonBlankArgumentsToFullPaths) {
    struct Case {
        const char* name;
        QStringList args;
        QStringList expected;
    };
    // Every case resolves against "/tmp". For example, "../b.zb" climbs to "/b.zb", and "a.zb" and
    // "/tmp/a.zb" name the same file, so only the first is kept.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"blank arguments", {QString(), QStringLiteral(""), QStringLiteral("  \t")}, {}},
        {"relative", {QStringLiteral("a.zb")}, {QStringLiteral("/tmp/a.zb")}},
        {"relative climbing",
         {QStringLiteral("../b.zb"), QStringLiteral("./sub//c.zb")},
         {QStringLiteral("/b.zb"), QStringLiteral("/tmp/sub/c.zb")}},
        {"absolute normalised", {QStringLiteral("/x/./y/../z.zb")}, {QStringLiteral("/x/z.zb")}},
        {"duplicates keep the first",
         {QStringLiteral("a.zb"), QStringLiteral("/tmp/a.zb"), QStringLiteral("b.zb")},
         {QStringLiteral("/tmp/a.zb"), QStringLiteral("/tmp/b.zb")}},
        // File names differ by case on Linux.
        {"case differs",
         {QStringLiteral("/tmp/A.zb"), QStringLiteral("/tmp/a.zb")},
         {QStringLiteral("/tmp/A.zb"), QStringLiteral("/tmp/a.zb")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Coordinator::ResolveLaunchPaths(c.args, QStringLiteral("/tmp")), c.expected) << c.name;
    }
}

TEST(InstanceMessageTest, IsOneCompactJsonArray) {
    EXPECT_EQ(InstanceMessage::Serialize({QStringLiteral("/a b/x.zb"), QStringLiteral("/q\"uote/\u00fc.zb")}),
              QByteArray("[\"/a b/x.zb\",\"/q\\\"uote/\xc3\xbc.zb\"]"));
    EXPECT_EQ(InstanceMessage::Serialize({}), QByteArray("[]"));
}

TEST(InstanceMessageTest, ParsesOnlyArraysOfStrings) {
    struct Case {
        QByteArray text;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {"[\"/a.zb\",\"/b.zb\"]", QStringList{QStringLiteral("/a.zb"), QStringLiteral("/b.zb")}},
        {"\xEF\xBB\xBF[\"/a.zb\"]", QStringList{QStringLiteral("/a.zb")}},
        {"[]", QStringList()},
        {"null", QStringList()},
        {"", std::nullopt},
        {"not json", std::nullopt},
        {"[\"/a.zb\",1]", std::nullopt},
        {"{\"a\":\"/a.zb\"}", std::nullopt},
        {"\"/a.zb\"", std::nullopt},
        {"[\"/a.zb\",]", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(InstanceMessage::Parse(c.text), c.expected) << c.text.constData();
}

// ---- The instance mutex ----

TEST(InstanceLockTest, OneHolderAtATimeUntilItEnds) {
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("instance.lock"));
    // TryTakeLock hands back an open descriptor; the lock lasts until that descriptor is closed.
    std::optional<int> first = InstancePlatform::TryTakeLock(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstancePlatform::TryTakeLock(path));
    ::close(*first);
    std::optional<int> second = InstancePlatform::TryTakeLock(path);
    ASSERT_TRUE(second);
    ::close(*second);

    // A holder that ends (even without letting go) frees it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child takes the lock and ends without closing it; _exit keeps the child from running the
    // parent's static destructors.
    if (child == 0) ::_exit(InstancePlatform::TryTakeLock(path) ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Succeeds only if the child's ending released its hold.
    EXPECT_TRUE(InstancePlatform::TryTakeLock(path));
}

// ---- The listener ----

class InstanceListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // The short read time-out keeps the stalled-client test quick. 4096 bytes is below the
        // 8000-byte message that ServesAGoodMessageAfterBadOnes sends to trip the limit.
        m_limits.ReadTimeoutMs = 600;
        m_limits.MaxMessageBytes = 4096;
        m_listener = std::make_unique<InstancePipeListener>(m_path, m_limits);
        m_spy = std::make_unique<QSignalSpy>(m_listener.get(), &InstancePipeListener::PathsReceived);
        ASSERT_TRUE(m_listener->Listen());
    }

    bool Send(const QByteArray& bytes) { return InstancePlatform::SendMessage(m_path, bytes, 2000); }

    // Waits for the next message that the listener reports.
    QStringList NextPaths() {
        // Returns a marker list instead of calling takeFirst on an empty spy, so a time-out shows
        // up as a failed comparison and not a crash.
        if (m_spy->isEmpty() && !m_spy->wait(10000)) return {QStringLiteral("(nothing)")};
        return m_spy->takeFirst().at(0).toStringList();
    }

    // Gives the listener time to serve what is pending.
    void Settle(int ms = 300) { QTest::qWait(ms); }

    TempFolder m_folder;
    // Depends on m_folder being declared first, since members are initialised in declaration
    // order.
    QString m_path = m_folder.File(QStringLiteral("pipe"));
    InstancePipeListener::Limits m_limits;
    std::unique_ptr<InstancePipeListener> m_listener;
    std::unique_ptr<QSignalSpy> m_spy;
};

TEST_F(InstanceListenerTest, TheSocketIsUserOnly) {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // No group or other permission bits may be set on the socket file.
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(InstanceListenerTest, ServesAGoodMessageAfterBadOnes) {
    ASSERT_TRUE(Send("not json"));
    ASSERT_TRUE(Send(""));  // connects and closes without writing
    ASSERT_TRUE(Send("[]"));
    ASSERT_TRUE(Send("null"));
    ASSERT_TRUE(Send("[\"/a.zb\",2]"));
    // The result is not checked, because the listener may close the connection while the bytes are
    // still being written.
    Send("[\"" + QByteArray(8000, 'x') + "\"]");  // above the limit: dropped, maybe mid-write
    Settle();
    // None of the bad messages is reported. This includes "[]" and "null", which parse to an empty
    // list, so empty lists cause no signal.
    EXPECT_TRUE(m_spy->isEmpty());

    // Only a listener that survived the bad clients can deliver this one.
    ASSERT_TRUE(Send(InstanceMessage::Serialize({QStringLiteral("/w/one.zb"), QStringLiteral("/w/two.zb")})));
    EXPECT_EQ(NextPaths(), (QStringList{QStringLiteral("/w/one.zb"), QStringLiteral("/w/two.zb")}));
}

TEST_F(InstanceListenerTest, AClientThatNeverClosesIsDroppedAndHoldsUpNoOne) {
    QLocalSocket stuck;
    stuck.connectToServer(m_path);
    ASSERT_TRUE(stuck.waitForConnected(5000));
    // An unfinished array, with the connection left open, so the listener can never parse a full
    // message from it.
    stuck.write("[\"/stuck.zb\"");
    stuck.flush();

    ASSERT_TRUE(Send(InstanceMessage::Serialize({QStringLiteral("/w/next.zb")})));
    // Arriving while the stuck client is still connected shows that one slow client does not block
    // the others.
    EXPECT_EQ(NextPaths(), QStringList{QStringLiteral("/w/next.zb")});

    // After the read time-out the listener closes the stuck connection unserved.
    QSignalSpy closed(&stuck, &QLocalSocket::disconnected);
    // The socket may already have been closed before the spy was attached, so either state passes.
    EXPECT_TRUE(stuck.state() == QLocalSocket::UnconnectedState || closed.wait(10000));
    Settle();
    EXPECT_TRUE(m_spy->isEmpty());
}

TEST(InstanceForwardTest, FailsQuicklyWithoutAListener) {
    TempFolder folder;
    // With a 200 ms limit, a missing socket and a plain file at the path both fail rather than
    // hang.
    EXPECT_FALSE(InstancePlatform::SendMessage(folder.File(QStringLiteral("none")), "[\"/a.zb\"]", 200));
    // A socket file left behind by an instance that ended.
    WriteAll(folder.File(QStringLiteral("stale")), "");
    EXPECT_FALSE(InstancePlatform::SendMessage(folder.File(QStringLiteral("stale")), "[\"/a.zb\"]", 200));
}

// ---- Other users ----

TEST_F(InstanceListenerTest, AnotherUsersProcessCannotHandOverFiles) {
    if (!CanSwitchToNobody()) GTEST_SKIP() << "needs root to run a process as another user";
    // Let the other user reach the socket file, so only the socket's own protection counts.
    ::chmod(QFile::encodeName(m_folder.Path()).constData(), 0755);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SwitchToNobody();
        ::_exit(InstancePlatform::SendMessage(m_path, "[\"/evil.zb\"]", 2000) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's message was accepted by the socket";
    Settle();
    // Even if the connection went through, the listener must not report the other user's paths.
    EXPECT_TRUE(m_spy->isEmpty());
}

// The peer check that stands behind the socket's permissions.
TEST(InstancePeerTest, TellsAnotherUsersPeerApart) {
    if (!CanSwitchToNobody()) GTEST_SKIP() << "needs root to run a process as another user";
    TempFolder folder;
    ::chmod(QFile::encodeName(folder.Path()).constData(), 0777);
    const QByteArray path = QFile::encodeName(folder.File(QStringLiteral("open")));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::chmod(path.constData(), 0777);
    ASSERT_EQ(::listen(server, 4), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SwitchToNobody();
        ::_exit(InstancePlatform::SendMessage(QFile::decodeName(path), "[]", 2000) ? 0 : 1);
    }
    // Blocks until the forked child connects.
    const int peer = ::accept(server, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // PeerUserId reports the connecting process's real account, here nobody's uid.
    EXPECT_EQ(InstancePlatform::PeerUserId(peer), unsigned(::getpwnam("nobody")->pw_uid));
    EXPECT_FALSE(InstancePlatform::IsPeerOfThisUser(peer));
    ::waitpid(child, nullptr, 0);
    ::close(peer);
    ::close(server);

    int pair[2];
    // Both ends of a socketpair belong to this process, so this is the same-user case.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(InstancePlatform::IsPeerOfThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
