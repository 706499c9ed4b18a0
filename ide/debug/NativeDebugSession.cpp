/*
 * Runs one debug connection over DebugSocket. The constructor listens on the socket file, and
 * WaitForConnectionAsync starts a thread that accepts the program and then runs the listen loop,
 * while commands are written from the caller's thread under m_gate. m_lifecycle orders that thread
 * against disposal, which sends the end message, wakes a pending accept, waits up to
 * DisposeGracePeriod for the loop, then closes every descriptor.
 */
#include "NativeDebugSession.h"

#include "DebugSocket.h"
#include "common/Errors.h"

namespace ZavikBasic::Ide {

using Compiler::ZavikBasicDebugCommandKind;
using Compiler::ZavikBasicDebugStopReason;

namespace {

// Returns a future that has already finished with the error, so a refusal reaches callers through
// the future they await.
template <typename T>
QFuture<void> FailedFuture(const T& error) {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return future;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction and commands

NativeDebugSession::NativeDebugSession(const QString& pipeName, QObject* parent)
    : QObject(parent), m_pipeName(pipeName) {
    const QString path = DebugSocket::ResolvePath(pipeName);
    m_listenFd = DebugSocket::Listen(path);
    m_socketPath = path;
    try {
        m_wakeFd = DebugSocket::CreateWakeup();
    } catch (...) {
        DebugSocket::Close(m_listenFd);
        DebugSocket::Remove(m_socketPath);
        throw;
    }
}

NativeDebugSession::~NativeDebugSession() {
    // Whoever sets m_disposeStarted first does the disposal; when DisposeAsync did it, its thread
    // is joined below instead.
    bool disposeHere = false;
    {
        std::lock_guard lock(m_lifecycle);
        if (!m_disposeStarted) {
            m_disposeStarted = true;
            disposeHere = true;
        }
    }
    if (disposeHere) {
        try {
            Dispose();
        } catch (...) {}
    }
    if (m_disposeThread.joinable()) m_disposeThread.join();
}

QFuture<void> NativeDebugSession::WaitForConnectionAsync() {
    std::lock_guard lock(m_lifecycle);
    if (m_disposeStarted)
        return FailedFuture(InvalidOperationException(QStringLiteral("The debug session has been disposed.")));
    // Only one wait per session, because assigning a second thread to a still joinable
    // m_connectionThread would terminate the process.
    if (m_waitStarted)
        return FailedFuture(
            InvalidOperationException(QStringLiteral("The debug session is already waiting for its program.")));
    m_waitStarted = true;
    auto connected = std::make_shared<QPromise<void>>();
    QFuture<void> future = connected->future();
    connected->start();
    m_connectionThread = std::thread([this, connected] { RunConnection(connected); });
    return future;
}

void NativeDebugSession::SetBreakpointsAsync(const QList<DebugBreakpoint>& breakpoints) {
    WriteMessage(DebugWire::EncodeBreakpoints(breakpoints));
}

void NativeDebugSession::SendSimpleCommandAsync(ZavikBasicDebugCommandKind kind, bool clearPausedState) {
    // Any other byte would be read by the program as the start of a longer message.
    switch (kind) {
    case ZavikBasicDebugCommandKind::Continue:
    case ZavikBasicDebugCommandKind::StepInto:
    case ZavikBasicDebugCommandKind::StepOver:
    case ZavikBasicDebugCommandKind::StepOut: break;
    default:
        throw ArgumentOutOfRangeException(QStringLiteral("kind"),
                                          QStringLiteral("Only continue and step commands are simple commands."));
    }
    std::lock_guard lock(m_gate);
    // Before a connection or after disposal the command is dropped without error.
    if (m_writerFd < 0) return;
    const char byte = char(kind);
    // WriteAll raises before the paused state is touched, so a failed write leaves the state as it
    // was.
    DebugSocket::WriteAll(m_writerFd, &byte, 1);
    if (clearPausedState) {
        m_isPaused = false;
        m_pausedVariables.Clear();
    }
}

void NativeDebugSession::WriteMessage(const QByteArray& message) {
    std::lock_guard lock(m_gate);
    if (m_writerFd < 0) return;
    DebugSocket::WriteAll(m_writerFd, message.constData(), static_cast<std::size_t>(message.size()));
}

// ---------------------------------------------------------------------------------------
// Connection and listen loop

void NativeDebugSession::RunConnection(std::shared_ptr<QPromise<void>> connected) {
    int fd = -1;
    try {
        // Blocks without time limit; Dispose's Signal on m_wakeFd makes it return -1.
        fd = DebugSocket::Accept(m_listenFd, m_wakeFd);
    } catch (...) {
        connected->setException(std::current_exception());
        connected->finish();
        return;
    }
    auto listenTask = std::make_shared<QPromise<void>>();
    {
        std::lock_guard lock(m_lifecycle);
        if (fd < 0 || m_cancelRequested) {
            DebugSocket::Close(fd);
            connected->setException(std::make_exception_ptr(OperationCanceledException()));
            connected->finish();
            return;
        }
        // One program connects: nobody else may reach the session from now on.
        DebugSocket::Close(m_listenFd);
        m_listenFd = -1;
        DebugSocket::Remove(m_socketPath);
        m_connectionFd = fd;
        // Set under m_lifecycle so that Dispose knows there is a loop whose end it must wait for.
        m_loopStarted = true;
        m_listenTask = listenTask->future();
        listenTask->start();
    }
    {
        std::lock_guard lock(m_gate);
        // Set before connected finishes, so a caller resuming on that future can already send
        // commands.
        m_writerFd = fd;
    }
    connected->finish();

    try {
        ListenLoop(fd);
    } catch (...) {
        listenTask->setException(std::current_exception());
    }
    listenTask->finish();
    {
        std::lock_guard lock(m_lifecycle);
        // Set under m_lifecycle before notifying, so the wait_for in Dispose cannot miss it.
        m_loopEnded = true;
    }
    m_loopEndedSignal.notify_all();
}

void NativeDebugSession::ListenLoop(int fd) {
    DebugWireReader reader(
        [fd](char* buffer, std::size_t capacity) { return DebugSocket::ReadSome(fd, buffer, capacity); });
    std::exception_ptr failure;
    QString disconnected;  // why the connection broke, when it did
    try {
        // Checked only between messages; a read blocked inside the reader is ended by the Shutdown
        // in Dispose instead.
        while (!m_cancelRequested) {
            std::uint8_t type = 0;
            if (!reader.TryReadByte(type)) {
                disconnected = QStringLiteral("the program closed the debug pipe");
                break;
            }
            if (type == DebugMessageType::Ready) {
                Q_EMIT Ready();
                continue;
            }
            if (type != DebugMessageType::Stopped) {
                // The end message and any unknown byte end the loop.
                if (type == DebugMessageType::End)
                    ClearPausedState();
                else
                    disconnected = QStringLiteral("the program sent an unknown message (0x%1)")
                                       .arg(unsigned(type), 2, 16, QLatin1Char('0'));
                break;
            }
            // An exceeded bound or a stream ending inside the body raises here and leaves the loop
            // through the catch below.
            DebugStopMessage stop = DebugWire::ReadStopBody(reader);
            {
                std::lock_guard lock(m_gate);
                // TryGetPausedVariableDisplay also takes m_gate, so a hover sees the whole new set
                // of variables or the old one.
                m_pausedVariables = std::move(stop.Variables);
                m_isPaused = true;
            }
            Q_EMIT Stopped(stop.Info);
        }
    } catch (const Exception& error) {
        // An Exception's own message becomes the disconnect reason; the failure is rethrown at the
        // end so that the listen task fails too.
        failure = std::current_exception();
        disconnected = error.Message();
    } catch (...) {
        failure = std::current_exception();
        disconnected = QStringLiteral("the debug pipe failed");
    }
    // Nobody reads the pipe any more: a program that still writes must fail, not block.
    DebugSocket::ShutdownRead(fd);
    ClearPausedState();
    std::this_thread::yield();
    // A session being disposed cut the connection itself.
    if (!disconnected.isEmpty() && !m_cancelRequested) Q_EMIT Disconnected(disconnected);
    Q_EMIT Closed();
    if (failure) std::rethrow_exception(failure);
}

void NativeDebugSession::ClearPausedState() {
    std::lock_guard lock(m_gate);
    m_isPaused = false;
    m_pausedVariables.Clear();
}

// ---------------------------------------------------------------------------------------
// Disposal

QFuture<void> NativeDebugSession::DisposeAsync() {
    std::lock_guard lock(m_lifecycle);
    if (m_disposeStarted) return m_disposeTask;
    m_disposeStarted = true;
    auto disposed = std::make_shared<QPromise<void>>();
    m_disposeTask = disposed->future();
    disposed->start();
    // Runs on its own thread because disposal may wait up to DisposeGracePeriod and join the
    // connection thread.
    m_disposeThread = std::thread([this, disposed] {
        try {
            Dispose();
        } catch (...) {
            disposed->setException(std::current_exception());
        }
        disposed->finish();
    });
    return m_disposeTask;
}

void NativeDebugSession::Dispose() {
    {
        std::lock_guard lock(m_gate);
        // The end message goes first so that a program that honours it closes its end and the loop
        // leaves by itself; a failed write is ignored.
        if (m_writerFd >= 0) {
            const char byte = char(ZavikBasicDebugCommandKind::EndSession);
            try {
                DebugSocket::WriteAll(m_writerFd, &byte, 1);
            } catch (...) {}
        }
    }
    // Set after the end message, so the loop treats the end of the stream that follows as a
    // cancellation and emits no Disconnected.
    m_cancelRequested = true;
    if (m_wakeFd >= 0) DebugSocket::Signal(m_wakeFd);
    {
        // The program should close its end on the end message; one that does not is cut
        // off, which wakes the loop's pending read.
        std::unique_lock lock(m_lifecycle);
        // Waits only when a loop started; if the grace period passes without m_loopEnded, Shutdown
        // makes the loop's blocked read return 0.
        if (m_loopStarted && !m_loopEndedSignal.wait_for(lock, DisposeGracePeriod, [this] { return m_loopEnded; }))
            DebugSocket::Shutdown(m_connectionFd);
    }
    if (m_connectionThread.joinable()) {
        // A thread cannot join itself, so Dispose reached on the connection thread detaches it
        // instead.
        if (m_connectionThread.get_id() == std::this_thread::get_id())
            m_connectionThread.detach();
        else
            m_connectionThread.join();
    }
    ClearPausedState();
    {
        std::lock_guard lock(m_gate);
        m_writerFd = -1;
    }
    std::lock_guard lock(m_lifecycle);
    DebugSocket::Close(m_connectionFd);
    m_connectionFd = -1;
    // Still open only when no program connected; otherwise RunConnection already closed it and
    // removed the file.
    if (m_listenFd >= 0) {
        DebugSocket::Close(m_listenFd);
        m_listenFd = -1;
        DebugSocket::Remove(m_socketPath);
    }
    DebugSocket::Close(m_wakeFd);
    m_wakeFd = -1;
}

// ---------------------------------------------------------------------------------------
// Paused variables

bool NativeDebugSession::TryGetPausedVariableDisplay(const QString& expression, QString& display) const {
    // Locked because the listen thread replaces m_pausedVariables on each stop.
    std::lock_guard lock(m_gate);
    return m_pausedVariables.TryGetPausedVariableDisplay(expression, display);
}

}  // namespace ZavikBasic::Ide
