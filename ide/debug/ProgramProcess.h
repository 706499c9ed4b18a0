#pragma once
// A program that the IDE launched: started without a shell in its own folder and in a
// process group of its own (so that Stop ends whatever it started too), with its standard
// output and error split into lines. Lives on the thread that created it; its handlers are
// called there.

#include <QFuture>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace ZavikBasic::Ide {

class ProgramProcess : public QObject {
public:
    // The lines of one read of a stream, without their line breaks (empty lines kept).
    using LinesHandler = std::function<void(const QStringList&)>;

    explicit ProgramProcess(const QString& executablePath, QObject* parent = nullptr);
    // A program still running is killed with its group.
    ~ProgramProcess() override;

    const QString& ExecutablePath() const { return m_executablePath; }
    // The file name without folder.
    QString ExecutableName() const;

    // Standard output and standard error; the last partial line comes at the exit.
    void AttachOutputHandlers(LinesHandler output, LinesHandler error);
    void DetachOutputHandlers();
    // Called once, after the last output lines, when the program has exited.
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
    void ReadStream(bool error, bool atEnd);
    void Process_Finished();

    QString m_executablePath;
    QProcess* m_process;
    LinesHandler m_outputLines;
    LinesHandler m_errorLines;
    std::function<void()> m_exited;
    QByteArray m_pending[2];  // partial lines of output and error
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
