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

#include "compiler/codegen/BuildMode.h"

namespace ZavikBasic::Compiler {

class TextWriter;
struct NativeBuildEnvironment;

class NativeExecutableBuilder {
public:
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
    // when one is given; mode says whether the debugger's hooks are compiled in. Throws
    // ArgumentException for a blank cSource or executableFile, NativeBuildException with the
    // tool's output when a tool fails, and an IOException when a file or folder it needs is
    // missing.
    virtual void Build(const QString& cSource, const QString& executableFile, TextWriter* output = nullptr,
                       BuildMode mode = BuildMode::Debug) const;

protected:
    // What a build takes from its process (NativeBuildSteps.h); tests give their own.
    virtual NativeBuildEnvironment GetEnvironment() const;
};

}  // namespace ZavikBasic::Compiler
