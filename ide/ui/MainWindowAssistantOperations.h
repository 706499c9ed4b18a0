#pragma once
// The IDE operations of the agent session, over the main window: the session calls them
// on its worker thread; file work stays there and every touch of the window hops to the
// UI thread and back. Shell commands end with the turn that started them.

#include "ide/assistant/AssistantShellCommand.h"
#include "ide/assistant/IdeAssistantOperations.h"

#include <QPointer>

#include <memory>
#include <mutex>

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

    // The token of the running prompt: its shell commands end when it is cancelled.
    void SetTurnCancellation(CancellationToken cancellation);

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
    CancellationToken m_turnCancellation;
};

}  // namespace ZavikBasic::Ide
