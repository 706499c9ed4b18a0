// Fails in one of the ways the crash log records, chosen by the first argument:
//   event      an exception escapes an event handler (the process then ends)
//   terminate  an exception escapes a thread (the process then ends)
//   task       a background task fails (the process goes on and exits 0)
//   signal N   the process receives signal N (SIGSEGV by a real invalid write)
// The crash log goes to $XDG_DATA_HOME as in the IDE.
#include "ide/shell/App.h"
#include "ide/shell/BackgroundTask.h"

#include <QThreadPool>
#include <csignal>
#include <QTimer>
#include <sys/resource.h>
#include <stdexcept>
#include <thread>

using namespace ZavikBasic::Ide;

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // the intended crashes leave no core files
    App app(argc, argv);
    App::RegisterGlobalExceptionLogging();

    if (mode == "event") {
        QTimer::singleShot(0, &app, [] { throw std::runtime_error("thrown from an event handler"); });
        return app.exec();
    }
    if (mode == "terminate") {
        std::thread([] { throw std::logic_error("thrown from a thread"); }).join();
        return 0;
    }
    if (mode == "task") {
        BackgroundTask::Run([] { throw std::runtime_error("thrown from a background task"); });
        QThreadPool::globalInstance()->waitForDone();
        return 0;
    }
    if (mode == "signal" && argc > 2) {
        const int signalNumber = std::atoi(argv[2]);
        if (signalNumber == SIGSEGV) *static_cast<volatile int*>(nullptr) = 1;
        std::raise(signalNumber);
        return 3;  // not ended by the signal
    }
    return 2;
}
