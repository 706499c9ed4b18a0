#pragma once
// The output pane's lines for a stop of the debugged program and for a broken debug pipe.

#include "DebugProtocol.h"

#include <QString>

namespace ZavikBasic::Ide {

// "Breakpoint", "Step", "Pause", "Error", or the reason's number when it is none of them.
QString DebugStopReasonName(Compiler::ZavikBasicDebugStopReason reason);

// "Paused at game.zb(12,5) [Breakpoint]." (the file's name without its folder).
QString DescribeDebugStop(const DebugStopInfo& stop);

// "Debugger disconnected: REASON." (a reason's own final period is not doubled).
QString DescribeDebuggerDisconnect(const QString& reason);

}  // namespace ZavikBasic::Ide
