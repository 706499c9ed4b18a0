#pragma once
// Which closing line Enter should insert after a line that opens a control block that no
// later line closes. Reads the text line by line with the tokenizer, never the parser.

#include "compiler/syntax/Token.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

class AutoCloseBlockAnalyzer {
public:
    enum class BlockKind : std::int32_t {
        If = 0,
        For = 1,
        While = 2,
        Repeat = 3,
        Do = 4,
        Select = 5,
        Function = 6,
        Sub = 7,
        Type = 8
    };

    struct BlockEntry {
        std::int32_t LineNumber = 0;
        BlockKind Kind = BlockKind::If;
        QString Closer;
        std::optional<QString> ForVariableName;
        bool operator==(const BlockEntry&) const = default;
    };

    struct ClosingBlock {
        BlockKind Kind = BlockKind::If;
        std::optional<QString> ForVariableName;  // the variable a Next names
    };

    // True with the closer when the block opened on lineNumber (1-based) stays unclosed.
    static bool TryGetUnclosedBlockCloser(const QString& text, std::int32_t lineNumber, QString& closer);

    static std::optional<BlockEntry> TryGetOpeningBlock(const std::vector<Compiler::Token>& tokens,
                                                        std::int32_t lineNumber);
    static std::optional<ClosingBlock> TryGetClosingBlockKind(const std::vector<Compiler::Token>& tokens);
};

}  // namespace ZavikBasic::Ide
