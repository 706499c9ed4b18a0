#pragma once
// The indicator bar's content and layout as numbers: which marks each line shows (errors,
// labels, jumps), how marks follow edits, and where each glyph goes in its row.

#include "EditorDiagnostic.h"
#include "EditorLineShift.h"
#include "compiler/syntax/SyntaxTree.h"

#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ZavikBasic::Ide {

enum IndicatorKind : int { IndicatorNone = 0, IndicatorLabel = 1, IndicatorReturn = 2, IndicatorError = 4 };

using IndicatorMap = std::map<std::int32_t, int>;  // 1-based line -> or-ed IndicatorKind

// Every statement and, right after it, the statements nested in it (pre-order).
void EnumerateStatements(const Compiler::StatementList& statements,
                         const std::function<void(const Compiler::StatementSyntax&)>& visit);

// Error on every diagnostic's line (any file); Label and Return (Goto or Return) for the
// statements of the program that lie in fileName (paths compare case-sensitively here).
IndicatorMap BuildIndicators(const std::vector<EditorDiagnostic>& diagnostics, const Compiler::ProgramSyntax* program,
                             const QString& fileName);

// The bar's marks after an edit.
struct IndicatorState {
    IndicatorMap Indicators;
    std::set<std::int32_t> Breakpoints;
    std::optional<std::int32_t> ExecutionLine;
    bool operator==(const IndicatorState&) const = default;
};
IndicatorState ShiftIndicatorState(const IndicatorState& state, const EditorLineEdit& edit);

// Layout of one row. W is the width of each of the bar's two columns.
double IndicatorColumnWidth(double defaultLineHeight);

struct GlyphPlacement {
    int Kind = IndicatorNone;  // for indicator marks; IndicatorNone for breakpoint and arrow
    QPointF Centre;
    double Size = 0;
    bool operator==(const GlyphPlacement&) const = default;
};
GlyphPlacement BreakpointMarker(double columnWidth, double rowTop, double rowHeight);
GlyphPlacement ExecutionMarker(double columnWidth, double barWidth, double rowTop, double rowHeight);
// The marks of one line stacked top to bottom: Error, Label, Return.
std::vector<GlyphPlacement> IndicatorMarks(int flags, double columnWidth, double rowTop, double rowHeight);

}  // namespace ZavikBasic::Ide
