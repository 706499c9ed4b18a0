/*
 * Re-indents a document line by line. Each non-blank line is tokenized: a line that closes a block
 * is written one level out, and a line that opens one raises the level for the lines after it.
 * Lines inside a block comment, and lines the tokenizer rejects, keep the current level and never
 * change it. The result is joined with LF. MapCaretAfterFormat then puts the caret on the same
 * line of the result, and it relies on both texts having the same line count.
 */
#include "DocumentFormatter.h"

#include "EditorText.h"

#include <algorithm>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// Both block tests go through this guard, so an empty token list, or a line led by a non-keyword
// such as an assignment, neither opens nor closes a block.
bool StartsWithKeyword(const std::vector<Token>& tokens) {
    return !tokens.empty() && tokens[0].Type == eTokenType::Keyword;
}

void AppendIndented(QString& out, const QString& unit, int level, const QString& trimmed) {
    for (int i = 0; i < level; ++i) out += unit;
    out += trimmed;
}

}  // namespace

bool FormatterLineOpensBlock(const std::vector<Token>& tokens) {
    if (!StartsWithKeyword(tokens)) return false;
    switch (tokens[0].Keyword()) {
    // Case, Else and ElseIf are also in the closing list, so at level 2 an Else drops to 1, is
    // written there, and raises the level back to 2 for its body.
    case eKeyword::Case:
    case eKeyword::Do:
    case eKeyword::Else:
    case eKeyword::ElseIf:
    case eKeyword::For:
    case eKeyword::Function:
    case eKeyword::Repeat:
    case eKeyword::Select:
    case eKeyword::Sub:
    case eKeyword::Type:
    case eKeyword::While: return true;
    // "If x Then Print x" holds Then but does not end in it, so it stays a one-line If; only a
    // line whose last token is Then opens a block.
    case eKeyword::If: {
        const bool hasThen =
            std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.IsKeyword(eKeyword::Then); });
        return hasThen && tokens.back().IsKeyword(eKeyword::Then);
    }
    default: return false;
    }
}

bool FormatterLineClosesBlock(const std::vector<Token>& tokens) {
    if (!StartsWithKeyword(tokens)) return false;
    switch (tokens[0].Keyword()) {
    case eKeyword::Case:
    case eKeyword::Else:
    case eKeyword::ElseIf:
    case eKeyword::Loop:
    case eKeyword::Next:
    case eKeyword::Until:
    case eKeyword::Wend: return true;
    // A bare End closes nothing, and neither does End followed by another word; only End If,
    // Function, Select, Sub and Type close a block.
    case eKeyword::End:
        return tokens.size() >= 2 && (tokens[1].IsKeyword(eKeyword::If) || tokens[1].IsKeyword(eKeyword::Function) ||
                                      tokens[1].IsKeyword(eKeyword::Select) || tokens[1].IsKeyword(eKeyword::Sub) ||
                                      tokens[1].IsKeyword(eKeyword::Type));
    default: return false;
    }
}

QString IndentUnit(bool useTabs, int indentSize) {
    // A negative size is clamped to zero, which gives an empty unit and no indentation at all;
    // with tabs the size is ignored.
    return useTabs ? QStringLiteral("\t") : QString(std::max(indentSize, 0), u' ');
}

QString FormatDocumentText(const QString& text, bool useTabs, int indentSize) {
    const QString unit = IndentUnit(useTabs, indentSize);
    const QStringList lines = SplitEditorLines(text);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    int level = 0;
    bool inBlockComment = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The separator goes before every line but the first, so the output keeps exactly as many
        // lines as the split input.
        if (i > 0) out += u'\n';
        const QString trimmed = lines[i].trimmed();
        // Comment text is never tokenized, so keywords in comment prose cannot move the level; the
        // closing line is itself written at the current level.
        if (inBlockComment) {
            AppendIndented(out, unit, level, trimmed);
            if (IsBlockCommentCloser(trimmed)) inBlockComment = false;
            continue;
        }
        if (IsBlockCommentOpener(trimmed)) {
            AppendIndented(out, unit, level, trimmed);
            inBlockComment = true;
            continue;
        }
        // A blank line outside a block comment stays empty, with no indentation.
        if (trimmed.isEmpty()) continue;
        const std::optional<std::vector<Token>> tokens =
            TryTokenizeLine(trimmed, QStringLiteral("<formatter>"), std::int32_t(i + 1));
        if (!tokens || tokens->empty()) {
            AppendIndented(out, unit, level, trimmed);
            continue;
        }
        // The dedent happens before writing, so the closer sits at the outer level, and it is
        // clamped at zero, so a stray Next at top level cannot push later lines negative.
        if (FormatterLineClosesBlock(*tokens)) level = std::max(level - 1, 0);
        AppendIndented(out, unit, level, trimmed);
        if (FormatterLineOpensBlock(*tokens)) ++level;
    }
    return out;
}

QString DetectDocumentNewLine(const QString& text) {
    // One CR LF anywhere makes the whole document count as CR LF.
    return text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// For example, with old "If a Then\nx = 1", new "If a Then\n    x = 1" and the caret at 14 (before
// "1"): the line is 1, oldLineStart and newLineStart are 10, the indents are 0 and 4, intoCode is
// 4, and the result is 18, again before "1".
qsizetype MapCaretAfterFormat(const QString& oldText, const QString& newText, qsizetype caretOffset) {
    const qsizetype caret = std::clamp<qsizetype>(caretOffset, 0, oldText.size());
    const qsizetype oldLineStart = oldText.lastIndexOf(u'\n', caret - 1) + 1;
    // The line index is the number of LFs before the caret's line; the same index is then looked
    // up in newText.
    const qsizetype line = QStringView(oldText).left(oldLineStart).count(u'\n');
    qsizetype oldLineEnd = oldText.indexOf(u'\n', oldLineStart);
    if (oldLineEnd < 0) oldLineEnd = oldText.size();
    const QStringView oldLine = QStringView(oldText).mid(oldLineStart, oldLineEnd - oldLineStart);

    qsizetype newLineStart = 0;
    for (qsizetype i = 0; i < line; ++i) {
        const qsizetype next = newText.indexOf(u'\n', newLineStart);
        // If newText has fewer lines, the caret keeps its offset, capped at newText's length.
        if (next < 0) return std::min(caret, newText.size());  // not the same lines after all
        newLineStart = next + 1;
    }
    qsizetype newLineEnd = newText.indexOf(u'\n', newLineStart);
    if (newLineEnd < 0) newLineEnd = newText.size();
    const QStringView newLine = QStringView(newText).mid(newLineStart, newLineEnd - newLineStart);

    const qsizetype oldIndent = LeadingWhiteSpace(oldLine).size();
    const qsizetype newIndent = LeadingWhiteSpace(newLine).size();
    // A caret inside the old indentation gives zero and lands at the end of the new indentation; a
    // caret beyond the line's end is capped at the new line's end below.
    const qsizetype intoCode = std::max<qsizetype>(0, caret - oldLineStart - oldIndent);
    return newLineStart + std::min(newIndent + intoCode, newLine.size());
}

}  // namespace ZavikBasic::Ide
