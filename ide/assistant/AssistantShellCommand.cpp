#include "AssistantShellCommand.h"

#include "common/Errors.h"

#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace ZavikBasic::Ide::Assistant {

namespace {

QString TrimEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

void KillGroup(qint64 group) {
    if (group > 0) ::kill(-static_cast<pid_t>(group), SIGKILL);
}

}  // namespace

QString AssistantShellCommands::FormatResult(int exitCode, const QByteArray& standardOutput,
                                             const QByteArray& standardError) {
    if (exitCode != 0)
        return QStringLiteral("Command failed with exit code ") + QString::number(exitCode) + QStringLiteral(".\n") +
               TrimEnd(QString::fromUtf8(standardError));
    const QString output = QString::fromUtf8(standardOutput);
    if (output.trimmed().isEmpty()) return QStringLiteral("Command completed successfully.");
    return TrimEnd(output);
}

QString AssistantShellCommands::Run(const QString& workingFolder, const QString& command,
                                    const CancellationToken& cancellation) {
    cancellation.ThrowIfCancellationRequested();
    QProcess process;
    process.setProgram(QStringLiteral("/bin/zsh"));
    process.setArguments({QStringLiteral("-lc"), command});
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    // The shell leads a new group: a kill of the group reaches whatever it started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) throw OperationCanceledException();
        process.start();
        if (!process.waitForStarted(-1))
            throw IOException(QStringLiteral("Could not start /bin/zsh: ") + process.errorString());
        m_groups.insert(process.processId());
    }
    const qint64 group = process.processId();
    CancellationRegistration registration = cancellation.Register([this, group] {
        std::lock_guard lock(m_mutex);
        if (m_groups.count(group)) KillGroup(group);
    });
    // Both pipes are drained while waiting, so a command that fills one never stalls.
    process.waitForFinished(-1);
    registration.Reset();
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    {
        std::lock_guard lock(m_mutex);
        m_groups.erase(group);
        if (m_closed) throw OperationCanceledException();
    }
    if (process.exitStatus() == QProcess::CrashExit && cancellation.IsCancellationRequested())
        throw OperationCanceledException();
    return FormatResult(process.exitCode(), out, err);
}

void AssistantShellCommands::KillAll() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (qint64 group : m_groups) KillGroup(group);
}

}  // namespace ZavikBasic::Ide::Assistant
