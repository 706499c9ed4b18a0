#pragma once
// Shared helpers of the native builder's tests: the builder's steps, a builder
// with an environment of the test's choosing, temporary folders and fake tools.

#include "compiler/codegen/NativeBuildSteps.h"
#include "compiler/codegen/NativeExecutableBuilder.h"
#include "compiler/codegen/TextWriter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace ZavikBasic::Compiler::Testing {

// The builder's steps, called directly.
namespace Steps = NativeBuildSteps;

// A builder that sees the environment it is given instead of the process's.
class TestBuilder : public NativeExecutableBuilder {
public:
    NativeBuildEnvironment Env;
    NativeBuildEnvironment GetEnvironment() const override { return Env; }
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
    QFile::setPermissions(
        path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// The lines that a build reported.
inline QStringList Lines(const StringWriter& writer) {
    QStringList lines = writer.ToString().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

inline QStringList ProcessPath() { return qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts); }

inline bool HaveClang() { return !QStandardPaths::findExecutable(QStringLiteral("clang-14")).isEmpty(); }

struct ProgramRun {
    int ExitCode = -1;
    QString Output;
    QString Error;
};

inline ProgramRun RunProgram(const QString& executable) {
    QProcess process;
    process.start(executable, {});
    ProgramRun run;
    if (!process.waitForFinished(30000)) return run;
    run.ExitCode = process.exitCode();
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    run.Error = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Why the repository's own runtime cannot be built here, or an empty text when it can.
inline QString RepositoryRuntimeMissing() {
    const QString repository = QStringLiteral(ZB_SOURCE_DIR);
    if (!HaveClang()) return QStringLiteral("clang-14 is not installed (scripts/setup.sh installs it)");
    if (!QFileInfo(repository + QStringLiteral("/Toolchain")).isDir())
        return QStringLiteral("the repository is no workspace yet (scripts/setup.sh creates Toolchain/)");
    if (!QFileInfo(repository + QStringLiteral("/ZavikBasicRuntime/ZavikBasicRuntime.Linux.c")).isFile() ||
        !QFileInfo(repository + QStringLiteral("/ZavikBasicRuntime/ZavikBasicRuntime.h")).isFile())
        return QStringLiteral("the repository has no runtime sources yet");
    return QString();
}

// The tests' own toolchain folder for the repository's runtime, kept between runs so the
// runtime library is rebuilt only when its sources change. Hold a QLockFile on this path
// + ".lock" while building: test processes run side by side.
inline QString RepositoryTestToolchain() {
    const QString toolchain = QStringLiteral(ZB_CODEGEN_TEST_TOOLCHAIN);
    QDir().mkpath(toolchain);
    return toolchain;
}

// Points a test builder at the repository's workspace and the tests' toolchain folder.
inline void UseRepositoryRuntime(TestBuilder& builder) {
    const QString repository = QStringLiteral(ZB_SOURCE_DIR);
    builder.Env.ApplicationDirectory = repository + QStringLiteral("/compiler/codegen");
    builder.Env.CurrentDirectory = repository;
    builder.Env.ToolchainRootOverride = RepositoryTestToolchain();
    builder.Env.SearchPath = ProcessPath();
    builder.Env.Sdl2IncludeDirectory = QStringLiteral("/usr/include/SDL2");
}

// A builder for the repository's runtime that holds the tests' toolchain lock while it
// lives, so test processes that run side by side never rebuild the library at once.
class RepositoryRuntimeBuilder : public TestBuilder {
public:
    RepositoryRuntimeBuilder() : m_lock(RepositoryTestToolchain() + QStringLiteral(".lock")) {
        m_lock.setStaleLockTime(0);
        m_locked = m_lock.lock();
        UseRepositoryRuntime(*this);
    }
    bool Locked() const { return m_locked; }
    // Lets other tests build while this one goes on to run what it built.
    void Unlock() { m_lock.unlock(); }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

}  // namespace ZavikBasic::Compiler::Testing
