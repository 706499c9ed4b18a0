#pragma once
// A program that the IDE launched: started without a shell in its own folder and in a
// process group of its own (so that Stop ends whatever it started too). Its standard output
// and error are read, split into lines and queued on a thread of its own, so that nothing
// the program prints keeps the owner's thread busy. Its exit is reported on the thread that
// created it.

#include "ProgramOutput.h"

#include <QFuture>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace ZavikBasic::Ide {

class ProgramProcess : public QObject {
public:
    explicit ProgramProcess(const QString& executablePath, QObject* parent = nullptr);
    // A program still running is killed with its group.
    ~ProgramProcess() override;

    const QString& ExecutablePath() const { return m_executablePath; }
    // The file name without folder.
    QString ExecutableName() const;

    // The program's lines go to the queue; `available` is called on the owner's thread when
    // lines arrive while the queue is empty. Lines read while detached are dropped.
    void AttachOutput(std::shared_ptr<ProgramOutputQueue> queue, std::function<void()> available);
    void DetachOutput();
    // Queues at once what the program has written so far, so that it comes before what the
    // window shows next (a stop after an error's reason). Waits for the reader briefly.
    void CatchUpOutput();
    // Called once, after the last output lines are queued, when the program has exited.
    void SetExitHandler(std::function<void()> exited) { m_exited = std::move(exited); }

    // Starts the program in its folder with the environment (standard input inherited).
    // Raises InvalidOperationException "Failed to launch '<path>'." when it does not start.
    void Start(const QProcessEnvironment& environment);
    bool HasExited() const { return m_hasExited; }
    qint64 ProcessId() const { return m_processId; }

    // Kills the program's process group; the future completes when the program has exited.
    QFuture<void> KillTreeAsync();
    // Completes when the program has exited (at once when it has).
    QFuture<void> WaitForExitAsync();

private:
    class Reader;
    void Process_Finished();
    void OutputAvailable();

    QString m_executablePath;
    QThread m_thread;
    Reader* m_reader;
    std::function<void()> m_available;
    std::function<void()> m_exited;
    qint64 m_processId = 0;
    bool m_hasExited = false;
    std::vector<std::shared_ptr<class QPromise<void>>> m_exitWaits;
};

// Platform: the child's own process group, and the kill of a group.
namespace ProgramProcessGroup {
void EnterOwnGroup();  // in the child, before the program starts
void Kill(qint64 groupId);
}  // namespace ProgramProcessGroup

}  // namespace ZavikBasic::Ide
