#pragma once
// The stops of the debugged program as the window shows them: a program may report stops
// faster than the window can show them, so only the latest waiting stop is shown (the
// window takes it at most once a frame), and a stop equal to the one shown, with no command
// sent since, is not shown again. Used on the window's thread only.

#include "DebugProtocol.h"

#include <optional>

namespace ZavikBasic::Ide {

class LatestDebugStop {
public:
    // Keeps the stop in place of any waiting one. True when nothing waited before (the
    // window then plans to take it).
    bool Offer(const DebugStopInfo& stop);
    // The waiting stop, unless it repeats the one shown; it counts as shown from now on.
    std::optional<DebugStopInfo> Take();
    bool IsWaiting() const { return m_waiting.has_value(); }
    // The program was told to go on: its next stop is shown even where it stopped before.
    void CommandSent() { m_shown.reset(); }
    void Reset();

private:
    std::optional<DebugStopInfo> m_waiting;
    std::optional<DebugStopInfo> m_shown;
};

}  // namespace ZavikBasic::Ide
