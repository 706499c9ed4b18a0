#include "AtomicFile.h"

#include "common/Errors.h"

#include <QFileInfo>
#include <QSaveFile>

namespace ZavikBasic::Ide {

void WriteFileAtomically(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw IOException(QStringLiteral("Cannot write '") + path + QStringLiteral("': ") + file.errorString());
    }
    // QSaveFile gives a new file its own (user-only) mode; a replaced file keeps its mode.
    const QFileInfo existing(path);
    if (existing.exists()) file.setPermissions(existing.permissions());
    if (file.write(content) != content.size() || !file.commit()) {
        const QString message = file.errorString();
        file.cancelWriting();
        throw IOException(QStringLiteral("Cannot write '") + path + QStringLiteral("': ") + message);
    }
}

}  // namespace ZavikBasic::Ide
