/*
 * Holds two background renderers. The first draws a one-pixel band across the view on each visible
 * row whose line begins a routine of the editor's file, and only while the preference allows it.
 * The second underlines the current navigation link with a one-pixel line near the bottom of each
 * rectangle the link's text covers. Both repaint the viewport whenever their state or colour
 * changes.
 */
#include "EditorRoutineSeparatorRenderer.h"

#include "EditorThemeColor.h"
#include "ide/editor/EditorRowGeometry.h"
#include "ide/editor/RoutineSeparators.h"

#include <QPainter>
#include <cmath>

namespace ZavikBasic::Ide {

EditorRoutineSeparatorRenderer::EditorRoutineSeparatorRenderer(CodeEditor* editor,
                                                               std::function<bool()> getShowRoutineSeparators)
    : m_editor(editor), m_getShowRoutineSeparators(std::move(getShowRoutineSeparators)), m_color(CreateSeparatorPen()) {
}

QColor EditorRoutineSeparatorRenderer::CreateSeparatorPen() {
    return EditorThemeColor(QStringLiteral("ButtonShadowBrush"), QColor(0x9A, 0x9A, 0x9A));
}

void EditorRoutineSeparatorRenderer::SetSeparatorPen(const QColor& color) {
    m_color = color;
    m_editor->viewport()->update();
}

void EditorRoutineSeparatorRenderer::UpdateRoutines(const std::vector<Compiler::RoutineSymbol>& routines,
                                                    const QString& fileName) {
    // The line set is replaced whole, so routines that no longer exist lose their band at the next
    // paint.
    m_lines = RoutineSeparatorLines(routines, fileName);
    m_editor->viewport()->update();
}

void EditorRoutineSeparatorRenderer::Draw(QPainter& painter) {
    // The preference is read here, so turning it off hides the bands at the next paint without
    // clearing m_lines.
    if (!m_getShowRoutineSeparators() || m_lines.empty()) return;
    const double width = m_editor->viewport()->width();
    const double height = m_editor->viewport()->height();
    for (const VisualRow& row : m_editor->VisibleRows()) {
        if (!m_lines.count(row.LineNumber)) continue;
        // A band of thickness 1 filled at a whole pixel row, so it stays one crisp pixel.
        if (const auto band = RoutineSeparatorBand(row.Top, 1, width, height))
            painter.fillRect(QRectF(band->left(), std::floor(band->top()), band->width(), 1), m_color);
    }
}

EditorNavigationLinkRenderer::EditorNavigationLinkRenderer(CodeEditor* editor)
    : m_editor(editor), m_color(CreateUnderlinePen()) {}

QColor EditorNavigationLinkRenderer::CreateUnderlinePen() {
    return EditorThemeColor(QStringLiteral("EditorForegroundBrush"), QColor(Qt::black));
}

void EditorNavigationLinkRenderer::RefreshTheme() {
    m_color = CreateUnderlinePen();
    m_editor->viewport()->update();
}

void EditorNavigationLinkRenderer::SetTarget(qint32 startOffset, qint32 length) {
    // A zero or negative length means there is no link, so any underline is cleared.
    if (length <= 0) {
        Clear();
        return;
    }
    // A negative start is clamped to 0: SetTarget(-5, 3) underlines 3 characters from offset 0.
    const NavigationSegment target{std::max(startOffset, 0), length};
    // Setting the same target again causes no repaint.
    if (m_target == target) return;
    m_target = target;
    m_editor->viewport()->update();
}

void EditorNavigationLinkRenderer::Clear() {
    // When there is already no target, nothing is repainted.
    if (!m_target) return;
    m_target.reset();
    m_editor->viewport()->update();
}

void EditorNavigationLinkRenderer::Draw(QPainter& painter) {
    if (!m_target) return;
    for (const QRectF& rect : m_editor->TextRangeRects(m_target->StartOffset, m_target->Length)) {
        // Rectangles of zero width get no underline.
        if (rect.width() <= 0) continue;
        // The line sits one pixel above the rectangle's bottom, floored to a whole pixel row: a
        // bottom of 20.6 fills the row from 19 to 20.
        painter.fillRect(QRectF(rect.left(), std::floor(rect.bottom() - 1), rect.width(), 1), m_color);
    }
}

}  // namespace ZavikBasic::Ide
