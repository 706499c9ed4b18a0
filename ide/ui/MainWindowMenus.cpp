// The window's menu bar (standing in for the platform's application menu), the shortcut
// texts of the in-window menu, the window key handler and tab cycling.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "MaterialIcon.h"
#include "WindowKeyTable.h"
#include "ide/shell/CatppuccinThemeFlavor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTabWidget>
#include <stdexcept>

namespace ZavikBasic::Ide {

namespace {

// A gesture given with Control uses the primary modifier instead.
QKeySequence CreateShortcutGesture(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Control is swapped for PrimaryModifier, and any other modifiers are kept; for example,
    // Ctrl+Shift+S becomes PrimaryModifier+Shift+S. A gesture without Control, such as Shift+F11,
    // stays as given.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        modifiers &= ~Qt::KeyboardModifiers(Qt::ControlModifier);
        modifiers |= PrimaryModifier;
    }
    return QKeySequence(QKeyCombination(modifiers, key));
}

QMenu* AddNativeMenu(QMenuBar* bar, const char* header) {
    // A null bar throws std::invalid_argument instead of being dereferenced; the header text is
    // read as UTF-8.
    if (!bar) throw std::invalid_argument("menu");
    return bar->addMenu(QString::fromUtf8(header));
}

}  // namespace

// Sets the shortcut texts on the hidden in-window menu bar's actions, each found by its object
// name.
void MainWindow::ApplyMainMenuShortcutGestures() {
    struct Row {
        const char* item;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Every row pairs an item's object name with its key and modifiers; Control in a row goes
    // through CreateShortcutGesture like any other gesture.
    const Row rows[] = {
        {"NewFileMenuItem", Qt::Key_N, Qt::ControlModifier},
        {"OpenFileMenuItem", Qt::Key_O, Qt::ControlModifier},
        {"SaveFileMenuItem", Qt::Key_S, Qt::ControlModifier},
        {"SaveFileAsMenuItem", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
        {"UndoMenuItem", Qt::Key_Z, Qt::ControlModifier},
        {"CutMenuItem", Qt::Key_X, Qt::ControlModifier},
        {"CopyMenuItem", Qt::Key_C, Qt::ControlModifier},
        {"PasteMenuItem", Qt::Key_V, Qt::ControlModifier},
        {"FormatCodeMenuItem", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier},
        {"PreferencesMenuItem", Qt::Key_Comma, Qt::ControlModifier},
    };
    for (const Row& row : rows) {
        // A name with no matching action is skipped silently.
        if (auto* item = m_mainMenuBar->findChild<QAction*>(QString::fromLatin1(row.item))) {
            item->setShortcut(CreateShortcutGesture(row.key, row.modifiers));
        }
    }
    // The hidden bar only shows its gestures: the window's menu bar and the key handler act
    // on the keys, and a second live copy would make every shortcut ambiguous.
    for (QAction* item : m_mainMenuBar->findChildren<QAction*>()) item->setShortcutContext(Qt::WidgetShortcut);
}

// Builds the window's own menu bar in the window (native menu bar off), with five menus plus a
// first menu named after the application.
void MainWindow::ConfigureMacSystemMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("NativeMenuBar"));
    bar->setNativeMenuBar(false);
    const auto add = [this](QMenu* menu, const char* header, std::function<void()> action,
                            std::optional<QKeySequence> gesture = std::nullopt) {
        // A null menu throws. Every item's command runs through RunUiGuardedAsync, and a gesture
        // is set only when one is given.
        if (!menu) throw std::invalid_argument("menu");
        QAction* item = menu->addAction(QString::fromUtf8(header));
        if (gesture) item->setShortcut(*gesture);
        connect(item, &QAction::triggered, this, [this, action] { RunUiGuardedAsync(action); });
        return item;
    };
    // handler turns a member function pointer into a callable that runs it on this window.
    const auto handler = [this](Handler h) { return std::function<void()>([this, h] { (this->*h)(); }); };
    const auto gesture = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return std::optional<QKeySequence>(CreateShortcutGesture(key, modifiers));
    };
    // Each theme item applies its own flavor when triggered.
    const auto theme = [this](CatppuccinThemeFlavor flavor) {
        return std::function<void()>([this, flavor] { ApplyThemeFlavor(flavor); });
    };

    QMenu* app = AddNativeMenu(bar, "ZavikBasic IDE");
    add(app, "About ZavikBasic IDE", handler(&MainWindow::About_Click));
    app->addSeparator();
    add(app, "Preferences...", handler(&MainWindow::Preferences_Click), gesture(Qt::Key_Comma, Qt::ControlModifier));
    app->addSeparator();
    // Quitting closes the window, which asks once about unsaved documents like its close button.
    add(
        app, "Quit ZavikBasic IDE", [this] { close(); }, gesture(Qt::Key_Q, Qt::ControlModifier));

    QMenu* file = AddNativeMenu(bar, "&File");
    add(file, "&New", handler(&MainWindow::NewFile_Click), gesture(Qt::Key_N, Qt::ControlModifier));
    add(file, "&Open...", handler(&MainWindow::OpenFile_Click), gesture(Qt::Key_O, Qt::ControlModifier));
    file->addSeparator();
    add(file, "&Save", handler(&MainWindow::SaveFile_Click), gesture(Qt::Key_S, Qt::ControlModifier));
    add(file, "Save &As...", handler(&MainWindow::SaveFileAs_Click),
        gesture(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));

    QMenu* edit = AddNativeMenu(bar, "&Edit");
    QAction* undo = add(edit, "&Undo", handler(&MainWindow::Undo_Click), gesture(Qt::Key_Z, Qt::ControlModifier));
    QAction* cut = add(edit, "Cu&t", handler(&MainWindow::Cut_Click), gesture(Qt::Key_X, Qt::ControlModifier));
    add(edit, "&Copy", handler(&MainWindow::Copy_Click), gesture(Qt::Key_C, Qt::ControlModifier));
    QAction* paste = add(edit, "&Paste", handler(&MainWindow::Paste_Click), gesture(Qt::Key_V, Qt::ControlModifier));
    edit->addSeparator();
    QAction* format = add(edit, "&Format Code", handler(&MainWindow::FormatCode_Click),
                          gesture(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));
    // These four editing items are kept in a member; Copy is not among them.
    m_nativeEditingItems = {undo, cut, paste, format};

    QMenu* program = AddNativeMenu(bar, "&Program");
    // Check Syntax gets no gesture.
    m_nativeCheckSyntaxItem = add(program, "&Check Syntax", handler(&MainWindow::CheckSyntax_Click));
    m_nativeRunItem =
        add(program, "&Run", handler(&MainWindow::RunProgram_Click), gesture(Qt::Key_R, Qt::ControlModifier));
    m_nativeDebugItem =
        add(program, "&Debug", handler(&MainWindow::DebugProgram_Click), gesture(Qt::Key_D, Qt::ControlModifier));
    program->addSeparator();
    // The debugger items use bare function keys, with Shift only for Step Out and Stop. Since none
    // of them has Control, no modifier is swapped.
    m_nativeContinueItem = add(program, "&Continue", handler(&MainWindow::Continue_Click), gesture(Qt::Key_F5));
    m_nativeStepIntoItem = add(program, "Step &Into", handler(&MainWindow::StepInto_Click), gesture(Qt::Key_F11));
    m_nativeStepOverItem = add(program, "Step &Over", handler(&MainWindow::StepOver_Click), gesture(Qt::Key_F10));
    m_nativeStepOutItem =
        add(program, "Step O&ut", handler(&MainWindow::StepOut_Click), gesture(Qt::Key_F11, Qt::ShiftModifier));
    program->addSeparator();
    m_nativeStopItem =
        add(program, "&Stop", handler(&MainWindow::StopProgram_Click), gesture(Qt::Key_Escape, Qt::ShiftModifier));

    QMenu* themes = AddNativeMenu(bar, "&Theme");
    add(themes, "&Classic", theme(CatppuccinThemeFlavor::Classic));
    add(themes, "&Latte", theme(CatppuccinThemeFlavor::Latte));
    add(themes, "&Frappé", theme(CatppuccinThemeFlavor::Frappe));
    add(themes, "&Macchiato", theme(CatppuccinThemeFlavor::Macchiato));
    add(themes, "&Mocha", theme(CatppuccinThemeFlavor::Mocha));

    QMenu* help = AddNativeMenu(bar, "&Help");
    add(help, "&Welcome", [this] { OpenWelcomePage(); });

    // Until the program-command state runs, the items start as their in-window twins do.
    const std::pair<QAction*, const char*> twins[] = {
        {m_nativeCheckSyntaxItem, "CheckSyntaxMenuItem"}, {m_nativeRunItem, "RunProgramMenuItem"},
        {m_nativeDebugItem, "DebugProgramMenuItem"},      {m_nativeContinueItem, "ContinueMenuItem"},
        {m_nativeStepIntoItem, "StepIntoMenuItem"},       {m_nativeStepOverItem, "StepOverMenuItem"},
        {m_nativeStepOutItem, "StepOutMenuItem"},         {m_nativeStopItem, "StopProgramMenuItem"},
    };
    for (const auto& [item, twin] : twins) {
        // An item whose twin is not found keeps its default enabled state.
        if (const auto* inWindow = m_mainMenuBar->findChild<QAction*>(QString::fromLatin1(twin)))
            item->setEnabled(inWindow->isEnabled());
    }
    // Hiding the in-window bar leaves this menu bar as the only one shown.
    m_mainMenuBar->setVisible(false);

    // A menu closed without a command (Escape) leaves the menu bar holding the keys, or
    // nothing at all after a start: they go back to the current document's editor.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        // aboutToHide fires before the menu has gone and focus has settled. The zero-delay timer
        // moves the check to a later pass of the event loop, after a triggered command has had its
        // chance to move focus.
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, [this] { ReturnFocusToEditorAfterMenu(); }); });
    }
}

void MainWindow::ReturnFocusToEditorAfterMenu() {
    const QWidget* focus = focusWidget();
    // A visible widget other than the window itself or the menu bar keeps its focus. Otherwise,
    // with no focus at all or focus left on the window or menu bar, focus goes to the current
    // document's editor, if it has one.
    if (focus && focus != this && focus != menuBar() && focus->isVisible()) return;  // a command took it
    if (const auto document = GetCurrentDocument(); document && document->Editor)
        document->Editor->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key presses and shortcut overrides are handled here; every other event goes to the base
    // filter.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys aimed at widgets of other windows, or at objects that are not widgets, go to the base
    // filter too.
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A key missing from the window key table returns false, so normal delivery goes on.
    if (MatchWindowKey(key->key(), key->modifiers()) == WindowKeyCommand::None) return false;
    // Accepting the shortcut override makes Qt deliver the key as a plain key press instead of
    // triggering a menu shortcut. That following key press then reaches MainWindow_KeyDown below.
    if (type == QEvent::ShortcutOverride) {
        key->accept();  // the key press comes to this handler rather than to a menu shortcut
        return true;
    }
    MainWindow_KeyDown(key->key(), key->modifiers());
    return true;
}

bool MainWindow::MainWindow_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // The key is matched against the window key table again. Only None returns false; every other
    // command returns true after its handler runs.
    switch (MatchWindowKey(key, modifiers)) {
    case WindowKeyCommand::None: return false;
    case WindowKeyCommand::PreviousTab: SelectAdjacentAttachedTab(-1); break;
    case WindowKeyCommand::NextTab: SelectAdjacentAttachedTab(+1); break;
    case WindowKeyCommand::SaveAs: RunHandler(&MainWindow::SaveFileAs_Click); break;
    case WindowKeyCommand::Save: RunHandler(&MainWindow::SaveFile_Click); break;
    // The same key continues a paused debug session and otherwise runs the program.
    case WindowKeyCommand::RunOrContinue:
        RunHandler(IsDebugSessionPaused() ? &MainWindow::Continue_Click : &MainWindow::RunProgram_Click);
        break;
    case WindowKeyCommand::Debug: RunHandler(&MainWindow::DebugProgram_Click); break;
    case WindowKeyCommand::Stop: RunHandler(&MainWindow::StopProgram_Click); break;
    case WindowKeyCommand::StepInto: RunHandler(&MainWindow::StepInto_Click); break;
    case WindowKeyCommand::StepOver: RunHandler(&MainWindow::StepOver_Click); break;
    case WindowKeyCommand::StepOut: RunHandler(&MainWindow::StepOut_Click); break;
    }
    return true;
}

void MainWindow::SelectAdjacentAttachedTab(int direction) {
    // Any direction other than -1 or +1 throws std::out_of_range.
    if (direction != -1 && direction != 1) throw std::out_of_range("direction");
    std::vector<QWidget*> tabs;
    // Only tabs that belong to a document or a help tab take part; any other page in the tab
    // control is skipped.
    for (int i = 0; i < m_editorTabControl->count(); ++i) {
        QWidget* tab = m_editorTabControl->widget(i);
        if (FindDocumentByTab(tab) || FindHelpTabByTab(tab)) tabs.push_back(tab);
    }
    if (tabs.empty()) return;
    const auto selected = std::find(tabs.begin(), tabs.end(), m_editorTabControl->currentWidget());
    const int count = int(tabs.size());
    int next;
    // When the current page is not one of those tabs, forward goes to the first tab and back goes
    // to the last.
    if (selected == tabs.end()) {
        next = direction > 0 ? 0 : count - 1;
    } else {
        // Adding count keeps the index from going negative before the modulo, so it wraps. With 3
        // tabs at index 0 and direction -1, (0-1+3)%3 gives 2; at index 2 with +1, it gives 0.
        next = (int(selected - tabs.begin()) + direction + count) % count;
    }
    m_editorTabControl->setCurrentWidget(tabs[size_t(next)]);
}

}  // namespace ZavikBasic::Ide
