// Help tabs: opening and reusing them by address, loading a page for a viewer, history,
// tab headers, and activating the links of a page.
#include "MainWindow.h"

#include "HelpPageControl.h"
#include "MaterialIcon.h"
#include "WorkerTask.h"
#include "ide/help/HelpPageLoader.h"
#include "common/Errors.h"
#include "ide/shell/AppVersion.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace ZavikBasic::Ide {

namespace {

// Function-local static shared by every MainWindow: it stays empty until SetHelpFolder stores a
// root, and from then on every later GetHelpFolder call uses that root.
std::optional<QString>& HelpFolderOverride() {
    static std::optional<QString> root;
    return root;
}

// Computed once per run.
const QString& AppVersionText() {
    static const QString text = GetAppVersionText();
    return text;
}

}  // namespace

// With an override set, it passes the override and the directory that holds it; for example,
// "/opt/zb/help" gives the parent "/opt/zb". Without an override it falls back to the folder
// beside the executable.
HelpFolder MainWindow::GetHelpFolder() {
    if (const auto& root = HelpFolderOverride()) return HelpFolder(*root, QFileInfo(*root).path());
    return HelpFolder::BesideExecutable();
}

// There is no call here that clears the override. It only affects pages loaded after this call,
// not pages already showing.
void MainWindow::SetHelpFolder(const QString& root) { HelpFolderOverride() = root; }

// Any failure of the welcome page is caught here and reported to the output and the status bar, so
// callers never see an exception from this method.
void MainWindow::OpenWelcomePage() {
    try {
        OpenHelpPage(HelpHomeUri.toString());
        SetStatus(QStringLiteral("Welcome page opened."));
    } catch (...) {
        AppendOutput(QStringLiteral("Welcome page failed: ") + ExceptionMessage(std::current_exception()));
        SetStatus(QStringLiteral("Welcome page failed."));
    }
}

void MainWindow::Welcome_Click() { OpenWelcomePage(); }

// Builds the page control shared by tabs, the dock and the detached window. It starts from the
// caller's placement options and adds state read from the viewer: Back and Forward are enabled
// only when their stacks are non-empty, and the page opens at the viewer's saved scroll offset.
// This means a viewer's stacks and offset must be set before this call. The new control has no
// parent, so the caller must place it through SetHelpTabContent or ApplyDefinition.
HelpPageDefinition MainWindow::LoadHelpPage(const QString& uri, HelpViewerHistory& viewer,
                                            const HelpPageControlOptions& placement) {
    // The file is read before any control exists, so if the load throws, nothing has been created.
    LoadedHelpPage page = LoadHelpPageFile(GetHelpFolder(), uri, AppVersionText());
    HelpPageControlOptions options = placement;
    options.BackEnabled = !viewer.BackStack.empty();
    options.ForwardEnabled = !viewer.ForwardStack.empty();
    // The comparison ignores case, so the home address in any letter case disables Home.
    options.HomeEnabled = uri.compare(HelpHomeUri, Qt::CaseInsensitive) != 0;
    options.InitialScrollOffset = viewer.ScrollOffset;
    auto* control = new HelpPageControl(std::move(page.Content), std::move(options));
    // The definition carries the viewer's own offset, so SetHelpTabContent writes back the same
    // value it read.
    return HelpPageDefinition{page.Uri, page.Title, control, viewer.ScrollOffset};
}

// Every callback captures the tab only weakly. A strong capture would let the tab keep itself
// alive through the control it owns. A callback that fires after the tab is gone does nothing.
HelpPageDefinition MainWindow::LoadHelpPage(const QString& uri, const std::shared_ptr<HelpPageTab>& tab) {
    const std::weak_ptr<HelpPageTab> weak = tab;
    // Every button runs under the failure guard; the tab may be gone by then.
    const auto guarded = [this, weak](void (MainWindow::*step)(const std::shared_ptr<HelpPageTab>&)) {
        return [this, weak, step] {
            RunUiGuardedAsync([this, weak, step] {
                if (const auto t = weak.lock()) (this->*step)(t);
            });
        };
    };
    HelpPageControlOptions options;
    options.ShowDock = true;
    options.ShowDetach = true;
    // Negative offsets are stored as zero; for example, -3.5 is stored as 0.0.
    options.ScrollChanged = [weak](double offset) {
        if (const auto t = weak.lock()) t->ScrollOffset = std::max(0.0, offset);
    };
    options.Back = guarded(&MainWindow::NavigateHelpBack);
    options.Home = guarded(&MainWindow::NavigateHelpHome);
    options.Forward = guarded(&MainWindow::NavigateHelpForward);
    options.Dock = guarded(&MainWindow::MoveHelpPageToDock);
    // Detach uses the future-returning form so the guard covers the whole move. If the tab is
    // already gone, it returns a ready future.
    options.Detach = [this, weak] {
        RunUiGuardedAsync(std::function<QFuture<void>()>([this, weak] {
            const auto t = weak.lock();
            return t ? MoveHelpPageToDetachedAsync(t) : QtFuture::makeReadyFuture();
        }));
    };
    // OpenHyperlink decides where the link goes. Only help addresses come back here, and they
    // navigate this same tab with the current page recorded in its history.
    options.LinkActivated = [this, weak](const QString& target) {
        OpenHyperlink(target, [this, weak](const QString& address) {
            if (const auto t = weak.lock()) NavigateHelpPage(t, address, true, std::nullopt);
        });
    };
    // The tab is passed as the HelpViewerHistory whose stacks and offset set the control's buttons
    // and initial scroll.
    return LoadHelpPage(uri, *tab, options);
}

// The tab's item must already have a layout, which OpenHelpPage creates. Every widget in that
// layout is replaced by the new control.
void MainWindow::SetHelpTabContent(const std::shared_ptr<HelpPageTab>& tab, const HelpPageDefinition& definition) {
    tab->Uri = definition.Uri;
    tab->Title = definition.Title;
    tab->ScrollOffset = definition.ScrollOffset;
    QLayout* layout = tab->TabItem->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();  // its button may be the one being clicked
        }
        // This deletes only the layout item. Its widget was hidden above and is deleted later.
        delete item;
    }
    layout->addWidget(definition.Content);
}

// Reuses the first registered tab whose Shows(uri) is true; otherwise it creates a tab at index 0.
// A null stack pointer means that history starts empty, and on reuse the given history replaces
// the tab's own.
void MainWindow::OpenHelpPage(const QString& uri, const std::vector<HelpNavigationState>* backStack,
                              const std::vector<HelpNavigationState>* forwardStack, double scrollOffset) {
    for (const auto& help : m_helpPageTabs) {
        if (!help->Shows(uri)) continue;
        help->BackStack = backStack ? *backStack : std::vector<HelpNavigationState>();
        help->ForwardStack = forwardStack ? *forwardStack : std::vector<HelpNavigationState>();
        help->ScrollOffset = scrollOffset;
        // The stacks and offset are assigned before loading because LoadHelpPage reads them to
        // enable Back and Forward and to set the start scroll.
        SetHelpTabContent(help, LoadHelpPage(uri, help));
        UpdateHelpPageTabHeader(help);
        m_editorTabControl->setCurrentWidget(help->TabItem);
        RefreshNavigationLists();
        RefreshDocumentState();
        return;
    }
    // A zero-margin vertical layout is created now because SetHelpTabContent takes its widgets
    // from the item's layout.
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("HelpPageTab"));
    item->setProperty("class", QStringList{QStringLiteral("small-tab")});
    auto* layout = new QVBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    // The title stays empty until SetHelpTabContent copies it from the loaded definition.
    auto help = std::make_shared<HelpPageTab>(item, uri, QString());
    help->ScrollOffset = scrollOffset;
    if (backStack) help->BackStack = *backStack;
    if (forwardStack) help->ForwardStack = *forwardStack;
    HelpPageDefinition definition;
    try {
        definition = LoadHelpPage(uri, help);
    } catch (...) {
        delete item;  // registered only once its page has loaded
        throw;
    }
    SetHelpTabContent(help, definition);
    m_helpPageTabs.push_back(help);
    // insertTab must come before UpdateHelpPageTabHeader, which returns early while indexOf finds
    // no tab.
    m_editorTabControl->insertTab(0, item, QString());
    UpdateHelpPageTabHeader(help);
    m_editorTabControl->setCurrentWidget(item);
    AppendOutput(QStringLiteral("Opened help page ") + help->Title + QStringLiteral("."));
    RefreshNavigationLists();
    RefreshDocumentState();
}

// A widget that is not a registered help tab is ignored. Closing it that way always reports to the
// output and the status bar.
void MainWindow::RemoveHelpPage(QWidget* tab) {
    if (const auto help = FindHelpTabByTab(tab)) RemoveHelpPage(help, true);
}

// A tab that is no longer registered returns at once, so a second removal does nothing. The moves
// to the dock and the window pass report false, so no "Closed" message is shown.
void MainWindow::RemoveHelpPage(const std::shared_ptr<HelpPageTab>& tab, bool report) {
    const auto found = std::find(m_helpPageTabs.begin(), m_helpPageTabs.end(), tab);
    if (found == m_helpPageTabs.end()) return;
    m_helpPageTabs.erase(found);
    const int index = m_editorTabControl->indexOf(tab->TabItem);
    if (index >= 0) m_editorTabControl->removeTab(index);
    tab->TabItem->hide();
    tab->TabItem->deleteLater();
    // If removing the tab left nothing selected, the first remaining tab becomes current.
    if (m_editorTabControl->currentIndex() < 0 && m_editorTabControl->count() > 0)
        m_editorTabControl->setCurrentIndex(0);
    RefreshNavigationLists();
    RefreshDocumentState();
    m_parameterHintTextBlock->setText(QString());
    if (report) {
        AppendOutput(QStringLiteral("Closed ") + tab->Title + QStringLiteral("."));
        SetStatus(QStringLiteral("Tab closed."));
    }
}

// Builds a fresh header (icon, title, close button) and sets it as the tab's left-side button. The
// tab text is then cleared so the title appears only once. It does nothing for a tab that is not
// in the tab widget.
void MainWindow::UpdateHelpPageTabHeader(const std::shared_ptr<HelpPageTab>& tab) {
    const int index = m_editorTabControl->indexOf(tab->TabItem);
    if (index < 0) return;
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("HelpTabHeader"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Every help tab, the welcome page's too, carries the help mark of the docked viewer.
    auto* icon = new MaterialIcon(QStringLiteral("HelpCircleOutline"), 16);
    icon->setObjectName(QStringLiteral("HelpTabIcon"));
    icon->setProperty("class", QStringList{QStringLiteral("panel-icon")});
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* title = new QLabel(tab->Title);
    title->setObjectName(QStringLiteral("HelpTabTitle"));
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    auto* close = new QToolButton;
    close->setText(QStringLiteral("×"));
    close->setObjectName(QStringLiteral("TabCloseButton"));
    close->setProperty("class", QStringList{QStringLiteral("tab-close-button")});
    close->setAutoRaise(true);
    QWidget* item = tab->TabItem;
    // The connection is queued so the close runs after the click signal returns, because closing
    // removes the tab whose header holds this button.
    connect(
        close, &QToolButton::clicked, this,
        [this, item] {
            RunUiGuardedAsync(std::function<QFuture<void>()>([this, item] { return CloseTabAsync(item); }));
        },
        Qt::QueuedConnection);
    layout->addWidget(close, 0, Qt::AlignVCenter);
    QTabBar* bar = m_editorTabControl->tabBar();
    // The previous header is taken before it is replaced and deleted later, so repeated updates
    // replace the header instead of piling up widgets.
    QWidget* old = bar->tabButton(index, QTabBar::LeftSide);
    m_editorTabControl->setTabText(index, QString());
    m_editorTabControl->setTabToolTip(index, tab->Uri);
    bar->setTabButton(index, QTabBar::LeftSide, header);
    if (old) old->deleteLater();
}

void MainWindow::NavigateHelpPage(const std::shared_ptr<HelpPageTab>& tab, const QString& uri, bool recordHistory,
                                  std::optional<double> scrollOffset) {
    // Showing the same page with no requested offset only selects the tab: nothing reloads and no
    // history is written. Home uses this path when the tab already shows home.
    if (tab->Shows(uri) && !scrollOffset) {
        m_editorTabControl->setCurrentWidget(tab->TabItem);
        RefreshNavigationLists();
        RefreshDocumentState();
        return;
    }
    KeepHistoryOnFailure(*tab, [&] {
        if (recordHistory) tab->RecordCurrent();
        tab->StartAt(scrollOffset);
        SetHelpTabContent(tab, LoadHelpPage(uri, tab));
    });
    UpdateHelpPageTabHeader(tab);
    m_editorTabControl->setCurrentWidget(tab->TabItem);
    RefreshNavigationLists();
    RefreshDocumentState();
    AppendOutput(QStringLiteral("Opened help page ") + tab->Title + QStringLiteral("."));
}

// When TakeBack yields nothing, nothing happens. Otherwise it reloads with recordHistory false and
// the saved offset, so the reload runs even when the address is the same.
void MainWindow::NavigateHelpBack(const std::shared_ptr<HelpPageTab>& tab) {
    KeepHistoryOnFailure(*tab, [&] {
        if (const auto target = tab->TakeBack()) NavigateHelpPage(tab, target->Uri, false, target->ScrollOffset);
    });
}

void MainWindow::NavigateHelpForward(const std::shared_ptr<HelpPageTab>& tab) {
    KeepHistoryOnFailure(*tab, [&] {
        if (const auto target = tab->TakeForward()) NavigateHelpPage(tab, target->Uri, false, target->ScrollOffset);
    });
}

void MainWindow::NavigateHelpHome(const std::shared_ptr<HelpPageTab>& tab) {
    NavigateHelpPage(tab, HelpHomeUri.toString(), true, std::nullopt);
}

// Blank or whitespace-only targets are ignored. Help addresses go to helpAction, and every other
// failure is reported to the output and the status bar instead of being thrown.
void MainWindow::OpenHyperlink(const QString& target, const std::function<void(const QString&)>& helpAction) {
    if (target.trimmed().isEmpty()) return;
    try {
        if (IsHelpAddress(target)) {
            helpAction(target);
            SetStatus(QStringLiteral("Help page opened."));
            return;
        }
        // Web addresses go to the browser and files of the pages to their application;
        // no other kind of address is handed to the system.
        const std::optional<HelpUri> uri = ParseAbsoluteUri(target);
        // The URL stays invalid for any other target, such as an absolute address with another
        // scheme or a path to a missing file. An invalid URL ends in the exception below.
        QUrl url;
        if (uri && (uri->Scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
                    uri->Scheme.compare(u"https", Qt::CaseInsensitive) == 0)) {
            url = QUrl(target, QUrl::StrictMode);
        } else if (!uri && QFileInfo(target).isAbsolute() && QFileInfo(target).isFile()) {
            url = QUrl::fromLocalFile(target);
        }
        // When m_openExternally is set, it replaces the system opener. A false result counts as a
        // failure.
        const std::function<bool(const QUrl&)> open =
            m_openExternally ? m_openExternally : [](const QUrl& u) { return QDesktopServices::openUrl(u); };
        if (!url.isValid() || !open(url)) {
            throw Exception(QStringLiteral("Failed to open '") + target + QStringLiteral("'."));
        }
        SetStatus(QStringLiteral("Link opened."));
    } catch (...) {
        AppendOutput(QStringLiteral("Link failed: ") + ExceptionMessage(std::current_exception()));
        SetStatus(QStringLiteral("Link failed."));
    }
}

}  // namespace ZavikBasic::Ide
