// The IDE's start-up as a user waits for it, each run a process of its own, against Qt
// yardsticks started the same way (ide_startup_reference):
//   - exec to the main window's first paint, against a minimal Qt window, and the IDE's
//     resident memory after two idle seconds with no document open;
//   - exec with a 20,000-line file named on the command line to the paint that shows it
//     fully drawn (colours and routine list), against a plain Qt text editor loading it.
//
//   ide_startup_bench [runs]   runs the four kinds in turn, prints each run, the medians
//                              and the ratios
//
// Under a display (DISPLAY set, for example Xvfb) the windows are real X windows; without
// one, offscreen. Preferences and the instance socket go to fresh temporary folders.
#include "StartupProbe.h"
#include "bench/ProgramGenerator.h"
#include "ide/shell/App.h"
#include "ide/shell/SingleInstanceLaunchCoordinator.h"
#include "ide/ui/MainWindowStartUp.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace ZavikBasic::Ide;
using ZavikBasic::Bench::MonotonicNs;
using ZavikBasic::Bench::StartupProbe;

namespace {

long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The IDE's own start (as its entry point does it), with FILE opened when given. Prints the
// milliseconds to the first paint (and the idle memory), or to the paint once the file's
// routine list is filled (its colours come with the same analysis).
int RunIde(int argc, char** argv, const QString& file) {
    const QStringList args = file.isEmpty() ? QStringList() : QStringList{file};
    if (SingleInstanceLaunchCoordinator::TryForwardLaunchToExistingInstanceOrInitialize(args)) return 3;
    App app(argc, argv);
    App::setApplicationName(QStringLiteral("ZavikBasic IDE"));
    app.Initialize();
    std::unique_ptr<MainWindow> window;
    const auto routinesShown = [&window] {
        const auto* list = window ? window->findChild<QListWidget*>(QStringLiteral("FuncsListBox")) : nullptr;
        return list != nullptr && list->count() > 0;
    };
    const auto idleMemory = [](double ms) {
        QTimer::singleShot(2000, [ms] {
            std::printf("%.1f %ld\n", ms, ResidentKb());
            std::fflush(stdout);
            QApplication::quit();
        });
    };
    StartupProbe probe = file.isEmpty() ? StartupProbe([] { return true; }, idleMemory) : StartupProbe(routinesShown);
    app.installEventFilter(&probe);
    app.SetMainWindowStartUp([&window] { window = StartMainWindow(); });
    app.OnFrameworkInitializationCompleted();
    return app.exec();
}

// Starts PROGRAM with ARGS and returns the numbers it prints, or nothing when it fails.
std::vector<double> TimeProcess(const std::string& program, const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    setenv("ZB_BENCH_START_NS", std::to_string(MonotonicNs()).c_str(), 1);
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::vector<double> numbers;
    if (failed == 0) {
        FILE* out = fdopen(pipeEnds[0], "r");
        double value = 0;
        while (out && std::fscanf(out, "%lf", &value) == 1) numbers.push_back(value);
        if (out) std::fclose(out);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) numbers.clear();
    } else {
        close(pipeEnds[0]);
    }
    return numbers;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--ide") == 0)
        return RunIde(argc, argv, argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString());

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    QTemporaryDir runtime;  // made user-only, as the session's runtime folder is
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    const bool display = std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0';
    setenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen", 0);
    const std::string file = data.filePath(QStringLiteral("large.zb")).toStdString();
    {
        QFile out(QString::fromStdString(file));
        if (!out.open(QIODevice::WriteOnly) || out.write(ZavikBasic::Bench::GenerateProgram(20000).toUtf8()) < 0)
            return 1;
    }
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = length > 0 ? std::string(path, size_t(length)) : std::string(argv[0]);
    const std::string reference = self.substr(0, self.rfind('/') + 1) + "ide_startup_reference";
    std::printf("platform %s; file of 20,000 lines\n", std::getenv("QT_QPA_PLATFORM"));

    struct Kind {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::vector<double> ms;
        std::vector<double> kb;
    };
    std::vector<Kind> kinds = {
        {"IDE, first paint", self, {"--ide"}, {}, {}},
        {"minimal Qt window", reference, {"window"}, {}, {}},
        {"IDE with the file drawn", self, {"--ide", file}, {}, {}},
        {"plain Qt text editor", reference, {"editor", file}, {}, {}},
    };
    for (int i = 0; i < runs; ++i) {
        for (Kind& kind : kinds) {
            const std::vector<double> numbers = TimeProcess(kind.program, kind.args);
            if (numbers.empty()) {
                std::fprintf(stderr, "run %d of '%s' failed\n", i + 1, kind.name);
                return 1;
            }
            kind.ms.push_back(numbers[0]);
            if (numbers.size() > 1) kind.kb.push_back(numbers[1]);
            std::printf("run %2d: %-24s %7.1f ms\n", i + 1, kind.name, numbers[0]);
        }
    }
    std::printf("medians of %d runs:\n", runs);
    for (const Kind& kind : kinds) std::printf("  %-24s %7.1f ms\n", kind.name, Median(kind.ms));
    std::printf("  IDE idle resident memory %.1f MB\n", Median(kinds[0].kb) / 1024.0);
    std::printf("ratios: first paint %.2f, file drawn %.2f\n", Median(kinds[0].ms) / Median(kinds[1].ms),
                Median(kinds[2].ms) / Median(kinds[3].ms));
    return 0;
}
