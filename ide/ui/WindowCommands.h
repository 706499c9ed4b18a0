#pragma once
// The window's commands, each defined once: its name, text, shortcut, icon and tool tip.
// The window makes one QAction of each and places it in the menu bar and the toolbar;
// the window key table refers to the commands rather than repeating their keys.

#include <QKeyCombination>
#include <array>
#include <cstddef>
#include <span>

class QAction;
class QObject;

namespace ZavikBasic::Ide {

enum class WindowCommand {
    NewFile,
    OpenFile,
    SaveFile,
    SaveFileAs,
    Undo,
    Cut,
    Copy,
    Paste,
    FormatCode,
    Preferences,
    CheckSyntax,
    RunProgram,
    DebugProgram,
    Continue,
    StepInto,
    StepOver,
    StepOut,
    StopProgram,
    ClassicTheme,
    LatteTheme,
    FrappeTheme,
    MacchiatoTheme,
    MochaTheme,
    Welcome,
    About,
    Quit,
};
inline constexpr std::size_t WindowCommandCount = std::size_t(WindowCommand::Quit) + 1;

struct WindowCommandDefinition {
    WindowCommand Command;
    const char* Name;      // the action's object name
    const char* Text;      // the menu text, with its mnemonic
    const char* Shortcut;  // portable text ("Ctrl+S"; Ctrl is the primary modifier); "" for none
    const char* Icon;      // a Material icon kind, drawn by the toolbar
    const char* ToolTip;   // the toolbar's tool tip; "" when the command has no button
};

// Every command, in the order of the enumeration.
std::span<const WindowCommandDefinition> WindowCommandDefinitions();
const WindowCommandDefinition& DefinitionOf(WindowCommand command);
// The command's shortcut as one key with its modifiers (no shortcut: an empty combination).
QKeyCombination ShortcutOf(WindowCommand command);

// One action per command, children of the owner; their triggers are connected by the owner.
class WindowCommandActions {
public:
    explicit WindowCommandActions(QObject* owner);
    QAction* operator[](WindowCommand command) const { return m_actions[std::size_t(command)]; }

private:
    std::array<QAction*, WindowCommandCount> m_actions{};
};

}  // namespace ZavikBasic::Ide
