// Whole programs, built against the repository's runtime and run: each programs/NAME.zb
// must print NAME.expected on standard output and end with the code in NAME.exitcode
// (0 when absent). NAME.stderr, when present, is the expected standard error with the
// program folder's path left out. Programs named run_* are built as Run builds them (without
// the debugger's hooks), the others as Debug does.

#include "BuilderTestSupport.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <string>
#include <vector>

namespace ZavikBasic::Compiler {
namespace {

QString ProgramsFolder() { return QStringLiteral(ZB_SOURCE_DIR "/compiler/codegen/tests/programs"); }

std::vector<std::string> ProgramNames() {
    std::vector<std::string> names;
    const QStringList files = QDir(ProgramsFolder()).entryList({QStringLiteral("*.zb")}, QDir::Files, QDir::Name);
    for (const QString& file : files) names.push_back(QFileInfo(file).completeBaseName().toStdString());
    return names;
}

// Copies the programs folder (imports included) so that executables land outside the sources.
void CopyPrograms(const Testing::TempFolder& folder) {
    QDirIterator it(ProgramsFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        folder.Write(QDir(ProgramsFolder()).relativeFilePath(path), Testing::ReadBytes(path));
    }
}

class ProgramRunTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgramRunTest, PrintsTheExpectedOutput) {
    using namespace Testing;
    if (const QString missing = RepositoryRuntimeMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const QString name = QString::fromStdString(GetParam());
    TempFolder folder;
    CopyPrograms(folder);
    const QString main = folder.Path(name + QStringLiteral(".zb"));

    RepositoryRuntimeBuilder builder;
    ASSERT_TRUE(builder.Locked());
    StringWriter writer;
    const BuildMode mode = name.startsWith(QLatin1String("run_")) ? BuildMode::Run : BuildMode::Debug;
    const auto result = ZavikBasicBuildPipeline::Build(main, &writer, &builder, false, mode);
    builder.Unlock();
    ASSERT_TRUE(result.Succeeded) << writer.ToString().toStdString();
    ASSERT_TRUE(result.ExecutableFile.has_value());

    const ProgramRun run = RunProgram(*result.ExecutableFile);
    const QString expectedOutput = QString::fromUtf8(ReadBytes(folder.Path(name + QStringLiteral(".expected"))));
    const QByteArray exitCodeText = ReadBytes(folder.Path(name + QStringLiteral(".exitcode"))).trimmed();
    const int expectedExitCode = exitCodeText.isEmpty() ? 0 : exitCodeText.toInt();
    EXPECT_EQ(run.Output, expectedOutput);
    EXPECT_EQ(run.ExitCode, expectedExitCode) << run.Error.toStdString();
    const QString stderrPath = folder.Path(name + QStringLiteral(".stderr"));
    if (QFileInfo::exists(stderrPath)) {
        EXPECT_EQ(run.Error, folder.Root() + QLatin1Char('/') + QString::fromUtf8(ReadBytes(stderrPath)));
    } else if (expectedExitCode == 0) {
        EXPECT_EQ(run.Error, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramRunTest, ::testing::ValuesIn(ProgramNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace ZavikBasic::Compiler
