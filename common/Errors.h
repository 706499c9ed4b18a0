#pragma once
// Exception kinds shared by the whole system. Every message is kept as QString;
// what() returns it as UTF-8.

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

namespace ZavikBasic {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const char* what() const noexcept override { return m_utf8.c_str(); }
    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
    std::string m_utf8;
};

// A fault in a user's program at a place in its source. The message is
// "file:line:column: " followed by the raiser's text. Syntax and semantic errors derive from
// it, so a caller that reports program errors catches this one type.
class SourceErrorException : public Exception {
public:
    SourceErrorException(QString fileName, std::int32_t lineNumber, std::int32_t columnNumber, const QString& text)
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

// A bad argument to an API; ParamName() names the parameter.
class ArgumentException : public Exception {
public:
    ArgumentException(QString paramName, QString message)
        : Exception(message + QStringLiteral(" (Parameter '") + paramName + QStringLiteral("')")),
          m_paramName(std::move(paramName)) {}
    const QString& ParamName() const noexcept { return m_paramName; }

private:
    QString m_paramName;
};

class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(const QString& paramName)
        : ArgumentException(paramName, QStringLiteral("Value cannot be null.")) {}
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    ArgumentOutOfRangeException(const QString& paramName, const QString& message)
        : ArgumentException(paramName, message) {}
};

// An internal inconsistency: a state or input that a phase does not handle.
class InvalidOperationException : public Exception {
public:
    using Exception::Exception;
};

class IOException : public Exception {
public:
    using Exception::Exception;
};

class FileNotFoundException : public IOException {
public:
    explicit FileNotFoundException(QString path)
        : IOException(QStringLiteral("Could not find file '") + path + QStringLiteral("'.")), m_path(std::move(path)) {}
    const QString& Path() const noexcept { return m_path; }

private:
    QString m_path;
};

class OperationCanceledException : public Exception {
public:
    OperationCanceledException() : Exception(QStringLiteral("The operation was canceled.")) {}
    // A cancellation with its own reason, such as an expired wait.
    explicit OperationCanceledException(QString message) : Exception(std::move(message)) {}
};

}  // namespace ZavikBasic
