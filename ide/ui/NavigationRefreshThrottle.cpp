#include "NavigationRefreshThrottle.h"

namespace ZavikBasic::Ide {

NavigationRefreshThrottle::Decision NavigationRefreshThrottle::Schedule(Clock::time_point now) {
    // The minimum start time would overflow a subtraction: the first call always refreshes.
    const bool neverRefreshed = m_lastRefresh == Clock::time_point::min();
    const auto elapsed = neverRefreshed ? Interval : std::chrono::duration_cast<Duration>(now - m_lastRefresh);
    if (elapsed >= Interval) {
        m_timerRunning = false;
        return {Action::RefreshNow, Duration{0}};
    }
    if (m_timerRunning) return {};
    m_timerRunning = true;
    return {Action::StartTimer, Interval - elapsed};
}

void NavigationRefreshThrottle::Refreshed(Clock::time_point now) {
    m_timerRunning = false;
    m_lastRefresh = now;
}

}  // namespace ZavikBasic::Ide
