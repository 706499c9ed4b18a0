#pragma once
// Feeds the output pane: the running program's lines from their queue at most once a frame
// and in bounded batches, the window's own entries after the program's lines that came
// before them (at once, unless more than a frame's batch waits), all within the pane's
// bounded history.

#include "OutputPaneText.h"
#include "ide/debug/ProgramOutput.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QPlainTextEdit;

namespace ZavikBasic::Ide {

class OutputPaneFeed {
public:
    static constexpr std::chrono::milliseconds FrameInterval{16};
    // What one frame adds to the pane at most; the rest waits for the next frames.
    static constexpr qsizetype MaxLinesPerFrame = 1000;
    static constexpr qsizetype MaxCharactersPerFrame = 100000;

    // `appended` runs after text was added (the window scrolls the pane to its end).
    OutputPaneFeed(QPlainTextEdit* pane, std::function<void()> appended);

    // Where a running program's lines go.
    const std::shared_ptr<ProgramOutputQueue>& Queue() const { return m_queue; }
    // Lines arrived in the empty queue: they are shown at the next frame.
    void ProgramOutputAvailable();

    void Append(const QString& entry);
    // Shows every waiting line now.
    void Flush();
    // Empties the pane and forgets the waiting lines.
    void Clear();

private:
    void ApplyFrame();
    void Apply(qsizetype maxLines, qsizetype maxCharacters);

    QPlainTextEdit* m_pane;
    std::function<void()> m_appended;
    std::shared_ptr<ProgramOutputQueue> m_queue = std::make_shared<ProgramOutputQueue>();
    OutputPaneHistory m_history{ProgramOutputLimits::MaxLines, ProgramOutputLimits::MaxCharacters};
    QTimer m_frame;
};

}  // namespace ZavikBasic::Ide
