// Help tabs, history with scroll offsets, the docked viewer and the detached window, and
// the links of a page, in a real main window (offscreen).
#include "common/Errors.h"
#include "ide/ui/HelpPageControl.h"
#include "ide/ui/MaterialIcon.h"
#include "ide/ui/MainWindow.h"
#include "UiTestSupport.h"
#include "ide/shell/CatppuccinThemeFlavor.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

class HelpViewerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_unique<MainWindow>();
        window->resize(1200, 800);
        window->show();
        // The opener records each address and reports success without launching anything, so the
        // link tests read from `opened` what would have been opened.
        window->SetExternalOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // After show the welcome tab gets laid out before any test reads its page.
        Settle();
    }
    void TearDown() override {
        window.reset();
        UiTest::TearDown();
    }

    // Runs queued clicks, the posted scroll restores and the deferred deletions.
    static void Settle() {
        // Handling one event can post more, so several rounds are run. Deferred deletions are sent
        // explicitly each round, because processing events does not run them here.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QTabWidget* Tabs() const { return window->findChild<QTabWidget*>(Q("EditorTabControl")); }
    QString Output() const { return window->findChild<QPlainTextEdit*>(Q("OutputTextBox"))->toPlainText(); }
    QString Status() const { return window->findChild<QLabel*>(Q("StatusTextBlock"))->text(); }
    // Indexes HelpTabs in the order the tabs were opened. Tab(1) is the second page opened, even
    // though the tab bar shows it first.
    std::shared_ptr<HelpPageTab> Tab(int index = 0) const { return window->HelpTabs().at(index); }
    // The page control has no meta-object of its own: found by name.
    static HelpPageControl* Page(QWidget* viewer) {
        // The static_cast relies on the child named "HelpPageControl" being a HelpPageControl;
        // nothing checks its type.
        return static_cast<HelpPageControl*>(viewer->findChild<QWidget*>(Q("HelpPageControl")));
    }
    static QScrollBar* Scroll(QWidget* viewer) { return Page(viewer)->ScrollViewer()->verticalScrollBar(); }
    static QPushButton* Button(QWidget* viewer, const char* name) {
        return Page(viewer)->findChild<QPushButton*>(Q(name));
    }
    void Click(QWidget* viewer, const char* name) {
        QPushButton* button = Button(viewer, name);
        ASSERT_NE(button, nullptr) << name;
        // The click runs at once. Settle then runs whatever it queued, such as a posted scroll
        // restore.
        button->click();
        Settle();
    }
    // Activates the page's link by its text, as a click on it does.
    void FollowLink(QWidget* viewer, const QString& text) {
        QTextBrowser* view = Page(viewer)->TextView();
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isAnchor() || fragment.text() != text) continue;
                // Emitting anchorClicked with the fragment's href takes the same route as a user's
                // click, without needing the link's position on screen.
                Q_EMIT view->anchorClicked(QUrl(fragment.charFormat().anchorHref()));
                Settle();
                return;
            }
        }
        // Reached only when no anchor fragment has exactly this text.
        ADD_FAILURE() << "no link " << text.toStdString();
    }
    // Opens the long page in the first tab, scrolled to 300, then its link to the second.
    void WalkToSecondPage() {
        // Afterwards the back stack holds welcome at offset 0 and long at 300, which the tests
        // below rely on.
        FollowLink(Tab()->TabItem, Q("long page"));
        Scroll(Tab()->TabItem)->setValue(300);
        FollowLink(Tab()->TabItem, Q("second page"));
    }

    std::unique_ptr<MainWindow> window;
    QStringList opened;
};

// Turns pairs of address and scroll offset into history entries, to compare against a tab's
// stacks.
std::vector<HelpNavigationState> States(std::initializer_list<std::pair<const char*, double>> states) {
    std::vector<HelpNavigationState> out;
    for (const auto& [uri, offset] : states) out.push_back({QString::fromUtf8(uri), offset});
    return out;
}

}  // namespace

TEST_F(HelpViewerTest, TabsAreReusedByAddressAndOpenFirst) {
    ASSERT_EQ(window->HelpTabs().size(), 1u);
    // The new file's editor becomes the current tab, so reopening the welcome page must bring its
    // tab back to the front.
    window->NewFile_Click();
    const auto back = States({{"help://long", 12}});
    window->OpenHelpPage(Q("HELP://Welcome"), &back, nullptr, 0);
    ASSERT_EQ(window->HelpTabs().size(), 1u);
    EXPECT_EQ(Tabs()->currentWidget(), Tab()->TabItem);
    EXPECT_EQ(Tab()->BackStack, back);  // the given history replaces the tab's
    // The reuse is reported exactly once in the output.
    EXPECT_EQ(Output().count(Q("Opened help page Welcome.")), 1);

    window->OpenHelpPage(Q("help://second"));
    ASSERT_EQ(window->HelpTabs().size(), 2u);
    // A new help tab goes to the first position in the tab bar, and the window title follows the
    // page.
    EXPECT_EQ(Tabs()->indexOf(Tab(1)->TabItem), 0);
    EXPECT_EQ(Tab(1)->Title, Q("Second"));
    EXPECT_TRUE(Output().endsWith(Q("Opened help page Second.")));
    EXPECT_EQ(window->windowTitle(), Q("ZavikBasic IDE - Second"));
}

TEST_F(HelpViewerTest, APageThatIsMissingOpensNoTabAndIsReported) {
    const int tabs = Tabs()->count();
    // Called directly, the failure escapes as an exception, and the tab count is left as it was.
    EXPECT_THROW(window->OpenHelpPage(Q("help://system-functions/no-such-function")), ZavikBasic::Exception);
    EXPECT_EQ(Tabs()->count(), tabs);
    EXPECT_EQ(window->HelpTabs().size(), 1u);
    // As the editor's help click runs it: under the failure guard.
    window->RunUiGuardedAsync([this] { window->OpenHelpPage(Q("help://system-functions/no-such-function")); });
    EXPECT_TRUE(
        Output().endsWith(Q("Operation failed: Help page 'help://system-functions/no-such-function' was not found.")));
}

// Uses the base fixture, so no window exists before the help folder is changed.
TEST_F(UiTest, AMissingWelcomePageIsReportedAtStartUp) {
    QTemporaryDir empty;
    // The empty folder makes the welcome page missing for the window built next. The folder is set
    // back at once so that later windows find their pages.
    MainWindow::SetHelpFolder(empty.path());
    MainWindow window;
    MainWindow::SetHelpFolder(QStringLiteral(ZB_SOURCE_DIR "/ide/ui/tests/help-pages"));
    EXPECT_TRUE(window.HelpTabs().empty());
    EXPECT_TRUE(window.findChild<QPlainTextEdit*>(Q("OutputTextBox"))
                    ->toPlainText()
                    .endsWith(Q("Welcome page failed: Help page 'help://welcome' was not found.")));
    EXPECT_EQ(window.findChild<QLabel*>(Q("StatusTextBlock"))->text(), Q("Welcome page failed."));
}

TEST_F(HelpViewerTest, HomeIsDisabledOnlyOnTheWelcomePage) {
    // With no history on the welcome page, home and back are both off. The tab page has the dock
    // button but no move-to-tab button, which only the detached window shows.
    EXPECT_FALSE(Button(Tab()->TabItem, "HelpHomeButton")->isEnabled());
    EXPECT_FALSE(Button(Tab()->TabItem, "HelpBackButton")->isEnabled());
    EXPECT_EQ(Button(Tab()->TabItem, "HelpMoveToTabButton"), nullptr);
    EXPECT_NE(Button(Tab()->TabItem, "HelpDockButton"), nullptr);
    FollowLink(Tab()->TabItem, Q("long page"));
    EXPECT_TRUE(Button(Tab()->TabItem, "HelpHomeButton")->isEnabled());
    EXPECT_TRUE(Button(Tab()->TabItem, "HelpBackButton")->isEnabled());
    Click(Tab()->TabItem, "HelpHomeButton");
    EXPECT_EQ(Tab()->Uri, Q("help://welcome"));
    // Home records the page it leaves, as a link does, so back can still return to the long page.
    EXPECT_EQ(Tab()->BackStack, States({{"help://welcome", 0}, {"help://long", 0}}));
}

TEST_F(HelpViewerTest, BackAndForwardReturnToTheScrollPositionOfEachPage) {
    WalkToSecondPage();
    EXPECT_EQ(Tab()->Uri, Q("help://second"));
    // Each back entry keeps the scroll offset its page had when it was left: 300 for the long
    // page.
    EXPECT_EQ(Tab()->BackStack, States({{"help://welcome", 0}, {"help://long", 300}}));

    Click(Tab()->TabItem, "HelpBackButton");
    EXPECT_EQ(Tab()->Uri, Q("help://long"));
    // The restore is posted, and it runs only in Click's Settle, after the page has been laid out.
    EXPECT_EQ(Scroll(Tab()->TabItem)->value(), 300);  // restored once the page is laid out
    EXPECT_EQ(Tab()->ScrollOffset, 300);
    EXPECT_EQ(Tab()->ForwardStack, States({{"help://second", 0}}));

    // Scrolling after the restore is kept and goes into the history.
    Scroll(Tab()->TabItem)->setValue(120);
    Click(Tab()->TabItem, "HelpForwardButton");
    EXPECT_EQ(Tab()->Uri, Q("help://second"));
    // Going forward records the offset the page has now, 120, not the 300 that was restored.
    EXPECT_EQ(Tab()->BackStack, States({{"help://welcome", 0}, {"help://long", 120}}));
    EXPECT_TRUE(Tab()->ForwardStack.empty());
    EXPECT_FALSE(Button(Tab()->TabItem, "HelpForwardButton")->isEnabled());
}

TEST_F(HelpViewerTest, LinksOpenPagesTheBrowserOrFail) {
    FollowLink(Tab()->TabItem, Q("long page"));
    FollowLink(Tab()->TabItem, Q("second page"));
    const auto history = Tab()->BackStack;

    FollowLink(Tab()->TabItem, Q("missing page"));
    // A missing page is reported with the "Link failed" prefix, and the tab stays on its current
    // page.
    EXPECT_TRUE(Output().endsWith(Q("Link failed: Help page 'help://missing' was not found.")));
    EXPECT_EQ(Status(), Q("Link failed."));
    EXPECT_EQ(Tab()->Uri, Q("help://second"));
    EXPECT_EQ(Tab()->BackStack, history);  // a failed link adds no step

    FollowLink(Tab()->TabItem, Q("web"));
    // A web link goes to the external opener and opens no tab.
    EXPECT_EQ(opened, QStringList{Q("https://example.com/zb")});
    EXPECT_EQ(Status(), Q("Link opened."));

    FollowLink(Tab()->TabItem, Q("mail"));
    // The mail link is reported as failed, and the opener is not called for it, so `opened` still
    // holds only the web address.
    EXPECT_TRUE(Output().endsWith(Q("Link failed: Failed to open 'mailto:a@example.com'.")));
    EXPECT_EQ(opened.size(), 1);

    // The link whose text is exactly "long" is a different anchor from "long page". It opens a
    // help page and gets its own status text.
    FollowLink(Tab()->TabItem, Q("long"));
    EXPECT_EQ(Status(), Q("Help page opened."));
    EXPECT_EQ(Tab()->Uri, Q("help://long"));
}

TEST_F(HelpViewerTest, DockingMovesThePageWithItsHistoryAndBack) {
    WalkToSecondPage();
    const auto back = Tab()->BackStack;
    Click(Tab()->TabItem, "HelpDockButton");
    // Docking removes the tab; the docked surface takes over both its page and its back stack.
    EXPECT_TRUE(window->HelpTabs().empty());
    const auto docked = window->DockedHelpSurface();
    ASSERT_TRUE(docked);
    EXPECT_EQ(docked->Uri, Q("help://second"));
    EXPECT_EQ(docked->BackStack, back);
    EXPECT_EQ(Status(), Q("Help viewer docked left."));
    QWidget* dock = window->findChild<QWidget*>(Q("HelpDockBorder"));
    EXPECT_TRUE(dock->isVisible());
    // The dock opens at least 260 wide, and its title label shows the page's title.
    EXPECT_GE(dock->width(), 260);
    EXPECT_EQ(window->findChild<QLabel*>(Q("HelpDockTitleTextBlock"))->text(), Q("Second"));
    // The dock's header has the placement buttons; its page has none.
    EXPECT_EQ(Button(dock, "HelpDockButton"), nullptr);
    EXPECT_EQ(Button(dock, "HelpDetachButton"), nullptr);

    Click(dock, "HelpBackButton");
    EXPECT_EQ(docked->Uri, Q("help://long"));
    // Back in the dock restores the stored offset, just as it does in a tab.
    EXPECT_EQ(Scroll(dock)->value(), 300);

    window->findChild<QPushButton*>(Q("HelpDockReturnToTabButton"))->click();
    Settle();
    EXPECT_FALSE(window->DockedHelpSurface());
    EXPECT_FALSE(dock->isVisible());
    ASSERT_EQ(window->HelpTabs().size(), 1u);
    EXPECT_EQ(Tab()->Uri, Q("help://long"));
    // Returning to a tab brings the dock's history along. Long is current, so only welcome is
    // behind it and second is ahead.
    EXPECT_EQ(Tab()->BackStack, States({{"help://welcome", 0}}));
    EXPECT_EQ(Tab()->ForwardStack, States({{"help://second", 0}}));
    EXPECT_EQ(Status(), Q("Help viewer returned to tab."));
}

TEST_F(HelpViewerTest, DetachingKeepsTheHistoryUntilTheDockTakesThePage) {
    WalkToSecondPage();
    const auto back = Tab()->BackStack;
    Click(Tab()->TabItem, "HelpDetachButton");
    ASSERT_TRUE(window->DetachedHelp());
    QWidget* detached = window->DetachedHelp()->Window;
    const auto surface = window->DetachedHelp()->Surface;
    EXPECT_TRUE(detached->isVisible());
    EXPECT_EQ(detached->windowTitle(), Q("ZavikBasic Help - Second"));
    // The detached window opens at a fixed size of 920 by 720, titled with the page.
    EXPECT_EQ(detached->size(), QSize(920, 720));
    EXPECT_EQ(surface->BackStack, back);
    EXPECT_TRUE(window->HelpTabs().empty());
    EXPECT_EQ(Status(), Q("Help viewer detached."));
    // The detached page offers move-to-tab in place of detach.
    EXPECT_NE(Button(detached, "HelpMoveToTabButton"), nullptr);
    EXPECT_EQ(Button(detached, "HelpDetachButton"), nullptr);

    // Docking the window's page clears the history, and the window closes.
    Click(detached, "HelpDockButton");
    EXPECT_FALSE(window->DetachedHelp());
    ASSERT_TRUE(window->DockedHelpSurface());
    EXPECT_EQ(window->DockedHelpSurface()->Uri, Q("help://second"));
    // The docked page is the one the window showed.
    EXPECT_TRUE(window->DockedHelpSurface()->BackStack.empty());
}

TEST_F(HelpViewerTest, TheDetachedWindowReturnsToATabWithItsHistory) {
    WalkToSecondPage();
    Click(Tab()->TabItem, "HelpDetachButton");
    ASSERT_TRUE(window->DetachedHelp());
    QWidget* detached = window->DetachedHelp()->Window;
    Click(detached, "HelpBackButton");
    EXPECT_EQ(window->DetachedHelp()->Surface->Uri, Q("help://long"));

    Click(detached, "HelpMoveToTabButton");
    EXPECT_FALSE(window->DetachedHelp());
    ASSERT_EQ(window->HelpTabs().size(), 1u);
    EXPECT_EQ(Tab()->Uri, Q("help://long"));
    // The offset restored by back inside the window is kept through the move into a tab, along
    // with both stacks.
    EXPECT_EQ(Tab()->ScrollOffset, 300);
    EXPECT_EQ(Tab()->BackStack, States({{"help://welcome", 0}}));
    EXPECT_EQ(Tab()->ForwardStack, States({{"help://second", 0}}));
}

TEST_F(HelpViewerTest, TheDocksDetachButtonLeavesTheHistoryBehind) {
    WalkToSecondPage();
    Click(Tab()->TabItem, "HelpDockButton");
    // The dock header's detach button moves only the page: the history stays behind and is not
    // carried into the window.
    window->findChild<QPushButton*>(Q("HelpDockDetachButton"))->click();
    Settle();
    EXPECT_FALSE(window->DockedHelpSurface());
    ASSERT_TRUE(window->DetachedHelp());
    EXPECT_EQ(window->DetachedHelp()->Surface->Uri, Q("help://second"));
    EXPECT_TRUE(window->DetachedHelp()->Surface->BackStack.empty());
    // Closing the window is enough for the main window to drop its record, once Settle has run the
    // deferred events.
    window->DetachedHelp()->Window->close();
    Settle();
    EXPECT_FALSE(window->DetachedHelp());
}

TEST_F(HelpViewerTest, TheCopyButtonOfACodeExampleCopiesItsCode) {
    window->OpenHelpPage(Q("help://second"));
    Settle();
    // Tab(1) is the second page, whose code example carries a copy button.
    auto* copy = Page(Tab(1)->TabItem)->findChild<QPushButton*>(Q("HelpCopyCodeButton"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->toolTip(), Q("Copy code"));
    QGuiApplication::clipboard()->clear();
    copy->click();
    // The code is copied as it was written, line break included, and not as the rendered table
    // text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("Print \"hi\"\nEnd"));
}

TEST_F(HelpViewerTest, APageTakesTheColoursOfANewTheme) {
    window->OpenHelpPage(Q("help://second"));
    // Finds the code example's "End" line and reads the colour of its first fragment, the keyword.
    const auto keywordColour = [this] {
        const QTextDocument* document = Page(Tab(1)->TabItem)->TextView()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (block.text() == u"End") return block.begin().fragment().charFormat().foreground().color();
        }
        return QColor();
    };
    const QColor classic = keywordColour();
    // Applying the flavor restyles pages that are already open. The keyword colour must then equal
    // the new theme's keyword brush.
    TestApp().ApplyThemeFlavor(CatppuccinThemeFlavor::Mocha, true);
    Settle();
    const QColor mocha = MainWindow::GetThemeBrush(Q("KeywordForegroundBrush"), Qt::black);
    EXPECT_NE(classic, mocha);
    EXPECT_EQ(keywordColour(), mocha);
}

// Every open viewer (a tab, the dock, the detached window) paints its page on the new
// theme's background in the new theme's text colour, from light to dark and back.
TEST_F(HelpViewerTest, EveryOpenPageRedrawsInTheColoursOfANewTheme) {
    // Opens one page in each kind of viewer: the welcome tab, the dock and the detached window.
    window->DockHelpViewerLeft(Q("help://second"));
    window->DetachHelpViewerAsync(Q("help://long"));
    Settle();
    ASSERT_TRUE(window->DockedHelpSurface());
    ASSERT_TRUE(window->DetachedHelp());
    const std::vector<std::pair<const char*, QWidget*>> viewers{
        {"tab", Tab()->TabItem},
        {"dock", window->findChild<QWidget*>(Q("HelpDockBorder"))},
        {"detached", window->DetachedHelp()->Window}};
    // Going light, dark, then light again checks that each switch repaints, not only the first
    // one.
    for (const auto flavor :
         {CatppuccinThemeFlavor::Latte, CatppuccinThemeFlavor::Mocha, CatppuccinThemeFlavor::Latte}) {
        TestApp().ApplyThemeFlavor(flavor, true);
        Settle();
        // The magenta fallback makes a missing brush show up as a mismatch instead of passing by
        // chance.
        const QColor background = MainWindow::GetThemeBrush(Q("WindowBackgroundBrush"), Qt::magenta);
        const QColor text = MainWindow::GetThemeBrush(Q("WindowForegroundBrush"), Qt::magenta);
        for (const auto& [name, viewer] : viewers) {
            SCOPED_TRACE(std::string(name) + " in " + ThemeFlavorName(flavor).toStdString());
            QTextBrowser* view = Page(viewer)->TextView();
            // The page's margin, left of and above its first line.
            EXPECT_EQ(PaintedColorAt(view->viewport(), QPoint(4, 4)), background);
            EXPECT_EQ(view->viewport()->palette().color(QPalette::Text), text);
            // With no brush of its own, the body text takes the page's palette text colour and so
            // follows the theme.
            EXPECT_EQ(view->document()->firstBlock().charFormat().foreground().style(), Qt::NoBrush)
                << "body text takes the page's text colour";
        }
    }
}

TEST_F(HelpViewerTest, ClosingAHelpTabReportsIt) {
    // The close button is inside the widget placed at the tab's left side and is found by its
    // name.
    auto* close = Tabs()->tabBar()->tabButton(0, QTabBar::LeftSide)->findChild<QAbstractButton*>(Q("TabCloseButton"));
    ASSERT_NE(close, nullptr);
    close->click();
    Settle();
    EXPECT_TRUE(window->HelpTabs().empty());
    EXPECT_TRUE(Output().endsWith(Q("Closed Welcome.")));
    EXPECT_EQ(Status(), Q("Tab closed."));
}

// The welcome tab and every other help tab show the help mark before their title.
TEST_F(HelpViewerTest, EveryHelpTabHeaderHasTheHelpIcon) {
    window->OpenHelpPage(Q("help://second"));
    ASSERT_EQ(window->HelpTabs().size(), 2u);
    for (const auto& tab : window->HelpTabs()) {
        SCOPED_TRACE(tab->Title.toStdString());
        QWidget* header = Tabs()->tabBar()->tabButton(Tabs()->indexOf(tab->TabItem), QTabBar::LeftSide);
        ASSERT_NE(header, nullptr);
        // The static_cast relies on the child named "HelpTabIcon" being a MaterialIcon.
        const auto* icon = static_cast<MaterialIcon*>(header->findChild<QWidget*>(Q("HelpTabIcon")));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->Kind(), Q("HelpCircleOutline"));
        // The icon sits left of the title label within the same header.
        EXPECT_LT(icon->x(), header->findChild<QLabel*>(Q("HelpTabTitle"))->x());
    }
}
