#pragma once
// Shared by the start-up benchmark's processes: the time since the parent started the
// process (ZB_BENCH_START_NS, CLOCK_MONOTONIC) to the end of the first paint that happens
// once a condition holds.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace ZavikBasic::Bench {

inline long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Installed on the application, it sees every widget's paint. By default it prints the
// milliseconds and ends the application.
class StartupProbe : public QObject {
public:
    using Done = std::function<void(double milliseconds)>;

    explicit StartupProbe(std::function<bool()> ready, Done done = {})
        : m_ready(std::move(ready)), m_done(done ? std::move(done) : Done([](double ms) {
              std::printf("%.1f\n", ms);
              std::fflush(stdout);
              QApplication::quit();
          })) {
        if (const char* start = std::getenv("ZB_BENCH_START_NS")) m_startNs = std::atoll(start);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_posted && m_ready()) {
            m_posted = true;
            // Runs once the paint that started here, every widget of the window included, has
            // finished.
            QTimer::singleShot(0, this, [this] { m_done((MonotonicNs() - m_startNs) / 1e6); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_ready;
    Done m_done;
    long long m_startNs = MonotonicNs();
    bool m_posted = false;
};

}  // namespace ZavikBasic::Bench
