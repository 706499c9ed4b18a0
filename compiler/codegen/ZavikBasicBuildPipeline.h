#pragma once
// The one entry point that turns a main source file into a native executable: load, parse,
// analyse, bind, emit C, build natively. Progress goes to a writer; every outcome becomes a
// ZavikBasicBuildResult.

#include "compiler/codegen/BuildMode.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace ZavikBasic::Compiler {

class NativeExecutableBuilder;
class TextWriter;

struct ZavikBasicBuildFailure {
    QString Message;
    std::optional<QString> FileName;  // none when the failure has no source position
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;

    bool operator==(const ZavikBasicBuildFailure&) const = default;
    QString ToString() const;
};

struct ZavikBasicBuildResult {
    bool Succeeded = false;
    std::optional<QString> ExecutableFile;  // full path on success
    std::optional<ZavikBasicBuildFailure> Failure;

    bool operator==(const ZavikBasicBuildResult&) const = default;
    QString ToString() const;
};

class ZavikBasicBuildPipeline {
public:
    ZavikBasicBuildPipeline() = delete;

    // Argument errors (blank sourceFile, null output or builder) reach the caller; every
    // other failure is written as "Error: ..." and returned as a failed result. The IDE's Run
    // builds with BuildMode::Run, its Debug with BuildMode::Debug (the debugger's hooks).
    static ZavikBasicBuildResult Build(const QString& sourceFile, TextWriter* output,
                                       const NativeExecutableBuilder* executableBuilder, bool verbose,
                                       BuildMode mode = BuildMode::Debug);

    // The executable beside a main source file: its path without the last extension.
    static QString GetExecutablePath(const QString& fullSourcePath);

private:
    static ZavikBasicBuildResult ReportFailure(TextWriter* output, const QString& message,
                                               const std::optional<QString>& fileName, std::int32_t lineNumber,
                                               std::int32_t columnNumber);
};

}  // namespace ZavikBasic::Compiler
