#include "NativeExecutableBuilder.h"

#include "EmbeddedRuntimeFiles.h"
#include "NativeBuildExceptions.h"
#include "NativeBuildPlatform.h"
#include "TextWriter.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/SourceText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace ZavikBasic::Compiler {

namespace {

const QString kRuntimeFolderName = QStringLiteral("ZavikBasicRuntime");
const QString kRuntimeHeaderName = QStringLiteral("ZavikBasicRuntime.h");
const QString kLinkLibrariesName = QStringLiteral("link-libraries.txt");
const QString kCompileFlagsName = QStringLiteral("compile-flags.txt");
const QString kRuntimeLibraryName = QStringLiteral("libZavikBasicRuntime.a");
const QString kFingerprintSuffix = QStringLiteral(".inputs.sha256");
// Marks the fingerprint's layout; a change of the algorithm changes it.
const QByteArray kFingerprintSalt = QByteArrayLiteral("3");

QString Combine(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

void Report(TextWriter* output, const QString& line) {
    if (output != nullptr) output->WriteLine(line);
}

void CheckNotBlank(const QString& value, const QString& name) {
    if (value.isNull()) throw ArgumentNullException(name);
    if (IsBlank(value))
        throw ArgumentException(name, QStringLiteral("The value cannot be an empty string or composed entirely of whitespace."));
}

// The non-blank texts, untrimmed, each after a line feed: the tool output that a failure
// message carries.
QString FailureDetails(const QString& standardOutput, const QString& standardError) {
    QStringList texts;
    if (!IsBlank(standardOutput)) texts << standardOutput;
    if (!IsBlank(standardError)) texts << standardError;
    return texts.isEmpty() ? QString() : QLatin1Char('\n') + texts.join(QLatin1Char('\n'));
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
    if (!QDir().mkpath(path)) throw IOException(QStringLiteral("Could not create the folder '") + path + QStringLiteral("'."));
}

QByteArray ReadAllBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(QStringLiteral("Could not read '") + path + QStringLiteral("': ") + file.errorString());
    return file.readAll();
}

QString ToolFileName(const QString& toolPath) { return QFileInfo(toolPath).fileName(); }

QMutex& OverrideMutex() {
    static QMutex mutex;
    return mutex;
}

QString& OverrideValue() {
    static QString value;
    return value;
}

}  // namespace

const NativeExecutableBuilder NativeExecutableBuilder::Default;

QString NativeExecutableBuilder::ToolchainRootOverride() {
    QMutexLocker lock(&OverrideMutex());
    return OverrideValue();
}

void NativeExecutableBuilder::SetToolchainRootOverride(const QString& folder) {
    QMutexLocker lock(&OverrideMutex());
    OverrideValue() = folder;
}

void NativeExecutableBuilder::Build(const QString& cSource, const QString& executableFile, TextWriter* output) const {
    CheckNotBlank(cSource, QStringLiteral("cSource"));
    CheckNotBlank(executableFile, QStringLiteral("executableFile"));
    BuildForLinux(cSource, executableFile, output, GetEnvironment());
}

NativeExecutableBuilder::Environment NativeExecutableBuilder::GetEnvironment() const {
    Environment environment;
    environment.ApplicationDirectory = NativeBuildPlatform::ApplicationDirectory();
    environment.CurrentDirectory = QDir::currentPath();
    environment.ToolchainRootOverride = ToolchainRootOverride();
    environment.SearchPath = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    environment.Sdl2IncludeDirectory = QStringLiteral("/usr/include/SDL2");
    return environment;
}

void NativeExecutableBuilder::BuildForLinux(const QString& cSource, const QString& executableFile, TextWriter* output,
                                            const Environment& environment) {
    // Before anything else: a build must never replace what is not an executable, such as
    // a main source file without extension whose executable path is the file itself.
    EnsureExecutablePathIsFree(executableFile);

    const std::optional<QString> workspaceRoot = TryFindWorkspaceRoot(EnumerateSearchRoots(environment));
    const QString toolchainRoot = ResolveToolchainRoot(environment, workspaceRoot);

    const QString clangPath = ResolveToolPath(toolchainRoot, QStringLiteral("clang"),
                                              {QStringLiteral("clang-14"), QStringLiteral("clang")}, environment.SearchPath);
    const QString archiverPath = ResolveToolPath(
        toolchainRoot, QStringLiteral("llvm-ar"),
        {QStringLiteral("llvm-ar-14"), QStringLiteral("llvm-ar"), QStringLiteral("ar")}, environment.SearchPath);
    const QString stripPath = ResolveToolPath(toolchainRoot, QStringLiteral("llvm-strip"),
                                              {QStringLiteral("llvm-strip-14"), QStringLiteral("llvm-strip")},
                                              environment.SearchPath);

    const QString runtimeSourcePath = ResolveRuntimeSourcePath(environment, workspaceRoot);
    const std::optional<QString> workspaceHeaderPath = ResolveRuntimeHeaderPath(workspaceRoot);
    const QString libraryPath = Combine(Combine(toolchainRoot, QStringLiteral("lib")), kRuntimeLibraryName);

    const std::optional<QString> headerText = LoadRuntimeHeaderText(workspaceHeaderPath);

    EnsureFileExists(clangPath, QStringLiteral("clang toolset executable was not found"));
    EnsureFileExists(archiverPath, QStringLiteral("llvm-ar toolset executable was not found"));
    if (!headerText) {
        const QString expected = workspaceRoot ? Combine(Combine(*workspaceRoot, kRuntimeFolderName), kRuntimeHeaderName)
                                               : QStringLiteral("ZavikBasicRuntime.ZavikBasicRuntime.h");
        throw NativeBuildFileNotFoundException(QStringLiteral("ZavikBasic runtime header was not found."), expected);
    }

    if (workspaceHeaderPath) {
        const QString runtimeDirectory = QFileInfo(*workspaceHeaderPath).path();
        if (RuntimeLibraryCanBeRebuilt(*workspaceHeaderPath, runtimeSourcePath)) {
            const QStringList inputPaths = GetRuntimeInputPaths(runtimeDirectory);
            if (RuntimeLibraryNeedsRebuild(libraryPath, inputPaths)) {
                Report(output, QStringLiteral("Rebuilding runtime library '") + libraryPath +
                                   QStringLiteral("' because it is missing or out of date."));
                BuildRuntimeLibraryForLinux(clangPath, archiverPath, runtimeDirectory, runtimeSourcePath, libraryPath,
                                            inputPaths, environment, output);
            }
        }
    }

    EnsureFileExists(libraryPath, QStringLiteral("ZavikBasic runtime library was not found"));
    Report(output, QStringLiteral("Using toolchain '") + toolchainRoot + QStringLiteral("'."));

    CreateFolder(Paths::GetDirectoryName(executableFile));
    DeleteFileIfPresent(executableFile);

    const QStringList arguments =
        BuildLinkArguments(libraryPath, LoadRuntimeLinkLibraries(workspaceRoot), executableFile);
    Report(output, QStringLiteral("Linking '") + executableFile + QStringLiteral("'."));
    const NativeBuildPlatform::ToolRun run =
        NativeBuildPlatform::RunTool(clangPath, arguments, PrepareCompilationSource(cSource, *headerText).toUtf8());
    if (!run.Started) {
        throw InvalidOperationException(QStringLiteral("Failed to start clang toolset process.") +
                                        (run.StartError.isEmpty() ? QString() : QLatin1Char('\n') + run.StartError));
    }
    if (run.ExitCode != 0 || !QFileInfo(executableFile).isFile()) {
        throw InvalidOperationException(QStringLiteral("clang failed to build '") + executableFile + QStringLiteral("'.") +
                                        FailureDetails(run.Output, run.Error));
    }
    WriteProcessOutput(output, run.Output, run.Error);
    TryStripBinary(stripPath, executableFile, output);
}

QStringList NativeExecutableBuilder::EnumerateSearchRoots(const Environment& environment) {
    QStringList roots;
    if (!environment.ApplicationDirectory.isEmpty()) roots << environment.ApplicationDirectory;
    if (!environment.CurrentDirectory.isEmpty()) roots << environment.CurrentDirectory;
    return roots;
}

std::optional<QString> NativeExecutableBuilder::TryFindWorkspaceRoot(const QStringList& searchRoots) {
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

QString NativeExecutableBuilder::ResolveToolchainRoot(const Environment& environment,
                                                      const std::optional<QString>& workspaceRoot) {
    if (!IsBlank(environment.ToolchainRootOverride))
        return Paths::GetFullPath(environment.ToolchainRootOverride, environment.CurrentDirectory);
    const QString base = workspaceRoot ? *workspaceRoot : environment.ApplicationDirectory;
    return Combine(Combine(base, QStringLiteral("Toolchain")), GetToolchainDirectoryName(RuntimePlatform::Linux));
}

QString NativeExecutableBuilder::ResolveToolPath(const QString& toolchainRoot, const QString& name,
                                                 const QStringList& fallbackNames, const QStringList& searchPath) {
    const QString candidate = Combine(Combine(toolchainRoot, QStringLiteral("bin")), name);
    if (QFileInfo(candidate).isFile()) return candidate;
    if (const std::optional<QString> found = TryResolvePathToolPath(fallbackNames, searchPath)) return *found;
    // Kept so that the missing file is reported under the toolchain's own name.
    return candidate;
}

std::optional<QString> NativeExecutableBuilder::TryResolvePathToolPath(const QStringList& names,
                                                                       const QStringList& searchPath) {
    // An empty list would make the lookup fall back to the process's PATH.
    if (searchPath.isEmpty()) return std::nullopt;
    for (const QString& name : names) {
        const QString found = QStandardPaths::findExecutable(name, searchPath);
        if (!found.isEmpty() && QFileInfo(found).isFile()) return found;
    }
    return std::nullopt;
}

QString NativeExecutableBuilder::GetToolchainDirectoryName(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::MacOs: return QStringLiteral("macos-arm64");
    case RuntimePlatform::Linux: return QStringLiteral("linux-x64");
    case RuntimePlatform::Windows: break;
    }
    throw ArgumentOutOfRangeException(QStringLiteral("platform"), QStringLiteral("Unsupported runtime platform."));
}

QString NativeExecutableBuilder::GetRuntimeSourceFileName(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::MacOs: return QStringLiteral("ZavikBasicRuntime.macOS.m");
    case RuntimePlatform::Linux: return QStringLiteral("ZavikBasicRuntime.Linux.c");
    case RuntimePlatform::Windows: break;
    }
    throw ArgumentOutOfRangeException(QStringLiteral("platform"), QStringLiteral("Unsupported runtime platform."));
}

std::optional<QString> NativeExecutableBuilder::ResolveRuntimeHeaderPath(const std::optional<QString>& workspaceRoot) {
    if (!workspaceRoot) return std::nullopt;
    const QString path = Combine(Combine(*workspaceRoot, kRuntimeFolderName), kRuntimeHeaderName);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

QString NativeExecutableBuilder::ResolveRuntimeSourcePath(const Environment& environment,
                                                          const std::optional<QString>& workspaceRoot) {
    const QString base = workspaceRoot ? *workspaceRoot : environment.ApplicationDirectory;
    return Combine(Combine(base, kRuntimeFolderName), GetRuntimeSourceFileName(RuntimePlatform::Linux));
}

QStringList NativeExecutableBuilder::GetRuntimeInputPaths(const QString& runtimeDirectory) {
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
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    QStringList paths;
    for (const QString& name : names) paths << Combine(runtimeDirectory, name);
    return paths;
}

std::optional<QString> NativeExecutableBuilder::LoadRuntimeHeaderText(const std::optional<QString>& workspaceHeaderPath) {
    // A workspace's header takes effect at once, without rebuilding the toolchain.
    if (workspaceHeaderPath) return ReadSourceText(*workspaceHeaderPath);
    if (const std::optional<QByteArray> embedded = EmbeddedRuntimeHeader()) return DecodeSourceBytes(*embedded);
    return std::nullopt;
}

QStringList NativeExecutableBuilder::LoadRuntimeLinkLibraries(const std::optional<QString>& workspaceRoot) {
    if (workspaceRoot) {
        const QString path = Combine(Combine(*workspaceRoot, kRuntimeFolderName), kLinkLibrariesName);
        if (QFileInfo(path).isFile()) return ParseToolArguments(ReadSourceText(path));
    }
    if (const std::optional<QByteArray> embedded = EmbeddedRuntimeLinkLibraries())
        return ParseToolArguments(DecodeSourceBytes(*embedded));
    return {};
}

QStringList NativeExecutableBuilder::LoadRuntimeCompileFlags(const QString& runtimeDirectory) {
    const QString path = Combine(runtimeDirectory, kCompileFlagsName);
    if (!QFileInfo(path).isFile()) return {};
    return ParseToolArguments(ReadSourceText(path));
}

QStringList NativeExecutableBuilder::ParseToolArguments(const QString& text) {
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

QString NativeExecutableBuilder::PrepareCompilationSource(const QString& cSource, const QString& headerText) {
    QString input = QStringLiteral("#line 1 \"ZavikBasicRuntime.h\"\n");
    input += headerText;
    if (!headerText.endsWith(QLatin1Char('\n'))) input += QLatin1Char('\n');
    input += QStringLiteral("#line 1 \"stdin\"\n");
    input += RemoveRuntimeHeaderInclude(cSource);
    return input;
}

QString NativeExecutableBuilder::RemoveRuntimeHeaderInclude(const QString& cSource) {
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
        if (end < length && cSource[end] == QLatin1Char('\r') && end + 1 < length && cSource[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return result;
}

void NativeExecutableBuilder::AddLinuxClangCompilationArguments(QStringList& arguments) {
    // C17 turns trigraphs on; a program's "??!" must stay as written.
    arguments << QStringLiteral("-target") << QStringLiteral("x86_64-pc-linux-gnu") << QStringLiteral("-O3")
              << QStringLiteral("-std=c17") << QStringLiteral("-fno-trigraphs")
              << QStringLiteral("-Wno-gnu-folding-constant");
}

QStringList NativeExecutableBuilder::BuildLinkArguments(const QString& runtimeLibraryPath,
                                                        const QStringList& linkLibraries,
                                                        const QString& executableFile) {
    QStringList arguments;
    AddLinuxClangCompilationArguments(arguments);
    arguments << QStringLiteral("-x") << QStringLiteral("c") << QStringLiteral("-");
    // The files that follow are typed by their extensions.
    arguments << QStringLiteral("-x") << QStringLiteral("none");
    arguments << runtimeLibraryPath;
    arguments << linkLibraries;
    arguments << QStringLiteral("-o") << executableFile;
    return arguments;
}

bool NativeExecutableBuilder::RuntimeLibraryCanBeRebuilt(const QString& headerPath, const QString& runtimeSourcePath) {
    return QFileInfo(headerPath).isFile() && QFileInfo(runtimeSourcePath).isFile();
}

bool NativeExecutableBuilder::RuntimeLibraryNeedsRebuild(const QString& libraryPath, const QStringList& inputPaths) {
    for (const QString& input : inputPaths) {
        if (IsBlank(input))
            throw ArgumentException(QStringLiteral("runtimeInputPath"),
                                    QStringLiteral("The value cannot be an empty string or composed entirely of whitespace."));
    }
    if (!QFileInfo(libraryPath).isFile()) return true;
    for (const QString& input : inputPaths) {
        if (!QFileInfo(input).isFile()) return true;
    }
    const QString fingerprintPath = libraryPath + kFingerprintSuffix;
    if (!QFileInfo(fingerprintPath).isFile()) return true;
    const QString recorded = QString::fromUtf8(ReadAllBytes(fingerprintPath)).trimmed();
    return QString::compare(recorded, CalculateRuntimeLibraryFingerprint(inputPaths), Qt::CaseInsensitive) != 0;
}

QString NativeExecutableBuilder::CalculateRuntimeLibraryFingerprint(const QStringList& inputPaths) {
    // Only names and contents count: touching, moving or renaming the folder changes nothing.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kFingerprintSalt);
    for (const QString& input : inputPaths) {
        hash.addData(QFileInfo(input).fileName().toUtf8());
        hash.addData(QCryptographicHash::hash(ReadAllBytes(input), QCryptographicHash::Sha256));
    }
    return QString::fromLatin1(hash.result().toHex()).toUpper();
}

void NativeExecutableBuilder::WriteRuntimeLibraryFingerprint(const QString& libraryPath, const QStringList& inputPaths) {
    const QString path = libraryPath + kFingerprintSuffix;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CalculateRuntimeLibraryFingerprint(inputPaths).toUtf8()) < 0 ||
        !file.commit())
        throw IOException(QStringLiteral("Could not write '") + path + QStringLiteral("': ") + file.errorString());
}

void NativeExecutableBuilder::BuildRuntimeLibraryForLinux(const QString& clangPath, const QString& archiverPath,
                                                          const QString& runtimeDirectory,
                                                          const QString& runtimeSourcePath, const QString& libraryPath,
                                                          const QStringList& inputPaths,
                                                          const Environment& environment, TextWriter* output) {
    const QFileInfo library(libraryPath);
    const QString objectPath = Combine(library.path(), library.completeBaseName() + QStringLiteral(".o"));
    // Removed first: a failing step leaves no library, and the stale fingerprint makes the
    // next build try again.
    DeleteFileIfPresent(objectPath);
    DeleteFileIfPresent(libraryPath);
    CreateFolder(library.path());

    const QString sdlInclude = environment.Sdl2IncludeDirectory;
    EnsureDirectoryExists(sdlInclude,
                          QStringLiteral("SDL2 headers were not found. Install libsdl2-dev (scripts/setup.sh does) "
                                         "before building the runtime library.") +
                              QStringLiteral(" (expected at '") + sdlInclude + QStringLiteral("')"));

    Report(output, QStringLiteral("Compiling runtime library '") + libraryPath + QStringLiteral("'."));
    QStringList compileArguments;
    AddLinuxClangCompilationArguments(compileArguments);
    compileArguments << QStringLiteral("-I") << sdlInclude << QStringLiteral("-I") << runtimeDirectory;
    compileArguments << LoadRuntimeCompileFlags(runtimeDirectory);
    compileArguments << QStringLiteral("-c") << runtimeSourcePath << QStringLiteral("-o") << objectPath;
    RunTool(clangPath, compileArguments, libraryPath, output);

    Report(output, QStringLiteral("Archiving runtime library '") + libraryPath + QStringLiteral("'."));
    RunTool(archiverPath, {QStringLiteral("rcs"), libraryPath, objectPath}, libraryPath, output);

    WriteRuntimeLibraryFingerprint(libraryPath, inputPaths);
    DeleteFileIfPresent(objectPath);
}

void NativeExecutableBuilder::RunTool(const QString& toolPath, const QStringList& arguments, const QString& outputPath,
                                      TextWriter* output) {
    const NativeBuildPlatform::ToolRun run = NativeBuildPlatform::RunTool(toolPath, arguments);
    if (!run.Started) {
        throw InvalidOperationException(QStringLiteral("Failed to start '") + ToolFileName(toolPath) +
                                        QStringLiteral("'.") +
                                        (run.StartError.isEmpty() ? QString() : QLatin1Char('\n') + run.StartError));
    }
    if (run.ExitCode != 0) {
        throw InvalidOperationException(ToolFileName(toolPath) + QStringLiteral(" failed while producing '") + outputPath +
                                        QStringLiteral("'.") + FailureDetails(run.Output, run.Error));
    }
    WriteProcessOutput(output, run.Output, run.Error);
}

void NativeExecutableBuilder::EnsureFileExists(const QString& path, const QString& message) {
    if (!QFileInfo(path).isFile()) throw NativeBuildFileNotFoundException(message, path);
}

void NativeExecutableBuilder::EnsureDirectoryExists(const QString& path, const QString& message) {
    if (!QFileInfo(path).isDir()) throw DirectoryNotFoundException(message);
}

void NativeExecutableBuilder::EnsureExecutablePathIsFree(const QString& executableFile) {
    const QFileInfo info(executableFile);
    if (!info.isFile() || NativeBuildPlatform::LooksLikeExecutable(executableFile)) return;
    throw InvalidOperationException(QStringLiteral("Cannot build '") + executableFile +
                                    QStringLiteral("': a file that is not an executable is already there, and it was "
                                                   "left untouched. A main source file needs an extension (such as "
                                                   ".zb) so that its executable gets a name of its own."));
}

void NativeExecutableBuilder::TryStripBinary(const QString& stripPath, const QString& executableFile,
                                             TextWriter* output) {
    if (!QFileInfo(stripPath).isFile() || !QFileInfo(executableFile).isFile()) return;
    Report(output, QStringLiteral("Stripping '") + executableFile + QStringLiteral("'."));
    RunTool(stripPath, {QStringLiteral("--strip-all"), executableFile}, executableFile, output);
}

void NativeExecutableBuilder::WriteProcessOutput(TextWriter* output, const QString& standardOutput,
                                                 const QString& standardError) {
    if (!IsBlank(standardOutput)) Report(output, standardOutput.trimmed());
    if (!IsBlank(standardError)) Report(output, standardError.trimmed());
}

}  // namespace ZavikBasic::Compiler
