#pragma once
// Failures of the native build.

#include "common/Errors.h"

namespace ZavikBasic::Compiler {

// A tool of the build (clang, llvm-ar, llvm-strip) could not start or failed; the message
// holds the tool's output.
class NativeBuildException : public Exception {
public:
    using Exception::Exception;
};

// A missing file. Unlike FileNotFoundException, the message is the builder's own text; the
// path travels beside it.
class NativeBuildFileNotFoundException : public IOException {
public:
    NativeBuildFileNotFoundException(QString message, QString fileName)
        : IOException(std::move(message)), m_fileName(std::move(fileName)) {}
    const QString& FileName() const noexcept { return m_fileName; }

private:
    QString m_fileName;
};

class DirectoryNotFoundException : public IOException {
public:
    using IOException::IOException;
};

}  // namespace ZavikBasic::Compiler
