/*
 * Line- and character-level text helpers for the editor. They split text into lines, run the
 * compiler's tokenizer with its exceptions turned into nullopt or a partial token list, and spot
 * string literals and apostrophe comments without tokenizing. FindStringLiteralEnd is the quote
 * scanner that IsInsideStringLiteralOrComment relies on.
 */
#include "EditorText.h"

#include "common/Names.h"
#include "compiler/syntax/Tokenizer.h"

#include <algorithm>
#include <exception>

namespace ZavikBasic::Ide {

using namespace Compiler;

QStringList SplitEditorLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        // CR LF is one break, so the LF is skipped and no empty line appears between them.
        // Example: "a\r\nb" gives "a", "b", while "a\n\nb" gives "a", "", "b".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // The tail after the last break is always appended, so text ending in a break yields a final
    // empty line.
    lines.append(text.mid(start));
    return lines;
}

std::optional<std::vector<Token>> TryTokenizeLine(const QString& line, const QString& fileName,
                                                  std::int32_t lineNumber) {
    try {
        return Tokenizer::Tokenize(line, fileName, lineNumber).ToVector();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<Token> TokenizeLineUntilFailure(const QString& line, const QString& fileName, std::int32_t lineNumber) {
    std::vector<Token> tokens;
    try {
        TokenCursor cursor = Tokenizer::Tokenize(line, fileName, lineNumber).Cursor();
        while (std::optional<Token> token = cursor.Next()) tokens.push_back(std::move(*token));
    } catch (const std::exception&) {}
    return tokens;
}

bool IsEditorIdentifierCharacter(QChar c) {
    return Tokenizer::IsLetter(c.unicode()) || Tokenizer::IsDecimalDigit(c.unicode()) || c == u'_' || c == u'!' ||
           c == u'#' || c == u'$' || c == u'%';
}

QString LeadingWhiteSpace(QStringView line) {
    qsizetype n = 0;
    while (n < line.size() && line[n].isSpace()) ++n;
    return line.left(n).toString();
}

bool IsBlockCommentOpener(QStringView trimmed) { return NamesEqual(trimmed, u"Rem"); }

bool IsBlockCommentCloser(QStringView trimmed) { return NamesEqual(trimmed, u"End Rem"); }

qsizetype FindStringLiteralEnd(QStringView line, qsizetype open) {
    for (qsizetype i = open + 1; i < line.size(); ++i) {
        if (line[i] != u'"') continue;
        // A doubled quote is an escaped quote: both characters are skipped and the scan goes on.
        if (i + 1 < line.size() && line[i + 1] == u'"') {
            ++i;
            continue;
        }
        return i;
    }
    return line.size();
}

bool IsInsideStringLiteralOrComment(const QString& text, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    qsizetype start = offset;
    while (start > 0 && text[start - 1] != u'\n' && text[start - 1] != u'\r') --start;
    const QStringView before = QStringView(text).mid(start, offset - start);
    for (qsizetype i = 0; i < before.size(); ++i) {
        // An apostrophe reached outside any string starts a comment that covers the offset.
        if (before[i] == u'\'') return true;
        if (before[i] != u'"') continue;
        // Jump to the closing quote. When the literal closes before offset, the loop goes on after
        // that quote.
        i = FindStringLiteralEnd(before, i);
        if (i == before.size()) return true;  // the string is still open at offset
    }
    return false;
}

}  // namespace ZavikBasic::Ide
