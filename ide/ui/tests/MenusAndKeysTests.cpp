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
#include <stdexcept>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// Builds a QStringList from UTF-8 literals, so expected rows can be written as plain C strings and
// accented items such as "&Frappé" compare equal to the menu text.
QStringList L(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromUtf8(item);
    return list;
}

// Both helpers find widgets by object name with findChild and use the result directly, so they
// rely on the window creating children with exactly these names.
class MenusAndKeysTest : public UiTest {
protected:
    QString Status(MainWindow& w) { return w.findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text(); }
    QTabWidget* Tabs(MainWindow& w) { return w.findChild<QTabWidget*>(QStringLiteral("EditorTabControl")); }
};

// "Menu: item [gesture]" per row, "(off)" when disabled; "-" for a separator.
QStringList MenuRows(QMenuBar* bar) {
    // Walks the bar's top-level actions in order, then each one's submenu items, so every
    // top-level action is expected to carry a menu. For example, an enabled Save item gives
    // "&File: &Save [Ctrl+S]" and a disabled Run item gives "&Program: &Run [Ctrl+R] (off)".
    QStringList rows;
    for (QAction* top : bar->actions()) {
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator()) {
                rows << top->text() + QStringLiteral(": -");
                continue;
            }
            // QKeySequence::toString defaults to the portable text format, so the gesture reads
            // "Ctrl+S" on every platform and an item without a shortcut gives an empty string.
            const QString gesture = item->shortcut().toString();
            rows << top->text() + QStringLiteral(": ") + item->text() +
                        (gesture.isEmpty() ? QString() : QStringLiteral(" [") + gesture + QLatin1Char(']')) +
                        (item->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
    }
    return rows;
}

// Comparing the whole list pins the order, the separators, the mnemonic ampersands and the enabled
// state at once. A freshly shown window is expected to have every Program item disabled and every
// other item enabled.
TEST_F(MenusAndKeysTest, TheWindowMenuBarHoldsEveryCommandWithItsGesture) {
    MainWindow window;
    // The window is shown so that the visibility checks on the two menu bars below are meaningful.
    window.show();
    EXPECT_EQ(MenuRows(window.menuBar()), L({
                                              "ZavikBasic IDE: About ZavikBasic IDE",
                                              "ZavikBasic IDE: -",
                                              "ZavikBasic IDE: Preferences... [Ctrl+,]",
                                              "ZavikBasic IDE: -",
                                              "ZavikBasic IDE: Quit ZavikBasic IDE [Ctrl+Q]",
                                              "&File: &New [Ctrl+N]",
                                              "&File: &Open... [Ctrl+O]",
                                              "&File: -",
                                              "&File: &Save [Ctrl+S]",
                                              "&File: Save &As... [Ctrl+Shift+S]",
                                              "&Edit: &Undo [Ctrl+Z]",
                                              "&Edit: Cu&t [Ctrl+X]",
                                              "&Edit: &Copy [Ctrl+C]",
                                              "&Edit: &Paste [Ctrl+V]",
                                              "&Edit: -",
                                              "&Edit: &Format Code [Ctrl+Shift+F]",
                                              "&Program: &Check Syntax (off)",
                                              "&Program: &Run [Ctrl+R] (off)",
                                              "&Program: &Debug [Ctrl+D] (off)",
                                              "&Program: -",
                                              "&Program: &Continue [F5] (off)",
                                              "&Program: Step &Into [F11] (off)",
                                              "&Program: Step &Over [F10] (off)",
                                              "&Program: Step O&ut [Shift+F11] (off)",
                                              "&Program: -",
                                              "&Program: &Stop [Shift+Esc] (off)",
                                              "&Theme: &Classic",
                                              "&Theme: &Latte",
                                              "&Theme: &Frappé",
                                              "&Theme: &Macchiato",
                                              "&Theme: &Mocha",
                                              "&Help: &Welcome",
                                          }));
    // The window's own menu bar is the visible one, while the child bar named MainMenuBar stays
    // hidden.
    EXPECT_TRUE(window.menuBar()->isVisible());
    EXPECT_FALSE(window.findChild<QMenuBar*>(QStringLiteral("MainMenuBar"))->isVisible());

    // The hidden in-window menu shows the same gestures, as text only.
    const std::pair<const char*, const char*> inWindow[] = {
        {"NewFileMenuItem", "Ctrl+N"},
        {"OpenFileMenuItem", "Ctrl+O"},
        {"SaveFileMenuItem", "Ctrl+S"},
        {"SaveFileAsMenuItem", "Ctrl+Shift+S"},
        {"UndoMenuItem", "Ctrl+Z"},
        {"CutMenuItem", "Ctrl+X"},
        {"CopyMenuItem", "Ctrl+C"},
        {"PasteMenuItem", "Ctrl+V"},
        {"FormatCodeMenuItem", "Ctrl+Shift+F"},
        {"PreferencesMenuItem", "Ctrl+,"},
    };
    // Each hidden item must exist, carry the same keys as its visible twin and use
    // Qt::WidgetShortcut. That context only fires while the hidden widget has focus, so it never
    // competes with the visible bar's window-wide shortcut, which Qt would otherwise treat as
    // ambiguous.
    for (const auto& [name, gesture] : inWindow) {
        const auto* item = window.findChild<QAction*>(QString::fromLatin1(name));
        // ASSERT_NE ends the test before a missing item is dereferenced, and the streamed name
        // says which object name was not found.
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->shortcut().toString(), QString::fromLatin1(gesture)) << name;
        EXPECT_EQ(item->shortcutContext(), Qt::WidgetShortcut) << name;
    }
}

TEST_F(MenusAndKeysTest, QuitClosesTheWindowAndThemeItemsSwitchTheFlavour) {
    MainWindow window;
    window.show();
    // Matches the exact item text, including its mnemonic ampersand, across every menu and returns
    // the first hit, or null when no item has that text.
    const auto item = [&](const char* text) {
        for (QAction* top : window.menuBar()->actions()) {
            for (QAction* a : top->menu()->actions()) {
                if (a->text() == QString::fromUtf8(text)) return a;
            }
        }
        return static_cast<QAction*>(nullptr);
    };
    // A theme item reports the switch in the status label, using the flavour name without its
    // ampersand.
    item("&Mocha")->trigger();
    EXPECT_EQ(Status(window), QStringLiteral("Theme changed to Mocha."));
    item("&Classic")->trigger();
    // Quit is checked through visibility alone: after the trigger the shown window must no longer
    // be visible.
    item("Quit ZavikBasic IDE")->trigger();
    EXPECT_FALSE(window.isVisible());
}

// MatchWindowKey is a pure function of key and modifiers, so no window is needed. Rows such as
// Ctrl+Shift+S giving SaveAs rather than Save, and Ctrl+Shift+Tab giving PreviousTab rather than
// NextTab, show that the more specific combination must win.
TEST(WindowKeyTableTest, RowsMatchInOrder) {
    using C = WindowKeyCommand;
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                                alt = Qt::AltModifier, meta = Qt::MetaModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        WindowKeyCommand command;
    };
    // Extra modifiers are handled differently per command. F5 with Shift stays Debug even with
    // Ctrl and Alt, and the keypad flag leaves F5 as RunOrContinue, but Ctrl+Alt+Tab, Ctrl+Alt+S,
    // Alt+F5 and Ctrl+F5 match nothing. Ctrl+Z maps to no window command.
    const Case cases[] = {
        {Qt::Key_Backtab, ctrl | shift, C::PreviousTab},  // how Shift+Tab arrives
        {Qt::Key_Tab, ctrl | shift, C::PreviousTab},
        {Qt::Key_Tab, ctrl, C::NextTab},
        {Qt::Key_Tab, none, C::None},
        {Qt::Key_Backtab, shift, C::None},
        {Qt::Key_Tab, ctrl | alt, C::None},
        {Qt::Key_S, ctrl | shift, C::SaveAs},
        {Qt::Key_S, ctrl, C::Save},
        {Qt::Key_S, meta, C::None},
        {Qt::Key_S, ctrl | alt, C::None},
        {Qt::Key_F5, none, C::RunOrContinue},
        {Qt::Key_F5, Qt::KeypadModifier, C::RunOrContinue},
        {Qt::Key_F5, shift, C::Debug},
        {Qt::Key_F5, shift | ctrl | alt, C::Debug},
        {Qt::Key_F5, alt, C::None},
        {Qt::Key_F5, ctrl, C::None},
        {Qt::Key_Escape, shift, C::Stop},
        {Qt::Key_Escape, none, C::None},
        {Qt::Key_R, ctrl, C::RunOrContinue},
        {Qt::Key_R, ctrl | shift, C::None},
        {Qt::Key_D, ctrl, C::Debug},
        {Qt::Key_F11, none, C::StepInto},
        {Qt::Key_F10, none, C::StepOver},
        {Qt::Key_F10, shift, C::None},
        {Qt::Key_F11, shift, C::StepOut},
        {Qt::Key_F11, ctrl, C::None},
        {Qt::Key_Z, ctrl, C::None},
    };
    // The failure message names the row as readable keys, for example "Ctrl+Shift+S", built from
    // the same modifiers and key.
    for (const Case& c : cases) {
        EXPECT_EQ(MatchWindowKey(c.key, c.modifiers), c.command)
            << QKeySequence(QKeyCombination(c.modifiers, Qt::Key(c.key))).toString().toStdString();
    }
}

// Tabs are ordered welcome, a, b, c: the help tab sits at index 0 and each CreateDocumentTab
// appends after it, giving the count of 4 asserted below.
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
    // Stepping forward from the last tab wraps to the help tab at index 0, and stepping back from
    // there wraps to the last tab.
    window.SelectAdjacentAttachedTab(+1);
    EXPECT_EQ(tabs->currentWidget(), welcome);
    window.SelectAdjacentAttachedTab(-1);
    EXPECT_EQ(tabs->currentWidget(), c->Tab);
    window.SelectAdjacentAttachedTab(-1);
    EXPECT_EQ(tabs->currentWidget(), b->Tab);

    // Through the keys, with focus in an editor: Ctrl+Tab and Ctrl+Shift+Tab (a Backtab).
    tabs->setCurrentWidget(a->Tab);
    // The key is sent to the editor widget itself, so the tab only changes if the window handles
    // Ctrl+Tab before the editor could insert a tab character.
    QTest::keyClick(a->Editor, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentWidget(), b->Tab);
    EXPECT_EQ(a->Editor->toPlainText(), QString());  // the editor never saw the Tab
    // Ctrl+Shift+Tab reaches the editor as Key_Backtab with both modifiers, which is the first row
    // of the key table.
    QTest::keyClick(b->Editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentWidget(), a->Tab);

    // Only a step of +1 or -1 is accepted; any other step throws std::out_of_range instead of
    // moving.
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

    // A .txt document holding the same messy text is left unchanged and reported like the welcome
    // tab, while the .zb document below is formatted.
    const auto notes = window.CreateDocumentTab(QStringLiteral("notes.txt"), QStringLiteral("/tmp/notes.txt"), messy);
    Tabs(window)->setCurrentWidget(notes->Tab);
    window.FormatCode_Click();
    EXPECT_EQ(Status(window), QStringLiteral("No code document to format."));
    EXPECT_EQ(notes->Editor->toPlainText(), messy);

    const auto code = window.CreateDocumentTab(QStringLiteral("game.zb"), QStringLiteral("/tmp/game.zb"), messy);
    Tabs(window)->setCurrentWidget(code->Tab);
    // The caret is put at the end of the text, offset 23 (9 + 6 + 8). Formatting adds four spaces,
    // so the end becomes 27. Keeping the old offset 23 would put the caret after "End " in the
    // middle of the last line, so the caret is expected to move with its line.
    QTextCursor caret = code->Editor->textCursor();
    caret.setPosition(int(messy.size()));
    code->Editor->setTextCursor(caret);
    window.FormatCode_Click();
    EXPECT_EQ(Status(window), QStringLiteral("Code formatted."));
    EXPECT_EQ(code->Editor->toPlainText(), tidy);
    EXPECT_EQ(code->Editor->textCursor().position(), int(tidy.size()));  // still on the last line

    // The undo count is recorded so that the second format, which finds nothing to change, can be
    // shown to leave the document's undo stack alone.
    const int undoSteps = code->Editor->document()->availableUndoSteps();
    window.FormatCode_Click();
    EXPECT_EQ(Status(window), QStringLiteral("Code is already formatted."));
    EXPECT_EQ(code->Editor->document()->availableUndoSteps(), undoSteps);  // no edit

    window.Undo_Click();  // the format was one step
    EXPECT_EQ(code->Editor->toPlainText(), messy);
    EXPECT_EQ(Status(window), QStringLiteral("Undo."));
}

// With only the welcome tab open, Undo and Cut have no editor to act on, yet they still write
// their status message.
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
    // The window is activated and the test waits until it is active, because focusWidget and key
    // delivery only follow the active window.
    MainWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("opened.zb"));
    QFile file(path);
    // A real file on disk is needed so that the open case goes through OpenFilesAsync with a path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Print 1\n");
    file.close();

    // The window's focus child takes the keys whenever the window is active.
    const auto focused = [&window] {
        // True only when a document is current and its editor is the window's focus widget; with
        // no current document the check is false.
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
             // The Edit menu is found through its top-level text, mnemonic included.
             for (QAction* top : window.menuBar()->actions())
                 if (top->text() == QStringLiteral("&Edit")) edit = top->menu();
             ASSERT_NE(edit, nullptr);
             // Making the Edit menu's action active opens that menu as a click on the bar would,
             // and the wait makes sure it is up before Escape is sent.
             window.menuBar()->setActiveAction(edit->menuAction());
             ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
             QTest::keyClick(edit, Qt::Key_Escape);
             QTest::qWait(20);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus is cleared before every case, so focus can only come back to the editor through
        // that case's action.
        if (QWidget* focus = window.focusWidget()) focus->clearFocus();
        c.action();
        EXPECT_TRUE(QTest::qWaitFor(focused, 1000));
    }
}
