#pragma once
// The IDE operations that the agent's tools and the slash commands act through; the main
// window supplies them. The session calls them on its worker thread, one at a time, and
// waits for each: an implementation that touches windows hops to the UI thread itself.
// Errors are raised as exceptions; the session turns a tool's error into its result.

#include <QString>
#include <QStringList>

#include <optional>

namespace ZavikBasic::Ide::Assistant {

class IdeAssistantOperations {
public:
    virtual ~IdeAssistantOperations() = default;

    virtual QString ReadFile(const QString& path) = 0;
    // Result lines of a text search over the workspace files matching the pattern.
    virtual QStringList SearchWorkspace(const QString& includePattern, const QString& query) = 0;
    virtual QString ReplaceInFile(const QString& path, const QString& oldText, const QString& newText) = 0;
    virtual QString RunCommand(const QString& commandLine) = 0;
    // Context of the active editor, or absent when there is none.
    virtual std::optional<QString> GetEditorContext() = 0;
    virtual QString OpenFile(const QString& path) = 0;
    virtual QString CreateFile(const QString& path, const QString& content) = 0;
    virtual QString ReadHelp(const QString& topic) = 0;
    virtual QString IdeAction(const QString& action, const QString& argument) = 0;
};

}  // namespace ZavikBasic::Ide::Assistant
