#pragma once
// Where the IDE keeps its per-user files: the local application-data folder
// ($XDG_DATA_HOME, else ~/.local/share) + "/ZavikBasic".

#include <QString>

namespace ZavikBasic::Ide::ShellPaths {

QString LocalApplicationDataFolder();
QString ZavikBasicDataFolder();  // .../ZavikBasic
QString CrashLogFolder();        // .../ZavikBasic/Logs
QString CrashLogFilePath();      // .../ZavikBasic/Logs/ide-crash.log

}  // namespace ZavikBasic::Ide::ShellPaths
