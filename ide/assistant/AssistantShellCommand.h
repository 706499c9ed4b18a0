#pragma once
// The agent's shell commands: "/bin/zsh -lc <command>" in the workspace, each in a process
// group of its own so that cancelling the turn, or closing the window, ends the command
// together with everything it started.

#include "common/Cancellation.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <set>

namespace ZavikBasic::Ide::Assistant {

class AssistantShellCommands {
public:
    // Blocks until the command ends (call it off the UI thread). Raises IOException when
    // the shell does not start and OperationCanceledException when the command was ended
    // by the token or by KillAll.
    QString Run(const QString& workingFolder, const QString& command, const CancellationToken& cancellation);
    // Ends every running command's process group; later commands are refused.
    void KillAll();

    static QString FormatResult(int exitCode, const QByteArray& standardOutput, const QByteArray& standardError);

private:
    std::mutex m_mutex;
    std::set<qint64> m_groups;
    bool m_closed = false;
};

}  // namespace ZavikBasic::Ide::Assistant
