// The docked help viewer and the detached help window: their surfaces, their pages and
// history, and moving a page with its history between a tab, the dock and the window.
#include "MainWindow.h"

#include "HelpPageControl.h"
#include "ide/help/HelpFolder.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>

namespace ZavikBasic::Ide {

namespace {

// The detached window tells its owner once it has closed.
class HelpDetachedWindow : public QWidget {
public:
    // A top-level window parented to the owner, so it is deleted with the owner. WA_DeleteOnClose
    // also deletes it once it is closed.
    HelpDetachedWindow(QWidget* owner, std::function<void(QWidget*)> closed)
        : QWidget(owner, Qt::Window), m_closed(std::move(closed)) {
        setObjectName(QStringLiteral("DetachedHelpWindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        resize(920, 720);
        setMinimumSize(640, 480);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // This runs after resize, so the window centers on the owner. For example, an owner
        // centered at (800,450) and a 920x720 rect centered at (459,359) move the window to
        // (341,91).
        move(owner->geometry().center() - rect().center());
    }

protected:
    // The callback runs only for an accepted close. Since the widget is deleted after closing, the
    // callback should use the pointer only for comparison.
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (event->isAccepted() && m_closed) m_closed(this);
    }

private:
    std::function<void(QWidget*)> m_closed;
};

// Gives the host a zero-margin layout if it has none. A null content only empties the host, which
// is how the dock is cleared.
void ReplaceContent(QWidget* host, QWidget* content) {
    QLayout* layout = host->layout();
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();  // its button may be the one being clicked
        }
        delete item;
    }
    if (content) layout->addWidget(content);
}

}  // namespace

// Same weak-capture scheme as the tab overload. Dock and MoveToTab are shown only on the detached
// window's surface; m_detachedHelp is assigned before that window's first navigation, so this
// check already sees it.
HelpPageDefinition MainWindow::LoadHelpPage(const QString& uri, const std::shared_ptr<HelpViewerSurface>& surface) {
    const std::weak_ptr<HelpViewerSurface> weak = surface;
    const auto guarded = [this, weak](void (MainWindow::*step)(const std::shared_ptr<HelpViewerSurface>&)) {
        return [this, weak, step] {
            RunUiGuardedAsync([this, weak, step] {
                if (const auto s = weak.lock()) (this->*step)(s);
            });
        };
    };
    HelpPageControlOptions options;
    const bool detached = m_detachedHelp && m_detachedHelp->Surface == surface;
    options.ShowDock = detached;
    options.ShowMoveToTab = detached;
    options.ScrollChanged = [weak](double offset) {
        if (const auto s = weak.lock()) s->ScrollOffset = std::max(0.0, offset);
    };
    options.Back = guarded(&MainWindow::NavigateHelpBack);
    options.Home = guarded(&MainWindow::NavigateHelpHome);
    options.Forward = guarded(&MainWindow::NavigateHelpForward);
    // Docking opens the current address with fresh history, since DockHelpViewerLeft clears the
    // stacks. It closes the window only if it still belongs to this surface.
    options.Dock = [this, weak] {
        RunUiGuardedAsync([this, weak] {
            const auto s = weak.lock();
            if (!s) return;
            DockHelpViewerLeft(s->Uri);
            if (m_detachedHelp && m_detachedHelp->Surface == s) m_detachedHelp->Window->close();
        });
    };
    // MoveToTab captures no surface, so it acts on whichever detached viewer exists when it runs.
    options.MoveToTab = [this] { RunUiGuardedAsync([this] { MoveDetachedHelpViewerToTab(); }); };
    options.LinkActivated = [this, weak](const QString& target) {
        OpenHyperlink(target, [this, weak](const QString& address) {
            if (const auto s = weak.lock()) NavigateHelpPage(s, address, true, std::nullopt);
        });
    };
    return LoadHelpPage(uri, *surface, options);
}

void MainWindow::NavigateHelpPage(const std::shared_ptr<HelpViewerSurface>& surface, const QString& uri,
                                  bool recordHistory, std::optional<double> scrollOffset) {
    // A new surface starts with the home address but no page. HasPage keeps the first navigation
    // to home from being skipped.
    if (surface->HasPage && surface->Shows(uri) && !scrollOffset) {
        surface->Reveal();
        return;
    }
    HelpPageDefinition definition;
    KeepHistoryOnFailure(*surface, [&] {
        if (recordHistory) surface->RecordCurrent();
        surface->StartAt(scrollOffset);
        definition = LoadHelpPage(uri, surface);
    });
    // The definition is applied outside the history block, after the load has succeeded.
    surface->ApplyDefinition(definition);
    surface->Reveal();
    AppendOutput(QStringLiteral("Opened help page ") + definition.Title + QStringLiteral("."));
}

void MainWindow::NavigateHelpBack(const std::shared_ptr<HelpViewerSurface>& surface) {
    KeepHistoryOnFailure(*surface, [&] {
        if (const auto target = surface->TakeBack())
            NavigateHelpPage(surface, target->Uri, false, target->ScrollOffset);
    });
}

void MainWindow::NavigateHelpForward(const std::shared_ptr<HelpViewerSurface>& surface) {
    KeepHistoryOnFailure(*surface, [&] {
        if (const auto target = surface->TakeForward())
            NavigateHelpPage(surface, target->Uri, false, target->ScrollOffset);
    });
}

void MainWindow::NavigateHelpHome(const std::shared_ptr<HelpViewerSurface>& surface) {
    NavigateHelpPage(surface, HelpHomeUri.toString(), true, std::nullopt);
}

// Both stacks are copied, replacing the surface's history. The source stacks are left as they
// were.
void MainWindow::TransferHelpViewerHistory(const std::vector<HelpNavigationState>& backStack,
                                           const std::vector<HelpNavigationState>& forwardStack,
                                           HelpViewerSurface& surface) {
    surface.BackStack = backStack;
    surface.ForwardStack = forwardStack;
}

// The minimum width of 260 keeps a visible dock from being dragged narrower. When the parent is a
// splitter with two or more panes, the first pane gets 380 or 0 and the second gets the rest of
// their total. For example, 300+900 becomes 380+820 when shown and 0+1200 when hidden.
void MainWindow::SetHelpDockVisible(bool visible) {
    m_helpDockBorder->setVisible(visible);
    m_helpDockSplitter->setVisible(visible);
    m_helpDockBorder->setMinimumWidth(visible ? 260 : 0);
    if (auto* columns = qobject_cast<QSplitter*>(m_helpDockBorder->parentWidget()); columns && columns->count() > 1) {
        QList<int> sizes = columns->sizes();
        const int total = sizes[0] + sizes[1];
        sizes[0] = visible ? 380 : 0;
        sizes[1] = std::max(0, total - sizes[0]);
        columns->setSizes(sizes);
    }
}

// Creates the docked surface only once. Its callbacks set the dock title, swap the dock's content
// and show the dock again.
std::shared_ptr<HelpViewerSurface> MainWindow::EnsureDockedHelpViewer() {
    SetHelpDockVisible(true);
    if (!m_dockedHelpSurface) {
        m_dockedHelpSurface = std::make_shared<HelpViewerSurface>(
            HelpHomeUri.toString(), [this](const QString& title) { m_helpDockTitleTextBlock->setText(title); },
            [this](QWidget* content) { ReplaceContent(m_helpDockContentHost, content); },
            [this] { SetHelpDockVisible(true); });
    }
    return m_dockedHelpSurface;
}

void MainWindow::CloseDockedHelpViewer() {
    // The surface is marked as having no page before it is released, so any holder of another
    // reference does not treat it as showing one.
    if (m_dockedHelpSurface) m_dockedHelpSurface->HasPage = false;
    m_dockedHelpSurface.reset();
    ReplaceContent(m_helpDockContentHost, nullptr);
    m_helpDockTitleTextBlock->setText(QStringLiteral("Help"));
    SetHelpDockVisible(false);
}

void MainWindow::DockHelpViewerLeft(const QString& uri) {
    const auto surface = EnsureDockedHelpViewer();
    surface->BackStack.clear();
    surface->ForwardStack.clear();
    // The explicit offset 0.0 forces a reload at the top, even when the dock already shows this
    // address.
    NavigateHelpPage(surface, uri, false, 0.0);
}

void MainWindow::MoveHelpPageToDock(const std::shared_ptr<HelpPageTab>& tab) {
    const auto surface = EnsureDockedHelpViewer();
    // The history is copied before navigating so the loaded page's Back and Forward state reflects
    // it. The tab's offset forces a reload at the same scroll position, and the tab is then
    // removed silently.
    TransferHelpViewerHistory(tab->BackStack, tab->ForwardStack, *surface);
    NavigateHelpPage(surface, tab->Uri, false, tab->ScrollOffset);
    RemoveHelpPage(tab, false);
    SetStatus(QStringLiteral("Help viewer docked left."));
}

void MainWindow::MoveDockedHelpViewerToTab() {
    // This local copy keeps the surface and its stacks alive while OpenHelpPage copies them,
    // before CloseDockedHelpViewer releases the dock's reference.
    const auto surface = m_dockedHelpSurface;
    if (!surface) return;
    OpenHelpPage(surface->Uri, &surface->BackStack, &surface->ForwardStack, surface->ScrollOffset);
    CloseDockedHelpViewer();
    SetStatus(QStringLiteral("Help viewer returned to tab."));
}

// Creates the window and its surface only once. The close callback clears m_detachedHelp only if
// it still refers to that window. The work finishes before this returns, so the future is already
// complete.
QFuture<void> MainWindow::DetachHelpViewerAsync(const QString& uri) {
    if (!m_detachedHelp) {
        auto* window = new HelpDetachedWindow(this, [this](QWidget* closed) {
            if (m_detachedHelp && m_detachedHelp->Window == closed) m_detachedHelp.reset();
        });
        auto surface = std::make_shared<HelpViewerSurface>(
            HelpHomeUri.toString(),
            [window](const QString& title) { window->setWindowTitle(QStringLiteral("ZavikBasic Help - ") + title); },
            [window](QWidget* content) { ReplaceContent(window, content); }, [window] { window->activateWindow(); });
        m_detachedHelp = DetachedHelpViewer{window, surface};
    }
    // The copy keeps the window pointer and surface usable even if m_detachedHelp is reset during
    // navigation.
    const DetachedHelpViewer detached = *m_detachedHelp;
    NavigateHelpPage(detached.Surface, uri, false, std::nullopt);
    if (!detached.Window->isVisible()) detached.Window->show();
    detached.Window->activateWindow();
    return QtFuture::makeReadyFuture();
}

QFuture<void> MainWindow::MoveHelpPageToDetachedAsync(const std::shared_ptr<HelpPageTab>& tab) {
    // When no window exists, it is first created and opened at the tab's address. The navigation
    // below then reloads it with the tab's history and offset.
    if (!m_detachedHelp) DetachHelpViewerAsync(tab->Uri).waitForFinished();
    if (m_detachedHelp) {
        const auto surface = m_detachedHelp->Surface;
        TransferHelpViewerHistory(tab->BackStack, tab->ForwardStack, *surface);
        NavigateHelpPage(surface, tab->Uri, false, tab->ScrollOffset);
        RemoveHelpPage(tab, false);
        SetStatus(QStringLiteral("Help viewer detached."));
    }
    return QtFuture::makeReadyFuture();
}

void MainWindow::MoveDetachedHelpViewerToTab() {
    if (!m_detachedHelp) return;
    // The copy keeps the surface alive after close() runs the callback that resets m_detachedHelp.
    const DetachedHelpViewer detached = *m_detachedHelp;
    OpenHelpPage(detached.Surface->Uri, &detached.Surface->BackStack, &detached.Surface->ForwardStack,
                 detached.Surface->ScrollOffset);
    detached.Window->close();
    SetStatus(QStringLiteral("Help viewer returned to tab."));
}

void MainWindow::HelpDockReturnToTabButton_Click() { MoveDockedHelpViewerToTab(); }

void MainWindow::HelpDockCloseButton_Click() { CloseDockedHelpViewer(); }

// The detached window opens the docked address without the dock's history, and the dock is closed
// afterwards.
void MainWindow::HelpDockDetachButton_Click() {
    RunUiGuardedAsync(std::function<QFuture<void>()>([this]() -> QFuture<void> {
        if (!m_dockedHelpSurface) return QtFuture::makeReadyFuture();
        DetachHelpViewerAsync(m_dockedHelpSurface->Uri).waitForFinished();
        CloseDockedHelpViewer();
        return QtFuture::makeReadyFuture();
    }));
}

}  // namespace ZavikBasic::Ide
