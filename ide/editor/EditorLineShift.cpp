/*
 * Turns a text change into an EditorLineEdit and applies it to line numbers. Each factory reduces
 * one kind of change report to a first moved line plus counts of removed and inserted lines.
 * ShiftLine maps a single mark, and the other shift functions apply it to an execution line, a
 * breakpoint set and a flag map.
 */
#include "EditorLineShift.h"

#include <algorithm>

namespace ZavikBasic::Ide {

std::int32_t CountLineBreaks(const QString& text) {
    std::int32_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ++count;
        } else if (text[i] == u'\r') {
            ++count;
            // CR LF counts once, so the LF after a CR is skipped.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        }
    }
    return count;
}

EditorLineEdit EditorLineEdit::FromChange(const QString& textAfter, qsizetype offset, std::int32_t removedLineBreaks,
                                          std::int32_t insertedLineBreaks) {
    offset = std::clamp<qsizetype>(offset, 0, textAfter.size());
    const std::int32_t line = CountLineBreaks(textAfter.left(offset)) + 1;
    // The offset's line is one plus the breaks before it. Only an offset at a line start lets that
    // whole line move.
    const bool atLineStart = offset == 0 || textAfter[offset - 1] == u'\n' || textAfter[offset - 1] == u'\r';
    return FromLineChange(line, atLineStart, removedLineBreaks, insertedLineBreaks);
}

EditorLineEdit EditorLineEdit::FromLineChange(std::int32_t line, bool atLineStart, std::int32_t removedLineBreaks,
                                              std::int32_t insertedLineBreaks) {
    // Negative counts are raised to zero.
    return EditorLineEdit{atLineStart ? line : line + 1, std::max(removedLineBreaks, 0),
                          std::max(insertedLineBreaks, 0)};
}

EditorLineEdit EditorLineEdit::FromChange(const QString& textAfter, qsizetype offset, const QString& removedText,
                                          const QString& insertedText) {
    return FromChange(textAfter, offset, CountLineBreaks(removedText), CountLineBreaks(insertedText));
}

EditorLineEdit EditorLineEdit::FromInsertedRange(const QString& textAfter, qsizetype offset, qsizetype charsAdded,
                                                 std::int32_t lineCountDelta) {
    const std::int32_t inserted = CountLineBreaks(textAfter.mid(offset, charsAdded));
    // A widget reports no removed text, so removed breaks are inserted breaks minus the line-count
    // change. Pasting 3 breaks over a selection holding 1 gives delta 2, hence 1 removed and 3
    // inserted.
    return FromChange(textAfter, offset, inserted - lineCountDelta, inserted);
}

EditorLineEdit EditorLineEdit::FromCaretLine(std::int32_t caretLine, std::int32_t delta) {
    // A negative delta is read as that many removed lines and a positive one as inserted lines,
    // starting at the caret's line (at least 1).
    return EditorLineEdit{std::max(caretLine, 1), delta < 0 ? -delta : 0, delta > 0 ? delta : 0};
}

std::optional<std::int32_t> ShiftLine(std::int32_t line, const EditorLineEdit& edit) {
    if (line < edit.FirstLine) return line;
    if (line < edit.FirstLine + edit.RemovedLines) return std::nullopt;
    return std::max(line + edit.Delta(), 1);
}

std::int32_t ShiftExecutionLine(std::int32_t line, const EditorLineEdit& edit) {
    return ShiftLine(line, edit).value_or(edit.FirstLine);
}

std::set<std::int32_t> ShiftBreakpoints(const std::set<std::int32_t>& lines, const EditorLineEdit& edit) {
    std::set<std::int32_t> shifted;
    for (std::int32_t line : lines) {
        if (std::optional<std::int32_t> moved = ShiftLine(line, edit)) shifted.insert(*moved);
    }
    return shifted;
}

std::map<std::int32_t, int> ShiftLineFlags(const std::map<std::int32_t, int>& flags, const EditorLineEdit& edit) {
    std::map<std::int32_t, int> shifted;
    for (const auto& [line, value] : flags) {
        // operator[] starts a new entry at 0, so |= combines the flags of every line that lands
        // here.
        if (std::optional<std::int32_t> moved = ShiftLine(line, edit)) shifted[*moved] |= value;
    }
    return shifted;
}

}  // namespace ZavikBasic::Ide
