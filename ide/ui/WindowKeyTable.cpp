/*
 * Matches a key press against an ordered table of window keys. Each row names a tab move or a
 * command, a key (the command's shortcut unless the row gives another) and a rule for the
 * modifiers. MatchWindowKey tries the rows in order and returns the first match.
 */
#include "WindowKeyTable.h"

namespace ZavikBasic::Ide {

namespace {

// Exactly: these modifiers and no others. ShiftHeld: Shift, whatever else is held.
// NoModifier: the bare key.
enum class Match { Exactly, ShiftHeld, NoModifier };

struct Row {
    WindowKeyMatch Target;
    Match How;
    std::optional<QKeyCombination> OtherKey;  // none: the command's own shortcut
};

constexpr WindowKeyMatch Command(WindowCommand command) { return {WindowKey::Command, command}; }

// Order matters where keys meet: bare F5 reaches Continue first, and Shift with F5 then reaches
// the Debug row that uses F5 as its second key.
const Row Rows[] = {
    {{WindowKey::PreviousTab}, Match::Exactly, QKeyCombination(PrimaryModifier | Qt::ShiftModifier, Qt::Key_Tab)},
    {{WindowKey::NextTab}, Match::Exactly, QKeyCombination(PrimaryModifier, Qt::Key_Tab)},
    {Command(WindowCommand::SaveFileAs), Match::Exactly, {}},
    {Command(WindowCommand::SaveFile), Match::Exactly, {}},
    {Command(WindowCommand::Continue), Match::NoModifier, {}},
    {Command(WindowCommand::DebugProgram), Match::ShiftHeld, QKeyCombination(Qt::Key_F5)},
    {Command(WindowCommand::StopProgram), Match::ShiftHeld, {}},
    {Command(WindowCommand::RunProgram), Match::Exactly, {}},
    {Command(WindowCommand::DebugProgram), Match::Exactly, {}},
    {Command(WindowCommand::StepInto), Match::NoModifier, {}},
    {Command(WindowCommand::StepOver), Match::NoModifier, {}},
    {Command(WindowCommand::StepOut), Match::ShiftHeld, {}},
};

QKeyCombination KeyOf(const Row& row) { return row.OtherKey ? *row.OtherKey : ShortcutOf(row.Target.Command); }

}  // namespace

std::optional<WindowKeyMatch> MatchWindowKey(int key, Qt::KeyboardModifiers modifiers) {
    // Only the four modifier keys count; the keypad flag says where a key is, not what is held.
    modifiers &= Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier;
    // Shift+Tab arrives as Backtab; read as Tab with Shift, Ctrl+Shift+Tab then matches the
    // PreviousTab row.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    for (const Row& row : Rows) {
        const QKeyCombination rowKey = KeyOf(row);
        if (rowKey.key() != key) continue;
        // With ShiftHeld, Ctrl+Shift+F11 still steps out; Exactly needs the modifiers to equal the
        // key's own.
        const bool matches = row.How == Match::Exactly     ? modifiers == rowKey.keyboardModifiers()
                             : row.How == Match::ShiftHeld ? modifiers.testFlag(Qt::ShiftModifier)
                                                           : modifiers == Qt::NoModifier;
        if (matches) return row.Target;
    }
    return std::nullopt;
}

}  // namespace ZavikBasic::Ide
