// The main window as it opens: its controls, what they say, when they are on, its frame.
#include "ide/ui/MainWindow.h"
#include "ide/ui/MaterialIcon.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <map>
#include <stdexcept>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

class MainWindowLayoutTest : public UiTest {};

QStringList Strings(std::initializer_list<const char*> texts) {
    QStringList result;
    for (const char* text : texts) result << QString::fromUtf8(text);
    return result;
}

QStringList Classes(const QObject* object) { return object->property("class").toStringList(); }

// The toolkit's own parts ("qt_" names, the scroll buttons of tab bars).
bool IsToolkitPart(const QWidget* w) {
    return w->objectName().startsWith(QStringLiteral("qt_")) || qobject_cast<const QTabBar*>(w->parentWidget());
}

// Parts of a tab header, repeated on every tab.
bool IsInTabHeader(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QTabBar*>(p)) return true;
    return false;
}

// The named controls outside tab headers, with how often each name is found.
std::map<QString, int> NamedWidgets(QWidget& window) {
    std::map<QString, int> names;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !IsToolkitPart(w) && !IsInTabHeader(w)) ++names[w->objectName()];
    return names;
}

bool IsOn(MainWindow& window, const char* name) {
    QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) throw std::runtime_error(name);
    return w->isEnabled();
}

// Every control is found under its own name, and every button a user can see says what
// it does: a text, or an icon with a tool tip.
TEST_F(MainWindowLayoutTest, EveryControlHasItsOwnNameAndEveryVisibleButtonSaysWhatItDoes) {
    MainWindow window;
    window.show();
    for (const auto& [name, count] : NamedWidgets(window)) EXPECT_EQ(count, 1) << name.toStdString();
    int seen = 0;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || IsToolkitPart(b)) continue;
        ++seen;
        const auto* tool = qobject_cast<QToolButton*>(b);
        // An icon-only tool button shows its text only when it has no icon.
        const bool showsText =
            !b->text().isEmpty() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !b->icon().isNull());
        EXPECT_TRUE(showsText || (!b->icon().isNull() && !b->toolTip().isEmpty()))
            << b->objectName().toStdString() << " " << b->toolTip().toStdString();
    }
    EXPECT_GT(seen, 10);
}

// What the window shows as it opens: the controls a user works with, the placeholders and
// start texts; the help dock, Stop and the signed-in assistant wait until they are needed.
TEST_F(MainWindowLayoutTest, TheWindowOpensOnTheWelcomePageWithItsControlsShown) {
    MainWindow window;
    window.show();
    for (const char* name :
         {"EditorTabControl", "OutputTextBox", "MessagesToggleButton", "StatusTextBlock", "DocumentStateTextBlock",
          "InsertModeTextBlock", "CheckSyntaxButton", "RunProgramButton", "DebugProgramButton", "ContinueButton",
          "StepIntoButton", "StepOverButton", "StepOutButton"}) {
        auto* w = window.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isVisible()) << name;
    }
    for (const char* name : {"HelpDockBorder", "StopProgramButton", "AssistantAuthorizedPanel", "AssistantStopButton"})
        EXPECT_TRUE(window.findChild<QWidget*>(QString::fromLatin1(name))->isHidden()) << name;
    const auto text = [&](const char* name) { return window.findChild<QLabel*>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(text("StatusTextBlock"), QStringLiteral("Welcome page opened."));
    EXPECT_EQ(text("DocumentStateTextBlock"), QStringLiteral("Welcome"));
    EXPECT_EQ(text("InsertModeTextBlock"), QStringLiteral("INS"));
    EXPECT_EQ(text("HelpDockTitleTextBlock"), QStringLiteral("Help"));
    EXPECT_EQ(window.findChild<QPlainTextEdit*>(QStringLiteral("AssistantPromptTextBox"))->placeholderText(),
              QStringLiteral("Ask assistant or use /read, /search, /replace, /run"));
    EXPECT_TRUE(window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"))->isReadOnly());
}

// The commands are on when they can act: nothing to build on the welcome page, a code
// document to build once one is open, stepping only while paused; the assistant's
// commands wait for a signed-in user.
TEST_F(MainWindowLayoutTest, CommandsAreOnWhenTheyCanAct) {
    MainWindow window;
    const char* const build[] = {"CheckSyntaxButton", "RunProgramButton", "DebugProgramButton"};
    const char* const paused[] = {"ContinueButton", "StepIntoButton", "StepOverButton", "StepOutButton",
                                  "StopProgramButton"};
    for (const char* name : build) EXPECT_FALSE(IsOn(window, name)) << name;
    for (const char* name : paused) EXPECT_FALSE(IsOn(window, name)) << name;
    for (const char* name : {"SaveFileMenuItem", "NewFileMenuItem", "OpenFileMenuItem", "PreferencesMenuItem"})
        EXPECT_TRUE(window.findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;

    const auto game = window.CreateDocumentTab(QStringLiteral("game.zb"), QStringLiteral("/tmp/game.zb"),
                                               QStringLiteral("Print 1\n"));
    window.findChild<QTabWidget*>(QStringLiteral("EditorTabControl"))->setCurrentWidget(game->Tab);
    for (const char* name : build) EXPECT_TRUE(IsOn(window, name)) << name;
    for (const char* name : paused) EXPECT_FALSE(IsOn(window, name)) << name;

    EXPECT_TRUE(IsOn(window, "AssistantSignInButton"));
    for (const char* name :
         {"AssistantSignOutButton", "AssistantClearButton", "AssistantUndoButton", "AssistantAcceptButton"})
        EXPECT_FALSE(IsOn(window, name)) << name;
}

TEST_F(MainWindowLayoutTest, ToolbarSidePanelAndWindowFrame) {
    MainWindow window;
    const QSize available = window.screen()->availableGeometry().size();
    EXPECT_EQ(window.size(), QSize(1400, 900).boundedTo(available));
    EXPECT_EQ(window.minimumSize(), QSize(1080, 720).boundedTo(available));
    // A 1280 x 800 screen holds the whole window, status bar included.
    EXPECT_EQ(MainWindow::FitToScreen(QSize(1400, 900), QSize(1280, 800)), QSize(1280, 800));
    EXPECT_EQ(MainWindow::FitToScreen(QSize(1080, 720), QSize(1280, 800)), QSize(1080, 720));
    EXPECT_EQ(MainWindow::FitToScreen(QSize(1400, 900), QSize()), QSize(1400, 900));

    QStringList fileButtons;
    for (QToolButton* b : window.findChild<QWidget*>(QStringLiteral("ToolbarBand"))->findChildren<QToolButton*>()) {
        if (b->objectName().isEmpty()) {
            fileButtons << b->toolTip();
            EXPECT_EQ(Classes(b), Strings({"toolbar-button", "icon-only"}));
        }
    }
    EXPECT_EQ(fileButtons, Strings({"New file", "Open file", "Save file"}));

    auto* lists = window.findChild<QListWidget*>(QStringLiteral("FuncsListBox"));
    auto* sideTabs = qobject_cast<QTabWidget*>(lists->parentWidget()->parentWidget());
    ASSERT_NE(sideTabs, nullptr);
    QStringList titles;
    for (int i = 0; i < sideTabs->count(); ++i) titles << sideTabs->tabText(i);
    EXPECT_EQ(titles, Strings({"Funcs", "Vars", "Types", "Labels", "AI"}));

    // Help dock column and its splitter are hidden; the side panel starts 380 wide.
    window.show();
    auto* columns = window.findChild<QSplitter*>(QStringLiteral("WorkingAreaSplitter"));
    ASSERT_NE(columns, nullptr);
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("HelpDockSplitter"))->isVisible());
    EXPECT_EQ(columns->sizes().first(), 0);
    EXPECT_EQ(columns->sizes().last(), 380);
}

TEST_F(MainWindowLayoutTest, EveryIconUsedIsEmbedded) {
    const char* kinds[] = {"FileDocumentOutline",
                           "FolderOpenOutline",
                           "ContentSaveOutline",
                           "ContentSaveEditOutline",
                           "ExitToApp",
                           "Undo",
                           "ContentCut",
                           "ContentCopy",
                           "ContentPaste",
                           "FormatIndentIncrease",
                           "CogOutline",
                           "CheckCircleOutline",
                           "PlayCircleOutline",
                           "BugOutline",
                           "DebugStepInto",
                           "DebugStepOver",
                           "DebugStepOut",
                           "StopCircleOutline",
                           "PaletteOutline",
                           "WeatherSunny",
                           "CoffeeOutline",
                           "CupOutline",
                           "WeatherNight",
                           "HomeOutline",
                           "InformationOutline",
                           "HelpCircleOutline",
                           "Tab",
                           "OpenInNew",
                           "MessageTextOutline",
                           "FunctionVariant",
                           "Variable",
                           "LabelOutline",
                           "RobotOutline",
                           "Send",
                           "Stop",
                           "TuneVariant",
                           "Logout",
                           "Broom",
                           "Check"};
    for (const char* kind : kinds) EXPECT_TRUE(HasMaterialIcon(QString::fromLatin1(kind))) << kind;
    EXPECT_EQ(MaterialIconResourcePath(QStringLiteral("DebugStepInto")), QStringLiteral(":/icons/debug-step-into.svg"));

    // Drawn in the asked colour on a transparent ground.
    const QImage image = RenderMaterialIcon(QStringLiteral("Check"), QSize(48, 48), QColor(0x12, 0x34, 0x56));
    int inked = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) {
                ++inked;
                EXPECT_EQ(c.rgb(), QColor(0x12, 0x34, 0x56).rgb());
            }
        }
    }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

}  // namespace
