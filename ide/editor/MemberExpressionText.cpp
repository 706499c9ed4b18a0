/*
 * Scans UTF-16 text outward from an offset with IsEditorIdentifierCharacter to find identifier
 * bounds, then chains ". name" steps left or right to cover dotted member expressions.
 * TryGetMemberCompletionTargetPath combines these on the caret's line to return the normalised
 * path in front of a trailing dot.
 */
#include "MemberExpressionText.h"

#include "EditorText.h"

#include <QStringList>
#include <QList>
#include <algorithm>

namespace ZavikBasic::Ide {

qsizetype GetCompletionStartOffset(QStringView text, qsizetype offset) {
    qsizetype start = std::clamp<qsizetype>(offset, 0, text.size());
    while (start > 0 && IsEditorIdentifierCharacter(text[start - 1])) --start;
    return start;
}

std::optional<TextBounds> TryGetIdentifierBoundsAtOrBefore(QStringView text, qsizetype index) {
    if (text.isEmpty()) return std::nullopt;
    // Clamping to the last index makes an index at or past the end look at the final character;
    // the loop then walks left over non-identifier characters to the nearest identifier.
    qsizetype i = std::clamp<qsizetype>(index, 0, text.size() - 1);
    while (i >= 0 && !IsEditorIdentifierCharacter(text[i])) --i;
    if (i < 0) return std::nullopt;
    qsizetype start = i;
    qsizetype end = i + 1;
    while (start > 0 && IsEditorIdentifierCharacter(text[start - 1])) --start;
    while (end < text.size() && IsEditorIdentifierCharacter(text[end])) ++end;
    return TextBounds{start, end};
}

std::optional<qsizetype> TryExpandMemberExpressionLeft(QStringView text, qsizetype start) {
    // Steps left from just before start over whitespace, a dot and more whitespace. For "a . b"
    // with start 4 the result is 0.
    qsizetype i = std::min(start, text.size()) - 1;
    while (i >= 0 && text[i].isSpace()) --i;
    if (i < 0 || text[i] != u'.') return std::nullopt;
    --i;
    while (i >= 0 && text[i].isSpace()) --i;
    if (i < 0) return std::nullopt;
    const std::optional<TextBounds> bounds = TryGetIdentifierBoundsAtOrBefore(text, i);
    // The identifier must end right at i; when the character before the dot is not an identifier
    // character (as in "x) . y"), the nearest identifier ends earlier and the step fails.
    if (!bounds || bounds->End != i + 1) return std::nullopt;
    return bounds->Start;
}

std::optional<qsizetype> TryExpandMemberExpressionRight(QStringView text, qsizetype end) {
    qsizetype i = std::max<qsizetype>(end, 0);
    while (i < text.size() && text[i].isSpace()) ++i;
    if (i >= text.size() || text[i] != u'.') return std::nullopt;
    ++i;
    while (i < text.size() && text[i].isSpace()) ++i;
    if (i >= text.size() || !IsEditorIdentifierCharacter(text[i])) return std::nullopt;
    const std::optional<TextBounds> bounds = TryGetIdentifierBoundsAtOrBefore(text, i);
    // The name must begin at i itself, the first non-space character after the dot.
    if (!bounds || bounds->Start != i) return std::nullopt;
    return bounds->End;
}

QString NormalizeMemberExpressionPath(QStringView text) {
    QStringList segments;
    // Every dot splits, so "a..b" becomes "a.b" and " p . pos " becomes "p.pos".
    for (QStringView segment : text.split(u'.')) {
        segment = segment.trimmed();
        if (!segment.isEmpty()) segments.append(segment.toString());
    }
    return segments.join(u'.');
}

std::optional<QString> TryGetMemberCompletionTargetPath(QStringView text, qsizetype offset) {
    if (offset <= 0 || text.isEmpty()) return std::nullopt;
    offset = std::min(offset, text.size());
    // Only the caret's line counts: lineStart is just past the last LF before offset, or 0.
    const qsizetype lineStart = text.left(offset).lastIndexOf(u'\n') + 1;
    const QStringView line = text.mid(lineStart, offset - lineStart);
    qsizetype dot = line.size() - 1;
    while (dot >= 0 && line[dot].isSpace()) --dot;
    if (dot < 0 || line[dot] != u'.') return std::nullopt;
    qsizetype i = dot - 1;
    while (i >= 0 && line[i].isSpace()) --i;
    if (i < 0) return std::nullopt;
    const std::optional<TextBounds> last = TryGetIdentifierBoundsAtOrBefore(line, i);
    if (!last) return std::nullopt;
    qsizetype start = last->Start;
    while (const std::optional<qsizetype> wider = TryExpandMemberExpressionLeft(line, start)) start = *wider;
    const QString path = NormalizeMemberExpressionPath(line.mid(start, last->End - start));
    if (path.trimmed().isEmpty()) return std::nullopt;
    return path;
}

}  // namespace ZavikBasic::Ide
