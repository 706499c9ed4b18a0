#pragma once
// What the file system says about a path: its kind, identity, size, times, links and
// owner. The platform calls live in FileStatus.Linux.cpp.

#include <QString>
#include <optional>

namespace ZavikBasic::Ide {

struct FileStatus {
    bool IsRegular = false;
    bool IsFolder = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;  // since the epoch
    quint64 LinkCount = 0;
    quint32 Owner = 0;
    quint32 Group = 0;
    quint32 Mode = 0;  // the permission bits
};

// Follows symbolic links. None when nothing exists at the path (or a link points
// nowhere); other failures raise IOException with the system's reason.
std::optional<FileStatus> StatusOfFile(const QString& path);

// The system's text for an error number ("No space left on device").
QString SystemErrorText(int error);

// Now, in nanoseconds since the epoch, on the clock of file times.
qint64 FileClockNowNs();

}  // namespace ZavikBasic::Ide
