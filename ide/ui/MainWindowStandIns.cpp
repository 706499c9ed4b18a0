// Stand-ins for services that later work provides under these names: the help viewer's
// welcome tab, the assistant and the program commands. Each does the least the window
// needs now.
#include "MainWindow.h"

#include "DocumentStateRules.h"
#include "MaterialIcon.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace ZavikBasic::Ide {

void MainWindow::OpenWelcomePage() {
    OpenHelpPage(QStringLiteral("help://welcome"));
    SetStatus(QStringLiteral("Welcome page opened."));
}

void MainWindow::RemoveHelpPage(QWidget* tab) {
    const auto help = FindHelpTabByTab(tab);
    if (!help) return;
    m_helpPageTabs.erase(std::find(m_helpPageTabs.begin(), m_helpPageTabs.end(), help));
    m_editorTabControl->removeTab(m_editorTabControl->indexOf(tab));
    tab->deleteLater();
    RefreshDocumentState();
}

void MainWindow::OpenHelpPage(const QString& uri) {
    for (const auto& help : m_helpPageTabs) {
        if (help->Uri.compare(uri, Qt::CaseInsensitive) == 0) {
            m_editorTabControl->setCurrentWidget(help->TabItem);
            return;
        }
    }
    auto help = std::make_shared<HelpPageTab>();
    help->Uri = uri;
    help->Title = QStringLiteral("Welcome");
    auto* page = new QLabel(QStringLiteral("Welcome to ZavikBasic IDE"));
    page->setAlignment(Qt::AlignCenter);
    page->setObjectName(QStringLiteral("HelpPage"));
    help->TabItem = page;
    m_helpPageTabs.push_back(help);
    m_editorTabControl->insertTab(0, page, ThemeBrushIcon(QStringLiteral("HelpCircleOutline"), QStringLiteral("WindowForegroundBrush")),
                                  help->Title);
    m_editorTabControl->setCurrentWidget(page);
    AppendOutput(QStringLiteral("Opened help page ") + help->Title + QStringLiteral("."));
    RefreshNavigationLists();
    RefreshDocumentState();
}

void MainWindow::InitializeAssistant() {}
void MainWindow::UpdateProgramCommandState() {}

// Until the debugger: no session is ever paused.
bool MainWindow::IsDebugSessionPaused() const { return false; }

void MainWindow::CheckSyntax_Click() {}
void MainWindow::RunProgram_Click() {}
void MainWindow::DebugProgram_Click() {}
void MainWindow::Continue_Click() {}
void MainWindow::StepInto_Click() {}
void MainWindow::StepOver_Click() {}
void MainWindow::StepOut_Click() {}
void MainWindow::StopProgram_Click() {}
void MainWindow::Welcome_Click() { OpenWelcomePage(); }
void MainWindow::HelpDockReturnToTabButton_Click() {}
void MainWindow::HelpDockDetachButton_Click() {}
void MainWindow::HelpDockCloseButton_Click() {}
void MainWindow::AssistantSignInButton_Click() {}
void MainWindow::AssistantSendButton_Click() {}
void MainWindow::AssistantStopButton_Click() {}
void MainWindow::AssistantModelMenuButton_Click() {}
void MainWindow::AssistantSignOutButton_Click() {}
void MainWindow::AssistantClearButton_Click() {}
void MainWindow::AssistantUndoButton_Click() {}
void MainWindow::AssistantAcceptButton_Click() {}

}  // namespace ZavikBasic::Ide
