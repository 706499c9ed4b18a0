/*
 * Starts the work on Qt's global thread pool; any exception it throws is caught on that thread and
 * written to the crash log.
 */
#include "BackgroundTask.h"

#include "App.h"

#include <QThreadPool>

namespace ZavikBasic::Ide::BackgroundTask {

void Run(std::function<void()> work) {
    QThreadPool::globalInstance()->start([work = std::move(work)] {
        try {
            work();
        } catch (...) {
            // catch (...) also takes exceptions not derived from std::exception; current_exception
            // keeps the thrown object for the log.
            App::WriteExceptionLog(App::UnobservedTaskExceptionSource, std::current_exception());
        }
    });
}

}  // namespace ZavikBasic::Ide::BackgroundTask
