// The window's commands as actions, the menu bar that holds them, the window key handler
// and tab cycling.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "WindowKeyTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTabWidget>
#include <stdexcept>

namespace ZavikBasic::Ide {

namespace {

using Click = void (MainWindow::*)();

// What each command does; the window key table and the actions run the same handler.
Click HandlerOf(WindowCommand command) {
    using C = WindowCommand;
    switch (command) {
    case C::NewFile: return &MainWindow::NewFile_Click;
    case C::OpenFile: return &MainWindow::OpenFile_Click;
    case C::SaveFile: return &MainWindow::SaveFile_Click;
    case C::SaveFileAs: return &MainWindow::SaveFileAs_Click;
    case C::Undo: return &MainWindow::Undo_Click;
    case C::Cut: return &MainWindow::Cut_Click;
    case C::Copy: return &MainWindow::Copy_Click;
    case C::Paste: return &MainWindow::Paste_Click;
    case C::FormatCode: return &MainWindow::FormatCode_Click;
    case C::Preferences: return &MainWindow::Preferences_Click;
    case C::CheckSyntax: return &MainWindow::CheckSyntax_Click;
    case C::RunProgram: return &MainWindow::RunProgram_Click;
    case C::DebugProgram: return &MainWindow::DebugProgram_Click;
    case C::Continue: return &MainWindow::Continue_Click;
    case C::StepInto: return &MainWindow::StepInto_Click;
    case C::StepOver: return &MainWindow::StepOver_Click;
    case C::StepOut: return &MainWindow::StepOut_Click;
    case C::StopProgram: return &MainWindow::StopProgram_Click;
    case C::ClassicTheme: return &MainWindow::ClassicTheme_Click;
    case C::LatteTheme: return &MainWindow::LatteTheme_Click;
    case C::FrappeTheme: return &MainWindow::FrappeTheme_Click;
    case C::MacchiatoTheme: return &MainWindow::MacchiatoTheme_Click;
    case C::MochaTheme: return &MainWindow::MochaTheme_Click;
    case C::Welcome: return &MainWindow::Welcome_Click;
    case C::About: return &MainWindow::About_Click;
    case C::Quit: return &MainWindow::Exit_Click;  // closing asks once about unsaved documents
    }
    throw std::out_of_range("command");
}

}  // namespace

void MainWindow::CreateCommandActions() {
    m_commands = std::make_unique<WindowCommandActions>(this);
    for (const WindowCommandDefinition& definition : WindowCommandDefinitions()) {
        connect((*m_commands)[definition.Command], &QAction::triggered, this,
                [this, handler = HandlerOf(definition.Command)] { RunHandler(handler); });
    }
}

QAction* MainWindow::CommandAction(WindowCommand command) const { return (*m_commands)[command]; }

void MainWindow::BuildMenuBar() {
    using C = WindowCommand;
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    bar->setNativeMenuBar(false);
    // Each menu's commands in order; a missing command is a separator.
    const auto addMenu = [this, bar](const char* title, std::initializer_list<std::optional<C>> items) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(title));
        for (const std::optional<C>& item : items) {
            if (item)
                menu->addAction(CommandAction(*item));
            else
                menu->addSeparator();
        }
    };
    const std::nullopt_t separator = std::nullopt;
    addMenu("ZavikBasic IDE", {C::About, separator, C::Preferences, separator, C::Quit});
    addMenu("&File", {C::NewFile, C::OpenFile, separator, C::SaveFile, C::SaveFileAs});
    addMenu("&Edit", {C::Undo, C::Cut, C::Copy, C::Paste, separator, C::FormatCode});
    addMenu("&Program", {C::CheckSyntax, C::RunProgram, C::DebugProgram, separator, C::Continue, C::StepInto,
                         C::StepOver, C::StepOut, separator, C::StopProgram});
    addMenu("&Theme", {C::ClassicTheme, C::LatteTheme, C::FrappeTheme, C::MacchiatoTheme, C::MochaTheme});
    addMenu("&Help", {C::Welcome});

    // A menu closed without a command (Escape) leaves the menu bar holding the keys, or
    // nothing at all after a start: they go back to the current document's editor.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, [this] { ReturnFocusToEditorAfterMenu(); }); });
    }
}

void MainWindow::ReturnFocusToEditorAfterMenu() {
    const QWidget* focus = focusWidget();
    if (focus && focus != this && focus != menuBar() && focus->isVisible()) return;  // a command took it
    if (const auto document = GetCurrentDocument(); document && document->Editor)
        document->Editor->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!MatchWindowKey(key->key(), key->modifiers())) return false;
    if (type == QEvent::ShortcutOverride) {
        key->accept();  // the key press comes to this handler rather than to a menu shortcut
        return true;
    }
    MainWindow_KeyDown(key->key(), key->modifiers());
    return true;
}

bool MainWindow::MainWindow_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const std::optional<WindowKeyMatch> match = MatchWindowKey(key, modifiers);
    if (!match) return false;
    switch (match->Kind) {
    case WindowKey::PreviousTab: SelectAdjacentAttachedTab(-1); break;
    case WindowKey::NextTab: SelectAdjacentAttachedTab(+1); break;
    case WindowKey::Command:
        // The keys of Run and Continue continue a paused program and run otherwise. A key
        // runs its handler even when the command's item is off: the handler says why not.
        if (match->Command == WindowCommand::RunProgram || match->Command == WindowCommand::Continue)
            RunHandler(IsDebugSessionPaused() ? &MainWindow::Continue_Click : &MainWindow::RunProgram_Click);
        else
            RunHandler(HandlerOf(match->Command));
        break;
    }
    return true;
}

void MainWindow::SelectAdjacentAttachedTab(int direction) {
    if (direction != -1 && direction != 1) throw std::out_of_range("direction");
    std::vector<QWidget*> tabs;
    for (int i = 0; i < m_editorTabControl->count(); ++i) {
        QWidget* tab = m_editorTabControl->widget(i);
        if (FindDocumentByTab(tab) || FindHelpTabByTab(tab)) tabs.push_back(tab);
    }
    if (tabs.empty()) return;
    const auto selected = std::find(tabs.begin(), tabs.end(), m_editorTabControl->currentWidget());
    const int count = int(tabs.size());
    int next;
    if (selected == tabs.end()) {
        next = direction > 0 ? 0 : count - 1;
    } else {
        next = (int(selected - tabs.begin()) + direction + count) % count;
    }
    m_editorTabControl->setCurrentWidget(tabs[size_t(next)]);
}

}  // namespace ZavikBasic::Ide
