/*
 * Paints a fixed-width strip beside the editor whose rows line up with the editor's visible rows.
 * For each row's line it draws the execution, breakpoint and analysis icons, and it turns a left
 * click into a BreakpointToggled call with the clicked line. All marks live in m_state:
 * UpdateAnalysis replaces the indicators, UpdateDebugState replaces the breakpoints and execution
 * line, and edits that change the line count shift all of them. Rows come from the editor in
 * viewport coordinates and are moved by the viewport's offset within this widget before painting
 * or hit-testing.
 */
#include "EditorIndicatorBar.h"

#include "CodeEditor.h"
#include "EditorThemeColor.h"
#include "MaterialIcon.h"
#include "ide/editor/EditorRowGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace ZavikBasic::Ide {

EditorIndicatorBar::EditorIndicatorBar(CodeEditor* editor, QWidget* parent) : QWidget(parent), m_editor(editor) {
    setObjectName(QStringLiteral("EditorIndicatorBar"));
    // Registered before the window's own handlers, so the marks move first.
    editor->AddTextEditedHandler([this](const EditorTextChange& change) {
        // When the line count is unchanged, every mark is still on its own line.
        if (change.Lines.Delta() == 0) return;
        m_state = ShiftIndicatorState(m_state, change.Lines);
        update();
    });
    // Scrolling, typing and the caret's blink repaint the text; the rows follow.
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        // A vertical scroll changes which lines sit at which height, so the bar repaints; updates
        // with a dy of 0 do not move any row.
        if (dy != 0) update();
    });
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { update(); });
    // Sets the width from the current line height; paintEvent corrects it later if that height
    // changes.
    UpdateWidth();
}

double EditorIndicatorBar::ColumnWidth() const { return IndicatorColumnWidth(m_editor->DefaultLineHeight()); }

// Two indicator columns, rounded up to whole pixels: a column of 7.4 gives a width of 15; the
// height of 0 leaves the height to the layout.
QSize EditorIndicatorBar::sizeHint() const { return {int(std::ceil(2 * ColumnWidth())), 0}; }

void EditorIndicatorBar::UpdateWidth() { setFixedWidth(sizeHint().width()); }

void EditorIndicatorBar::UpdateAnalysis(const EditorAnalysis& analysis, const QString& fileName) {
    // analysis.Diagnostics is dereferenced without a check, so it must be set; a missing semantic
    // model passes a null program to BuildIndicators.
    const Compiler::ProgramSyntax* program = analysis.SemanticModel ? analysis.SemanticModel->Program.get() : nullptr;
    m_state.Indicators = BuildIndicators(*analysis.Diagnostics, program, fileName);
    update();
}

void EditorIndicatorBar::UpdateDebugState(const std::set<qint32>& breakpoints, std::optional<qint32> executionLine) {
    m_state.Breakpoints.clear();
    // Lines below 1 are dropped, and an execution line below 1 becomes no paused line.
    for (const qint32 line : breakpoints)
        if (line >= 1) m_state.Breakpoints.insert(line);
    m_state.ExecutionLine = executionLine && *executionLine >= 1 ? executionLine : std::nullopt;
    update();
}

std::vector<VisualRow> EditorIndicatorBar::Rows() const {
    std::vector<VisualRow> rows = m_editor->VisibleRows();
    // The viewport's origin, mapped through global coordinates into this widget, gives the
    // vertical offset between the two: a viewport whose top is 4 pixels below the bar's top moves
    // every row down by 4.
    const double shift = mapFromGlobal(m_editor->viewport()->mapToGlobal(QPoint(0, 0))).y();
    for (VisualRow& row : rows) row.Top += shift;
    return rows;
}

qint32 EditorIndicatorBar::GetLineNumberFromPoint(double y) const {
    // Uses the shifted rows, so y is in the bar's own coordinates, as the mouse event reports it.
    return LineNumberAtY(Rows(), y, m_editor->CaretLine());
}

void EditorIndicatorBar::mousePressEvent(QMouseEvent* event) {
    // Other buttons get QWidget's default handling, so only a left click can toggle.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const qint32 line = GetLineNumberFromPoint(event->position().y());
    // A line below 1, or no handler set, toggles nothing, but the event is accepted either way.
    if (line >= 1 && BreakpointToggled) BreakpointToggled(line);
    event->accept();
}

namespace {

void DrawMaterialIcon(QPainter& painter, const QString& kind, const QColor& color, const GlyphPlacement& glyph) {
    // Glyphs of 2 pixels or less are skipped.
    if (glyph.Size <= 2) return;
    // Drawn at device resolution so the glyph stays crisp on any screen.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The logical size times the device pixel ratio, rounded and at least 1: a 12-pixel glyph at a
    // ratio of 1.5 renders an 18-pixel image.
    const int pixels = std::max(1, int(std::round(glyph.Size * ratio)));
    QImage image = RenderMaterialIcon(kind, QSize(pixels, pixels), color);
    if (image.isNull()) return;
    image.setDevicePixelRatio(ratio);
    // Back in logical pixels (18 / 1.5 = 12); the top-left corner is placed around the glyph's
    // centre and rounded to whole logical pixels.
    const double size = pixels / ratio;
    painter.drawImage(QPointF(std::round(glyph.Centre.x() - size / 2), std::round(glyph.Centre.y() - size / 2)), image);
}

}  // namespace

void EditorIndicatorBar::paintEvent(QPaintEvent*) {
    // ColumnWidth follows the editor's default line height, so a mismatch here means the width is
    // stale.
    if (width() != sizeHint().width()) UpdateWidth();  // the font changed
    QPainter painter(this);
    painter.fillRect(rect(), EditorThemeColor(QStringLiteral("ButtonFaceBrush"), QColor(0xF5, 0xF5, 0xF5)));
    // A one-pixel shadow line along the right edge separates the bar from the text.
    painter.fillRect(QRectF(width() - 1, 0, 1, height()),
                     EditorThemeColor(QStringLiteral("ButtonShadowBrush"), QColor(0xD3, 0xD3, 0xD3)));
    const QColor stop = EditorThemeColor(QStringLiteral("StopAccentBrush"), QColor(0xFF, 0x00, 0x00));
    const QColor run = EditorThemeColor(QStringLiteral("RunAccentBrush"), QColor(0x22, 0x8B, 0x22));
    const QColor error = EditorThemeColor(QStringLiteral("ErrorBrush"), QColor(0xFF, 0x00, 0x00));
    const QColor label = EditorThemeColor(QStringLiteral("UserRoutineForegroundBrush"), QColor(0x46, 0x82, 0xB4));
    const double column = ColumnWidth();
    for (const VisualRow& row : Rows()) {
        const double height = RowHeight(row.Height);
        // Rows lying wholly above or below the bar are skipped.
        if (row.Top + height < 0 || row.Top > this->height()) continue;
        // The arrow is drawn first, so on a line that is both paused and a breakpoint the dot is
        // painted after it.
        if (m_state.ExecutionLine == row.LineNumber)
            DrawMaterialIcon(painter, QStringLiteral("Play"), run,
                             ExecutionMarker(column, width(), row.Top, row.Height));
        if (m_state.Breakpoints.count(row.LineNumber))
            DrawMaterialIcon(painter, QStringLiteral("RecordCircle"), stop,
                             BreakpointMarker(column, row.Top, row.Height));
        const auto found = m_state.Indicators.find(row.LineNumber);
        // Lines with no entry, or with IndicatorNone, have no analysis marks.
        if (found == m_state.Indicators.end() || found->second == IndicatorNone) continue;
        // Any kind other than error or label is drawn with the KeyboardReturn icon in the run
        // colour.
        for (const GlyphPlacement& mark : IndicatorMarks(found->second, column, row.Top, row.Height)) {
            if (mark.Kind == IndicatorError)
                DrawMaterialIcon(painter, QStringLiteral("AlertCircle"), error, mark);
            else if (mark.Kind == IndicatorLabel)
                DrawMaterialIcon(painter, QStringLiteral("Label"), label, mark);
            else
                DrawMaterialIcon(painter, QStringLiteral("KeyboardReturn"), run, mark);
        }
    }
}

}  // namespace ZavikBasic::Ide
