/*
 * Builds the IDE's per-user paths, each from the one before it, so all of them share the root
 * chosen from XDG_DATA_HOME or the home folder.
 */
#include "ShellPaths.h"

#include <QDir>

namespace ZavikBasic::Ide::ShellPaths {

QString LocalApplicationDataFolder() {
    // The XDG rule: a relative value is invalid and ignored.
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    // cleanPath drops a trailing slash and doubled separators: "/data//x/" becomes "/data/x".
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) return QDir::cleanPath(configured);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
}

QString ZavikBasicDataFolder() { return LocalApplicationDataFolder() + QStringLiteral("/ZavikBasic"); }

QString CrashLogFolder() { return ZavikBasicDataFolder() + QStringLiteral("/Logs"); }

QString CrashLogFilePath() { return CrashLogFolder() + QStringLiteral("/ide-crash.log"); }

}  // namespace ZavikBasic::Ide::ShellPaths
