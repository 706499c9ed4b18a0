// Colouring editor lines: a line served from the cache (what every repaint asks for), and
// the first build of lines after an edit near the top of a 20,000-line document.

#include "ProgramGenerator.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"
#include "ide/editor/LineColorizationCache.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace ZavikBasic::Ide;

namespace {

const QString& Program20k() {
    static const QString program = ZavikBasic::Bench::GenerateProgram(20000);
    return program;
}

// The routines, parameters and locals that the document's analysis knows.
EditorAnalysisNames AnalysedNames() {
    using namespace ZavikBasic::Compiler;
    const SemanticModel model = SemanticAnalyzer::Build(Parser::Parse(SourceLineLoader::LoadFromSource(Program20k())));
    return EditorAnalysisNames::FromRoutines(*model.Routines);
}

}  // namespace

// One line from a warm cache, lines spread over the whole document.
static void BM_ColorizeCachedLine(benchmark::State& state) {
    const auto lines = ReadLinesOf(Program20k());
    LineColorizationCache cache;
    const EditorAnalysisNames names = AnalysedNames();
    state.counters["routines"] = double(names.RoutineKinds.size());
    state.counters["locals"] = double(names.LocalNames.size());
    cache.UpdateAnalysis(names);
    const std::int32_t lineCount = std::int32_t(Program20k().count(u'\n')) + 1;
    cache.GetOrBuildLineState(lineCount, lines);
    std::int32_t line = 1;
    for (auto _ : state) {
        const LineColorizationState& colours = cache.GetOrBuildLineState(line, lines);
        benchmark::DoNotOptimize(colours.Spans.data());
        line = (line + 7919 - 1) % lineCount + 1;  // jump around the document
    }
}
BENCHMARK(BM_ColorizeCachedLine)->Unit(benchmark::kMicrosecond);

// Building one line's state from its text (a cache miss), averaged over every line.
static void BM_ColorizeUncachedLine(benchmark::State& state) {
    const auto lines = ReadLinesOf(Program20k());
    const EditorAnalysisNames names = AnalysedNames();
    const std::int32_t lineCount = std::int32_t(Program20k().count(u'\n')) + 1;
    std::int32_t n = 1;
    bool inBlockComment = false;
    for (auto _ : state) {
        const ColorizerLine line = lines(n);
        const LineColorizationState colours =
            CreateLineColorizationState(line.Text, line.Offset, inBlockComment, names);
        inBlockComment = colours.EndsInBlockComment;
        benchmark::DoNotOptimize(colours.Spans.data());
        n = n % lineCount + 1;
    }
}
BENCHMARK(BM_ColorizeUncachedLine)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
