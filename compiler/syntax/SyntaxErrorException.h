#pragma once

#include "common/Errors.h"

#include <QString>
#include <cstdint>

namespace ZavikBasic::Compiler {

// A fault in a user's program found while loading or parsing it. The message is
// "file:line:column: " followed by the raiser's text.
class SyntaxErrorException : public Exception {
public:
    SyntaxErrorException(QString fileName, std::int32_t lineNumber, std::int32_t columnNumber, const QString& text)
        : Exception(fileName + QLatin1Char(':') + QString::number(lineNumber) + QLatin1Char(':') +
                    QString::number(columnNumber) + QStringLiteral(": ") + text),
          m_fileName(std::move(fileName)), m_lineNumber(lineNumber), m_columnNumber(columnNumber) {}

    const QString& FileName() const noexcept { return m_fileName; }
    std::int32_t LineNumber() const noexcept { return m_lineNumber; }
    std::int32_t ColumnNumber() const noexcept { return m_columnNumber; }

private:
    QString m_fileName;
    std::int32_t m_lineNumber;
    std::int32_t m_columnNumber;
};

// A decimal literal without a point that does not fit in a signed 64-bit integer. It is
// not a syntax error; editor aids treat it like one, and callers report its position (the
// literal's first character): "file:line:column: " followed by the text.
class DecimalLiteralOverflowException : public Exception {
public:
    DecimalLiteralOverflowException(QString fileName, std::int32_t lineNumber, std::int32_t columnNumber,
                                    const QString& literal)
        : Exception(fileName + QLatin1Char(':') + QString::number(lineNumber) + QLatin1Char(':') +
                    QString::number(columnNumber) +
                    QStringLiteral(": Value was either too large or too small for an Int64: '") + literal +
                    QStringLiteral("'.")),
          m_fileName(std::move(fileName)), m_lineNumber(lineNumber), m_columnNumber(columnNumber) {}

    const QString& FileName() const noexcept { return m_fileName; }
    std::int32_t LineNumber() const noexcept { return m_lineNumber; }
    std::int32_t ColumnNumber() const noexcept { return m_columnNumber; }

private:
    QString m_fileName;
    std::int32_t m_lineNumber;
    std::int32_t m_columnNumber;
};

}  // namespace ZavikBasic::Compiler
