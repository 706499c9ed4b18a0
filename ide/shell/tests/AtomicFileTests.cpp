// Replacing a file whole: what the replaced file had that the text does not carry (its
// links, owner, group and mode) stays, and a failure says why.
#include "ShellTestSupport.h"
#include "common/Errors.h"
#include "ide/shell/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// Returns the stat record of a path. A failing stat records a non-fatal test failure and returns
// the zeroed record.
struct stat StatOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// A write through the second name must change the shared inode's contents, not swap in a new file;
// otherwise the first name would keep the old text.
TEST(AtomicFileTest, AFileWithSeveralLinksIsWrittenInPlaceAndTheLinksStay) {
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("game.zb"));
    const QString link = folder.File(QStringLiteral("also.zb"));
    WriteAll(file, "old\n");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    // If the inode number is unchanged after the write, the file was not replaced by a rename.
    const ino_t inode = StatOf(file).st_ino;
    WriteFileAtomically(link, "new\n");
    EXPECT_EQ(ReadAll(file), QByteArray("new\n"));
    EXPECT_EQ(StatOf(link).st_ino, inode);
    EXPECT_EQ(StatOf(file).st_nlink, 2u);
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left
}

TEST(AtomicFileTest, AnotherUsersFileKeepsItsOwnerAndGroup) {
    if (!CanSwitchToNobody()) GTEST_SKIP() << "needs root to hand a file to another user";
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("theirs.zb"));
    WriteAll(file, "old\n");
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    // The mode is compared with the type bits masked off by 07777. A replacement created with
    // default permissions would therefore fail.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    WriteFileAtomically(file, "new\n");
    const struct stat info = StatOf(file);
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
    EXPECT_EQ(info.st_gid, nobody->pw_gid);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadAll(file), QByteArray("new\n"));
}

// The message carries the system's reason; the file keeps its old text and no temporary
// file stays behind. A file-size limit stands in for a full disk.
TEST(AtomicFileTest, AFailedWriteGivesTheSystemsReasonAndKeepsTheOldFile) {
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("game.zb"));
    WriteAll(file, "old\n");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    // Only the forked child lowers its file-size limit, so the test process keeps writing freely.
    // The child sends its result back through the pipe.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // A 16-byte limit: the 4096-byte text cannot fit, and the old four-byte file is never
        // rewritten.
        const rlimit small{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &small);
        QByteArray message = "no failure";
        try {
            WriteFileAtomically(file, QByteArray(4096, 'x'));
        } catch (const IOException& e) {
            message = e.Message().toUtf8();
        }
        (void)!::write(pipeFds[1], message.constData(), std::size_t(message.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray message;
    char buffer[512];
    // End of file comes only when every write end is closed. That is why the parent closed its own
    // copy first; the child's copy closes when it exits.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The message quotes the path in single quotes and ends with the system's text for EFBIG.
    EXPECT_EQ(message, "Cannot write '" + QFile::encodeName(file) + "': File too large");
    EXPECT_EQ(ReadAll(file), QByteArray("old\n"));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("game.zb")});

    try {
        // A path below an ordinary file fails with ENOTDIR. Only the suffix of the message is
        // checked, since the rest carries the path.
        WriteFileAtomically(folder.File(QStringLiteral("game.zb/inner.zb")), "x");
        ADD_FAILURE() << "written below a file";
    } catch (const IOException& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": Not a directory"))) << e.Message().toStdString();
    }
}

}  // namespace
