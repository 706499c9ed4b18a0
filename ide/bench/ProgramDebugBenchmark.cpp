// Debugging from the main window, offscreen, with a program the pipeline builds once.
//
//   ide_program_debug_bench [runs] [lines]
//
// With lines (say 20000) the program has that many lines: routines of ten lines, each
// called from the main program, so that a stop reports as many globals as there are
// routines. Prints, per run and as medians:
//   - launch to first stop: from the launch of the already-built program under the debugger
//     to the window showing the breakpoint's execution line;
//   - step: from the F10 key press to the window showing the new execution line, split into
//     the program's side with the paused variables (F10 until the session has read the stop
//     and its variables) and the window's side (the stop until the editor shows the line),
//     and the longest pass of the UI thread's event loop during the steps;
//   - Debug command to first stop of a 200-line program (the benchmark program generator's),
//     as a user waits for it: from the command, through saving and building, to the window
//     showing the breakpoint's execution line; once with the program changed before each
//     command, once unchanged;
// and, for two Run commands on the unchanged program, the time of each and whether the
// runtime library was rebuilt (its file and fingerprint before and after).
#include "ProgramGenerator.h"
#include "compiler/codegen/NativeExecutableBuilder.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"
#include "ide/debug/NativeDebugSession.h"
#include "ide/debug/ProgramProcess.h"
#include "ide/ui/CodeEditor.h"
#include "ide/ui/MainWindow.h"
#include "UiPassTiming.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

QByteArray FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "missing";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(16);
}

// Blocks of ten lines: a routine and its call from the main program.
QByteArray LongProgram(int lines) {
    QByteArray text;
    for (int i = 0; i < std::max(1, lines / 10); ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "Function Step" + n +
                "(a, b)\n    Dim total\n    total = 0\n    For i = 1 To a\n"
                "        total = total + i * b\n    Next\n    Return total\nEnd Function\n\nx" +
                n + " = Step" + n + "(3, 2)\n";
    }
    return text;
}

// Debug commands on a 200-line program, each to its first stop, then Stop; changed says
// whether its last line is edited before each command. Returns the times in milliseconds,
// or nothing when a command never reached the stop.
std::optional<std::vector<double>> DebugCommandsToFirstStop(MainWindow& window, const QString& source, int runs,
                                                            bool changed) {
    const auto document = window.FindDocumentByPath(source);
    // The first statement of top-level code: everything before it declares.
    const QStringList lines = document->Editor->Text().split(QLatin1Char('\n'));
    const qint32 stopLine = qint32(lines.indexOf(QStringLiteral("count0 = 0"))) + 1;
    if (!document->Breakpoints.count(stopLine)) window.EditorIndicatorBar_BreakpointToggled(document->Editor, stopLine);
    static int edits = 0;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (changed) {
            QTextCursor cursor(document->Editor->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("DebugPrint \"edit %1\"\n").arg(++edits));
        }
        QElapsedTimer timer;
        timer.start();
        window.DebugProgram_Click();
        if (!QTest::qWaitFor([&] { return document->ActiveExecutionLine == stopLine; }, 120000)) return std::nullopt;
        times.push_back(timer.nsecsElapsed() / 1e6);
        window.StopProgram_Click();
        // The stopped session lets go of its execution line only once it is disposed of, after
        // the window has dropped it: until then the next command would find its stop shown.
        QTest::qWaitFor(
            [&] { return !window.RunningProcess() && !window.DebugSession() && !document->ActiveExecutionLine; },
            20000);
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int lines = argc > 2 ? std::max(0, atoi(argv[2])) : 0;
    // The breakpoint and the lines a step over goes through.
    const qint32 breakLine = lines > 0 ? (lines / 20) * 10 : 2;

    // A long program keeps its folder between runs, so that the pipeline's cache spares the
    // minutes its first build takes.
    QTemporaryDir temporary;
    const QDir folder(lines > 0 ? QDir::temp().filePath(QStringLiteral("zb-debug-bench-%1").arg(lines))
                                : temporary.path());
    folder.mkpath(QStringLiteral("."));
    const QString source = folder.filePath(QStringLiteral("bench.zb"));
    if (QFile existing(source);
        !(lines > 0 && existing.open(QIODevice::ReadOnly) && existing.readAll() == LongProgram(lines))) {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        if (lines > 0) {
            file.write(LongProgram(lines));
        } else {
            file.write(
                "Dim total%\n"                // 1
                "total% = 1\n"                // 2
                "For i% = 1 To 1000\n"        // 3
                "    total% = total% + i%\n"  // 4
                "Next\n"                      // 5
                "DebugPrint Str(total%)\n");  // 6
        }
    }
    // The executable of a long program is kept beside it and used again while the source
    // is the same.
    const QString kept = folder.filePath(QStringLiteral("executable.txt"));
    QString executable;
    if (QFile keptFile(kept); lines > 0 && keptFile.open(QIODevice::ReadOnly)) {
        executable = QString::fromUtf8(keptFile.readAll());
        if (!QFileInfo::exists(executable) || QFileInfo(executable).lastModified() < QFileInfo(source).lastModified())
            executable.clear();
    }
    if (executable.isEmpty()) {
        Compiler::StringWriter log;
        const auto built = Compiler::ZavikBasicBuildPipeline::Build(
            source, &log, &Compiler::NativeExecutableBuilder::Default, false, Compiler::BuildMode::Debug);
        if (!built.Succeeded) {
            std::fprintf(stderr, "build failed:\n%s\n", qPrintable(log.ToString()));
            return 1;
        }
        executable = *built.ExecutableFile;
        // The Run commands below build over the same file without debugging: a copy is kept.
        const QString debugCopy = folder.filePath(QStringLiteral("bench-debug"));
        QFile::remove(debugCopy);
        QFile keptFile(kept);
        if (lines > 0 && QFile::copy(executable, debugCopy) && keptFile.open(QIODevice::WriteOnly))
            keptFile.write(debugCopy.toUtf8());
    }

    MainWindow window;
    window.show();
    QFuture<void> opened = window.OpenFilesAsync({source});
    QTest::qWaitFor([&] { return opened.isFinished(); });
    const auto document = window.FindDocumentByPath(source);
    // The document's analysis first, as in a window where the program was written: colours,
    // marks and navigation lists of every routine are then in place while it is debugged.
    QTest::qWaitFor([&] { return document->Analysis.SemanticModel || !document->Analysis.Diagnostics->empty(); },
                    120000);
    std::printf("program: %d lines, %zu routines, breakpoint on line %d\n", document->Editor->LineCount(),
                document->Analysis.Routines().size(), breakLine);
    window.EditorIndicatorBar_BreakpointToggled(document->Editor, breakLine);
    auto* status = window.findChild<QLabel*>(QStringLiteral("StatusTextBlock"));

    std::vector<double> firstStops, steps, programSides, windowSides, longestPasses;
    QElapsedTimer stepTimer;
    std::atomic<qint64> stoppedAt{-1};  // ns on stepTimer when the session had read the stop
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        window.LaunchProgram(executable, true);
        if (!QTest::qWaitFor([&] { return document->ActiveExecutionLine == breakLine; }, 20000)) {
            std::fprintf(stderr, "no first stop\n");
            return 1;
        }
        firstStops.push_back(timer.nsecsElapsed() / 1e6);
        // The listen thread raises Stopped after it has read the stop and its variables.
        QObject::connect(
            window.DebugSession().get(), &NativeDebugSession::Stopped, &window,
            [&](const DebugStopInfo&) { stoppedAt = stepTimer.nsecsElapsed(); }, Qt::DirectConnection);

        // Steps through the loop: 2 -> 3 -> 4 -> 4 ...
        for (int step = 0; step < 6; ++step) {
            const std::optional<qint32> before = document->ActiveExecutionLine;
            QTest::qWaitFor([&] { return window.DebugSession() && window.DebugSession()->IsPaused(); }, 20000);
            stoppedAt = -1;
            stepTimer.start();
            QTest::keyClick(&window, Qt::Key_F10);
            // The key sets "Stepping over..."; the stop's handler sets the line, then "Debugger paused.".
            double shownMs = -1;
            longestPasses.push_back(Ide::Bench::LongestPassUntil(
                [&] {
                    if (shownMs < 0 && document->ActiveExecutionLine &&
                        status->text() == QStringLiteral("Debugger paused."))
                        shownMs = stepTimer.nsecsElapsed() / 1e6;
                    return shownMs >= 0 || stepTimer.elapsed() > 20000;
                },
                20));
            if (shownMs < 0) {
                std::fprintf(stderr, "no step stop after line %d: %s\n", before.value_or(-1),
                             qPrintable(status->text()));
                return 1;
            }
            steps.push_back(shownMs);
            programSides.push_back(stoppedAt / 1e6);
            windowSides.push_back(shownMs - stoppedAt / 1e6);
        }
        window.StopProgram_Click();
        QTest::qWaitFor([&] { return !window.RunningProcess() && !window.DebugSession(); }, 20000);
        std::printf("run %d: launch to first stop %.1f ms\n", run + 1, firstStops.back());
    }
    std::printf("median launch to first stop: %.1f ms\n", Median(firstStops));
    std::printf("median step, F10 to new execution line: %.1f ms (max %.1f ms, %zu steps)\n", Median(steps),
                *std::max_element(steps.begin(), steps.end()), steps.size());
    std::printf("  program side with the paused variables, F10 to stop read: median %.1f ms (max %.1f ms)\n",
                Median(programSides), *std::max_element(programSides.begin(), programSides.end()));
    std::printf("  window side, stop read to line shown: median %.1f ms (max %.1f ms)\n", Median(windowSides),
                *std::max_element(windowSides.begin(), windowSides.end()));
    std::printf("  longest UI pass during a step: median %.1f ms (max %.1f ms)\n", Median(longestPasses),
                *std::max_element(longestPasses.begin(), longestPasses.end()));

    // Run of the unchanged program: the runtime library stays as it is.
    window.EditorIndicatorBar_BreakpointToggled(document->Editor, breakLine);
    const QString library =
        QStringLiteral(ZB_SOURCE_DIR) + QStringLiteral("/Toolchain/linux-x64/lib/libZavikBasicRuntime.a");
    for (int run = 0; run < 2; ++run) {
        const QByteArray before = FileDigest(library);
        const QDateTime modified = QFileInfo(library).lastModified();
        window.SetStatus(QString());
        QElapsedTimer timer;
        timer.start();
        window.RunProgram_Click();
        QTest::qWaitFor([&] { return status->text() == QStringLiteral("Program exited."); }, 120000);
        const double ms = timer.nsecsElapsed() / 1e6;
        const bool rebuilt = FileDigest(library) != before || QFileInfo(library).lastModified() != modified;
        std::printf("Run %d of the unchanged program: %.0f ms, runtime library %s\n", run + 1, ms,
                    rebuilt ? "REBUILT" : "not rebuilt");
        QTest::qWait(50);
    }

    // Debug commands, the build included, on a program of 200 lines.
    const QString program = folder.filePath(QStringLiteral("program200.zb"));
    {
        QFile file(program);
        file.open(QIODevice::WriteOnly);
        file.write(ZavikBasic::Bench::GenerateProgram(200).toUtf8());
    }
    QFuture<void> programOpened = window.OpenFilesAsync({program});
    QTest::qWaitFor([&] { return programOpened.isFinished(); });
    for (const bool changed : {true, false}) {
        const auto times = DebugCommandsToFirstStop(window, program, runs, changed);
        if (!times) {
            std::fprintf(stderr, "a Debug command of the 200-line program never stopped\n");
            return 1;
        }
        std::printf("median Debug command to first stop, 200-line program, %s: %.1f ms (min %.1f, max %.1f)\n",
                    changed ? "changed" : "unchanged", Median(*times), *std::min_element(times->begin(), times->end()),
                    *std::max_element(times->begin(), times->end()));
    }
    return 0;
}
