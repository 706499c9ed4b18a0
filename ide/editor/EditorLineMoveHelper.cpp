/*
 * Moves a block of whole lines one place up or down. It reorders line contents while each line
 * break keeps its slot, so breaks of mixed kinds stay where they were. GetLineSlices splits the
 * text, and MoveSelectedLines builds a permutation of line indices and rebuilds the text from it.
 * It then maps the selection and caret into the moved block, and the 1-based breakpoints and
 * execution line through RemapLineNumber.
 */
#include "EditorLineMoveHelper.h"

#include <algorithm>

namespace ZavikBasic::Ide {

namespace {

using LineSlice = EditorLineMoveHelper::LineSlice;

// Sorts and drops repeats; for example, {5,2,5} becomes {2,5}.
std::vector<std::int32_t> DistinctAscending(std::vector<std::int32_t> lines) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// first and last are the block's 1-based lines before the move.
std::int32_t RemapLineNumber(std::int32_t line, std::int32_t first, std::int32_t last, bool moveDown) {
    if (moveDown) {
        if (line >= first && line <= last) return line + 1;
        if (line == last + 1) return first;
    } else {
        if (line >= first && line <= last) return line - 1;
        if (line == first - 1) return last;
    }
    return line;
}

std::optional<std::int32_t> RemapLineNumber(std::optional<std::int32_t> line, std::int32_t first, std::int32_t last,
                                            bool moveDown) {
    if (!line) return std::nullopt;
    return RemapLineNumber(*line, first, last, moveDown);
}

std::vector<std::int32_t> RemapBreakpoints(const std::vector<std::int32_t>* breakpoints, std::int32_t first,
                                           std::int32_t last, bool moveDown) {
    std::vector<std::int32_t> lines;
    if (!breakpoints) return lines;
    for (std::int32_t line : *breakpoints) {
        const std::int32_t moved = RemapLineNumber(line, first, last, moveDown);
        // Non-positive entries of the input are dropped here.
        if (moved > 0) lines.push_back(moved);
    }
    return DistinctAscending(std::move(lines));
}

EditorLineMoveResult CreateResult(QString text, std::int32_t start, std::int32_t end, std::int32_t caret,
                                  std::vector<std::int32_t> breakpoints, std::optional<std::int32_t> executionLine,
                                  bool hasChanges) {
    return EditorLineMoveResult{std::move(text),        start,         end - start, caret,
                                std::move(breakpoints), executionLine, hasChanges};
}

}  // namespace

std::vector<LineSlice> EditorLineMoveHelper::GetLineSlices(const QString& text) {
    std::vector<LineSlice> slices;
    std::int32_t start = 0;
    const auto size = std::int32_t(text.size());
    for (std::int32_t i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        // CR LF is one break of length 2, and a lone CR or LF is length 1. For example, "a\r\nb"
        // gives {0,1,1,2}, then the final slice {3,1,4,0}.
        const std::int32_t delimiter = (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ? 2 : 1;
        slices.push_back(LineSlice{start, i - start, i, delimiter});
        i += delimiter - 1;
        start = i + 1;
    }
    // The final slice has no break and is empty when the text ends with one, so there is always at
    // least one slice.
    slices.push_back(LineSlice{start, size - start, size, 0});
    return slices;
}

std::int32_t EditorLineMoveHelper::GetLineIndexByOffset(const std::vector<LineSlice>& slices, std::int32_t offset) {
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (slices[i].Offset + slices[i].TotalLength() > offset) return std::int32_t(i);
    }
    return std::int32_t(slices.size()) - 1;
}

EditorLineMoveResult EditorLineMoveHelper::MoveSelectedLines(const QString& text, std::int32_t selectionStart,
                                                             std::int32_t selectionLength, std::int32_t caretOffset,
                                                             bool moveDown,
                                                             const std::vector<std::int32_t>* breakpoints,
                                                             std::optional<std::int32_t> activeExecutionLine) {
    const auto length = std::int32_t(text.size());
    const std::int32_t start = std::clamp(selectionStart, 0, length);
    const std::int32_t end = selectionLength < 0 ? start : std::clamp(start + selectionLength, start, length);
    const std::int32_t caret = std::clamp(caretOffset, 0, length);

    const std::vector<LineSlice> slices = GetLineSlices(text);
    const std::int32_t firstIndex = GetLineIndexByOffset(slices, start);
    // The end offset is exclusive, so a selection that stops at the start of a line does not pull
    // that line into the block. An empty selection moves only the line of start.
    const std::int32_t lastIndex = end > start ? GetLineIndexByOffset(slices, end - 1) : firstIndex;
    const auto lineCount = std::int32_t(slices.size());

    // A block already at the top or bottom cannot move. Everything is returned as it was, with
    // HasChanges false, and only the breakpoints are brought to distinct ascending order.
    if ((!moveDown && firstIndex == 0) || (moveDown && lastIndex == lineCount - 1)) {
        std::vector<std::int32_t> unchanged =
            breakpoints ? DistinctAscending(*breakpoints) : std::vector<std::int32_t>();
        return CreateResult(text, start, end, caret, std::move(unchanged), activeExecutionLine, false);
    }

    // New order of the line contents: the neighbour jumps over the block.
    std::vector<std::int32_t> order(lineCount);
    for (std::int32_t i = 0; i < lineCount; ++i) order[i] = i;
    std::int32_t newFirst;
    if (moveDown) {
        order[firstIndex] = lastIndex + 1;
        for (std::int32_t i = firstIndex; i <= lastIndex; ++i) order[i + 1] = i;
        newFirst = firstIndex + 1;
    } else {
        // Moving up mirrors it: block lines move one slot earlier and the line before the block
        // takes the last slot. For block 1..2, order becomes {1,2,0,3}.
        for (std::int32_t i = firstIndex; i <= lastIndex; ++i) order[i - 1] = i;
        order[lastIndex] = firstIndex - 1;
        newFirst = firstIndex - 1;
    }

    QString moved;
    moved.reserve(text.size() + 2);
    std::int32_t newBlockStart = 0;
    for (std::int32_t i = 0; i < lineCount; ++i) {
        if (i == newFirst) newBlockStart = std::int32_t(moved.size());
        const LineSlice& content = slices[order[i]];
        moved += QStringView(text).mid(content.Offset, content.Length);
        // Content comes from slices[order[i]] but the break comes from slices[i], so breaks keep
        // their positions. The last slot gets none, since the final slice never has one.
        if (i < lineCount - 1) moved += QStringView(text).mid(slices[i].DelimiterOffset, slices[i].DelimiterLength);
    }

    // Distances from the block start, measured in the block as it is laid out after the move.
    std::int32_t blockLength = 0;
    for (std::int32_t i = newFirst; i <= newFirst + (lastIndex - firstIndex); ++i) {
        // The block is measured with the breaks of its new slots, because CR LF and LF breaks
        // differ in length.
        blockLength += slices[order[i]].Length + (i < lineCount - 1 ? slices[i].DelimiterLength : 0);
    }
    const std::int32_t oldBlockStart = slices[firstIndex].Offset;
    auto place = [&](std::int32_t offset) {
        // Offsets are measured from the old block start and clamped into the new block, so the
        // selection and caret travel with it. A caret outside the block is pulled to the block's
        // start or end.
        return newBlockStart + std::clamp(offset - oldBlockStart, 0, blockLength);
    };
    const std::int32_t newStart = place(start);
    const std::int32_t newEnd = place(end);
    const std::int32_t newCaret = place(caret);

    // Marks use 1-based line numbers, one more than the slice indices.
    const std::int32_t first = firstIndex + 1;
    const std::int32_t last = lastIndex + 1;
    return CreateResult(std::move(moved), newStart, newEnd, newCaret,
                        RemapBreakpoints(breakpoints, first, last, moveDown),
                        RemapLineNumber(activeExecutionLine, first, last, moveDown), true);
}

}  // namespace ZavikBasic::Ide
