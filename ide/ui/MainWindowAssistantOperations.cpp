/*
 * Carries out the agent's tool requests against the main window: reading, searching, replacing,
 * creating and opening files, running commands, reading help and IDE actions. The requests are
 * made from a thread other than the UI thread. Every look at the window, its tabs or the
 * assistant's undo list goes through OnUi, which runs it on the UI thread and waits. Futures the
 * window completes are waited out with Await, and both raise once the window is gone. BeginTurn
 * and EndTurn bracket a turn by storing its workspace root and cancellation under m_mutex. File
 * changes refuse a file whose tab differs from disk, record the earlier text as an undo entry
 * before writing, and then show the written text in its tab.
 */
#include "MainWindowAssistantOperations.h"

#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "MainWindow.h"
#include "MainWindowAssistant.h"
#include "common/Errors.h"
#include "ide/assistant/AssistantWorkspaceFiles.h"
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/help/HelpFolder.h"
#include "ide/shell/DocumentTextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace ZavikBasic::Ide {

using namespace Assistant;

namespace {

// Runs the action on the window's thread and waits for it; raises what it raises. A
// window that is gone answers with an error instead of leaving the caller waiting. The
// window is looked at on its own thread only: a worker that checked it could otherwise
// use it while the UI thread destroys it.
template <class F>
auto OnUi(const QPointer<MainWindow>& window, F action) -> decltype(action()) {
    using T = decltype(action());
    // One factory for the error thrown when there is no application or window to run on.
    const auto closed = [] { return InvalidOperationException(QStringLiteral("The IDE window was closed.")); };
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) throw closed();
    // On the UI thread the action runs inline. Queuing it and then waiting would block forever,
    // because the queued call could only run after this one returns.
    if (QThread::currentThread() == application->thread()) {
        if (!window) throw closed();
        return action();
    }
    // T cannot be void, because std::optional<void> is ill-formed, so callers with nothing to
    // return give back a bool. The block is shared through a shared_ptr so the queued lambda still
    // has it if the waiter throws first.
    struct Call {
        std::mutex Lock;
        std::condition_variable Ran;
        bool HasRun = false;
        std::optional<T> Result;
        std::exception_ptr Error;
    };
    auto call = std::make_shared<Call>();
    // The action is used only while the window exists, and this thread waits that long.
    QMetaObject::invokeMethod(
        application,
        [window, call, &action] {
            // When the window is gone, the lambda records nothing. The waiter notices through its
            // own check in the loop below.
            if (!window) return;
            std::optional<T> result;
            std::exception_ptr error;
            try {
                result.emplace(action());
            } catch (...) {
                error = std::current_exception();
            }
            // Setting HasRun under the lock means the waiter cannot check it and then miss the
            // notification.
            std::lock_guard lock(call->Lock);
            call->Result = std::move(result);
            call->Error = error;
            call->HasRun = true;
            call->Ran.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->Lock);
    // Waits in 5 ms slices instead of waiting for the notification alone. A window destroyed
    // before the action ran never notifies, and the check on each pass turns that into an error.
    while (!call->HasRun) {
        if (!window) throw closed();
        call->Ran.wait_for(lock, std::chrono::milliseconds(5));
    }
    // An exception from the action is raised again on the calling thread.
    if (call->Error) std::rethrow_exception(call->Error);
    return std::move(*call->Result);
}

// Waits on a worker for a future that the UI thread completes.
template <class T>
T Await(const QPointer<MainWindow>& window, QFuture<T> future) {
    // Polls every 5 ms rather than blocking. Calling this on the UI thread would hang, since that
    // thread is the one that must finish the future.
    while (!future.isFinished()) {
        if (!window) throw InvalidOperationException(QStringLiteral("The IDE window was closed."));
        QThread::msleep(5);
    }
    return future.result();
}

// Returned to the agent as a tool result rather than thrown, so the turn goes on.
QString UnsavedChanges(const DocumentTab& document) {
    return QStringLiteral("Could not change ") + document.DisplayName +
           QStringLiteral(" because its editor tab has unsaved changes.");
}

}  // namespace

MainWindowAssistantOperations::MainWindowAssistantOperations(MainWindow* window, MainWindowAssistant* assistant,
                                                             std::shared_ptr<AssistantShellCommands> commands)
    : m_window(window), m_assistant(assistant), m_commands(std::move(commands)) {}

// Later calls from this turn use this root and token without asking the UI thread.
void MainWindowAssistantOperations::BeginTurn(const QString& workspaceRoot, CancellationToken cancellation) {
    std::lock_guard lock(m_mutex);
    m_turnRoot = workspaceRoot;
    m_turnCancellation = std::move(cancellation);
}

void MainWindowAssistantOperations::EndTurn() {
    std::lock_guard lock(m_mutex);
    m_turnRoot.reset();
    m_turnCancellation = {};
}

// The lock is released before OnUi, so the mutex is never held while waiting on the UI thread.
QString MainWindowAssistantOperations::WorkspaceRoot() {
    {
        std::lock_guard lock(m_mutex);
        if (m_turnRoot) return *m_turnRoot;
    }
    // Outside a turn the root comes from the assistant. Without one it falls back to the current
    // directory.
    return OnUi(m_window,
                [this] { return m_assistant ? m_assistant->GetAssistantWorkspaceRoot() : QDir::currentPath(); });
}

QString MainWindowAssistantOperations::Resolve(const QString& path) {
    return ResolveWorkspacePath(WorkspaceRoot(), path);
}

// A missing file is reported as text for the agent instead of being raised.
QString MainWindowAssistantOperations::ReadFile(const QString& path) {
    const QString resolved = Resolve(path);
    if (!QFileInfo(resolved).isFile()) return QStringLiteral("File not found: ") + resolved;
    return ReadAssistantTextFile(resolved);
}

QStringList MainWindowAssistantOperations::SearchWorkspace(const QString& includePattern, const QString& query) {
    return SearchWorkspaceFiles(WorkspaceRoot(), includePattern, query);
}

QString MainWindowAssistantOperations::ReplaceInFile(const QString& path, const QString& oldText,
                                                     const QString& newText) {
    const QString resolved = Resolve(path);
    if (!QFileInfo(resolved).isFile()) return QStringLiteral("File not found: ") + resolved;
    const QString fileText = ReadAssistantTextFile(resolved);
    // A tab whose text differs from the editor form of the file holds unsaved edits, and the call
    // is refused. A file with no open tab passes.
    const std::optional<QString> refused = OnUi(m_window, [&]() -> std::optional<QString> {
        const auto document = m_window->FindDocumentByPath(resolved);
        if (document && document->Text != ToEditorText(fileText)) return UnsavedChanges(*document);
        return std::nullopt;
    });
    if (refused) return *refused;
    // No undo entry is recorded when nothing would change.
    if (CountOccurrences(fileText, oldText) == 0) return QStringLiteral("No replacements were made.");
    // The snapshot comes first and stays even when the write then fails.
    OnUi(m_window, [&] {
        if (m_assistant && !m_assistant->HasUndoEntry(resolved))
            m_assistant->AgentUndoEntries().append({resolved, fileText});
        return true;
    });
    QString result;
    try {
        result = ReplaceUnchecked(resolved, fileText, oldText, newText);
    } catch (...) {
        // The entry was already recorded, so the buttons are brought up to date before the error
        // is raised again.
        OnUi(m_window, [&] { return m_assistant ? (m_assistant->UpdateAssistantChangeButtons(), true) : false; });
        throw;
    }
    OnUi(m_window, [&] { return m_assistant ? (m_assistant->UpdateAssistantChangeButtons(), true) : false; });
    return result;
}

// Counts the matches before replacing all of them, case-sensitively. Example: the text "a-a" with
// old "a" and new "b" reports 2 and writes "b-b". The file is opened when no tab has it. If
// opening fails the tab is not updated, but the replacement is still reported.
QString MainWindowAssistantOperations::ReplaceUnchecked(const QString& resolved, const QString& fileText,
                                                        const QString& oldText, const QString& newText) {
    const qsizetype count = CountOccurrences(fileText, oldText);
    QString changed = fileText;
    changed.replace(oldText, newText, Qt::CaseSensitive);
    WriteAssistantTextFile(resolved, changed);
    // The lookup, the open request and the display are separate OnUi calls. Awaiting the open
    // future inside an OnUi action would block the UI thread waiting on itself.
    auto document = OnUi(m_window, [&] { return m_window->FindDocumentByPath(resolved); });
    if (!document)
        document = Await(m_window, OnUi(m_window, [&] { return m_window->OpenDocumentByPathAsync(resolved); }));
    if (document)
        OnUi(m_window, [&] { return m_assistant ? (m_assistant->ShowAgentChange(document, changed), true) : false; });
    return QStringLiteral("Replaced ") + QString::number(count) + QStringLiteral(" occurrence(s) in ") + resolved +
           QStringLiteral(".");
}

QString MainWindowAssistantOperations::CreateFile(const QString& path, const QString& content) {
    const QString resolved = Resolve(path);
    const QString folder = QFileInfo(resolved).path();
    // An empty folder part is skipped. A folder that cannot be made raises instead of returning a
    // message.
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        throw IOException(QStringLiteral("Could not create the folder '") + folder + QStringLiteral("'."));
    const bool exists = QFileInfo(resolved).isFile();
    const std::optional<QString> existing = exists ? std::optional(ReadAssistantTextFile(resolved)) : std::nullopt;
    // The refusal check and the undo recording run in one UI-thread call, so nothing on that
    // thread runs between them.
    const std::optional<QString> refused = OnUi(m_window, [&]() -> std::optional<QString> {
        const auto document = m_window->FindDocumentByPath(resolved);
        if (existing && document && document->Text != ToEditorText(*existing)) return UnsavedChanges(*document);
        // Without the assistant, the file is still written but no undo entry is kept.
        if (!m_assistant) return std::nullopt;
        // A file that is not there gets its own entry: a file the agent deleted and made
        // again then goes back to its oldest text on undo.
        if (!existing)
            m_assistant->AgentUndoEntries().append({resolved, std::nullopt});
        else if (!m_assistant->HasUndoEntry(resolved))
            m_assistant->AgentUndoEntries().append({resolved, existing});
        m_assistant->UpdateAssistantChangeButtons();
        return std::nullopt;
    });
    if (refused) return *refused;
    WriteAssistantTextFile(resolved, content);
    auto document = OnUi(m_window, [&] { return m_window->FindDocumentByPath(resolved); });
    if (!document)
        document = Await(m_window, OnUi(m_window, [&] { return m_window->OpenDocumentByPathAsync(resolved); }));
    // The file stays written even though no tab shows it.
    if (!document)
        return QStringLiteral("Created ") + resolved + QStringLiteral(" but could not open it in the editor.");
    // ShowAgentChange leaves the tab selected and dirty, so the new file counts as pending.
    return OnUi(m_window, [&] {
        if (m_assistant) m_assistant->ShowAgentChange(document, content);
        return QStringLiteral("Created and opened ") + document->DisplayName + QStringLiteral(" in the editor.");
    });
}

// Opens and selects the file without ShowAgentChange, so its tab is not marked dirty and no undo
// entry is made.
QString MainWindowAssistantOperations::OpenFile(const QString& path) {
    const QString resolved = Resolve(path);
    const auto document = Await(m_window, OnUi(m_window, [&] { return m_window->OpenDocumentByPathAsync(resolved); }));
    if (!document) return QStringLiteral("Failed to open file: ") + resolved;
    return OnUi(m_window, [&] {
        m_window->Documents().Tabs()->setCurrentWidget(document->Tab);
        m_window->RefreshNavigationLists();
        m_window->RefreshDocumentState();
        return QStringLiteral("Opened ") + document->DisplayName + QStringLiteral(" in the editor.");
    });
}

// The token is copied under the lock, and the command runs with the lock released. EndTurn can
// therefore proceed while a command runs.
QString MainWindowAssistantOperations::RunCommand(const QString& commandLine) {
    CancellationToken cancellation;
    {
        std::lock_guard lock(m_mutex);
        cancellation = m_turnCancellation;
    }
    return m_commands->Run(WorkspaceRoot(), commandLine, cancellation);
}

// Returns nullopt when no document is current. A document without a file path is named by its
// display name.
std::optional<QString> MainWindowAssistantOperations::GetEditorContext() {
    return OnUi(m_window, [this]() -> std::optional<QString> {
        const auto document = m_window->GetCurrentDocument();
        if (!document) return std::nullopt;
        const QString text = document->Editor ? document->Editor->Text() : QString();
        return FormatEditorContext(document->FilePath.isEmpty() ? document->DisplayName : document->FilePath, text);
    });
}

QString MainWindowAssistantOperations::ReadHelp(const QString& topic) {
    return ReadAssistantHelp(MainWindow::GetHelpFolder().Root(), topic);
}

// check_syntax and set_main_file are handled here because they wait, one on the analysis and one
// on Await. Waiting inside OnUi would block the UI thread. Every other action runs in a single
// UI-thread call.
QString MainWindowAssistantOperations::IdeAction(const QString& action, const QString& argument) {
    if (action == QStringLiteral("check_syntax")) return CheckSyntax();
    if (action == QStringLiteral("set_main_file")) {
        if (argument.trimmed().isEmpty()) return QStringLiteral("A file path is required for set_main_file.");
        const QString resolved = Resolve(argument);
        const auto document =
            Await(m_window, OnUi(m_window, [&] { return m_window->OpenDocumentByPathAsync(resolved); }));
        if (!document) return QStringLiteral("Could not open file: ") + resolved;
        return OnUi(m_window, [&] {
            // ToggleMainDocument is called only when the document is not already the main one.
            if (m_window->MainDocument() != document) m_window->ToggleMainDocument(document);
            return QStringLiteral("Main file set to ") + document->DisplayName + QStringLiteral(".");
        });
    }
    return OnUi(m_window, [&] { return IdeActionOnUi(action, argument); });
}

// The click handlers run on the UI thread. The argument is not used by any of these actions, and
// an unknown action comes back as a message.
QString MainWindowAssistantOperations::IdeActionOnUi(const QString& action, const QString&) {
    if (action == QStringLiteral("run_program")) {
        m_window->RunProgram_Click();
        return QStringLiteral("Run command issued.");
    }
    if (action == QStringLiteral("debug_program")) {
        m_window->DebugProgram_Click();
        return QStringLiteral("Debug command issued.");
    }
    if (action == QStringLiteral("stop_program")) {
        m_window->StopProgram_Click();
        return QStringLiteral("Stop command issued.");
    }
    return QStringLiteral("Unknown IDE action: ") + action;
}

// Gathers the inputs in one UI-thread call. The analysis then runs on the calling thread, using
// copies. Every open editor with a file path supplies its current text as an override, so unsaved
// edits are analysed instead of the disk text.
QString MainWindowAssistantOperations::CheckSyntax() {
    struct Input {
        QString Text, Path, Root;
        Compiler::SourceOverrides Overrides;
    };
    const std::optional<Input> input = OnUi(m_window, [this]() -> std::optional<Input> {
        const auto document = m_window->GetExecutionDocument();
        if (!document) return std::nullopt;
        Input in;
        for (const auto& open : m_window->Documents().Documents())
            if (!open->FilePath.trimmed().isEmpty() && open->Editor)
                in.Overrides.emplace_back(open->FilePath, open->Editor->Text());
        // Editor text is preferred; a document without an editor falls back to its stored Text.
        in.Text = document->Editor ? document->Editor->Text() : document->Text;
        in.Path = document->FilePath;
        const auto main = m_window->MainDocument();
        // Example: the main file is a.bas and the execution document is b.bas, so the root is
        // a.bas. With no main file, or one without a path, the root is b.bas.
        in.Root = main && !main->FilePath.trimmed().isEmpty() ? main->FilePath : in.Path;
        return in;
    });
    if (!input) return QStringLiteral("No document is open to check.");
    const EditorAnalysis analysis =
        EditorAnalysisBuilder::Analyze(input->Text, input->Path, input->Root, &input->Overrides);
    // Only schedules the navigation refresh. The analysis result itself is not handed to the
    // window here.
    OnUi(m_window, [this] {
        m_window->ScheduleNavigationListsRefresh();
        return true;
    });
    QStringList lines;
    for (const EditorDiagnostic& diagnostic : *analysis.Diagnostics)
        lines << QStringLiteral("Line ") + QString::number(diagnostic.LineNumber) + QStringLiteral(": ") +
                     diagnostic.Message;
    // No diagnostics gives the pass message. Otherwise each diagnostic becomes one "Line N:
    // message" line, joined with newlines.
    if (lines.isEmpty()) return QStringLiteral("Syntax check passed \u2014 no diagnostics reported.");
    return lines.join(u'\n');
}

}  // namespace ZavikBasic::Ide
