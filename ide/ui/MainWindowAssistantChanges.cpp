// Keeping or reverting the agent's file changes: each changed file's text from before the
// agent's first change is kept until the user accepts (tabs become clean, the files stay)
// or undoes (the old texts are written back, files the agent created go).
#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "MainWindow.h"
#include "MainWindowAssistant.h"
#include "OwnedContinuation.h"
#include "WorkerTask.h"
#include "common/Paths.h"
#include "ide/assistant/AssistantWorkspaceFiles.h"
#include "ide/shell/DocumentTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

namespace ZavikBasic::Ide {

using namespace Assistant;

namespace {

using DiskTexts = QMap<QString, std::optional<QString>>;

// Clears the dirty state in both the editor and the tab. It then redraws the header. Callers use
// it right before closing a tab, so the close finds nothing unsaved to ask about. They also use it
// after SavedText was set to the kept or restored text. A tab without an editor is still marked
// clean.
void MarkClean(MainWindow& window, const std::shared_ptr<DocumentTab>& document) {
    if (document->Editor) document->Editor->MarkSaved();
    document->IsDirty = false;
    window.UpdateDocumentTabHeader(document);
}

// Unwraps a worker's result on the continuation's thread. An empty Value becomes an IOException
// carrying the worker's Error text. That way a failed read or write reaches the future returned by
// the caller instead of being dropped.
template <class T>
T TakeWorkerResult(const QFuture<WorkerResult<T>>& done) {
    WorkerResult<T> result = done.result();
    if (!result.Value) throw IOException(result.Error);
    return std::move(*result.Value);
}

}  // namespace

// Matches with PathsEqual rather than string equality, so two spellings that PathsEqual treats as
// one file find the same entry.
bool MainWindowAssistant::HasUndoEntry(const QString& path) const {
    return std::any_of(m_undoEntries.begin(), m_undoEntries.end(),
                       [&](const AgentUndoEntry& entry) { return PathsEqual(entry.Path, path); });
}

// Both buttons are on exactly while at least one entry is recorded. Each pointer is checked
// because either button may be absent.
void MainWindowAssistant::UpdateAssistantChangeButtons() {
    const bool pending = !m_undoEntries.isEmpty();
    if (m_undoButton) m_undoButton->setEnabled(pending);
    if (m_acceptButton) m_acceptButton->setEnabled(pending);
}

void MainWindowAssistant::RefreshDocumentViews() {
    m_window->RefreshNavigationLists();
    m_window->RefreshDocumentState();
}

// Replaces the editor text only when it differs, so an identical text leaves the editor untouched.
// The tab is still marked dirty either way, so the file counts as pending until AcceptAsync or
// UndoAsync marks it clean.
void MainWindowAssistant::ShowAgentChange(const std::shared_ptr<DocumentTab>& document, const QString& text) {
    const QString editorText = ToEditorText(text);
    if (document->Editor && document->Editor->Text() != editorText) document->Editor->ReplaceText(editorText);
    document->IsDirty = true;
    m_window->UpdateDocumentTabHeader(document);
    m_window->Documents().Tabs()->setCurrentWidget(document->Tab);
    RefreshDocumentViews();
}

// Records the change, then reads the file on a worker. Then, on the UI thread, it reports a
// deletion, shows the new text in an open tab, or opens the file. The outer unwrap flattens the
// nested future from the open into the one returned.
QFuture<void> MainWindowAssistant::ApplyAssistantFileChangeAsync(const AssistantStreamUpdate& update) {
    const QString path = Paths::GetFullPath(update.FilePath.value_or(QString()));
    // Only the first change to a path is recorded, so undo returns to the text from before the
    // agent's first change. Example: the agent turns A into B and then B into C; the entry keeps
    // A.
    if (!HasUndoEntry(path)) m_undoEntries.append({path, update.OriginalContent});
    UpdateAssistantChangeButtons();
    // A path that is not a regular file, such as a file the agent deleted, yields nullopt rather
    // than an error.
    return RunOnWorker<std::optional<QString>>([path]() -> std::optional<QString> {
               if (!QFileInfo(path).isFile()) return std::nullopt;
               return ReadAssistantTextFile(path);
           })
        .then(
            UiThread(),
            WhileAlive(this,
                       [this, path,
                        original = update.OriginalContent](const QFuture<WorkerResult<std::optional<QString>>>& done) {
                           // Throws if the worker failed to read. The exception then ends the
                           // returned future.
                           const std::optional<QString> text = TakeWorkerResult(done);
                           if (!text) {
                               m_window->SetStatus(QStringLiteral("Assistant removed ") + QFileInfo(path).fileName() +
                                                   QStringLiteral(". Accept or undo the change."));
                               return QtFuture::makeReadyFuture();
                           }
                           // Copies the new text so the lambda stays usable after this
                           // continuation returns. It serves both an open tab and one opened
                           // later. A null document means the open failed and already reported it.
                           const auto show = [this, text = *text](const std::shared_ptr<DocumentTab>& document) {
                               if (!document) return;  // the opening reported its own failure
                               ShowAgentChange(document, text);
                               m_window->SetStatus(QStringLiteral("Assistant changed ") + document->DisplayName +
                                                   QStringLiteral(". Accept or undo the change."));
                           };
                           // The check is skipped when OriginalContent is nullopt, so the tab of a
                           // file the agent created is always overwritten. Example: original "x",
                           // new "y", tab "z" leaves the tab alone. A tab holding "x" or "y" is
                           // updated.
                           if (const auto document = m_window->FindDocumentByPath(path)) {
                               // A tab that holds neither the old nor the new text holds the user's edits.
                               if (original && document->Text != ToEditorText(*original) &&
                                   document->Text != ToEditorText(*text)) {
                                   m_window->SetStatus(
                                       QStringLiteral("Assistant changed ") + document->DisplayName +
                                       QStringLiteral(" on disk; its tab has unsaved edits and was not overwritten."));
                                   return QtFuture::makeReadyFuture();
                               }
                               show(document);
                               return QtFuture::makeReadyFuture();
                           }
                           // The file is not open, so it is opened first; show then runs on the UI
                           // thread only if the panel still exists.
                           return m_window->OpenDocumentByPathAsync(path).then(UiThread(), WhileAlive(this, show));
                       }))
        .unwrap();
}

// Collects the paths on the UI thread so the worker never touches m_undoEntries. Each path maps to
// its disk text, or to nullopt when it is no longer a regular file. Repeated paths share one key.
QFuture<DiskTexts> MainWindowAssistant::ReadEntryFilesAsync() {
    QStringList paths;
    for (const AgentUndoEntry& entry : m_undoEntries) paths << entry.Path;
    return RunOnWorker<DiskTexts>([paths] {
               DiskTexts texts;
               for (const QString& path : paths)
                   texts[path] = QFileInfo(path).isFile() ? std::optional(ReadAssistantTextFile(path)) : std::nullopt;
               return texts;
           })
        .then([](const QFuture<WorkerResult<DiskTexts>>& done) { return TakeWorkerResult(done); });
}

// Returns the name of the first open tab whose text matches neither the disk nor the recorded
// text. The expected text is the disk text when the file exists, else OriginalContent. Example:
// the file is deleted on disk, its original is "a" and the tab holds "b", which is a conflict. If
// both are nullopt the tab is not checked. A key missing from diskTexts reads as nullopt.
std::optional<QString> MainWindowAssistant::FindConflict(const DiskTexts& diskTexts) {
    for (const AgentUndoEntry& entry : m_undoEntries) {
        const auto document = m_window->FindDocumentByPath(entry.Path);
        if (!document) continue;
        const std::optional<QString> expected =
            diskTexts.value(entry.Path) ? diskTexts.value(entry.Path) : entry.OriginalContent;
        if (expected && document->Text != ToEditorText(*expected)) return document->DisplayName;
    }
    return std::nullopt;
}

// On a conflict nothing changes, and the entries and buttons stay as they were. Otherwise every
// recorded tab that matches disk gets that text as its saved text, tabs of deleted files close,
// and the entries are dropped. The files on disk are left as the agent wrote them.
QFuture<void> MainWindowAssistant::AcceptAsync() {
    if (m_undoEntries.isEmpty()) return QtFuture::makeReadyFuture();
    return ReadEntryFilesAsync().then(
        UiThread(), WhileAlive(this, [this](const DiskTexts& disk) {
            if (const auto conflict = FindConflict(disk)) {
                m_window->SetStatus(QStringLiteral("Cannot accept while ") + *conflict +
                                    QStringLiteral(" has unsaved edits."));
                return;
            }
            if (m_undoButton) m_undoButton->setEnabled(false);
            if (m_acceptButton) m_acceptButton->setEnabled(false);
            // Counts entries, not distinct files, including entries whose file has no open tab.
            qsizetype count = 0;
            for (const AgentUndoEntry& entry : m_undoEntries) {
                if (const auto document = m_window->FindDocumentByPath(entry.Path)) {
                    const std::optional<QString> text = disk.value(entry.Path);
                    // The conflict check already returned for any tab that differs from an
                    // existing file. So past it, an open tab either belongs to a deleted file or
                    // matches the disk.
                    if (!text) {
                        MarkClean(*m_window, document);  // the agent deleted it: closing asks nothing
                        m_window->CloseDocumentAsync(document);
                    } else if (document->Text == ToEditorText(*text)) {
                        document->SavedText = document->Text;
                        MarkClean(*m_window, document);
                    }
                }
                ++count;
            }
            // Dropping the entries discards the old texts, so the changes can no longer be undone.
            // The buttons stay off, which matches the now empty list.
            m_undoEntries.clear();
            RefreshDocumentViews();
            m_window->SetStatus(QStringLiteral("Accepted ") + QString::number(count) +
                                QStringLiteral(" agent change(s)."));
        }));
}

// After the same conflict check, tabs of files the agent created are closed. A worker then writes
// back old texts and deletes created files. Finally the UI thread resets the restored tabs to the
// old texts as clean and drops the entries.
QFuture<void> MainWindowAssistant::UndoAsync() {
    if (m_undoEntries.isEmpty()) return QtFuture::makeReadyFuture();
    return ReadEntryFilesAsync()
        .then(UiThread(),
              WhileAlive(
                  this,
                  [this](const DiskTexts& disk) {
                      if (const auto conflict = FindConflict(disk)) {
                          m_window->SetStatus(QStringLiteral("Cannot undo while ") + *conflict +
                                              QStringLiteral(" has unsaved edits."));
                          return QtFuture::makeReadyFuture();
                      }
                      if (m_undoButton) m_undoButton->setEnabled(false);
                      if (m_acceptButton) m_acceptButton->setEnabled(false);
                      // The copy gives the worker and the final continuation their own list,
                      // independent of m_undoEntries.
                      const QList<AgentUndoEntry> entries = m_undoEntries;
                      // Tabs of files the agent created close before their files go.
                      for (qsizetype i = entries.size() - 1; i >= 0; --i) {
                          // Only entries without an old text, meaning files the agent created,
                          // have their tabs closed here. The others are reset after the disk
                          // writes.
                          if (entries[i].OriginalContent) continue;
                          if (const auto document = m_window->FindDocumentByPath(entries[i].Path)) {
                              MarkClean(*m_window, document);
                              m_window->CloseDocumentAsync(document);
                          }
                      }
                      // Latest first, so writes and deletions run in the reverse order of the recording.
                      return RunOnWorker<bool>([entries] {
                                 // Reverse order makes the oldest entry for a path win. Example: P
                                 // starts as "old", the agent deletes it and creates it again, so
                                 // the entries are P:"old" then P:nullopt. Reverse order deletes P
                                 // and then writes "old". Forward order would end with P deleted.
                                 for (qsizetype i = entries.size() - 1; i >= 0; --i) {
                                     const AgentUndoEntry& entry = entries[i];
                                     if (entry.OriginalContent) {
                                         WriteAssistantTextFile(entry.Path, *entry.OriginalContent);
                                     } else if (QFileInfo(entry.Path).isFile() && !QFile::remove(entry.Path)) {
                                         throw IOException(QStringLiteral("Could not delete '") + entry.Path +
                                                           QStringLiteral("'."));
                                     }
                                 }
                                 return true;
                             })
                          .then(UiThread(), WhileAlive(this, [this, entries](const QFuture<WorkerResult<bool>>& done) {
                                    // Rethrows a worker failure before any tab or entry is
                                    // touched.
                                    TakeWorkerResult(done);
                                    // Only files with an old text have their tabs reset. Each
                                    // editor text and its SavedText are set to the same editor
                                    // form, so the tab ends clean.
                                    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
                                        if (!entries[i].OriginalContent) continue;
                                        const auto document = m_window->FindDocumentByPath(entries[i].Path);
                                        if (!document) continue;
                                        const QString text = ToEditorText(*entries[i].OriginalContent);
                                        if (document->Editor) document->Editor->SetText(text);
                                        document->SavedText = text;
                                        MarkClean(*m_window, document);
                                    }
                                    m_undoEntries.clear();
                                    UpdateAssistantChangeButtons();
                                    RefreshDocumentViews();
                                    // Reports the number of entries, so a path recorded twice
                                    // counts twice.
                                    m_window->SetStatus(QStringLiteral("Undid ") + QString::number(entries.size()) +
                                                        QStringLiteral(" agent change(s)."));
                                }));
                  }))
        .unwrap();
}

}  // namespace ZavikBasic::Ide
