#pragma once
// The agent's shell commands: "/bin/zsh -lc <command>" in the workspace, started through
// the command launcher (zavikbasic-command-launcher beside the IDE), which ends every
// process the command started once the command ends, is stopped, or the IDE goes away.
// Commands get the IDE's environment without the assistant's secrets.

#include "common/Cancellation.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <mutex>
#include <set>

namespace ZavikBasic::Ide::Assistant {

class AssistantShellCommands {
public:
    explicit AssistantShellCommands(QString launcherPath = DefaultLauncherPath());

    // Blocks until the command ends (call it off the UI thread). Raises IOException when
    // the shell does not start and OperationCanceledException when the command was ended
    // by the token or by KillAll.
    QString Run(const QString& workingFolder, const QString& command, const CancellationToken& cancellation);
    // Stops every running command; later commands are refused.
    void KillAll();
    // Values no command may see in its environment (the signed-in token, the endpoint's key).
    void SetSecrets(QStringList secrets);

    static QString FormatResult(int exitCode, const QByteArray& standardOutput, const QByteArray& standardError);
    // The environment without the providers' variables and without any variable whose value
    // holds one of the secrets (or, for a secret under eight characters, equals it).
    static QProcessEnvironment CommandEnvironment(const QProcessEnvironment& base, const QStringList& secrets);
    // Beside the application, else the one of the build tree.
    static QString DefaultLauncherPath();

private:
    QString m_launcherPath;
    std::mutex m_mutex;
    std::set<qint64> m_launchers;
    QStringList m_secrets;
    bool m_closed = false;
};

}  // namespace ZavikBasic::Ide::Assistant
