// Process groups on Linux: the child leads a new session (and so a new group), so that a
// kill of the group reaches every process it started.
#include "ProgramProcess.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace ZavikBasic::Ide::ProgramProcessGroup {

void EnterOwnGroup() { ::setsid(); }

void Kill(qint64 groupId) {
    if (groupId > 0) ::kill(-static_cast<pid_t>(groupId), SIGKILL);
}

}  // namespace ZavikBasic::Ide::ProgramProcessGroup
