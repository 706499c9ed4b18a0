// Each phase of the front end on its own, over a generated program that the analyzer accepts:
// load, parse, analyse, bind, check and emit. Every phase must grow linearly with the program, so
// each runs at two sizes; compare the per-line times of the two.

#include "ProgramGenerator.h"
#include "compiler/codegen/CEmitter.h"
#include "compiler/codegen/ProgramCheck.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <map>
#include <memory>

using namespace ZavikBasic::Compiler;

namespace {

// The inputs of every phase for one program size, made once and kept for the whole run.
struct Phases {
    QString Source;
    std::vector<SourceLine> Lines;
    ProgramPtr Syntax;
    ModelPtr Model;
    BoundPtr<BoundProgram> Bound;
};

const Phases& ProgramOf(int lineCount) {
    static std::map<int, std::unique_ptr<Phases>> programs;
    auto& phases = programs[lineCount];
    if (!phases) {
        phases = std::make_unique<Phases>();
        phases->Source = ZavikBasic::Bench::GenerateProgram(lineCount);
        phases->Lines = SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(phases->Source));
        phases->Syntax = Parser::Parse(phases->Lines);
        phases->Model = std::make_shared<const SemanticModel>(SemanticAnalyzer::Build(phases->Syntax));
        phases->Bound = Binder::Bind(phases->Model);
    }
    return *phases;
}

void SetLines(benchmark::State& state, int lineCount) {
    state.counters["lines"] = double(lineCount);
    state.counters["lines/s"] = benchmark::Counter(double(lineCount), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

static void BM_Load(benchmark::State& state) {
    const Phases& p = ProgramOf(int(state.range(0)));
    for (auto _ : state) {
        auto lines = SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(p.Source));
        benchmark::DoNotOptimize(lines.data());
    }
    SetLines(state, int(state.range(0)));
}

static void BM_Parse(benchmark::State& state) {
    const Phases& p = ProgramOf(int(state.range(0)));
    for (auto _ : state) {
        ProgramPtr syntax = Parser::Parse(p.Lines);
        benchmark::DoNotOptimize(syntax.get());
    }
    SetLines(state, int(state.range(0)));
}

static void BM_Analyse(benchmark::State& state) {
    const Phases& p = ProgramOf(int(state.range(0)));
    for (auto _ : state) {
        SemanticModel model = SemanticAnalyzer::Build(p.Syntax);
        benchmark::DoNotOptimize(model.Routines.get());
    }
    SetLines(state, int(state.range(0)));
}

static void BM_Bind(benchmark::State& state) {
    const Phases& p = ProgramOf(int(state.range(0)));
    for (auto _ : state) {
        auto bound = Binder::Bind(p.Model);
        benchmark::DoNotOptimize(bound.get());
    }
    SetLines(state, int(state.range(0)));
}

// What every build, `zbfront check` and each editor analysis runs before any C is written.
static void BM_Check(benchmark::State& state) {
    const Phases& p = ProgramOf(int(state.range(0)));
    for (auto _ : state) ProgramCheck::Run(p.Bound);
    SetLines(state, int(state.range(0)));
}

static void BM_Emit(benchmark::State& state) {
    const Phases& p = ProgramOf(int(state.range(0)));
    for (auto _ : state) {
        StringWriter writer;
        CEmitter::Emit(&writer, p.Bound, QStringLiteral("/bench/main.zb"));
        benchmark::DoNotOptimize(writer.ToString().size());
    }
    SetLines(state, int(state.range(0)));
}

// Whole seconds at 100,000 lines before the front end was made linear: keep iterations few.
#define ZB_PHASE(name) BENCHMARK(name)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)
ZB_PHASE(BM_Load);
ZB_PHASE(BM_Parse);
ZB_PHASE(BM_Analyse);
ZB_PHASE(BM_Bind);
ZB_PHASE(BM_Check);
ZB_PHASE(BM_Emit);

BENCHMARK_MAIN();
