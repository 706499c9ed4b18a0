// The assistant panel's click handlers, forwarded to the window's assistant.
#include "MainWindow.h"
#include "MainWindowAssistant.h"

namespace ZavikBasic::Ide {

// Creates the panel and sets up its controls. Every handler below uses m_assistantPanel without a
// null check, so this must run before any of them can fire.
void MainWindow::InitializeAssistant() {
    m_assistantPanel = new MainWindowAssistant(this);
    m_assistantPanel->InitializeAssistant();
}

// Handlers whose panel call returns a future go through RunUiGuardedAsync. Stop, the model menu,
// sign-out and Clear return nothing and call the panel directly.
void MainWindow::AssistantSignInButton_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return m_assistantPanel->SignInAsync(); }));
}
void MainWindow::AssistantSendButton_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return m_assistantPanel->SendAsync(); }));
}
void MainWindow::AssistantStopButton_Click() { m_assistantPanel->Stop(); }
void MainWindow::AssistantModelMenuButton_Click() { m_assistantPanel->OpenModelMenu(); }
void MainWindow::AssistantSignOutButton_Click() { m_assistantPanel->SignOut(); }
void MainWindow::AssistantClearButton_Click() { m_assistantPanel->Clear(); }
void MainWindow::AssistantUndoButton_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return m_assistantPanel->UndoAsync(); }));
}
void MainWindow::AssistantAcceptButton_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return m_assistantPanel->AcceptAsync(); }));
}

}  // namespace ZavikBasic::Ide
