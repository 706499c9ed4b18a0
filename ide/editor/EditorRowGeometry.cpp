/*
 * Turns laid-out rows into the spans and rectangles the painters draw. Every height passes through
 * RowHeight, so a row shorter than 12 still gets a 12-unit hit area, tint and guide span.
 */
#include "EditorRowGeometry.h"

#include <algorithm>

namespace ZavikBasic::Ide {

double RowHeight(double visualHeight) { return std::max(visualHeight, MinimumRowHeight); }

std::int32_t LineNumberAtY(const std::vector<VisualRow>& rows, double y, std::int32_t caretLine) {
    for (const VisualRow& row : rows) {
        // Rows are scanned in order and the first match wins, so a y on the shared edge of two
        // adjacent rows gives the upper row's line. A y above the first row, in a gap between rows
        // or in an empty list also falls back to caretLine.
        if (row.Top <= y && y <= row.Top + RowHeight(row.Height)) return row.LineNumber;
    }
    return caretLine;
}

std::optional<QRectF> RoutineSeparatorBand(double rowTop, double thickness, double viewWidth, double viewHeight) {
    const double y = SnapToPixel(rowTop, thickness);
    // The culling test uses the snapped y: a band ending above 0 or starting below viewHeight is
    // not drawn.
    if (y + thickness < 0 || y > viewHeight) return std::nullopt;
    return QRectF(0, y, viewWidth, thickness);
}

QRectF DebugLineTint(const VisualRow& row, double viewWidth) {
    return QRectF(0, row.Top, std::max(viewWidth, 0.0), RowHeight(row.Height));
}

std::optional<std::pair<double, double>> ScopeGuideExtent(const ScopeGuide& guide, const std::vector<VisualRow>& rows) {
    const VisualRow* first = nullptr;
    const VisualRow* last = nullptr;
    for (const VisualRow& row : rows) {
        // Rows need not be sorted, because the lowest and the highest in-range line are tracked
        // separately.
        if (row.LineNumber < guide.StartLine || row.LineNumber > guide.EndLine) continue;
        if (!first || row.LineNumber < first->LineNumber) first = &row;
        if (!last || row.LineNumber > last->LineNumber) last = &row;
    }
    if (!first) return std::nullopt;
    // When the opener is shown, the guide starts at its bottom edge. Example: opener Top 100,
    // Height 8 gives 100 + 12 = 112 because of the 12 floor. When the opener is scrolled off, the
    // guide starts at the first shown row's top.
    const double top = first->Top + (first->LineNumber == guide.StartLine ? RowHeight(first->Height) : 0);
    // A shown closer ends the guide at its top edge; otherwise the guide runs to the bottom of the
    // last shown row.
    const double bottom = last->Top + (last->LineNumber == guide.EndLine ? 0 : RowHeight(last->Height));
    return std::make_pair(top, bottom);
}

}  // namespace ZavikBasic::Ide
