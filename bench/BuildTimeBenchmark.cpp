// Build time as a user waits for it: a program from the benchmark program generator built by
// the build pipeline (load to stripped executable) for Debug and for Run, every build without
// a reusable executable. Run from the build folder inside the repository, so that the builder
// finds the workspace's runtime:
//   build_time_benchmark --benchmark_filter=/20000
#include "ProgramGenerator.h"
#include "compiler/codegen/NativeExecutableBuilder.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace ZavikBasic;

void Build(benchmark::State& state, Compiler::BuildMode mode) {
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("main.zb"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write the program");
        file.write(Bench::GenerateProgram(int(state.range(0))).toUtf8());
    }
    const QString executable = Compiler::ZavikBasicBuildPipeline::GetExecutablePath(source);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(executable);  // nothing to reuse
        state.ResumeTiming();
        Compiler::StringWriter log;
        const Compiler::ZavikBasicBuildResult result = Compiler::ZavikBasicBuildPipeline::Build(
            source, &log, &Compiler::NativeExecutableBuilder::Default, false, mode);
        if (!result.Succeeded) state.SkipWithError(qPrintable(log.ToString()));
    }
}

// The small program first: it brings the runtime library up to date when it is stale.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
    benchmark->ReportAggregatesOnly(true);
}
BENCHMARK_CAPTURE(Build, Debug, Compiler::BuildMode::Debug)->Apply(Sizes);
BENCHMARK_CAPTURE(Build, Run, Compiler::BuildMode::Run)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
