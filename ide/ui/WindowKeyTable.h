#pragma once
// The window-level keys, seen before the focused editor: tab cycling, save, run, debug,
// stepping and stop. A row names a command and takes its key from the command's own
// shortcut, or gives the command a second key; rows are tried in order and the first that
// matches wins. The primary modifier is Ctrl.

#include "WindowCommands.h"

#include <Qt>
#include <optional>

namespace ZavikBasic::Ide {

enum class WindowKey {
    PreviousTab,
    NextTab,
    Command,  // the window command named by the row
};

struct WindowKeyMatch {
    WindowKey Kind = WindowKey::Command;
    WindowCommand Command = WindowCommand::NewFile;  // for Kind == Command
    friend bool operator==(const WindowKeyMatch&, const WindowKeyMatch&) = default;
};

inline constexpr Qt::KeyboardModifier PrimaryModifier = Qt::ControlModifier;

// Shift+Tab arrives as Backtab, and is treated as Tab with Shift. Run and Continue keys
// run, or continue when a debug session is paused: the window decides.
std::optional<WindowKeyMatch> MatchWindowKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace ZavikBasic::Ide
