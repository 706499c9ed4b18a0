#pragma once
// The native builder's steps, for the builder itself and its tests: each takes what it
// needs of the process (the environment) as an argument. Not for other callers: they go
// through NativeExecutableBuilder.

#include <QString>
#include <QStringList>
#include <optional>

#include "compiler/codegen/BuildMode.h"

namespace ZavikBasic::Compiler {

class TextWriter;

// What a build takes from its process.
struct NativeBuildEnvironment {
    QString ApplicationDirectory;
    QString CurrentDirectory;
    QString ToolchainRootOverride;
    QStringList SearchPath;        // the folders of PATH, in order
    QString Sdl2IncludeDirectory;  // SDL2's headers, for compiling the runtime
    // The checkout this toolchain was configured from, searched last for a workspace, so a
    // build folder outside the checkout still finds its runtime; empty when unknown.
    QString ConfiguredSourceDirectory;
};

namespace NativeBuildSteps {

// The whole build (the arguments are checked by the caller).
void BuildForLinux(const QString& cSource, const QString& executableFile, TextWriter* output,
                   const NativeBuildEnvironment& environment, BuildMode mode = BuildMode::Debug);

// Discovery.
QStringList EnumerateSearchRoots(const NativeBuildEnvironment& environment);
std::optional<QString> TryFindWorkspaceRoot(const QStringList& searchRoots);
QString ResolveToolchainRoot(const NativeBuildEnvironment& environment, const std::optional<QString>& workspaceRoot);
QString ResolveToolPath(const QString& toolchainRoot, const QString& name, const QStringList& fallbackNames,
                        const QStringList& searchPath);
std::optional<QString> TryResolvePathToolPath(const QStringList& names, const QStringList& searchPath);
std::optional<QString> ResolveRuntimeHeaderPath(const std::optional<QString>& workspaceRoot);
QString ResolveRuntimeSourcePath(const NativeBuildEnvironment& environment,
                                 const std::optional<QString>& workspaceRoot);

// The runtime's files.
QStringList GetRuntimeInputPaths(const QString& runtimeDirectory);
std::optional<QString> LoadRuntimeHeaderText(const std::optional<QString>& workspaceHeaderPath);
QStringList LoadRuntimeLinkLibraries(const std::optional<QString>& workspaceRoot);
QStringList LoadRuntimeCompileFlags(const QString& runtimeDirectory);
QStringList ParseToolArguments(const QString& text);

// The compiler's input and arguments.
QString PrepareCompilationSource(const QString& cSource, const QString& headerText);
QString RemoveRuntimeHeaderInclude(const QString& cSource);
// The common arguments, with the optimisation level given (the runtime library's is -O3).
void AddLinuxClangCompilationArguments(QStringList& arguments, const QString& optimisation = QStringLiteral("-O3"));
// The level of a program of programLines lines of C built in the given mode.
QString OptimisationLevel(BuildMode mode, qsizetype programLines);
QStringList BuildLinkArguments(const QString& runtimeLibraryPath, const QStringList& linkLibraries,
                               const QString& executableFile, BuildMode mode = BuildMode::Debug,
                               qsizetype programLines = 0);

// The runtime library.
bool RuntimeLibraryCanBeRebuilt(const QString& headerPath, const QString& runtimeSourcePath);
bool RuntimeLibraryNeedsRebuild(const QString& libraryPath, const QStringList& inputPaths);
QString CalculateRuntimeLibraryFingerprint(const QStringList& inputPaths);
void WriteRuntimeLibraryFingerprint(const QString& libraryPath, const QStringList& inputPaths);
// Rebuilds the library when it is missing or stale. Builds that run at once wait for one
// another: one rebuilds, the others find it fresh and reuse it.
void EnsureRuntimeLibraryForLinux(const QString& clangPath, const QString& archiverPath,
                                  const QString& runtimeDirectory, const QString& runtimeSourcePath,
                                  const QString& libraryPath, const NativeBuildEnvironment& environment,
                                  TextWriter* output);
void BuildRuntimeLibraryForLinux(const QString& clangPath, const QString& archiverPath, const QString& runtimeDirectory,
                                 const QString& runtimeSourcePath, const QString& libraryPath,
                                 const QStringList& inputPaths, const NativeBuildEnvironment& environment,
                                 TextWriter* output);
// What a build says when it has no runtime library: where it looked and how to get one.
QString RuntimeLibraryNotFoundMessage(const QString& libraryPath, const QStringList& searchRoots,
                                      const std::optional<QString>& workspaceRoot);

// The executable's fingerprint, kept beside it: what it was built from (the compiler's
// input and arguments, the tools, the runtime library's bytes), then the digest of the
// executable that build left. A build whose fingerprint matches, while the executable is
// still the one built, reuses it.
QString ExecutableFingerprintPath(const QString& executableFile);
QString CalculateExecutableFingerprint(const QByteArray& compilerInput, const QStringList& arguments,
                                       const QStringList& toolPaths, const QString& runtimeLibraryPath);
bool ExecutableIsUpToDate(const QString& executableFile, const QString& fingerprint);
void WriteExecutableFingerprint(const QString& executableFile, const QString& fingerprint);

// Tools and files.
void RunTool(const QString& toolPath, const QStringList& arguments, const QString& outputPath, TextWriter* output);
void EnsureFileExists(const QString& path, const QString& message);
void EnsureDirectoryExists(const QString& path, const QString& message);
void EnsureExecutablePathIsFree(const QString& executableFile);
void TryStripBinary(const QString& stripPath, const QString& executableFile, TextWriter* output);
void WriteProcessOutput(TextWriter* output, const QString& standardOutput, const QString& standardError);

// Small helpers shared by the steps' files.
QString Combine(const QString& folder, const QString& name);
bool IsBlank(const QString& text);
void Report(TextWriter* output, const QString& line);
void DeleteFileIfPresent(const QString& path);
void CreateFolder(const QString& path);

}  // namespace NativeBuildSteps
}  // namespace ZavikBasic::Compiler
