// Creating, finding and closing documents.
#include "DocumentWorkspace.h"

#include "CodeEditor.h"
#include "EditorIndicatorBar.h"
#include "ide/shell/ConfiguredSettings.h"
#include "OwnedContinuation.h"

#include "common/Paths.h"
#include "ide/editor/LargeDocument.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QTabBar>
#include <QTimer>
#include <QTabWidget>
#include <QTextDocument>

namespace ZavikBasic::Ide {

namespace {

// Typing pauses at least this long before a large document's text is copied.
constexpr int LargeTextCopyDelayMs = 300;

// Whitespace-only counts as blank, so such a path is treated as no file.
bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

DocumentWorkspace::DocumentWorkspace(QTabWidget* tabs, DocumentDialogProvider* dialogs, Host host, QObject* parent)
    : QObject(parent), m_tabs(tabs), m_dialogs(dialogs), m_host(std::move(host)), m_fileWriter(WriteDocumentFile) {
    // The filter gives middle-click closing and drag reordering (see DocumentTabHeaders.cpp).
    m_tabs->tabBar()->installEventFilter(this);
}

void DocumentWorkspace::AppendOutput(const QString& text) const {
    if (m_host.AppendOutput) m_host.AppendOutput(text);
}

void DocumentWorkspace::SetStatus(const QString& text) const {
    if (m_host.SetStatus) m_host.SetStatus(text);
}

// Every host callback is optional. An unset one is skipped.
void DocumentWorkspace::Notify(const std::function<void()>& callback) const {
    if (callback) callback();
}

// With the host's runner the action goes there. Otherwise it runs at once, an exception thrown by
// the call is reported, and the returned future is dropped.
void DocumentWorkspace::RunGuarded(std::function<QFuture<void>()> action) {
    if (m_host.RunUiGuardedAsync) {
        m_host.RunUiGuardedAsync(std::move(action));
        return;
    }
    try {
        action();
    } catch (...) {
        AppendOutput(QStringLiteral("Operation failed: ") + ExceptionMessage(std::current_exception()));
        SetStatus(QStringLiteral("Operation failed."));
    }
}

QWidget* DocumentWorkspace::DialogParent() const { return m_tabs->window(); }

DocumentWorkspace::DocumentPtr DocumentWorkspace::CreateDocumentTab(const QString& displayName, const QString& filePath,
                                                                    const QString& text) {
    DocumentFileText file;
    file.Text = ToEditorText(text);
    // One LF ending per newline in the editor text. Example: "a\nb\n" gives two endings.
    file.Endings.assign(std::size_t(file.Text.count(u'\n')), LineEndingStyle::Lf);
    return CreateDocumentTab(displayName, filePath, file);
}

DocumentWorkspace::DocumentPtr DocumentWorkspace::CreateDocumentTab(const QString& displayName, const QString& filePath,
                                                                    const DocumentFileText& file) {
    auto* page = new QWidget;
    page->setProperty("class", QStringList{QStringLiteral("small-tab")});
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* editor = new CodeEditor(page);
    // The configured size is rounded and kept at least 1. Example: 0.4 becomes 1.
    editor->setFont(QFont(GetConfiguredEditorFontFamily(), std::max(1, qRound(GetConfiguredEditorFontSize()))));
    editor->document()->setDocumentMargin(4);
    editor->SetShowLineNumbers(GetConfiguredShowLineNumbers());
    editor->SetText(file.Text);
    editor->setProperty("class", QStringList{QStringLiteral("code-editor")});
    // Without a host hook, the editor gets empty services.
    const EditorServices services = m_host.ConfigureEditor ? m_host.ConfigureEditor(editor) : EditorServices();
    editor->SetOverwriteMode(m_host.IsOverwriteMode && m_host.IsOverwriteMode());
    if (services.IndicatorBar) layout->addWidget(services.IndicatorBar);
    // The editor takes all the stretch, and the indicator bar keeps its own width to the left.
    layout->addWidget(editor, 1);
    m_tabs->addTab(page, displayName);
    // Added to the tab widget first, because registration builds the header, which needs the tab's
    // index.
    RegisterDocumentTab(page, editor, displayName, filePath, file);
    DocumentPtr document = FindDocumentByTab(page);
    document->Services = services;
    // Breakpoints already hold any persisted set that registration applied.
    services.UpdateDebugState(document->Breakpoints, document->ActiveExecutionLine);
    if (m_host.DocumentCreated) m_host.DocumentCreated(document);
    return document;
}

void DocumentWorkspace::RegisterDocumentTab(QWidget* tab, CodeEditor* editor, const QString& displayName,
                                            const QString& filePath, const DocumentFileText& file) {
    // Shared, so documents outlive the tab. Signal handlers hold weak pointers and check Tab and
    // Editor.
    auto document = std::make_shared<DocumentTab>();
    document->Tab = tab;
    document->Editor = editor;
    document->DisplayName = displayName;
    document->FilePath = filePath;
    document->Text = editor->Text();  // the whole text, also while a large one loads
    // Only a document from a file has saved text. A new one has none and starts dirty (below).
    if (!filePath.isEmpty()) document->SavedText = document->Text;
    document->LineCount = editor->LineCount();
    document->IsDirty = filePath.isEmpty();
    document->FileText = file;
    // Only file-backed documents keep a stamp, which later saves compare with the disk.
    if (!filePath.isEmpty()) document->DiskStamp = file.Stamp;
    document->ReplacedBytes = file.ReplacedBytes;
    m_documents.push_back(document);

    // While a debug session runs, new documents open read-only too.
    if (m_host.HasDebugSession && m_host.HasDebugSession()) editor->SetReadOnly(true);
    // Clears the modified flag, so the first modificationChanged marks real edits only.
    if (!filePath.isEmpty()) editor->MarkSaved();
    const std::weak_ptr<DocumentTab> weak = document;
    connect(editor->document(), &QTextDocument::modificationChanged, this, [this, weak] {
        if (const DocumentPtr d = weak.lock()) UpdateDirtyState(d);
    });
    const auto takeText = [this, weak] {
        const DocumentPtr d = weak.lock();
        // Skipped after removal and while a large text is still loading.
        if (!d || !d->Editor || d->Editor->IsLoading()) return;
        // Colouring lines reports a change of the document too, with the text as it was.
        QString text = d->Editor->Text();
        // An unchanged text stops here, so line colouring does not raise a text change.
        if (text == d->Text) return;
        d->Text = std::move(text);
        d->LineCount = d->Editor->LineCount();
        if (m_host.DocumentTextChanged) m_host.DocumentTextChanged(d);
    };
    // Copying a large document's text takes tens of milliseconds: it is taken once typing
    // pauses rather than per key (nothing analyses it meanwhile; saving reads the editor).
    auto* largeTextCopy = new QTimer(editor);
    // A single shot that restarts on each change fires 300ms after the last one, so a burst of
    // typing copies the text once.
    largeTextCopy->setSingleShot(true);
    largeTextCopy->setInterval(LargeTextCopyDelayMs);
    connect(largeTextCopy, &QTimer::timeout, this, takeText);
    connect(editor, &QPlainTextEdit::textChanged, this, [editor, largeTextCopy, takeText] {
        if (editor->IsLoading()) return;
        if (editor->IsLargeDocument())
            largeTextCopy->start();
        else
            takeText();
    });
    if (editor->IsLargeDocument()) AppendOutput(LargeDocumentNotice(displayName));
    // Applied before the header is built and before CreateDocumentTab pushes the debug state.
    ApplyPersistedBreakpoints(document);
    UpdateDocumentTabHeader(document);
}

void DocumentWorkspace::UpdateDirtyState(const DocumentPtr& document) {
    if (!document->Editor) return;
    // A document with no path stays dirty whatever the editor's modified flag says.
    const bool dirty = IsBlank(document->FilePath) || document->Editor->IsModified();
    // An unchanged state does not rebuild the header.
    if (dirty == document->IsDirty) return;
    document->IsDirty = dirty;
    UpdateDocumentTabHeader(document);
    Notify(m_host.RefreshDocumentState);
}

DocumentWorkspace::DocumentPtr DocumentWorkspace::GetCurrentDocument() const {
    return FindDocumentByTab(m_tabs->currentWidget());
}

// The main file first, then the current document when it is code, then the first code document,
// else null.
DocumentWorkspace::DocumentPtr DocumentWorkspace::GetExecutionDocument() const {
    if (m_mainDocument) return m_mainDocument;
    if (const DocumentPtr current = GetCurrentDocument(); current && IsCodeDocument(*current)) return current;
    for (const DocumentPtr& document : m_documents)
        if (IsCodeDocument(*document)) return document;
    return nullptr;
}

// Both sides are made full paths, so relative and absolute forms of one file match.
DocumentWorkspace::DocumentPtr DocumentWorkspace::FindDocumentByPath(const QString& path) const {
    if (IsBlank(path)) return nullptr;
    const QString fullPath = Paths::GetFullPath(path);
    for (const DocumentPtr& document : m_documents) {
        if (!IsBlank(document->FilePath) && Paths::Equal(Paths::GetFullPath(document->FilePath), fullPath))
            return document;
    }
    return nullptr;
}

DocumentWorkspace::DocumentPtr DocumentWorkspace::FindDocumentByFile(const DiskFileStamp& file) const {
    // The stamp picks the candidate; one look at its file as it is now confirms it.
    for (const DocumentPtr& document : m_documents)
        if (document->DiskStamp && document->DiskStamp->IsSameFile(file) && NamesFileNow(document->FilePath, file))
            return document;
    return nullptr;
}

DocumentWorkspace::DocumentPtr DocumentWorkspace::FindDocumentByTab(const QWidget* tab) const {
    if (!tab) return nullptr;
    for (const DocumentPtr& document : m_documents)
        if (document->Tab == tab) return document;
    return nullptr;
}

DocumentWorkspace::DocumentPtr DocumentWorkspace::FindDocumentByEditor(const CodeEditor* editor) const {
    if (!editor) return nullptr;
    for (const DocumentPtr& document : m_documents)
        if (document->Editor == editor) return document;
    return nullptr;
}

// A name is free only if no open document has it, ignoring case, and no file of that name exists
// in the current directory.
bool DocumentWorkspace::IsUntitledDocumentNameAvailable(const QString& name) const {
    for (const DocumentPtr& document : m_documents)
        if (document->DisplayName.compare(name, Qt::CaseInsensitive) == 0) return false;
    return !QFileInfo::exists(QDir::current().filePath(name));
}

QString DocumentWorkspace::GetNextUntitledDocumentName() const {
    return Ide::GetNextUntitledDocumentName(
        [this](const QString& name) { return IsUntitledDocumentNameAvailable(name); });
}

bool DocumentWorkspace::IsCodeDocument(const DocumentTab& document) {
    // An unsaved document is judged by its display name, since it has no path.
    return IsCodeDocumentPath(IsBlank(document.FilePath) ? document.DisplayName : document.FilePath);
}

QString DocumentWorkspace::GetDisplayDocumentName(const DocumentTab& document) {
    // The same form as DisplayDocumentName: the name with "*" when dirty.
    return document.IsDirty ? document.DisplayName + QStringLiteral("*") : document.DisplayName;
}

void DocumentWorkspace::SelectDocument(const DocumentPtr& document) {
    if (!document || !document->Tab) return;
    m_tabs->setCurrentWidget(document->Tab);
    // The keys go to the document just opened or chosen.
    if (document->Editor) document->Editor->setFocus();
}

// --- Closing ---

QFuture<void> DocumentWorkspace::CloseTabAsync(QWidget* tab) {
    // A page that is not a document is passed to the host's CloseOtherTab when it is still in the
    // tab widget.
    if (const DocumentPtr document = FindDocumentByTab(tab)) return CloseDocumentAsync(document).then([](bool) {});
    if (tab && m_tabs->indexOf(tab) >= 0 && m_host.CloseOtherTab) m_host.CloseOtherTab(tab);
    return QtFuture::makeReadyFuture();
}

QFuture<bool> DocumentWorkspace::CloseDocumentAsync(const DocumentPtr& document) {
    if (document->IsDirty) {
        switch (m_dialogs->ShowSaveChangesDialog(DialogParent(), document->DisplayName)) {
        case SaveChangesDialogResult::Cancel: return QtFuture::makeReadyFuture(false);
        case SaveChangesDialogResult::Save:
            // The document is removed only when the save succeeds. A failed or cancelled save
            // keeps it open and gives false.
            return SaveDocumentAsync(document).then(UiThread(), WhileAlive(this, [this, document](bool saved) {
                                                        if (saved) RemoveDocument(document);
                                                        return saved;
                                                    }));
        // Discard falls through and removes the document unsaved.
        case SaveChangesDialogResult::Discard: break;
        }
    }
    RemoveDocument(document);
    return QtFuture::makeReadyFuture(true);
}

void DocumentWorkspace::RemoveDocument(const DocumentPtr& document) {
    const auto found = std::find(m_documents.begin(), m_documents.end(), document);
    if (found == m_documents.end()) return;  // closed meanwhile
    // Closing the main file leaves no main file.
    if (m_mainDocument == document) m_mainDocument = nullptr;
    m_documents.erase(found);
    // Drag state is cleared so it does not point at a removed document.
    if (m_draggedDocument == document) m_draggedDocument = nullptr;
    if (m_lastEnteredDocument == document) m_lastEnteredDocument = nullptr;
    const int index = m_tabs->indexOf(document->Tab);
    if (index >= 0) m_tabs->removeTab(index);
    // Signals are cut before the page is deleted, so no handler of this workspace runs during
    // teardown.
    document->Editor->disconnect(this);
    document->Editor->document()->disconnect(this);
    document->Tab->deleteLater();
    document->Tab = nullptr;
    // Nulled so that weak holders, the header menu and the text handlers see the document as
    // closed.
    document->Editor = nullptr;
    // Selects the first tab when the removal left none current.
    if (m_tabs->currentIndex() < 0 && m_tabs->count() > 0) m_tabs->setCurrentIndex(0);
    Notify(m_host.RefreshNavigationLists);
    Notify(m_host.RefreshDocumentState);
    Notify(m_host.UpdateProgramCommandState);
    AppendOutput(QStringLiteral("Closed ") + document->DisplayName + QStringLiteral("."));
    SetStatus(QStringLiteral("Document closed."));
}

bool DocumentWorkspace::HasUnsavedDocuments() const {
    return std::any_of(m_documents.begin(), m_documents.end(), [](const DocumentPtr& d) { return d->IsDirty; });
}

QFuture<bool> DocumentWorkspace::ConfirmCloseWithUnsavedDocumentsAsync() {
    std::vector<DocumentPtr> unsaved;
    QStringList names;
    for (const DocumentPtr& document : m_documents) {
        if (!document->IsDirty) continue;
        unsaved.push_back(document);
        names << document->DisplayName;
    }
    if (unsaved.empty()) return QtFuture::makeReadyFuture(true);
    // One question covers every unsaved document, listed by name.
    switch (m_dialogs->ShowSaveChangesDialog(DialogParent(), names.join(QStringLiteral(", ")))) {
    case SaveChangesDialogResult::Cancel: return QtFuture::makeReadyFuture(false);
    case SaveChangesDialogResult::Discard: return QtFuture::makeReadyFuture(true);
    case SaveChangesDialogResult::Save: break;
    }
    // Saved one after another; the first that is not saved (failed, Save As cancelled)
    // keeps the window open.
    auto promise = std::make_shared<QPromise<bool>>();
    // Started now and finished from the chain of saves below.
    promise->start();
    auto saveNext = std::make_shared<std::function<void(std::size_t)>>();
    *saveNext = [this, unsaved, promise, saveNext](std::size_t index) {
        if (index == unsaved.size()) {
            promise->addResult(true);
            promise->finish();
            *saveNext = nullptr;  // breaks the cycle
            return;
        }
        // Each save starts only after the previous one has finished.
        SaveDocumentAsync(unsaved[index]).then(UiThread(), WhileAlive(this, [promise, saveNext, index](bool saved) {
                                                   if (saved) {
                                                       (*saveNext)(index + 1);
                                                       return;
                                                   }
                                                   // The first unsaved one ends the chain with false,
                                                   // and the remaining documents are not tried.
                                                   promise->addResult(false);
                                                   promise->finish();
                                                   *saveNext = nullptr;
                                               }));
    };
    (*saveNext)(0);
    return promise->future();
}

// --- Breakpoints kept per file ---

void DocumentWorkspace::ApplyPersistedBreakpoints(const DocumentPtr& document) {
    if (IsBlank(document->FilePath)) return;
    // Breakpoints are stored by full path, so reopening a file by another form of its path finds
    // them.
    const auto found = m_persistedBreakpoints.find(Paths::GetFullPath(document->FilePath));
    if (found != m_persistedBreakpoints.end()) document->Breakpoints = found->second;
}

void DocumentWorkspace::PersistDocumentBreakpoints(const DocumentPtr& document) {
    if (IsBlank(document->FilePath)) return;
    const QString key = Paths::GetFullPath(document->FilePath);
    // An empty set removes the entry rather than storing an empty one.
    if (document->Breakpoints.empty())
        m_persistedBreakpoints.erase(key);
    else
        m_persistedBreakpoints[key] = document->Breakpoints;
}

}  // namespace ZavikBasic::Ide
