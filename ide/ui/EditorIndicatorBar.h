#pragma once
// The column left of an editor: breakpoint dots, the paused line's arrow and the error,
// label and jump marks of the latest analysis, row by row with the text. A left click on a
// row asks for that line's breakpoint to be toggled.

#include "ide/editor/EditorAnalysis.h"
#include "ide/editor/EditorRowGeometry.h"
#include "ide/editor/IndicatorMarks.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>

namespace ZavikBasic::Ide {

class CodeEditor;

class EditorIndicatorBar : public QWidget {
public:
    explicit EditorIndicatorBar(CodeEditor* editor, QWidget* parent = nullptr);

    // Raised with the 1-based line of a left click.
    std::function<void(qint32)> BreakpointToggled;

    void UpdateAnalysis(const EditorAnalysis& analysis, const QString& fileName);
    void UpdateDebugState(const std::set<qint32>& breakpoints, std::optional<qint32> executionLine);

    const IndicatorState& State() const { return m_state; }
    double ColumnWidth() const;
    QSize sizeHint() const override;
    // The line of the row at y of the bar; the caret's line below the last row.
    qint32 GetLineNumberFromPoint(double y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The editor's text rows in the bar's coordinates.
    std::vector<VisualRow> Rows() const;
    void UpdateWidth();

    CodeEditor* m_editor;
    IndicatorState m_state;
};

}  // namespace ZavikBasic::Ide
