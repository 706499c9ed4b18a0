#pragma once
// What a document's file held when it was read or last written, so that a save can tell
// whether another program changed it since: its identity, size, modification time and a
// hash of its bytes.

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace ZavikBasic::Ide {

struct DiskFileStamp {
    QString CanonicalPath;  // links resolved
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    qint64 TakenNs = 0;    // when the stamp was taken
    std::size_t Hash = 0;  // of the bytes read or written

    // The same file, whatever name it was reached by.
    bool IsSameFile(const DiskFileStamp& other) const;
};

// The stamp of the file at path, which holds these bytes (just read or written).
DiskFileStamp StampFile(const QString& path, const QByteArray& bytes);

// True when the file at path holds other bytes than the stamp and than the replacement
// about to be written. A file that no longer exists has not changed: nothing is lost by
// writing it. Size and time decide when they can; the bytes are compared otherwise.
bool IsChangedOnDisk(const QString& path, const DiskFileStamp& stamp, const QByteArray& replacement);

}  // namespace ZavikBasic::Ide
