#pragma once
// The window-level keys, seen before the focused editor: tab cycling, save, run, debug,
// stepping and stop. Rows are tried in order; the first that matches wins. The primary
// modifier is Ctrl.

#include <Qt>

namespace ZavikBasic::Ide {

enum class WindowKeyCommand {
    None,
    PreviousTab,
    NextTab,
    SaveAs,
    Save,
    RunOrContinue,  // continue when a debug session is paused, else run
    Debug,
    Stop,
    StepInto,
    StepOver,
    StepOut,
};

inline constexpr Qt::KeyboardModifier PrimaryModifier = Qt::ControlModifier;

// Shift+Tab arrives as Backtab, and is treated as Tab with Shift.
WindowKeyCommand MatchWindowKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace ZavikBasic::Ide
