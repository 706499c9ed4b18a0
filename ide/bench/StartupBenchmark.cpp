// Start to first paint and idle memory of the IDE's main window, offscreen.
//
//   ide_startup_bench [runs]   starts itself once per run, prints each run and the median
//
// A run goes through the IDE's own start-up (application, styles, preferences, theme,
// main window) and reports the time from before the process was started to the end of the
// main window's first paint, then the resident memory after two idle seconds with no
// document open. Preferences go to a fresh temporary folder.
#include "ide/shell/App.h"
#include "ide/ui/MainWindow.h"

#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <string>
#include <vector>

using namespace ZavikBasic::Ide;

namespace {

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(long long startNs) : m_startNs(startNs) {}
    double Milliseconds() const { return m_ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_ms < 0 && !m_posted) {
            m_posted = true;
            // Runs once the paint that started here, children included, has finished.
            QTimer::singleShot(0, this, [this] { m_ms = (NowNs() - m_startNs) / 1e6; });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    long long m_startNs;
    double m_ms = -1;
    bool m_posted = false;
};

int RunOnce(int argc, char** argv, long long startNs) {
    App app(argc, argv);
    app.Initialize();
    FirstPaint firstPaint(startNs);
    std::unique_ptr<MainWindow> window;
    app.SetMainWindowStartUp([&] {
        window = std::make_unique<MainWindow>();
        window->installEventFilter(&firstPaint);
        window->show();
    });
    app.OnFrameworkInitializationCompleted();
    QTimer::singleShot(2000, &app, [&] {
        std::printf("%.1f %ld\n", firstPaint.Milliseconds(), ResidentKb());
        app.quit();
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* start = std::getenv("ZB_BENCH_START_NS")) return RunOnce(argc, argv, std::atoll(start));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    QTemporaryDir runtime;  // made user-only, as the session's runtime folder is
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = length > 0 ? std::string(path, size_t(length)) : std::string(argv[0]);
    std::vector<double> paints;
    std::vector<long> memory;
    for (int i = 0; i < runs; ++i) {
        setenv("ZB_BENCH_START_NS", std::to_string(NowNs()).c_str(), 1);
        FILE* child = popen(("'" + self + "'").c_str(), "r");
        double ms = -1;
        long kb = -1;
        if (!child || std::fscanf(child, "%lf %ld", &ms, &kb) != 2) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            if (child) pclose(child);
            return 1;
        }
        pclose(child);
        std::printf("run %2d: first paint %7.1f ms, idle resident memory %6.1f MB\n", i + 1, ms, kb / 1024.0);
        paints.push_back(ms);
        memory.push_back(kb);
    }
    std::sort(paints.begin(), paints.end());
    std::sort(memory.begin(), memory.end());
    std::printf("median: first paint %.1f ms, idle resident memory %.1f MB (%d runs)\n", paints[paints.size() / 2],
                memory[memory.size() / 2] / 1024.0, runs);
    return 0;
}
