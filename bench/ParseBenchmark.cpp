// Loading and parsing a large program, as every build and editor analysis does.

#include "ProgramGenerator.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace ZavikBasic::Compiler;

namespace {

const QString& Program100k() {
    static const QString program = ZavikBasic::Bench::GenerateProgram(100000);
    return program;
}

}  // namespace

// The whole front end up to the syntax tree: load (tokenize) and parse.
static void BM_LoadAndParse100k(benchmark::State& state) {
    const QString& program = Program100k();
    std::size_t statements = 0;
    for (auto _ : state) {
        ProgramPtr syntax = Parser::Parse(SourceLineLoader::LoadFromSource(program));
        statements = syntax->Statements()->size();
        benchmark::DoNotOptimize(syntax.get());
    }
    state.counters["lines"] = double(program.count(QLatin1Char('\n')));
    state.counters["top-level statements"] = double(statements);
}
BENCHMARK(BM_LoadAndParse100k)->Unit(benchmark::kMillisecond);

// The parser alone, over lines loaded once.
static void BM_Parse100k(benchmark::State& state) {
    const std::vector<SourceLine> lines = SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(Program100k()));
    for (auto _ : state) {
        ProgramPtr syntax = Parser::Parse(lines);
        benchmark::DoNotOptimize(syntax.get());
    }
    state.counters["logical lines"] = double(lines.size());
}
BENCHMARK(BM_Parse100k)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
