#pragma once
// Work for the thread pool whose failure no one waits for: an exception escaping the
// work is written to the crash log and the IDE goes on. Results go back to the UI thread
// by the work itself (a queued invocation).

#include <functional>

namespace ZavikBasic::Ide::BackgroundTask {

void Run(std::function<void()> work);

}  // namespace ZavikBasic::Ide::BackgroundTask
