// Opening a 20,000-line source file until its tab shows it: the read on a pool thread,
// the editor and tab made on the UI thread, and the first paint of the page.

#include "ProgramGenerator.h"
#include "ide/ui/DocumentDialogProvider.h"
#include "ide/ui/DocumentWorkspace.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace ZavikBasic::Ide;

namespace {

// A dialog provider that shows nothing: file dialogs are off, open and save pick nothing, unsaved
// changes are discarded and confirmations decline, so closing a document never blocks the loop.
class NoDialogs final : public DocumentDialogProvider {
public:
    bool CanShowFileDialogs() const override { return false; }
    std::vector<PickedFile> ShowOpenFileDialog(QWidget*, const OpenFileDialogRequest&) override { return {}; }
    std::optional<PickedFile> ShowSaveFileDialog(QWidget*, const SaveFileDialogRequest&) override { return {}; }
    SaveChangesDialogResult ShowSaveChangesDialog(QWidget*, const QString&) override {
        return SaveChangesDialogResult::Discard;
    }
    bool ConfirmSave(QWidget*, const SaveQuestion&) override { return false; }
};

void BM_OpenLargeDocumentUntilShown(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.zb"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(ZavikBasic::Bench::GenerateProgram(int(state.range(0))).toUtf8());
    }
    QTabWidget tabs;
    // The tab widget is shown at a window's size so that the repaint has a real page to draw.
    tabs.resize(1200, 800);
    tabs.show();
    NoDialogs dialogs;
    DocumentWorkspace workspace(&tabs, &dialogs, {});
    for (auto _ : state) {
        QFuture<void> opened = workspace.OpenFilesAsync({path});
        while (!opened.isFinished()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        tabs.currentWidget()->repaint();
        // Closing is untimed. Flushing DeferredDelete destroys the closed editor so that each pass
        // starts with no tab.
        state.PauseTiming();
        workspace.CloseDocumentAsync(workspace.GetCurrentDocument());
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // The file size is reported in whole KiB; for example, 900,000 bytes shows as 878 KiB.
    state.SetLabel(QString::number(QFileInfo(path).size() / 1024).toStdString() + " KiB");
}
BENCHMARK(BM_OpenLargeDocumentUntilShown)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
