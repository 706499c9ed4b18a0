#include "DiskFileStamp.h"

#include "FileStatus.h"

#include <QHashFunctions>
#include <QFile>
#include <QFileInfo>

namespace ZavikBasic::Ide {

namespace {

// A file written within this time of its stamp can change again without its size or time
// telling (coarse file-system clocks): its bytes are compared then.
constexpr qint64 UnsureWindowNs = 2'000'000'000;

// Fast rather than cryptographic: it tells the IDE's own text from another program's.
std::size_t HashOf(const QByteArray& bytes) { return qHashBits(bytes.constData(), std::size_t(bytes.size()), 0); }

}  // namespace

bool DiskFileStamp::IsSameFile(const DiskFileStamp& other) const {
    if (Inode != 0 && Inode == other.Inode && Device == other.Device) return true;
    return !CanonicalPath.isEmpty() && CanonicalPath == other.CanonicalPath;
}

DiskFileStamp StampFile(const QString& path, const QByteArray& bytes) {
    DiskFileStamp stamp;
    stamp.TakenNs = FileClockNowNs();
    stamp.CanonicalPath = QFileInfo(path).canonicalFilePath();
    if (const std::optional<FileStatus> status = StatusOfFile(path)) {
        stamp.Device = status->Device;
        stamp.Inode = status->Inode;
        stamp.Size = status->Size;
        stamp.ModifiedNs = status->ModifiedNs;
    }
    stamp.Hash = HashOf(bytes);
    return stamp;
}

bool IsChangedOnDisk(const QString& path, const DiskFileStamp& stamp, const QByteArray& replacement) {
    const std::optional<FileStatus> status = StatusOfFile(path);
    if (!status) return false;
    const bool sameLook = status->Size == stamp.Size && status->ModifiedNs == stamp.ModifiedNs;
    if (sameLook && stamp.TakenNs - stamp.ModifiedNs > UnsureWindowNs) return false;
    if (status->Size != stamp.Size && status->Size != replacement.size()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return true;  // cannot tell: ask rather than overwrite
    const QByteArray bytes = file.readAll();
    return HashOf(bytes) != stamp.Hash && bytes != replacement;
}

}  // namespace ZavikBasic::Ide
