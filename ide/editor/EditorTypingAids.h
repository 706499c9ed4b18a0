#pragma once
// What Enter and a finished word do to the text, as pure functions from the text and the
// caret to one replacement. The editor applies the edit and puts the caret where it says.

#include <QString>
#include <cstdint>
#include <optional>

namespace ZavikBasic::Ide {

struct EditorTextEdit {
    std::int32_t Offset = 0;       // start of the replaced range
    std::int32_t Length = 0;       // characters replaced
    QString Text;                  // what replaces them
    std::int32_t CaretOffset = 0;  // caret after the edit

    bool operator==(const EditorTextEdit&) const = default;
};

// After Enter: indent the caret's line like the line above, one unit deeper after a line
// that opens a block. nullopt when nothing changes (auto-indent off is the caller's test).
std::optional<EditorTextEdit> ComputeAutoIndent(const QString& text, std::int32_t caretOffset,
                                                const QString& indentUnit);

// After Enter: insert the closer of a block that the line above opened and nothing closes,
// on a new line below the caret's line at the opener's indentation. The caret stays.
std::optional<EditorTextEdit> ComputeAutoCloseControlBlock(const QString& text, std::int32_t caretOffset);

// After typing typedLength characters that end a word: the word before them in its
// canonical spelling, when it is a reserved word written otherwise.
std::optional<EditorTextEdit> ComputeReservedWordCasing(const QString& text, std::int32_t caretOffset,
                                                        std::int32_t typedLength);

// Whether a typed text finishes a word (it holds no name character), which is when the
// word before it is re-cased.
bool FinishesWord(const QString& typedText);

}  // namespace ZavikBasic::Ide
