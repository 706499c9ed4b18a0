/*
 * Finds scope guides by scanning lines one at a time, skipping blank lines and comment lines,
 * tokenizing the rest and matching each line's leading keywords against openers and closers with a
 * stack of open blocks. Calculate's sorted output is what GetVisibleGuides and IsActiveGuide
 * filter for the caret's line. ScopeGuideRect, through SnapToPixel, turns a guide's indentation
 * into the pixel rectangle the painter fills.
 */
#include "ScopeGuideCalculator.h"

#include "EditorText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// Only the first token is looked at; nothing later on the line changes the result.
std::optional<ScopeBlockKind> TryGetOpeningBlock(const std::vector<Token>& tokens) {
    if (tokens.empty() || tokens[0].Type != eTokenType::Keyword) return std::nullopt;
    switch (tokens[0].Keyword()) {
    case eKeyword::Type: return ScopeBlockKind::Type;
    case eKeyword::Function: return ScopeBlockKind::Function;
    case eKeyword::Sub: return ScopeBlockKind::Sub;
    case eKeyword::If: return ScopeBlockKind::If;
    case eKeyword::While: return ScopeBlockKind::While;
    case eKeyword::For: return ScopeBlockKind::For;
    case eKeyword::Repeat: return ScopeBlockKind::Repeat;
    case eKeyword::Do: return ScopeBlockKind::Do;
    case eKeyword::Select: return ScopeBlockKind::Select;
    default: return std::nullopt;
    }
}

// End needs a second keyword naming the block, so "End If" gives If and a bare "End" gives
// nothing; Wend, Next, Until and Loop each close their block alone.
std::optional<ScopeBlockKind> TryGetClosingBlock(const std::vector<Token>& tokens) {
    if (tokens.empty() || tokens[0].Type != eTokenType::Keyword) return std::nullopt;
    switch (tokens[0].Keyword()) {
    case eKeyword::End:
        if (tokens.size() < 2 || tokens[1].Type != eTokenType::Keyword) return std::nullopt;
        switch (tokens[1].Keyword()) {
        case eKeyword::Type: return ScopeBlockKind::Type;
        case eKeyword::Function: return ScopeBlockKind::Function;
        case eKeyword::Sub: return ScopeBlockKind::Sub;
        case eKeyword::If: return ScopeBlockKind::If;
        case eKeyword::Select: return ScopeBlockKind::Select;
        default: return std::nullopt;
        }
    case eKeyword::Wend: return ScopeBlockKind::While;
    case eKeyword::Next: return ScopeBlockKind::For;
    case eKeyword::Until: return ScopeBlockKind::Repeat;
    case eKeyword::Loop: return ScopeBlockKind::Do;
    default: return std::nullopt;
    }
}

// Pops up to and including the partner; blocks opened after it end here too.
void CloseBlock(std::vector<OpenBlock>& stack, std::vector<ScopeGuide>& guides, ScopeBlockKind kind,
                std::int32_t line) {
    while (!stack.empty()) {
        const OpenBlock block = stack.back();
        stack.pop_back();
        guides.push_back(ScopeGuide{block.StartLine, line, block.IndentColumns});
        if (block.Kind == kind) return;
    }
}

}  // namespace

// Stops at the first character that is neither blank nor tab; for example, a tab then two blanks
// gives 4 + 2 = 6.
std::int32_t GetLeadingIndentColumns(QStringView line) {
    std::int32_t columns = 0;
    for (QChar c : line) {
        if (c == u' ') {
            columns += 1;
        } else if (c == u'\t') {
            columns += 4;
        } else {
            break;
        }
    }
    return columns;
}

std::vector<ScopeGuide> ScopeGuideCalculator::Calculate(const QString& text) {
    std::vector<ScopeGuide> guides;
    if (text.isEmpty()) return guides;
    // CRLF becomes LF before splitting, so line numbers count LF-separated lines.
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = normalized.split(u'\n');

    std::vector<OpenBlock> stack;
    bool inBlockComment = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto number = std::int32_t(i + 1);
        const QString trimmed = lines[i].trimmed();
        // Inside a Rem block only the closer is looked for; neither the opener line nor the closer
        // line opens or closes a scope.
        if (inBlockComment) {
            if (IsBlockCommentCloser(trimmed)) inBlockComment = false;
            continue;
        }
        if (IsBlockCommentOpener(trimmed)) {
            inBlockComment = true;
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(u'\'')) continue;
        // A line the tokenizer refuses, or one that yields no tokens, is skipped.
        const std::optional<std::vector<Token>> tokens = TryTokenizeLine(lines[i], QStringLiteral("<editor>"), number);
        if (!tokens || tokens->empty()) continue;
        if (std::optional<ScopeBlockKind> closed = TryGetClosingBlock(*tokens))
            CloseBlock(stack, guides, *closed, number);
        if (std::optional<ScopeBlockKind> opened = TryGetOpeningBlock(*tokens)) {
            // The indentation recorded is the opener line's own leading indentation, measured on
            // the untrimmed line.
            stack.push_back(OpenBlock{*opened, number, GetLeadingIndentColumns(lines[i])});
        }
    }
    // Blocks still open at the end stretch to the last line, which is an empty one when the text
    // ends with a newline.
    const auto lastLine = std::int32_t(lines.size());
    while (!stack.empty()) {
        guides.push_back(ScopeGuide{stack.back().StartLine, lastLine, stack.back().IndentColumns});
        stack.pop_back();
    }
    // The stable sort keeps the push order of guides that tie on both start line and indentation.
    std::stable_sort(guides.begin(), guides.end(), [](const ScopeGuide& a, const ScopeGuide& b) {
        return a.StartLine != b.StartLine ? a.StartLine < b.StartLine : a.IndentColumns < b.IndentColumns;
    });
    return guides;
}

std::vector<ScopeGuide> GetVisibleGuides(const std::vector<ScopeGuide>& guides, std::int32_t caretLine) {
    std::vector<ScopeGuide> visible;
    for (const ScopeGuide& guide : guides) {
        // Both ends are inclusive, so the opener line and the closer line count as inside.
        if (guide.StartLine <= caretLine && caretLine <= guide.EndLine) visible.push_back(guide);
    }
    return visible;
}

bool IsActiveGuide(const ScopeGuide& guide, const std::vector<ScopeGuide>& guides, std::int32_t caretLine) {
    if (caretLine < guide.StartLine || caretLine > guide.EndLine) return false;
    // Only a strictly deeper guide excludes this one, so two equally indented guides containing
    // the caret can both be active.
    return std::none_of(guides.begin(), guides.end(), [&](const ScopeGuide& other) {
        return other != guide && other.IndentColumns > guide.IndentColumns && other.StartLine <= caretLine &&
               caretLine <= other.EndLine;
    });
}

double SnapToPixel(double value, double thickness) {
    const double rounded = std::nearbyint(value);  // default rounding mode: halves to even
    // The thickness is rounded to a whole number before its parity is tested; for example, value
    // 12.5 with thickness 1 gives 12 + 0.5 = 12.5, and with thickness 2 gives 12.
    const auto wholeThickness = static_cast<long long>(std::nearbyint(thickness));
    return wholeThickness % 2 != 0 ? rounded + 0.5 : rounded;
}

QRectF ScopeGuideRect(const ScopeGuide& guide, double characterWidth, double thickness, double yTop, double yBottom,
                      double viewWidth) {
    if (yTop >= yBottom) return QRectF();
    const double x = SnapToPixel(guide.IndentColumns * characterWidth, thickness);
    // A guide at or left of x 0, or at or past the view's width, is not drawn.
    if (x <= 0 || x >= viewWidth) return QRectF();
    // Example: indent 4, character width 8, thickness 1, y from 100 to 120: x = 32.5, left = 32,
    // top = nearbyint(100.5) = 100, bottom = max(101, 119) = 119, giving a rectangle 1 wide and 19
    // high.
    const double left = std::nearbyint(x - thickness / 2);
    const double top = std::nearbyint(yTop + 1 - thickness / 2);
    const double bottom = std::max(top + thickness, std::ceil(yBottom - 1));
    return QRectF(left, top, thickness, bottom - top);
}

}  // namespace ZavikBasic::Ide
