#pragma once
// How an edit moves line-anchored marks (breakpoints, the execution line, gutter marks).
// The change itself says which lines moved, so a paste of several lines, or Enter at the
// start of a line, carries the marks with their text whatever the caret does afterwards.

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace ZavikBasic::Ide {

struct EditorLineEdit {
    std::int32_t FirstLine = 1;      // first line whose text moved or went away
    std::int32_t RemovedLines = 0;   // lines FirstLine .. FirstLine + RemovedLines - 1 are gone
    std::int32_t InsertedLines = 0;  // then this many lines were inserted before the rest

    std::int32_t Delta() const { return InsertedLines - RemovedLines; }
    bool operator==(const EditorLineEdit&) const = default;

    // A replacement at offset of the text after the edit (the text before offset is the same
    // as before it) that removed and inserted the given numbers of line breaks. An edit that
    // starts inside a line leaves that line where it is: the moved lines start below it.
    static EditorLineEdit FromChange(const QString& textAfter, qsizetype offset, std::int32_t removedLineBreaks,
                                     std::int32_t insertedLineBreaks);
    // The same from the 1-based line of offset and whether offset starts that line.
    static EditorLineEdit FromLineChange(std::int32_t line, bool atLineStart, std::int32_t removedLineBreaks,
                                         std::int32_t insertedLineBreaks);
    // The same from the removed and inserted texts.
    static EditorLineEdit FromChange(const QString& textAfter, qsizetype offset, const QString& removedText,
                                     const QString& insertedText);
    // The same from what a text widget reports: the inserted characters (at offset of the
    // text after the edit) and the change of the line count.
    static EditorLineEdit FromInsertedRange(const QString& textAfter, qsizetype offset, qsizetype charsAdded,
                                            std::int32_t lineCountDelta);
    // The caret's line after the edit and the change of the line count, as the line count
    // alone tells it (lines from the caret's line on moved).
    static EditorLineEdit FromCaretLine(std::int32_t caretLine, std::int32_t delta);
};

// Line breaks of a text (CR LF, LF and lone CR each count once).
std::int32_t CountLineBreaks(const QString& text);

// Where a mark on line moves; nullopt when its line was removed.
std::optional<std::int32_t> ShiftLine(std::int32_t line, const EditorLineEdit& edit);
// An execution line on a removed line stays on the edit's first line instead.
std::int32_t ShiftExecutionLine(std::int32_t line, const EditorLineEdit& edit);
// Breakpoints that land on one line merge.
std::set<std::int32_t> ShiftBreakpoints(const std::set<std::int32_t>& lines, const EditorLineEdit& edit);
// Flags that land on one line are or-ed.
std::map<std::int32_t, int> ShiftLineFlags(const std::map<std::int32_t, int>& flags, const EditorLineEdit& edit);

}  // namespace ZavikBasic::Ide
