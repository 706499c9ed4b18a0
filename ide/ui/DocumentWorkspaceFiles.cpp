// Opening and saving documents: reads and writes run on pool threads, the documents and
// their widgets change on the UI thread afterwards.
#include "DocumentWorkspace.h"

#include "CodeEditor.h"
#include "ide/shell/ConfiguredSettings.h"
#include "OwnedContinuation.h"

#include "common/Paths.h"
#include "ide/shell/DocumentSizeLimit.h"
#include "ide/shell/TrailingWhitespace.h"

#include <QFileInfo>

#include <QTabWidget>

namespace ZavikBasic::Ide {

namespace {

// Whitespace counts as blank, so a path or name of only spaces is treated like an empty one; for
// example "  " is skipped when opening and sends a save to Save As.
bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

// Runs step(i) for every index in turn, each after the last one's future finished, then
// done(). Steps report their own failures; their futures never fail.
void RunInTurn(QObject* context, std::size_t count, std::function<QFuture<void>(std::size_t)> step,
               std::function<void()> done) {
    // The stepping function lives in a shared pointer so that the lambda can capture it and call
    // itself for the next index; the capture forms a reference cycle.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [context, count, step = std::move(step), done = std::move(done), next](std::size_t index) {
        // With a count of zero, done() runs at once, inside the call to RunInTurn.
        if (index >= count) {
            done();
            *next = nullptr;  // breaks the cycle
            return;
        }
        // The next index starts from the continuation of this step's future, on the UI thread and
        // with the context object, so steps never overlap and run in index order.
        step(index).then(UiThread(), WhileAlive(context, [next, index] { (*next)(index + 1); }));
    };
    (*next)(0);
}

// A file too large to edit is refused before it is read when its size tells, else after.
DocumentFileText ReadEditableDocumentFile(const QString& path) {
    // Refuses a file from its size before any bytes are read, so an oversized file is never loaded
    // into memory.
    CheckFileSizeForEditing(path);
    DocumentFileText read = ReadDocumentFile(path);
    // Checks again after the read, with the file name, its byte size and the decoded text, for
    // files whose size alone did not decide it.
    CheckTextForEditing(QFileInfo(path).fileName(), QFileInfo(path).size(), read.Text);
    return read;
}

}  // namespace

// The output pane gets the full message, while the status bar gets only a short summary.
void DocumentWorkspace::ReportOpenFailed(const QString& message) {
    AppendOutput(QStringLiteral("Open failed: ") + message);
    SetStatus(QStringLiteral("Open failed."));
}

DocumentWorkspace::DocumentPtr DocumentWorkspace::FindOpenFile(const DocumentFileText& read) const {
    // A read without a stamp cannot be matched to an open document, so the result is null and the
    // caller creates a new tab.
    return read.Stamp ? FindDocumentByFile(*read.Stamp) : nullptr;
}

void DocumentWorkspace::ReportOpened(const DocumentPtr& document) {
    AppendOutput(QStringLiteral("Opened ") + document->DisplayName + QStringLiteral("."));
    // Only a file that needed replacement bytes gets the second line; for example, 3 replaced
    // bytes yields "NAME is not valid UTF-8; saving it would replace 3 bytes."
    if (document->ReplacedBytes > 0)
        AppendOutput(document->DisplayName + QStringLiteral(" is not valid UTF-8; saving it would replace ") +
                     QString::number(document->ReplacedBytes) + QStringLiteral(" bytes."));
}

void DocumentWorkspace::ReportSaveFailed(const QString& message) {
    AppendOutput(QStringLiteral("Save failed: ") + message);
    SetStatus(QStringLiteral("Save failed."));
}

void DocumentWorkspace::RefreshAfterOpen(const DocumentPtr& last) {
    // Selects the last opened document first, so that the host refreshes below see it as the
    // current one.
    SelectDocument(last);
    Notify(m_host.RefreshNavigationLists);
    Notify(m_host.RefreshDocumentState);
}

// --- Opening ---

QFuture<DocumentWorkspace::DocumentPtr> DocumentWorkspace::OpenDocumentByPathAsync(const QString& path) {
    // A path that is already open is returned at once, with no read and no "Opened" message.
    if (const DocumentPtr open = FindDocumentByPath(path)) return QtFuture::makeReadyFuture(open);
    // The file is read on a pool thread, and the result is turned into a document on the UI
    // thread.
    return RunOnWorker<DocumentFileText>([path] { return ReadEditableDocumentFile(path); })
        .then(UiThread(), WhileAlive(this, [this, path](WorkerResult<DocumentFileText> read) -> DocumentPtr {
                  // Another open of the same file may have finished while this one read.
                  if (const DocumentPtr open = FindDocumentByPath(path)) return open;
                  // A failed read carries its error text in the result, which is reported; the
                  // future then yields null instead of failing.
                  if (!read.Value) {
                      ReportOpenFailed(read.Error);
                      return nullptr;
                  }
                  // The same file reached through another name, such as a link or the same device
                  // and inode, yields the existing document instead of a second tab.
                  if (const DocumentPtr same = FindOpenFile(*read.Value)) return same;
                  // Creating the tab can throw; the error is reported and null is returned, so
                  // callers only have to check for null.
                  try {
                      const DocumentPtr document = CreateDocumentTab(GetFileName(path), path, *read.Value);
                      ReportOpened(document);
                      return document;
                  } catch (...) {
                      ReportOpenFailed(ExceptionMessage(std::current_exception()));
                      return nullptr;
                  }
              }));
}

// Skips blank entries and turns each path into a full path, dropping any later entry that names
// the same file; for example, "a.bas", "./a.bas" and " " leave one path.
QFuture<void> DocumentWorkspace::OpenFilesAsync(const QStringList& filePaths) {
    QStringList paths;
    for (const QString& path : filePaths) {
        if (IsBlank(path)) continue;
        const QString fullPath = Paths::GetFullPath(path);
        const bool repeated = std::any_of(paths.begin(), paths.end(),
                                          [&](const QString& earlier) { return Paths::Equal(earlier, fullPath); });
        if (!repeated) paths << fullPath;
    }
    // Count includes documents that were already open, because OpenDocumentByPathAsync returns
    // those as well.
    struct Opened {
        qsizetype Count = 0;
        DocumentPtr Last;
    };
    auto opened = std::make_shared<Opened>();
    // The promise finishes only in done(), after every path has been tried in turn.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    RunInTurn(
        this, std::size_t(paths.size()),
        [this, paths, opened](std::size_t index) {
            // A failed open yields null after reporting itself, so this step's future never fails,
            // as RunInTurn requires.
            return OpenDocumentByPathAsync(paths[qsizetype(index)])
                .then(UiThread(), WhileAlive(this, [opened](DocumentPtr document) {
                          if (!document) return;
                          ++opened->Count;
                          opened->Last = document;
                      }));
        },
        [this, opened, promise] {
            // Nothing is refreshed or announced when no document came back, or when the last one
            // has no tab.
            if (opened->Count > 0 && opened->Last->Tab) {
                RefreshAfterOpen(opened->Last);
                Notify(m_host.UpdateProgramCommandState);
                // Count counts documents returned, so picking two paths where one fails still
                // gives "File opened."
                SetStatus(opened->Count == 1 ? QStringLiteral("File opened.") : QStringLiteral("Files opened."));
            }
            promise->finish();
        });
    return promise->future();
}

// A picked file with a local path goes through the same size checks as opening by path.
QFuture<WorkerResult<DocumentFileText>> DocumentWorkspace::ReadAllTextAsync(const PickedFile& file) {
    if (!IsBlank(file.LocalPath)) {
        const QString path = file.LocalPath;
        return RunOnWorker<DocumentFileText>([path] { return ReadEditableDocumentFile(path); });
    }
    const auto readAll = file.ReadAll;
    const QString name = file.Name;
    return RunOnWorker<DocumentFileText>([readAll, name] {
        // A picked file with neither a local path nor a reader cannot be read; the exception is
        // thrown on the pool thread.
        if (!readAll) throw IOException(QStringLiteral("The selected location cannot be read."));
        const QByteArray bytes = readAll();
        DocumentFileText read = DocumentTextFromBytes(bytes, name);
        // With no file to inspect, the byte count of what was read serves as the size for the
        // check.
        CheckTextForEditing(name, bytes.size(), read.Text);
        return read;
    });
}

QFuture<void> DocumentWorkspace::OpenFileCommandAsync() {
    // Without file dialogs, the command only reports and finishes at once, without showing a
    // dialog.
    if (!m_dialogs->CanShowFileDialogs()) {
        AppendOutput(QStringLiteral("Open is not available in this environment."));
        SetStatus(QStringLiteral("Open unavailable."));
        return QtFuture::makeReadyFuture();
    }
    const std::vector<PickedFile> picked = m_dialogs->ShowOpenFileDialog(DialogParent(), ComputeOpenRequest());
    if (picked.empty()) {
        SetStatus(QStringLiteral("Open canceled."));
        return QtFuture::makeReadyFuture();
    }
    auto last = std::make_shared<DocumentPtr>();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    RunInTurn(
        this, picked.size(),
        [this, picked, last](std::size_t index) -> QFuture<void> {
            const PickedFile& file = picked[index];
            // A picked file whose path is already open counts as opened, without being read.
            if (const DocumentPtr open = FindDocumentByPath(file.LocalPath)) {
                *last = open;
                return QtFuture::makeReadyFuture();
            }
            return ReadAllTextAsync(file).then(
                UiThread(), WhileAlive(this, [this, file, last](WorkerResult<DocumentFileText> read) {
                    if (!read.Value) {
                        ReportOpenFailed(read.Error);
                        return;
                    }
                    if (const DocumentPtr same = FindOpenFile(*read.Value)) {
                        *last = same;
                        return;
                    }
                    try {
                        // Falls back to the file name of the local path when the picker gave no
                        // name.
                        const QString name = IsBlank(file.Name) ? GetFileName(file.LocalPath) : file.Name;
                        *last = CreateDocumentTab(name, file.LocalPath, *read.Value);
                        ReportOpened(*last);
                    } catch (...) {
                        ReportOpenFailed(ExceptionMessage(std::current_exception()));
                    }
                }));
        },
        [this, last, promise, count = picked.size()] {
            // last stays null when every pick failed, so nothing is selected and no status is set.
            if (*last && (*last)->Tab) {
                RefreshAfterOpen(*last);
                SetStatus(count == 1 ? QStringLiteral("File opened.") : QStringLiteral("Files opened."));
            }
            promise->finish();
        });
    return promise->future();
}

QFuture<void> DocumentWorkspace::NavigateToLocationAsync(const QString& path, qint32 line, qint32 column) {
    // A blank path means the execution document, without opening anything.
    QFuture<DocumentPtr> found =
        IsBlank(path) ? QtFuture::makeReadyFuture(GetExecutionDocument()) : OpenDocumentByPathAsync(path);
    return found.then(UiThread(), WhileAlive(this, [this, line, column](DocumentPtr document) {
                          // A failed open or a document without an editor leaves the selection and
                          // caret unchanged.
                          if (!document || !document->Editor) return;
                          SelectDocument(document);
                          Notify(m_host.RefreshNavigationLists);
                          Notify(m_host.RefreshDocumentState);
                          GoToEditorLocation(document->Editor, line, column);
                      }));
}

void DocumentWorkspace::GoToEditorLocation(CodeEditor* editor, qint32 line, qint32 column) {
    editor->SetCaretLocation(std::max(1, line), std::max(1, column));
    editor->ensureCursorVisible();
    editor->setFocus();
}

// --- Saving ---

QFuture<bool> DocumentWorkspace::SaveDocumentAsync(const DocumentPtr& document) {
    // An untitled document has no path to write to, so it goes through the Save As dialog.
    if (IsBlank(document->FilePath)) return SaveCurrentDocumentAsAsync(document);
    return SaveToPathAsync(document, document->FilePath);
}

QFuture<bool> DocumentWorkspace::SaveToPathAsync(const DocumentPtr& document, const QString& path) {
    try {
        // oldKey is the full path of the file the document came from, or nothing when untitled; it
        // later decides the on-disk change check and whether breakpoints move.
        const std::optional<QString> oldKey =
            IsBlank(document->FilePath) ? std::nullopt : std::optional(Paths::GetFullPath(document->FilePath));
        // Asked before trimming, so a cancelled save leaves the editor text untouched.
        if (!ConfirmLossySave(document, path)) {
            SetStatus(QStringLiteral("Save canceled."));
            return QtFuture::makeReadyFuture(false);
        }
        // A document without an editor is written as empty text.
        const QString text = document->Editor ? document->Editor->Text() : QString();
        // The host's answer, when it gives one, overrides the configured preference.
        const bool trim = m_host.TrimTrailingSpacesOnSave ? m_host.TrimTrailingSpacesOnSave()
                                                          : GetConfiguredTrimTrailingSpacesOnSave();
        const QString written = trim ? TrimTrailingWhitespaceByLine(text) : text;
        // Putting the trimmed text into the editor keeps it equal to what is written, which lets
        // the save mark the editor clean afterwards.
        if (written != text && document->Editor) document->Editor->ReplaceText(written);  // one undo step

        return WriteToPathAsync(document, path, written, oldKey, false);
    } catch (...) {
        ReportSaveFailed(ExceptionMessage(std::current_exception()));
        return QtFuture::makeReadyFuture(false);
    }
}

bool DocumentWorkspace::ConfirmLossySave(const DocumentPtr& document, const QString& path) {
    // Only the file it was read from loses bytes; another file never held them.
    if (document->ReplacedBytes == 0 || IsBlank(document->FilePath) ||
        !Paths::Equal(Paths::GetFullPath(document->FilePath), Paths::GetFullPath(path)))
        return true;
    const SaveQuestion question{document->DisplayName +
                                    QStringLiteral(" is not valid UTF-8; saving it would replace ") +
                                    QString::number(document->ReplacedBytes) + QStringLiteral(" bytes. Save anyway?"),
                                QStringLiteral("Save anyway")};
    // False when the user declined, which cancels the save.
    return m_dialogs->ConfirmSave(DialogParent(), question);
}

namespace {

// What one attempt to write a document did: stopped because another program changed the
// file, or wrote it (the text with its endings and the file's new stamp).
struct WriteAttempt {
    // True when the write was skipped because the file on disk no longer matches the document's
    // stamp.
    bool ChangedOnDisk = false;
    // The text as written, with the document's line endings carried over.
    TextWithLineEndings File;
    // Empty when the file could not be stamped after writing.
    std::optional<DiskFileStamp> Stamp;
};

}  // namespace

QFuture<bool> DocumentWorkspace::WriteToPathAsync(const DocumentPtr& document, const QString& path,
                                                  const QString& written, const std::optional<QString>& oldKey,
                                                  bool overwriteChanged) {
    // The writer and the known file text are copied here, so the pool thread never reads the
    // document's members.
    const FileWriter writer = m_fileWriter;
    const TextWithLineEndings known = document->FileText;
    // Only the document's own file is compared with what it held; Save As asked already.
    const bool ownFile = oldKey && Paths::Equal(*oldKey, Paths::GetFullPath(path));
    // No stamp means no comparison; that is the case for another path and for a confirmed
    // overwrite.
    const std::optional<DiskFileStamp> stamp =
        ownFile && !overwriteChanged ? document->DiskStamp : std::optional<DiskFileStamp>();
    return RunOnWorker<WriteAttempt>([writer, path, written, known, stamp] {
               WriteAttempt attempt;
               // Keeps the line endings the file had when read, applied to the new text.
               attempt.File = CarryLineEndings(known, written);
               const QByteArray bytes = DocumentFileBytes(attempt.File);
               // A file changed by another program is left alone: the writer is not called, and
               // the UI thread asks first.
               if (stamp && IsChangedOnDisk(path, *stamp, bytes)) {
                   attempt.ChangedOnDisk = true;
                   return attempt;
               }
               // The writer raises on failure; the exception leaves the pool thread, so the result
               // has no value and the failure is reported.
               writer(path, attempt.File);
               try {
                   // The new stamp is what the next save compares against.
                   attempt.Stamp = StampFile(path, bytes);
               } catch (...) {
                   // Written; the next save then cannot compare and writes as before.
               }
               return attempt;
           })
        .then(UiThread(),
              WhileAlive(
                  this,
                  [this, document, path, written, oldKey](WorkerResult<WriteAttempt> write) -> QFuture<bool> {
                      if (!write.Value) {
                          ReportSaveFailed(write.Error);
                          return QtFuture::makeReadyFuture(false);
                      }
                      // On confirmation, the same write runs again with overwriteChanged set,
                      // which drops the stamp, so it cannot ask twice; its future is passed up
                      // through unwrap.
                      if (write.Value->ChangedOnDisk) {
                          const SaveQuestion question{
                              QStringLiteral("'") + document->DisplayName +
                                  QStringLiteral("' was changed by another program since it was opened. Overwrite it?"),
                              QStringLiteral("Overwrite")};
                          if (!m_dialogs->ConfirmSave(DialogParent(), question)) {
                              SetStatus(QStringLiteral("Save canceled."));
                              return QtFuture::makeReadyFuture(false);
                          }
                          return WriteToPathAsync(document, path, written, oldKey, true);
                      }
                      try {
                          // The document takes the written path and name, which also turns an
                          // untitled document or a Save As into one bound to the new file.
                          document->FilePath = path;
                          document->DisplayName = GetFileName(path);
                          document->SavedText = written;
                          document->FileText = write.Value->File;
                          document->DiskStamp = write.Value->Stamp;
                          document->ReplacedBytes = 0;  // what it holds now is UTF-8
                          // Typing during the write is not on disk: only the written text is clean.
                          if (document->Editor && document->Editor->Text() == written) document->Editor->MarkSaved();
                          // Stays dirty when there is no editor, or when the editor changed after
                          // the write.
                          document->IsDirty = !document->Editor || document->Editor->IsModified();
                          const QString newKey = Paths::GetFullPath(path);
                          // Save As to a different file carries the remembered breakpoints along;
                          // for example, lines {3, 7} kept under a.bas move to the full path of
                          // b.bas.
                          if (oldKey && !Paths::Equal(*oldKey, newKey)) {
                              const auto moved = m_persistedBreakpoints.find(*oldKey);
                              if (moved != m_persistedBreakpoints.end()) {
                                  // The lines are copied before the erase, because erasing
                                  // invalidates the iterator.
                                  std::set<qint32> lines = moved->second;
                                  m_persistedBreakpoints.erase(moved);
                                  m_persistedBreakpoints[newKey] = lines;
                              }
                          }
                          // Then records the document's current breakpoints under its new path.
                          PersistDocumentBreakpoints(document);
                          // A new path changes what the document's imports resolve to, and a
                          // new file may be what other documents import, also through others.
                          if (!oldKey || !Paths::Equal(*oldKey, newKey)) Notify(m_host.QueueAllDocumentAnalyses);
                          // The header shows the new name and the clean state.
                          if (document->Tab) UpdateDocumentTabHeader(document);
                          Notify(m_host.RefreshDocumentState);
                          AppendOutput(QStringLiteral("Saved ") + document->DisplayName + QStringLiteral("."));
                          SetStatus(QStringLiteral("Document saved."));
                          return QtFuture::makeReadyFuture(true);
                      } catch (...) {
                          ReportSaveFailed(ExceptionMessage(std::current_exception()));
                          return QtFuture::makeReadyFuture(false);
                      }
                  }))
        .unwrap();
}

QFuture<bool> DocumentWorkspace::SaveCurrentDocumentAsAsync(const DocumentPtr& document) {
    // Without file dialogs, Save As reports itself as unavailable and returns false.
    if (!m_dialogs->CanShowFileDialogs()) {
        AppendOutput(QStringLiteral("Save As is not available in this environment."));
        SetStatus(QStringLiteral("Save As unavailable."));
        return QtFuture::makeReadyFuture(false);
    }
    const std::optional<PickedFile> chosen = m_dialogs->ShowSaveFileDialog(
        DialogParent(), ComputeSaveAsRequest(document->DisplayName, IsCodeDocument(*document)));
    if (!chosen) {
        SetStatus(QStringLiteral("Save As canceled."));
        return QtFuture::makeReadyFuture(false);
    }
    // Only a local path can be written, so a pick without one fails without writing.
    if (IsBlank(chosen->LocalPath)) {
        AppendOutput(QStringLiteral("Save As failed: selected location is not a local file."));
        SetStatus(QStringLiteral("Save As failed."));
        return QtFuture::makeReadyFuture(false);
    }
    return SaveToPathAsync(document, chosen->LocalPath);
}

QFuture<void> DocumentWorkspace::SaveFileCommandAsync() {
    const DocumentPtr document = GetCurrentDocument();
    if (!document) return QtFuture::makeReadyFuture();
    // The command drops the bool because success and failure were already reported.
    return SaveDocumentAsync(document).then([](bool) {});
}

QFuture<void> DocumentWorkspace::SaveFileAsCommandAsync() {
    const DocumentPtr document = GetCurrentDocument();
    if (!document) return QtFuture::makeReadyFuture();
    return SaveCurrentDocumentAsAsync(document).then([](bool) {});
}

}  // namespace ZavikBasic::Ide
