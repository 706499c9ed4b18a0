// The benchmark program must be one that the whole front end accepts, or the benchmarks of
// analysis, binding and emission measure an error path.

#include "bench/ProgramGenerator.h"
#include "compiler/codegen/CEmitter.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;

TEST(ProgramGeneratorTest, GeneratedProgramPassesCheckBindAndEmit) {
    // 400 lines hold several modules, whose names must not collide.
    for (int lineCount : {1, 400}) {
        SCOPED_TRACE(lineCount);
        const QString program = Bench::GenerateProgram(lineCount);
        EXPECT_GE(program.count(QLatin1Char('\n')), lineCount);

        auto model = std::make_shared<const SemanticModel>(
            SemanticAnalyzer::Build(Parser::Parse(SourceLineLoader::LoadFromSource(program))));
        EXPECT_GE(model->Routines->size(), 3u);
        EXPECT_TRUE(std::any_of(model->Types->begin(), model->Types->end(),
                                [](const TypeSymbol& type) { return !type.IsBuiltIn; }));
        EXPECT_FALSE(model->Enums->empty());
        const auto bound = Binder::Bind(model);
        StringWriter writer;
        CEmitter::Emit(&writer, bound, QStringLiteral("/bench/main.zb"));
        EXPECT_TRUE(writer.ToString().contains(QStringLiteral("int main(")));
    }
}
