/*
 * Turns diagnostics into document ranges to underline and computes the zigzag drawn under them. A
 * diagnostic with a length covers that many characters from its column. One without a length
 * covers the word at its column, bounded by IsDiagnosticBoundary. CommonEnd clamps both kinds of
 * span to the line and the document and makes them at least one character long.
 */
#include "DiagnosticSquiggles.h"

#include "EditorLineMoveHelper.h"

#include <algorithm>

namespace ZavikBasic::Ide {

namespace {

using LineSlice = EditorLineMoveHelper::LineSlice;

struct Span {
    std::int32_t Start = 0;
    std::int32_t Length = 1;
};

// Both span rules end here: p and e are positions within the line.
Span CommonEnd(std::int32_t documentLength, const LineSlice& line, std::int32_t p, std::int32_t e) {
    // start is clamped to the document's last character, or to 0 for an empty document.
    const std::int32_t start = std::clamp(line.Offset + p, 0, std::max(documentLength - 1, 0));
    const std::int32_t lineEnd = line.Offset + line.Length;
    // The length is at least 1 and no more than to the line's end or than e - p. For example, a
    // line at offset 10 of length 5 with p 3 and e 9 gives start 13 and length min(2, 6) = 2.
    const std::int32_t length = std::max(1, std::min(std::max(1, lineEnd - start), e - p));
    return Span{start, length};
}

Span GetExplicitDiagnosticSpan(std::int32_t documentLength, const LineSlice& line, std::int32_t column,
                               std::int32_t length) {
    // The column is 1-based and is clamped into the line.
    const std::int32_t p = std::clamp(column - 1, 0, std::max(line.Length - 1, 0));
    return CommonEnd(documentLength, line, p, p + length);
}

Span GetDiagnosticSpan(std::int32_t documentLength, const LineSlice& line, QStringView text, std::int32_t column) {
    const auto size = std::int32_t(text.size());
    if (size == 0) return CommonEnd(documentLength, line, 0, 1);
    // White space at the column is skipped; when only white space remains, the last character is
    // used.
    std::int32_t i = std::clamp(column - 1, 0, size - 1);
    while (i < size && text[i].isSpace()) ++i;
    if (i >= size) i = size - 1;
    auto nextBoundary = [&](std::int32_t from) {
        while (from < size && !IsDiagnosticBoundary(text[from])) ++from;
        return from;
    };
    std::int32_t e = nextBoundary(i + 1);
    std::int32_t p = i;
    // When the character at i is itself a boundary such as "(", the squiggle moves to the word
    // after any spaces; with nothing after it, the squiggle runs to the line's end.
    if (e == i + 1 && IsDiagnosticBoundary(text[i])) {
        std::int32_t j = i + 1;
        while (j < size && text[j].isSpace()) ++j;
        if (j >= size) {
            e = size;
        } else {
            p = j;
            e = nextBoundary(p);
        }
    }
    if (e <= p) e = std::min(p + 1, size);
    return CommonEnd(documentLength, line, p, e);
}

}  // namespace

bool IsDiagnosticBoundary(QChar c) {
    return c.isSpace() || c == u'\'' || c == u'(' || c == u')' || c == u',' || c == u':' || c == u';' || c == u'[' ||
           c == u']';
}

std::vector<DiagnosticSegment> BuildDiagnosticSegments(const QString& documentText,
                                                       const std::vector<EditorDiagnostic>& diagnostics) {
    std::vector<DiagnosticSegment> segments;
    if (diagnostics.empty() || documentText.isEmpty()) return segments;
    const std::vector<LineSlice> lines = EditorLineMoveHelper::GetLineSlices(documentText);
    const auto documentLength = std::int32_t(documentText.size());
    for (const EditorDiagnostic& diagnostic : diagnostics) {
        // Diagnostics outside the document's lines are dropped rather than clamped.
        if (diagnostic.LineNumber < 1 || diagnostic.ColumnNumber < 1 ||
            std::size_t(diagnostic.LineNumber) > lines.size()) {
            continue;
        }
        const LineSlice& line = lines[std::size_t(diagnostic.LineNumber - 1)];
        const Span span =
            diagnostic.Length < 1
                ? GetDiagnosticSpan(documentLength, line, QStringView(documentText).mid(line.Offset, line.Length),
                                    diagnostic.ColumnNumber)
                : GetExplicitDiagnosticSpan(documentLength, line, diagnostic.ColumnNumber, diagnostic.Length);
        segments.push_back(DiagnosticSegment{span.Start, span.Length, diagnostic.Message});
    }
    return segments;
}

std::vector<QPointF> SquigglePoints(double x, double y, double width, double height) {
    std::vector<QPointF> points;
    if (width <= 0) return points;
    // The baseline sits 1.5 units above the rectangle's bottom.
    const double baseline = y + height - 1.5;
    // A height of 16 gives an amplitude of 1.0; very small or large heights are held between 0.6
    // and 1.2.
    const double amplitude = std::clamp(height * 0.0625, 0.6, 1.2);
    points.emplace_back(x, baseline);
    double current = x;
    // Each step adds 3.5, and the last step is cut at x + width; odd steps go up. A width of 8
    // gives points at x, x+3.5 up, x+7 down and x+8 up.
    for (int n = 1; current < x + width; ++n) {
        current = std::min(current + 3.5, x + width);
        points.emplace_back(current, n % 2 == 1 ? baseline - amplitude : baseline + amplitude);
    }
    return points;
}

}  // namespace ZavikBasic::Ide
