/*
 * Holds colouring states built strictly top to bottom, each seeded with whether the line above
 * ended inside a block comment. Analysis changes and edits cut the vector short, and the next
 * GetOrBuildLineState call rebuilds from the first missing line through a LineReader.
 */
#include "LineColorizationCache.h"

#include "EditorLineMoveHelper.h"
#include "EditorLineShift.h"

#include <algorithm>
#include <memory>

namespace ZavikBasic::Ide {

bool LineColorizationCache::UpdateAnalysis(EditorAnalysisNames names) {
    if (names == m_names) return false;
    m_names = std::move(names);
    // New names can change how any line colours, so every cached state goes.
    m_lines.clear();
    return true;
}

void LineColorizationCache::InvalidateFromLine(std::int32_t lineNumber) {
    const std::int32_t first = std::max(1, std::min(lineNumber, FirstUnbuiltLine()));
    m_lines.resize(std::size_t(first - 1));
}

void LineColorizationCache::InvalidateForChange(const QString& textAfter, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, textAfter.size());
    // The changed line is one more than the LFs before the offset.
    InvalidateFromLine(CountLineBreaks(textAfter.left(offset)) + 1);
}

const LineColorizationState& LineColorizationCache::GetOrBuildLineState(std::int32_t lineNumber,
                                                                        const LineReader& readLine) {
    lineNumber = std::max(lineNumber, 1);
    bool inBlockComment = m_lines.empty() ? false : m_lines.back().EndsInBlockComment;
    for (std::int32_t n = FirstUnbuiltLine(); n <= lineNumber; ++n) {
        const ColorizerLine line = readLine(n);
        m_lines.push_back(CreateLineColorizationState(line.Text, line.Offset, inBlockComment, m_names));
        inBlockComment = m_lines.back().EndsInBlockComment;
    }
    return m_lines[std::size_t(lineNumber - 1)];
}

LineColorizationCache::LineReader ReadLinesOf(const QString& text) {
    auto shared = std::make_shared<const QString>(text);
    auto slices =
        std::make_shared<const std::vector<EditorLineMoveHelper::LineSlice>>(EditorLineMoveHelper::GetLineSlices(text));
    return [shared, slices](std::int32_t n) {
        // A line past the end reads as empty text at the text's end offset, so building below the
        // last line still yields a state.
        if (n < 1 || std::size_t(n) > slices->size()) return ColorizerLine{QString(), std::int32_t(shared->size())};
        const auto& slice = (*slices)[std::size_t(n - 1)];
        return ColorizerLine{shared->mid(slice.Offset, slice.Length), slice.Offset};
    };
}

}  // namespace ZavikBasic::Ide
