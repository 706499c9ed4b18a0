#pragma once
// The trailing-edge limit of the navigation lists' refreshes while analyses arrive: at most
// one refresh per interval, the last request never lost. Time comes in from the caller and
// the decision goes back out, so the rule runs without a clock or a timer of its own.

#include <chrono>

namespace ZavikBasic::Ide {

class NavigationRefreshThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::milliseconds;

    enum class Action { RefreshNow, StartTimer, None };
    struct Decision {
        Action What = Action::None;
        Duration TimerInterval{0};  // for StartTimer
    };

    static constexpr Duration Interval{5000};

    // A new analysis arrived at `now`. RefreshNow: stop the timer, refresh, then call
    // Refreshed. StartTimer: start the timer with the interval. None: a refresh is pending.
    Decision Schedule(Clock::time_point now);
    // The timer fired (and was stopped) or a refresh ran; `now` is when it ended.
    void Refreshed(Clock::time_point now);
    bool IsTimerRunning() const { return m_timerRunning; }

private:
    Clock::time_point m_lastRefresh = Clock::time_point::min();
    bool m_timerRunning = false;
};

}  // namespace ZavikBasic::Ide
