#pragma once
// Colours an editor's lines as the text layout builds them: the lexical classes of each
// line, and the routines and locals of the document's latest analysis. A line's colours
// depend on whether the line above ends inside a block comment, kept as the block state.

#include "ide/editor/EditorAnalysis.h"
#include "ide/editor/SyntaxColorization.h"

#include <QColor>
#include <QSyntaxHighlighter>
#include <array>

namespace ZavikBasic::Ide {

class CodeEditor;

class ZavikBasicSyntaxColorizer : public QSyntaxHighlighter {
public:
    explicit ZavikBasicSyntaxColorizer(CodeEditor* editor);

    // Re-colours only when the analysis changes the routine kinds or the local names, and
    // then only the lines that mention a changed name: the lines shown at once, the rest in
    // short slices at background priority, so typing never waits for a whole document.
    void UpdateAnalysis(const EditorAnalysis& analysis);
    // True while some lines are still to be checked against the changed names.
    bool IsRecolouring() const { return !m_staleNames.empty(); }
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
    void RecolourShownLines();
    // Checks lines from the sweep's position for a few milliseconds, then posts the rest.
    void ContinueRecolouring();
    void PostRecolouring();
    void RecolourIfStale(const QTextBlock& block);

    CodeEditor* m_editor;
    EditorAnalysisNames m_names;
    EditorNameSet m_staleNames;  // changed names whose lines the sweep has not all reached
    int m_sweepLine = 0;         // 0-based line the sweep checks next
    bool m_isSweepPosted = false;
};

}  // namespace ZavikBasic::Ide
