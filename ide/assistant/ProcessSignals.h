#pragma once
// Asking a process to end (SIGTERM); quiet when it is gone.

#include <QtGlobal>

namespace ZavikBasic::Ide::Assistant {

void TerminateProcess(qint64 pid);

}  // namespace ZavikBasic::Ide::Assistant
