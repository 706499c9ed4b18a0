#pragma once
// Helpers of the C emitter's tests: ZavikBasic source in, C text (or the first error) out, and
// a syntax-only compile of that C with clang, framed as the native builder frames it.

#include "compiler/codegen/CEmitter.h"
#include "compiler/codegen/NativeBuildSteps.h"
#include "compiler/codegen/ProgramCheck.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <optional>
#include <ostream>
#include <string>

// Readable texts in test failures (the same definition as the builder tests').
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace ZavikBasic::Compiler::Testing {

inline const QString& EmitTestSourceFile() {
    static const QString path = QStringLiteral("/work/game/main.zb");
    return path;
}

inline BoundPtr<BoundProgram> BindSource(const QString& source) {
    const ProgramPtr syntax = Parser::Parse(SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(source)));
    auto model = std::make_shared<const SemanticModel>(SemanticAnalyzer::Build(syntax));
    return Binder::Bind(model);
}

inline QString EmitProgram(const BoundPtr<BoundProgram>& program) {
    StringWriter writer;
    CEmitter::Emit(&writer, program, EmitTestSourceFile());
    return writer.ToString();
}

// The C program of a source text (its lines are numbered from 1 in the file "<editor>").
inline QString EmitSource(const QString& source) { return EmitProgram(BindSource(source)); }
inline QString EmitSource(const char* source) { return EmitSource(QString::fromUtf8(source)); }

inline BoundPtr<BoundProgram> BindFile(const QString& path) {
    const ProgramPtr syntax = Parser::Parse(SourceLineLoader::LoadFromFile(path));
    auto model = std::make_shared<const SemanticModel>(SemanticAnalyzer::Build(syntax));
    return Binder::Bind(model);
}

inline QString EmitFile(const QString& path) {
    StringWriter writer;
    CEmitter::Emit(&writer, BindFile(path), path);
    return writer.ToString();
}

// The .zb files that the repository tracks, relative to its root; none without git.
inline QStringList TrackedPrograms() {
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(ZB_SOURCE_DIR), QStringLiteral("ls-files"),
                                      QStringLiteral("-z"), QStringLiteral("--"), QStringLiteral("*.zb")});
    if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0) return {};
    return QString::fromUtf8(git.readAllStandardOutput()).split(QLatin1Char('\0'), Qt::SkipEmptyParts);
}

// The semantic error that checking and emitting a source raises, as a build does, or nullopt
// when it emits.
inline std::optional<SemanticErrorException> EmitError(const char* source) {
    const BoundPtr<BoundProgram> program = BindSource(QString::fromUtf8(source));
    try {
        ProgramCheck::Run(program);
        EmitProgram(program);
    } catch (const SemanticErrorException& e) {
        return e;
    }
    return std::nullopt;
}

// Lines joined with line feeds, each ended by one: a fragment of several lines.
inline QString Lines(std::initializer_list<const char*> lines) {
    QString text;
    for (const char* line : lines) text += QString::fromUtf8(line) + QLatin1Char('\n');
    return text;
}

MATCHER_P(ContainsText, fragment, "") {
    if (arg.contains(fragment)) return true;
    *result_listener << "the C text does not contain:\n" << QString(fragment).toStdString();
    return false;
}
MATCHER_P(LacksText, fragment, "") {
    if (!arg.contains(fragment)) return true;
    *result_listener << "the C text contains:\n" << QString(fragment).toStdString();
    return false;
}

// ---- Compiling the emitted C ----

namespace BuilderFrame = NativeBuildSteps;

inline QString ClangPath() { return QStandardPaths::findExecutable(QStringLiteral("clang-14")); }

inline const QString& RuntimeHeaderText() {
    static const QString text = [] {
        QFile file(QStringLiteral(ZB_SOURCE_DIR "/ZavikBasicRuntime/ZavikBasicRuntime.h"));
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

struct CompileResult {
    bool Succeeded = false;
    QString Diagnostics;
};

// Checks the C program's syntax and types with clang, with the header in front of it as the
// native builder puts it there and the builder's compile arguments. Warnings fail it too:
// the generated C is meant to compile cleanly (clang's note that it ignores a trigraph, as
// it is told to, aside).
inline CompileResult CompileSyntaxOnly(const QString& cProgram) {
    QStringList arguments;
    BuilderFrame::AddLinuxClangCompilationArguments(arguments);
    arguments << QStringLiteral("-fsyntax-only") << QStringLiteral("-Werror") << QStringLiteral("-x")
              << QStringLiteral("c") << QStringLiteral("-");
    QProcess clang;
    clang.start(ClangPath(), arguments);
    if (!clang.waitForStarted()) return {false, QStringLiteral("clang-14 did not start")};
    clang.write(BuilderFrame::PrepareCompilationSource(cProgram, RuntimeHeaderText()).toUtf8());
    clang.closeWriteChannel();
    clang.waitForFinished(60000);
    const QString output = QString::fromUtf8(clang.readAllStandardOutput() + clang.readAllStandardError());
    return {clang.exitStatus() == QProcess::NormalExit && clang.exitCode() == 0, output};
}

#define ZB_REQUIRE_CLANG()                                                                                     \
    do {                                                                                                       \
        if (ClangPath().isEmpty()) GTEST_SKIP() << "clang-14 is not installed (scripts/setup.sh installs it)"; \
    } while (0)

}  // namespace ZavikBasic::Compiler::Testing
