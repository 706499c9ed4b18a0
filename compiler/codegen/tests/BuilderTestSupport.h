#pragma once
// Shared helpers of the native builder's tests: access to the builder's steps, a builder
// with an environment of the test's choosing, temporary folders and fake tools.

#include "compiler/codegen/NativeExecutableBuilder.h"
#include "compiler/codegen/TextWriter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace ZavikBasic::Compiler::Testing {

// The builder's steps, opened for the tests.
struct Steps : NativeExecutableBuilder {
    using NativeExecutableBuilder::Environment;
    using NativeExecutableBuilder::AddLinuxClangCompilationArguments;
    using NativeExecutableBuilder::BuildLinkArguments;
    using NativeExecutableBuilder::CalculateRuntimeLibraryFingerprint;
    using NativeExecutableBuilder::EnumerateSearchRoots;
    using NativeExecutableBuilder::GetRuntimeInputPaths;
    using NativeExecutableBuilder::LoadRuntimeHeaderText;
    using NativeExecutableBuilder::LoadRuntimeLinkLibraries;
    using NativeExecutableBuilder::ParseToolArguments;
    using NativeExecutableBuilder::PrepareCompilationSource;
    using NativeExecutableBuilder::RemoveRuntimeHeaderInclude;
    using NativeExecutableBuilder::ResolveToolchainRoot;
    using NativeExecutableBuilder::ResolveToolPath;
    using NativeExecutableBuilder::RuntimeLibraryNeedsRebuild;
    using NativeExecutableBuilder::TryFindWorkspaceRoot;
    using NativeExecutableBuilder::WriteRuntimeLibraryFingerprint;
};

// A builder that sees the environment it is given instead of the process's.
class TestBuilder : public NativeExecutableBuilder {
public:
    using NativeExecutableBuilder::Environment;
    Environment Env;
    Environment GetEnvironment() const override { return Env; }
};

// A temporary folder; paths are relative to it.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(m_dir.isValid()); }
    QString Root() const { return m_dir.path(); }
    QString Path(const QString& relative) const { return QDir::cleanPath(m_dir.path() + QLatin1Char('/') + relative); }
    QString Write(const QString& relative, const QByteArray& bytes) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    QString MakeFolder(const QString& relative) const {
        const QString path = Path(relative);
        QDir().mkpath(path);
        return path;
    }

private:
    QTemporaryDir m_dir;
};

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

inline void MakeExecutable(const QString& path) {
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                    QFileDevice::ExeOther);
}

// The lines that a build reported.
inline QStringList Lines(const StringWriter& writer) {
    QStringList lines = writer.ToString().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace ZavikBasic::Compiler::Testing
