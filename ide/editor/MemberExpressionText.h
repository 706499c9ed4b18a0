#pragma once
// Finding identifiers and dotted member expressions around a text position, for completion,
// the pointer's paused-value path and parameter hints. Offsets are UTF-16 indexes.

#include <QString>
#include <QStringView>
#include <optional>

namespace ZavikBasic::Ide {

struct TextBounds {
    qsizetype Start = 0;
    qsizetype End = 0;  // after the last character
    bool operator==(const TextBounds&) const = default;
};

// Where the identifier characters that end at offset begin (offset itself when none do).
qsizetype GetCompletionStartOffset(QStringView text, qsizetype offset);

// The identifier at index or the nearest one before it; an index at the end steps back one.
std::optional<TextBounds> TryGetIdentifierBoundsAtOrBefore(QStringView text, qsizetype index);

// Extends an expression start over one ". name" step to its left, or nullopt.
std::optional<qsizetype> TryExpandMemberExpressionLeft(QStringView text, qsizetype start);
// Extends an expression end over one ". name" step to its right, or nullopt.
std::optional<qsizetype> TryExpandMemberExpressionRight(QStringView text, qsizetype end);

// "player . pos" -> "player.pos": segments trimmed, empty ones dropped.
QString NormalizeMemberExpressionPath(QStringView text);

// The dotted path before a dot that ends the line's text before offset ("p.pos" for
// "x = p.pos."), or nullopt when the text before offset does not end in such a dot.
std::optional<QString> TryGetMemberCompletionTargetPath(QStringView text, qsizetype offset);

}  // namespace ZavikBasic::Ide
