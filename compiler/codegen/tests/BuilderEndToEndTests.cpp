// Builds with the real clang tools, found on PATH, and runs what they produce.

#include "BuilderTestSupport.h"

#include "compiler/codegen/NativeBuildExceptions.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

namespace ZavikBasic::Compiler::Testing {
namespace {

// A small workspace of its own with a runtime of two functions, so the whole road (rebuild,
// stdin framing, link list, strip) runs with the real tools in a fraction of a second.
class SmallRuntimeEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveClang()) GTEST_SKIP() << "clang-14 is not installed (scripts/setup.sh installs it)";
        m_folder.Write(QStringLiteral("ws/CMakeLists.txt"), "project(x)\n");
        m_folder.MakeFolder(QStringLiteral("ws/Toolchain"));
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/ZavikBasicRuntime.h"),
                       "#ifndef ZB_SMALL_H\n#define ZB_SMALL_H\n"
                       "long long ZavikBasicRuntime_Answer(void);\ndouble ZavikBasicRuntime_Root(double value);\n"
                       "#endif\n");
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/ZavikBasicRuntime.Linux.c"),
                       "#include \"ZavikBasicRuntime.h\"\n#include \"Math.inl\"\n");
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/Math.inl"),
                       "#include <math.h>\n"
                       "long long ZavikBasicRuntime_Answer(void) { return 42; }\n"
                       "double ZavikBasicRuntime_Root(double value) { return sqrt(value); }\n");
        m_folder.Write(QStringLiteral("ws/ZavikBasicRuntime/link-libraries.txt"), "-lm\n");
        m_builder.Env.ApplicationDirectory = m_folder.Path(QStringLiteral("ws"));
        m_builder.Env.CurrentDirectory = m_folder.Root();
        m_builder.Env.SearchPath = ProcessPath();
        m_builder.Env.Sdl2IncludeDirectory = m_folder.MakeFolder(QStringLiteral("sdl2"));
    }

    TempFolder m_folder;
    TestBuilder m_builder;
};

TEST_F(SmallRuntimeEndToEndTest, BuildsAndRunsAProgramAgainstTheRebuiltRuntime) {
    const QString executable = m_folder.Path(QStringLiteral("prog/hello"));
    StringWriter writer;
    m_builder.Build(QStringLiteral("#include \"ZavikBasicRuntime.h\"\r\n"
                                   "#include <stdio.h>\r\n"
                                   "int main(void) {\r\n"
                                   "    printf(\"%lld %.1f %s\\n\", ZavikBasicRuntime_Answer(), "
                                   "ZavikBasicRuntime_Root(2.25), \"What?\?!\");\r\n"
                                   "    return 3;\r\n"
                                   "}\r\n"),
                    executable, &writer);

    const QStringList lines = Lines(writer);
    ASSERT_GE(lines.size(), 6) << writer.ToString().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Rebuilding runtime library '")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Stripping '") + executable + QStringLiteral("'.")));

    const ProgramRun run = RunProgram(executable);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Output, QStringLiteral("42 1.5 What?\?!\n"));  // trigraphs stay as written
}

TEST_F(SmallRuntimeEndToEndTest, CompileErrorsNameTheGeneratedTextsOwnLines) {
    const QString executable = m_folder.Path(QStringLiteral("bad"));
    try {
        m_builder.Build(
            QStringLiteral("#include \"ZavikBasicRuntime.h\"\nint main(void) {\n    return undefined_name;\n}\n"),
            executable, nullptr);
        FAIL() << "expected a failure";
    } catch (const NativeBuildException& e) {
        const QString message = e.Message();
        EXPECT_TRUE(message.startsWith(QStringLiteral("clang failed to build '") + executable + QStringLiteral("'.\n")))
            << message.toStdString();
        // The include was line 1, so the error stands on line 3 of "stdin".
        EXPECT_TRUE(message.contains(QStringLiteral("stdin:3:12: error:"))) << message.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(executable));
}

// The repository's own runtime, built into a toolchain folder of the tests (kept between
// runs, so the rebuild happens only when the runtime's sources change). A lock keeps test
// processes that run side by side from rebuilding it at the same time.
TEST(RepositoryRuntimeEndToEndTest, ProgramCallingTheRuntimeBuildsAndRuns) {
    if (const QString missing = RepositoryRuntimeMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    RepositoryRuntimeBuilder builder;
    ASSERT_TRUE(builder.Locked());
    const QString toolchain = RepositoryTestToolchain();

    TempFolder folder;
    const QString executable = folder.Path(QStringLiteral("program"));
    StringWriter writer;
    try {
        builder.Build(QStringLiteral("#include \"ZavikBasicRuntime.h\"\n"
                                     "#include <stdio.h>\n"
                                     "int main(void) {\n"
                                     "    ZavikBasicRuntime_Initialize();\n"
                                     "    printf(\"root %g\\n\", ZavikBasicRuntime_Sqrt(16.0));\n"
                                     "    ZavikBasicRuntime_Finalize();\n"
                                     "    return 0;\n"
                                     "}\n"),
                      executable, &writer);
    } catch (const Exception& e) {
        FAIL() << e.what() << "\n" << writer.ToString().toStdString();
    }
    const ProgramRun run = RunProgram(executable);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, QStringLiteral("root 4\n"));
    EXPECT_TRUE(QFileInfo(toolchain + QStringLiteral("/lib/libZavikBasicRuntime.a.inputs.sha256")).isFile());
}

// A program loads the runtime's libraries only for the parts it calls: hello world maps none
// of video, physics or graphics, a program that can open a window maps the graphics library,
// and one with a physics world the physics library. The program lists the libraries
// it has mapped; an unused call sits behind a condition that never holds.
TEST(RepositoryRuntimeEndToEndTest, ProgramLoadsOnlyTheLibrariesOfThePartsItCalls) {
    if (const QString missing = RepositoryRuntimeMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    RepositoryRuntimeBuilder builder;
    ASSERT_TRUE(builder.Locked());

    struct Case {
        const char* name;
        const char* call;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"hello", "", {}},
        {"graphics", "ZavikBasicRuntime_Graphics(640, 480, false);", {QStringLiteral("libSDL2")}},
        {"physics", "ZavikBasicRuntime_CreatePhysicsWorld(0, 9.8);", {QStringLiteral("libchipmunk")}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const QString executable = folder.Path(QString::fromLatin1(c.name));
        StringWriter writer;
        try {
            builder.Build(
                QStringLiteral("#include \"ZavikBasicRuntime.h\"\n"
                               "#include <stdio.h>\n"
                               "#include <string.h>\n"
                               "int main(int argc, char** argv) {\n"
                               "    ZavikBasicRuntime_Initialize();\n"
                               "    if (argc > 99) { %1 }\n"
                               "    const char* names[] = {\"libSDL2\", \"libavcodec\", \"libavformat\",\n"
                               "                           \"libchipmunk\", \"libcjson\", \"libz.\"};\n"
                               "    char line[4096];\n"
                               "    FILE* maps = fopen(\"/proc/self/maps\", \"r\");\n"
                               "    int seen[6] = {0};\n"
                               "    while (maps && fgets(line, sizeof line, maps))\n"
                               "        for (int i = 0; i < 6; ++i) if (strstr(line, names[i])) seen[i] = 1;\n"
                               "    for (int i = 0; i < 6; ++i) if (seen[i]) printf(\"%s\\n\", names[i]);\n"
                               "    ZavikBasicRuntime_Finalize();\n"
                               "    return 0;\n"
                               "}\n")
                    .arg(QString::fromLatin1(c.call)),
                executable, &writer);
        } catch (const Exception& e) {
            FAIL() << c.name << ": " << e.what() << "\n" << writer.ToString().toStdString();
        }
        const ProgramRun run = RunProgram(executable);
        EXPECT_EQ(run.ExitCode, 0) << c.name;
        QStringList mapped = run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& library : c.expected) EXPECT_TRUE(mapped.removeAll(library) == 1) << c.name;
        EXPECT_TRUE(mapped.isEmpty()) << c.name << ": " << mapped.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace
}  // namespace ZavikBasic::Compiler::Testing
