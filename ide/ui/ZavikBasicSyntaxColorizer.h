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

    // Re-colours only when the analysis changes the routine kinds or the local names.
    void UpdateAnalysis(const EditorAnalysis& analysis);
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

    CodeEditor* m_editor;
    EditorAnalysisNames m_names;
};

}  // namespace ZavikBasic::Ide
