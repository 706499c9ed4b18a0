#pragma once
// The file side of the IDE operations the agent acts through: resolving its paths against
// the workspace, counting and replacing text, the workspace search, help pages as plain
// text, and reading and writing whole files. No windows here; the main window adds the
// editor tabs on top.

#include "common/Errors.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ZavikBasic::Ide::Assistant {

inline constexpr int MaxWorkspaceSearchLines = 120;
inline constexpr int MaxEditorContextLength = 5000;

// A path beginning with "/" unchanged; anything else joined to the root and made full
// ("" gives the root).
QString ResolveAssistantPath(const QString& workspaceRoot, const QString& path);

// A tool's path that leads out of the workspace; the model receives the message.
class PathOutsideWorkspaceException : public Exception {
public:
    PathOutsideWorkspaceException(const QString& path, const QString& workspaceRoot);
};

// The path the agent's tools act on: made full against the root ("." and ".." folded, an
// absolute path too), and refused with PathOutsideWorkspaceException unless it stays
// inside the root once the symbolic links of its existing part are followed. The result
// keeps the links, so it names the same file as the editor's tabs do.
QString ResolveWorkspacePath(const QString& workspaceRoot, const QString& path);
// Whether the path, its links followed, lies in the root (or is the root).
bool IsInsideWorkspace(const QString& workspaceRoot, const QString& path);
// Full paths compared with case.
bool PathsEqual(const QString& a, const QString& b);
// Non-overlapping ordinal occurrences, left to right; 0 for an empty pattern.
qsizetype CountOccurrences(const QString& text, const QString& pattern);

// Lines "relative/path:line: text" of the files below the root whose path ends with the
// pattern (leading asterisks dropped, "*" keeps all) and whose lines hold the query
// (both ignoring case). Folders bin, obj and .git are skipped; unreadable files too. At
// most MaxWorkspaceSearchLines; a folder that cannot be listed raises IOException.
QStringList SearchWorkspaceFiles(const QString& workspaceRoot, const QString& includePattern, const QString& query);

// The editor context put in front of a prompt; absent for a blank text.
std::optional<QString> FormatEditorContext(const QString& name, const QString& text);

// The help topics the read_help tool offers, and its answer for a topic (the page at the
// topic's path below the help folder, as plain text).
const QStringList& AssistantHelpTopics();
QString ReadAssistantHelp(const QString& helpRoot, const QString& topic);
QString StripHtml(const QString& page);

// The file's text: UTF-8 unless a byte-order mark names another encoding; line endings kept.
// Raises FileNotFoundException or IOException.
QString ReadAssistantTextFile(const QString& path);
// Writes the text as UTF-8 without a byte-order mark, replacing the file; raises IOException.
void WriteAssistantTextFile(const QString& path, const QString& text);

}  // namespace ZavikBasic::Ide::Assistant
