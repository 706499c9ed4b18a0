#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QHashFunctions>

namespace ZavikBasic::Paths {

namespace {

// "link/.." names the parent of the link's target, as the system resolves it, not the
// folder that holds the link. Each ".." step is taken from the real location of the
// folder before it; paths without ".." keep their spelling (no link is resolved).
QString ResolveParentSteps(const QString& absolutePath) {
    const QStringList parts = absolutePath.split(QLatin1Char('/'));
    if (!parts.contains(QLatin1String(".."))) return absolutePath;
    QString prefix;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            const QString real = QFileInfo(prefix.isEmpty() ? QStringLiteral("/") : prefix).canonicalFilePath();
            if (!real.isEmpty()) prefix = real;
            const qsizetype slash = prefix.lastIndexOf(QLatin1Char('/'));
            prefix = slash <= 0 ? QString() : prefix.left(slash);
            continue;
        }
        prefix += QLatin1Char('/') + part;
    }
    return prefix.isEmpty() ? QStringLiteral("/") : prefix;
}

}  // namespace

QString GetFullPath(const QString& path, const QString& baseDirectory) {
    QString combined = path;
    if (!QDir::isAbsolutePath(path)) {
        const QString base = baseDirectory.isEmpty() ? QDir::currentPath() : baseDirectory;
        combined = base + QLatin1Char('/') + path;
    }
    QString clean = QDir::cleanPath(ResolveParentSteps(combined));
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
