#pragma once
// How the analyses of open documents are scheduled: the pause after typing before one
// starts, the bookkeeping that keeps a stale result from being applied over a newer one,
// and how a diagnostic reads in the output pane.

#include "EditorDiagnostic.h"
#include "common/Cancellation.h"

#include <QString>
#include <optional>

namespace ZavikBasic::Ide {

inline constexpr int AnalysisDebounceMilliseconds = 120;
// Longer texts take longer to analyse, so typing in them waits a little longer.
inline constexpr int LongTextAnalysisDebounceMilliseconds = 220;
inline constexpr qsizetype LongestShortAnalysisText = 16383;

int GetAnalysisDebounceMilliseconds(const QString& text);

// The diagnostic with its location in front, unless its message already begins with it
// (syntax and semantic errors carry their location).
QString FormatDiagnosticForOutput(const EditorDiagnostic& diagnostic);

// One analysis request: its generation, and the token of a debounced request (an
// immediate one is never cancelled).
struct AnalysisTicket {
    qint32 Generation = 0;
    CancellationToken Token;
};

// The requests of one document. Each new request supersedes every earlier one: a result
// is applied only while its ticket is current.
class DocumentAnalysisRequests {
public:
    // Cancels the pending debounced request and starts a new one.
    AnalysisTicket QueueDebounced();
    // Cancels the pending debounced request and leaves none.
    AnalysisTicket BeginImmediate();
    // Not cancelled, and no request was made after it.
    bool IsCurrent(const AnalysisTicket& ticket) const;

    qint32 Generation() const { return m_generation; }
    bool HasPending() const { return m_pending.has_value(); }

private:
    void CancelPending();
    qint32 NextGeneration();

    qint32 m_generation = 0;
    std::optional<CancellationSource> m_pending;
};

}  // namespace ZavikBasic::Ide
