#pragma once
// Which lines may hold a breakpoint (any line with a non-blank character, a comment line
// too), and dropping the breakpoints an edit left on blank or missing lines. Lines are
// split at LF only; a CR before it is white space of the line.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <set>

namespace ZavikBasic::Ide {

class EditorBreakpointPolicy {
public:
    EditorBreakpointPolicy() = delete;

    static bool CanSetBreakpoint(const QString& text, std::int32_t lineNumber);
    // True when the set changed.
    static bool RemoveInvalidBreakpoints(std::set<std::int32_t>& breakpoints, const QString& text);
    static bool ContainsCode(QStringView run);
    // Breakpoints belong to source documents only; a text file's marks are ignored.
    static bool AcceptsBreakpoints(const QString& filePathOrName);
};

}  // namespace ZavikBasic::Ide
