// The navigation lists: filled from the current document's latest analysis, rebuilt at once
// on tab changes and at most every five seconds while analyses arrive, jumping to an entry
// on a double click.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "NavigationListItemDelegate.h"
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/shell/BackgroundTask.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPromise>
#include <QTabWidget>
#include <QTimer>

namespace ZavikBasic::Ide {

void MainWindow::ConfigureNavigationLists() {
    auto* delegate = new NavigationListItemDelegate(this);  // one shared row template
    const std::pair<QListWidget*, Handler> lists[] = {
        {m_funcsListBox, &MainWindow::FuncsListBox_DoubleTapped},
        {m_varsListBox, &MainWindow::VarsListBox_DoubleTapped},
        {m_typesListBox, &MainWindow::TypesListBox_DoubleTapped},
        {m_labelsListBox, &MainWindow::LabelsListBox_DoubleTapped},
    };
    for (const auto& [list, handler] : lists) {
        list->setItemDelegate(delegate);
        list->setTextElideMode(Qt::ElideRight);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(list, &QListWidget::itemDoubleClicked, this, [this, handler = handler] { (this->*handler)(); });
    }
}

EditorAnalysis MainWindow::DocumentAnalysis(const DocumentTab& document) const {
    for (const NavigationAnalysis& entry : m_navigationAnalyses) {
        if (entry.Document.lock().get() == &document) return entry.Analysis;
    }
    return EditorAnalysis::Empty();
}

NavigationLists MainWindow::CurrentNavigationLists() const {
    const auto document = GetCurrentDocument();
    if (!document || !IsCodeDocument(*document)) return {};
    return BuildNavigationLists(DocumentAnalysis(*document));
}

void MainWindow::RefreshNavigationLists() {
    const auto document = GetCurrentDocument();
    if (document && IsCodeDocument(*document) && document->Editor &&
        !document->Editor->property("zbNavigationAnalysis").toBool()) {
        // The first time a document is shown: analyse it now and after each change.
        document->Editor->setProperty("zbNavigationAnalysis", true);
        std::weak_ptr<DocumentTab> weak = document;
        connect(document->Editor, &QPlainTextEdit::textChanged, this, [this, weak] {
            if (const auto changed = weak.lock()) AnalyzeForNavigationAsync(changed);
        });
        AnalyzeForNavigationAsync(document);
    }
    RefreshFuncsList();
    RefreshVarsList();
    RefreshTypesList();
    RefreshLabelsList();
}

void MainWindow::RefreshFuncsList() { FillNavigationList(m_funcsListBox, CurrentNavigationLists().Funcs); }
void MainWindow::RefreshVarsList() { FillNavigationList(m_varsListBox, CurrentNavigationLists().Vars); }
void MainWindow::RefreshTypesList() { FillNavigationList(m_typesListBox, CurrentNavigationLists().Types); }
void MainWindow::RefreshLabelsList() { FillNavigationList(m_labelsListBox, CurrentNavigationLists().Labels); }

void MainWindow::FillNavigationList(QListWidget* list, const std::vector<NavigationListItem>& items) {
    list->clear();
    for (const NavigationListItem& item : items) list->addItem(CreateNavigationListRow(item));
}

void MainWindow::AnalyzeForNavigationAsync(const std::shared_ptr<DocumentTab>& document) {
    if (!IsCodeDocument(*document)) return;
    auto entry = std::find_if(m_navigationAnalyses.begin(), m_navigationAnalyses.end(),
                              [&](const NavigationAnalysis& e) { return e.Document.lock() == document; });
    if (entry == m_navigationAnalyses.end()) {
        std::erase_if(m_navigationAnalyses, [](const NavigationAnalysis& e) { return e.Document.expired(); });
        entry = m_navigationAnalyses.insert(m_navigationAnalyses.end(), NavigationAnalysis{document, {}, 0});
    }
    const qint32 generation = ++entry->Generation;

    // The program the document belongs to: the main file when one is marked, with the open
    // documents' texts standing in for their files wherever it imports them.
    Compiler::SourceOverrides overrides;
    for (const auto& open : Documents().Documents()) {
        if (!open->FilePath.trimmed().isEmpty() && open->Editor) overrides.emplace_back(open->FilePath, open->Editor->toPlainText());
    }
    const QString text = document->Editor ? document->Editor->toPlainText() : document->Text;
    const QString path = document->FilePath;
    const auto main = MainDocument();
    const QString root = main && !main->FilePath.trimmed().isEmpty() ? main->FilePath : path;

    auto promise = std::make_shared<QPromise<EditorAnalysis>>();
    promise->start();
    BackgroundTask::Run([promise, text, path, root, overrides = std::move(overrides)] {
        try {
            promise->addResult(EditorAnalysisBuilder::Analyze(text, path, root, &overrides));
        } catch (...) {
            promise->setException(std::current_exception());  // an unreadable file: the lists stay as they are
        }
        promise->finish();
    });
    std::weak_ptr<DocumentTab> weak = document;
    promise->future()
        .then(this, [this, weak, generation](const EditorAnalysis& analysis) {
            const auto target = weak.lock();
            if (!target) return;
            const auto entry = std::find_if(m_navigationAnalyses.begin(), m_navigationAnalyses.end(),
                                            [&](const NavigationAnalysis& e) { return e.Document.lock() == target; });
            if (entry == m_navigationAnalyses.end() || entry->Generation != generation) return;  // a newer one is coming
            entry->Analysis = analysis;
            if (target == GetCurrentDocument()) ScheduleNavigationListsRefresh();
        })
        .onFailed(this, [] {});
}

void MainWindow::ScheduleNavigationListsRefresh() {
    const auto decision = m_navigationThrottle.Schedule(m_navigationNow());
    switch (decision.What) {
    case NavigationRefreshThrottle::Action::RefreshNow:
        if (m_navigationListsRefreshTimer) m_navigationListsRefreshTimer->stop();
        RefreshNavigationLists();
        m_navigationThrottle.Refreshed(m_navigationNow());
        break;
    case NavigationRefreshThrottle::Action::StartTimer:
        if (!m_navigationListsRefreshTimer) {
            m_navigationListsRefreshTimer = new QTimer(this);
            m_navigationListsRefreshTimer->setSingleShot(true);
            connect(m_navigationListsRefreshTimer, &QTimer::timeout, this, [this] { OnNavigationTimerTick(); });
        }
        m_navigationListsRefreshTimer->start(decision.TimerInterval);
        break;
    case NavigationRefreshThrottle::Action::None:
        break;
    }
}

void MainWindow::OnNavigationTimerTick() {
    m_navigationListsRefreshTimer->stop();
    RefreshNavigationLists();
    m_navigationThrottle.Refreshed(m_navigationNow());
}

void MainWindow::FuncsListBox_DoubleTapped() { NavigateToListSelection(m_funcsListBox); }
void MainWindow::VarsListBox_DoubleTapped() { NavigateToListSelection(m_varsListBox); }
void MainWindow::TypesListBox_DoubleTapped() { NavigateToListSelection(m_typesListBox); }
void MainWindow::LabelsListBox_DoubleTapped() { NavigateToListSelection(m_labelsListBox); }

void MainWindow::NavigateToListSelection(QListWidget* list) {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this, list] {
        const QListWidgetItem* row = list->currentItem();
        if (!row || !row->isSelected()) return QtFuture::makeReadyFuture();
        const NavigationListItem item = NavigationListRowItem(*row);
        if (item.FilePath == EditorFileName) {
            // An entry of a document without file lies in the current document itself.
            if (const auto document = GetCurrentDocument(); document && document->Editor) {
                GoToEditorLocation(document->Editor, item.LineNumber, item.ColumnNumber);
            }
            return QtFuture::makeReadyFuture();
        }
        return NavigateToLocationAsync(item.FilePath, item.LineNumber, item.ColumnNumber);
    }));
}

}  // namespace ZavikBasic::Ide
