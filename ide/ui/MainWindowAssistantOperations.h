#pragma once
// The IDE operations of the agent session, over the main window: the session calls them
// on its worker thread; file work stays there and every touch of the window hops to the
// UI thread and back. Shell commands end with the turn that started them.

#include "ide/assistant/AssistantShellCommand.h"
#include "ide/assistant/IdeAssistantOperations.h"

#include <QPointer>

#include <memory>
#include <mutex>
#include <optional>

namespace ZavikBasic::Ide {

class MainWindow;
class MainWindowAssistant;

class MainWindowAssistantOperations final : public Assistant::IdeAssistantOperations {
public:
    MainWindowAssistantOperations(MainWindow* window, MainWindowAssistant* assistant,
                                  std::shared_ptr<Assistant::AssistantShellCommands> commands);

    QString ReadFile(const QString& path) override;
    QStringList SearchWorkspace(const QString& includePattern, const QString& query) override;
    QString ReplaceInFile(const QString& path, const QString& oldText, const QString& newText) override;
    QString RunCommand(const QString& commandLine) override;
    std::optional<QString> GetEditorContext() override;
    QString OpenFile(const QString& path) override;
    QString CreateFile(const QString& path, const QString& content) override;
    QString ReadHelp(const QString& topic) override;
    QString IdeAction(const QString& action, const QString& argument) override;

    // A prompt's turn: every path and shell command of it works in the root taken when the
    // prompt was sent, even when a tool selects another tab; its shell commands end when the
    // token is cancelled. Outside a turn the root follows the selected tab.
    void BeginTurn(const QString& workspaceRoot, CancellationToken cancellation);
    void EndTurn();

private:
    QString WorkspaceRoot();
    QString Resolve(const QString& path);
    QString ReplaceUnchecked(const QString& resolved, const QString& fileText, const QString& oldText,
                             const QString& newText);
    QString IdeActionOnUi(const QString& action, const QString& argument);
    QString CheckSyntax();

    QPointer<MainWindow> m_window;
    QPointer<MainWindowAssistant> m_assistant;
    std::shared_ptr<Assistant::AssistantShellCommands> m_commands;
    std::mutex m_mutex;
    std::optional<QString> m_turnRoot;
    CancellationToken m_turnCancellation;
};

}  // namespace ZavikBasic::Ide
