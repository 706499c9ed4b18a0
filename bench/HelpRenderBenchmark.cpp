// Rendering a 200 KB help page: the file parsed into its render model, the page's
// document written, then the page control shown at a window's size and painted once,
// with the copy buttons of the examples in view.

#include "ide/help/HelpPageLoader.h"
#include "ide/ui/HelpPageControl.h"
#include "ide/ui/HelpPageDocument.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ZavikBasic::Ide;

namespace {

// Sections of headings, paragraphs with links and inline code, lists, tables and code
// examples, repeated up to the size asked for.
QByteArray GeneratePage(qsizetype size) {
    // Whole sections are appended while the page is below size, so the result is at least size
    // bytes plus the closing tags and can overshoot by up to one section.
    QByteArray page = "<html><head><title>Large page</title></head><body>\n";
    for (int section = 0; page.size() < size; ++section) {
        page += "<h2>Section " + QByteArray::number(section) + "</h2>\n";
        page +=
            "<p>This paragraph explains a part of the language with a <a href=\"enums.html\">link</a>, some "
            "<b>bold</b> and <i>italic</i> words and a call such as <code>LoadImage(path$)</code> written "
            "inline, long enough to wrap over two lines of the viewer.</p>\n";
        page +=
            "<p>A plain paragraph of text without any markup, the most common kind on a reference page, "
            "with enough words to fill a line and a half of a help viewer at its usual width.</p>\n";
        page +=
            "<ul><li>First point of the list</li><li>Second point with <code>x%</code></li>"
            "<li>Third point</li></ul>\n";
        page +=
            "<table><tr><th>Name</th><th>Type</th><th>Meaning</th></tr>"
            "<tr><td>x%</td><td>Integer</td><td>The column</td></tr>"
            "<tr><td>name$</td><td>String</td><td>The label shown</td></tr></table>\n";
        // The pre block has several lines and a trailing comment, which gives each example a copy
        // button and code text to lay out.
        page +=
            "<pre>Dim scores%(9)\nFor i% = 0 To 9\n    scores%(i%) = i% * 10 ' fill\nNext\n"
            "Print \"Total: \" + Str(scores%(9))</pre>\n";
    }
    return page + "</body></html>\n";
}

struct PageFixture {
    QTemporaryDir dir;
    // folder is built from dir.path(), which works only because dir is declared first and so is
    // constructed first.
    HelpFolder folder{dir.path(), dir.path()};
    // The page is written on construction. The QFile closes at the end of this block, before any
    // benchmark reads the file.
    explicit PageFixture(qsizetype size) {
        QFile file(dir.filePath(QStringLiteral("large.html")));
        file.open(QIODevice::WriteOnly);
        file.write(GeneratePage(size));
    }
    // Reads the size of the file on disk, including the closing tags.
    qint64 Size() const { return QFileInfo(dir.filePath(QStringLiteral("large.html"))).size(); }
};

// Times only parsing the file into its render model.
void BM_LoadHelpPageModel(benchmark::State& state) {
    PageFixture fixture(state.range(0));
    for (auto _ : state) {
        LoadedHelpPage page = LoadHelpPageFile(fixture.folder, QStringLiteral("help://large"), QStringLiteral("1.0"));
        benchmark::DoNotOptimize(page.Content.data());
    }
    state.SetLabel(std::to_string(fixture.Size() / 1024) + " KiB");
}
BENCHMARK(BM_LoadHelpPageModel)->Arg(200 * 1024)->Unit(benchmark::kMillisecond);

// The model is loaded once and only the document build is timed. The colour lookup returns each
// fallback unchanged.
void BM_BuildHelpPageDocument(benchmark::State& state) {
    PageFixture fixture(state.range(0));
    const LoadedHelpPage page = LoadHelpPageFile(fixture.folder, QStringLiteral("help://large"), QStringLiteral("1.0"));
    const auto brush = [](const QString&, const QColor& fallback) { return fallback; };
    for (auto _ : state) {
        HelpPageDocument document = BuildHelpPageDocument(page.Content, QStringLiteral("monospace"), brush, nullptr);
        // The document is deleted on each pass so that documents do not pile up over the run.
        delete document.Document;
    }
}
BENCHMARK(BM_BuildHelpPageDocument)->Arg(200 * 1024)->Unit(benchmark::kMillisecond);

void BM_RenderHelpPageUntilPainted(benchmark::State& state) {
    PageFixture fixture(state.range(0));
    QWidget window;
    window.resize(900, 700);
    window.show();
    for (auto _ : state) {
        LoadedHelpPage page = LoadHelpPageFile(fixture.folder, QStringLiteral("help://large"), QStringLiteral("1.0"));
        // The control takes the page content by move and is a child of the shown window, so it is
        // laid out and painted at 900 by 700.
        auto* control = new HelpPageControl(std::move(page.Content), {}, &window);
        control->resize(window.size());
        control->show();
        control->repaint();
        QApplication::processEvents();  // the copy buttons of the examples in view
        state.PauseTiming();
        // Deleting the control and draining its leftover events is untimed and clears the window
        // for the next pass.
        delete control;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(fixture.Size() / 1024) + " KiB");
}
// Real time is used because painting and event processing are part of what is measured.
BENCHMARK(BM_RenderHelpPageUntilPainted)->Arg(200 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
