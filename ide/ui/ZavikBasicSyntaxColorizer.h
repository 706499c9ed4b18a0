#pragma once
// Colours an editor's lines as the text layout builds them: the lexical classes of each
// line, and the routines and locals of the document's latest analysis. A line's colours
// depend on whether the line above ends inside a block comment, kept as the block state.
//
// Lines near the view are coloured at once; lines far from it get only their block state and
// a mark, and are coloured when they come near the view or, a batch at a time, when the UI
// thread has nothing else to do. So opening or re-analysing a long document costs the lines
// on screen, not the whole text.

#include "ide/editor/EditorAnalysis.h"
#include "ide/editor/SyntaxColorization.h"

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <array>

namespace ZavikBasic::Ide {

class CodeEditor;

class ZavikBasicSyntaxColorizer : public QSyntaxHighlighter {
public:
    explicit ZavikBasicSyntaxColorizer(CodeEditor* editor);

    // Re-colours only when the analysis changes the routine kinds or the local names.
    void UpdateAnalysis(const EditorAnalysis& analysis);
    // Colours every line still waiting for its colours (tests; a batch runs on its own).
    void ColourWaitingLines();
    bool HasWaitingLines() const;
    // Re-reads the shared colours of every colorizer.
    static void RefreshThemeResources();
    void RefreshTheme();

    // The shared colour of kinds Comment to UserRoutine; black for any other.
    static QColor GetBrush(SyntaxKind kind);
    const EditorAnalysisNames& Names() const { return m_names; }

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat SyntaxFormat(SyntaxKind kind) const;
    bool IsNearView(int blockNumber) const;
    void MarkWaiting(QTextBlock block);
    void ColourWaitingLinesNearView();
    // Colours waiting lines from blockNumber on, up to limit lines; the next line to look at.
    int ColourWaitingLinesFrom(int blockNumber, int limit);
    void ScheduleWaitingBatch();

    CodeEditor* m_editor;
    EditorAnalysisNames m_names;
    bool m_colourEveryLine = false;  // while waiting lines are coloured
    bool m_batchScheduled = false;
    int m_nextWaitingLine = 0;
};

}  // namespace ZavikBasic::Ide
