/*
 * Chooses the typing pause before an analysis, formats a diagnostic for the output pane, and keeps
 * the generation count of one document's analysis requests. Each request advances the generation,
 * so only the newest ticket still matches; a debounced request also owns a cancellation source
 * that the next request cancels.
 */
#include "AnalysisScheduling.h"

namespace ZavikBasic::Ide {

int GetAnalysisDebounceMilliseconds(const QString& text) {
    // A text of 16383 characters still waits 120 ms; one of 16384 waits 220 ms.
    return text.size() > LongestShortAnalysisText ? LongTextAnalysisDebounceMilliseconds : AnalysisDebounceMilliseconds;
}

QString FormatDiagnosticForOutput(const EditorDiagnostic& diagnostic) {
    if (diagnostic.FileName.trimmed().isEmpty()) return diagnostic.Message;
    const QString prefix =
        QStringLiteral("%1:%2:%3:").arg(diagnostic.FileName).arg(diagnostic.LineNumber).arg(diagnostic.ColumnNumber);
    // The comparison ignores case, so a message whose location prefix differs only in case is not
    // prefixed a second time.
    if (diagnostic.Message.startsWith(prefix, Qt::CaseInsensitive)) return diagnostic.Message;
    return prefix + u' ' + diagnostic.Message;
}

AnalysisTicket DocumentAnalysisRequests::QueueDebounced() {
    const qint32 generation = NextGeneration();
    CancelPending();
    // The ticket's token comes from this fresh source, so the next request's CancelPending marks
    // this ticket cancelled.
    m_pending.emplace();
    return {generation, m_pending->Token()};
}

AnalysisTicket DocumentAnalysisRequests::BeginImmediate() {
    CancelPending();
    // The ticket gets a default token that no pending source controls, so only a newer generation
    // can make it stale.
    return {NextGeneration(), CancellationToken()};
}

bool DocumentAnalysisRequests::IsCurrent(const AnalysisTicket& ticket) const {
    // Both checks are needed: the next request cancels a debounced ticket, while an immediate
    // ticket goes stale only through the generation.
    return !ticket.Token.IsCancellationRequested() && ticket.Generation == m_generation;
}

void DocumentAnalysisRequests::CancelPending() {
    if (!m_pending) return;
    m_pending->Cancel();
    m_pending.reset();
}

qint32 DocumentAnalysisRequests::NextGeneration() {
    m_generation = qint32(quint32(m_generation) + 1u);  // only compared for equality: wrapping is harmless
    return m_generation;
}

}  // namespace ZavikBasic::Ide
