#include "NativeBuildSteps.h"

#include "EmbeddedRuntimeFiles.h"
#include "NativeBuildExceptions.h"
#include "NativeBuildPlatform.h"
#include "TextWriter.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/SourceText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace ZavikBasic::Compiler::NativeBuildSteps {

namespace {

const QString kRuntimeFolderName = QStringLiteral("ZavikBasicRuntime");
const QString kRuntimeHeaderName = QStringLiteral("ZavikBasicRuntime.h");
const QString kRuntimeSourceName = QStringLiteral("ZavikBasicRuntime.Linux.c");
const QString kToolchainFolderName = QStringLiteral("linux-x64");
const QString kLinkLibrariesName = QStringLiteral("link-libraries.txt");
const QString kCompileFlagsName = QStringLiteral("compile-flags.txt");
const QString kRuntimeLibraryName = QStringLiteral("libZavikBasicRuntime.a");

// The non-blank texts, untrimmed, each after a line feed: the tool output that a failure
// message carries.
QString FailureDetails(const QString& standardOutput, const QString& standardError) {
    QStringList texts;
    if (!IsBlank(standardOutput)) texts << standardOutput;
    if (!IsBlank(standardError)) texts << standardError;
    return texts.isEmpty() ? QString() : QLatin1Char('\n') + texts.join(QLatin1Char('\n'));
}

QString ToolFileName(const QString& toolPath) { return QFileInfo(toolPath).fileName(); }

}  // namespace

QString Combine(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

void Report(TextWriter* output, const QString& line) {
    if (output != nullptr) output->WriteLine(line);
}

void DeleteFileIfPresent(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return;
    QFile file(path);
    if (!file.remove())
        throw IOException(QStringLiteral("Could not delete '") + path + QStringLiteral("': ") + file.errorString());
}

void CreateFolder(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir()) return;
    if (!QDir().mkpath(path))
        throw IOException(QStringLiteral("Could not create the folder '") + path + QStringLiteral("'."));
}

void BuildForLinux(const QString& cSource, const QString& executableFile, TextWriter* output,
                   const NativeBuildEnvironment& environment, BuildMode mode) {
    // Before anything else: a build must never replace what is not an executable, such as
    // a main source file without extension whose executable path is the file itself.
    EnsureExecutablePathIsFree(executableFile);

    const std::optional<QString> workspaceRoot = TryFindWorkspaceRoot(EnumerateSearchRoots(environment));
    const QString toolchainRoot = ResolveToolchainRoot(environment, workspaceRoot);

    const QString clangPath =
        ResolveToolPath(toolchainRoot, QStringLiteral("clang"), {QStringLiteral("clang-14"), QStringLiteral("clang")},
                        environment.SearchPath);
    const QString archiverPath = ResolveToolPath(
        toolchainRoot, QStringLiteral("llvm-ar"),
        {QStringLiteral("llvm-ar-14"), QStringLiteral("llvm-ar"), QStringLiteral("ar")}, environment.SearchPath);
    const QString stripPath =
        ResolveToolPath(toolchainRoot, QStringLiteral("llvm-strip"),
                        {QStringLiteral("llvm-strip-14"), QStringLiteral("llvm-strip")}, environment.SearchPath);

    const QString runtimeSourcePath = ResolveRuntimeSourcePath(environment, workspaceRoot);
    const std::optional<QString> workspaceHeaderPath = ResolveRuntimeHeaderPath(workspaceRoot);
    const QString libraryPath = Combine(Combine(toolchainRoot, QStringLiteral("lib")), kRuntimeLibraryName);

    const std::optional<QString> headerText = LoadRuntimeHeaderText(workspaceHeaderPath);

    EnsureFileExists(clangPath, QStringLiteral("clang toolset executable was not found"));
    EnsureFileExists(archiverPath, QStringLiteral("llvm-ar toolset executable was not found"));
    if (!headerText) {
        const QString expected = workspaceRoot
                                     ? Combine(Combine(*workspaceRoot, kRuntimeFolderName), kRuntimeHeaderName)
                                     : QStringLiteral("ZavikBasicRuntime.ZavikBasicRuntime.h");
        throw NativeBuildFileNotFoundException(QStringLiteral("ZavikBasic runtime header was not found."), expected);
    }

    if (workspaceHeaderPath && RuntimeLibraryCanBeRebuilt(*workspaceHeaderPath, runtimeSourcePath)) {
        EnsureRuntimeLibraryForLinux(clangPath, archiverPath, QFileInfo(*workspaceHeaderPath).path(), runtimeSourcePath,
                                     libraryPath, environment, output);
    }

    if (!QFileInfo(libraryPath).isFile()) {
        throw NativeBuildFileNotFoundException(
            RuntimeLibraryNotFoundMessage(libraryPath, EnumerateSearchRoots(environment), workspaceRoot), libraryPath);
    }
    Report(output, QStringLiteral("Using toolchain '") + toolchainRoot + QStringLiteral("'."));

    const QStringList arguments = BuildLinkArguments(libraryPath, LoadRuntimeLinkLibraries(workspaceRoot),
                                                     executableFile, mode, cSource.count(QLatin1Char('\n')));
    const QByteArray compilerInput = PrepareCompilationSource(cSource, *headerText).toUtf8();
    const QString fingerprint =
        CalculateExecutableFingerprint(compilerInput, arguments, {clangPath, stripPath}, libraryPath);
    if (ExecutableIsUpToDate(executableFile, fingerprint)) {
        Report(output, QStringLiteral("Reusing '") + executableFile +
                           QStringLiteral("': its program, build mode and runtime library are unchanged."));
        return;
    }

    CreateFolder(Paths::GetDirectoryName(executableFile));
    // Removed before the executable: no fingerprint ever stands beside another build's file.
    DeleteFileIfPresent(ExecutableFingerprintPath(executableFile));
    DeleteFileIfPresent(executableFile);

    Report(output, QStringLiteral("Linking '") + executableFile + QStringLiteral("'."));
    const NativeBuildPlatform::ToolRun run = NativeBuildPlatform::RunTool(clangPath, arguments, compilerInput);
    if (!run.Started) {
        throw NativeBuildException(QStringLiteral("Failed to start clang toolset process.") +
                                   (run.StartError.isEmpty() ? QString() : QLatin1Char('\n') + run.StartError));
    }
    if (run.ExitCode != 0 || !QFileInfo(executableFile).isFile()) {
        throw NativeBuildException(QStringLiteral("clang failed to build '") + executableFile + QStringLiteral("'.") +
                                   FailureDetails(run.Output, run.Error));
    }
    WriteProcessOutput(output, run.Output, run.Error);
    TryStripBinary(stripPath, executableFile, output);
    WriteExecutableFingerprint(executableFile, fingerprint);
}

QStringList EnumerateSearchRoots(const NativeBuildEnvironment& environment) {
    QStringList roots;
    if (!environment.ApplicationDirectory.isEmpty()) roots << environment.ApplicationDirectory;
    if (!environment.CurrentDirectory.isEmpty()) roots << environment.CurrentDirectory;
    if (!environment.ConfiguredSourceDirectory.isEmpty()) roots << environment.ConfiguredSourceDirectory;
    return roots;
}

std::optional<QString> TryFindWorkspaceRoot(const QStringList& searchRoots) {
    for (const QString& root : searchRoots) {
        QString folder = Paths::GetFullPath(root);
        while (true) {
            // A CMakeLists.txt without both folders beside it (a sub-project) does not stop the walk.
            if (QFileInfo(Combine(folder, QStringLiteral("CMakeLists.txt"))).isFile() &&
                QFileInfo(Combine(folder, QStringLiteral("Toolchain"))).isDir() &&
                QFileInfo(Combine(folder, kRuntimeFolderName)).isDir())
                return folder;
            const QString parent = Paths::GetDirectoryName(folder);
            if (parent.isEmpty() || parent == folder) break;
            folder = parent;
        }
    }
    return std::nullopt;
}

QString RuntimeLibraryNotFoundMessage(const QString& libraryPath, const QStringList& searchRoots,
                                      const std::optional<QString>& workspaceRoot) {
    QString message =
        QStringLiteral("ZavikBasic runtime library was not found at '") + libraryPath + QStringLiteral("'.");
    if (workspaceRoot) {
        message += QStringLiteral(" The workspace '") + *workspaceRoot +
                   QStringLiteral("' has no runtime sources to build it from (") + kRuntimeFolderName +
                   QLatin1Char('/') + kRuntimeSourceName + QStringLiteral(").");
    } else {
        QStringList quoted;
        for (const QString& root : searchRoots) quoted << QLatin1Char('\'') + root + QLatin1Char('\'');
        message += QStringLiteral(" No development workspace (a folder holding CMakeLists.txt, Toolchain and ") +
                   kRuntimeFolderName + QStringLiteral(") was found in or above ") +
                   (quoted.isEmpty() ? QStringLiteral("any folder") : quoted.join(QStringLiteral(", "))) +
                   QLatin1Char('.');
    }
    message += QStringLiteral(
                   " Run scripts/setup.sh in the repository to create its Toolchain folder, or choose a "
                   "toolchain folder that holds lib/") +
               kRuntimeLibraryName + QLatin1Char('.');
    return message;
}

QString ResolveToolchainRoot(const NativeBuildEnvironment& environment, const std::optional<QString>& workspaceRoot) {
    if (!IsBlank(environment.ToolchainRootOverride))
        return Paths::GetFullPath(environment.ToolchainRootOverride, environment.CurrentDirectory);
    const QString base = workspaceRoot ? *workspaceRoot : environment.ApplicationDirectory;
    return Combine(Combine(base, QStringLiteral("Toolchain")), kToolchainFolderName);
}

QString ResolveToolPath(const QString& toolchainRoot, const QString& name, const QStringList& fallbackNames,
                        const QStringList& searchPath) {
    const QString candidate = Combine(Combine(toolchainRoot, QStringLiteral("bin")), name);
    if (QFileInfo(candidate).isFile()) return candidate;
    if (const std::optional<QString> found = TryResolvePathToolPath(fallbackNames, searchPath)) return *found;
    // Kept so that the missing file is reported under the toolchain's own name.
    return candidate;
}

std::optional<QString> TryResolvePathToolPath(const QStringList& names, const QStringList& searchPath) {
    // An empty list would make the lookup fall back to the process's PATH.
    if (searchPath.isEmpty()) return std::nullopt;
    for (const QString& name : names) {
        const QString found = QStandardPaths::findExecutable(name, searchPath);
        if (!found.isEmpty() && QFileInfo(found).isFile()) return found;
    }
    return std::nullopt;
}

std::optional<QString> ResolveRuntimeHeaderPath(const std::optional<QString>& workspaceRoot) {
    if (!workspaceRoot) return std::nullopt;
    const QString path = Combine(Combine(*workspaceRoot, kRuntimeFolderName), kRuntimeHeaderName);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

QString ResolveRuntimeSourcePath(const NativeBuildEnvironment& environment,
                                 const std::optional<QString>& workspaceRoot) {
    const QString base = workspaceRoot ? *workspaceRoot : environment.ApplicationDirectory;
    return Combine(Combine(base, kRuntimeFolderName), kRuntimeSourceName);
}

QStringList GetRuntimeInputPaths(const QString& runtimeDirectory) {
    // Every source of the runtime folder itself (not of its sub-folders, such as its tests),
    // so that a new part counts without a change here, and the compiler arguments. Ordinal
    // order keeps the list stable.
    QStringList names;
    const QFileInfoList entries = QDir(runtimeDirectory).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.endsWith(QLatin1String(".h")) || name.endsWith(QLatin1String(".c")) ||
            name.endsWith(QLatin1String(".inl")) || name == kCompileFlagsName)
            names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    QStringList paths;
    for (const QString& name : names) paths << Combine(runtimeDirectory, name);
    return paths;
}

std::optional<QString> LoadRuntimeHeaderText(const std::optional<QString>& workspaceHeaderPath) {
    // A workspace's header takes effect at once, without rebuilding the toolchain.
    if (workspaceHeaderPath) return ReadSourceText(*workspaceHeaderPath);
    if (const std::optional<QByteArray> embedded = EmbeddedRuntimeHeader()) return DecodeSourceBytes(*embedded);
    return std::nullopt;
}

QStringList LoadRuntimeLinkLibraries(const std::optional<QString>& workspaceRoot) {
    if (workspaceRoot) {
        const QString path = Combine(Combine(*workspaceRoot, kRuntimeFolderName), kLinkLibrariesName);
        if (QFileInfo(path).isFile()) return ParseToolArguments(ReadSourceText(path));
    }
    if (const std::optional<QByteArray> embedded = EmbeddedRuntimeLinkLibraries())
        return ParseToolArguments(DecodeSourceBytes(*embedded));
    return {};
}

QStringList LoadRuntimeCompileFlags(const QString& runtimeDirectory) {
    const QString path = Combine(runtimeDirectory, kCompileFlagsName);
    if (!QFileInfo(path).isFile()) return {};
    return ParseToolArguments(ReadSourceText(path));
}

QStringList ParseToolArguments(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList arguments;
    for (const QString& line : text.split(lineBreak)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        arguments << trimmed.split(blanks, Qt::SkipEmptyParts);
    }
    return arguments;
}

QString PrepareCompilationSource(const QString& cSource, const QString& headerText) {
    QString input = QStringLiteral("#line 1 \"ZavikBasicRuntime.h\"\n");
    input += headerText;
    if (!headerText.endsWith(QLatin1Char('\n'))) input += QLatin1Char('\n');
    input += QStringLiteral("#line 1 \"stdin\"\n");
    input += RemoveRuntimeHeaderInclude(cSource);
    return input;
}

QString RemoveRuntimeHeaderInclude(const QString& cSource) {
    static const QString quoted = QStringLiteral("#include \"ZavikBasicRuntime.h\"");
    static const QString angled = QStringLiteral("#include <ZavikBasicRuntime.h>");
    QString result;
    result.reserve(cSource.size() + 1);
    const qsizetype length = cSource.size();
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = start;
        while (end < length && cSource[end] != QLatin1Char('\n') && cSource[end] != QLatin1Char('\r')) ++end;
        const QStringView line = QStringView(cSource).mid(start, end - start);
        const QStringView trimmed = line.trimmed();
        // The include becomes an empty line, so that clang's line numbers stay those of the
        // generated text.
        if (trimmed != quoted && trimmed != angled) result += line;
        result += QLatin1Char('\n');
        if (end < length && cSource[end] == QLatin1Char('\r') && end + 1 < length &&
            cSource[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return result;
}

void AddLinuxClangCompilationArguments(QStringList& arguments, const QString& optimisation) {
    // C17 turns trigraphs on; a program's "??!" must stay as written. Integer arithmetic that
    // leaves the range wraps around instead of being undefined.
    arguments << QStringLiteral("-target") << QStringLiteral("x86_64-pc-linux-gnu") << optimisation
              << QStringLiteral("-std=c17") << QStringLiteral("-fno-trigraphs") << QStringLiteral("-fwrapv")
              << QStringLiteral("-Wno-gnu-folding-constant");
}

QString OptimisationLevel(BuildMode mode, qsizetype programLines) {
    if (mode == BuildMode::Run) return QStringLiteral("-O3");
    // A Debug build is built again after every change, so its time counts more than its
    // speed. -O1 runs a program three to five times faster than -O0 but compiles about
    // 0.2 ms a line of C, growing faster beyond (27 s for a 20,000-line program, whose C
    // has 59,000 lines, against 1 s at -O0): a program up to this size (about a second at
    // -O1) gets it.
    constexpr qsizetype kOptimisedDebugLineLimit = 5000;
    return programLines <= kOptimisedDebugLineLimit ? QStringLiteral("-O1") : QStringLiteral("-O0");
}

QStringList BuildLinkArguments(const QString& runtimeLibraryPath, const QStringList& linkLibraries,
                               const QString& executableFile, BuildMode mode, qsizetype programLines) {
    QStringList arguments;
    AddLinuxClangCompilationArguments(arguments, OptimisationLevel(mode, programLines));
    // The runtime header compiles the hooks out; the runtime library is the same for both.
    if (mode == BuildMode::Run) arguments << QStringLiteral("-DZAVIKBASIC_NO_DEBUG_HOOKS");
    arguments << QStringLiteral("-x") << QStringLiteral("c") << QStringLiteral("-");
    // The files that follow are typed by their extensions.
    arguments << QStringLiteral("-x") << QStringLiteral("none");
    // A program loads only the libraries it uses: the runtime's functions sit in sections of
    // their own, the linker drops those the program never reaches, and a library none of the
    // kept code calls is not recorded as needed (lld counts only what is kept; the system
    // linker would keep every library). Video, physics and sound cost nothing to a program
    // that does not use them, and a hello world starts in a millisecond.
    arguments << QStringLiteral("-fuse-ld=lld") << QStringLiteral("-Wl,--gc-sections")
              << QStringLiteral("-Wl,--as-needed");
    arguments << runtimeLibraryPath;
    arguments << linkLibraries;
    arguments << QStringLiteral("-o") << executableFile;
    return arguments;
}

void RunTool(const QString& toolPath, const QStringList& arguments, const QString& outputPath, TextWriter* output) {
    const NativeBuildPlatform::ToolRun run = NativeBuildPlatform::RunTool(toolPath, arguments);
    if (!run.Started) {
        throw NativeBuildException(QStringLiteral("Failed to start '") + ToolFileName(toolPath) + QStringLiteral("'.") +
                                   (run.StartError.isEmpty() ? QString() : QLatin1Char('\n') + run.StartError));
    }
    if (run.ExitCode != 0) {
        throw NativeBuildException(ToolFileName(toolPath) + QStringLiteral(" failed while producing '") + outputPath +
                                   QStringLiteral("'.") + FailureDetails(run.Output, run.Error));
    }
    WriteProcessOutput(output, run.Output, run.Error);
}

void EnsureFileExists(const QString& path, const QString& message) {
    if (!QFileInfo(path).isFile()) throw NativeBuildFileNotFoundException(message, path);
}

void EnsureDirectoryExists(const QString& path, const QString& message) {
    if (!QFileInfo(path).isDir()) throw DirectoryNotFoundException(message);
}

void EnsureExecutablePathIsFree(const QString& executableFile) {
    const QFileInfo info(executableFile);
    if (!info.isFile() || NativeBuildPlatform::LooksLikeExecutable(executableFile)) return;
    throw InvalidOperationException(QStringLiteral("Cannot build '") + executableFile +
                                    QStringLiteral("': a file that is not an executable is already there, and it was "
                                                   "left untouched. A main source file needs an extension (such as "
                                                   ".zb) so that its executable gets a name of its own."));
}

void TryStripBinary(const QString& stripPath, const QString& executableFile, TextWriter* output) {
    if (!QFileInfo(stripPath).isFile() || !QFileInfo(executableFile).isFile()) return;
    Report(output, QStringLiteral("Stripping '") + executableFile + QStringLiteral("'."));
    RunTool(stripPath, {QStringLiteral("--strip-all"), executableFile}, executableFile, output);
}

void WriteProcessOutput(TextWriter* output, const QString& standardOutput, const QString& standardError) {
    if (!IsBlank(standardOutput)) Report(output, standardOutput.trimmed());
    if (!IsBlank(standardError)) Report(output, standardError.trimmed());
}

}  // namespace ZavikBasic::Compiler::NativeBuildSteps
