/*
 * Back and forward navigation for a viewer's history, with one helper that moves the shown page
 * between the two stacks.
 */
#include "HelpHistory.h"

namespace ZavikBasic::Ide {

namespace {

// Step pushes the shown page onto `to` and pops from `from`, but leaves Uri unchanged for the
// caller to set. When `from` is empty nothing moves.
std::optional<HelpNavigationState> Step(HelpViewerHistory& history, std::vector<HelpNavigationState>& from,
                                        std::vector<HelpNavigationState>& to) {
    if (from.empty()) return std::nullopt;
    to.push_back({history.Uri, history.ScrollOffset});
    HelpNavigationState target = std::move(from.back());
    from.pop_back();
    return target;
}

}  // namespace

void HelpViewerHistory::RecordCurrent() {
    // A blank address is never recorded, so the first page leaves no empty back step.
    if (Uri.trimmed().isEmpty()) return;
    BackStack.push_back({Uri, ScrollOffset});
    ForwardStack.clear();
}

std::optional<HelpNavigationState> HelpViewerHistory::TakeBack() { return Step(*this, BackStack, ForwardStack); }

std::optional<HelpNavigationState> HelpViewerHistory::TakeForward() { return Step(*this, ForwardStack, BackStack); }

}  // namespace ZavikBasic::Ide
