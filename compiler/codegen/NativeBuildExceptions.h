#pragma once
// Failures of the native build that concern a missing file or folder. Unlike
// FileNotFoundException, the message is the builder's own text; the path travels beside it.

#include "common/Errors.h"

namespace ZavikBasic::Compiler {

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
