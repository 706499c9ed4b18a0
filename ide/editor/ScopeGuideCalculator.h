#pragma once
// The blocks that scope guides show, found by a light line scanner that pairs openers with
// closers by their first keywords (so text that does not parse still gets guides), and the
// numbers the guide painter needs.

#include <QRectF>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace ZavikBasic::Ide {

enum class ScopeBlockKind : std::int32_t {
    Type = 0,
    Function = 1,
    Sub = 2,
    If = 3,
    While = 4,
    For = 5,
    Repeat = 6,
    Do = 7,
    Select = 8
};

struct OpenBlock {
    ScopeBlockKind Kind = ScopeBlockKind::Type;
    std::int32_t StartLine = 0;
    std::int32_t IndentColumns = 0;
    bool operator==(const OpenBlock&) const = default;
};

struct ScopeGuide {
    std::int32_t StartLine = 0;  // the opener's line
    std::int32_t EndLine = 0;    // the closer's line, or the last line when never closed
    std::int32_t IndentColumns = 0;
    bool operator==(const ScopeGuide&) const = default;
};

class ScopeGuideCalculator {
public:
    // Sorted by start line, then indentation. Safe on any thread.
    static std::vector<ScopeGuide> Calculate(const QString& text);
};

// A blank counts one column, a tab four.
std::int32_t GetLeadingIndentColumns(QStringView line);

// The guides that contain the caret's line, in order.
std::vector<ScopeGuide> GetVisibleGuides(const std::vector<ScopeGuide>& guides, std::int32_t caretLine);
// The innermost guide of the caret's line: no other guide containing it is indented more.
bool IsActiveGuide(const ScopeGuide& guide, const std::vector<ScopeGuide>& guides, std::int32_t caretLine);

// Rounds to whole pixels (halves to even) and centres odd-width strokes on a pixel.
double SnapToPixel(double value, double thickness);

// The filled rectangle of a guide between y top and y bottom (already clipped to the
// visible lines) at its indentation; an empty rectangle when it is not drawn.
QRectF ScopeGuideRect(const ScopeGuide& guide, double characterWidth, double thickness, double yTop, double yBottom,
                      double viewWidth);

}  // namespace ZavikBasic::Ide
