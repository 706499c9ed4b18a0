#pragma once

#include "common/Errors.h"

#include <QString>
#include <cstdint>

namespace ZavikBasic::Compiler {

// A fault in a user's program found by the semantic analyzer. The message is
// "file:line:column: semantic error: " followed by the analyzer's text.
class SemanticErrorException : public Exception {
public:
    SemanticErrorException(QString fileName, std::int32_t lineNumber, std::int32_t columnNumber, const QString& text)
        : Exception(fileName + QLatin1Char(':') + QString::number(lineNumber) + QLatin1Char(':') +
                    QString::number(columnNumber) + QStringLiteral(": semantic error: ") + text),
          m_fileName(std::move(fileName)), m_lineNumber(lineNumber), m_columnNumber(columnNumber), m_text(text) {}

    const QString& FileName() const noexcept { return m_fileName; }
    std::int32_t LineNumber() const noexcept { return m_lineNumber; }
    std::int32_t ColumnNumber() const noexcept { return m_columnNumber; }
    // The analyzer's text alone, without the location.
    const QString& Text() const noexcept { return m_text; }

private:
    QString m_fileName;
    std::int32_t m_lineNumber;
    std::int32_t m_columnNumber;
    QString m_text;
};

}  // namespace ZavikBasic::Compiler
