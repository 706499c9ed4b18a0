// The emitted C compiles: every program of the emitter's corpus (which together use every
// statement, expression, type and array form) and every program of the project's fixtures
// that the analyzer accepts is emitted and checked by clang, framed as the native builder
// frames it.

#include "CEmitterTestSupport.h"

#include "compiler/syntax/SyntaxErrorException.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <vector>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

QString SourceRoot() { return QDir::cleanPath(QStringLiteral(ZB_SOURCE_DIR)); }

// Every .zb file that the repository tracks (the fixtures, this emitter's corpus, examples and
// the fuzzer's seeds); without git, every .zb file in a test folder.
std::vector<std::string> TestPrograms() {
    std::vector<std::string> files;
    for (const QString& file : TrackedPrograms()) files.push_back(file.toStdString());
    if (files.empty()) {
        const QDir root(SourceRoot());
        for (const QString& top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (top.startsWith(QStringLiteral("build")) || top.startsWith(QLatin1Char('.'))) continue;
            QDirIterator it(root.filePath(top), {QStringLiteral("*.zb")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString relative = root.relativeFilePath(it.next());
                if (relative.contains(QStringLiteral("/tests"))) files.push_back(relative.toStdString());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool IsEmitterCorpus(const QString& relative) {
    return relative.startsWith(QStringLiteral("compiler/codegen/tests/corpus/"));
}

// Programs of the fixtures that the analyzer accepts but whose values C cannot hold as
// written: the check refuses them with a semantic error, so no C that does not compile is
// written. Once such a fixture is mended it simply compiles.
struct Refusal {
    const char* file;
    const char* message;
};
const Refusal KnownRefusals[] = {
    {"compiler/semantic/tests/fixtures/arena/main.zb",
     "cannot assign Entity to the untyped variable 'shotEntity', which holds a number; declare it As Entity"},
    {"fuzz/corpus/frontend/analyzer_arena.zb",
     "cannot assign Entity to the untyped variable 'shotEntity', which holds a number; declare it As Entity"},
    {"fuzz/corpus/frontend/basic.zb", "cannot join Double and String; use Str()"},
};

class CEmitterCompileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CEmitterCompileTest, TheAcceptedProgramCompiles) {
    ZB_REQUIRE_CLANG();
    const QString relative = QString::fromStdString(GetParam());
    const QString path = SourceRoot() + QLatin1Char('/') + relative;
    ProgramPtr syntax;
    std::shared_ptr<const SemanticModel> model;
    try {
        syntax = Parser::Parse(SourceLineLoader::LoadFromFile(path));
        model = std::make_shared<const SemanticModel>(SemanticAnalyzer::Build(syntax));
    } catch (const SyntaxErrorException& e) {
        ASSERT_FALSE(IsEmitterCorpus(relative)) << e.what();
        GTEST_SKIP() << "not a program the analyzer accepts: " << e.what();
    } catch (const SemanticErrorException& e) {
        ASSERT_FALSE(IsEmitterCorpus(relative)) << e.what();
        GTEST_SKIP() << "not a program the analyzer accepts: " << e.what();
    }
    const BoundPtr<BoundProgram> bound = Binder::Bind(model);
    try {
        // Routines that a program calls without defining them are declared: that C compiles too.
        ProgramCheck::Run(bound, eUndefinedRoutines::Declare);
    } catch (const SemanticErrorException& e) {
        for (const Refusal& refusal : KnownRefusals) {
            if (relative == QLatin1String(refusal.file)) {
                EXPECT_EQ(e.Text(), QString::fromUtf8(refusal.message));
                return;
            }
        }
        FAIL() << "the check refused an accepted program: " << e.what();
    }
    StringWriter writer;
    CEmitter::Emit(&writer, bound, path);
    const QString c = writer.ToString();
    // Not even a warning: what clang says would reach the user.
    const CompileResult result = CompileSyntaxOnly(c);
    EXPECT_TRUE(result.Succeeded) << result.Diagnostics.toStdString();
    EXPECT_EQ(result.Diagnostics, QString());
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char ch : info.param) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, CEmitterCompileTest, ::testing::ValuesIn(TestPrograms()), TestName);

TEST(CEmitterCompileCorpusTest, TheCorpusIsThere) {
    // The parameterised test above finds its programs on disk; make sure it finds the corpus.
    int corpus = 0;
    for (const std::string& file : TestPrograms())
        if (IsEmitterCorpus(QString::fromStdString(file))) ++corpus;
    EXPECT_GE(corpus, 8);
}

TEST(CEmitterCompileTest, AProgramThatDoesNotCompileIsReported) {
    ZB_REQUIRE_CLANG();
    // The check itself must fail on bad C, or the tests above prove nothing.
    const CompileResult result =
        CompileSyntaxOnly(QStringLiteral("#include \"ZavikBasicRuntime.h\"\nint f(void) { return x; }\n"));
    EXPECT_FALSE(result.Succeeded);
    EXPECT_THAT(result.Diagnostics.toStdString(), ::testing::HasSubstr("undeclared identifier 'x'"));
}

}  // namespace
