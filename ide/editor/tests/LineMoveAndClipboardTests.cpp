#include "EditorTestSupport.h"
#include "ide/editor/EditorLineClipboardHelper.h"
#include "ide/editor/EditorLineMoveHelper.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// Start offset of a 1-based line, read from the helper's own slices.
std::int32_t OffsetOfLine(const QString& text, int line) {
    return EditorLineMoveHelper::GetLineSlices(text)[std::size_t(line - 1)].Offset;
}

}  // namespace

// Each slice is offset, length, break offset and break length, so "a\r\n" gives {0, 1, 1, 2}. A
// lone CR counts as a break, and a text ending in a break ends with an empty slice at 8. An offset
// inside a break belongs to that break's line, and an offset past the end belongs to the last
// slice.
TEST(LineSlices, CutAtEveryKindOfBreakAndEndWithAnOpenSlice) {
    const auto slices = EditorLineMoveHelper::GetLineSlices(Q("a\r\nbb\rc\n"));
    ASSERT_EQ(slices.size(), 4u);
    EXPECT_EQ(slices[0], (EditorLineMoveHelper::LineSlice{0, 1, 1, 2}));
    EXPECT_EQ(slices[1], (EditorLineMoveHelper::LineSlice{3, 2, 5, 1}));
    EXPECT_EQ(slices[2], (EditorLineMoveHelper::LineSlice{6, 1, 7, 1}));
    EXPECT_EQ(slices[3], (EditorLineMoveHelper::LineSlice{8, 0, 8, 0}));
    EXPECT_EQ(EditorLineMoveHelper::GetLineIndexByOffset(slices, 2), 0);  // inside the CR LF
    EXPECT_EQ(EditorLineMoveHelper::GetLineIndexByOffset(slices, 3), 1);
    EXPECT_EQ(EditorLineMoveHelper::GetLineIndexByOffset(slices, 99), 3);
}

TEST(LineMove, DownSwapsContentsAndCarriesBreakpointAndExecutionLine) {
    const QString text = Q("l1\nl2\nline3\nl4\nl5");
    const std::vector<std::int32_t> breakpoints{3, 1, 3};
    const std::int32_t caret = OffsetOfLine(text, 3) + 2;
    const auto result = EditorLineMoveHelper::MoveSelectedLines(text, caret, 0, caret, true, &breakpoints, 4);
    EXPECT_EQ(result.Text, Q("l1\nl2\nl4\nline3\nl5"));
    EXPECT_EQ(result.Breakpoints, (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(result.ActiveExecutionLine, 3);
    EXPECT_EQ(result.CaretOffset, OffsetOfLine(result.Text, 4) + 2);  // same column of the moved line
    EXPECT_EQ(result.SelectionLength, 0);
    EXPECT_TRUE(result.HasChanges);
}

TEST(LineMove, AtTheEdgesNothingChanges) {
    const QString text = Q("a\nb\nc");
    const std::vector<std::int32_t> breakpoints{3, 2, 2};
    // At the edges the text stays, but the input is still normalised: breakpoints come back sorted
    // and unique, a length of 99 is cut to the 4 characters after offset 1, and a caret of -4 is
    // raised to 0.
    const auto down = EditorLineMoveHelper::MoveSelectedLines(text, 5, 0, 5, true, &breakpoints, 2);
    EXPECT_EQ(down, (EditorLineMoveResult{text, 5, 0, 5, {2, 3}, 2, false}));
    const auto up = EditorLineMoveHelper::MoveSelectedLines(text, 1, 99, -4, false, nullptr, std::nullopt);
    EXPECT_EQ(up, (EditorLineMoveResult{text, 1, 4, 0, {}, std::nullopt, false}));
}

TEST(LineMove, SelectionEndingAtALineStartMovesOnlyTheLinesAboveIt) {
    const QString text = Q("l1\nline2\nline3\nl4\nl5");
    const std::int32_t start = OffsetOfLine(text, 2) + 2;
    const std::int32_t end = OffsetOfLine(text, 4);
    const std::vector<std::int32_t> breakpoints{1, 2, 4, 5};
    const auto result = EditorLineMoveHelper::MoveSelectedLines(text, start, end - start, end, false, &breakpoints, 1);
    EXPECT_EQ(result.Text, Q("line2\nline3\nl1\nl4\nl5"));
    EXPECT_EQ(result.SelectionStart, 2);
    EXPECT_EQ(result.SelectionLength, end - start);
    EXPECT_EQ(result.Breakpoints, (std::vector<std::int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(result.ActiveExecutionLine, 3);
}

// The moved last line takes the CR LF break, and "two" becomes the last line, without a break.
TEST(LineMove, LastLineWithoutBreakMovesUpInCrlfText) {
    const QString text = Q("one\r\ntwo\r\nlast");
    const std::int32_t caret = std::int32_t(text.size());
    const auto result = EditorLineMoveHelper::MoveSelectedLines(text, caret, 0, caret, false, nullptr, std::nullopt);
    EXPECT_EQ(result.Text, Q("one\r\nlast\r\ntwo"));
    EXPECT_EQ(result.CaretOffset, 9);  // end of "last", before its new break
}

TEST(LineMove, SelectedBlockMovesDownOverTheNextLine) {
    const QString text = Q("a\nb\nc\nd\n");
    const auto result = EditorLineMoveHelper::MoveSelectedLines(text, 0, 3, 0, true, nullptr, std::nullopt);
    EXPECT_EQ(result.Text, Q("c\na\nb\nd\n"));
    EXPECT_EQ(result.SelectionStart, 2);
    EXPECT_EQ(result.SelectionLength, 3);
}

TEST(WholeLineCopy, TakesTheCaretLineOnlyWithoutSelection) {
    struct Case {
        const char* text;
        std::int32_t start, length, caret;
        bool copies;
        const char* copy;
    };
    // Copy uses the text's first kind of break, or LF when there is none. A selection that runs
    // past the end counts as none, and so does a negative length.
    const Case cases[] = {
        {"a\nmiddle\nc", 4, 0, 4, true, "middle\n"},
        {"a\r\nlast", 5, 0, 5, true, "last\r\n"},  // the text's first kind of break
        {"only", 2, 0, 2, true, "only\n"},         // LF when there is none
        {"", 0, 0, 0, true, "\n"},
        {"a\nmiddle\nc", 2, 3, 4, false, ""},  // a selection
        {"a\nb", 3, 5, 3, true, "b\n"},        // a selection past the end counts as none
        {"a\nb", 1, -2, 0, true, "a\n"},       // negative length: no selection
    };
    for (const Case& c : cases) {
        // Prefilled so each case shows the output is overwritten, emptied when a selection blocks
        // the copy.
        QString copy = QStringLiteral("stale");
        EXPECT_EQ(EditorLineClipboardHelper::TryGetWholeLineCopyText(Q(c.text), c.start, c.length, c.caret, copy),
                  c.copies)
            << c.text;
        EXPECT_EQ(copy, Q(c.copy)) << c.text;
    }
}

// Results are text, selection start, selection length, caret and whether the paste was handled. A
// whole-line paste goes below the caret line, and the last line gets a break first, but a
// selection is simply replaced. Not pasting as a line, or an empty clipboard, leaves the text as
// it is, though the caret is still clamped to the text's end.
TEST(WholeLinePaste, InsertsBelowTheCaretLineWhateverTheColumn) {
    struct Case {
        const char* text;
        std::int32_t start, length, caret;
        const char* clipboard;
        bool asLine;
        EditorClipboardPasteResult expected;
    };
    const Case cases[] = {
        {"ab\ncd", 1, 0, 1, "xy\n", true, {Q("ab\nxy\ncd"), 5, 0, 5, true}},
        {"ab\ncd", 4, 0, 4, "xy\n", true, {Q("ab\ncd\nxy\n"), 8, 0, 8, true}},  // last line gets a break first
        {"ab\r\ncd", 5, 0, 5, "xy\r\n", true, {Q("ab\r\ncd\r\nxy\r\n"), 10, 0, 10, true}},
        {"ab", 1, 0, 1, "xy\r\n", true, {Q("ab\r\nxy\r\n"), 6, 0, 6, true}},  // break of the clipboard text
        {"abcd", 1, 2, 1, "xy\n", true, {Q("axy\nd"), 4, 0, 4, true}},        // a selection is replaced
        {"ab", 1, 0, 1, "xy\n", false, {Q("ab"), 1, 0, 1, false}},
        {"ab", 9, 0, 9, "", true, {Q("ab"), 2, 0, 2, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorLineClipboardHelper::PasteClipboardText(Q(c.text), c.start, c.length, c.caret, Q(c.clipboard),
                                                                c.asLine),
                  c.expected)
            << c.text << " / " << c.clipboard;
    }
}
