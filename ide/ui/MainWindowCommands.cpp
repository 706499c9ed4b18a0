// The window's own commands: the failure guard, New, Exit, About, the theme commands and
// the messages pane.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "DocumentWorkspace.h"
#include "GridSplitter.h"
#include "WorkerTask.h"
#include "ide/shell/App.h"

#include <QFutureWatcher>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QTabWidget>
#include <exception>

namespace ZavikBasic::Ide {

// Failures thrown by the action itself or carried by its future are written to the output and
// status bar; the returned future always completes without an error.
QFuture<void> MainWindow::RunUiGuardedAsync(std::function<QFuture<void>()> action) {
    const auto report = [this](const std::exception_ptr& error) {
        AppendOutput(QStringLiteral("Operation failed: ") + ExceptionMessage(error));
        SetStatus(QStringLiteral("Operation failed."));
    };
    QFuture<void> task;
    try {
        task = action();
    } catch (...) {
        report(std::current_exception());
        // A ready future lets callers chain on the result even when the action threw before
        // returning a task.
        return QtFuture::makeReadyFuture();
    }
    // An already finished task is checked at once, without creating a watcher.
    if (task.isFinished()) {
        try {
            task.waitForFinished();  // rethrows the task's error, if any
        } catch (...) {
            report(std::current_exception());
        }
        return QtFuture::makeReadyFuture();
    }
    // A separate promise finishes only after the report, so the returned future never carries the
    // task's error.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> result = done->future();
    // The watcher is parented to the window and removes itself with deleteLater once the task has
    // finished.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, task, done, report]() mutable {
        watcher->deleteLater();
        try {
            task.waitForFinished();  // finished already: rethrows the task's error, if any
        } catch (...) {
            report(std::current_exception());
        }
        done->finish();
    });
    // The future is set only after connecting, so the finished signal cannot be missed.
    watcher->setFuture(task);
    return result;
}

QFuture<void> MainWindow::RunUiGuardedAsync(std::function<void()> action) {
    // Wraps a void action so anything it throws is caught by the outer overload's try block.
    return RunUiGuardedAsync(std::function<QFuture<void>()>([action] {
        action();
        return QtFuture::makeReadyFuture();
    }));
}

void MainWindow::RunHandler(Handler handler) {
    RunUiGuardedAsync([this, handler] { (this->*handler)(); });
}

void MainWindow::NewFile_Click() {
    const auto document = CreateDocumentTab(GetNextUntitledDocumentName(), QString(), QString());
    m_documentWorkspace->SelectDocument(document);
    RefreshNavigationLists();
    RefreshDocumentState();
    UpdateProgramCommandState();
    AppendOutput(QStringLiteral("Created a new ZavikBasic document."));
    SetStatus(QStringLiteral("New document created."));
}

void MainWindow::Exit_Click() { close(); }

void MainWindow::About_Click() {
    RunUiGuardedAsync([this] {
        // The dialog runs modally; the status and output lines are written only after it closes.
        AboutWindow about(this);
        about.exec();
        SetStatus(QStringLiteral("About ZavikBasic IDE."));
        AppendOutput(QStringLiteral("Displayed About ZavikBasic IDE dialog."));
    });
}

void MainWindow::ApplyThemeFlavor(CatppuccinThemeFlavor flavor) {
    if (App* app = App::Current()) app->ApplyThemeFlavor(flavor, true);
}

void MainWindow::ClassicTheme_Click() { ApplyThemeFlavor(CatppuccinThemeFlavor::Classic); }
void MainWindow::LatteTheme_Click() { ApplyThemeFlavor(CatppuccinThemeFlavor::Latte); }
void MainWindow::FrappeTheme_Click() { ApplyThemeFlavor(CatppuccinThemeFlavor::Frappe); }
void MainWindow::MacchiatoTheme_Click() { ApplyThemeFlavor(CatppuccinThemeFlavor::Macchiato); }
void MainWindow::MochaTheme_Click() { ApplyThemeFlavor(CatppuccinThemeFlavor::Mocha); }

void MainWindow::App_ThemeFlavorChanged() {
    ApplyThemeToOpenDocuments();
    const App* app = App::Current();
    // Without a current App the flavour name is empty, and the status reads "Theme changed to .".
    SetStatus(QStringLiteral("Theme changed to ") + (app ? ThemeFlavorName(app->CurrentThemeFlavor()) : QString()) +
              QStringLiteral("."));
    update();  // icons read their colours at paint time
}

void MainWindow::ToggleMessagesPane_Click() { SetMessagesPaneCollapsed(!m_isMessagesPaneCollapsed); }

void MainWindow::SetMessagesPaneCollapsed(bool collapsed) {
    if (collapsed) {
        // Collapse and restore rewrite m_messagesRows and the saved restore height; the rows are
        // applied before the collapsed flag and the toggle button change.
        CollapseMessagesPane(m_messagesRows, m_messagesPaneRestoreHeight);
    } else {
        RestoreMessagesPane(m_messagesRows, m_messagesPaneRestoreHeight);
    }
    ApplyMessagesRows();
    m_isMessagesPaneCollapsed = collapsed;
    UpdateMessagesPaneState();
}

void MainWindow::SetMessagesPaneHeight(double height) {
    // Ignored while the pane has no set height, i.e. in its automatic header-only state.
    if (!m_messagesRows.PaneHeight) return;
    // The editor tabs keep some room; the pane never goes below its minimum.
    const double available = m_editorPaneGrid->height() - m_messagesRows.SplitterHeight - 80;
    // E.g. a 600 grid with splitter 5 gives 515 available; with minimum 100, 700 becomes 515 and
    // 50 becomes 100; if available drops below 100, the minimum wins.
    m_messagesRows.PaneHeight =
        std::max(m_messagesRows.PaneMinHeight, std::min(height, std::max(available, m_messagesRows.PaneMinHeight)));
    ApplyMessagesRows();
}

void MainWindow::ApplyMessagesRows() {
    const bool shown = m_messagesRows.PaneHeight.has_value();
    m_messagesGridSplitter->setFixedHeight(int(m_messagesRows.SplitterHeight));
    m_messagesGridSplitter->setVisible(shown);
    m_outputTextBox->setVisible(shown);
    if (shown) {
        m_messagesPane->setMinimumHeight(int(m_messagesRows.PaneMinHeight));
        m_messagesPane->setFixedHeight(int(*m_messagesRows.PaneHeight));
    } else {
        // Automatic: the header alone.
        m_messagesPane->setMinimumHeight(0);
        m_messagesPane->setMaximumHeight(QWIDGETSIZE_MAX);
        // With the splitter and output hidden, the pane's size hint is the header alone, which
        // becomes its fixed height.
        m_messagesPane->setFixedHeight(m_messagesPane->sizeHint().height());
    }
}

void MainWindow::UpdateMessagesPaneState() {
    // The arrow shows the current state: ▸ when collapsed, ▾ when expanded.
    m_messagesToggleButton->setText(m_isMessagesPaneCollapsed ? QStringLiteral("▸") : QStringLiteral("▾"));
    m_messagesToggleButton->setToolTip(m_isMessagesPaneCollapsed ? QStringLiteral("Expand messages")
                                                                 : QStringLiteral("Collapse messages"));
}

}  // namespace ZavikBasic::Ide
