/*
 * Sends SIGTERM only to a positive pid, because kill with zero or a negative pid signals whole
 * process groups; failures are ignored.
 */
#include "ProcessSignals.h"

#include <signal.h>

namespace ZavikBasic::Ide::Assistant {

void TerminateProcess(qint64 pid) {
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
}

}  // namespace ZavikBasic::Ide::Assistant
