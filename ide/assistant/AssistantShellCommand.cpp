/*
 * Runs each shell command through a launcher process and turns its exit code and output into text
 * for the model. Run builds a filtered environment with CommandEnvironment, starts the launcher
 * with the shell, records the launcher's process id in m_launchers under m_mutex, and waits for
 * it. A cancellation callback or KillAll terminates the recorded launchers. KillAll also sets
 * m_closed, which refuses later runs and turns a run in flight into OperationCanceledException.
 * m_secrets is read and written under the same mutex, so SetSecrets may be called while commands
 * run.
 */
#include "AssistantShellCommand.h"

#include "ProcessSignals.h"
#include "common/Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace ZavikBasic::Ide::Assistant {

namespace {

// Run checks that this path is executable before it launches anything.
const QString Shell = QStringLiteral("/bin/zsh");
const QString LauncherName = QStringLiteral("zavikbasic-command-launcher");
// Secrets shorter than this are removed only on an exact match of the whole value.
constexpr qsizetype MinSecretLengthInText = 8;

// Only trailing whitespace is removed, so leading indentation in command output stays.
QString TrimEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

}  // namespace

AssistantShellCommands::AssistantShellCommands(QString launcherPath) : m_launcherPath(std::move(launcherPath)) {}

// Without a QCoreApplication the application folder cannot be asked, so the build-tree path
// compiled in as ZB_COMMAND_LAUNCHER_BUILD_PATH is returned. It is also the fallback when the file
// beside the application is not executable.
QString AssistantShellCommands::DefaultLauncherPath() {
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u'/' + LauncherName;
        if (QFileInfo(beside).isExecutable()) return beside;
    }
    return QStringLiteral(ZB_COMMAND_LAUNCHER_BUILD_PATH);
}

void AssistantShellCommands::SetSecrets(QStringList secrets) {
    std::lock_guard lock(m_mutex);
    m_secrets = std::move(secrets);
}

// Example: with the secret "abc", FOO=abc is removed but FOO=xabcx stays. With a twelve-character
// secret, any value containing it is removed. Blank secrets remove nothing.
QProcessEnvironment AssistantShellCommands::CommandEnvironment(const QProcessEnvironment& base,
                                                               const QStringList& secrets) {
    QProcessEnvironment environment = base;
    for (const char* name : {"ASSISTANT_API_ENDPOINT", "ASSISTANT_API_KEY", "ASSISTANT_API_MODEL"})
        environment.remove(QString::fromLatin1(name));
    // keys() returns its own list, so removals inside the loop do not disturb the iteration.
    for (const QString& name : environment.keys()) {
        const QString value = environment.value(name);
        for (const QString& secret : secrets) {
            const QString wanted = secret.trimmed();
            // A short value would match unrelated variables inside their text.
            const bool holds = wanted.size() >= MinSecretLengthInText ? value.contains(wanted) : value == wanted;
            if (!wanted.isEmpty() && holds) environment.remove(name);
        }
    }
    return environment;
}

// A nonzero exit reports only standard error, and standard output is dropped. A zero exit whose
// output is only whitespace gives the fixed success text. Both streams are decoded as UTF-8.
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
    if (!QFileInfo(Shell).isExecutable())
        throw IOException(QStringLiteral("Could not start ") + Shell + QStringLiteral(": no such program."));
    QProcess process;
    process.setProgram(m_launcherPath);
    // The launcher receives the shell, "-lc" and the command, so zsh runs the command string as a
    // login shell.
    process.setArguments({Shell, QStringLiteral("-lc"), command});
    process.setWorkingDirectory(workingFolder);
    // Standard input is empty, so a command that reads input sees end of file instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 launcher = 0;
    {
        // Start and record happen under one lock, so KillAll either sets m_closed first, and this
        // run is refused, or finds the launcher in the set.
        std::lock_guard lock(m_mutex);
        if (m_closed) throw OperationCanceledException();
        process.setProcessEnvironment(CommandEnvironment(QProcessEnvironment::systemEnvironment(), m_secrets));
        process.start();
        if (!process.waitForStarted(-1))
            throw IOException(QStringLiteral("Could not start ") + Shell + QStringLiteral(" through ") +
                              m_launcherPath + QStringLiteral(": ") + process.errorString());
        launcher = process.processId();
        m_launchers.insert(launcher);
    }
    // The callback checks the set under the lock, so a launcher that its Run has already erased is
    // not signalled.
    CancellationRegistration registration = cancellation.Register([this, launcher] {
        std::lock_guard lock(m_mutex);
        if (m_launchers.count(launcher)) TerminateProcess(launcher);
    });
    // Both pipes are drained while waiting, so a command that fills one never stalls.
    process.waitForFinished(-1);
    // Resetting before the erase means no cancellation callback can run after the launcher leaves
    // the set.
    registration.Reset();
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    {
        std::lock_guard lock(m_mutex);
        m_launchers.erase(launcher);
        // A KillAll during the wait makes the result a cancellation even when the command itself
        // finished.
        if (m_closed) throw OperationCanceledException();
    }
    // A crash exit alone is still formatted as an ordinary result; only a cancelled token makes it
    // a cancellation.
    if (process.exitStatus() == QProcess::CrashExit && cancellation.IsCancellationRequested())
        throw OperationCanceledException();
    return FormatResult(process.exitCode(), out, err);
}

// The lock is held while terminating, so no Run can start or erase a launcher in between.
// Launchers stay in the set until their own Run erases them.
void AssistantShellCommands::KillAll() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // Each launcher ends its command's processes before it exits.
    for (qint64 launcher : m_launchers) TerminateProcess(launcher);
}

}  // namespace ZavikBasic::Ide::Assistant
