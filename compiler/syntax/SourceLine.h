#pragma once

#include "Token.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZavikBasic::Compiler {

using TokenList = std::shared_ptr<const std::vector<Token>>;

// One logical line of a source file, with its tokens. Equality compares the token list
// by identity, not element by element.
struct SourceLine {
    QString FileName;             // full path, or "<editor>"
    std::int32_t LineNumber = 0;  // 1-based; a joined line has its first physical line's number
    QString Text;                 // as written (a joined line: the joined text)
    TokenList Tokens;             // offsets index into Text

    bool operator==(const SourceLine& other) const {
        return FileName == other.FileName && LineNumber == other.LineNumber && Text == other.Text &&
               Tokens == other.Tokens;
    }
};

}  // namespace ZavikBasic::Compiler
