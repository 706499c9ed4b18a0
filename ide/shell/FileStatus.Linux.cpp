/*
 * Fills FileStatus from stat(2), which follows symbolic links, and provides the system error text
 * and a wall-clock reading in the same nanosecond units as file times.
 */
#include "FileStatus.h"

#include "common/Errors.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace ZavikBasic::Ide {

std::optional<FileStatus> StatusOfFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        // ENOENT and ENOTDIR both mean nothing is at the path: a missing file, a dangling link, or
        // a path that runs through a regular file. They yield none instead of an error.
        if (error == ENOENT || error == ENOTDIR) return std::nullopt;
        throw IOException(QStringLiteral("'") + path + QStringLiteral("': ") + SystemErrorText(error));
    }
    FileStatus status;
    status.IsRegular = S_ISREG(info.st_mode);
    status.IsFolder = S_ISDIR(info.st_mode);
    status.Device = quint64(info.st_dev);
    status.Inode = quint64(info.st_ino);
    status.Size = qint64(info.st_size);
    // Seconds and nanoseconds merge into one count: 2 s and 500 ns give 2'000'000'500.
    status.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec);
    status.LinkCount = quint64(info.st_nlink);
    status.Owner = quint32(info.st_uid);
    status.Group = quint32(info.st_gid);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits that
    // S_ISREG and S_ISDIR read.
    status.Mode = quint32(info.st_mode & 07777);
    return status;
}

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

qint64 FileClockNowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Uses the same units and epoch as ModifiedNs, so the two compare directly.
    return qint64(now.tv_sec) * 1'000'000'000 + qint64(now.tv_nsec);
}

}  // namespace ZavikBasic::Ide
