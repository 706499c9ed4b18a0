#pragma once
// Row arithmetic shared by the editor's painters and the indicator bar, in view
// coordinates: rows shorter than 12 count as 12, so marks and tints stay visible at tiny
// fonts.

#include "ScopeGuideCalculator.h"

#include <QRectF>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ZavikBasic::Ide {

inline constexpr double MinimumRowHeight = 12;

// One visual line as laid out: its first document line, its top (scroll already
// subtracted) and its height.
struct VisualRow {
    std::int32_t LineNumber = 0;
    double Top = 0;
    double Height = 0;
};

double RowHeight(double visualHeight);

// The line of the row that contains y (edges included); the caret's line below the last row.
std::int32_t LineNumberAtY(const std::vector<VisualRow>& rows, double y, std::int32_t caretLine);

// The band drawn at the top of a routine's declaration line, or nullopt when it lies
// outside the view.
std::optional<QRectF> RoutineSeparatorBand(double rowTop, double thickness, double viewWidth, double viewHeight);

// The tint of a breakpoint or execution line across the whole view.
QRectF DebugLineTint(const VisualRow& row, double viewWidth);

// Vertical extent of a guide over the rows shown: below its opener and above its closer
// when those are visible, else to the edge of the visible lines. nullopt when no line of
// the guide is shown.
std::optional<std::pair<double, double>> ScopeGuideExtent(const ScopeGuide& guide, const std::vector<VisualRow>& rows);

}  // namespace ZavikBasic::Ide
