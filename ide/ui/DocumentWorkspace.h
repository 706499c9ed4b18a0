#pragma once
// The open documents of the window and the operations that create, find, open, save and
// close them, with their tab headers. The window hands over its tab control, its dialogs
// and its reporting. File reads and writes run on pool threads; everything that touches
// documents or widgets continues on the UI thread, with this object as context.

#include "DocumentDialogProvider.h"
#include "DocumentTab.h"
#include "WorkerTask.h"

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <vector>

class QMenu;
class QTabWidget;

namespace ZavikBasic::Ide {

class DocumentWorkspace : public QObject {
public:
    using DocumentPtr = std::shared_ptr<DocumentTab>;

    // What the window provides; every member may be left empty.
    struct Host {
        std::function<void(const QString&)> AppendOutput;
        std::function<void(const QString&)> SetStatus;
        std::function<void()> RefreshNavigationLists;
        std::function<void()> RefreshDocumentState;
        std::function<void()> UpdateProgramCommandState;
        std::function<void()> QueueAllDocumentAnalyses;
        // A new editor before it is registered (theme, language services) and a new
        // document after (its first analysis).
        // Makes the editor a code editor; the returned indicator bar goes left of it.
        std::function<EditorServices(CodeEditor*)> ConfigureEditor;
        std::function<void(const DocumentPtr&)> DocumentCreated;
        // After each edit, once the document holds the new text.
        std::function<void(const DocumentPtr&)> DocumentTextChanged;
        std::function<bool()> HasDebugSession;
        std::function<bool()> IsOverwriteMode;           // a new editor starts in it
        std::function<bool()> TrimTrailingSpacesOnSave;  // default: the preference
        std::function<QColor(const QString&, const QColor&)> GetThemeBrush;
        // Closing a tab that is not a document's (a help page).
        std::function<void(QWidget*)> CloseOtherTab;
        // Runs a command body, reporting what escapes it; default: a local guard.
        std::function<void(std::function<QFuture<void>()>)> RunUiGuardedAsync;
    };

    // Writes a document's text to a path; raises on failure (tests simulate failures).
    using FileWriter = std::function<void(const QString& path, const TextWithLineEndings& text)>;

    DocumentWorkspace(QTabWidget* tabs, DocumentDialogProvider* dialogs, Host host, QObject* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    const std::vector<DocumentPtr>& Documents() const { return m_documents; }
    DocumentPtr MainDocument() const { return m_mainDocument; }
    // Breakpoint lines kept per full path for the whole run.
    std::map<QString, std::set<qint32>>& PersistedBreakpoints() { return m_persistedBreakpoints; }
    void SetFileWriter(FileWriter writer) { m_fileWriter = std::move(writer); }
    void SetDialogProvider(DocumentDialogProvider* dialogs) { m_dialogs = dialogs; }

    // --- Creation and lookup ---
    DocumentPtr CreateDocumentTab(const QString& displayName, const QString& filePath, const QString& text);
    // A document for a file's text, remembering its line endings.
    DocumentPtr CreateDocumentTab(const QString& displayName, const QString& filePath, const DocumentFileText& file);
    DocumentPtr GetCurrentDocument() const;
    DocumentPtr GetExecutionDocument() const;
    DocumentPtr FindDocumentByPath(const QString& path) const;
    // The open document of the same file, reached by any name (links resolved, or the
    // same device and inode).
    DocumentPtr FindDocumentByFile(const DiskFileStamp& file) const;
    DocumentPtr FindDocumentByTab(const QWidget* tab) const;
    DocumentPtr FindDocumentByEditor(const CodeEditor* editor) const;
    QString GetNextUntitledDocumentName() const;
    bool IsUntitledDocumentNameAvailable(const QString& name) const;
    static bool IsCodeDocument(const DocumentTab& document);
    static QString GetDisplayDocumentName(const DocumentTab& document);

    // --- Opening ---
    QFuture<DocumentPtr> OpenDocumentByPathAsync(const QString& path);
    QFuture<void> OpenFilesAsync(const QStringList& filePaths);
    QFuture<void> OpenFileCommandAsync();
    QFuture<WorkerResult<DocumentFileText>> ReadAllTextAsync(const PickedFile& file);
    QFuture<void> NavigateToLocationAsync(const QString& path, qint32 line, qint32 column);
    static void GoToEditorLocation(CodeEditor* editor, qint32 line, qint32 column);

    // --- Saving (true when the document was written) ---
    QFuture<bool> SaveDocumentAsync(const DocumentPtr& document);
    QFuture<bool> SaveToPathAsync(const DocumentPtr& document, const QString& path);
    QFuture<bool> SaveCurrentDocumentAsAsync(const DocumentPtr& document);
    QFuture<void> SaveFileCommandAsync();
    QFuture<void> SaveFileAsCommandAsync();

    // --- Closing ---
    QFuture<void> CloseTabAsync(QWidget* tab);
    // True when the document was closed.
    QFuture<bool> CloseDocumentAsync(const DocumentPtr& document);
    // Before the window closes: one question about every unsaved document (save all,
    // discard, cancel). True when the window may close.
    QFuture<bool> ConfirmCloseWithUnsavedDocumentsAsync();
    bool HasUnsavedDocuments() const;

    // --- Tab headers ---
    void UpdateDocumentTabHeader(const DocumentPtr& document);
    QMenu* BuildDocumentTabContextMenu(const DocumentPtr& document, QWidget* parent);
    void ToggleMainDocument(const DocumentPtr& document);
    void MoveDocumentTab(const DocumentPtr& dragged, const DocumentPtr& target);
    // Makes the document's tab current and gives its editor the keyboard focus.
    void SelectDocument(const DocumentPtr& document);

    // Remembers the document's breakpoints under its file for the rest of the session.
    void PersistDocumentBreakpoints(const DocumentPtr& document);

protected:
    // The tab bar's middle-click closing and header dragging.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RegisterDocumentTab(QWidget* tab, CodeEditor* editor, const QString& displayName, const QString& filePath,
                             const DocumentFileText& file);
    // Writes the text, first asking when another program changed the document's own file
    // (unless told to overwrite it).
    QFuture<bool> WriteToPathAsync(const DocumentPtr& document, const QString& path, const QString& written,
                                   const std::optional<QString>& oldKey, bool overwriteChanged);
    void UpdateDirtyState(const DocumentPtr& document);
    void RemoveDocument(const DocumentPtr& document);
    void ApplyPersistedBreakpoints(const DocumentPtr& document);
    void RefreshAfterOpen(const DocumentPtr& last);
    void ReportOpenFailed(const QString& message);
    // The open document of a file just read under another name, if any.
    DocumentPtr FindOpenFile(const DocumentFileText& read) const;
    // "Opened NAME.", and what reading it could not keep.
    void ReportOpened(const DocumentPtr& document);
    // The questions before a save: false when the user cancelled it.
    bool ConfirmLossySave(const DocumentPtr& document, const QString& path);
    void ReportSaveFailed(const QString& message);
    QWidget* DialogParent() const;

    void AppendOutput(const QString& text) const;
    void SetStatus(const QString& text) const;
    void Notify(const std::function<void()>& callback) const;
    void RunGuarded(std::function<QFuture<void>()> action);

    QTabWidget* m_tabs;
    DocumentDialogProvider* m_dialogs;
    Host m_host;
    FileWriter m_fileWriter;
    std::vector<DocumentPtr> m_documents;
    DocumentPtr m_mainDocument;
    std::map<QString, std::set<qint32>> m_persistedBreakpoints;

    // Header dragging: from a left press on a document's header to the next release.
    DocumentPtr m_draggedDocument;
    DocumentPtr m_lastEnteredDocument;
    bool m_isTabDragActive = false;
    QPoint m_tabDragStartPoint;
};

}  // namespace ZavikBasic::Ide
