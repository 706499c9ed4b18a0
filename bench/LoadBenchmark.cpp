// Loading and tokenizing a large program, as every build and editor analysis does.

#include "ProgramGenerator.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;

// The 100,000-line program is generated once, outside the loop. "lines" reports its newline count.
static void BM_LoadFromSource100k(benchmark::State& state) {
    const QString program = Bench::GenerateProgram(100000);
    for (auto _ : state) {
        auto lines = SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(program));
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = double(program.count(QLatin1Char('\n')));
}
BENCHMARK(BM_LoadFromSource100k)->Unit(benchmark::kMillisecond);

// Each pass reads the same program back from a temporary file, so reading the file is timed along
// with loading.
static void BM_LoadFromFile100k(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/main.zb");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(Bench::GenerateProgram(100000).toUtf8());
    // Closing flushes the written text before the first read.
    file.close();
    for (auto _ : state) {
        auto lines = SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(path));
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_LoadFromFile100k)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
