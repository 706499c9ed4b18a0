/*
 * Checks the editor's marks against hand-built inputs: where diagnostics are underlined and how
 * the squiggle zigzags, how an edit becomes a line change that moves breakpoints, the execution
 * line and gutter indicators, and which lines get indicators, routine separators and breakpoints.
 * The last test covers where rows, debug tints and separator bands are drawn. Most tests are
 * tables of cases, and each case's name is streamed into its failure message so a failing row
 * names itself. Each test builds its own input, and no state is shared between tests.
 */
#include "EditorTestSupport.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"
#include "ide/editor/DiagnosticSquiggles.h"
#include "ide/editor/EditorBreakpointPolicy.h"
#include "ide/editor/EditorLineShift.h"
#include "ide/editor/EditorRowGeometry.h"
#include "ide/editor/IndicatorMarks.h"
#include "ide/editor/RoutineSeparators.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

// Turns a UTF-8 literal into a QString so the case tables can hold plain char pointers.
QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST(DiagnosticSegments, CoverTheWordAtTheColumnOrTheGivenLength) {
    struct Case {
        const char* name;
        const char* text;
        int line, column, length;
        const char* covered;  // null: dropped
    };
    const Case cases[] = {
        {"routine name before (", "x = Foo(1)", 1, 5, 0, "Foo"},
        {"( then blank then word", "x = F( abc)", 1, 6, 0, "abc"},
        {"( directly before a word", "x = F(abc)", 1, 6, 0, "(abc"},
        {"colon then only blanks", "Goto a:   ", 1, 7, 0, ":   "},
        {"column past the line end", "Dim abc", 1, 40, 0, "c"},
        {"blanks before the word", "x =    foo", 1, 4, 0, "foo"},
        {"empty line", "a\n\nb", 2, 3, 0, "\n"},
        {"explicit length cut at the line end", "0123456789\nnext", 1, 3, 40, "23456789"},
        {"explicit length", "0123456789", 1, 3, 2, "23"},
        {"explicit column past the end", "abc\nd", 1, 9, 2, "c"},
        {"second line of a crlf text", "a\r\nx = y", 2, 5, 0, "y"},
        {"line 0", "abc", 0, 1, 0, nullptr},
        {"column 0", "abc", 1, 0, 0, nullptr},
        {"after the last line", "abc", 2, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        const QString text = Q(c.text);
        const auto segments =
            BuildDiagnosticSegments(text, {EditorDiagnostic{Q("msg"), c.line, c.column, c.length, Q("f.zb")}});
        // A null expectation means the diagnostic yields no segment at all, not an empty one.
        if (!c.covered) {
            EXPECT_TRUE(segments.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(segments.size(), 1u) << c.name;
        EXPECT_EQ(text.mid(segments[0].StartOffset, segments[0].Length), Q(c.covered)) << c.name;
        EXPECT_EQ(segments[0].Message, Q("msg"));
    }
    EXPECT_TRUE(BuildDiagnosticSegments(QString(), {EditorDiagnostic{Q("m"), 1, 1, 0, {}}}).empty());
}

// Segments come out in the order the diagnostics were given, not sorted by offset.
TEST(DiagnosticSegments, KeepTheOrderOfTheDiagnostics) {
    const auto segments = BuildDiagnosticSegments(
        Q("abc def"), {EditorDiagnostic{Q("second"), 1, 5, 0, {}}, EditorDiagnostic{Q("first"), 1, 1, 0, {}}});
    ASSERT_EQ(segments.size(), 2u);
    // Column 5 of "abc def" is offset 4, the start of "def", so this segment starts at 4 and is 3
    // long.
    EXPECT_EQ(segments[0], (DiagnosticSegment{4, 3, Q("second")}));
    EXPECT_EQ(segments[1], (DiagnosticSegment{0, 3, Q("first")}));
}

// With height 16 the baseline sits 1.5 above the bottom, at 14.5. The points alternate 1.0 above
// and below it every 3.5 units, and the last point is cut to x plus width, 18.
TEST(Squiggle, ZigzagsAlongTheBaseline) {
    const auto points = SquigglePoints(10, 0, 8, 16);  // amplitude 1.0 at height 16
    const std::vector<QPointF> expected{{10, 14.5}, {13.5, 13.5}, {17, 15.5}, {18, 13.5}};
    EXPECT_EQ(points, expected);
    EXPECT_TRUE(SquigglePoints(0, 0, 0, 16).empty());
    // The amplitude stays between 0.6 and 1.2, measured here on the second point: height 4 raises
    // it to 0.6 and height 40 lowers it to 1.2.
    EXPECT_DOUBLE_EQ(SquigglePoints(0, 0, 4, 4)[1].y(), 4 - 1.5 - 0.6);    // amplitude clamped up
    EXPECT_DOUBLE_EQ(SquigglePoints(0, 0, 4, 40)[1].y(), 40 - 1.5 - 1.2);  // and down
}

TEST(LineShift, TheChangeDecidesWhichLinesMove) {
    struct Case {
        const char* name;
        const char* textAfter;
        int offset;
        const char* removed;
        const char* inserted;
        EditorLineEdit expected;
    };
    const Case cases[] = {
        {"Enter at the end of line 4", "1\n2\n3\n4\n\n6", 7, "", "\n", {5, 0, 1}},
        {"Enter at the start of line 4", "1\n2\n3\n\n4\n6", 6, "", "\n", {4, 0, 1}},
        {"three lines pasted at the start of line 2", "1\na\nb\nc\n2\n3", 2, "", "a\nb\nc\n", {2, 0, 3}},
        {"lines 5 to 7 deleted", "1\n2\n3\n4\n8", 8, "5\n6\n7\n", "", {5, 3, 0}},
        {"line break at the end of line 5 deleted", "1\n2\n3\n4\n56", 9, "\n", "", {6, 1, 0}},
        {"typing inside a line", "1\n2x\n3", 3, "", "x", {3, 0, 0}},
        {"crlf breaks count once", "1\r\n\r\n2", 3, "", "\r\n", {2, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorLineEdit::FromChange(Q(c.textAfter), c.offset, Q(c.removed), Q(c.inserted)), c.expected)
            << c.name;
    }
    EXPECT_EQ(EditorLineEdit::FromCaretLine(0, -2), (EditorLineEdit{1, 2, 0}));
    // What a text widget reports: lines 2 and 3 replaced by four pasted lines.
    EXPECT_EQ(EditorLineEdit::FromInsertedRange(Q("1\na\nb\nc\nd\n4"), 2, 8, 2), (EditorLineEdit{2, 2, 4}));
}

// Lines before the edit's start keep their number, lines in the removed range lose their
// breakpoint, and later lines move by inserted minus removed. For {5, 3, 0}, breakpoints 5 and 7
// go and 8 and 9 become 5 and 6. An execution line inside the removed range, here 6, goes to the
// start line, 5.
TEST(LineShift, MovesBreakpointsExecutionLineAndMarks) {
    struct Case {
        const char* name;
        EditorLineEdit edit;
        std::set<std::int32_t> breakpoints;
        std::int32_t executionLine;
        std::set<std::int32_t> expectedBreakpoints;
        std::int32_t expectedExecutionLine;
    };
    const Case cases[] = {
        {"Enter at the end of line 4", {5, 0, 1}, {4, 6}, 5, {4, 7}, 6},
        {"paste of three lines at line 2 moves line 2's breakpoint with its text",
         {2, 0, 3},
         {1, 2, 3},
         2,
         {1, 5, 6},
         5},
        {"lines 5 to 7 deleted while paused on 6", {5, 3, 0}, {4, 5, 7, 8, 9}, 6, {4, 5, 6}, 5},
        {"joining line 6 onto line 5", {6, 1, 0}, {5, 6}, 7, {5}, 6},
        {"caret-line form: joining at line 5", EditorLineEdit::FromCaretLine(5, -1), {5, 6}, 5, {5}, 5},
        {"no line change", {3, 0, 0}, {1, 3}, 3, {1, 3}, 3},
        {"lines from the first removed", {1, 5, 0}, {2, 7}, 9, {2}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShiftBreakpoints(c.breakpoints, c.edit), c.expectedBreakpoints) << c.name;
        EXPECT_EQ(ShiftExecutionLine(c.executionLine, c.edit), c.expectedExecutionLine) << c.name;
    }
    const IndicatorState state{{{3, IndicatorError}, {4, IndicatorLabel}, {6, IndicatorReturn}}, {6}, 6};
    const IndicatorState shifted = ShiftIndicatorState(state, EditorLineEdit{4, 2, 0});
    EXPECT_EQ(shifted.Indicators, (IndicatorMap{{3, IndicatorError}, {4, IndicatorReturn}}));
    EXPECT_EQ(shifted.Breakpoints, (std::set<std::int32_t>{4}));
    EXPECT_EQ(shifted.ExecutionLine, 4);
    const IndicatorMap merged = ShiftLineFlags({{2, IndicatorError}, {3, IndicatorLabel}}, EditorLineEdit{3, 1, 0});
    EXPECT_EQ(merged, (IndicatorMap{{2, IndicatorError}}));
    EXPECT_EQ(ShiftLineFlags({{2, IndicatorError}, {4, IndicatorLabel}}, EditorLineEdit{3, 1, 0}),
              (IndicatorMap{{2, IndicatorError}, {3, IndicatorLabel}}));
}

TEST(Indicators, ErrorsFromEveryDiagnosticLabelsAndJumpsFromThisFileOnly) {
    using namespace ZavikBasic::Compiler;
    const QString source =
        Q("start:\n"
          "x = 1\n"
          "If x Then\n"
          "  Goto start\n"
          "End If\n"
          "Function F()\n"
          "  Return 1\n"
          "End Function\n");
    const ProgramPtr program = Parser::Parse(SourceLineLoader::LoadFromSource(source, Q("/p/main.zb")));
    const IndicatorMap indicators =
        BuildIndicators({EditorDiagnostic{Q("e"), 1, 1, 0, Q("/p/other.zb")}, EditorDiagnostic{Q("e"), 0, 1, 0, {}}},
                        program.get(), Q("/p/main.zb"));
    EXPECT_EQ(indicators,
              (IndicatorMap{{1, IndicatorError | IndicatorLabel}, {4, IndicatorReturn}, {7, IndicatorReturn}}));
    // File paths are case-sensitive on Linux: another spelling is another file.
    EXPECT_EQ(BuildIndicators({}, program.get(), Q("/P/MAIN.zb")), IndicatorMap());
    EXPECT_EQ(BuildIndicators({}, program.get(), Q("/p/lib.zb")), IndicatorMap());
}

// Rows shorter than 12 count as 12, so the breakpoint on a row at 100 with height 8 is centred at
// 106, and across at half the column width, 10.
TEST(Indicators, RowLayoutKeepsMinimumsAndStacksMarks) {
    EXPECT_EQ(IndicatorColumnWidth(3), 14);
    EXPECT_EQ(IndicatorColumnWidth(16.2), 21);
    const double w = 20;
    EXPECT_EQ(BreakpointMarker(w, 100, 8), (GlyphPlacement{IndicatorNone, QPointF(10, 106), 9}));  // row height 12
    EXPECT_EQ(ExecutionMarker(w, 40, 0, 20), (GlyphPlacement{IndicatorNone, QPointF(30, 10), 16}));
    EXPECT_EQ(IndicatorMarks(IndicatorLabel, w, 0, 20),
              (std::vector<GlyphPlacement>{{IndicatorLabel, QPointF(30, 10), 14}}));
    // Several flags stack centred on the row's middle, error above label, each 6.75 tall with a
    // 0.5 gap. The stack is 14 tall, so the error's centre is 10 - 7 + 3.375 = 6.375 and the
    // label's centre sits 7.25 lower.
    const auto two = IndicatorMarks(IndicatorLabel | IndicatorError, w, 0, 20);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].Kind, IndicatorError);  // error above the label
    EXPECT_EQ(two[1].Kind, IndicatorLabel);
    EXPECT_DOUBLE_EQ(two[0].Size, 6.75);
    EXPECT_DOUBLE_EQ(two[1].Centre.y() - two[0].Centre.y(), 6.75 + 0.5);
    EXPECT_DOUBLE_EQ(two[0].Centre.y(), 10 - (2 * 6.75 + 0.5) / 2 + 6.75 / 2);
    EXPECT_EQ(IndicatorMarks(IndicatorError | IndicatorLabel | IndicatorReturn, w, 0, 20).size(), 3u);
    EXPECT_TRUE(IndicatorMarks(IndicatorNone, w, 0, 20).empty());
}

TEST(RoutineSeparators, OneLinePerRoutineOfThisFile) {
    using namespace ZavikBasic::Compiler;
    std::vector<RoutineSymbol> routines(4);
    routines[0] = RoutineSymbol{Q("A"), eRoutineKind::Sub, {}, {}, {}, Q("/p/main.zb"), 1};
    routines[1] = RoutineSymbol{Q("B"), eRoutineKind::Function, {}, {}, {}, Q("/p/MAIN.zb"), 9};
    routines[2] = RoutineSymbol{Q("C"), eRoutineKind::Sub, {}, {}, {}, Q("/p/lib.zb"), 4};
    routines[3] = RoutineSymbol{Q("D"), eRoutineKind::Sub, {}, {}, {}, Q("/p/main.zb"), 0};
    EXPECT_EQ(RoutineSeparatorLines(routines, Q("/p/main.zb")), (std::set<std::int32_t>{1}));
}

TEST(BreakpointPolicy, LinesWithAnyNonBlankCharacterMayHoldOne) {
    struct Case {
        const char* text;
        int line;
        bool allowed;
    };
    const Case cases[] = {
        {"x = 1\n \t \ny", 2, false}, {"x = 1\n' note\n", 2, true}, {"x = 1", 0, false}, {"x = 1", 2, false},
        {"a\nb\nc\n", 4, false},      {"a\r\n\r\nb", 2, false},     {"", 1, false},      {"a\nb", 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorBreakpointPolicy::CanSetBreakpoint(Q(c.text), c.line), c.allowed) << c.text;
}

TEST(BreakpointPolicy, RemovesBreakpointsOnBlankOrMissingLines) {
    std::set<std::int32_t> breakpoints{1, 2, 5};
    EXPECT_TRUE(EditorBreakpointPolicy::RemoveInvalidBreakpoints(breakpoints, Q("a\n  \nc")));
    EXPECT_EQ(breakpoints, (std::set<std::int32_t>{1}));
    EXPECT_FALSE(EditorBreakpointPolicy::RemoveInvalidBreakpoints(breakpoints, Q("a\n  \nc")));
    EXPECT_EQ(breakpoints, (std::set<std::int32_t>{1}));
    EXPECT_TRUE(EditorBreakpointPolicy::RemoveInvalidBreakpoints(breakpoints, QString()));
    EXPECT_TRUE(breakpoints.empty());
    EXPECT_FALSE(EditorBreakpointPolicy::RemoveInvalidBreakpoints(breakpoints, Q("a")));
}

// Names ending in .zb, in either case, accept breakpoints, and so do the two names here without an
// extension; .txt and .json do not.
TEST(BreakpointPolicy, OnlySourceDocumentsTakeBreakpoints) {
    for (const char* name : {"/p/main.zb", "/p/MAIN.ZB", "/p/Makefile", "Untitled 1"}) {
        EXPECT_TRUE(EditorBreakpointPolicy::AcceptsBreakpoints(Q(name))) << name;
    }
    for (const char* name : {"/p/notes.txt", "/p/map.json"}) {
        EXPECT_FALSE(EditorBreakpointPolicy::AcceptsBreakpoints(Q(name))) << name;
    }
}

TEST(RowGeometry, ClicksTintsAndSeparatorBands) {
    const std::vector<VisualRow> rows{{1, 0, 8}, {2, 8, 8}, {3, 16, 16}};
    EXPECT_EQ(LineNumberAtY(rows, 5, 9), 1);
    EXPECT_EQ(LineNumberAtY(rows, 10, 9), 1);  // the first row counts 12 tall
    EXPECT_EQ(LineNumberAtY(rows, 32, 9), 3);  // edges included
    EXPECT_EQ(LineNumberAtY(rows, 40, 9), 9);  // below the last row: the caret's line
    EXPECT_EQ(DebugLineTint(rows[0], 300), QRectF(0, 0, 300, 12));
    EXPECT_EQ(DebugLineTint(rows[2], -5), QRectF(0, 16, 0, 16));
    EXPECT_EQ(RoutineSeparatorBand(31.6, 1, 300, 200), (std::optional<QRectF>(QRectF(0, 32.5, 300, 1))));
    EXPECT_EQ(RoutineSeparatorBand(0, 1, 300, 200), (std::optional<QRectF>(QRectF(0, 0.5, 300, 1))));  // top edge
    EXPECT_EQ(RoutineSeparatorBand(-2, 1, 300, 200), std::nullopt);  // scrolled just above the view
    EXPECT_EQ(RoutineSeparatorBand(201, 1, 300, 200), std::nullopt);
}
