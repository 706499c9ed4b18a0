#pragma once
// Time of the UI thread measured pass by pass of the event loop, for the widget benchmarks:
// the longest pass is the longest time the window could not answer input.

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <functional>

namespace ZavikBasic::Ide::Bench {

inline double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the event loop one pass at a time (paint requests included) until done() holds and
// then quietPasses passes in a row found nothing worth a millisecond; the longest pass in ms.
inline double LongestPassUntil(const std::function<bool()>& done, int quietPasses = 60) {
    double longest = 0;
    for (int quiet = 0; quiet < quietPasses;) {
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        const double ms = Ms(std::chrono::steady_clock::now() - start);
        longest = std::max(longest, ms);
        quiet = done() && ms < 1.0 ? quiet + 1 : 0;
        if (ms < 1.0) QThread::usleep(200);
    }
    return longest;
}

}  // namespace ZavikBasic::Ide::Bench
