/*
 * Turns the latest diagnostics into text segments measured against the editor's current text. Each
 * paint draws a zigzag path under every on-screen rectangle of a segment. A pointer resting on
 * such a rectangle shows that segment's message as a tool tip. Pointer moves and the pointer
 * leaving arrive through the handlers registered in the constructor. m_isToolTipOpen records
 * whether the visible tool tip was opened here, so only that one is ever hidden.
 */
#include "EditorDiagnosticRenderer.h"

#include "EditorThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace ZavikBasic::Ide {

EditorDiagnosticRenderer::EditorDiagnosticRenderer(CodeEditor* editor)
    : m_editor(editor), m_errorColor(EditorThemeColor(QStringLiteral("ErrorBrush"), QColor(0xE5, 0x14, 0x00))) {
    editor->AddPointerHandlers([this](QPointF position) { TextView_PointerMoved(position); },
                               [this] { CloseToolTip(); });
}

void EditorDiagnosticRenderer::UpdateDiagnostics(const std::vector<EditorDiagnostic>& diagnostics) {
    // Segments are built from the text as it is at this call, so their offsets match only until
    // the text changes; an empty diagnostics list skips the build altogether.
    m_segments =
        diagnostics.empty() ? std::vector<DiagnosticSegment>{} : BuildDiagnosticSegments(m_editor->Text(), diagnostics);
    // When no diagnostics remain, a tool tip still showing an old message is hidden.
    if (m_segments.empty()) CloseToolTip();
    m_editor->viewport()->update();
}

void EditorDiagnosticRenderer::RefreshTheme() {
    m_errorColor = EditorThemeColor(QStringLiteral("ErrorBrush"), QColor(0xE5, 0x14, 0x00));
    m_editor->viewport()->update();
}

void EditorDiagnosticRenderer::Draw(QPainter& painter) {
    if (m_segments.empty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_errorColor, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const auto [shownStart, shownEnd] = m_editor->VisibleTextRange();
    for (const DiagnosticSegment& segment : m_segments) {
        // Segments wholly outside the visible text range are skipped before any rectangles are
        // asked for: with a shown range of 100 to 400, a segment at 380 of length 30 is kept, but
        // one starting at 400 is skipped.
        if (segment.StartOffset >= shownEnd || segment.StartOffset + segment.Length <= shownStart) continue;
        // Each rectangle that the range covers gets its own zigzag.
        for (const QRectF& rect : m_editor->TextRangeRects(segment.StartOffset, segment.Length)) {
            const std::vector<QPointF> points = SquigglePoints(rect.x(), rect.y(), rect.width(), rect.height());
            // Fewer than two points leave no line to draw.
            if (points.size() < 2) continue;
            QPainterPath path(points.front());
            for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
            painter.drawPath(path);
        }
    }
}

std::optional<QString> EditorDiagnosticRenderer::TryGetDiagnosticMessage(QPointF position) const {
    if (m_segments.empty()) return std::nullopt;
    const auto [shownStart, shownEnd] = m_editor->VisibleTextRange();
    for (const DiagnosticSegment& segment : m_segments) {
        if (segment.StartOffset >= shownEnd || segment.StartOffset + segment.Length <= shownStart) continue;
        for (const QRectF& rect : m_editor->TextRangeRects(segment.StartOffset, segment.Length)) {
            // Edges included.
            if (position.x() >= rect.left() && position.x() <= rect.right() && position.y() >= rect.top() &&
                position.y() <= rect.bottom())
                return segment.Message;
        }
    }
    return std::nullopt;
}

void EditorDiagnosticRenderer::TextView_PointerMoved(QPointF position) {
    if (const std::optional<QString> message = TryGetDiagnosticMessage(position)) {
        // The position is in viewport coordinates, so it is mapped to the screen for QToolTip;
        // calling this again while the tip is open moves it and updates its text.
        QToolTip::showText(m_editor->viewport()->mapToGlobal(position.toPoint()), *message, m_editor->viewport());
        m_isToolTipOpen = true;
    } else if (m_isToolTipOpen) {
        CloseToolTip();
    }
}

void EditorDiagnosticRenderer::CloseToolTip() {
    // A tool tip that another part of the editor opened is left alone.
    if (!m_isToolTipOpen) return;
    QToolTip::hideText();
    m_isToolTipOpen = false;
}

}  // namespace ZavikBasic::Ide
