#pragma once
// Turns the C program that the emitter wrote into a native executable: finds the clang
// toolchain, rebuilds the runtime library inside a development workspace when its sources
// have changed, compiles the program from standard input, links it with the runtime
// library and the system libraries the runtime uses, and strips it.
//
// Folder layout (ws: the workspace root, app: the application folder, tc: the toolchain):
//   ws                       holds CMakeLists.txt and the folders Toolchain and ZavikBasicRuntime
//   (ws or app)/ZavikBasicRuntime/ZavikBasicRuntime.Linux.c   the runtime's main source
//   ws/ZavikBasicRuntime/*.h, *.c, *.inl, compile-flags.txt   the runtime's inputs
//   ws/ZavikBasicRuntime/compile-flags.txt                    compiler arguments of the runtime
//   ws/ZavikBasicRuntime/link-libraries.txt                   linker arguments of programs
//   tc                       (ws or app)/Toolchain/linux-x64 unless overridden
//   tc/bin/clang, llvm-ar, llvm-strip                         else found on PATH
//   tc/lib/libZavikBasicRuntime.a (+ .inputs.sha256)          the runtime library
//
// Both text files hold arguments, separated by white space; a line beginning with '#' is a
// comment. compile-flags.txt adds to the compilation of the runtime library (include folders
// and defines it needs). link-libraries.txt names what a program links besides the runtime
// library (such as -lSDL2); the copy in a workspace is used when there is one, else the copy
// built into the toolchain.

#include <QString>
#include <QStringList>
#include <optional>

namespace ZavikBasic::Compiler {

class TextWriter;

class NativeExecutableBuilder {
public:
    enum class RuntimePlatform { Windows = 0, MacOs = 1, Linux = 2 };

    // The instance every build uses. Instances hold nothing: each build reads the file
    // system afresh.
    static const NativeExecutableBuilder Default;

    // The toolchain folder chosen in the preferences; blank counts as none. Set by the UI
    // thread; a build reads it once, when it starts.
    static QString ToolchainRootOverride();
    static void SetToolchainRootOverride(const QString& folder);

    NativeExecutableBuilder() = default;
    NativeExecutableBuilder(const NativeExecutableBuilder&) = delete;
    NativeExecutableBuilder& operator=(const NativeExecutableBuilder&) = delete;
    virtual ~NativeExecutableBuilder() = default;

    // Produces executableFile from the whole C program, reporting progress lines to output
    // when one is given. Throws ArgumentException for a blank cSource or executableFile, and
    // an exception whose message holds the tool's output when a step fails.
    virtual void Build(const QString& cSource, const QString& executableFile, TextWriter* output = nullptr) const;

protected:
    // What a build takes from its process.
    struct Environment {
        QString ApplicationDirectory;
        QString CurrentDirectory;
        QString ToolchainRootOverride;
        QStringList SearchPath;        // the folders of PATH, in order
        QString Sdl2IncludeDirectory;  // SDL2's headers, for compiling the runtime
    };

    virtual Environment GetEnvironment() const;

    static void BuildForLinux(const QString& cSource, const QString& executableFile, TextWriter* output,
                              const Environment& environment);

    // Discovery.
    static QStringList EnumerateSearchRoots(const Environment& environment);
    static std::optional<QString> TryFindWorkspaceRoot(const QStringList& searchRoots);
    static QString ResolveToolchainRoot(const Environment& environment, const std::optional<QString>& workspaceRoot);
    static QString ResolveToolPath(const QString& toolchainRoot, const QString& name, const QStringList& fallbackNames,
                                   const QStringList& searchPath);
    static std::optional<QString> TryResolvePathToolPath(const QStringList& names, const QStringList& searchPath);
    static QString GetToolchainDirectoryName(RuntimePlatform platform);
    static QString GetRuntimeSourceFileName(RuntimePlatform platform);
    static std::optional<QString> ResolveRuntimeHeaderPath(const std::optional<QString>& workspaceRoot);
    static QString ResolveRuntimeSourcePath(const Environment& environment, const std::optional<QString>& workspaceRoot);

    // The runtime's files.
    static QStringList GetRuntimeInputPaths(const QString& runtimeDirectory);
    static std::optional<QString> LoadRuntimeHeaderText(const std::optional<QString>& workspaceHeaderPath);
    static QStringList LoadRuntimeLinkLibraries(const std::optional<QString>& workspaceRoot);
    static QStringList LoadRuntimeCompileFlags(const QString& runtimeDirectory);
    static QStringList ParseToolArguments(const QString& text);

    // The compiler's input and arguments.
    static QString PrepareCompilationSource(const QString& cSource, const QString& headerText);
    static QString RemoveRuntimeHeaderInclude(const QString& cSource);
    static void AddLinuxClangCompilationArguments(QStringList& arguments);
    static QStringList BuildLinkArguments(const QString& runtimeLibraryPath, const QStringList& linkLibraries,
                                          const QString& executableFile);

    // The runtime library.
    static bool RuntimeLibraryCanBeRebuilt(const QString& headerPath, const QString& runtimeSourcePath);
    static bool RuntimeLibraryNeedsRebuild(const QString& libraryPath, const QStringList& inputPaths);
    static QString CalculateRuntimeLibraryFingerprint(const QStringList& inputPaths);
    static void WriteRuntimeLibraryFingerprint(const QString& libraryPath, const QStringList& inputPaths);
    static void BuildRuntimeLibraryForLinux(const QString& clangPath, const QString& archiverPath,
                                            const QString& runtimeDirectory, const QString& runtimeSourcePath,
                                            const QString& libraryPath, const QStringList& inputPaths,
                                            const Environment& environment, TextWriter* output);

    // Tools and files.
    static void RunTool(const QString& toolPath, const QStringList& arguments, const QString& outputPath,
                        TextWriter* output);
    static void EnsureFileExists(const QString& path, const QString& message);
    static void EnsureDirectoryExists(const QString& path, const QString& message);
    static void EnsureExecutablePathIsFree(const QString& executableFile);
    static void TryStripBinary(const QString& stripPath, const QString& executableFile, TextWriter* output);
    static void WriteProcessOutput(TextWriter* output, const QString& standardOutput, const QString& standardError);
};

}  // namespace ZavikBasic::Compiler
