#include "Paths.h"

#include <QDir>
#include <QHashFunctions>

namespace ZavikBasic::Paths {

QString GetFullPath(const QString& path, const QString& baseDirectory) {
    QString combined = path;
    if (!QDir::isAbsolutePath(path)) {
        const QString base = baseDirectory.isEmpty() ? QDir::currentPath() : baseDirectory;
        combined = base + QLatin1Char('/') + path;
    }
    QString clean = QDir::cleanPath(combined);
    // A path cannot climb above the root.
    while (clean.startsWith(QLatin1String("/../"))) clean.remove(0, 3);
    if (clean == QLatin1String("/..")) clean = QStringLiteral("/");
    return clean;
}

QString GetDirectoryName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

bool Equal(const QString& a, const QString& b) noexcept { return a == b; }

std::size_t Hash(const QString& path) noexcept { return qHash(path); }

}  // namespace ZavikBasic::Paths
