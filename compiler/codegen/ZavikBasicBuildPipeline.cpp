/*
 * Drives one build from a main source file to an executable: each phase's result feeds the next
 * (source lines, syntax tree, semantic model, bound program, C text), and ProgramCheck runs on the
 * bound program before any C is written. Every failure past the argument checks becomes a failed
 * ZavikBasicBuildResult plus one "Error: " line on the writer, keeping the source position when
 * the exception carries one. Progress lines appear only when verbose.
 */
#include "ZavikBasicBuildPipeline.h"

#include "CEmitter.h"
#include "NativeExecutableBuilder.h"
#include "ProgramCheck.h"
#include "TextWriter.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <QFileInfo>

namespace ZavikBasic::Compiler {

// Both ToString forms print a missing optional as an empty string.
QString ZavikBasicBuildFailure::ToString() const {
    return QStringLiteral("ZavikBasicBuildFailure { Message = ") + Message + QStringLiteral(", FileName = ") +
           FileName.value_or(QString()) + QStringLiteral(", LineNumber = ") + QString::number(LineNumber) +
           QStringLiteral(", ColumnNumber = ") + QString::number(ColumnNumber) + QStringLiteral(" }");
}

QString ZavikBasicBuildResult::ToString() const {
    return QStringLiteral("ZavikBasicBuildResult { Succeeded = ") +
           (Succeeded ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral(", ExecutableFile = ") +
           ExecutableFile.value_or(QString()) + QStringLiteral(", Failure = ") +
           (Failure ? Failure->ToString() : QString()) + QStringLiteral(" }");
}

QString ZavikBasicBuildPipeline::GetExecutablePath(const QString& fullSourcePath) {
    const QString directory = Paths::GetDirectoryName(fullSourcePath);
    QString name = fullSourcePath.mid(fullSourcePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "/a/a.b.zb" gives "/a/a.b". The name is taken after the last
    // '/', so a dot in a directory such as "/a.d/game" is never read as an extension.
    if (dot > 0) name.truncate(dot);  // a leading dot (".zb") starts a name, not an extension
    if (directory.isEmpty()) return name;
    // The root already ends with '/', so "/main.zb" becomes "/main" rather than "//main"; an empty
    // directory leaves a bare name.
    return directory == QLatin1String("/") ? directory + name : directory + QLatin1Char('/') + name;
}

ZavikBasicBuildResult ZavikBasicBuildPipeline::ReportFailure(TextWriter* output, const QString& message,
                                                             const std::optional<QString>& fileName,
                                                             std::int32_t lineNumber, std::int32_t columnNumber) {
    // Written even when the build is quiet, so a failure always shows.
    output->WriteLine(QStringLiteral("Error: ") + message);
    return ZavikBasicBuildResult{false, std::nullopt,
                                 ZavikBasicBuildFailure{message, fileName, lineNumber, columnNumber}};
}

ZavikBasicBuildResult ZavikBasicBuildPipeline::Build(const QString& sourceFile, TextWriter* output,
                                                     const NativeExecutableBuilder* executableBuilder, bool verbose,
                                                     BuildMode mode) {
    // These checks stand outside the try, so their exceptions reach the caller instead of becoming
    // a failed result.
    if (sourceFile.trimmed().isEmpty())
        throw ArgumentException(QStringLiteral("sourceFile"), QStringLiteral("The source file must not be empty."));
    if (!output) throw ArgumentNullException(QStringLiteral("output"));
    if (!executableBuilder) throw ArgumentNullException(QStringLiteral("executableBuilder"));

    auto progress = [&](const QString& line) {
        if (verbose) output->WriteLine(line);
    };
    try {
        const QString fullPath = Paths::GetFullPath(sourceFile);
        progress(QStringLiteral("Loading '") + fullPath + QStringLiteral("'..."));
        std::vector<SourceLine> lines = SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(fullPath));

        progress(QStringLiteral("Parsing source..."));
        const ProgramPtr program = Parser::Parse(lines);

        progress(QStringLiteral("Analyzing semantics..."));
        auto model = std::make_shared<const SemanticModel>(SemanticAnalyzer::Build(program));

        progress(QStringLiteral("Binding program..."));
        const auto bound = Binder::Bind(model);
        // Refusals of the check throw here, before the C writer sees the program.
        ProgramCheck::Run(bound);

        StringWriter cProgram;
        progress(QStringLiteral("Generating C output..."));
        CEmitter::Emit(&cProgram, bound, fullPath);

        const QString executablePath = GetExecutablePath(fullPath);
        // A main file without extension would be replaced by its own executable.
        if (executablePath == fullPath)
            throw InvalidOperationException(QStringLiteral("Cannot build '") + fullPath +
                                            QStringLiteral("': the executable would replace the source file. Give the "
                                                           "main source file an extension such as .zb."));
        progress(QStringLiteral("Building '") + executablePath + QStringLiteral("'..."));
        // The builder gets the writer only in verbose mode, null otherwise.
        executableBuilder->Build(cProgram.ToString(), executablePath, verbose ? output : nullptr, mode);

        progress(QStringLiteral("Build succeeded: ") + executablePath);
        return ZavikBasicBuildResult{true, executablePath, std::nullopt};
    } catch (const SourceErrorException& e) {
        // Caught first so that file, line and column survive; the broader handlers below report no
        // position.
        return ReportFailure(output, e.Message(), e.FileName(), e.LineNumber(), e.ColumnNumber());
    } catch (const Exception& e) {
        return ReportFailure(output, e.Message(), std::nullopt, 0, 0);
    } catch (const std::exception& e) {
        // The text of what() is read as UTF-8.
        return ReportFailure(output, QString::fromUtf8(e.what()), std::nullopt, 0, 0);
    }
}

}  // namespace ZavikBasic::Compiler
