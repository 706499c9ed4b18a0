#pragma once
// Where the squiggle of each diagnostic lies in the document, and the zigzag drawn in one
// text rectangle, as numbers for the painter.

#include "EditorDiagnostic.h"

#include <QPointF>
#include <QString>
#include <cstdint>
#include <vector>

namespace ZavikBasic::Ide {

struct DiagnosticSegment {
    std::int32_t StartOffset = 0;
    std::int32_t Length = 0;
    QString Message;
    bool operator==(const DiagnosticSegment&) const = default;
};

// Segments in the order of the diagnostics; those outside the document are dropped. A
// diagnostic without length covers the word at its column.
std::vector<DiagnosticSegment> BuildDiagnosticSegments(const QString& documentText,
                                                       const std::vector<EditorDiagnostic>& diagnostics);

// Comma, colon, brackets, apostrophe, semicolon and white space end a squiggled word.
bool IsDiagnosticBoundary(QChar c);

// The zigzag in the rectangle: starts at (x, baseline), peaks 3.5 units apart, first up.
// Empty for a width of 0 or less.
std::vector<QPointF> SquigglePoints(double x, double y, double width, double height);

}  // namespace ZavikBasic::Ide
