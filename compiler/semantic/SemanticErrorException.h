#pragma once

#include "common/Errors.h"

#include <QString>
#include <cstdint>

namespace ZavikBasic::Compiler {

// A fault in a user's program found by the semantic analyzer. The message is
// "file:line:column: semantic error: " followed by the analyzer's text.
class SemanticErrorException : public SourceErrorException {
public:
    SemanticErrorException(QString fileName, std::int32_t lineNumber, std::int32_t columnNumber, const QString& text)
        : SourceErrorException(std::move(fileName), lineNumber, columnNumber,
                               QStringLiteral("semantic error: ") + text),
          m_text(text) {}

    // The analyzer's text alone, without the location.
    const QString& Text() const noexcept { return m_text; }

private:
    QString m_text;
};

}  // namespace ZavikBasic::Compiler
