#pragma once
// The heights of the editor pane's two lower rows (the splitter and the messages pane),
// and how collapsing and restoring the messages pane changes them.

#include <optional>

namespace ZavikBasic::Ide {

struct MessagesPaneRows {
    double SplitterHeight = 6;
    std::optional<double> PaneHeight = 180;  // none: automatic (the pane's header alone)
    double PaneMinHeight = 80;
    friend bool operator==(const MessagesPaneRows&, const MessagesPaneRows&) = default;
};

constexpr double MessagesPaneMinHeight = 80;
constexpr double MessagesPaneDefaultHeight = 180;

// Collapsing keeps a pane height of at least 80 as the restore height.
void CollapseMessagesPane(MessagesPaneRows& rows, std::optional<double>& restoreHeight);

// Restoring gives the row back the restore height (180 when none of at least 80 is kept).
void RestoreMessagesPane(MessagesPaneRows& rows, std::optional<double>& restoreHeight);

}  // namespace ZavikBasic::Ide
