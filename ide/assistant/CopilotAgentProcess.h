#pragma once
// The platform side of the agent process: it runs in a process group of its own, so that
// stopping it also stops every process it started.

#include <QProcess>

namespace ZavikBasic::Ide::Assistant {

// Makes the process, once started, the leader of a new process group.
void PlaceInOwnProcessGroup(QProcess& process);

// Sends the signal to every process of the group led by the process id; quiet when the
// group is gone.
void TerminateProcessGroup(qint64 leader);
void KillProcessGroup(qint64 leader);

}  // namespace ZavikBasic::Ide::Assistant
