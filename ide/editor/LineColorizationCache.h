#pragma once
// The colourer's per-line cache. Block comments span lines, so a line's state depends on
// every line above it: lines are built in order, and an edit drops the changed line and
// everything below it. An analysis that changes no routine or local keeps the cache.

#include "SyntaxColorization.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace ZavikBasic::Ide {

// One document line as the colourer reads it: its text without the line break and the
// document offset of its first character.
struct ColorizerLine {
    QString Text;
    std::int32_t Offset = 0;
};

class LineColorizationCache {
public:
    using LineReader = std::function<ColorizerLine(std::int32_t lineNumber)>;

    // True when the names changed and the cache was emptied (the view needs a redraw).
    bool UpdateAnalysis(EditorAnalysisNames names);
    // Drops line n and every line after it.
    void InvalidateFromLine(std::int32_t lineNumber);
    // Drops from the line holding offset (clamped into text) of the text after an edit.
    void InvalidateForChange(const QString& textAfter, qsizetype offset);

    // The state of 1-based line n, building and caching every uncached line above it.
    const LineColorizationState& GetOrBuildLineState(std::int32_t lineNumber, const LineReader& readLine);

    std::int32_t FirstUnbuiltLine() const { return std::int32_t(m_lines.size()) + 1; }
    const EditorAnalysisNames& Names() const { return m_names; }

private:
    EditorAnalysisNames m_names;
    std::vector<LineColorizationState> m_lines;  // lines 1 .. FirstUnbuiltLine() - 1
};

// A reader over a whole text split into lines (tests and tools).
LineColorizationCache::LineReader ReadLinesOf(const QString& text);

}  // namespace ZavikBasic::Ide
