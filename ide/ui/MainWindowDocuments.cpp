// The window's documents: the workspace that holds them, wired to the window's output,
// status, tab control and dialogs; the File commands; the question before closing.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "OutputPaneFeed.h"
#include "OwnedContinuation.h"

#include <QCloseEvent>
#include <QTabBar>
#include <QTabWidget>

namespace ZavikBasic::Ide {

// The child widgets are destroyed after this body, and they still receive events then: the
// filters that call into the window or its workspace go first.
MainWindow::~MainWindow() {
    if (m_editorTabControl && m_documentWorkspace) m_editorTabControl->tabBar()->removeEventFilter(m_documentWorkspace);
    // Paired with AttachEditorNavigation, which ConfigureEditor calls for each editor it sets up.
    // Like the filter removal above, it runs before the child editors are destroyed.
    DetachEditorNavigation();
}

void MainWindow::CreateDocumentWorkspace() {
    // The window owns the dialog provider, and the workspace gets only its raw pointer. So the
    // provider must stay alive for as long as the workspace uses it, which
    // SetDocumentDialogProvider also keeps.
    m_documentDialogs = std::make_unique<QtDocumentDialogProvider>();
    // The host is the workspace's only way back into the window: each callback captures this and
    // forwards to the window method of the same purpose.
    DocumentWorkspace::Host host;
    host.AppendOutput = [this](const QString& text) { AppendOutput(text); };
    host.SetStatus = [this](const QString& text) { SetStatus(text); };
    host.RefreshNavigationLists = [this] { RefreshNavigationLists(); };
    host.RefreshDocumentState = [this] { RefreshDocumentState(); };
    host.UpdateProgramCommandState = [this] { UpdateProgramCommandState(); };
    host.ConfigureEditor = [this](CodeEditor* editor) { return ConfigureEditor(editor); };
    // A file just opened is analysed at once, so its colours and lists come without a wait;
    // a new document starts empty and keeps the pause for typing.
    host.DocumentCreated = [this](const std::shared_ptr<DocumentTab>& document) {
        QueueDocumentAnalysis(document,
                              document->FilePath.isEmpty() ? AnalysisStart::AfterTypingPause : AnalysisStart::Now);
    };
    host.DocumentTextChanged = [this](const std::shared_ptr<DocumentTab>& document) {
        // An edit drops this document's navigation hover before the analysis is queued with its
        // default start.
        ClearEditorNavigationHover(document, false, false);
        QueueDocumentAnalysis(document);
    };
    host.QueueAllDocumentAnalyses = [this] { QueueAllDocumentAnalyses(); };
    host.IsOverwriteMode = [this] { return m_isOverwriteMode; };
    host.HasDebugSession = [this] { return m_debugSession != nullptr; };
    // This callback captures nothing, so it is the one that does not reach the window.
    host.GetThemeBrush = [](const QString& key, const QColor& fallback) { return GetThemeBrush(key, fallback); };
    // When the workspace asks for a tab of another kind to be closed, RemoveHelpPage serves the
    // request.
    host.CloseOtherTab = [this](QWidget* tab) { RemoveHelpPage(tab); };
    host.RunUiGuardedAsync = [this](std::function<QFuture<void>()> action) { RunUiGuardedAsync(std::move(action)); };
    // The host is moved in, so from here its callbacks belong to the workspace. The tab control
    // must already exist, because the workspace is built on it.
    m_documentWorkspace = new DocumentWorkspace(m_editorTabControl, m_documentDialogs.get(), std::move(host), this);
}

void MainWindow::SetDocumentDialogProvider(std::unique_ptr<DocumentDialogProvider> dialogs) {
    // The workspace is pointed at the new provider before the assignment below destroys the old
    // one, so it never holds a pointer to a freed provider in between. This needs
    // CreateDocumentWorkspace to have run.
    m_documentWorkspace->SetDialogProvider(dialogs.get());
    m_documentDialogs = std::move(dialogs);
}

// These calls forward to the workspace unchanged and use m_documentWorkspace without a check, so
// CreateDocumentWorkspace must have run first.
std::shared_ptr<DocumentTab> MainWindow::GetCurrentDocument() const {
    return m_documentWorkspace->GetCurrentDocument();
}
std::shared_ptr<DocumentTab> MainWindow::GetExecutionDocument() const {
    return m_documentWorkspace->GetExecutionDocument();
}
std::shared_ptr<DocumentTab> MainWindow::FindDocumentByPath(const QString& path) const {
    return m_documentWorkspace->FindDocumentByPath(path);
}
std::shared_ptr<DocumentTab> MainWindow::FindDocumentByTab(QWidget* tab) const {
    return m_documentWorkspace->FindDocumentByTab(tab);
}
std::shared_ptr<DocumentTab> MainWindow::MainDocument() const { return m_documentWorkspace->MainDocument(); }

std::shared_ptr<DocumentTab> MainWindow::CreateDocumentTab(const QString& displayName, const QString& filePath,
                                                           const QString& text) {
    return m_documentWorkspace->CreateDocumentTab(displayName, filePath, text);
}

QString MainWindow::GetNextUntitledDocumentName() const { return m_documentWorkspace->GetNextUntitledDocumentName(); }
bool MainWindow::IsCodeDocument(const DocumentTab& document) { return DocumentWorkspace::IsCodeDocument(document); }

QFuture<std::shared_ptr<DocumentTab>> MainWindow::OpenDocumentByPathAsync(const QString& path) {
    return m_documentWorkspace->OpenDocumentByPathAsync(path);
}
QFuture<void> MainWindow::OpenFilesAsync(const QStringList& filePaths) {
    // The list is taken before the open starts, so it holds only documents that were already open.
    // Each new document queues its own analysis through the host's DocumentCreated.
    const auto before = m_documentWorkspace->Documents();
    return AnalyseAgainAfterOpening(m_documentWorkspace->OpenFilesAsync(filePaths), before);
}

QFuture<void> MainWindow::AnalyseAgainAfterOpening(QFuture<void> opening,
                                                   const std::vector<std::shared_ptr<DocumentTab>>& before) {
    // A file just opened may be one that the documents open before import and that did not
    // exist when they were analysed.
    std::vector<std::weak_ptr<DocumentTab>> earlier(before.begin(), before.end());
    // The continuation runs on the UI thread, and only while the window still exists. For example,
    // with A and B open, opening C queues A and B again once C has opened.
    return opening.then(UiThread(), WhileAlive(this, [this, earlier] {
                            for (const auto& weak : earlier) {
                                const auto document = weak.lock();
                                // A document whose pointer no longer locks, or that has no editor,
                                // is skipped.
                                if (document && document->Editor) QueueDocumentAnalysis(document);
                            }
                        }));
}
QFuture<void> MainWindow::NavigateToLocationAsync(const QString& path, qint32 line, qint32 column) {
    return m_documentWorkspace->NavigateToLocationAsync(path, line, column);
}
void MainWindow::GoToEditorLocation(CodeEditor* editor, qint32 line, qint32 column) {
    DocumentWorkspace::GoToEditorLocation(editor, line, column);
}
QFuture<bool> MainWindow::SaveDocumentAsync(const std::shared_ptr<DocumentTab>& document) {
    return m_documentWorkspace->SaveDocumentAsync(document);
}
QFuture<bool> MainWindow::SaveToPathAsync(const std::shared_ptr<DocumentTab>& document, const QString& path) {
    return m_documentWorkspace->SaveToPathAsync(document, path);
}
QFuture<bool> MainWindow::SaveCurrentDocumentAsAsync(const std::shared_ptr<DocumentTab>& document) {
    return m_documentWorkspace->SaveCurrentDocumentAsAsync(document);
}
QFuture<void> MainWindow::CloseTabAsync(QWidget* tab) { return m_documentWorkspace->CloseTabAsync(tab); }
QFuture<bool> MainWindow::CloseDocumentAsync(const std::shared_ptr<DocumentTab>& document) {
    return m_documentWorkspace->CloseDocumentAsync(document);
}
void MainWindow::ToggleMainDocument(const std::shared_ptr<DocumentTab>& document) {
    m_documentWorkspace->ToggleMainDocument(document);
}
void MainWindow::UpdateDocumentTabHeader(const std::shared_ptr<DocumentTab>& document) {
    m_documentWorkspace->UpdateDocumentTabHeader(document);
}

void MainWindow::OpenFile_Click() {
    // The action returns the open's future, so the guarded run covers the whole asynchronous open,
    // not only its start.
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] {
        const auto before = m_documentWorkspace->Documents();
        return AnalyseAgainAfterOpening(m_documentWorkspace->OpenFileCommandAsync(), before);
    }));
}

void MainWindow::SaveFile_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return m_documentWorkspace->SaveFileCommandAsync(); }));
}

void MainWindow::SaveFileAs_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return m_documentWorkspace->SaveFileAsCommandAsync(); }));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close goes through at once when the question below has already confirmed it, or when no
    // document has unsaved changes.
    if (m_isCloseConfirmed || !m_documentWorkspace->HasUnsavedDocuments()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The question is asynchronous, so this close is refused now; close() repeats it later if the
    // answer allows it.
    event->ignore();
    // A second close request while the question is still shown is refused without asking again.
    if (m_isCloseQuestionOpen) return;
    m_isCloseQuestionOpen = true;
    // Once the whole guarded action has finished, whatever the answer, the final continuation
    // clears m_isCloseQuestionOpen so a later close can ask again.
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] {
        return m_documentWorkspace->ConfirmCloseWithUnsavedDocumentsAsync().then(
            UiThread(), WhileAlive(this, [this](bool mayClose) {
                // A refusal leaves the window open. m_isCloseConfirmed stays false, so the next
                // close asks again.
                if (!mayClose) return;
                // The flag is set before the repeated close, so that close passes the first check
                // in closeEvent instead of asking again.
                m_isCloseConfirmed = true;
                // The call is queued, so the window closes after this continuation has returned
                // rather than from inside it.
                QMetaObject::invokeMethod(
                    this, [this] { close(); }, Qt::QueuedConnection);
            }));
    })).then(UiThread(), WhileAlive(this, [this] { m_isCloseQuestionOpen = false; }));
}

}  // namespace ZavikBasic::Ide
