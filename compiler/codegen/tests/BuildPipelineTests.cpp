/*
 * Exercises the build pipeline with a fake native builder that records what it receives, a line
 * writer that captures output, and sources written into a temporary directory. The tests pin the
 * exact progress lines, the default build mode, quiet builds, the positions reported for syntax,
 * semantic and check errors, failures without position, argument errors and executable paths, and
 * finally build and run one program with the real runtime.
 */
#include "BuilderTestSupport.h"
#include "compiler/codegen/NativeExecutableBuilder.h"
#include "compiler/codegen/NativeBuildExceptions.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <stdexcept>

namespace ZavikBasic::Compiler {
namespace {

// Records what the pipeline hands to the native build, and fails when told to.
class FakeBuilder final : public NativeExecutableBuilder {
public:
    void Build(const QString& cSource, const QString& executableFile, TextWriter* output,
               BuildMode buildMode) const override {
        // Build is const, so the recorded fields are mutable; each call overwrites the previous
        // record and adds to the count.
        ++calls;
        mode = buildMode;
        source = cSource;
        executable = executableFile;
        writer = output;
        // This line shows where the native build's own output falls among the pipeline's progress
        // lines.
        if (output) output->WriteLine(QStringLiteral("(native build)"));
        // An empty failure text means the build succeeds.
        if (!failure.isEmpty()) throw NativeBuildException(failure);
    }
    QString failure;
    mutable int calls = 0;
    mutable QString source;
    mutable QString executable;
    mutable TextWriter* writer = nullptr;
    mutable BuildMode mode = BuildMode::Run;
};

class LineWriter final : public TextWriter {
public:
    void Write(const QString& text) override { m_pending += text; }
    // Each WriteLine closes one line together with any pending Write text, so output can be
    // compared as a list; Write alone never ends a line.
    void WriteLine(const QString& text) override {
        lines << m_pending + text;
        m_pending.clear();
    }
    QStringList lines;

private:
    QString m_pending;
};

class BuildPipeline : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& text) {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The QFile closes as it goes out of scope, so the text is on disk before the pipeline
        // reads it.
        return path;
    }
    ZavikBasicBuildResult Run(const QString& path, bool verbose = true) {
        // No mode is passed, so the pipeline's default, Debug, applies.
        return ZavikBasicBuildPipeline::Build(path, &writer, &builder, verbose);
    }
    // Each test gets its own directory, removed together with the fixture.
    QTemporaryDir m_dir;
    LineWriter writer;
    FakeBuilder builder;
};

TEST_F(BuildPipeline, WritesEveryProgressLineOnSuccess) {
    const QString path = Write(QStringLiteral("main.zb"), "x = 1\n");
    const QString exe = m_dir.path() + QStringLiteral("/main");
    const auto result = Run(path);
    // The executable is the source path without ".zb", in the same directory.
    EXPECT_EQ(result, (ZavikBasicBuildResult{true, exe, std::nullopt}));
    EXPECT_EQ(writer.lines, (QStringList{QStringLiteral("Loading '") + path + QStringLiteral("'..."),
                                         QStringLiteral("Parsing source..."), QStringLiteral("Analyzing semantics..."),
                                         QStringLiteral("Binding program..."), QStringLiteral("Generating C output..."),
                                         QStringLiteral("Building '") + exe + QStringLiteral("'..."),
                                         QStringLiteral("(native build)"), QStringLiteral("Build succeeded: ") + exe}));
    EXPECT_TRUE(builder.source.contains(QLatin1String("#include \"ZavikBasicRuntime.h\"")));
    // In verbose mode the builder writes to the same writer as the pipeline.
    EXPECT_EQ(builder.writer, &writer);
}

TEST_F(BuildPipeline, TheBuildModeReachesTheNativeBuildAndDebugIsTheDefault) {
    const QString path = Write(QStringLiteral("main.zb"), "x = 1\n");
    ASSERT_TRUE(Run(path).Succeeded);
    // Run passes no mode, so this checks the default.
    EXPECT_EQ(builder.mode, BuildMode::Debug);
    ASSERT_TRUE(ZavikBasicBuildPipeline::Build(path, &writer, &builder, false, BuildMode::Run).Succeeded);
    EXPECT_EQ(builder.mode, BuildMode::Run);
}

TEST_F(BuildPipeline, QuietBuildWritesNothingAndGivesTheBuilderNoWriter) {
    const QString path = Write(QStringLiteral("main.zb"), "x = 1\n");
    EXPECT_TRUE(Run(path, false).Succeeded);
    EXPECT_TRUE(writer.lines.isEmpty());
    EXPECT_EQ(builder.writer, nullptr);
}

TEST_F(BuildPipeline, ReportsErrorsWithTheirPositions) {
    Write(QStringLiteral("lib.zb"), "a = 1\nb = 2\nc = 3 ;\n");
    const QString main = Write(QStringLiteral("main.zb"), "Import \"lib.zb\"\n");
    const auto syntax = Run(main, false);
    const QString lib = m_dir.path() + QStringLiteral("/lib.zb");
    const QString message = lib + QStringLiteral(":3:7: syntax error: unexpected character ';'");
    EXPECT_EQ(syntax, (ZavikBasicBuildResult{false, std::nullopt, ZavikBasicBuildFailure{message, lib, 3, 7}}));
    // A quiet build still writes the error line, and only that line.
    EXPECT_EQ(writer.lines, QStringList{QStringLiteral("Error: ") + message});
    // Parsing failed, so the native builder was never called.
    EXPECT_EQ(builder.calls, 0);

    writer.lines.clear();
    const QString bad = Write(QStringLiteral("bad.zb"), "Sub S()\nEnd Sub\nx = S\n");
    const auto semantic = Run(bad, false);
    ASSERT_TRUE(semantic.Failure.has_value());
    EXPECT_EQ(semantic.Failure->FileName, bad);
    EXPECT_EQ(semantic.Failure->LineNumber, 3);
    EXPECT_TRUE(semantic.Failure->Message.contains(QLatin1String(": semantic error: ")));

    const QString literal = Write(QStringLiteral("literal.zb"), "x = 1\ny = 99999999999999999999\n");
    const auto overflow = Run(literal, false);
    ASSERT_TRUE(overflow.Failure.has_value());
    EXPECT_EQ(overflow.Failure->FileName, literal);
    EXPECT_EQ(overflow.Failure->LineNumber, 2);
    // Column 5 is where the literal starts, after "y = ".
    EXPECT_EQ(overflow.Failure->ColumnNumber, 5);
}

// What the check refuses never reaches the C compiler: the failure carries the position of
// the expression, as the editor will show it.
TEST_F(BuildPipeline, TheCheckRefusesBeforeTheNativeBuild) {
    struct Case {
        const char* source;
        int line;
        int column;
        const char* text;
    };
    const Case cases[] = {
        {"x = 1\ny = Abs(x)\nz = Abs(x, 2)\n", 2, 5, "semantic error: routine 'Abs' is not defined"},
        {"n% = 1\nDebugPrint \"n\" + n%\n", 2, 18, "semantic error: cannot join Integer and String; use Str()"},
        {"Dim a%(4294967296, 4294967296)\n", 1, 20,
         "semantic error: array 'a%' is too large; an array may hold at most 1099511627776 bytes"},
        {"x = 1\nx = 99999999999999999999\n", 2, 5,
         "Value was either too large or too small for an Int64: '99999999999999999999'."},
    };
    for (const Case& c : cases) {
        const QString path = Write(QStringLiteral("main.zb"), c.source);
        const auto result = Run(path, false);
        ASSERT_TRUE(result.Failure.has_value()) << c.source;
        // Messages take the form path:line:column: text.
        const QString message = path + QLatin1Char(':') + QString::number(c.line) + QLatin1Char(':') +
                                QString::number(c.column) + QStringLiteral(": ") + QString::fromUtf8(c.text);
        EXPECT_EQ(*result.Failure, (ZavikBasicBuildFailure{message, path, c.line, c.column})) << c.source;
    }
    // The fixture's builder is shared by all cases, so zero calls means no case got past the
    // check.
    EXPECT_EQ(builder.calls, 0);
}

TEST_F(BuildPipeline, AMissingSourceIsAFailureWithoutPosition) {
    const QString path = m_dir.path() + QStringLiteral("/missing.zb");
    const auto result = Run(path);
    ASSERT_TRUE(result.Failure.has_value());
    EXPECT_FALSE(result.Failure->FileName.has_value());
    EXPECT_EQ(result.Failure->LineNumber, 0);
    EXPECT_EQ(result.Failure->ColumnNumber, 0);
    // Loading is reported before the file is read; the failure follows as the only other line.
    ASSERT_EQ(writer.lines.size(), 2);
    EXPECT_EQ(writer.lines[0], QStringLiteral("Loading '") + path + QStringLiteral("'..."));
    EXPECT_TRUE(writer.lines[1].startsWith(QLatin1String("Error: ")));
    EXPECT_TRUE(writer.lines[1].contains(path));
}

TEST_F(BuildPipeline, RefusesToReplaceAMainFileWithoutExtension) {
    const QString path = Write(QStringLiteral("game"), "x = 1\n");
    const auto result = Run(path, false);
    EXPECT_FALSE(result.Succeeded);
    EXPECT_EQ(builder.calls, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The source file is left untouched.
    EXPECT_EQ(file.readAll(), QByteArray("x = 1\n"));
}

TEST_F(BuildPipeline, ArgumentErrorsReachTheCaller) {
    EXPECT_THROW(ZavikBasicBuildPipeline::Build(QStringLiteral("  "), &writer, &builder, true), ArgumentException);
    EXPECT_THROW(ZavikBasicBuildPipeline::Build(QStringLiteral("a.zb"), nullptr, &builder, true),
                 ArgumentNullException);
    EXPECT_THROW(ZavikBasicBuildPipeline::Build(QStringLiteral("a.zb"), &writer, nullptr, true), ArgumentNullException);
    // Argument errors are thrown before anything is written.
    EXPECT_TRUE(writer.lines.isEmpty());
}

TEST(BuildPipelinePaths, TheExecutableStandsBesideItsSource) {
    EXPECT_EQ(ZavikBasicBuildPipeline::GetExecutablePath(QStringLiteral("/a/main.zb")), QStringLiteral("/a/main"));
    EXPECT_EQ(ZavikBasicBuildPipeline::GetExecutablePath(QStringLiteral("/a/a.b.zb")), QStringLiteral("/a/a.b"));
    EXPECT_EQ(ZavikBasicBuildPipeline::GetExecutablePath(QStringLiteral("/main.zb")), QStringLiteral("/main"));
    EXPECT_EQ(ZavikBasicBuildPipeline::GetExecutablePath(QStringLiteral("/a/game")), QStringLiteral("/a/game"));
    // A dot in a directory name is not an extension, and a name without one stays unchanged.
    EXPECT_EQ(ZavikBasicBuildPipeline::GetExecutablePath(QStringLiteral("/a.d/game")), QStringLiteral("/a.d/game"));
}

// A whole program, from source to a running executable, with the real tools and runtime.
TEST(BuildPipelineEndToEnd, BuildsAProgramThatRuns) {
    using namespace Testing;
    // Skipped, with the reason given, when the repository runtime is not available.
    if (const QString missing = RepositoryRuntimeMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    RepositoryRuntimeBuilder builder;
    ASSERT_TRUE(builder.Locked());

    TempFolder folder;
    folder.Write(QStringLiteral("lib.zb"),
                 "Function Fact%(n%)\n"
                 "    If n <= 1 Then\n"
                 "        Return 1\n"
                 "    End If\n"
                 "    Return n * Fact%(n - 1)\n"
                 "End Function\n");
    const QString main = folder.Write(QStringLiteral("main.zb"),
                                      "Import \"lib.zb\"\n"
                                      "Dim a%(5)\n"
                                      "For i% = 0 To 4\n"
                                      "    a[i] = Fact%(i + 1)\n"
                                      "Next\n"
                                      "total% = 0\n"
                                      "For i% = 0 To 4\n"
                                      "    total = total + a[i]\n"
                                      "Next\n"
                                      "DebugPrint \"total \" + Str(total)\n");
    LineWriter writer;
    const auto result = ZavikBasicBuildPipeline::Build(main, &writer, &builder, true);
    ASSERT_TRUE(result.Succeeded) << writer.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.ExecutableFile, folder.Path(QStringLiteral("main")));
    const ProgramRun run = RunProgram(*result.ExecutableFile);
    EXPECT_EQ(run.ExitCode, 0) << run.Error.toStdString();
    // The factorials of 1 to 5 are 1, 2, 6, 24 and 120, which add up to 153.
    EXPECT_EQ(run.Output, QStringLiteral("total 153\n"));
}

}  // namespace
}  // namespace ZavikBasic::Compiler
