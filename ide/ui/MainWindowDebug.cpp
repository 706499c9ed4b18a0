// Debugging the program: the session's events on this window's thread, the execution line,
// continue and the steps, the session's disposal, the breakpoints sent to the program and
// the paused values that the pointer's tool tip shows.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "OwnedContinuation.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "ide/debug/DebugStopText.h"
#include "ide/debug/NativeDebugSession.h"
#include "ide/debug/ProgramProcess.h"

namespace ZavikBasic::Ide {

using Compiler::ZavikBasicDebugCommandKind;

void MainWindow::Continue_Click() {
    RunUiGuardedAsync(
        [this] { SendDebugCommand(ZavikBasicDebugCommandKind::Continue, QStringLiteral("Continuing...")); });
}

void MainWindow::StepInto_Click() {
    RunUiGuardedAsync(
        [this] { SendDebugCommand(ZavikBasicDebugCommandKind::StepInto, QStringLiteral("Stepping into...")); });
}

void MainWindow::StepOver_Click() {
    RunUiGuardedAsync(
        [this] { SendDebugCommand(ZavikBasicDebugCommandKind::StepOver, QStringLiteral("Stepping over...")); });
}

void MainWindow::StepOut_Click() {
    RunUiGuardedAsync(
        [this] { SendDebugCommand(ZavikBasicDebugCommandKind::StepOut, QStringLiteral("Stepping out...")); });
}

void MainWindow::SendDebugCommand(ZavikBasicDebugCommandKind kind, const QString& status) {
    if (!m_debugSession) return;
    // Before the program connects the session writes nothing; the buttons keep a running
    // program from being told to go on.
    m_debugSession->SendSimpleCommandAsync(kind, true);
    SetStatus(status);
    UpdateProgramCommandState();
}

void MainWindow::ObserveDebugConnectionAsync(QFuture<void> connectionWait,
                                             const std::shared_ptr<ProgramProcess>& process) {
    const std::weak_ptr<ProgramProcess> weak = process;
    connectionWait.then(UiThread(), WhileAlive(this, [this, weak](QFuture<void> connected) {
                            try {
                                connected.waitForFinished();
                            } catch (const OperationCanceledException&) {
                                // Disposed before the program connected: the program ended or was stopped.
                            } catch (...) {
                                AppendOutput(QStringLiteral("Debugger connection failed: ") +
                                             ExceptionMessage(std::current_exception()));
                                SetStatus(QStringLiteral("Debugger connection failed."));
                                if (const auto process = weak.lock(); process && !process->HasExited())
                                    StopProgramAsync(process);
                            }
                        }));
}

void MainWindow::DebugSession_Ready() {
    AppendOutput(QStringLiteral("Debugger ready."));
    SetStatus(QStringLiteral("Debugger ready."));
    // Breakpoints toggled before the connection were not delivered: this list is the first.
    PushBreakpointsToDebugSessionAsync();
}

QFuture<void> MainWindow::DebugSession_Stopped(const DebugStopInfo& stop) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    setFocus();
    ClearDebugState();
    return OpenDocumentByPathAsync(stop.FilePath)
        .then(UiThread(), WhileAlive(this,
                                     [this, stop](std::shared_ptr<DocumentTab> document) {
                                         if (document) {
                                             document->ActiveExecutionLine = stop.LineNumber;
                                             UpdateDocumentDebugState(document);
                                         }
                                         AppendOutput(DescribeDebugStop(stop));
                                         SetStatus(QStringLiteral("Debugger paused."));
                                         UpdateProgramCommandState();
                                         return NavigateToLocationAsync(stop.FilePath, stop.LineNumber,
                                                                        stop.ColumnNumber);
                                     }))
        .unwrap();
}

void MainWindow::DebugSession_Closed() {
    ClearDebugState();
    UpdateProgramCommandState();
}

QFuture<void> MainWindow::DisposeDebugSessionAsync() {
    const std::shared_ptr<NativeDebugSession> session = std::exchange(m_debugSession, nullptr);
    if (!session) return QtFuture::makeReadyFuture();
    session->disconnect(this);
    // The window keeps the session until its disposal has finished, and releases it on its
    // own thread (never on the thread that finishes the disposal).
    m_disposingDebugSessions.push_back(session);
    NativeDebugSession* raw = session.get();
    return session->DisposeAsync().then(UiThread(), WhileAlive(this, [this, raw](QFuture<void> disposed) {
                                            std::erase_if(m_disposingDebugSessions,
                                                          [raw](const auto& kept) { return kept.get() == raw; });
                                            UpdateEditorReadOnlyState();
                                            disposed.waitForFinished();  // passes a failure on to the caller
                                        }));
}

void MainWindow::ClearDebugState() {
    for (const auto& document : m_documentWorkspace->Documents()) {
        document->ActiveExecutionLine.reset();
        UpdateDocumentDebugState(document);
    }
}

QList<DebugBreakpoint> MainWindow::CollectBreakpoints() const {
    QList<DebugBreakpoint> breakpoints;
    for (const auto& document : m_documentWorkspace->Documents()) {
        if (!IsCodeDocument(*document) || document->FilePath.trimmed().isEmpty()) continue;
        const QString path = Paths::GetFullPath(document->FilePath);
        for (const qint32 line : document->Breakpoints) breakpoints.append(DebugBreakpoint{path, line});
    }
    return breakpoints;
}

void MainWindow::PushBreakpointsToDebugSessionAsync() {
    if (m_debugSession) m_debugSession->SetBreakpointsAsync(CollectBreakpoints());
}

void MainWindow::PushBreakpointsWithoutWaiting() {
    // A failed write leaves the change in the editor; the program gets the next full list.
    try {
        PushBreakpointsToDebugSessionAsync();
    } catch (...) {}
}

// --- Paused values under the pointer ---

std::optional<QString> MainWindow::TryGetPausedVariableDisplay(const QString& expressionPath) const {
    QString display;
    if (!m_debugSession || !m_debugSession->IsPaused() ||
        !m_debugSession->TryGetPausedVariableDisplay(expressionPath, display))
        return std::nullopt;
    return display;
}

bool MainWindow::TryGetPausedValueToolTip(CodeEditor* editor, QPointF position, QString& text) const {
    text.clear();
    const auto document = m_documentWorkspace->FindDocumentByEditor(editor);
    if (!document || !IsDebugSessionPaused()) return false;
    const auto path = TryGetHoveredExpressionPath(*document, position);
    const auto display = path ? TryGetPausedVariableDisplay(*path) : std::nullopt;
    if (display) text = *display;
    return display.has_value();
}

}  // namespace ZavikBasic::Ide
