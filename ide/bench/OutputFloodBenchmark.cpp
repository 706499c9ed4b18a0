// A program flooding the main window, offscreen, with output or with debugger stops.
//
//   ide_output_flood_bench [line|lines|both|stops] [runs]
//
// line:  the program prints one 10 MB line;
// lines: the program prints 100 MB of short lines;
// stops: a program under the debugger sends 5,000 stops at once (the time to the last one
//        shown, and how many "Paused at" lines the pane got).
// Prints per run the time from the launch to "Program exited." and to the exit line in the
// pane, the longest time the UI
// thread was busy (the longest gap between ticks of a 1 ms timer on it), the lines the
// pane holds, and the process's resident memory after the run and at its peak. A UI thread
// busy for longer than 60 s ends the benchmark with that finding.
#include "ide/debug/DebugSocket.h"
#include "ide/debug/NativeDebugSession.h"
#include "ide/ui/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace ZavikBasic::Ide;

namespace {

using Clock = std::chrono::steady_clock;

// The UI thread ticks; a watcher thread keeps the longest gap between ticks, and ends the
// process when the UI thread stays busy past the limit (it would never tick again).
class BusyWatch {
public:
    BusyWatch() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { Tick(); });
        m_tick.start();
        m_watcher = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const double gap = Since(m_last.load());
                if (gap > 60000) {
                    std::printf("UI thread busy for more than 60 s (longest so far %.0f ms); giving up\n", gap);
                    std::fflush(stdout);
                    std::_Exit(2);
                }
            }
        });
    }
    ~BusyWatch() {
        m_stop = true;
        m_watcher.join();
    }
    void Reset() {
        m_last = Clock::now().time_since_epoch().count();
        m_longest = 0;
    }
    double LongestMs() const { return m_longest; }

private:
    static double Since(Clock::rep ticks) {
        return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch() - Clock::duration(ticks))
            .count();
    }
    void Tick() {
        m_longest = std::max(m_longest.load(), Since(m_last.load()));
        m_last = Clock::now().time_since_epoch().count();
    }

    QTimer m_tick;
    std::atomic<Clock::rep> m_last{Clock::now().time_since_epoch().count()};
    std::atomic<double> m_longest{0};
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

double MemoryMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

QString Script(const QTemporaryDir& folder, const char* name, const QByteArray& body) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void AppendInt32(QByteArray& bytes, qint32 value) {
    for (int i = 0; i < 4; ++i) bytes.append(char((quint32(value) >> (8 * i)) & 0xFF));
}

// Ready, then 5,000 breakpoint stops at lines 1 to 5,000 of the file, without variables.
QByteArray StopFlood(const QString& file) {
    QByteArray bytes(1, char(0x40));
    const QByteArray path = file.toUtf8();
    for (int line = 1; line <= 5000; ++line) {
        bytes.append(char(0x41));
        bytes.append(char(1));
        AppendInt32(bytes, line);
        AppendInt32(bytes, 1);
        AppendInt32(bytes, 1);
        AppendInt32(bytes, qint32(path.size()));
        bytes.append(path);
        AppendInt32(bytes, 0);
    }
    return bytes;
}

// Plays the program's end of the debug pipe on a thread of its own.
void SendFromProgram(const QString& pipeName, const QByteArray& bytes) {
    std::thread([path = DebugSocket::ResolvePath(pipeName), bytes] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000)) return;
        socket.write(bytes);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {}
        socket.waitForDisconnected(60000);  // keeps the pipe open until the program is stopped
    }).detach();
}

int StopFloods(MainWindow& window, BusyWatch& watch, const QTemporaryDir& folder, int runs) {
    const QString source = folder.filePath(QStringLiteral("flood.zb"));
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write("DebugPrint 1\n");
    file.close();
    const QString sleeper = Script(folder, "sleeper", "sleep 600\n");
    auto* status = window.findChild<QLabel*>(QStringLiteral("StatusTextBlock"));
    auto* pane = window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"));
    const QString last = QStringLiteral("Paused at flood.zb(5000,1) [Breakpoint].");
    std::vector<double> longest;
    for (int run = 0; run < runs; ++run) {
        pane->clear();
        window.LaunchProgram(sleeper, true);
        if (!window.DebugSession()) return 1;
        QTest::qWait(100);
        watch.Reset();
        QElapsedTimer timer;
        timer.start();
        SendFromProgram(window.DebugSession()->PipeName(), StopFlood(source));
        QTest::qWaitFor(
            [&] { return status->text() == QStringLiteral("Debugger paused.") && pane->toPlainText().contains(last); },
            600000);
        const double shown = timer.nsecsElapsed() / 1e6;
        longest.push_back(watch.LongestMs());
        const qsizetype paused = pane->toPlainText().count(QStringLiteral("Paused at "));
        std::printf("5,000 stops, run %d: to the last stop shown %.0f ms, longest UI busy %.1f ms, %lld stops shown\n",
                    run + 1, shown, longest.back(), static_cast<long long>(paused));
        std::fflush(stdout);
        window.StopProgram_Click();
        // The session's disposal gives the pipe that the fake program keeps open a second.
        QTest::qWaitFor([&] { return status->text() == QStringLiteral("Program stopped."); }, 60000);
        QTest::qWait(int(NativeDebugSession::DisposeGracePeriod.count()) + 500);
    }
    std::sort(longest.begin(), longest.end());
    std::printf("5,000 stops: median longest UI busy %.1f ms, worst %.1f ms\n", longest[longest.size() / 2],
                longest.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("both");
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir folder;
    struct Flood {
        const char* Name;
        QString Program;
    };
    std::vector<Flood> floods;
    if (mode != "lines")
        floods.push_back({"one 10 MB line", Script(folder, "line", "head -c 10485760 /dev/zero | tr '\\0' x\necho\n")});
    if (mode != "line")
        floods.push_back(
            {"100 MB of short lines",
             Script(folder, "lines", "yes 'output line 0123456789 0123456789 0123456789' | head -c 104857600\n")});

    MainWindow window;
    window.resize(1280, 800);
    window.show();
    QTest::qWait(200);
    auto* status = window.findChild<QLabel*>(QStringLiteral("StatusTextBlock"));
    auto* pane = window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"));
    BusyWatch watch;
    std::printf("resident memory at start: %.0f MB\n", MemoryMb("VmRSS:"));
    // For comparison: the longest busy time of the idle window with the pane repainted.
    watch.Reset();
    for (int i = 0; i < 20; ++i) {
        window.AppendOutput(QStringLiteral("idle line %1").arg(i));
        QTest::qWait(25);
    }
    std::printf("idle window, a line appended every 25 ms: longest UI busy %.1f ms\n", watch.LongestMs());

    if (mode == "stops") return StopFloods(window, watch, folder, runs);

    for (const Flood& flood : floods) {
        std::vector<double> longest;
        for (int run = 0; run < runs; ++run) {
            window.SetStatus(QString());
            QTest::qWait(100);
            watch.Reset();
            QElapsedTimer timer;
            timer.start();
            window.LaunchProgram(flood.Program, false);
            QTest::qWaitFor([&] { return status->text() == QStringLiteral("Program exited."); }, 600000);
            const double exited = timer.nsecsElapsed() / 1e6;
            // The pane shows the exit after the lines that came before it.
            QTest::qWaitFor([&] { return pane->document()->lastBlock().text().endsWith(QStringLiteral(" exited.")); },
                            600000);
            const double total = timer.nsecsElapsed() / 1e6;
            longest.push_back(watch.LongestMs());
            std::printf(
                "%s, run %d: launch to exit %.0f ms, to the exit shown %.0f ms, longest UI busy %.1f ms, pane %d "
                "lines, resident %.0f MB (peak %.0f MB)\n",
                flood.Name, run + 1, exited, total, longest.back(), pane->blockCount(), MemoryMb("VmRSS:"),
                MemoryMb("VmHWM:"));
            std::fflush(stdout);
        }
        std::sort(longest.begin(), longest.end());
        std::printf("%s: median longest UI busy %.1f ms, worst %.1f ms\n", flood.Name, longest[longest.size() / 2],
                    longest.back());
    }
    return 0;
}
