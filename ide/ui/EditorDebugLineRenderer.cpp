/*
 * Keeps a set of breakpoint lines and an optional paused line, both limited to line numbers of 1
 * and up, and on each paint fills a full-width tint under every visible row whose line matches
 * either one. Edits that add or remove lines shift both values through the shared shifting
 * helpers, so the tints stay on their text until UpdateDebugState replaces the whole state.
 */
#include "EditorDebugLineRenderer.h"

#include "EditorThemeColor.h"
#include "ide/editor/EditorRowGeometry.h"

#include <QPainter>

namespace ZavikBasic::Ide {

EditorDebugLineRenderer::EditorDebugLineRenderer(CodeEditor* editor) : m_editor(editor) {
    RefreshTheme();
    // Until the window pushes the shifted state, the tints move with their text.
    editor->AddTextEditedHandler([this](const EditorTextChange& change) {
        // An edit that keeps the line count leaves every line number pointing at the same text, so
        // there is nothing to shift.
        if (change.Lines.Delta() == 0) return;
        m_breakpoints = ShiftBreakpoints(m_breakpoints, change.Lines);
        if (m_executionLine) m_executionLine = ShiftExecutionLine(*m_executionLine, change.Lines);
    });
}

QColor EditorDebugLineRenderer::CreateAlphaBrush(const QString& key, const QColor& fallback) {
    QColor color = EditorThemeColor(key, fallback);
    color.setAlpha(fallback.alpha());
    return color;
}

void EditorDebugLineRenderer::RefreshTheme() {
    m_breakpointColor = CreateAlphaBrush(QStringLiteral("StopAccentBrush"), QColor(0xD1, 0x34, 0x38, 0x24));
    m_executionColor = CreateAlphaBrush(QStringLiteral("RunAccentBrush"), QColor(0x10, 0x7C, 0x10, 0x30));
    // The constructor calls this as well, so m_editor must already be set, which the member
    // initialiser ensures.
    m_editor->viewport()->update();
}

void EditorDebugLineRenderer::UpdateDebugState(const std::set<qint32>& breakpoints,
                                               std::optional<qint32> executionLine) {
    // Lines below 1 are dropped: breakpoints {0, 3, 7} keep {3, 7}, and an execution line of 0 is
    // stored as no paused line.
    m_breakpoints.clear();
    for (const qint32 line : breakpoints)
        if (line >= 1) m_breakpoints.insert(line);
    m_executionLine = executionLine && *executionLine >= 1 ? executionLine : std::nullopt;
    m_editor->viewport()->update();
}

void EditorDebugLineRenderer::Draw(QPainter& painter) {
    // With nothing to tint, the visible rows are not even fetched.
    if (m_breakpoints.empty() && !m_executionLine) return;
    const double width = m_editor->viewport()->width();
    for (const VisualRow& row : m_editor->VisibleRows()) {
        const QRectF tint = DebugLineTint(row, width);
        if (m_breakpoints.count(row.LineNumber)) painter.fillRect(tint, m_breakpointColor);
        // An empty m_executionLine never compares equal to a line number, so no row gets this tint
        // while nothing is paused.
        if (m_executionLine == row.LineNumber) painter.fillRect(tint, m_executionColor);
    }
}

}  // namespace ZavikBasic::Ide
