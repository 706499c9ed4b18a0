// The main window's named controls as built: kind, style classes, initial state, texts.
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

struct Control {
    const char* name;
    const char* kind;  // the Qt class it is (or derives from)
    QStringList classes;
    bool enabled;
    bool shown;  // not hidden as built
    const char* text;
    const char* toolTip;
};

TEST_F(MainWindowLayoutTest, EveryNamedControlHasItsKindClassesStateAndTexts) {
    MainWindow window;
    const QString tb = QStringLiteral("toolbar-button"), io = QStringLiteral("icon-only"),
                  seg = QStringLiteral("bar-segment");
    const QStringList none, toggle{QStringLiteral("panel-toggle-button")}, lists{QStringLiteral("funcs-list")},
        panel{QStringLiteral("shell-panel")};
    const Control controls[] = {
        {"EditorTabControl", "QTabWidget", {QStringLiteral("shell-tabs")}, true, true, "", ""},
        {"EditorPaneGrid", "QWidget", none, true, true, "", ""},
        {"HelpDockBorder", "QFrame", panel, true, false, "", ""},
        {"HelpDockTitleTextBlock", "QLabel", none, true, true, "Help", ""},
        {"HelpDockContentHost", "QWidget", none, true, true, "", ""},
        {"HelpDockReturnToTabButton", "QPushButton", toggle, true, true, "", "Move help viewer back to tab"},
        {"HelpDockDetachButton", "QPushButton", toggle, true, true, "", "Detach help viewer"},
        {"HelpDockCloseButton", "QPushButton", toggle, true, true, "×", "Close docked help viewer"},
        {"OutputTextBox", "QPlainTextEdit", {QStringLiteral("output-pane")}, true, true, nullptr, ""},
        {"FuncsListBox", "QListWidget", lists, true, true, "", ""},
        {"VarsListBox", "QListWidget", lists, true, true, "", ""},
        {"TypesListBox", "QListWidget", lists, true, true, "", ""},
        {"LabelsListBox", "QListWidget", lists, true, true, "", ""},
        {"StatusTextBlock", "QLabel", none, true, true, "Welcome page opened.", ""},
        {"ParameterHintTextBlock", "QLabel", none, true, true, "", ""},
        {"CaretPositionTextBlock", "QLabel", none, true, true, "", ""},
        {"DocumentStateTextBlock", "QLabel", none, true, true, "Welcome", ""},
        {"InsertModeTextBlock", "QLabel", none, true, true, "INS", ""},
        {"CheckSyntaxButton",
         "QPushButton",
         {tb, io, seg, QStringLiteral("first"), QStringLiteral("check-button")},
         false,
         true,
         "",
         "Check syntax"},
        {"RunProgramButton",
         "QPushButton",
         {tb, io, seg, QStringLiteral("middle"), QStringLiteral("run-button")},
         false,
         true,
         "",
         "Run (F5)"},
        {"DebugProgramButton",
         "QPushButton",
         {tb, seg, QStringLiteral("last"), QStringLiteral("run-button")},
         false,
         true,
         "Debug",
         "Debug (Shift+F5)"},
        {"StopProgramButton",
         "QPushButton",
         {tb, seg, QStringLiteral("last"), QStringLiteral("run-stop-segment")},
         false,
         false,
         "Stop",
         "Stop (Shift+Esc)"},
        {"ContinueButton", "QPushButton", {tb, io, seg, QStringLiteral("first")}, false, true, "", "Continue"},
        {"StepIntoButton", "QPushButton", {tb, io, seg, QStringLiteral("middle")}, false, true, "", "Step Into"},
        {"StepOverButton", "QPushButton", {tb, io, seg, QStringLiteral("middle")}, false, true, "", "Step Over"},
        {"StepOutButton", "QPushButton", {tb, io, seg, QStringLiteral("last")}, false, true, "", "Step Out"},
        {"MessagesGridSplitter", "QWidget", none, true, true, "", ""},
        {"MessagesToggleButton", "QPushButton", toggle, true, true, "▾", "Collapse messages"},
        {"AssistantUnauthorizedPanel", "QWidget", none, true, true, "", ""},
        {"AssistantAuthorizedPanel", "QWidget", none, true, false, "", ""},
        {"AssistantSignInButton", "QPushButton", none, true, true, "Authorize", ""},
        {"AssistantAuthorizationInfoLabel", "QLabel", none, true, true, "", ""},
        {"AssistantAuthCodeLabel", "QLabel", none, true, true, "", ""},
        {"AssistantTranscriptScrollViewer", "QScrollArea", none, true, true, "", ""},
        {"AssistantTranscriptPanel", "QWidget", none, true, true, "", ""},
        {"AssistantPromptTextBox", "QPlainTextEdit", none, true, true, "", ""},
        {"AssistantSendButton", "QPushButton", none, true, true, "", "Send"},
        {"AssistantStopButton", "QPushButton", none, true, false, "", "Stop request"},
        {"AssistantModelMenuButton", "QPushButton", none, true, true, "", "Assistant options"},
        {"AssistantSignOutButton", "QPushButton", none, false, true, "", "Sign out"},  // nobody is signed in
        {"AssistantClearButton", "QPushButton", none, false, true, "", "Clear conversation"},
        {"AssistantUndoButton", "QPushButton", none, false, true, "", "Undo last agent changes"},
        {"AssistantAcceptButton", "QPushButton", none, false, true, "", "Accept agent changes"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        const QList<QWidget*> found = window.findChildren<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_EQ(found.size(), 1);
        QWidget* w = found.first();
        // A tab page is hidden while another tab is selected: bring its tab forward.
        for (QWidget* page = w; page->parentWidget(); page = page->parentWidget()) {
            if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) stack->setCurrentWidget(page);
        }
        EXPECT_TRUE(w->inherits(c.kind)) << w->metaObject()->className();
        EXPECT_EQ(Classes(w), c.classes);
        EXPECT_EQ(w->isEnabled(), c.enabled);
        EXPECT_EQ(!w->isHidden(), c.shown);
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.toolTip));
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        if (auto* button = qobject_cast<QPushButton*>(w)) text = button->text();
        if (c.text) EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(window.findChild<QPlainTextEdit*>(QStringLiteral("AssistantPromptTextBox"))->placeholderText(),
              QStringLiteral("Ask assistant or use /read, /search, /replace, /run"));
    EXPECT_TRUE(window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"))->isReadOnly());
}

TEST_F(MainWindowLayoutTest, MenuItemsHaveTheirTextsGesturesAndState) {
    MainWindow window;
    struct Item {
        const char* name;
        const char* text;
        const char* gesture;
        bool enabled;
    };
    const Item items[] = {
        {"NewFileMenuItem", "&New", "Ctrl+N", true},
        {"OpenFileMenuItem", "&Open...", "Ctrl+O", true},
        {"SaveFileMenuItem", "&Save", "Ctrl+S", true},
        {"SaveFileAsMenuItem", "Save &As...", "Ctrl+Shift+S", true},
        {"UndoMenuItem", "&Undo", "Ctrl+Z", true},
        {"CutMenuItem", "Cu&t", "Ctrl+X", true},
        {"CopyMenuItem", "&Copy", "Ctrl+C", true},
        {"PasteMenuItem", "&Paste", "Ctrl+V", true},
        {"FormatCodeMenuItem", "&Format Code", "Ctrl+Shift+F", true},
        {"PreferencesMenuItem", "&Preferences...", "Ctrl+,", true},
        {"CheckSyntaxMenuItem", "&Check Syntax", "", false},
        {"RunProgramMenuItem", "&Run", "F5", false},
        {"DebugProgramMenuItem", "&Debug", "Shift+F5", false},
        {"ContinueMenuItem", "&Continue", "F5", false},
        {"StepIntoMenuItem", "Step &Into", "F11", false},
        {"StepOverMenuItem", "Step &Over", "F10", false},
        {"StepOutMenuItem", "Step O&ut", "Shift+F11", false},
        {"StopProgramMenuItem", "&Stop", "Shift+Esc", false},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        auto* action = window.findChild<QAction*>(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(item.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.gesture)));
        EXPECT_EQ(action->isEnabled(), item.enabled);
    }

    // The in-window bar is hidden; the window's own menu bar (its menus are tested with the
    // menu commands) takes its place.
    auto* inWindow = window.findChild<QMenuBar*>(QStringLiteral("MainMenuBar"));
    ASSERT_NE(inWindow, nullptr);
    EXPECT_TRUE(inWindow->isHidden());
    EXPECT_NE(window.menuBar(), inWindow);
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
    for (QPushButton* b : window.findChild<QWidget*>(QStringLiteral("ToolbarBand"))->findChildren<QPushButton*>()) {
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
