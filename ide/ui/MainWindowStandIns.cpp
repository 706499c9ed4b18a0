// Stand-ins for services that later work provides under these names: documents and
// their tabs, the help viewer's welcome tab, the navigation lists, the assistant, the
// program commands, key gestures and the window's menu bar. Each does the least the
// window needs now.
#include "MainWindow.h"

#include "DocumentStateRules.h"
#include "MaterialIcon.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace ZavikBasic::Ide {

std::shared_ptr<DocumentTab> MainWindow::CreateDocumentTab(const QString& displayName, const QString& filePath,
                                                           const QString& text) {
    auto document = std::make_shared<DocumentTab>();
    auto* editor = new QPlainTextEdit;
    editor->setProperty("class", QStringList{QStringLiteral("code-editor")});
    editor->setPlainText(text);
    editor->setFrameShape(QFrame::NoFrame);
    document->TabItem = editor;
    document->Editor = editor;
    document->DisplayName = displayName;
    document->FilePath = filePath;
    document->Text = text;
    document->IsDirty = filePath.isEmpty();  // untitled documents are dirty from the start
    m_documents.push_back(document);
    m_editorTabControl->addTab(editor, DisplayDocumentName(displayName, document->IsDirty));
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateCaretPositionStatus(); });
    return document;
}

QString MainWindow::GetNextUntitledDocumentName() const {
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("untitled%1.zb").arg(number);
        const bool taken = std::any_of(m_documents.begin(), m_documents.end(), [&](const auto& d) {
            return d->DisplayName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!taken) return name;
    }
}

void MainWindow::OpenFilesAsync(const QStringList& paths) {
    for (const QString& path : paths) {
        const auto document = CreateDocumentTab(QFileInfo(path).fileName(), path, QString());
        m_editorTabControl->setCurrentWidget(document->TabItem);
        AppendOutput(QStringLiteral("Opened ") + QFileInfo(path).fileName() + QStringLiteral("."));
    }
}

void MainWindow::OpenWelcomePage() {
    OpenHelpPage(QStringLiteral("help://welcome"));
    SetStatus(QStringLiteral("Welcome page opened."));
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

void MainWindow::ApplyThemeToOpenDocuments() {}
void MainWindow::ConfigureNavigationLists() {}
void MainWindow::RefreshNavigationLists() {}
void MainWindow::InitializeAssistant() {}
void MainWindow::UpdateProgramCommandState() {}
void MainWindow::ApplyMainMenuShortcutGestures() {}

void MainWindow::ConfigureMacSystemMenu() {
    // The window's menu bar shows the same menus; the in-window bar stays for lookups.
    QMenuBar* windowBar = menuBar();
    windowBar->setNativeMenuBar(false);
    for (QAction* menu : m_mainMenuBar->actions()) windowBar->addAction(menu);
    m_mainMenuBar->setVisible(false);
}

void MainWindow::OpenFile_Click() {}
void MainWindow::SaveFile_Click() {}
void MainWindow::SaveFileAs_Click() {}
void MainWindow::Undo_Click() {}
void MainWindow::Cut_Click() {}
void MainWindow::Copy_Click() {}
void MainWindow::Paste_Click() {}
void MainWindow::FormatCode_Click() {}
void MainWindow::Preferences_Click() {}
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
