/*
 * Builds the per-line flags of the indicator bar and lays out their glyphs. BuildIndicators ORs
 * error, label and return flags into a map keyed by line, walking the syntax tree depth-first
 * through EnumerateStatements. ShiftIndicatorState carries those flags, the breakpoints and the
 * execution line through a line edit. The placement functions turn a row's top and height into
 * glyph centres and sizes in the bar's two columns: breakpoints in the first, the execution mark
 * and indicators around the second.
 */
#include "IndicatorMarks.h"

#include "common/Paths.h"

#include <algorithm>
#include <cmath>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// This constant uses the same 12 floor as the row geometry, so glyphs fill the row height the
// painters use.
constexpr double MinimumRowHeight = 12;

void EnumerateBlock(const BlockPtr& block, const std::function<void(const StatementSyntax&)>& visit) {
    if (block) EnumerateStatements(block->Statements(), visit);
}

void EnumerateNestedStatements(const StatementSyntax& statement,
                               const std::function<void(const StatementSyntax&)>& visit) {
    // Each compound statement's bodies are visited in source order: Then, each ElseIf and Else;
    // each Case, then the default.
    if (const auto* s = statement.As<IfStatementSyntax>()) {
        EnumerateBlock(s->ThenBlock(), visit);
        if (s->ElseIfClauses()) {
            for (const auto& clause : *s->ElseIfClauses()) EnumerateBlock(clause->Body(), visit);
        }
        EnumerateBlock(s->ElseBlock(), visit);
    } else if (const auto* s = statement.As<WhileStatementSyntax>()) {
        EnumerateStatements(s->Statements(), visit);
    } else if (const auto* s = statement.As<ForStatementSyntax>()) {
        EnumerateBlock(s->Body(), visit);
    } else if (const auto* s = statement.As<RepeatStatementSyntax>()) {
        EnumerateBlock(s->Body(), visit);
    } else if (const auto* s = statement.As<DoLoopStatementSyntax>()) {
        EnumerateBlock(s->Body(), visit);
    } else if (const auto* s = statement.As<SelectStatementSyntax>()) {
        if (s->Cases()) {
            for (const auto& clause : *s->Cases()) EnumerateBlock(clause->Body(), visit);
        }
        EnumerateBlock(s->DefaultCase(), visit);
    } else if (const auto* s = statement.As<FunctionDeclarationStatementSyntax>()) {
        EnumerateBlock(s->Body(), visit);
    } else if (const auto* s = statement.As<SubDeclarationStatementSyntax>()) {
        EnumerateBlock(s->Body(), visit);
    }
}

void AddIndicator(IndicatorMap& indicators, std::int32_t line, int kind) {
    // Lines below 1 are dropped. Flags are ORed together, so one line can carry several kinds.
    if (line >= 1) indicators[line] |= kind;
}

}  // namespace

void EnumerateStatements(const StatementList& statements, const std::function<void(const StatementSyntax&)>& visit) {
    if (!statements) return;
    for (const StatementPtr& statement : *statements) {
        if (!statement) continue;
        // The walk is pre-order: a statement is visited before any statement nested in it.
        visit(*statement);
        EnumerateNestedStatements(*statement, visit);
    }
}

IndicatorMap BuildIndicators(const std::vector<EditorDiagnostic>& diagnostics, const ProgramSyntax* program,
                             const QString& fileName) {
    IndicatorMap indicators;
    // Diagnostics are marked before the file test, and even when no program is given.
    for (const EditorDiagnostic& diagnostic : diagnostics)
        AddIndicator(indicators, diagnostic.LineNumber, IndicatorError);
    if (!program) return indicators;
    EnumerateStatements(program->Statements(), [&](const StatementSyntax& statement) {
        // Only statements whose file matches this document's file are marked.
        if (!Paths::Equal(statement.FileName(), fileName)) return;
        if (statement.Is<LabelStatementSyntax>()) {
            AddIndicator(indicators, statement.LineNumber(), IndicatorLabel);
        } else if (statement.Is<GotoStatementSyntax>() || statement.Is<ReturnStatementSyntax>()) {
            AddIndicator(indicators, statement.LineNumber(), IndicatorReturn);
        }
    });
    return indicators;
}

IndicatorState ShiftIndicatorState(const IndicatorState& state, const EditorLineEdit& edit) {
    // ExecutionLine starts empty and is shifted only when the old state has one.
    IndicatorState shifted{ShiftLineFlags(state.Indicators, edit), ShiftBreakpoints(state.Breakpoints, edit),
                           std::nullopt};
    if (state.ExecutionLine) shifted.ExecutionLine = ShiftExecutionLine(*state.ExecutionLine, edit);
    return shifted;
}

// Example: a line height of 15 gives ceil(19) = 19, and any height up to 10 gives the floor of 14.
double IndicatorColumnWidth(double defaultLineHeight) { return std::max(14.0, std::ceil(defaultLineHeight + 4)); }

GlyphPlacement BreakpointMarker(double columnWidth, double rowTop, double rowHeight) {
    const double h = std::max(rowHeight, MinimumRowHeight);
    // Example: row height 20 and column width 19 give min(17, 15) = 15. The size never drops below
    // 7.
    const double size = std::max(std::min(h - 3, columnWidth - 4), 7.0);
    return GlyphPlacement{IndicatorNone, QPointF(columnWidth / 2, rowTop + h / 2), size};
}

GlyphPlacement ExecutionMarker(double columnWidth, double barWidth, double rowTop, double rowHeight) {
    GlyphPlacement marker = BreakpointMarker(columnWidth, rowTop, rowHeight);
    // The execution mark is centred in the second column (1.5 widths). When the bar is narrower,
    // it is kept half a column inside the bar's right edge.
    marker.Centre.setX(std::min(barWidth - columnWidth / 2, 1.5 * columnWidth));
    return marker;
}

std::vector<GlyphPlacement> IndicatorMarks(int flags, double columnWidth, double rowTop, double rowHeight) {
    std::vector<int> kinds;
    // Glyphs stack in a fixed order from top to bottom: error, label, return.
    for (int kind : {int(IndicatorError), int(IndicatorLabel), int(IndicatorReturn)}) {
        if (flags & kind) kinds.push_back(kind);
    }
    std::vector<GlyphPlacement> marks;
    if (kinds.empty()) return marks;
    const double h = std::max(rowHeight, MinimumRowHeight);
    const double base = std::max(std::min(h - 4, columnWidth - 6), 6.0);
    const double x = 1.5 * columnWidth;
    if (kinds.size() == 1) {
        marks.push_back(GlyphPlacement{kinds[0], QPointF(x, rowTop + h / 2), base});
        return marks;
    }
    const auto k = double(kinds.size());
    // k glyphs share the base height with 0.5 gaps between them, and each is at least 4. Example:
    // row height 20 and column width 21 give base min(16, 15) = 15, and with k = 2 the size is (15
    // - 0.5) / 2 = 7.25.
    const double size = std::max(std::min((base - (k - 1) * 0.5) / k, columnWidth - 6), 4.0);
    // The stack of k sizes and k - 1 gaps is centred on the row's middle, and y starts at the
    // first glyph's centre. Example continued with row top 0: 10 - (14.5 + 0.5) / 2 + 3.625 =
    // 6.125, then 6.125 + 7.75 = 13.875.
    double y = rowTop + h / 2 - (k * size + (k - 1) * 0.5) / 2 + size / 2;
    for (int kind : kinds) {
        marks.push_back(GlyphPlacement{kind, QPointF(x, y), size});
        y += size + 0.5;
    }
    return marks;
}

}  // namespace ZavikBasic::Ide
