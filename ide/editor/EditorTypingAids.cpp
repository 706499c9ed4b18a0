/*
 * Computes the edits behind three typing aids: indenting after Enter, inserting the closer of an
 * unclosed block after Enter, and re-casing a just-finished reserved word. The Enter aids find the
 * caret's line through EditorLineMoveHelper's line slices and read the line above from them.
 * Re-casing scans back from the typed text for the word. Each returns one EditorTextEdit or
 * nullopt, while the formatter, the auto-close analyzer and the casing table decide what is
 * inserted.
 */
#include "EditorTypingAids.h"

#include "AutoCloseBlockAnalyzer.h"
#include "DocumentFormatter.h"
#include "EditorLineMoveHelper.h"
#include "EditorText.h"
#include "ReservedWordCasing.h"

#include <algorithm>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

using LineSlice = EditorLineMoveHelper::LineSlice;

struct CaretLine {
    std::vector<LineSlice> Slices;
    std::int32_t Index = 0;  // 0-based line of the caret
};

CaretLine LocateCaret(const QString& text, std::int32_t caretOffset) {
    CaretLine located{EditorLineMoveHelper::GetLineSlices(text), 0};
    // Clamping keeps an out-of-range caret inside the text before its line is looked up.
    const std::int32_t caret = std::clamp(caretOffset, 0, std::int32_t(text.size()));
    located.Index = EditorLineMoveHelper::GetLineIndexByOffset(located.Slices, caret);
    return located;
}

QStringView LineText(const QString& text, const LineSlice& slice) {
    return QStringView(text).mid(slice.Offset, slice.Length);
}

}  // namespace

bool FinishesWord(const QString& typedText) {
    return !typedText.isEmpty() && std::none_of(typedText.begin(), typedText.end(), IsEditorIdentifierCharacter);
}

std::optional<EditorTextEdit> ComputeAutoIndent(const QString& text, std::int32_t caretOffset,
                                                const QString& indentUnit) {
    const CaretLine caret = LocateCaret(text, caretOffset);
    if (caret.Index < 1) return std::nullopt;
    const QStringView previous = LineText(text, caret.Slices[caret.Index - 1]);
    const QString previousTrimmed = previous.trimmed().toString();
    if (previousTrimmed.isEmpty()) return std::nullopt;

    QString wanted = LeadingWhiteSpace(previous);
    const QString body = previous.mid(wanted.size()).toString();
    // Only the text after the indentation is tokenized. A line that fails to tokenize keeps the
    // previous indentation with no extra unit. caret.Index is the 1-based number of the line
    // above.
    if (std::optional<std::vector<Token>> tokens = TryTokenizeLine(body, QStringLiteral("<editor>"), caret.Index)) {
        if (FormatterLineOpensBlock(*tokens)) wanted += indentUnit;
    }
    if (wanted.isEmpty()) return std::nullopt;

    const LineSlice& line = caret.Slices[caret.Index];
    const QString current = LeadingWhiteSpace(LineText(text, line));
    EditorTextEdit edit;
    // There are three cases. If the current indentation is a prefix of the wanted one, the rest is
    // inserted after it. If neither is a prefix of the other, it is replaced. If it already
    // extends the wanted one, it is left alone. Example: wanted "\t\t" and current "\t" insert one
    // "\t" at line.Offset + 1.
    if (wanted.startsWith(current)) {
        if (wanted.size() == current.size()) return std::nullopt;
        edit = EditorTextEdit{std::int32_t(line.Offset + current.size()), 0, wanted.mid(current.size()), 0};
    } else if (!current.startsWith(wanted)) {
        edit = EditorTextEdit{line.Offset, std::int32_t(current.size()), wanted, 0};
    } else {
        return std::nullopt;  // already deeper
    }
    // In both edited cases the caret lands right after the new indentation.
    edit.CaretOffset = line.Offset + std::int32_t(wanted.size());
    return edit;
}

std::optional<EditorTextEdit> ComputeAutoCloseControlBlock(const QString& text, std::int32_t caretOffset) {
    const CaretLine caret = LocateCaret(text, caretOffset);
    if (caret.Index < 1) return std::nullopt;
    QString closer;
    if (!AutoCloseBlockAnalyzer::TryGetUnclosedBlockCloser(text, caret.Index, closer)) return std::nullopt;
    const QString indentation = LeadingWhiteSpace(LineText(text, caret.Slices[caret.Index - 1]));
    const LineSlice& line = caret.Slices[caret.Index];
    // The document's own newline, the opener's indentation and the closer are inserted at the
    // caret line's DelimiterOffset. The caret offset is only clamped to the text and is otherwise
    // kept.
    return EditorTextEdit{line.DelimiterOffset, 0, DetectDocumentNewLine(text) + indentation + closer,
                          std::clamp(caretOffset, 0, std::int32_t(text.size()))};
}

std::optional<EditorTextEdit> ComputeReservedWordCasing(const QString& text, std::int32_t caretOffset,
                                                        std::int32_t typedLength) {
    if (text.isEmpty()) return std::nullopt;
    // The word ends where the typed characters begin. Example: in "if x" with caret 3 after typing
    // a space (typedLength 1), end is 2 and start is 0, giving the word "if".
    const std::int32_t end = std::clamp(caretOffset - typedLength, 0, std::int32_t(text.size()));
    std::int32_t start = end;
    while (start > 0 && IsEditorIdentifierCharacter(text[start - 1])) --start;
    if (start == end) return std::nullopt;
    // A word inside a string literal or an apostrophe comment is left as written.
    if (IsInsideStringLiteralOrComment(text, start)) return std::nullopt;

    const QStringView word = QStringView(text).mid(start, end - start);
    const auto& table = ReservedWordCasing();
    const auto found = table.find(word);
    // A word missing from the table, or one already spelled as the table gives it, yields no edit.
    if (found == table.end() || found->second == word) return std::nullopt;
    // The caret moves past the replacement and the typed characters, which stay in place after it.
    return EditorTextEdit{start, end - start, found->second, start + std::int32_t(found->second.size()) + typedLength};
}

}  // namespace ZavikBasic::Ide
