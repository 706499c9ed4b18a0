// The window's menus and their gestures, the window key table, tab cycling and the Edit
// commands.
#include "ide/ui/CodeEditor.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/WindowKeyTable.h"
#include "UiTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>
#include <stdexcept>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// A one-line program in the folder; its path.
QString WriteSource(const QTemporaryDir& folder, const char* name) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("Print 1\n") != 8) throw std::runtime_error(name);
    return path;
}

class MenusAndKeysTest : public UiTest {
protected:
    QString Status(MainWindow& w) { return w.findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text(); }
    QTabWidget* Tabs(MainWindow& w) { return w.findChild<QTabWidget*>(QStringLiteral("EditorTabControl")); }
};

// The window's one action of every command.
std::vector<QAction*> CommandActions(MainWindow& w) {
    std::vector<QAction*> actions;
    for (const WindowCommandDefinition& definition : WindowCommandDefinitions())
        actions.push_back(w.CommandAction(definition.Command));
    return actions;
}

// Every command is one action, placed once in the one menu bar: the menus show the same
// action the toolbar and the program state switch on and off.
TEST_F(MenusAndKeysTest, EveryCommandIsOneActionInTheOneMenuBar) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.findChildren<QMenuBar*>().size(), 1);
    EXPECT_TRUE(window.menuBar()->isVisible());
    std::map<QAction*, int> placed;
    for (QAction* top : window.menuBar()->actions())
        for (QAction* item : top->menu()->actions())
            if (!item->isSeparator()) ++placed[item];
    for (QAction* action : CommandActions(window)) {
        SCOPED_TRACE(action->objectName().toStdString());
        EXPECT_EQ(placed[action], 1);
        EXPECT_FALSE(action->text().isEmpty());
        EXPECT_EQ(window.findChildren<QAction*>(action->objectName()).size(), 1);
    }
    EXPECT_EQ(placed.size(), WindowCommandCount);  // nothing else in the menus
}

// A key does one thing: no command has two shortcuts, no two commands share one, and a
// window key that is a command's shortcut runs that command.
TEST_F(MenusAndKeysTest, EveryShortcutBelongsToOneCommand) {
    MainWindow window;
    std::map<QString, QString> owners;
    for (QAction* action : CommandActions(window)) {
        SCOPED_TRACE(action->objectName().toStdString());
        ASSERT_LE(action->shortcuts().size(), 1);
        if (action->shortcut().isEmpty()) continue;
        const QString key = action->shortcut().toString();
        EXPECT_TRUE(owners.emplace(key, action->objectName()).second)
            << key.toStdString() << " also on " << owners[key].toStdString();
        const QKeyCombination combination = action->shortcut()[0];
        const std::optional<WindowKeyMatch> match = MatchWindowKey(combination.key(), combination.keyboardModifiers());
        if (match) {
            ASSERT_EQ(match->Kind, WindowKey::Command);
            EXPECT_EQ(window.CommandAction(match->Command), action);
        }
    }
    // The commands everybody expects a key for have one.
    for (const WindowCommand command :
         {WindowCommand::NewFile, WindowCommand::OpenFile, WindowCommand::SaveFile, WindowCommand::RunProgram,
          WindowCommand::DebugProgram, WindowCommand::StopProgram, WindowCommand::Quit})
        EXPECT_FALSE(window.CommandAction(command)->shortcut().isEmpty()) << DefinitionOf(command).Name;
}

// The toolbar's buttons show their command's action: what the action says and whether
// it is on, and a click runs the command.
TEST_F(MenusAndKeysTest, ToolbarButtonsFollowTheirCommands) {
    MainWindow window;
    window.show();
    const QList<QToolButton*> buttons =
        window.findChild<QWidget*>(QStringLiteral("ToolbarBand"))->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 11);
    const std::vector<QAction*> actions = CommandActions(window);
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->toolTip().toStdString());
        ASSERT_NE(std::find(actions.begin(), actions.end(), button->defaultAction()), actions.end());
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->isEnabled(), button->defaultAction()->isEnabled());
    }
    QAction* stepInto = window.CommandAction(WindowCommand::StepInto);
    auto* stepIntoButton = window.findChild<QToolButton*>(QStringLiteral("StepIntoButton"));
    ASSERT_EQ(stepIntoButton->defaultAction(), stepInto);
    stepInto->setEnabled(true);
    EXPECT_TRUE(stepIntoButton->isEnabled());
    EXPECT_FALSE(stepIntoButton->icon().isNull());  // the button keeps its own tinted icon
    stepInto->setEnabled(false);
    EXPECT_FALSE(stepIntoButton->isEnabled());

    const qsizetype tabs = window.findChild<QTabWidget*>(QStringLiteral("EditorTabControl"))->count();
    buttons.first()->click();  // New file
    EXPECT_EQ(window.findChild<QTabWidget*>(QStringLiteral("EditorTabControl"))->count(), tabs + 1);
}

TEST_F(MenusAndKeysTest, QuitClosesTheWindowAndThemeItemsSwitchTheFlavour) {
    MainWindow window;
    window.show();
    const auto item = [&](const char* text) {
        for (QAction* top : window.menuBar()->actions()) {
            for (QAction* a : top->menu()->actions()) {
                if (a->text() == QString::fromUtf8(text)) return a;
            }
        }
        return static_cast<QAction*>(nullptr);
    };
    item("&Mocha")->trigger();
    EXPECT_EQ(Status(window), QStringLiteral("Theme changed to Mocha."));
    item("&Classic")->trigger();
    item("Quit ZavikBasic IDE")->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST(WindowKeyTableTest, RowsMatchInOrder) {
    using C = WindowCommand;
    const std::optional<WindowKeyMatch> None, PreviousTab = WindowKeyMatch{WindowKey::PreviousTab},
                                              NextTab = WindowKeyMatch{WindowKey::NextTab};
    const auto command = [](WindowCommand c) {
        return std::optional<WindowKeyMatch>(WindowKeyMatch{WindowKey::Command, c});
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                                alt = Qt::AltModifier, meta = Qt::MetaModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<WindowKeyMatch> match;
    };
    const Case cases[] = {
        {Qt::Key_Backtab, ctrl | shift, PreviousTab},  // how Shift+Tab arrives
        {Qt::Key_Tab, ctrl | shift, PreviousTab},
        {Qt::Key_Tab, ctrl, NextTab},
        {Qt::Key_Tab, none, None},
        {Qt::Key_Backtab, shift, None},
        {Qt::Key_Tab, ctrl | alt, None},
        {Qt::Key_S, ctrl | shift, command(C::SaveFileAs)},
        {Qt::Key_S, ctrl, command(C::SaveFile)},
        {Qt::Key_S, meta, None},
        {Qt::Key_S, ctrl | alt, None},
        {Qt::Key_F5, none, command(C::Continue)},
        {Qt::Key_F5, Qt::KeypadModifier, command(C::Continue)},
        {Qt::Key_F5, shift, command(C::DebugProgram)},
        {Qt::Key_F5, shift | ctrl | alt, command(C::DebugProgram)},
        {Qt::Key_F5, alt, None},
        {Qt::Key_F5, ctrl, None},
        {Qt::Key_Escape, shift, command(C::StopProgram)},
        {Qt::Key_Escape, none, None},
        {Qt::Key_R, ctrl, command(C::RunProgram)},
        {Qt::Key_R, ctrl | shift, None},
        {Qt::Key_D, ctrl, command(C::DebugProgram)},
        {Qt::Key_F11, none, command(C::StepInto)},
        {Qt::Key_F10, none, command(C::StepOver)},
        {Qt::Key_F10, shift, None},
        {Qt::Key_F11, shift, command(C::StepOut)},
        {Qt::Key_F11, ctrl, None},
        {Qt::Key_Z, ctrl, None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchWindowKey(c.key, c.modifiers), c.match)
            << QKeySequence(QKeyCombination(c.modifiers, Qt::Key(c.key))).toString().toStdString();
    }
}

TEST_F(MenusAndKeysTest, TabCyclingWrapsOverDocumentsAndHelpTabs) {
    MainWindow window;
    window.show();
    QTabWidget* tabs = Tabs(window);
    const auto a = window.CreateDocumentTab(QStringLiteral("a.zb"), QString(), QString());
    const auto b = window.CreateDocumentTab(QStringLiteral("b.zb"), QString(), QString());
    const auto c = window.CreateDocumentTab(QStringLiteral("c.zb"), QString(), QString());
    QWidget* welcome = tabs->widget(0);  // the help tab comes first
    ASSERT_EQ(tabs->count(), 4);

    tabs->setCurrentWidget(c->Tab);
    window.SelectAdjacentAttachedTab(+1);
    EXPECT_EQ(tabs->currentWidget(), welcome);
    window.SelectAdjacentAttachedTab(-1);
    EXPECT_EQ(tabs->currentWidget(), c->Tab);
    window.SelectAdjacentAttachedTab(-1);
    EXPECT_EQ(tabs->currentWidget(), b->Tab);

    // Through the keys, with focus in an editor: Ctrl+Tab and Ctrl+Shift+Tab (a Backtab).
    tabs->setCurrentWidget(a->Tab);
    QTest::keyClick(a->Editor, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentWidget(), b->Tab);
    EXPECT_EQ(a->Editor->toPlainText(), QString());  // the editor never saw the Tab
    QTest::keyClick(b->Editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentWidget(), a->Tab);

    EXPECT_THROW(window.SelectAdjacentAttachedTab(0), std::out_of_range);
    EXPECT_THROW(window.SelectAdjacentAttachedTab(2), std::out_of_range);
}

TEST_F(MenusAndKeysTest, FormatCodeReportsWhatItDid) {
    TestApp().UpdatePreferences(UserPreferences{});  // four spaces, whatever an earlier test chose
    MainWindow window;
    const QString messy = QStringLiteral("Sub Go()\nx = 1\nEnd Sub\n");
    const QString tidy = QStringLiteral("Sub Go()\n    x = 1\nEnd Sub\n");

    window.FormatCode_Click();  // the welcome tab is shown
    EXPECT_EQ(Status(window), QStringLiteral("No code document to format."));

    const auto notes = window.CreateDocumentTab(QStringLiteral("notes.txt"), QStringLiteral("/tmp/notes.txt"), messy);
    Tabs(window)->setCurrentWidget(notes->Tab);
    window.FormatCode_Click();
    EXPECT_EQ(Status(window), QStringLiteral("No code document to format."));
    EXPECT_EQ(notes->Editor->toPlainText(), messy);

    const auto code = window.CreateDocumentTab(QStringLiteral("game.zb"), QStringLiteral("/tmp/game.zb"), messy);
    Tabs(window)->setCurrentWidget(code->Tab);
    QTextCursor caret = code->Editor->textCursor();
    caret.setPosition(int(messy.size()));
    code->Editor->setTextCursor(caret);
    window.FormatCode_Click();
    EXPECT_EQ(Status(window), QStringLiteral("Code formatted."));
    EXPECT_EQ(code->Editor->toPlainText(), tidy);
    EXPECT_EQ(code->Editor->textCursor().position(), int(tidy.size()));  // still on the last line

    const int undoSteps = code->Editor->document()->availableUndoSteps();
    window.FormatCode_Click();
    EXPECT_EQ(Status(window), QStringLiteral("Code is already formatted."));
    EXPECT_EQ(code->Editor->document()->availableUndoSteps(), undoSteps);  // no edit

    window.Undo_Click();  // the format was one step
    EXPECT_EQ(code->Editor->toPlainText(), messy);
    EXPECT_EQ(Status(window), QStringLiteral("Undo."));
}

TEST_F(MenusAndKeysTest, UndoAndCutWithoutADocumentOnlySetTheStatus) {
    MainWindow window;  // the welcome tab is shown
    window.Undo_Click();
    EXPECT_EQ(Status(window), QStringLiteral("Undo."));
    window.Cut_Click();
    EXPECT_EQ(Status(window), QStringLiteral("Cut."));
}

}  // namespace

// The keys go to the editor of the document just opened or created, and back to the
// current editor when a menu closes without a command; nothing had the focus before.
TEST_F(MenusAndKeysTest, TheKeyboardFocusGoesToTheCurrentEditor) {
    MainWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTemporaryDir folder;
    const QString path = WriteSource(folder, "opened.zb");

    // The window's focus child takes the keys whenever the window is active.
    const auto focused = [&window] {
        const auto document = window.GetCurrentDocument();
        return document && window.focusWidget() == document->Editor;
    };
    const struct {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"open (command line, hand-over)",
         [&] {
             QFuture<void> opened = window.OpenFilesAsync({path});
             ASSERT_TRUE(QTest::qWaitFor([&] { return opened.isFinished(); }));
         }},
        {"new document", [&] { window.NewFile_Click(); }},
        {"menu closed with Escape",
         [&] {
             QMenu* edit = nullptr;
             for (QAction* top : window.menuBar()->actions())
                 if (top->text() == QStringLiteral("&Edit")) edit = top->menu();
             ASSERT_NE(edit, nullptr);
             window.menuBar()->setActiveAction(edit->menuAction());
             ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
             QTest::keyClick(edit, Qt::Key_Escape);
             QTest::qWait(20);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (QWidget* focus = window.focusWidget()) focus->clearFocus();
        c.action();
        EXPECT_TRUE(QTest::qWaitFor(focused, 1000));
    }
}

// A window key runs the command whose key it is, seen before the editor: Ctrl+S saves
// the current document instead of typing into it.
TEST_F(MenusAndKeysTest, TheSaveKeyRunsTheSaveCommand) {
    MainWindow window;
    window.show();
    QTemporaryDir folder;
    const QString path = WriteSource(folder, "saved.zb");
    QFuture<void> opened = window.OpenFilesAsync({path});
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.isFinished(); }));
    const auto document = window.GetCurrentDocument();
    ASSERT_TRUE(document && document->Editor);
    document->Editor->setPlainText(QStringLiteral("Print 2\n"));

    QTest::keyClick(document->Editor, Qt::Key_S, Qt::ControlModifier);
    const auto saved = [&] {
        QFile reread(path);
        return reread.open(QIODevice::ReadOnly) && reread.readAll() == "Print 2\n";
    };
    EXPECT_TRUE(QTest::qWaitFor(saved, 2000));
    EXPECT_EQ(document->Editor->toPlainText(), QStringLiteral("Print 2\n"));  // no "s" typed
}
