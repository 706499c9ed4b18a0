/*
 * Implements line-wise copy and paste on top of EditorLineMoveHelper's line splitting. With no
 * selection, copy takes the caret's whole line and adds a break when that line is the unterminated
 * last one. A paste with pasteAsWholeLine inserts after the caret line's break, so the text lands
 * below that line. A non-empty selection is simply replaced, and each result carries the new text,
 * selection and caret.
 */
#include "EditorLineClipboardHelper.h"

#include "EditorLineMoveHelper.h"

#include <algorithm>

namespace ZavikBasic::Ide {

namespace {

using LineSlice = EditorLineClipboardHelper::LineSlice;

// Reports the first break as it is written: CR LF, a lone CR or LF. For example, "a\rb" gives CR.
std::optional<QString> FirstLineBreak(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') return QStringLiteral("\n");
        if (text[i] == u'\r') {
            return (i + 1 < text.size() && text[i + 1] == u'\n') ? QStringLiteral("\r\n") : QStringLiteral("\r");
        }
    }
    return std::nullopt;
}

// This is the length without one trailing break. It puts the caret at the end of the last pasted
// line rather than after its break.
std::int32_t GetTrailingLineTrimmedLength(const QString& text) {
    if (text.endsWith(QLatin1String("\r\n"))) return std::int32_t(text.size()) - 2;
    if (text.endsWith(u'\n') || text.endsWith(u'\r')) return std::int32_t(text.size()) - 1;
    return std::int32_t(text.size());
}

EditorClipboardPasteResult ReplaceRange(const QString& text, std::int32_t start, std::int32_t length,
                                        const QString& insert) {
    QString result = text;
    result.replace(start, length, insert);
    // The caret lands just after the inserted text, with an empty selection.
    const auto caret = std::int32_t(start + insert.size());
    return EditorClipboardPasteResult{std::move(result), caret, 0, caret, true};
}

}  // namespace

std::vector<LineSlice> EditorLineClipboardHelper::GetLineSlices(const QString& text) {
    std::vector<LineSlice> slices;
    for (const auto& s : EditorLineMoveHelper::GetLineSlices(text)) {
        slices.push_back(LineSlice{s.Offset, s.Length, s.DelimiterOffset, s.DelimiterLength});
    }
    return slices;
}

std::int32_t EditorLineClipboardHelper::GetLineIndexByOffset(const std::vector<LineSlice>& slices,
                                                             std::int32_t offset) {
    for (std::size_t i = 0; i < slices.size(); ++i) {
        // An offset belongs to the first line whose range, break included, reaches past it. An
        // offset at the very end of the text falls to the last line.
        if (slices[i].Offset + slices[i].TotalLength() > offset) return std::int32_t(i);
    }
    return std::int32_t(slices.size()) - 1;
}

QString EditorLineClipboardHelper::DetectPreferredDelimiter(const QString& text, const QString& fallback) {
    if (std::optional<QString> own = FirstLineBreak(text)) return *own;
    if (std::optional<QString> other = FirstLineBreak(fallback)) return *other;
    return QStringLiteral("\n");
}

bool EditorLineClipboardHelper::TryGetWholeLineCopyText(const QString& text, std::int32_t selectionStart,
                                                        std::int32_t selectionLength, std::int32_t caretOffset,
                                                        QString& copyText) {
    copyText.clear();
    const auto length = std::int32_t(text.size());
    const std::int32_t start = std::clamp(selectionStart, 0, length);
    const std::int32_t end = selectionLength < 0 ? start : start + selectionLength;
    // A non-empty selection inside the text means an ordinary copy. A negative length, or a
    // selection starting at the text end, counts as no selection.
    if (end >= start && start < std::min(end, length)) return false;

    const std::vector<LineSlice> slices = GetLineSlices(text);
    const LineSlice& line = slices[GetLineIndexByOffset(slices, std::clamp(caretOffset, 0, length))];
    copyText = text.mid(line.Offset, line.TotalLength());
    // Only the last line lacks a break, so one is appended to make the copy a whole line. For
    // example, "a\nb" with the caret on b copies "b\n".
    if (line.DelimiterLength == 0) copyText += DetectPreferredDelimiter(text);
    return true;
}

EditorClipboardPasteResult EditorLineClipboardHelper::PasteClipboardText(
    const QString& text, std::int32_t selectionStart, std::int32_t selectionLength, std::int32_t caretOffset,
    const QString& clipboardText, bool pasteAsWholeLine) {
    const auto length = std::int32_t(text.size());
    const std::int32_t start = std::clamp(selectionStart, 0, length);
    const std::int32_t selected = std::clamp(selectionLength, 0, length - start);
    const std::int32_t caret = std::clamp(caretOffset, 0, length);

    // A selection is replaced by the clipboard text whatever pasteAsWholeLine says.
    if (selected > 0) return ReplaceRange(text, start, selected, clipboardText);
    if (!pasteAsWholeLine || clipboardText.isEmpty()) {
        // HasChanges false marks that nothing was inserted here; the text, selection start and
        // caret come back as clamped.
        return EditorClipboardPasteResult{text, start, 0, caret, false};
    }

    const std::vector<LineSlice> slices = GetLineSlices(text);
    const LineSlice& line = slices[GetLineIndexByOffset(slices, caret)];
    QString result = text;
    std::int32_t insertAt = line.Offset + line.TotalLength();
    // When the caret is on the unterminated last line, a break taken from the document, else from
    // the clipboard, is inserted first. For example, "a" with clipboard "b\n" gives "a\nb\n" and a
    // caret at 3.
    if (line.DelimiterLength == 0) {
        const QString delimiter = DetectPreferredDelimiter(text, clipboardText);
        result.insert(insertAt, delimiter);
        insertAt += std::int32_t(delimiter.size());
    }
    result.insert(insertAt, clipboardText);
    const std::int32_t end = insertAt + GetTrailingLineTrimmedLength(clipboardText);
    return EditorClipboardPasteResult{std::move(result), end, 0, end, true};
}

}  // namespace ZavikBasic::Ide
