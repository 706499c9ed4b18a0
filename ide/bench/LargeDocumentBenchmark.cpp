// Opening a very large source file in the main window, offscreen: from the open call to
// the page shown, the longest pass of the event loop meanwhile and in the seconds after
// (work a large document leaves behind), the memory the process then holds, and keys and
// Enter typed into the document.
//
//   ide_large_document_bench [lines]   (1,000,000 lines, about 13 MB, by default)
#include "ide/shell/App.h"
#include "ide/ui/CodeEditor.h"
#include "ide/ui/MainWindow.h"
#include "UiPassTiming.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Bench;

namespace {

// The resident and the peak resident memory of the process in MB, from /proc.
std::pair<double, double> MemoryMb() {
    // Reads /proc/self/status, whose VmRSS and VmHWM values are in kB: "VmRSS:   122880 kB" splits
    // into three parts, and 122880 / 1024 gives 120 MB. If the file cannot be opened, both values
    // are zero.
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (!status.open(QIODevice::ReadOnly)) return {rss, peak};
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        if (parts[0] == "VmRSS:") rss = parts[1].toDouble() / 1024;
        if (parts[0] == "VmHWM:") peak = parts[1].toDouble() / 1024;
    }
    return {rss, peak};
}

// Each value of i adds one line, except the fourth case, which adds two lines and skips the next
// value of i. So with lines = 4, i = 0 to 3 writes five lines, and the result can run one line
// past the count.
QByteArray Program(int lines) {
    QByteArray text;
    // At about 14 bytes per line, one reservation covers the whole text, so appending never
    // reallocates.
    text.reserve(qsizetype(lines) * 14);
    for (int i = 0; i < lines; ++i) {
        switch (i % 4) {
        case 0: text += "Dim v" + QByteArray::number(i) + "\n"; break;
        case 1: text += "v" + QByteArray::number(i - 1) + " = " + QByteArray::number(i) + "\n"; break;
        case 2: text += "If v" + QByteArray::number(i - 2) + " > 3 Then\n"; break;
        default:
            text += "    Print v" + QByteArray::number(i - 3) + "\nEnd If\n";
            ++i;
            break;
        }
    }
    return text;
}

// Empty sample lists print nothing. For an even count the median is the upper middle sample, e.g.
// index 2 of 4.
void Report(const char* name, std::vector<double> samples) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    std::printf("%-22s n=%zu  median %.2f ms  worst %.2f ms\n", name, samples.size(), samples[samples.size() / 2],
                samples.back());
}

}  // namespace

int main(int argc, char** argv) {
    // The platform has to be set before the App is constructed, because the GUI application reads
    // it when it starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Any count given is raised to at least 10 lines.
    const int lines = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1'000'000;
    App app(argc, argv);
    app.Initialize();
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    // Runs event-loop passes on the freshly shown window before the file is written and the clock
    // starts, so window startup is not counted as opening.
    LongestPassUntil([] { return true; }, 20);
    const QString path = data.filePath(QStringLiteral("large.zb"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(Program(lines));
    }
    std::printf("file: %d lines, %.1f MB; before opening: %.0f MB resident\n", lines, QFile(path).size() / 1048576.0,
                MemoryMb().first);

    const auto start = std::chrono::steady_clock::now();
    QFuture<void> opened = window.OpenFilesAsync({path});
    double shownMs = -1;
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("EditorTabControl"));
    // The page counts as shown only once the open has finished, the document is found and its tab
    // is the current one. A synchronous repaint is then included in the time. shownMs stays -1
    // until that happens, and once it is set the predicate ends the loop.
    const double openLongest = LongestPassUntil([&] {
        if (shownMs < 0 && opened.isFinished()) {
            const auto document = window.FindDocumentByPath(path);
            if (document && tabs->currentWidget() == document->Tab) {
                document->Tab->repaint();
                shownMs = Ms(std::chrono::steady_clock::now() - start);
            }
        }
        return shownMs >= 0;
    });
    // Whatever the open left for later (analysis, colours, guides, lists) in the next seconds.
    const auto settle = std::chrono::steady_clock::now();
    // This predicate only ends after 3000 ms, so the longest pass covers whatever the open left
    // queued in those seconds.
    const double afterLongest =
        LongestPassUntil([&] { return Ms(std::chrono::steady_clock::now() - settle) > 3000; }, 200);
    const auto document = window.FindDocumentByPath(path);
    // If the document never appeared, the status bar text is printed and the program exits with
    // code 1.
    if (!document) {
        std::printf("not opened: %s\n",
                    qPrintable(window.findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text()));
        return 1;
    }
    const auto [rss, peak] = MemoryMb();
    std::printf("shown after %.0f ms; longest UI pass while opening %.1f ms, in the 3 s after %.1f ms\n", shownMs,
                openLongest, afterLongest);
    std::printf("memory: %.0f MB resident, peak %.0f MB; status: %s\n", rss, peak,
                qPrintable(window.findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text()));

    CodeEditor* editor = document->Editor;
    editor->setFocus();
    // Typing starts in the middle of the document, at column 4.
    editor->SetCaretLocation(lines / 2, 4);
    const auto key = [&](int code, const QString& typed) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(editor, &press);
        QCoreApplication::sendEvent(editor, &release);
    };
    // One sample runs from the synchronously sent press and release, through one processEvents
    // pass, to the end of a synchronous repaint of the document's tab.
    const auto timed = [&](int code, const QString& typed) {
        const auto at = std::chrono::steady_clock::now();
        key(code, typed);
        QCoreApplication::processEvents();
        document->Tab->repaint();
        return Ms(std::chrono::steady_clock::now() - at);
    };
    std::vector<double> keys, enters;
    // 40 letter keys come first, then 10 Enter keys, each timed on its own.
    for (int i = 0; i < 40; ++i) keys.push_back(timed(Qt::Key_A, QStringLiteral("a")));
    for (int i = 0; i < 10; ++i) enters.push_back(timed(Qt::Key_Return, QStringLiteral("\r")));
    // The document's text is taken once typing pauses: a second of the event loop covers it.
    const auto typed = std::chrono::steady_clock::now();
    const double typedLongest =
        LongestPassUntil([&] { return Ms(std::chrono::steady_clock::now() - typed) > 1000; }, 200);
    Report("key to repaint", keys);
    Report("enter to repaint", enters);
    std::printf("longest UI pass after typing: %.1f ms\n", typedLongest);
    return 0;
}
