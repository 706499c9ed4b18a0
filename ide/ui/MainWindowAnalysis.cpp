// Document analyses: queued after a pause in typing, run on pool threads from snapshots
// taken on the UI thread, applied on the UI thread only while no newer request for the
// document exists; Check Syntax runs one at once and reports the first diagnostic.
#include "MainWindow.h"

#include "BackgroundPriority.h"
#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "LaunchAnalysis.h"
#include "OwnedContinuation.h"
#include "WindowKeyTable.h"
#include "WorkerTask.h"
#include "common/Async.h"
#include "ide/editor/EditorAnalysisBuilder.h"

#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>

namespace ZavikBasic::Ide {

// Everything an analysis reads, copied on the UI thread when it is requested.
struct MainWindow::DocumentAnalysisInput {
    QString Text;
    QString FilePath;
    QString RootPath;
    std::shared_ptr<const Compiler::SourceOverrides> Overrides;
};

void MainWindow::SetDocumentAnalyzer(DocumentAnalyzer analyzer) { m_documentAnalyzer = std::move(analyzer); }

QString MainWindow::GetAnalysisRootFilePath(const DocumentTab& document) const {
    const auto main = MainDocument();
    return Ide::GetAnalysisRootFilePath(main ? main->FilePath : QString(), document.FilePath);
}

Compiler::SourceOverrides MainWindow::BuildSourceOverrides() const {
    std::vector<std::pair<QString, QString>> open;
    for (const auto& document : Documents().Documents()) open.emplace_back(document->FilePath, document->Text);
    return Ide::BuildSourceOverrides(open);
}

QString MainWindow::GetAnalysisFileName(const DocumentTab& document) {
    return Ide::GetAnalysisFileName(document.FilePath);
}

MainWindow::DocumentAnalysisInput MainWindow::TakeAnalysisInput(const DocumentTab& document) const {
    return {document.Text, document.FilePath, GetAnalysisRootFilePath(document),
            std::make_shared<const Compiler::SourceOverrides>(BuildSourceOverrides())};
}

namespace {

EditorAnalysis RunAnalyzer(const MainWindow::DocumentAnalyzer& analyzer, const QString& text, const QString& fileName,
                           const QString& rootPath, const Compiler::SourceOverrides* overrides) {
    return analyzer ? analyzer(text, fileName, rootPath, overrides)
                    : EditorAnalysisBuilder::Analyze(text, fileName, rootPath, overrides);
}

// Freeing the last reference to a whole program's model takes milliseconds: a pool thread
// does it, not the window.
void ReleaseOnWorker(EditorAnalysis analysis) {
    QThreadPool::globalInstance()->start([analysis = std::move(analysis)]() mutable { analysis = {}; });
}

}  // namespace

void MainWindow::QueueDocumentAnalysis(const std::shared_ptr<DocumentTab>& document, AnalysisStart start) {
    if (!document || !IsCodeDocument(*document)) return;
    if (document->Editor && document->Editor->IsLargeDocument()) return;  // checked on request only
    const AnalysisTicket ticket = document->AnalysisRequests.QueueDebounced();
    const DocumentAnalysisInput input = TakeAnalysisInput(*document);
    const std::weak_ptr<DocumentTab> weak = document;
    // The file named at launch may have been analysed while the window was built.
    std::shared_ptr<LaunchAnalysis> launch;
    if (start == AnalysisStart::Now && m_launchAnalysis && !m_documentAnalyzer &&
        m_launchAnalysis->Path() == document->FilePath)
        launch = std::exchange(m_launchAnalysis, nullptr);
    const auto run = [this, weak, ticket, input, launch, analyzer = m_documentAnalyzer] {
        if (ticket.Token.IsCancellationRequested()) return;
        Async::Run([ticket, input, launch, analyzer]() -> std::optional<EditorAnalysis> {
            if (ticket.Token.IsCancellationRequested()) return std::nullopt;  // superseded before it started
            if (launch) {
                if (auto analysis = launch->TakeFor(input.Text, input.FilePath, input.RootPath, *input.Overrides))
                    return analysis;
            }
            return RunAnalyzer(analyzer, input.Text, input.FilePath, input.RootPath, input.Overrides.get());
        }).then(UiThread(), WhileAlive(this, [this, weak, ticket](QFuture<std::optional<EditorAnalysis>> done) {
                    std::optional<EditorAnalysis> analysis;
                    try {
                        analysis = done.result();
                    } catch (...) {
                        return;  // an unreadable main file: the document keeps its analysis
                    }
                    if (!analysis || ticket.Token.IsCancellationRequested()) return;
                    // Below input and painting, so typing stays responsive while results arrive.
                    PostAtBackgroundPriority(this, [this, weak, ticket, analysis = std::move(*analysis)] {
                        if (const auto target = weak.lock()) ApplyDocumentAnalysis(target, analysis, ticket);
                    });
                }));
    };
    // The pause waits on the UI thread's timers, so a superseded request costs no thread. A
    // request without it starts on a pool thread at once, while the window goes on.
    if (start == AnalysisStart::Now)
        run();
    else
        QTimer::singleShot(GetAnalysisDebounceMilliseconds(input.Text), Qt::PreciseTimer, this, run);
}

void MainWindow::QueueAllDocumentAnalyses() {
    for (const auto& document : Documents().Documents()) QueueDocumentAnalysis(document);
}

QFuture<EditorAnalysis> MainWindow::RefreshDocumentAnalysisImmediatelyAsync(
    const std::shared_ptr<DocumentTab>& document) {
    if (!IsCodeDocument(*document)) return QtFuture::makeReadyFuture(document->Analysis);
    const AnalysisTicket ticket = document->AnalysisRequests.BeginImmediate();
    const DocumentAnalysisInput input = TakeAnalysisInput(*document);
    const std::weak_ptr<DocumentTab> weak = document;
    return Async::Run([input, analyzer = m_documentAnalyzer] {
               return RunAnalyzer(analyzer, input.Text, input.FilePath, input.RootPath, input.Overrides.get());
           })
        .then(UiThread(), WhileAlive(this, [this, weak, ticket](const EditorAnalysis& analysis) {
                  const auto target = weak.lock();
                  if (!target) return analysis;
                  ApplyDocumentAnalysis(target, analysis, ticket);
                  return target->AnalysisRequests.IsCurrent(ticket) ? analysis : target->Analysis;
              }));
}

void MainWindow::ApplyDocumentAnalysis(const std::shared_ptr<DocumentTab>& document, const EditorAnalysis& analysis,
                                       const AnalysisTicket& ticket) {
    if (!document->AnalysisRequests.IsCurrent(ticket)) return;
    ReleaseOnWorker(std::exchange(document->Analysis, analysis));
    if (!document->Editor) return;  // closed: its services are gone
    document->Services.UpdateAnalysis(analysis, GetAnalysisFileName(*document));
    QueueParameterHintUpdate(document->Editor, true);  // signatures of the program's routines may have changed
    if (document->IsNavigationHoverActive && document->HoverPointerPosition)
        UpdateEditorNavigationHover(document, PrimaryModifier, *document->HoverPointerPosition);
    if (document == GetCurrentDocument()) ScheduleNavigationListsRefresh();
}

// --- Check Syntax ---

void MainWindow::CheckSyntax_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this]() -> QFuture<void> {
        const auto document = GetExecutionDocument();
        if (!document) return QtFuture::makeReadyFuture();
        const auto fail = [this](const QString& message) {
            AppendOutput(QStringLiteral("Check failed: ") + message);
            SetStatus(QStringLiteral("Check failed."));
        };
        QFuture<EditorAnalysis> analysis;
        try {
            analysis = RefreshDocumentAnalysisImmediatelyAsync(document);
        } catch (...) {
            fail(ExceptionMessage(std::current_exception()));
            return QtFuture::makeReadyFuture();
        }
        return analysis.then(UiThread(), WhileAlive(this, [this, document, fail](QFuture<EditorAnalysis> done) {
                                 try {
                                     ReportCheckSyntaxResult(document, done.result());
                                 } catch (...) {
                                     fail(ExceptionMessage(std::current_exception()));
                                 }
                             }));
    }));
}

void MainWindow::ReportCheckSyntaxResult(const std::shared_ptr<DocumentTab>& document, const EditorAnalysis& analysis) {
    if (analysis.Diagnostics->empty()) {
        AppendOutput(QStringLiteral("Check succeeded. No diagnostics reported."));
        SetStatus(QStringLiteral("Check succeeded."));
        return;
    }
    const EditorDiagnostic& first = analysis.Diagnostics->front();
    AppendOutput(QStringLiteral("Check failed: ") + FormatDiagnosticForOutput(first));
    SetStatus(QStringLiteral("Check failed."));
    if (first.FileName == EditorFileName) {
        if (!document->Editor) return;
        m_editorTabControl->setCurrentWidget(document->Tab);
        GoToEditorLocation(document->Editor, first.LineNumber, first.ColumnNumber);
        return;
    }
    NavigateToLocationAsync(first.FileName.trimmed().isEmpty() ? document->FilePath : first.FileName, first.LineNumber,
                            first.ColumnNumber);
}

}  // namespace ZavikBasic::Ide
