/*
 * Exercises each step of the native build on its own, against small folder layouts written into a
 * TempFolder. Workspace discovery walks up from an ordered list of search roots, and the toolchain
 * root then follows from an override, the workspace, or the application folder. Tool lookup
 * prefers the toolchain's bin folder over PATH. The runtime fingerprint decides whether the
 * runtime library is rebuilt. The remaining tests cover how the program text, link libraries and
 * runtime header become the clang command line and its stdin.
 */
#include "BuilderTestSupport.h"

#include <QRegularExpression>

#include "common/Errors.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Compiler::Testing {
namespace {

using Environment = NativeBuildEnvironment;

// ---- Workspace and toolchain discovery ----

// ws/ holds CMakeLists.txt, Toolchain/ and ZavikBasicRuntime/; ws/sub/ is a sub-project
// with a CMakeLists.txt and a ZavikBasicRuntime/ folder but no Toolchain/.
class DiscoveryTest : public ::testing::Test {
protected:
    // Only ws has CMakeLists.txt, Toolchain/ and ZavikBasicRuntime/ together; ws/sub lacks
    // Toolchain/, so a walk from ws/sub/build/bin must pass it, and no folder in the temp tree
    // above elsewhere/app qualifies.
    void SetUp() override {
        m_folder.Write(QStringLiteral("ws/CMakeLists.txt"), "project(x)\n");
        m_folder.MakeFolder(QStringLiteral("ws/Toolchain"));
        m_folder.MakeFolder(QStringLiteral("ws/ZavikBasicRuntime"));
        m_folder.Write(QStringLiteral("ws/sub/CMakeLists.txt"), "\n");
        m_folder.MakeFolder(QStringLiteral("ws/sub/ZavikBasicRuntime"));
        m_folder.MakeFolder(QStringLiteral("ws/sub/build/bin"));
        m_folder.MakeFolder(QStringLiteral("elsewhere/app"));
    }
    // Turns a path relative to the temp folder into the absolute path the steps expect.
    QString P(const char* relative) const { return m_folder.Path(QString::fromUtf8(relative)); }
    TempFolder m_folder;
};

TEST_F(DiscoveryTest, WorkspaceIsFoundByWalkingUpPastAFolderThatLacksAFolder) {
    // From bin the walk passes bin, build and sub, because sub has no Toolchain/, and stops at ws;
    // starting at ws itself shows the start folder is checked too.
    EXPECT_EQ(Steps::TryFindWorkspaceRoot({P("ws/sub/build/bin")}), std::optional<QString>(P("ws")));
    EXPECT_EQ(Steps::TryFindWorkspaceRoot({P("ws")}), std::optional<QString>(P("ws")));
}

TEST_F(DiscoveryTest, SecondSearchRootIsUsedWhenTheFirstChainHasNoWorkspace) {
    // The walk from elsewhere/app finds nothing, so the chain of the second root, ws/sub, is
    // walked and reaches ws.
    EXPECT_EQ(Steps::TryFindWorkspaceRoot({P("elsewhere/app"), P("ws/sub")}), std::optional<QString>(P("ws")));
    EXPECT_EQ(Steps::TryFindWorkspaceRoot({P("elsewhere/app")}), std::nullopt);
}

TEST_F(DiscoveryTest, WorkspaceNeedsCMakeListsBesideBothFolders) {
    // Without ws/CMakeLists.txt no folder on the chain has all three entries, so the result is
    // empty rather than the nearer ws/sub.
    QFile::remove(P("ws/CMakeLists.txt"));
    EXPECT_EQ(Steps::TryFindWorkspaceRoot({P("ws/sub/build/bin")}), std::nullopt);
}

TEST_F(DiscoveryTest, SearchRootsAreTheApplicationFolderThenTheCurrentFolderThenTheConfiguredCheckout) {
    Environment env;
    env.ApplicationDirectory = P("elsewhere/app");
    env.CurrentDirectory = P("ws/sub");
    EXPECT_EQ(Steps::EnumerateSearchRoots(env), QStringList({P("elsewhere/app"), P("ws/sub")}));
    // The configured checkout is appended only once it is set, so it is tried last.
    env.ConfiguredSourceDirectory = P("ws");
    EXPECT_EQ(Steps::EnumerateSearchRoots(env), QStringList({P("elsewhere/app"), P("ws/sub"), P("ws")}));
}

TEST_F(DiscoveryTest, ToolchainRootComesFromTheOverrideElseWorkspaceElseApplicationFolder) {
    Environment env;
    env.ApplicationDirectory = P("elsewhere/app");
    env.CurrentDirectory = P("elsewhere");

    // With no usable override the root is <workspace>/Toolchain/linux-x64, or <application
    // folder>/Toolchain/linux-x64 when no workspace was found.
    EXPECT_EQ(Steps::ResolveToolchainRoot(env, P("ws")), P("ws/Toolchain/linux-x64"));
    EXPECT_EQ(Steps::ResolveToolchainRoot(env, std::nullopt), P("elsewhere/app/Toolchain/linux-x64"));

    env.ToolchainRootOverride = QStringLiteral("  ");  // blank counts as none
    EXPECT_EQ(Steps::ResolveToolchainRoot(env, P("ws")), P("ws/Toolchain/linux-x64"));

    // Resolved against CurrentDirectory and normalised: elsewhere + my-tools/../tools gives
    // elsewhere/tools, with no linux-x64 appended.
    env.ToolchainRootOverride = QStringLiteral("my-tools/../tools");  // relative: against the current folder
    EXPECT_EQ(Steps::ResolveToolchainRoot(env, P("ws")), P("elsewhere/tools"));

    // An absolute override is used as given, even when a workspace is known.
    env.ToolchainRootOverride = P("ws/sub");
    EXPECT_EQ(Steps::ResolveToolchainRoot(env, P("ws")), P("ws/sub"));
}

// The override is process-wide state, so the test restores the earlier value for the tests that
// follow.
TEST(ToolchainRootOverrideTest, IsKeptUntilChanged) {
    const QString before = NativeExecutableBuilder::ToolchainRootOverride();
    NativeExecutableBuilder::SetToolchainRootOverride(QStringLiteral("/opt/tools"));
    EXPECT_EQ(NativeExecutableBuilder::ToolchainRootOverride(), QStringLiteral("/opt/tools"));
    NativeExecutableBuilder::SetToolchainRootOverride(before);
}

// ---- Tool lookup ----

class ToolLookupTest : public ::testing::Test {
protected:
    QString Tool(const char* relative) {
        // Writes a tiny shell script and marks it executable, since lookup skips files that cannot
        // be run.
        const QString path = m_folder.Write(QString::fromUtf8(relative), "#!/bin/sh\n");
        MakeExecutable(path);
        return path;
    }
    QString P(const char* relative) const { return m_folder.Path(QString::fromUtf8(relative)); }
    TempFolder m_folder;
};

TEST_F(ToolLookupTest, ToolchainBinWinsOverPath) {
    const QString own = Tool("tc/bin/clang");
    Tool("path1/clang-14");
    // tc/bin/clang is taken under the primary name even though clang-14, first in the fallback
    // list, exists on PATH.
    EXPECT_EQ(Steps::ResolveToolPath(P("tc"), QStringLiteral("clang"),
                                     {QStringLiteral("clang-14"), QStringLiteral("clang")}, {P("path1")}),
              own);
}

TEST_F(ToolLookupTest, PathIsSearchedByFallbackNameInOrder) {
    Tool("path1/clang");
    const QString versioned = Tool("path2/clang-14");
    Tool("path1/ar");
    const QString llvmAr = Tool("path2/llvm-ar");
    const QStringList path = {P("path1"), P("path2")};
    // The first name found anywhere on PATH wins over a later name in an earlier folder.
    EXPECT_EQ(Steps::ResolveToolPath(P("tc"), QStringLiteral("clang"),
                                     {QStringLiteral("clang-14"), QStringLiteral("clang")}, path),
              versioned);
    // llvm-ar-14 is nowhere, so llvm-ar is tried next and found in path2 before ar, the later
    // name, is looked for in path1.
    EXPECT_EQ(
        Steps::ResolveToolPath(P("tc"), QStringLiteral("llvm-ar"),
                               {QStringLiteral("llvm-ar-14"), QStringLiteral("llvm-ar"), QStringLiteral("ar")}, path),
        llvmAr);
    // With neither llvm-ar-14 nor llvm-ar present, the last fallback name, ar, is found.
    EXPECT_EQ(Steps::ResolveToolPath(P("tc"), QStringLiteral("llvm-ar"),
                                     {QStringLiteral("llvm-ar-14"), QStringLiteral("ar")}, {P("path1")}),
              P("path1/ar"));
}

TEST_F(ToolLookupTest, MissingToolKeepsTheToolchainCandidate) {
    // A file without execute permission on PATH does not count as a tool.
    m_folder.Write(QStringLiteral("path1/clang-14"), "not executable");
    m_folder.MakeFolder(QStringLiteral("tc/bin/clang"));  // a folder is no tool
    // When nothing runnable is found, the path <toolchain>/bin/<name> is returned anyway, whether
    // or not it exists.
    EXPECT_EQ(Steps::ResolveToolPath(P("tc"), QStringLiteral("clang"), {QStringLiteral("clang-14")}, {P("path1")}),
              P("tc/bin/clang"));
    EXPECT_EQ(Steps::ResolveToolPath(P("tc"), QStringLiteral("clang"), {QStringLiteral("clang-14")}, {}),
              P("tc/bin/clang"));
}

// ---- Fingerprint and rebuild decision ----

class FingerprintTest : public ::testing::Test {
protected:
    // The archive only needs to exist; its bytes are never compared, while the two runtime sources
    // feed the fingerprint.
    void SetUp() override {
        m_folder.Write(QStringLiteral("rt/ZavikBasicRuntime.h"), "header\n");
        m_folder.Write(QStringLiteral("rt/ZavikBasicRuntime.Linux.c"), "int x;\n");
        m_library = m_folder.Write(QStringLiteral("tc/lib/libZavikBasicRuntime.a"), "archive");
    }
    QStringList Inputs() const { return Steps::GetRuntimeInputPaths(m_folder.Path(QStringLiteral("rt"))); }
    QString Fingerprint() const { return Steps::CalculateRuntimeLibraryFingerprint(Inputs()); }
    bool NeedsRebuild() const { return Steps::RuntimeLibraryNeedsRebuild(m_library, Inputs()); }
    // The recorded fingerprint sits beside the archive, at its path plus ".inputs.sha256".
    void WriteRecorded(const QByteArray& text) const {
        m_folder.Write(QStringLiteral("tc/lib/libZavikBasicRuntime.a.inputs.sha256"), text);
    }

    TempFolder m_folder;
    QString m_library;
};

TEST_F(FingerprintTest, IsSaltedSha256OfNamesAndContentHashesInOrdinalOrder) {
    // Computed independently: SHA-256 of "3", then per file its name and the SHA-256 of its bytes.
    EXPECT_EQ(Fingerprint(), QStringLiteral("C46A7770C94352EEDACDB2B51D38D505F549CCDC93705043308A5EB424906344"));
}

// Only top-level .c, .h, .inl files and compile-flags.txt count; subfolders, dot files, .hpp and
// link-libraries.txt do not. Ordinal order puts upper case first: 'S' < 'Z' < 'a' < 'c', and
// ZavikBasicRuntime.Linux.c precedes ZavikBasicRuntime.h because 'L' < 'h'.
TEST_F(FingerprintTest, InputsAreTheRuntimeFolderSourcesSortedOrdinally) {
    m_folder.Write(QStringLiteral("rt/Strings.inl"), "");
    m_folder.Write(QStringLiteral("rt/a.inl"), "");
    m_folder.Write(QStringLiteral("rt/link-libraries.txt"), "-lm\n");
    m_folder.Write(QStringLiteral("rt/compile-flags.txt"), "-DX\n");
    m_folder.Write(QStringLiteral("rt/notes.hpp"), "");
    m_folder.Write(QStringLiteral("rt/tests/Test.c"), "");
    m_folder.Write(QStringLiteral("rt/.hidden.c"), "");
    const QString rt = m_folder.Path(QStringLiteral("rt"));
    EXPECT_EQ(Inputs(),
              QStringList({rt + QStringLiteral("/Strings.inl"), rt + QStringLiteral("/ZavikBasicRuntime.Linux.c"),
                           rt + QStringLiteral("/ZavikBasicRuntime.h"), rt + QStringLiteral("/a.inl"),
                           rt + QStringLiteral("/compile-flags.txt")}));
}

TEST_F(FingerprintTest, DependsOnContentsAndNamesOnly) {
    const QString original = Fingerprint();
    // Rewriting a file with the same bytes changes its timestamp but not the fingerprint.
    m_folder.Write(QStringLiteral("rt/ZavikBasicRuntime.h"), "header\n");  // rewritten, same bytes
    EXPECT_EQ(Fingerprint(), original);

    // The same files in another folder.
    m_folder.Write(QStringLiteral("moved/ZavikBasicRuntime.h"), "header\n");
    m_folder.Write(QStringLiteral("moved/ZavikBasicRuntime.Linux.c"), "int x;\n");
    // Identical files in another folder give the same value, so only file names, not full paths,
    // are hashed.
    EXPECT_EQ(
        Steps::CalculateRuntimeLibraryFingerprint(Steps::GetRuntimeInputPaths(m_folder.Path(QStringLiteral("moved")))),
        original);

    m_folder.Write(QStringLiteral("rt/ZavikBasicRuntime.h"), "heade!\n");
    EXPECT_NE(Fingerprint(), original);
    m_folder.Write(QStringLiteral("rt/ZavikBasicRuntime.h"), "header\n");

    // Renaming a file with unchanged bytes still changes the fingerprint, because names are
    // hashed.
    QFile::rename(m_folder.Path(QStringLiteral("rt/ZavikBasicRuntime.Linux.c")),
                  m_folder.Path(QStringLiteral("rt/Other.c")));
    EXPECT_NE(Fingerprint(), original);
}

TEST_F(FingerprintTest, FreshAfterWritingStaleAfterAnyChange) {
    // A rebuild is needed whenever no recorded fingerprint exists.
    EXPECT_TRUE(NeedsRebuild());  // no fingerprint file yet
    Steps::WriteRuntimeLibraryFingerprint(m_library, Inputs());
    const QByteArray written = ReadBytes(m_library + QStringLiteral(".inputs.sha256"));
    EXPECT_EQ(written, Fingerprint().toUtf8());  // 64 upper-case digits, no line end
    EXPECT_EQ(written.size(), 64);
    EXPECT_FALSE(NeedsRebuild());

    // Adding a file changes the input list and so the fingerprint; removing it makes the recorded
    // one match again.
    m_folder.Write(QStringLiteral("rt/New.inl"), "");  // a new part counts
    EXPECT_TRUE(NeedsRebuild());
    QFile::remove(m_folder.Path(QStringLiteral("rt/New.inl")));
    EXPECT_FALSE(NeedsRebuild());

    // A missing archive forces a rebuild even while the recorded fingerprint still matches.
    QFile::remove(m_library);
    EXPECT_TRUE(NeedsRebuild());
}

TEST_F(FingerprintTest, RecordedFingerprintIsComparedTrimmedIgnoringCase) {
    // The recorded text is trimmed and compared ignoring case, so lower-case digits, a trailing
    // line end or leading blanks still match.
    WriteRecorded(Fingerprint().toLower().toUtf8() + "\n");
    EXPECT_FALSE(NeedsRebuild());
    WriteRecorded("  " + Fingerprint().toUtf8() + "\r\n");
    EXPECT_FALSE(NeedsRebuild());
    // A value of the right length that does not match forces a rebuild.
    WriteRecorded(QByteArray(64, '0'));
    EXPECT_TRUE(NeedsRebuild());
}

TEST_F(FingerprintTest, MissingInputOrBlankInputPath) {
    Steps::WriteRuntimeLibraryFingerprint(m_library, Inputs());
    QStringList inputs = Inputs();
    // A listed input that no longer exists forces a rebuild instead of raising an error.
    inputs << m_folder.Path(QStringLiteral("rt/Gone.inl"));
    EXPECT_TRUE(Steps::RuntimeLibraryNeedsRebuild(m_library, inputs));
    try {
        // A blank path is rejected as an argument error naming runtimeInputPath.
        Steps::RuntimeLibraryNeedsRebuild(m_library, {QStringLiteral(" ")});
        FAIL() << "expected an argument error";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), QStringLiteral("runtimeInputPath"));
    }
}

// ---- Compiler input ----

TEST(CompilerInputTest, RuntimeIncludeLinesBecomeEmptyLines) {
    struct Case {
        const char* name;
        QString program;
        QString expected;
    };
    // A line that is only the runtime include, quoted or angled, with surrounding blanks, becomes
    // empty so later line numbers keep their places; any other text on the line keeps it. Line
    // ends become LF and a final LF is added.
    const Case cases[] = {
        {"quoted include with blanks", QStringLiteral("  #include \"ZavikBasicRuntime.h\"\t\nint a;\n"),
         QStringLiteral("\nint a;\n")},
        {"angled include", QStringLiteral("#include <ZavikBasicRuntime.h>\nint a;"), QStringLiteral("\nint a;\n")},
        {"include with a comment is kept", QStringLiteral("#include \"ZavikBasicRuntime.h\" // x\n"),
         QStringLiteral("#include \"ZavikBasicRuntime.h\" // x\n")},
        {"other includes are kept", QStringLiteral("#include \"Other.h\"\n#include <stdio.h>\n"),
         QStringLiteral("#include \"Other.h\"\n#include <stdio.h>\n")},
        {"CR LF and CR become LF", QStringLiteral("a\r\nb\rc\r\n\r\nd"), QStringLiteral("a\nb\nc\n\nd\n")},
        {"blank lines stay", QStringLiteral("\n\nx\n"), QStringLiteral("\n\nx\n")},
        {"lines keep their blanks", QStringLiteral("  x  \n"), QStringLiteral("  x  \n")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Steps::RemoveRuntimeHeaderInclude(c.program), c.expected) << c.name;
    }
}

TEST(CompilerInputTest, HeaderAndProgramAreFramedByLineDirectives) {
    const QString program = QStringLiteral("#include \"ZavikBasicRuntime.h\"\r\nint main(void) { return 0; }");
    EXPECT_EQ(
        Steps::PrepareCompilationSource(program, QStringLiteral("H1\nH2\n")),
        QStringLiteral("#line 1 \"ZavikBasicRuntime.h\"\nH1\nH2\n#line 1 \"stdin\"\n\nint main(void) { return 0; }\n"));
    // A header without a final line feed gets one; an empty header still leaves its line.
    EXPECT_EQ(Steps::PrepareCompilationSource(QStringLiteral("x"), QStringLiteral("H")),
              QStringLiteral("#line 1 \"ZavikBasicRuntime.h\"\nH\n#line 1 \"stdin\"\nx\n"));
    // An empty header still produces one empty line between the two directives.
    EXPECT_EQ(Steps::PrepareCompilationSource(QStringLiteral("x"), QString()),
              QStringLiteral("#line 1 \"ZavikBasicRuntime.h\"\n\n#line 1 \"stdin\"\nx\n"));
}

TEST(CompilerInputTest, LinkArgumentsReadStdinThenTheRuntimeThenItsLibraries) {
    // "-x c -" compiles the program from stdin; "-x none" then lets the archive and libraries be
    // treated by their names. The archive comes before its -l libraries so that they can satisfy
    // its references, and --as-needed drops libraries nothing uses. This three-argument form
    // yields -O1 and no hook macro.
    EXPECT_EQ(Steps::BuildLinkArguments(QStringLiteral("/tc/lib/libZavikBasicRuntime.a"),
                                        {QStringLiteral("-lSDL2"), QStringLiteral("-lm")}, QStringLiteral("/p/game")),
              QStringList({QStringLiteral("-target"),
                           QStringLiteral("x86_64-pc-linux-gnu"),
                           QStringLiteral("-O1"),
                           QStringLiteral("-std=c17"),
                           QStringLiteral("-fno-trigraphs"),
                           QStringLiteral("-fwrapv"),
                           QStringLiteral("-Wno-gnu-folding-constant"),
                           QStringLiteral("-x"),
                           QStringLiteral("c"),
                           QStringLiteral("-"),
                           QStringLiteral("-x"),
                           QStringLiteral("none"),
                           QStringLiteral("-fuse-ld=lld"),
                           QStringLiteral("-Wl,--gc-sections"),
                           QStringLiteral("-Wl,--as-needed"),
                           QStringLiteral("/tc/lib/libZavikBasicRuntime.a"),
                           QStringLiteral("-lSDL2"),
                           QStringLiteral("-lm"),
                           QStringLiteral("-o"),
                           QStringLiteral("/p/game")}));
}

// Run builds are optimised fully; Debug builds lightly while that is quick, beyond that not
// at all, so that a large program's Debug build takes seconds, not minutes.
TEST(CompilerInputTest, OptimisationFollowsTheModeAndForDebugTheProgramsSize) {
    const struct {
        BuildMode mode;
        qsizetype lines;
        const char* level;
    } cases[] = {
        {BuildMode::Run, 10, "-O3"},     {BuildMode::Run, 100000, "-O3"}, {BuildMode::Debug, 10, "-O1"},
        {BuildMode::Debug, 5000, "-O1"}, {BuildMode::Debug, 5001, "-O0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const QStringList arguments =
            Steps::BuildLinkArguments(QStringLiteral("/l.a"), {}, QStringLiteral("/p/game"), c.mode, c.lines);
        // Filtering on "^-O" also checks that exactly one optimisation flag is present.
        EXPECT_EQ(arguments.filter(QRegularExpression(QStringLiteral("^-O"))),
                  QStringList({QString::fromUtf8(c.level)}));
    }
}

// Built for Run, the runtime header leaves the debugger's hooks out.
TEST(CompilerInputTest, OnlyARunBuildDefinesTheMacroThatLeavesTheHooksOut) {
    const QString define = QStringLiteral("-DZAVIKBASIC_NO_DEBUG_HOOKS");
    EXPECT_FALSE(Steps::BuildLinkArguments(QStringLiteral("/l.a"), {}, QStringLiteral("/p/game"), BuildMode::Debug)
                     .contains(define));
    EXPECT_TRUE(Steps::BuildLinkArguments(QStringLiteral("/l.a"), {}, QStringLiteral("/p/game"), BuildMode::Run)
                    .contains(define));
}

TEST(LinkLibrariesTest, WordsOfNonCommentLinesAreArguments) {
    // Lines whose first non-blank character is '#' are dropped; every other line is split on
    // blanks, and blank lines and CR LF ends add nothing.
    EXPECT_EQ(
        Steps::ParseToolArguments(QStringLiteral("# comment\r\n-lSDL2  -lSDL2_ttf\n\n  # indented comment\n\t-lm \n")),
        QStringList({QStringLiteral("-lSDL2"), QStringLiteral("-lSDL2_ttf"), QStringLiteral("-lm")}));
    EXPECT_TRUE(Steps::ParseToolArguments(QString()).isEmpty());
}

TEST(LinkLibrariesTest, WorkspaceCopyWinsOverTheBuiltInOne) {
    TempFolder folder;
    folder.Write(QStringLiteral("ws/ZavikBasicRuntime/link-libraries.txt"), "-lfoo\n");
    EXPECT_EQ(Steps::LoadRuntimeLinkLibraries(folder.Path(QStringLiteral("ws"))),
              QStringList({QStringLiteral("-lfoo")}));
    // Without a workspace file the built-in copy of the repository's list is used.
    const QByteArray repositoryList = ReadBytes(QStringLiteral(ZB_SOURCE_DIR "/ZavikBasicRuntime/link-libraries.txt"));
    // Without a workspace, or when the workspace lacks link-libraries.txt, the list built into the
    // program is used; it is checked against the repository's file.
    EXPECT_EQ(Steps::LoadRuntimeLinkLibraries(std::nullopt),
              Steps::ParseToolArguments(QString::fromUtf8(repositoryList)));
    EXPECT_EQ(Steps::LoadRuntimeLinkLibraries(folder.Path(QStringLiteral("none"))),
              Steps::ParseToolArguments(QString::fromUtf8(repositoryList)));
}

TEST(RuntimeHeaderTextTest, WorkspaceHeaderElseTheBuiltInCopy) {
    TempFolder folder;
    const QString header = folder.Write(QStringLiteral("ZavikBasicRuntime.h"), "\xEF\xBB\xBF/* ws */\n");
    // A leading UTF-8 byte order mark is removed from the workspace header's text.
    EXPECT_EQ(Steps::LoadRuntimeHeaderText(header), std::optional<QString>(QStringLiteral("/* ws */\n")));
    // The built-in copy is the repository's header as it was when the toolchain was built.
    const QString repositoryHeader = QStringLiteral(ZB_SOURCE_DIR "/ZavikBasicRuntime/ZavikBasicRuntime.h");
    // When the repository header is absent from this checkout, only the empty result can be
    // checked.
    if (QFileInfo(repositoryHeader).isFile())
        EXPECT_EQ(Steps::LoadRuntimeHeaderText(std::nullopt),
                  std::optional<QString>(QString::fromUtf8(ReadBytes(repositoryHeader))));
    else
        EXPECT_EQ(Steps::LoadRuntimeHeaderText(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ZavikBasic::Compiler::Testing
