// Whole builds with fake tools: shell scripts that record their calls, copy clang's standard
// input, write what they were asked to produce, and print or fail as a test tells them
// through files beside them.

#include "BuilderTestSupport.h"

#include "common/Errors.h"
#include "compiler/codegen/NativeBuildExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace ZavikBasic::Compiler::Testing {
namespace {

// Modes: compile and link (clang, told apart by -c), archive (llvm-ar), strip (llvm-strip).
// For a mode M, the files M.stdout and M.stderr are printed, M.exit gives the exit code,
// M.sleep a delay in seconds, and M.noop stops the tool from writing its output file.
const char* const kFakeTool = R"(#!/bin/sh
dir='@DIR@'
mode='@MODE@'
if [ "$mode" = clang ]; then
  mode=link
  for a in "$@"; do [ "$a" = "-c" ] && mode=compile; done
fi
{ echo "[$mode]"; for a in "$@"; do printf '%s\n' "$a"; done; } >> "$dir/calls.log"
out=""
prev=""
for a in "$@"; do [ "$prev" = "-o" ] && out="$a"; prev="$a"; done
[ "$mode" = archive ] && out="$2"
[ "$mode" = link ] && cat > "$dir/link.stdin"
[ -f "$dir/$mode.sleep" ] && sleep $(cat "$dir/$mode.sleep")
[ -f "$dir/$mode.stdout" ] && cat "$dir/$mode.stdout"
[ -f "$dir/$mode.stderr" ] && cat "$dir/$mode.stderr" >&2
code=0
[ -f "$dir/$mode.exit" ] && code=$(cat "$dir/$mode.exit")
if [ "$code" = 0 ] && [ -n "$out" ] && [ "$mode" != strip ] && [ ! -f "$dir/$mode.noop" ]; then
  printf '\177ELF %s' "$mode" > "$out"
fi
exit "$code"
)";

// The workspace's runtime header; the first test expects these exact bytes on clang's standard
// input, behind a #line marker and ahead of the program.
const char* const kHeader = "/* runtime header */\nint ZavikBasicRuntime_Answer(void);\n";

// Fixture giving each test a fresh temporary folder: a workspace "ws" with a CMakeLists.txt,
// runtime sources and text files, and the three fake tools in Toolchain/linux-x64/bin; a "logs"
// folder where the tools record their calls and read their instructions; and "out", the current
// folder that holds the executable. m_builder sees only the Env set here, so tests change Env
// fields before they build.
class FakeToolsBuildTest : public ::testing::Test {
protected:
    // The application folder ws/build/app lies inside the workspace, so the builder finds ws by
    // searching upward from it; tests that want no such path move the application folder or remove
    // CMakeLists.txt.
    void SetUp() override {
        m_folder.Write(QStringLiteral("ws/CMakeLists.txt"), "project(x)\n");
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/ZavikBasicRuntime.h"), kHeader);
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/ZavikBasicRuntime.Linux.c"), "int x;\n");
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/Part.inl"), "\n");
        // A comment line and a double space: the first test expects only -lfromworkspace and -lm
        // in the link call, so both are dropped when the file is parsed.
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/link-libraries.txt"),
                       "# libraries\n-lfromworkspace  -lm\n");
        // These show up as -DUSE_X and -I/opt/x in the compile call, after the SDL2 and runtime
        // include folders.
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/compile-flags.txt"), "# flags\n-DUSE_X -I/opt/x\n");
        m_folder.MakeFolder(QStringLiteral("ws/build/app"));
        // Must exist: pointing Sdl2IncludeDirectory at a missing folder stops the runtime build
        // before any tool runs.
        m_folder.MakeFolder(QStringLiteral("sdl2"));
        m_folder.MakeFolder(QStringLiteral("logs"));
        m_folder.MakeFolder(QStringLiteral("out"));
        // All three tools are the same script with their mode filled in; the clang copy then tells
        // compile from link by looking for -c.
        InstallTool(QStringLiteral("ws/Toolchain/linux-x64/bin/clang"), "clang");
        InstallTool(QStringLiteral("ws/Toolchain/linux-x64/bin/llvm-ar"), "archive");
        InstallTool(QStringLiteral("ws/Toolchain/linux-x64/bin/llvm-strip"), "strip");

        // SearchPath, ToolchainRootOverride and ConfiguredSourceDirectory keep their defaults
        // here, so the builder uses the workspace's Toolchain/linux-x64 folder.
        m_builder.Env.ApplicationDirectory = P("ws/build/app");
        // Relative paths, such as the "../my-tools" override in a later test, are resolved against
        // this folder.
        m_builder.Env.CurrentDirectory = P("out");
        m_builder.Env.Sdl2IncludeDirectory = P("sdl2");
    }

    // Two overloads so that both QString and plain literals work; each gives a cleaned path inside
    // the temporary folder.
    QString P(const QString& relative) const { return m_folder.Path(relative); }
    QString P(const char* relative) const { return m_folder.Path(QString::fromUtf8(relative)); }

    // Fills @DIR@ with the logs folder and @MODE@ with the mode, then sets the execute bits;
    // without them the builder cannot start the tool, as ToolThatCannotStartFails shows by
    // clearing them.
    void InstallTool(const QString& relative, const char* mode) const {
        QString script = QString::fromUtf8(kFakeTool);
        script.replace(QStringLiteral("@DIR@"), P("logs")).replace(QStringLiteral("@MODE@"), QString::fromUtf8(mode));
        MakeExecutable(m_folder.Write(relative, script.toUtf8()));
    }

    // Writes a control file that the tools read on every call. For example, Tell("link.exit", "1")
    // makes each later link exit with 1 until the file is removed.
    void Tell(const char* file, const QByteArray& content) const {
        m_folder.Write(QStringLiteral("logs/") + QString::fromUtf8(file), content);
    }

    // The calls made, each as its mode followed by its arguments.
    QList<QStringList> Calls() const {
        // A bracketed line starts a new call and any other line is an argument of the latest call;
        // lines before the first bracketed one are dropped.
        QList<QStringList> calls;
        for (const QString& line :
             QString::fromUtf8(ReadBytes(P("logs/calls.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // mid(1, size - 2) strips the brackets, so "[link]" gives "link".
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
                calls.append(QStringList{line.mid(1, line.size() - 2)});
            else if (!calls.isEmpty())
                calls.last() << line;
        }
        return calls;
    }
    // Only the first entry of each call, e.g. compile, archive, link, strip for a first build.
    QStringList Modes() const {
        QStringList modes;
        for (const QStringList& call : Calls()) modes << call.first();
        return modes;
    }

    // Where the builder keeps the runtime library when it uses the workspace's own toolchain
    // folder.
    QString Library() const { return P("ws/Toolchain/linux-x64/lib/libZavikBasicRuntime.a"); }
    QString Executable() const { return P("out/game"); }

    // Runs a build and returns the failure's message, or an empty text when it succeeded.
    QString BuildFailure(StringWriter* writer = nullptr,
                         const QString& program = QStringLiteral("int main(void) { return 0; }\n"),
                         BuildMode mode = BuildMode::Debug) {
        // Catches only Exception. Tests that expect a more specific type call Build directly. The
        // default program and Debug mode let tests repeat identical builds.
        try {
            m_builder.Build(program, Executable(), writer, mode);
        } catch (const Exception& e) {
            // The message alone, so a success compares equal to an empty text.
            return e.Message();
        }
        return QString();
    }

    TempFolder m_folder;
    TestBuilder m_builder;
};

// A first build runs every step in order: runtime compile and archive, then link and strip, each
// announced by one progress line.
TEST_F(FakeToolsBuildTest, FirstBuildRebuildsTheRuntimeThenLinksAndStrips) {
    StringWriter writer;
    m_builder.Build(QStringLiteral("#include \"ZavikBasicRuntime.h\"\nint main(void) { return 0; }\n"), Executable(),
                    &writer);

    const QString tc = P("ws/Toolchain/linux-x64");
    EXPECT_EQ(Lines(writer), QStringList({
                                 QStringLiteral("Rebuilding runtime library '") + Library() +
                                     QStringLiteral("' because it is missing or out of date."),
                                 QStringLiteral("Compiling runtime library '") + Library() + QStringLiteral("'."),
                                 QStringLiteral("Archiving runtime library '") + Library() + QStringLiteral("'."),
                                 QStringLiteral("Using toolchain '") + tc + QStringLiteral("'."),
                                 QStringLiteral("Linking '") + Executable() + QStringLiteral("'."),
                                 QStringLiteral("Stripping '") + Executable() + QStringLiteral("'."),
                             }));

    const QList<QStringList> calls = Calls();
    // ASSERT, because the indexing into calls below needs all four calls.
    ASSERT_EQ(Modes(), QStringList({QStringLiteral("compile"), QStringLiteral("archive"), QStringLiteral("link"),
                                    QStringLiteral("strip")}));
    // The object and the archive are made in a work folder of their own beside the library.
    const QString object = calls[0].last();
    // The compile call's last argument is its -o output, so its folder is the work folder.
    const QString work = QFileInfo(object).path();
    EXPECT_TRUE(work.startsWith(tc + QStringLiteral("/lib/.runtime-build-"))) << work.toStdString();
    EXPECT_EQ(QFileInfo(object).fileName(), QStringLiteral("libZavikBasicRuntime.o"));
    // Order matters: target, optimization and language flags, the SDL2 then the runtime include
    // folder, the workspace's compile-flags.txt entries, then -c source -o object.
    EXPECT_EQ(calls[0].mid(1),
              QStringList({QStringLiteral("-target"), QStringLiteral("x86_64-pc-linux-gnu"), QStringLiteral("-O3"),
                           QStringLiteral("-std=c17"), QStringLiteral("-fno-trigraphs"), QStringLiteral("-fwrapv"),
                           QStringLiteral("-Wno-gnu-folding-constant"), QStringLiteral("-I"), P("sdl2"),
                           QStringLiteral("-I"), P("ws/ZavikBasicRuntime"), QStringLiteral("-DUSE_X"),
                           QStringLiteral("-I/opt/x"), QStringLiteral("-c"),
                           P("ws/ZavikBasicRuntime/ZavikBasicRuntime.Linux.c"), QStringLiteral("-o"), object}));
    // The archive is written inside the work folder first; only Library() holds it after the
    // build.
    EXPECT_EQ(calls[1].mid(1),
              QStringList({QStringLiteral("rcs"), work + QStringLiteral("/libZavikBasicRuntime.a"), object}));
    // mid(1) drops the mode and mid(7) skips the first seven link arguments, which this test
    // leaves unchecked. "-x c -" reads the program from standard input, and "-x none" makes the
    // later files be taken by their own suffix.
    EXPECT_EQ(calls[2].mid(1).mid(7),
              QStringList({QStringLiteral("-x"), QStringLiteral("c"), QStringLiteral("-"), QStringLiteral("-x"),
                           QStringLiteral("none"), QStringLiteral("-fuse-ld=lld"), QStringLiteral("-Wl,--gc-sections"),
                           QStringLiteral("-Wl,--as-needed"), Library(), QStringLiteral("-lfromworkspace"),
                           QStringLiteral("-lm"), QStringLiteral("-o"), Executable()}));
    // No -o here, so the script writes nothing for strip and only exits.
    EXPECT_EQ(calls[3].mid(1), QStringList({QStringLiteral("--strip-all"), Executable()}));

    // The program reached clang on standard input behind the workspace's header.
    EXPECT_EQ(ReadBytes(P("logs/link.stdin")), QByteArray("#line 1 \"ZavikBasicRuntime.h\"\n") + kHeader +
                                                   "#line 1 \"stdin\"\n\nint main(void) { return 0; }\n");

    EXPECT_TRUE(QFileInfo(Executable()).isFile());
    // The work folder is removed once the library is in place.
    EXPECT_FALSE(QFileInfo::exists(work));
    // 64 bytes, the length of a hex SHA-256 digest: the fingerprint of the library's inputs, kept
    // beside the library.
    EXPECT_EQ(ReadBytes(Library() + QStringLiteral(".inputs.sha256")).size(), 64);
}

// An unchanged runtime skips straight to "Using toolchain" and link/strip. Changing any runtime
// input, whether a file beside the sources or compile-flags.txt, brings compile back first.
TEST_F(FakeToolsBuildTest, UnchangedRuntimeIsNotRebuiltAndAChangedOneIs) {
    ASSERT_EQ(BuildFailure(), QString());
    // Clearing the log between builds makes Modes() show only the next build's calls.
    QFile::remove(P("logs/calls.log"));

    StringWriter writer;
    // A different program, so the executable cannot be reused and link still runs; only the
    // runtime steps are skipped.
    m_builder.Build(QStringLiteral("int main(void) { return 1; }"), Executable(), &writer);
    EXPECT_TRUE(Lines(writer).first().startsWith(QStringLiteral("Using toolchain '")));
    EXPECT_EQ(Modes(), QStringList({QStringLiteral("link"), QStringLiteral("strip")}));

    for (const char* input : {"ws/ZavikBasicRuntime/Part.inl", "ws/ZavikBasicRuntime/compile-flags.txt"}) {
        QFile::remove(P("logs/calls.log"));
        // Both files get content they did not hold before, so each pass changes the runtime's
        // input fingerprint.
        m_folder.Write(QString::fromUtf8(input), "\n-DCHANGED\n");
        ASSERT_EQ(BuildFailure(), QString());
        EXPECT_EQ(Modes().first(), QStringLiteral("compile")) << input;
    }
}

// Same program and mode twice: the second build reports two lines, starts no tool and leaves the
// first build's bytes in place.
TEST_F(FakeToolsBuildTest, UnchangedBuildReusesTheExecutable) {
    ASSERT_EQ(BuildFailure(), QString());
    const QByteArray built = ReadBytes(Executable());
    QFile::remove(P("logs/calls.log"));

    StringWriter writer;
    ASSERT_EQ(BuildFailure(&writer), QString());
    EXPECT_EQ(Lines(writer),
              QStringList({QStringLiteral("Using toolchain '") + P("ws/Toolchain/linux-x64") + QStringLiteral("'."),
                           QStringLiteral("Reusing '") + Executable() +
                               QStringLiteral("': its program, build mode and runtime library are "
                                              "unchanged.")}));
    EXPECT_TRUE(Calls().isEmpty());
    EXPECT_EQ(ReadBytes(Executable()), built);
}

// Whatever went into the executable changed, or the file is no longer the one built: the
// build links again, and the build after it, with nothing changed, reuses that.
TEST_F(FakeToolsBuildTest, AnyChangeOfTheInputsOrOfTheExecutableLinksAgain) {
    // For each case: build, apply one change, build again and expect a link, then build a third
    // time and expect no call. The third build shows that the relinked result became the new
    // reference.
    const QString program = QStringLiteral("int main(void) { return 0; }\n");
    struct Case {
        const char* what;
        std::function<void()> change;
        QString program;
        BuildMode mode = BuildMode::Debug;
    };
    const Case cases[] = {
        {"program", [] {}, QStringLiteral("int main(void) { return 2; }\n")},
        {"build mode", [] {}, program, BuildMode::Run},
        {"runtime header",
         [&] { m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/ZavikBasicRuntime.h"), "/* changed */\n"); },
         program},
        {"link libraries", [&] { m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/link-libraries.txt"), "-lz\n"); },
         program},
        // Fresh against its sources, but other bytes: only the fingerprint sees it.
        {"runtime library",
         [&] { m_folder.Write(QStringLiteral("ws/Toolchain/linux-x64/lib/libZavikBasicRuntime.a"), "other"); },
         program},
        {"strip tool", [&] { QFile::remove(P("ws/Toolchain/linux-x64/bin/llvm-strip")); }, program},
        {"executable deleted", [&] { QFile::remove(Executable()); }, program},
        {"executable replaced",
         [&] {
             // Same path and same leading bytes as the tool's output, but other content: existence
             // alone is not enough to decide reuse.
             m_folder.Write(QStringLiteral("out/game"),
                            "\x7f"
                            "ELF another");
         },
         program},
        {"fingerprint deleted", [&] { QFile::remove(Executable() + QStringLiteral(".inputs.sha256")); }, program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first build also settles whatever the previous case changed; its calls are discarded
        // by removing the log.
        ASSERT_EQ(BuildFailure(), QString());
        c.change();
        QFile::remove(P("logs/calls.log"));
        ASSERT_EQ(BuildFailure(nullptr, c.program, c.mode), QString());
        // Checks only that a link ran, whatever else ran before it.
        EXPECT_TRUE(Modes().contains(QStringLiteral("link")));
        QFile::remove(P("logs/calls.log"));
        ASSERT_EQ(BuildFailure(nullptr, c.program, c.mode), QString());
        // An empty list: no tool was started at all.
        EXPECT_EQ(Modes(), QStringList());
    }
}

// Output of tools that succeed is reported between the progress lines, trimmed of surrounding
// whitespace; whitespace-only output adds no line.
TEST_F(FakeToolsBuildTest, ToolOutputOfSuccessfulStepsIsReportedTrimmed) {
    Tell("compile.stderr", "  warning: in runtime\n");
    Tell("link.stdout", "\n");  // blank: nothing reported
    Tell("link.stderr", "stdin:3:1: warning: unused\n\n");
    Tell("strip.stdout", "stripped\n");
    StringWriter writer;
    ASSERT_EQ(BuildFailure(&writer), QString());
    const QStringList lines = Lines(writer);
    // Nine lines: "Rebuilding", "Compiling", the compile warning, "Archiving", "Using toolchain",
    // "Linking", the link warning, "Stripping" and "stripped"; link.stdout's lone newline adds
    // none.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[2], QStringLiteral("warning: in runtime"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Archiving runtime library '")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Linking '")));
    EXPECT_EQ(lines[6], QStringLiteral("stdin:3:1: warning: unused"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Stripping '")));
    EXPECT_EQ(lines[8], QStringLiteral("stripped"));
}

// The expected messages show the shape of a failure: the header line, then stdout and stderr in
// that order, each non-blank one after a newline and kept untrimmed. "out text\n" plus "err
// text\n" gives "...'.\nout text\n\nerr text\n", and blank streams such as "  \n" are left out.
TEST_F(FakeToolsBuildTest, FailingToolsFailWithTheirOutputInTheMessage) {
    struct Case {
        const char* mode;
        QByteArray out, err;
        QString expected;  // @LIB@ and @EXE@ stand for the paths
    };
    const Case cases[] = {
        {"compile", "out text\n", "err text\n",
         QStringLiteral("clang failed while producing '@LIB@'.\nout text\n\nerr text\n")},
        {"compile", "", "", QStringLiteral("clang failed while producing '@LIB@'.")},
        {"archive", "  \n", "bad archive", QStringLiteral("llvm-ar failed while producing '@LIB@'.\nbad archive")},
        {"link", "", "stdin:2:5: error: x\n1 error generated.\n",
         QStringLiteral("clang failed to build '@EXE@'.\nstdin:2:5: error: x\n1 error generated.\n")},
        {"link", " \n", "", QStringLiteral("clang failed to build '@EXE@'.")},
        {"strip", "o", "e", QStringLiteral("llvm-strip failed while producing '@EXE@'.\no\ne")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Without a library the runtime steps run each time, so compile and archive can fail; in
        // the link and strip cases the runtime is rebuilt successfully first.
        QFile::remove(Library());  // rebuild every time
        const QString mode = QString::fromUtf8(c.mode);
        Tell(qPrintable(mode + QStringLiteral(".stdout")), c.out);
        Tell(qPrintable(mode + QStringLiteral(".stderr")), c.err);
        Tell(qPrintable(mode + QStringLiteral(".exit")), "1");
        StringWriter writer;
        QString expected = c.expected;
        expected.replace(QStringLiteral("@LIB@"), Library()).replace(QStringLiteral("@EXE@"), Executable());
        EXPECT_EQ(BuildFailure(&writer), expected);
        // Nothing of a failing tool's output is reported as progress.
        EXPECT_FALSE(writer.ToString().contains(QStringLiteral("text"))) << qPrintable(writer.ToString());
        // Removes the control files so the next case starts with every tool succeeding.
        for (const char* suffix : {".stdout", ".stderr", ".exit"})
            QFile::remove(P(QStringLiteral("logs/") + mode + QString::fromUtf8(suffix)));
    }
}

// A compile that fails after a source change leaves no library at all, not even the old one, so
// the next build finds it missing and compiles again.
TEST_F(FakeToolsBuildTest, FailedRuntimeBuildLeavesNoLibraryAndIsRetried) {
    ASSERT_EQ(BuildFailure(), QString());
    m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/Part.inl"), "/* changed */\n");
    Tell("compile.exit", "2");
    EXPECT_TRUE(BuildFailure().startsWith(QStringLiteral("clang failed while producing '")));
    EXPECT_FALSE(QFileInfo::exists(Library()));
    QFile::remove(P("logs/compile.exit"));
    QFile::remove(P("logs/calls.log"));
    ASSERT_EQ(BuildFailure(), QString());
    EXPECT_EQ(Modes().first(), QStringLiteral("compile"));
}

// Six threads share one builder and one workspace while the runtime is stale. Exactly one compile
// and one archive may happen, every thread links its own out/gameN, and no work folder is left.
TEST_F(FakeToolsBuildTest, ConcurrentBuildsWaitForOneRuntimeRebuildAndReuseIt) {
    ASSERT_EQ(BuildFailure(), QString());
    m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/Part.inl"), "/* changed */\n");  // stale now
    QFile::remove(P("logs/calls.log"));
    // The script reads this file on each compile call, so the first rebuild lasts half a second.
    Tell("compile.sleep", "0.5");  // keeps the rebuild going while the others arrive

    constexpr int kBuilds = 6;
    std::vector<QString> failures(kBuilds);
    std::vector<std::thread> threads;
    for (int i = 0; i < kBuilds; ++i) {
        threads.emplace_back([&, i] {
            // Each thread stores the failure's what() in its own slot, so the main thread checks
            // every build after the joins.
            try {
                m_builder.Build(QStringLiteral("int main(void) { return 0; }\n"), P("out/game") + QString::number(i));
            } catch (const std::exception& e) {
                failures[std::size_t(i)] = QString::fromUtf8(e.what());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int i = 0; i < kBuilds; ++i) EXPECT_EQ(failures[std::size_t(i)], QString()) << "build " << i;
    // One compile and one archive across all six builds: the others waited and reused the fresh
    // library.
    EXPECT_EQ(Modes().count(QStringLiteral("compile")), 1);
    EXPECT_EQ(Modes().count(QStringLiteral("archive")), 1);
    EXPECT_EQ(Modes().count(QStringLiteral("link")), kBuilds);
    EXPECT_TRUE(QFileInfo(Library()).isFile());
    // No work folder is left behind.
    EXPECT_EQ(QDir(P("ws/Toolchain/linux-x64/lib"))
                  .entryList({QStringLiteral(".runtime-build-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// A failing link is thrown as NativeBuildException or a type derived from it.
TEST_F(FakeToolsBuildTest, FailingToolIsABuildFailure) {
    Tell("link.exit", "1");
    EXPECT_THROW(m_builder.Build(QStringLiteral("int main(void) { return 0; }\n"), Executable()), NativeBuildException);
}

TEST_F(FakeToolsBuildTest, BuildOutsideTheCheckoutFindsTheConfiguredWorkspace) {
    // Application and current folders lie outside the workspace, as for a build folder
    // made elsewhere; the checkout recorded at configure time is searched last.
    m_folder.MakeFolder(QStringLiteral("elsewhere/app"));
    m_builder.Env.ApplicationDirectory = P("elsewhere/app");
    m_builder.Env.ConfiguredSourceDirectory = P("ws");
    ASSERT_EQ(BuildFailure(), QString());
    // The library is built in the configured workspace's toolchain folder.
    EXPECT_TRUE(QFileInfo(Library()).isFile());
}

// A link that exits 0 without writing its output is still a failure with no tool output in the
// message, and the old file at that path does not survive.
TEST_F(FakeToolsBuildTest, LinkWithoutExecutableFailsAndAnOldExecutableIsGone) {
    m_folder.Write(QStringLiteral("out/game"),
                   "\x7f"
                   "ELF old");
    // link.noop makes the script exit 0 without writing the -o file.
    Tell("link.noop", "");
    EXPECT_EQ(BuildFailure(), QStringLiteral("clang failed to build '") + Executable() + QStringLiteral("'."));
    EXPECT_FALSE(QFileInfo::exists(Executable()));
}

// Folders missing on the way to the executable are created.
TEST_F(FakeToolsBuildTest, ExecutableFolderIsCreated) {
    const QString executable = P("out/new/deeper/game");
    m_builder.Build(QStringLiteral("int main(void) { return 0; }"), executable, nullptr);
    EXPECT_TRUE(QFileInfo(executable).isFile());
}

TEST_F(FakeToolsBuildTest, SourceFileAtTheExecutablePathIsNeverTouched) {
    // A main file without extension: its executable path is the file itself.
    const QByteArray source = "Print \"Hello\"\n";
    // out/game holds source text; the builder refuses before any tool runs, names the file, leaves
    // its bytes alone and mentions its extension.
    const QString sourceFile = m_folder.Write(QStringLiteral("out/game"), source);
    const QString message = BuildFailure();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot build '") + sourceFile + QStringLiteral("'")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("extension"))) << qPrintable(message);
    EXPECT_EQ(ReadBytes(sourceFile), source);
    EXPECT_TRUE(Calls().isEmpty());
}

// Without llvm-strip anywhere, the strip step is skipped without a progress line, and the build
// still succeeds.
TEST_F(FakeToolsBuildTest, WithoutStripTheExecutableStaysUnstripped) {
    QFile::remove(P("ws/Toolchain/linux-x64/bin/llvm-strip"));
    StringWriter writer;
    ASSERT_EQ(BuildFailure(&writer), QString());
    EXPECT_FALSE(writer.ToString().contains(QStringLiteral("Stripping")));
    EXPECT_FALSE(Modes().contains(QStringLiteral("strip")));
    EXPECT_TRUE(QFileInfo(Executable()).isFile());
}

// Tools missing from the toolchain bin folder are looked up on SearchPath in order. Here clang-14
// and ar are accepted as names, and the missing "nothing" folder is passed over.
TEST_F(FakeToolsBuildTest, ToolsFallBackToPath) {
    const QString bin = P("ws/Toolchain/linux-x64/bin");
    m_folder.MakeFolder(QStringLiteral("path"));
    QFile::rename(bin + QStringLiteral("/clang"), P("path/clang-14"));
    QFile::rename(bin + QStringLiteral("/llvm-ar"), P("path/ar"));
    QFile::rename(bin + QStringLiteral("/llvm-strip"), P("path/llvm-strip"));
    m_builder.Env.SearchPath = {P("nothing"), P("path")};
    ASSERT_EQ(BuildFailure(), QString());
    EXPECT_EQ(Modes(), QStringList({QStringLiteral("compile"), QStringLiteral("archive"), QStringLiteral("link"),
                                    QStringLiteral("strip")}));
}

// A tool found nowhere is reported by name, with its toolchain bin path as FileName. With llvm-ar
// missing, llvm-ar is reported; once clang is missing too, clang is reported. Neither build
// started a tool.
TEST_F(FakeToolsBuildTest, MissingToolsAreReportedWithTheirToolchainPath) {
    const QString bin = P("ws/Toolchain/linux-x64/bin");
    QFile::remove(bin + QStringLiteral("/llvm-ar"));
    try {
        // "x" is enough as a program: the build fails before the program is used.
        m_builder.Build(QStringLiteral("x"), Executable(), nullptr);
        FAIL();
    } catch (const NativeBuildFileNotFoundException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("llvm-ar toolset executable was not found"));
        EXPECT_EQ(e.FileName(), bin + QStringLiteral("/llvm-ar"));
    }
    QFile::remove(bin + QStringLiteral("/clang"));
    try {
        m_builder.Build(QStringLiteral("x"), Executable(), nullptr);
        FAIL();
    } catch (const NativeBuildFileNotFoundException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("clang toolset executable was not found"));
        EXPECT_EQ(e.FileName(), bin + QStringLiteral("/clang"));
    }
    EXPECT_TRUE(Calls().isEmpty());
}

// clang without execute permission. With no library, the runtime compile fails first with "Failed
// to start 'clang'.". With a library present and no runtime source to rebuild from, the link
// fails, with a different message.
TEST_F(FakeToolsBuildTest, ToolThatCannotStartFails) {
    const QString clang = P("ws/Toolchain/linux-x64/bin/clang");
    QFile::setPermissions(clang, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(BuildFailure().startsWith(QStringLiteral("Failed to start 'clang'.")));
    // With a library in place only the link runs.
    m_folder.Write(QStringLiteral("ws/Toolchain/linux-x64/lib/libZavikBasicRuntime.a"), "lib");
    QFile::remove(P("ws/ZavikBasicRuntime/ZavikBasicRuntime.Linux.c"));  // not rebuildable
    EXPECT_TRUE(BuildFailure().startsWith(QStringLiteral("Failed to start clang toolset process.")));
}

// The SDL2 check comes before any tool runs, and the error gives the expected folder.
TEST_F(FakeToolsBuildTest, MissingSdl2HeadersStopTheRuntimeBuild) {
    m_builder.Env.Sdl2IncludeDirectory = P("no-sdl2");
    try {
        m_builder.Build(QStringLiteral("x"), Executable(), nullptr);
        FAIL();
    } catch (const DirectoryNotFoundException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("SDL2 headers were not found. Install libsdl2-dev (scripts/setup.sh does) "
                                 "before building the runtime library. (expected at '") +
                      P("no-sdl2") + QStringLiteral("')"));
    }
    EXPECT_TRUE(Calls().isEmpty());
}

// A relative override is resolved against the current folder out/, so the library lands in
// my-tools beside it. The tools come from PATH, and the workspace still supplies the runtime
// sources.
TEST_F(FakeToolsBuildTest, OverrideReplacesTheToolchainFolderButTheWorkspaceStillRebuilds) {
    // The override has no tools of its own: they come from PATH.
    m_folder.MakeFolder(QStringLiteral("path"));
    for (const char* name : {"clang", "llvm-ar", "llvm-strip"})
        QFile::rename(P(QStringLiteral("ws/Toolchain/linux-x64/bin/") + QString::fromUtf8(name)),
                      P(QStringLiteral("path/") + QString::fromUtf8(name)));
    m_builder.Env.SearchPath = {P("path")};
    m_builder.Env.ToolchainRootOverride = QStringLiteral("../my-tools");  // against the current folder, out/
    StringWriter writer;
    ASSERT_EQ(BuildFailure(&writer), QString());
    EXPECT_TRUE(QFileInfo(P("my-tools/lib/libZavikBasicRuntime.a")).isFile());
    EXPECT_TRUE(writer.ToString().contains(QStringLiteral("Using toolchain '") + P("my-tools") + QStringLiteral("'.")));
}

// Without CMakeLists.txt, ws is no workspace. Both ws and out are searched and reported, the
// library must already exist and is never rebuilt, and the header and link list come from the
// repository's own runtime folder.
TEST_F(FakeToolsBuildTest, OutsideAWorkspaceTheLibraryMustExistAndTheBuiltInHeaderIsUsed) {
    QFile::remove(P("ws/CMakeLists.txt"));  // no longer a workspace
    m_builder.Env.ApplicationDirectory = P("ws");
    // ZB_SOURCE_DIR is the repository folder, given to the test at build time.
    const QString repositoryHeader = QStringLiteral(ZB_SOURCE_DIR "/ZavikBasicRuntime/ZavikBasicRuntime.h");
    if (!QFileInfo(repositoryHeader).isFile()) {
        // A toolchain built without the header has none to offer.
        EXPECT_EQ(BuildFailure(), QStringLiteral("ZavikBasic runtime header was not found."));
        return;
    }
    try {
        m_builder.Build(QStringLiteral("x"), Executable(), nullptr);
        FAIL();
    } catch (const NativeBuildFileNotFoundException& e) {
        // Where it looked, and what to run.
        EXPECT_EQ(e.Message(), QStringLiteral("ZavikBasic runtime library was not found at '") + Library() +
                                   QStringLiteral("'. No development workspace (a folder holding CMakeLists.txt, "
                                                  "Toolchain and ZavikBasicRuntime) was found in or above '") +
                                   P("ws") + QStringLiteral("', '") + P("out") +
                                   QStringLiteral("'. Run scripts/setup.sh in the repository to create its Toolchain "
                                                  "folder, or choose a toolchain folder that holds "
                                                  "lib/libZavikBasicRuntime.a."));
        EXPECT_EQ(e.FileName(), Library());
    }
    EXPECT_TRUE(Calls().isEmpty());  // never rebuilt

    // With a library placed by hand, the build goes on to link.
    m_folder.Write(QStringLiteral("ws/Toolchain/linux-x64/lib/libZavikBasicRuntime.a"), "lib");
    ASSERT_EQ(BuildFailure(nullptr, QStringLiteral("int main(void) { return 0; }")), QString());
    const QByteArray input = ReadBytes(P("logs/link.stdin"));
    const QByteArray builtIn = ReadBytes(repositoryHeader);
    EXPECT_TRUE(input.startsWith("#line 1 \"ZavikBasicRuntime.h\"\n" + builtIn)) << input.left(200).constData();
    // The link list is the built-in one too, not the folder's.
    const QStringList link = Calls()[0];
    // The link libraries sit between the library path and "-o".
    const qsizetype start = link.indexOf(Library()) + 1;
    EXPECT_EQ(link.mid(start, link.indexOf(QStringLiteral("-o")) - start),
              Steps::ParseToolArguments(
                  QString::fromUtf8(ReadBytes(QStringLiteral(ZB_SOURCE_DIR "/ZavikBasicRuntime/link-libraries.txt")))));
}

// A blank or whitespace-only program is an ArgumentException for cSource; a blank executable path
// is one for executableFile.
TEST(BuilderArgumentsTest, BlankProgramOrExecutableIsAnArgumentError) {
    const struct {
        QString source, executable, param;
    } cases[] = {
        {QString(), QStringLiteral("/tmp/x"), QStringLiteral("cSource")},
        {QStringLiteral(" \n"), QStringLiteral("/tmp/x"), QStringLiteral("cSource")},
        {QStringLiteral("int x;"), QStringLiteral(""), QStringLiteral("executableFile")},
        {QStringLiteral("int x;"), QStringLiteral("\t"), QStringLiteral("executableFile")},
    };
    for (const auto& c : cases) {
        try {
            // ADD_FAILURE rather than FAIL, so the remaining cases still run.
            NativeExecutableBuilder::Default.Build(c.source, c.executable, nullptr);
            ADD_FAILURE() << "no error for " << c.param.toStdString();
        } catch (const ArgumentException& e) {
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
}

}  // namespace
}  // namespace ZavikBasic::Compiler::Testing
