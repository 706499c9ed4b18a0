#pragma once
// Copy without a selection takes the whole caret line; pasting that line again puts it
// below the caret's line, whatever the column.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

struct EditorClipboardPasteResult {
    QString Text;
    std::int32_t SelectionStart = 0;
    std::int32_t SelectionLength = 0;
    std::int32_t CaretOffset = 0;
    bool HasChanges = false;

    bool operator==(const EditorClipboardPasteResult&) const = default;
};

class EditorLineClipboardHelper {
public:
    struct LineSlice {
        std::int32_t Offset = 0;
        std::int32_t Length = 0;
        std::int32_t DelimiterOffset = 0;
        std::int32_t DelimiterLength = 0;
        std::int32_t TotalLength() const { return Length + DelimiterLength; }
        bool operator==(const LineSlice&) const = default;
    };

    // False (and an empty copy text) when there is a selection.
    static bool TryGetWholeLineCopyText(const QString& text, std::int32_t selectionStart, std::int32_t selectionLength,
                                        std::int32_t caretOffset, QString& copyText);

    static EditorClipboardPasteResult PasteClipboardText(const QString& text, std::int32_t selectionStart,
                                                         std::int32_t selectionLength, std::int32_t caretOffset,
                                                         const QString& clipboardText, bool pasteAsWholeLine);

    // The first line break of text, else of fallback, else LF.
    static QString DetectPreferredDelimiter(const QString& text, const QString& fallback = QString());

    static std::vector<LineSlice> GetLineSlices(const QString& text);
    static std::int32_t GetLineIndexByOffset(const std::vector<LineSlice>& slices, std::int32_t offset);
};

}  // namespace ZavikBasic::Ide
