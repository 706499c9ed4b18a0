#pragma once
// Colours an editor's lines as the text layout builds them: the lexical classes of each
// line, and the routines and locals of the document's latest analysis. A line's colours
// depend on whether the line above ends inside a block comment, kept as the block state.
//
// Lines near the view are coloured at once; lines far from it wait: they get only their block
// state and a mark, and are coloured when they come near the view or by a sweep that runs in
// 2 ms slices when the UI thread has nothing else to do. An analysis that changes routine
// names makes the lines that mention one wait too, found by the same sweep (a program that
// stops parsing loses every routine at once). So opening or re-analysing a long document
// costs the lines on screen, not the whole text.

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

    // Re-colours only when the analysis changes the routine kinds or the local names, and
    // then only the lines that mention a changed name: those near the view at once, the rest
    // by the sweep, so typing never waits for a whole document.
    void UpdateAnalysis(const EditorAnalysis& analysis);
    // Colours every line still waiting for its colours (tests; the sweep runs on its own).
    void ColourWaitingLines();
    // True while some lines wait for colours or are still to be checked for a changed name.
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
    // Marked, or not yet reached by the sweep and mentioning a changed name.
    bool IsWaitingForColours(const QTextBlock& block) const;
    void ColourWaitingLinesNearView();
    // Colours the waiting lines of the block range [first, last].
    void ColourWaitingLinesBetween(int first, int last);
    void ScheduleSweep();
    // Colours waiting lines from the sweep's position for a few milliseconds, then posts the rest.
    void ContinueSweep();

    CodeEditor* m_editor;
    EditorAnalysisNames m_names;
    EditorNameSet m_staleNames;      // changed names whose lines the sweep has not all reached
    int m_sweepLine = 0;             // 0-based line the sweep looks at next
    bool m_colourEveryLine = false;  // while waiting lines are coloured
    bool m_sweepScheduled = false;
};

}  // namespace ZavikBasic::Ide
