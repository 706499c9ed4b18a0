// The navigation lists: filled from the current document's latest analysis, rebuilt at once
// on tab changes and at most every five seconds while analyses arrive, jumping to an entry
// on a double click.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "NavigationListItemDelegate.h"
#include "ide/editor/EditorAnalysisBuilder.h"

#include <QListWidget>
#include <QPlainTextEdit>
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

EditorAnalysis MainWindow::DocumentAnalysis(const DocumentTab& document) const { return document.Analysis; }

NavigationLists MainWindow::CurrentNavigationLists() const {
    const auto document = GetCurrentDocument();
    if (!document || !IsCodeDocument(*document)) return {};
    // The lists of one analysis never change; every debugger stop asks for them again.
    // Held weakly, so that an analysis that was replaced is still freed where it is released.
    const EditorAnalysis analysis = DocumentAnalysis(*document);
    if (m_navigationListsModel.lock() != analysis.SemanticModel ||
        m_navigationListsDiagnostics.lock() != analysis.Diagnostics) {
        m_navigationLists = BuildNavigationLists(analysis);
        m_navigationListsModel = analysis.SemanticModel;
        m_navigationListsDiagnostics = analysis.Diagnostics;
    }
    return m_navigationLists;
}

void MainWindow::RefreshNavigationLists() {
    // One build for the four lists: a program with thousands of routines takes milliseconds.
    const NavigationLists lists = CurrentNavigationLists();
    FillNavigationList(m_funcsListBox, lists.Funcs);
    FillNavigationList(m_varsListBox, lists.Vars);
    FillNavigationList(m_typesListBox, lists.Types);
    FillNavigationList(m_labelsListBox, lists.Labels);
}

void MainWindow::RefreshFuncsList() { FillNavigationList(m_funcsListBox, CurrentNavigationLists().Funcs); }
void MainWindow::RefreshVarsList() { FillNavigationList(m_varsListBox, CurrentNavigationLists().Vars); }
void MainWindow::RefreshTypesList() { FillNavigationList(m_typesListBox, CurrentNavigationLists().Types); }
void MainWindow::RefreshLabelsList() { FillNavigationList(m_labelsListBox, CurrentNavigationLists().Labels); }

void MainWindow::FillNavigationList(QListWidget* list, const std::vector<NavigationListItem>& items) {
    // The same entries keep their rows (and the selection and scroll position): every
    // debugger stop and every analysis that changed no declaration refreshes the lists.
    std::vector<NavigationListItem>& shown = m_shownNavigationItems[list];
    if (shown == items && list->count() == int(items.size())) return;
    list->clear();
    for (const NavigationListItem& item : items) list->addItem(CreateNavigationListRow(item));
    shown = items;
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
    case NavigationRefreshThrottle::Action::None: break;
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
