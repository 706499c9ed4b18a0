/*
 * Strips blanks and tabs at the end of each line while copying every line ending as it stands: "a
 * \r\nb\t" becomes "a\r\nb". Other whitespace, such as a form feed, is kept.
 */
#include "TrailingWhitespace.h"

namespace ZavikBasic::Ide {

// end moves back past blanks and tabs; an all-blank line appends nothing.
void AppendLineWithoutTrailingWhitespace(QString& builder, const QString& text, qsizetype start, qsizetype end) {
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    if (end > start) builder += QStringView(text).sliced(start, end - start);
}

QString TrimTrailingWhitespaceByLine(const QString& text) {
    // Returns a non-null empty string for empty input.
    if (text.isEmpty()) return QStringLiteral("");
    QString result;
    result.reserve(text.size());
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        AppendLineWithoutTrailingWhitespace(result, text, lineStart, i);
        // A CR directly followed by LF counts as one two-character ending; a lone CR or LF counts
        // as one character.
        const qsizetype endingLength = (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        result += QStringView(text).sliced(i, endingLength);
        // Skips the LF of a CR LF so it is not taken as a second, empty line.
        i += endingLength - 1;
        lineStart = i + 1;
    }
    AppendLineWithoutTrailingWhitespace(result, text, lineStart, text.size());
    return result;
}

}  // namespace ZavikBasic::Ide
