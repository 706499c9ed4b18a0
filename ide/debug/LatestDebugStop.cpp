/*
 * Coalesces stops: Offer replaces the waiting stop, Take hands it over once unless it equals the
 * last one shown, and CommandSent or Reset forget the shown one.
 */
#include "LatestDebugStop.h"

namespace ZavikBasic::Ide {

bool LatestDebugStop::Offer(const DebugStopInfo& stop) {
    const bool waited = m_waiting.has_value();
    m_waiting = stop;
    return !waited;
}

std::optional<DebugStopInfo> LatestDebugStop::Take() {
    std::optional<DebugStopInfo> stop = std::exchange(m_waiting, std::nullopt);
    if (!stop || stop == m_shown) return std::nullopt;
    m_shown = stop;
    return stop;
}

void LatestDebugStop::Reset() {
    m_waiting.reset();
    m_shown.reset();
}

}  // namespace ZavikBasic::Ide
