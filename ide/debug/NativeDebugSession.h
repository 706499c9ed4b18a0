#pragma once
// The IDE's end of one debugging connection to a ZavikBasic program that the IDE
// launched under the debugger. It owns the debug pipe (created by the constructor,
// connected to by the program's runtime), listens for the program's messages on a
// thread of its own, raises Ready, Stopped and Closed, writes the IDE's commands, and
// keeps the variable values of the latest stop for the editor's hover.
//
// Ready and Stopped are emitted on the listen thread, synchronously: the next message
// is read only after the slots connected directly have returned. Disconnected and Closed
// are emitted on the same thread after the loop has ended. Slots that touch the UI must be queued.

#include "DebugProtocol.h"
#include "DebugWireCodec.h"
#include "PausedVariables.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace ZavikBasic::Ide {

class NativeDebugSession : public QObject {
    Q_OBJECT

public:
    // Bounds on what the program may send: a longer string, more variables in one stop
    // or a longer stop message end the session as a broken pipe does.
    static constexpr std::int32_t MaxStringBytes = MaxDebugStringBytes;
    static constexpr std::int32_t MaxVariableCount = MaxDebugVariableCount;
    static constexpr std::int64_t MaxStopMessageBytes = MaxDebugStopMessageBytes;
    // Members deeper than this are left out of a variable's display.
    static constexpr int MaxDisplayDepth = PausedVariables::MaxDisplayDepth;
    // How long disposal lets the program close its end after the end message before
    // the session closes the connection itself.
    static constexpr std::chrono::milliseconds DisposeGracePeriod{1000};

    // Creates the pipe under the name; it accepts a connection from now on. Raises
    // IOException when the name is not usable.
    explicit NativeDebugSession(const QString& pipeName, QObject* parent = nullptr);
    // Disposes of the session first when DisposeAsync was not called.
    ~NativeDebugSession() override;

    NativeDebugSession(const NativeDebugSession&) = delete;
    NativeDebugSession& operator=(const NativeDebugSession&) = delete;

    const QString& PipeName() const noexcept { return m_pipeName; }
    bool IsPaused() const noexcept { return m_isPaused.load(); }

    // Completes when the program has connected; the listen loop then runs. Fails with
    // OperationCanceledException when the session is disposed first, and with the
    // platform's error when the wait itself fails.
    QFuture<void> WaitForConnectionAsync();

    // Sends the whole breakpoint list. Does nothing before the connection or after
    // disposal; raises IOException when the write fails. Completes at the call.
    void SetBreakpointsAsync(const QList<DebugBreakpoint>& breakpoints);

    // Sends a one-byte command and, when asked, leaves the paused state. Does nothing
    // without a connection; raises IOException when the write fails (the paused state
    // then stays). Completes at the call.
    void SendSimpleCommandAsync(Compiler::ZavikBasicDebugCommandKind kind, bool clearPausedState);

    // The display text of the paused variable that the expression names, with its
    // members; false and the empty text when there is none.
    bool TryGetPausedVariableDisplay(const QString& expression, QString& display) const;

    // Ends the session: sends the end message, stops the listen loop (closing the
    // connection after DisposeGracePeriod if the program keeps it open), clears the
    // paused state and removes the pipe. Calling it again returns the same future.
    QFuture<void> DisposeAsync();

Q_SIGNALS:
    void Ready();
    void Stopped(const ZavikBasic::Ide::DebugStopInfo& info);
    // The connection broke while the session lived: the program closed the pipe without
    // its end message, or sent what is no message. Emitted just before Closed.
    void Disconnected(const QString& reason);
    void Closed();

private:
    void RunConnection(std::shared_ptr<QPromise<void>> connected);
    void ListenLoop(int fd);
    void ClearPausedState();
    void WriteMessage(const QByteArray& message);
    void Dispose();

    const QString m_pipeName;
    QString m_socketPath;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    std::atomic<bool> m_cancelRequested{false};

    // The gate: guards the writes to the pipe and the paused variables.
    mutable std::mutex m_gate;
    PausedVariables m_pausedVariables;
    int m_writerFd = -1;  // -1: no command can be sent
    std::atomic<bool> m_isPaused{false};

    // Lifecycle of the connection thread and of disposal.
    std::mutex m_lifecycle;
    std::condition_variable m_loopEndedSignal;
    bool m_waitStarted = false;
    bool m_loopStarted = false;
    bool m_loopEnded = false;
    int m_connectionFd = -1;
    bool m_disposeStarted = false;
    std::thread m_connectionThread;
    std::thread m_disposeThread;
    QFuture<void> m_listenTask;
    QFuture<void> m_disposeTask;
};

}  // namespace ZavikBasic::Ide
