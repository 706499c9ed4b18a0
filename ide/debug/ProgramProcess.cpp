/*
 * Runs the program's QProcess on a thread of its own through a Reader object, while ProgramProcess
 * stays on its creator's thread and reaches the reader by blocking queued calls. Start, CatchUp
 * and the final wait run on the reader thread and hand results back; lines go to the attached
 * queue, and the reader posts OutputAvailable and Process_Finished back to the owner as queued
 * calls. The queue pointer is the one value both threads touch, guarded by its own mutex;
 * m_hasExited and the exit waits are read and changed on the owner's thread.
 */
#include "ProgramProcess.h"

#include "common/Errors.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPromise>

#include <mutex>

namespace ZavikBasic::Ide {

// Lives on the process's reader thread with the QProcess: reads both streams as their
// bytes arrive, splits and queues the lines, and tells the owner about new lines and the
// exit through its event loop.
class ProgramProcess::Reader : public QObject {
public:
    // The QProcess is a child of the reader, so the later moveToThread takes it to the reader
    // thread as well.
    Reader(ProgramProcess* owner, const QString& executablePath) : m_owner(owner), m_process(new QProcess(this)) {
        m_process->setProgram(executablePath);
        const QString folder = QFileInfo(executablePath).path();
        // A path without a slash keeps the current working directory (the empty text); otherwise
        // the program starts in its own folder, e.g. "/opt/game/app" runs in "/opt/game".
        if (!executablePath.contains(QLatin1Char('/')) || folder.isEmpty())
            m_process->setWorkingDirectory(QString());
        else
            m_process->setWorkingDirectory(folder);
        m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
        // Runs in the child before the program starts, so a later kill of the group reaches what
        // the program itself starts.
        m_process->setChildProcessModifier([] { ProgramProcessGroup::EnterOwnGroup(); });
        connect(m_process, &QProcess::readyReadStandardOutput, this, [this] { ReadStream(false, false); });
        connect(m_process, &QProcess::readyReadStandardError, this, [this] { ReadStream(true, false); });
        connect(m_process, &QProcess::finished, this, [this] { Process_Finished(); });
    }

    void SetQueue(std::shared_ptr<ProgramOutputQueue> queue) {
        std::lock_guard lock(m_queueLock);
        m_queue = std::move(queue);
    }

    // On the reader thread. The process id, or an empty text when it did not start.
    qint64 Start(const QProcessEnvironment& environment) {
        m_process->setProcessEnvironment(environment);
        m_process->start(QIODevice::ReadOnly);
        // Only the exec hand-over is waited for; a missing or refused file fails here.
        return m_process->waitForStarted(-1) ? m_process->processId() : 0;
    }

    // On the reader thread: a killed program ends at once.
    void WaitAfterKill() {
        // Disconnecting first keeps finished from running Process_Finished and posting to an owner
        // that is being destroyed.
        m_process->disconnect(this);
        m_process->waitForFinished(5000);
        // Deleted here, on its own thread; CatchUp checks for the null pointer that follows.
        delete m_process;
        m_process = nullptr;
    }

    // On the reader thread: takes what waits in the pipes without waiting for more.
    void CatchUp() {
        if (!m_process || m_process->state() != QProcess::Running) return;
        // A zero wait moves what the pipes already hold into the process's buffers without
        // blocking, so the reads below see it.
        m_process->waitForReadyRead(0);
        ReadStream(false, false);
        ReadStream(true, false);
    }

private:
    void ReadStream(bool error, bool atEnd) {
        m_process->setReadChannel(error ? QProcess::StandardError : QProcess::StandardOutput);
        const QByteArray bytes = m_process->readAll();
        QStringList lines;
        const auto collect = [&lines](QString line) { lines.append(std::move(line)); };
        // Each stream keeps its own splitter, so a partial line of one stream is never joined with
        // the other.
        OutputLineSplitter& splitter = m_splitters[error ? 1 : 0];
        splitter.Feed(bytes, collect);
        // At exit, a last line without a line feed is handed over as well.
        if (atEnd) splitter.Finish(collect);
        if (lines.isEmpty()) return;
        std::shared_ptr<ProgramOutputQueue> queue;
        {
            std::lock_guard lock(m_queueLock);
            queue = m_queue;
        }
        // Only the change from empty to filled posts OutputAvailable, so a program that prints
        // fast does not flood the owner's event loop.
        if (queue && queue->AddProgramLines(lines, error))
            QMetaObject::invokeMethod(
                m_owner, [owner = m_owner] { owner->OutputAvailable(); }, Qt::QueuedConnection);
    }

    void Process_Finished() {
        // Both streams are read to their ends before the owner hears of the exit, so the exit
        // handler runs after the last lines are queued.
        ReadStream(false, true);
        ReadStream(true, true);
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner] { owner->Process_Finished(); }, Qt::QueuedConnection);
    }

    ProgramProcess* m_owner;  // outlives the reader's thread
    QProcess* m_process;
    OutputLineSplitter m_splitters[2];  // output and error
    std::mutex m_queueLock;
    std::shared_ptr<ProgramOutputQueue> m_queue;
};

ProgramProcess::ProgramProcess(const QString& executablePath, QObject* parent)
    : QObject(parent), m_executablePath(executablePath), m_reader(new Reader(this, executablePath)) {
    m_thread.setObjectName(QStringLiteral("Program output"));
    // The reader and its QProcess are moved before the thread starts, so all their events run on
    // that thread.
    m_reader->moveToThread(&m_thread);
    m_thread.start();
}

ProgramProcess::~ProgramProcess() {
    // Detached first, so no line read during shutdown reaches the queue.
    m_reader->SetQueue(nullptr);
    const bool running = m_processId > 0 && !m_hasExited;
    // Only a started program that has not exited is killed; WaitAfterKill then waits up to five
    // seconds for it on the reader thread.
    if (running) ProgramProcessGroup::Kill(m_processId);
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader] { reader->WaitAfterKill(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Deleted only after the thread has stopped, so no reader event can run against freed memory.
    delete m_reader;
}

QString ProgramProcess::ExecutableName() const { return QFileInfo(m_executablePath).fileName(); }

void ProgramProcess::AttachOutput(std::shared_ptr<ProgramOutputQueue> queue, std::function<void()> available) {
    m_available = std::move(available);
    m_reader->SetQueue(std::move(queue));
}

void ProgramProcess::DetachOutput() {
    m_reader->SetQueue(nullptr);
    m_available = nullptr;
}

void ProgramProcess::CatchUpOutput() {
    if (m_processId <= 0 || m_hasExited) return;
    // Blocks until the reader has queued what waited, so those lines precede whatever the caller
    // adds to the queue next.
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader] { reader->CatchUp(); }, Qt::BlockingQueuedConnection);
}

void ProgramProcess::Start(const QProcessEnvironment& environment) {
    qint64 processId = 0;
    QMetaObject::invokeMethod(
        m_reader, [&] { processId = m_reader->Start(environment); }, Qt::BlockingQueuedConnection);
    // A process id of 0 means waitForStarted failed, e.g. for a missing file.
    if (processId <= 0)
        throw InvalidOperationException(QStringLiteral("Failed to launch '") + m_executablePath + QStringLiteral("'."));
    m_processId = processId;
}

void ProgramProcess::OutputAvailable() {
    if (m_available) m_available();
}

void ProgramProcess::Process_Finished() {
    // A second report is ignored, so the waits and the exit handler each run once.
    if (m_hasExited) return;
    m_hasExited = true;
    // The waits are moved out before they are finished, so the loop walks a list that nothing it
    // calls can change.
    auto waits = std::move(m_exitWaits);
    for (const auto& wait : waits) wait->finish();
    if (m_exited) m_exited();
}

QFuture<void> ProgramProcess::WaitForExitAsync() {
    // Never started or already exited: the future is ready at once.
    if (m_hasExited || m_processId <= 0) return QtFuture::makeReadyFuture();
    auto wait = std::make_shared<QPromise<void>>();
    wait->start();
    m_exitWaits.push_back(wait);
    return wait->future();
}

QFuture<void> ProgramProcess::KillTreeAsync() {
    QFuture<void> exited = WaitForExitAsync();
    // The wait is registered before the kill; the exit arrives later through Process_Finished,
    // which finishes it.
    if (!m_hasExited) ProgramProcessGroup::Kill(m_processId);
    return exited;
}

}  // namespace ZavikBasic::Ide
