// Key to repaint and page scrolling in the code editor with a 20,000-line document,
// offscreen, with every painter of a document editor on (colours, guides, separators,
// squiggles, tints, indicator bar); keys while the document is analysed on a pool thread,
// the cost of applying an analysis result, and keys typed into code: the key that breaks
// the program (every routine name then changes colour), the key after its analysis arrived,
// and the key that mends it again.
//
//   ide_editor_typing_bench [keys]   prints median, 95th percentile and worst per action
//
// One sample is the time from sending the key (or the page scroll) through its event pass
// to the end of a synchronous repaint of the document's page. Work that an analysis result
// leaves behind (colours of lines out of view, the navigation lists) is measured pass by
// pass of the event loop: "longest UI pass" is the longest time the window could not answer. Preferences go to a fresh
// temporary folder.
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/shell/App.h"
#include "ide/ui/CodeEditor.h"
#include "ide/ui/MainWindow.h"
#include "UiPassTiming.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Bench;

namespace {

QString TwentyThousandLines() {
    const QString block = QStringLiteral(
        "' routine %1\n"
        "Function Step%1(a, b)\n"
        "    Dim total\n"
        "    total = 0\n"
        "    For i = 1 To a\n"
        "        If i Mod 2 = 0 Then\n"
        "            total = total + i * b\n"
        "        Else\n"
        "            total = total - 1\n"
        "        End If\n"
        "    Next\n"
        "    total = total + 0\n"
        "    Return total\n"
        "End Function\n"
        "\n"
        "x%1 = Step%1(10, &HFF)\n"
        "If KeyHit(1) Then\n"
        "    x%1 = 0\n"
        "End If\n"
        "Rem\n"
        "  a block comment\n"
        "End Rem\n"
        "\n");
    QString text;
    for (int i = 0; i < 870; ++i) text += block.arg(i);  // 20,010 lines of a valid program
    return text;
}

std::vector<double> g_cpu;  // CPU milliseconds of every sample, in order

void Report(const char* name, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * samples.size()))]; };
    std::printf("%-26s n=%zu  median %.2f ms  p95 %.2f ms  worst %.2f ms\n", name, samples.size(), at(0.5), at(0.95),
                samples.back());
}

// The wall-clock samples, then the CPU samples the same actions took.
void Report(const char* name, std::vector<double> samples, size_t cpuFrom) {
    Report(name, samples);
    Report((std::string(name) + " (cpu)").c_str(),
           std::vector<double>(g_cpu.begin() + long(cpuFrom), g_cpu.begin() + long(cpuFrom + samples.size())));
}

QWidget* g_page = nullptr;  // the document's page: indicator bar, margin and text

// CPU time of the UI thread (the scope-guide scan runs on a thread of its own): on a loaded machine
// the wall clock also counts the time spent waiting for a core.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class Action>
double Time(Action action) {
    const double cpuStart = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    action();
    QCoreApplication::processEvents();
    g_page->repaint();  // what the next frame paints, synchronously
    g_cpu.push_back(CpuMs() - cpuStart);
    return Ms(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const int keys = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    App app(argc, argv);
    app.Initialize();
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    const QString text = TwentyThousandLines();
    const auto document = window.CreateDocumentTab(QStringLiteral("big.zb"), QString(), text);
    CodeEditor* editor = document->Editor;
    g_page = editor->parentWidget();
    window.findChild<QTabWidget*>(QStringLiteral("EditorTabControl"))->setCurrentWidget(g_page);
    document->Services.UpdateAnalysis(EditorAnalysisBuilder::Analyze(text, QString(), QString(), nullptr),
                                      QStringLiteral("<editor>"));
    document->Breakpoints = {6, 12, 10006};
    window.UpdateDocumentDebugState(document);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::printf("document: %d lines, page %s\n", editor->LineCount(), g_page->isVisible() ? "shown" : "hidden");

    editor->setFocus();
    editor->SetCaretLocation(10006, 3);  // in a comment: the program stays valid
    const auto key = [&](int code, const QString& typed) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(editor, &press);
        QCoreApplication::sendEvent(editor, &release);
    };
    std::vector<double> typing;
    for (int i = 0; i < keys; ++i) typing.push_back(Time([&] { key(Qt::Key_A, QStringLiteral("a")); }));
    const size_t enterFrom = g_cpu.size();
    std::vector<double> enter;
    for (int i = 0; i < keys / 10; ++i) enter.push_back(Time([&] { key(Qt::Key_Return, QStringLiteral("\r")); }));
    std::vector<double> scrolling;
    QScrollBar* bar = editor->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    const size_t scrollFrom = g_cpu.size();
    for (int i = 0; i < keys; ++i) scrolling.push_back(Time([&] { bar->setValue(bar->value() + bar->pageStep()); }));
    std::vector<double> pageDown;
    editor->SetCaretLocation(1, 1);
    const size_t pageFrom = g_cpu.size();
    for (int i = 0; i < keys; ++i) pageDown.push_back(Time([&] { key(Qt::Key_PageDown, QString()); }));
    // Keys while an analysis of the whole document runs on a pool thread: each sample also
    // takes the arrival of a finished analysis, and a new one starts at once. The keys go
    // into a comment, so every analysis is a full one of a valid program.
    editor->SetText(text);  // the Enter keys above broke a comment in two
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    editor->SetCaretLocation(10006, 3);
    const size_t duringFrom = g_cpu.size();
    std::vector<double> during;
    int analyses = 0;
    QFuture<EditorAnalysis> running;
    for (int i = 0; i < keys; ++i) {
        if (analyses == 0 || running.isFinished()) {
            running = window.RefreshDocumentAnalysisImmediatelyAsync(document);
            ++analyses;
        }
        during.push_back(Time([&] { key(Qt::Key_A, QStringLiteral("a")); }));
    }
    // What a result costs the UI thread when it arrives: colours, squiggles, marks and
    // separators. Every other one changes a routine name, so every line is coloured again.
    const EditorAnalysis plain = EditorAnalysisBuilder::Analyze(editor->Text(), QString(), QString(), nullptr);
    QString renamed = editor->Text();
    renamed.replace(QStringLiteral("Function Step5("), QStringLiteral("Function Stepped5("));
    renamed.replace(QStringLiteral("= Step5("), QStringLiteral("= Stepped5("));
    const EditorAnalysis other = EditorAnalysisBuilder::Analyze(renamed, QString(), QString(), nullptr);
    const size_t applyFrom = g_cpu.size();
    std::vector<double> applying, applyOnly;
    for (int i = 0; i < std::max(10, keys / 10); ++i) {
        applying.push_back(Time([&] {
            const auto start = std::chrono::steady_clock::now();
            window.ApplyDocumentAnalysis(document, i % 2 ? other : plain, document->AnalysisRequests.BeginImmediate());
            applyOnly.push_back(Ms(std::chrono::steady_clock::now() - start));
        }));
    }
    // Typing into code. Each round: a key inside a routine's statement, then "(" that
    // breaks the program, the key after the broken program's analysis was applied, the
    // Backspace that mends it, and the key after the mended analysis. Each analysis is
    // started at once (not after the typing pause) and awaited pass by pass.
    editor->SetText(text);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const auto analyseAndWait = [&] {
        QFuture<EditorAnalysis> analysed = window.RefreshDocumentAnalysisImmediatelyAsync(document);
        return LongestPassUntil([&] { return analysed.isFinished(); });
    };
    analyseAndWait();
    std::vector<double> codeKeys, breaking, afterBreak, mending, afterMend, brokenApplied, mendedApplied;
    size_t brokenRoutines = 0;
    const int rounds = std::max(5, keys / 30);
    for (int round = 0; round < rounds; ++round) {
        editor->SetCaretLocation(10009 + 23 * (round % 8), 100);  // end of "    total = 0"
        codeKeys.push_back(Time([&] { key(Qt::Key_1, QStringLiteral("1")); }));
        analyseAndWait();
        breaking.push_back(Time([&] { key(Qt::Key_ParenLeft, QStringLiteral("(")); }));
        brokenApplied.push_back(analyseAndWait());
        brokenRoutines = document->Analysis.Routines().size();
        afterBreak.push_back(Time([&] { key(Qt::Key_2, QStringLiteral("2")); }));
        key(Qt::Key_Backspace, QString());
        mending.push_back(Time([&] { key(Qt::Key_Backspace, QString()); }));
        mendedApplied.push_back(analyseAndWait());
        afterMend.push_back(Time([&] { key(Qt::Key_3, QStringLiteral("3")); }));
        analyseAndWait();
    }
    std::printf("typing into code: %d rounds; the broken program has %zu routines\n", rounds, brokenRoutines);

    Report("key to repaint", typing, 0);
    Report("enter to repaint", enter, enterFrom);
    Report("scroll one page", scrolling, scrollFrom);
    Report("page down key", pageDown, pageFrom);
    std::printf("analyses started during typing: %d (one lasts about %d keys); %zu routines, first problem: %s\n",
                analyses, keys / std::max(1, analyses), plain.Routines().size(),
                plain.Diagnostics->empty() ? "none" : qPrintable(plain.Diagnostics->front().Message));
    Report("key during analysis", during, duringFrom);
    Report("analysis result applied", applying, applyFrom);
    Report("  of which the apply call", applyOnly);
    Report("key in code", codeKeys);
    Report("key that breaks", breaking);
    Report("key after broken analysis", afterBreak);
    Report("key that mends", mending);
    Report("key after mended analysis", afterMend);
    Report("broken result, longest UI pass", brokenApplied);
    Report("mended result, longest UI pass", mendedApplied);
    return 0;
}
