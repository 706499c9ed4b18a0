/*
 * Decides breakpoint placement by walking the document with ForEachLine, which splits at LF only
 * and stops as soon as its visitor returns false. CanSetBreakpoint and RemoveInvalidBreakpoints
 * both judge a line with ContainsCode, so a CR left before an LF counts as white space.
 */
#include "EditorBreakpointPolicy.h"

#include <QFileInfo>

namespace ZavikBasic::Ide {

namespace {

// Calls visit(lineNumber, line) for each LF-separated line until it returns false.
template <class F>
void ForEachLine(const QString& text, F&& visit) {
    qsizetype start = 0;
    for (std::int32_t number = 1;; ++number) {
        const qsizetype end = text.indexOf(u'\n', start);
        const QStringView line = QStringView(text).mid(start, (end < 0 ? text.size() : end) - start);
        // A text ending in LF still gets one empty last line: after the final LF, end is -1 and
        // the rest of the text is empty.
        if (!visit(number, line) || end < 0) return;
        start = end + 1;
    }
}

}  // namespace

bool EditorBreakpointPolicy::ContainsCode(QStringView run) {
    for (QChar c : run) {
        if (!c.isSpace()) return true;
    }
    return false;
}

bool EditorBreakpointPolicy::CanSetBreakpoint(const QString& text, std::int32_t lineNumber) {
    if (lineNumber < 1 || text.isEmpty()) return false;
    bool allowed = false;
    ForEachLine(text, [&](std::int32_t number, QStringView line) {
        // Lines above the target are skipped, and the target line sets the result and stops the
        // walk. A line number past the end is never visited, so allowed stays false.
        if (number < lineNumber) return true;
        allowed = ContainsCode(line);
        return false;
    });
    return allowed;
}

bool EditorBreakpointPolicy::RemoveInvalidBreakpoints(std::set<std::int32_t>& breakpoints, const QString& text) {
    if (breakpoints.empty()) return false;
    std::set<std::int32_t> valid;
    if (!text.isEmpty()) {
        const std::int32_t last = *breakpoints.rbegin();
        ForEachLine(text, [&](std::int32_t number, QStringView line) {
            if (breakpoints.count(number) && ContainsCode(line)) valid.insert(number);
            // The walk stops once every breakpoint is confirmed or the highest breakpoint line is
            // reached. A breakpoint beyond the last line is never visited and so drops out.
            return valid.size() < breakpoints.size() && number < last;
        });
    }
    // With empty text, valid stays empty, so every breakpoint is removed.
    if (valid == breakpoints) return false;
    breakpoints = std::move(valid);
    return true;
}

bool EditorBreakpointPolicy::AcceptsBreakpoints(const QString& filePathOrName) {
    const QString suffix = QFileInfo(filePathOrName).suffix().trimmed();
    return suffix.isEmpty() || suffix.compare(QLatin1String("zb"), Qt::CaseInsensitive) == 0;
}

}  // namespace ZavikBasic::Ide
