// Running the program: saving before a run, the build on a worker, the launch in the
// program's folder, its output lines, its exit, Stop, and the program commands' state.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "OutputPaneFeed.h"
#include "OwnedContinuation.h"
#include "WorkerTask.h"
#include "compiler/codegen/NativeExecutableBuilder.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"
#include "ide/debug/DebugPipeName.h"
#include "ide/debug/NativeDebugSession.h"
#include "ide/debug/ProgramCommandState.h"
#include "ide/debug/ProgramProcess.h"
#include "ide/shell/App.h"
#include "ide/shell/UserPreferences.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QPromise>
#include <QPushButton>

namespace ZavikBasic::Ide {

namespace {

using Compiler::BuildMode;
using Compiler::NativeExecutableBuilder;
using Compiler::StringWriter;
using Compiler::ZavikBasicBuildPipeline;
using Compiler::ZavikBasicBuildResult;

// True for empty text and for text that is only whitespace; used for paths, executable names and
// the build log.
bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

// Removes trailing whitespace only and keeps leading indentation: e.g. "  x \n" gives "  x".
QString TrimEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

// Carries the build result and its captured log together from the worker back to the UI thread.
struct BuildOutcome {
    ZavikBasicBuildResult Result;
    QString Log;
};

// The process is released on the event loop, never inside one of its own handlers; one
// still running is killed with its group first. Once the application is closing no event
// loop will run again, and Qt may be discarding its queued events (under their lock): the
// process then stays, to end with this one, rather than be queued for a deletion.
std::shared_ptr<ProgramProcess> MakeProcess(const QString& executablePath) {
    return std::shared_ptr<ProgramProcess>(new ProgramProcess(executablePath), [](ProgramProcess* process) {
        // The handler and output are detached before the kill, so the exit that follows reaches
        // neither the window nor the output feed.
        process->SetExitHandler(nullptr);
        process->DetachOutput();
        if (!process->HasExited()) process->KillTreeAsync();
        if (!QCoreApplication::closingDown()) process->deleteLater();
    });
}

}  // namespace

void MainWindow::RunProgram_Click() {
    // Run and Debug share RunProgramAsync; the command guard receives the returned future, so an
    // error stored in it is handled there.
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return RunProgramAsync(false); }));
}

void MainWindow::DebugProgram_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return RunProgramAsync(true); }));
}

void MainWindow::StopProgram_Click() {
    // With no running process, Stop completes at once and does nothing.
    RunUiGuardedAsync(std::function<QFuture<void>()>(
        [this] { return m_runningProcess ? StopProgramAsync(m_runningProcess) : QtFuture::makeReadyFuture(); }));
}

QFuture<void> MainWindow::RunProgramAsync(bool debug) {
    // A new Run or Debug is ignored while a build is under way or a program runs.
    if (m_isBuilding || m_runningProcess) return QtFuture::makeReadyFuture();
    const std::shared_ptr<DocumentTab> document = GetExecutionDocument();
    if (!document) return QtFuture::makeReadyFuture();
    const QString command = debug ? QStringLiteral("Debug") : QStringLiteral("Run");

    // Set before the first asynchronous step, so the command state is refreshed with the build
    // flag already on and a second click meanwhile returns at the check above.
    m_isBuilding = true;
    UpdateProgramCommandState();
    m_outputFeed->Clear();
    ScrollOutputToBottom();

    // Whatever happens the command ends here. Debug reports its own errors; Run's go to
    // the command guard through the returned future.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // The single way the command ends: it clears the build flag, refreshes the commands and
    // settles done. Each path below ends by calling it.
    const auto finish = [this, done, debug](std::exception_ptr error) {
        m_isBuilding = false;
        UpdateProgramCommandState();
        if (error && debug) {
            AppendOutput(ExceptionMessage(error));
            SetStatus(QStringLiteral("Debug failed."));
        } else if (error) {
            done->setException(error);
        }
        done->finish();
    };
    try {
        // The chain is save, then build, then launch. Each step continues on the UI thread and
        // only while the window lives.
        SaveDocumentsForRunAsync(document).then(
            UiThread(), WhileAlive(this, [this, document, command, debug, finish](QFuture<bool> saved) {
                try {
                    // result() rethrows an exception raised by a save; the catch below hands it to
                    // finish.
                    if (!saved.result()) {
                        AppendOutput(command + QStringLiteral(" canceled."));
                        SetStatus(command + QStringLiteral(" canceled."));
                        finish(nullptr);
                        return;
                    }
                    // A document with no path cannot be built. For example, with SaveOnRun off a
                    // clean, never-saved document reaches this branch.
                    if (IsBlank(document->FilePath)) {
                        AppendOutput(command +
                                     QStringLiteral(" failed: current document must be saved before it can be built."));
                        SetStatus(command + QStringLiteral(" failed."));
                        finish(nullptr);
                        return;
                    }
                    SetStatus(QStringLiteral("Building..."));
                    AppendOutput(QStringLiteral("Build started for ") + document->DisplayName + QStringLiteral("."));
                    BuildAndLaunchAsync(document->FilePath, debug)
                        .then(UiThread(), WhileAlive(this, [finish](QFuture<void> built) {
                                  try {
                                      // Rethrows a build or launch error, so it reaches finish as
                                      // the command's error.
                                      built.waitForFinished();
                                      finish(nullptr);
                                  } catch (...) {
                                      finish(std::current_exception());
                                  }
                              }));
                } catch (...) {
                    finish(std::current_exception());
                }
            }));
    } catch (...) {
        finish(std::current_exception());
    }
    return done->future();
}

QFuture<void> MainWindow::BuildAndLaunchAsync(const QString& sourceFile, bool debug) {
    // Uses the builder set on the window if there is one, otherwise the default builder.
    const NativeExecutableBuilder* builder =
        m_executableBuilder ? m_executableBuilder : &NativeExecutableBuilder::Default;
    const BuildMode mode = debug ? BuildMode::Debug : BuildMode::Run;
    // The build runs off the UI thread; the lambda captures the path, the builder pointer and the
    // mode by value, and the log is gathered in a StringWriter.
    return RunOnWorker<BuildOutcome>([sourceFile, builder, mode] {
               StringWriter log;
               ZavikBasicBuildResult result = ZavikBasicBuildPipeline::Build(sourceFile, &log, builder, true, mode);
               return BuildOutcome{std::move(result), log.ToString()};
           })
        .then(UiThread(),
              WhileAlive(
                  this,
                  [this, debug](WorkerResult<BuildOutcome> outcome) -> QFuture<void> {
                      // A worker failure becomes an exception; through unwrap it reaches
                      // RunProgramAsync and its finish.
                      if (!outcome.Value) throw InvalidOperationException(outcome.Error);
                      // Trailing blank lines are cut from the log, and an empty log prints
                      // nothing.
                      const QString log = TrimEnd(outcome.Value->Log);
                      if (!IsBlank(log)) AppendOutput(log);
                      const ZavikBasicBuildResult& result = outcome.Value->Result;
                      const QString command = debug ? QStringLiteral("Debug") : QStringLiteral("Run");
                      if (result.Succeeded) {
                          // A success without an executable is reported in the output, yet the
                          // future completes normally, so the guard sees no error.
                          const QString executable = result.ExecutableFile.value_or(QString());
                          if (IsBlank(executable)) {
                              AppendOutput(command +
                                           QStringLiteral(" failed: build completed without producing an executable."));
                              SetStatus(command + QStringLiteral(" failed."));
                          } else {
                              LaunchProgram(executable, debug);
                          }
                          return QtFuture::makeReadyFuture();
                      }
                      // A failure with a file and a line above 0 moves the editor there. The
                      // navigation future joins the chain through unwrap, so finish runs only
                      // after it. A line of 0 or a blank file name only sets the status.
                      SetStatus(QStringLiteral("Build failed."));
                      const auto& failure = result.Failure;
                      if (failure && failure->LineNumber > 0 && failure->FileName && !IsBlank(*failure->FileName))
                          return NavigateToLocationAsync(*failure->FileName, failure->LineNumber,
                                                         failure->ColumnNumber);
                      return QtFuture::makeReadyFuture();
                  }))
        .unwrap();
}

// Resolves true to go on with the build, false when a save was refused or canceled.
QFuture<bool> MainWindow::SaveDocumentsForRunAsync(const std::shared_ptr<DocumentTab>& document) {
    bool saveOnRun = true;  // without preferences
    if (const App* app = App::Current()) saveOnRun = app->Preferences().SaveOnRun;
    // With SaveOnRun off, only the target document is saved, and only if it is dirty.
    if (!saveOnRun) return document->IsDirty ? SaveDocumentAsync(document) : QtFuture::makeReadyFuture(true);

    // Every unsaved document in tab order; the first refused save ends the run.
    auto pending = std::make_shared<std::vector<std::shared_ptr<DocumentTab>>>();
    // The dirty documents are taken now; a document that becomes dirty during the saves is not
    // included.
    for (const auto& open : m_documentWorkspace->Documents())
        if (open->IsDirty) pending->push_back(open);
    auto result = std::make_shared<QPromise<bool>>();
    result->start();
    // Saves run one after another: each save's continuation calls next(index + 1). For example,
    // with 3 dirty documents the indexes go 0, 1, 2, and index 3 resolves true.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [this, pending, result, next](std::size_t index) {
        if (index >= pending->size()) {
            result->addResult(true);
            result->finish();
            *next = nullptr;  // ends the cycle of the function holding itself
            return;
        }
        const auto& open = (*pending)[index];
        QFuture<bool> saved =
            IsBlank(open->FilePath) ? SaveCurrentDocumentAsAsync(open) : SaveToPathAsync(open, open->FilePath);
        saved.then(UiThread(), WhileAlive(this, [result, next, index](QFuture<bool> finished) {
                       try {
                           if (finished.result()) {
                               (*next)(index + 1);
                               return;
                           }
                           // The first refused save resolves false, and the remaining documents
                           // are not saved.
                           result->addResult(false);
                       } catch (...) {
                           // A save's exception is stored in the promise; saved.result() in
                           // RunProgramAsync rethrows it into finish.
                           result->setException(std::current_exception());
                       }
                       result->finish();
                       *next = nullptr;
                   }));
    };
    (*next)(0);
    return result->future();
}

// In debug, the session is made before the process so that its pipe name can go into the child's
// environment, and the wait for its connection starts before the launch.
void MainWindow::LaunchProgram(const QString& executablePath, bool debug) {
    std::shared_ptr<ProgramProcess> process;
    try {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QFuture<void> connectionWait;
        if (debug) {
            // Debug state from an earlier session is cleared before the new session is set.
            ClearDebugState();
            auto session = std::make_shared<NativeDebugSession>(CreateDebugPipeName());
            m_debugSession = session;
            ConnectDebugSession(session);
            environment.insert(QStringLiteral("ZAVIKBASIC_DEBUG_PIPE"), session->PipeName());
            connectionWait = session->WaitForConnectionAsync();
            // Runs after m_debugSession is set, so every editor becomes read-only.
            UpdateEditorReadOnlyState();
        }
        process = MakeProcess(executablePath);
        const std::weak_ptr<ProgramProcess> weak = process;
        // The handler holds the process weakly, so it does not keep the process alive; once the
        // last owner lets go, lock yields null and RunningProcess_Exited ignores the call.
        process->SetExitHandler([this, weak] { RunningProcess_Exited(weak.lock()); });
        // The output handlers are in place before Start.
        AttachProcessOutputHandlers(*process);
        m_outputFeed->Flush();  // what waits now came before the launch
        process->Start(environment);
        // Recorded only once Start has returned; if anything throws, the catch below resets it.
        m_runningProcess = process;
        // The program may print before this line: its lines go after it.
        m_outputFeed->AppendAhead(QStringLiteral("Launched ") + process->ExecutableName() +
                                  (debug ? QStringLiteral(" under debugger.") : QStringLiteral(".")));
        SetStatus(debug ? QStringLiteral("Debugger attached.") : QStringLiteral("Program running."));
        UpdateProgramCommandState();
        if (debug) ObserveDebugConnectionAsync(connectionWait, process);
    } catch (...) {
        // The handlers are removed and the window's reference is dropped, so the local reference
        // is the last one; its deleter then runs when this scope ends.
        if (process) {
            DetachProcessOutputHandlers(*process);
            process->SetExitHandler(nullptr);
            if (m_runningProcess == process) m_runningProcess.reset();
        }
        AppendOutput(QStringLiteral("Launch failed: ") + ExceptionMessage(std::current_exception()));
        SetStatus(QStringLiteral("Launch failed."));
        // Disposes any session made above, so a failed debug launch leaves no session behind.
        DisposeDebugSessionAsync();
    }
}

void MainWindow::AttachProcessOutputHandlers(ProgramProcess& process) {
    // Lines are split, cut and queued off this thread; the pane takes them once a frame.
    process.AttachOutput(m_outputFeed->Queue(), [this] { m_outputFeed->ProgramOutputAvailable(); });
}

void MainWindow::DetachProcessOutputHandlers(ProgramProcess& process) { process.DetachOutput(); }

void MainWindow::RunningProcess_Exited(const std::shared_ptr<ProgramProcess>& process) {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this, process]() -> QFuture<void> {
        // An exit counts only for the current process. Stop has already cleared m_runningProcess,
        // so an exit after Stop is ignored here.
        if (!process || m_runningProcess != process) return QtFuture::makeReadyFuture();
        m_runningProcess.reset();
        const QString name = process->ExecutableName();
        DetachProcessOutputHandlers(*process);
        process->SetExitHandler(nullptr);
        return DisposeDebugSessionAsync().then(
            UiThread(), WhileAlive(this, [this, name](QFuture<void> disposed) {
                ClearDebugState();
                AppendOutput(name + QStringLiteral(" exited."));
                SetStatus(QStringLiteral("Program exited."));
                UpdateProgramCommandState();
                disposed.waitForFinished();  // a failed disposal goes on to the guard
            }));
    }));
}

QFuture<void> MainWindow::StopProgramAsync(std::shared_ptr<ProgramProcess> process) {
    // Stop acts only on the current process. Clearing m_runningProcess first makes a repeated
    // Stop, and the exit path, return early.
    if (!process || m_runningProcess != process) return QtFuture::makeReadyFuture();
    m_runningProcess.reset();
    process->SetExitHandler(nullptr);
    // The continuations below run only while the window lives, and so while it keeps the
    // process: they use it by address.
    m_stoppingProcesses.push_back(process);
    ProgramProcess* const stopping = process.get();
    // From here only m_stoppingProcesses owns the process; erasing it in finally drops that
    // reference and runs the deleter if it was the last.
    process.reset();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Runs once on each path below: it removes the output handlers, releases the kept process,
    // clears debug state and settles done.
    const auto finally = [this, stopping, done] {
        DetachProcessOutputHandlers(*stopping);
        std::erase_if(m_stoppingProcesses, [stopping](const auto& kept) { return kept.get() == stopping; });
        ClearDebugState();
        UpdateProgramCommandState();
        done->finish();
    };
    const auto failed = [this](std::exception_ptr error) {
        AppendOutput(QStringLiteral("Stop failed: ") + ExceptionMessage(error));
        SetStatus(QStringLiteral("Stop failed."));
    };
    try {
        // The kill's own outcome is not examined; the message and the session disposal follow once
        // the kill completes.
        stopping->KillTreeAsync().then(
            UiThread(), WhileAlive(this, [this, stopping, finally, failed](QFuture<void>) {
                try {
                    AppendOutput(QStringLiteral("Stopped ") + stopping->ExecutableName() + QStringLiteral("."));
                    SetStatus(QStringLiteral("Program stopped."));
                    DisposeDebugSessionAsync().then(UiThread(),
                                                    WhileAlive(this, [finally, failed](QFuture<void> disposed) {
                                                        try {
                                                            disposed.waitForFinished();
                                                        } catch (...) {
                                                            failed(std::current_exception());
                                                        } finally();
                                                    }));
                } catch (...) {
                    failed(std::current_exception());
                    finally();
                }
            }));
    } catch (...) {
        failed(std::current_exception());
        finally();
    }
    return done->future();
}

// Paused only while a debug session exists and reports itself paused.
bool MainWindow::IsDebugSessionPaused() const { return m_debugSession && m_debugSession->IsPaused(); }

void MainWindow::UpdateProgramCommandState() {
    if (!m_documentWorkspace) return;
    ProgramCommandInputs inputs;
    const auto current = GetCurrentDocument();
    // There is a target when a main document is set or the current tab is a code document.
    inputs.HasTarget = MainDocument() != nullptr || (current && IsCodeDocument(*current));
    inputs.IsBuilding = m_isBuilding;
    inputs.IsRunning = m_runningProcess != nullptr;
    inputs.IsPaused = IsDebugSessionPaused();
    const ProgramCommandState state = ProgramCommandState::Compute(inputs);

    using C = WindowCommand;
    // Check Syntax, Run and Debug follow CanBuild; the stepping commands are enabled only while
    // paused.
    for (const C command : {C::CheckSyntax, C::RunProgram, C::DebugProgram})
        CommandAction(command)->setEnabled(state.CanBuild);
    for (const C command : {C::Continue, C::StepInto, C::StepOver, C::StepOut})
        CommandAction(command)->setEnabled(state.IsPaused);
    CommandAction(C::StopProgram)->setEnabled(state.IsRunning);
    // Debug and Stop share one place in the toolbar.
    if (auto* debug = findChild<QWidget*>(QStringLiteral("DebugProgramButton")))
        debug->setVisible(state.IsDebugVisible);
    if (auto* stop = findChild<QWidget*>(QStringLiteral("StopProgramButton"))) stop->setVisible(state.IsRunning);
}

void MainWindow::UpdateEditorReadOnlyState() {
    // Editors are read-only exactly while a debug session object is held; LaunchProgram calls this
    // right after setting one.
    const bool readOnly = m_debugSession != nullptr;
    for (const auto& document : m_documentWorkspace->Documents())
        if (document->Editor) document->Editor->SetReadOnly(readOnly);
    // Copy stays: it changes no text.
    for (const WindowCommand command :
         {WindowCommand::Undo, WindowCommand::Cut, WindowCommand::Paste, WindowCommand::FormatCode})
        CommandAction(command)->setEnabled(!readOnly);
}

}  // namespace ZavikBasic::Ide
