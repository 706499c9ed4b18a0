/*
 * Switches the messages pane rows between collapsed and shown, carrying the height to come back to
 * in restoreHeight, which the caller keeps between the calls.
 */
#include "MessagesPaneRows.h"

namespace ZavikBasic::Ide {

void CollapseMessagesPane(MessagesPaneRows& rows, std::optional<double>& restoreHeight) {
    // An automatic or too-small height is not remembered, so an earlier kept height survives
    // repeated collapses.
    if (rows.PaneHeight && *rows.PaneHeight >= MessagesPaneMinHeight) restoreHeight = rows.PaneHeight;
    rows.PaneMinHeight = 0;
    rows.PaneHeight.reset();
    rows.SplitterHeight = 0;
}

void RestoreMessagesPane(MessagesPaneRows& rows, std::optional<double>& restoreHeight) {
    if (!restoreHeight || *restoreHeight < MessagesPaneMinHeight) restoreHeight = MessagesPaneDefaultHeight;
    rows.PaneMinHeight = MessagesPaneMinHeight;
    rows.PaneHeight = restoreHeight;
    rows.SplitterHeight = 6;
}

}  // namespace ZavikBasic::Ide
