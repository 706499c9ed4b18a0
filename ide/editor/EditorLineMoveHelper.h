#pragma once
// Alt+Up / Alt+Down: moves the selected lines one line up or down. Line breaks stay where
// they are; only line contents move, and breakpoints and the execution line follow them.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

struct EditorLineMoveResult {
    QString Text;
    std::int32_t SelectionStart = 0;
    std::int32_t SelectionLength = 0;
    std::int32_t CaretOffset = 0;
    std::vector<std::int32_t> Breakpoints;  // distinct, ascending
    std::optional<std::int32_t> ActiveExecutionLine;
    bool HasChanges = false;

    bool operator==(const EditorLineMoveResult&) const = default;
};

class EditorLineMoveHelper {
public:
    struct LineSlice {
        std::int32_t Offset = 0;
        std::int32_t Length = 0;  // without the line break
        std::int32_t DelimiterOffset = 0;
        std::int32_t DelimiterLength = 0;  // 0, 1 or 2
        std::int32_t TotalLength() const { return Length + DelimiterLength; }
        bool operator==(const LineSlice&) const = default;
    };

    static EditorLineMoveResult MoveSelectedLines(const QString& text, std::int32_t selectionStart,
                                                  std::int32_t selectionLength, std::int32_t caretOffset, bool moveDown,
                                                  const std::vector<std::int32_t>* breakpoints,
                                                  std::optional<std::int32_t> activeExecutionLine);

    static std::vector<LineSlice> GetLineSlices(const QString& text);
    static std::int32_t GetLineIndexByOffset(const std::vector<LineSlice>& slices, std::int32_t offset);
};

}  // namespace ZavikBasic::Ide
