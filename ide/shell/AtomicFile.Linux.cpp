#include "AtomicFile.h"

#include "FileStatus.h"

#include "common/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZavikBasic::Ide {

namespace {

[[noreturn]] void Fail(const QString& path, int error, const QString& more = QString()) {
    throw IOException(QStringLiteral("Cannot write '") + path + QStringLiteral("': ") + SystemErrorText(error) + more);
}

// Writes all bytes; the error number on failure, else 0.
int WriteAll(int fd, const QByteArray& content) {
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.constData() + done, std::size_t(content.size() - done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += written;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// A new file beside the target; the system's umask applies to its mode as to any new file.
int CreateTemporary(const QString& target, QString& temporary) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                    QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The file a path names: the target of a symbolic link (also of one that points nowhere yet).
QString WrittenFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

}  // namespace

void WriteFileAtomically(const QString& path, const QByteArray& content) {
    const QString target = WrittenFile(path);
    const std::optional<FileStatus> existing = StatusOfFile(target);
    QString temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) Fail(path, errno);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const auto discard = [&](int error) {
        ::close(fd);
        ::unlink(temporaryName.constData());
        Fail(path, error);
    };
    if (const int error = WriteAll(fd, content)) discard(error);

    if (existing && existing->LinkCount > 1) {
        // The links share one inode: replacing the file would split them. The whole text is
        // on disk now, so writing in place can no longer run out of room half way unnoticed.
        ::close(fd);
        const int in = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (in < 0) {
            const int error = errno;
            ::unlink(temporaryName.constData());
            Fail(path, error);
        }
        const int error = WriteAll(in, content);
        ::close(in);
        if (error) Fail(path, error, QStringLiteral(" (the whole new text is in '") + temporary + QStringLiteral("')"));
        ::unlink(temporaryName.constData());
        return;
    }
    if (existing) {
        // Who owns the file stays; a user who may not give it away keeps it as the system allows.
        if (::fchown(fd, existing->Owner, existing->Group) != 0) (void)::fchown(fd, uid_t(-1), existing->Group);
        if (::fchmod(fd, existing->Mode) != 0) discard(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        Fail(path, error);
    }
    if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        Fail(path, error);
    }
}

}  // namespace ZavikBasic::Ide
