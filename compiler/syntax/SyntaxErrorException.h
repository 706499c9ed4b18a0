#pragma once

#include "common/Errors.h"

#include <QString>
#include <cstdint>

namespace ZavikBasic::Compiler {

// A fault in a user's program found while loading or parsing it. The message is
// "file:line:column: " followed by the raiser's text.
class SyntaxErrorException : public SourceErrorException {
public:
    using SourceErrorException::SourceErrorException;
};

// A decimal literal without a point that does not fit in a signed 64-bit integer, placed at
// the literal. It is not a syntax error; editor aids treat it like one.
class DecimalLiteralOverflowException : public SourceErrorException {
public:
    DecimalLiteralOverflowException(QString fileName, std::int32_t lineNumber, std::int32_t columnNumber,
                                    const QString& literal)
        : SourceErrorException(std::move(fileName), lineNumber, columnNumber,
                               QStringLiteral("Value was either too large or too small for an Int64: '") + literal +
                                   QStringLiteral("'.")) {}
};

}  // namespace ZavikBasic::Compiler
