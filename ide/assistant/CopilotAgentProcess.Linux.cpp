/*
 * Linux side of the agent's process group: the child calls setpgid(0, 0) before it runs, so it
 * leads a group with its own pid, and the group is signalled through the negated pid.
 */
#include "CopilotAgentProcess.h"

#include <signal.h>
#include <unistd.h>

namespace ZavikBasic::Ide::Assistant {

void PlaceInOwnProcessGroup(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void TerminateProcessGroup(qint64 leader) {
    // The guard matters because a leader of 0 would make kill signal the caller's own group.
    if (leader > 0) ::kill(-pid_t(leader), SIGTERM);
}

void KillProcessGroup(qint64 leader) {
    if (leader > 0) ::kill(-pid_t(leader), SIGKILL);
}

}  // namespace ZavikBasic::Ide::Assistant
