/*
 * Moves program lines from a shared queue into the pane on a single-shot 16 ms timer, taking a
 * bounded batch per tick and restarting while lines remain. Window entries flush the waiting lines
 * first, so they land after earlier program output. Every addition goes through the bounded
 * history, then the appended callback.
 */
#include "OutputPaneFeed.h"

#include <QPlainTextEdit>

#include <limits>

namespace ZavikBasic::Ide {

OutputPaneFeed::OutputPaneFeed(QPlainTextEdit* pane, std::function<void()> appended)
    : m_pane(pane), m_appended(std::move(appended)) {
    m_frame.setSingleShot(true);
    m_frame.setInterval(FrameInterval);
    // With the pane as the connection's context, timeouts are no longer delivered once the pane is
    // destroyed.
    QObject::connect(&m_frame, &QTimer::timeout, m_pane, [this] { ApplyFrame(); });
}

void OutputPaneFeed::ProgramOutputAvailable() {
    if (!m_frame.isActive()) m_frame.start();
}

void OutputPaneFeed::Append(const QString& entry) {
    if (m_queue->WaitingLines() > MaxLinesPerFrame) {
        // A flood waits: the entry takes its turn behind it rather than holding up the window.
        m_queue->AddEntry(entry);
        ProgramOutputAvailable();
        return;
    }
    Flush();
    m_history.Append(*m_pane->document(), entry);
    if (m_appended) m_appended();
}

void OutputPaneFeed::Flush() {
    m_frame.stop();
    Apply(std::numeric_limits<qsizetype>::max(), std::numeric_limits<qsizetype>::max());
}

void OutputPaneFeed::Clear() {
    m_frame.stop();
    m_queue->Clear();
    m_pane->clear();
}

void OutputPaneFeed::ApplyFrame() {
    Apply(MaxLinesPerFrame, MaxCharactersPerFrame);
    if (!m_queue->IsEmpty()) m_frame.start();
}

void OutputPaneFeed::Apply(qsizetype maxLines, qsizetype maxCharacters) {
    ProgramOutputQueue::Batch batch = m_queue->Take(maxLines, maxCharacters);
    // When nothing was taken or dropped, the callback is skipped, so the pane does not scroll for
    // nothing.
    if (batch.Lines.isEmpty() && batch.DroppedLines == 0) return;
    m_history.AppendLines(*m_pane->document(), batch.Lines, batch.DroppedLines);
    if (m_appended) m_appended();
}

}  // namespace ZavikBasic::Ide
