#pragma once
// A help viewer's place and history: the page shown with its scroll position, and the
// pages to go back and forward to. Tabs, the docked viewer and the detached window each
// keep one, and a page moved between them takes its history along.

#include <QString>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

struct HelpNavigationState {
    QString Uri;
    double ScrollOffset = 0;
    bool operator==(const HelpNavigationState&) const = default;
};

struct HelpViewerHistory {
    QString Uri;
    double ScrollOffset = 0;
    std::vector<HelpNavigationState> BackStack;     // last: the most recent
    std::vector<HelpNavigationState> ForwardStack;  // last: the next

    // True when the address is the one shown (ignoring case).
    bool Shows(const QString& uri) const { return Uri.compare(uri, Qt::CaseInsensitive) == 0; }
    // Before a new page: the page shown goes onto the back stack and forward is cleared.
    void RecordCurrent();
    // The page to go back to (the current one goes onto the forward stack), or none.
    std::optional<HelpNavigationState> TakeBack();
    std::optional<HelpNavigationState> TakeForward();
    // The offset a navigation starts with: the given one when above 0, else 0.
    void StartAt(std::optional<double> scrollOffset) {
        ScrollOffset = scrollOffset && *scrollOffset > 0 ? *scrollOffset : 0;
    }
};

// Runs a navigation; when loading its page fails, the history is left as it was, so a
// failed link adds no step to go back to.
template <typename Step>
void KeepHistoryOnFailure(HelpViewerHistory& history, Step&& step) {
    const HelpViewerHistory saved = history;
    try {
        step();
    } catch (...) {
        history = saved;
        throw;
    }
}

}  // namespace ZavikBasic::Ide
