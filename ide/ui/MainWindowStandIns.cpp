// Stand-ins for services that later work provides under these names: the assistant.
// Each does the least the window needs now.
#include "MainWindow.h"

#include "DocumentStateRules.h"
#include "MaterialIcon.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace ZavikBasic::Ide {

void MainWindow::InitializeAssistant() {}

void MainWindow::AssistantSignInButton_Click() {}
void MainWindow::AssistantSendButton_Click() {}
void MainWindow::AssistantStopButton_Click() {}
void MainWindow::AssistantModelMenuButton_Click() {}
void MainWindow::AssistantSignOutButton_Click() {}
void MainWindow::AssistantClearButton_Click() {}
void MainWindow::AssistantUndoButton_Click() {}
void MainWindow::AssistantAcceptButton_Click() {}

}  // namespace ZavikBasic::Ide
