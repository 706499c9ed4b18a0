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

#include <QTimer>

namespace ZavikBasic::Ide {

using Compiler::ZavikBasicDebugCommandKind;

namespace {

// Stops are shown at most once a frame.
constexpr std::chrono::milliseconds StopFrame{16};
// A pipe that breaks as the program ends is no news: the exit follows within this time.
constexpr std::chrono::milliseconds DisconnectGrace{250};

}  // namespace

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
    m_latestDebugStop.CommandSent();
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

void MainWindow::ConnectDebugSession(const std::shared_ptr<NativeDebugSession>& session) {
    // Raised on the session's threads; handled on this window's thread, and only while the
    // session is still the window's. The session is known by its owner, not its address: a
    // later session may take the address of a freed one while an event of the old one (a
    // broken pipe's report, after its grace) is still on its way.
    m_latestDebugStop.Reset();
    NativeDebugSession* const raw = session.get();
    const std::weak_ptr<NativeDebugSession> weak = session;
    const auto current = [this, weak] { return m_debugSession && m_debugSession == weak.lock(); };
    connect(raw, &NativeDebugSession::Ready, this, [this, current] {
        if (current()) RunUiGuardedAsync([this] { DebugSession_Ready(); });
    });
    connect(raw, &NativeDebugSession::Stopped, this, [this, current](const DebugStopInfo& stop) {
        if (current()) OfferDebugStop(stop);
    });
    connect(raw, &NativeDebugSession::Disconnected, this, [this, current](const QString& reason) {
        QTimer::singleShot(DisconnectGrace, this, [this, current, reason] {
            if (!current() || !m_runningProcess || m_runningProcess->HasExited()) return;
            RunUiGuardedAsync(
                std::function<QFuture<void>()>([this, reason] { return DebugSession_Disconnected(reason); }));
        });
    });
    connect(raw, &NativeDebugSession::Closed, this, [this, current] {
        if (current()) RunUiGuardedAsync([this] { DebugSession_Closed(); });
    });
}

// A program may report stops far faster than the window can show them: the latest one is
// shown, at most once a frame and never while the previous one is still being shown.
void MainWindow::OfferDebugStop(const DebugStopInfo& stop) {
    if (m_latestDebugStop.Offer(stop) && !m_showingDebugStop) ScheduleDebugStop();
}

void MainWindow::ScheduleDebugStop() {
    if (!m_debugStopFrame) {
        m_debugStopFrame = new QTimer(this);
        m_debugStopFrame->setSingleShot(true);
        connect(m_debugStopFrame, &QTimer::timeout, this, [this] { ShowLatestDebugStop(); });
    }
    if (m_debugStopFrame->isActive()) return;
    const auto since = std::chrono::steady_clock::now() - m_debugStopShownAt;
    if (since >= StopFrame)
        ShowLatestDebugStop();
    else
        m_debugStopFrame->start(std::chrono::duration_cast<std::chrono::milliseconds>(StopFrame - since));
}

void MainWindow::ShowLatestDebugStop() {
    if (!m_debugSession) {
        m_latestDebugStop.Reset();
        return;
    }
    const std::optional<DebugStopInfo> stop = m_latestDebugStop.Take();
    if (!stop) return;
    m_showingDebugStop = true;
    m_debugStopShownAt = std::chrono::steady_clock::now();
    RunUiGuardedAsync(std::function<QFuture<void>()>([this, stop] {
        return DebugSession_Stopped(*stop);
    })).then(UiThread(), WhileAlive(this, [this](QFuture<void>) {
                 m_showingDebugStop = false;
                 if (m_latestDebugStop.IsWaiting()) ScheduleDebugStop();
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
                                         // What the program wrote before it stopped (an error's
                                         // reason) comes first.
                                         if (m_runningProcess) m_runningProcess->CatchUpOutput();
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

QFuture<void> MainWindow::DebugSession_Disconnected(const QString& reason) {
    // The program runs on without a debugger: the session goes, Stop still ends the program.
    AppendOutput(DescribeDebuggerDisconnect(reason));
    SetStatus(QStringLiteral("Debugger disconnected."));
    return DisposeDebugSessionAsync().then(UiThread(), WhileAlive(this, [this](QFuture<void> disposed) {
                                               ClearDebugState();
                                               UpdateProgramCommandState();
                                               disposed.waitForFinished();
                                           }));
}

QFuture<void> MainWindow::DisposeDebugSessionAsync() {
    const std::shared_ptr<NativeDebugSession> session = std::exchange(m_debugSession, nullptr);
    if (!session) return QtFuture::makeReadyFuture();
    session->disconnect(this);
    m_latestDebugStop.Reset();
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
