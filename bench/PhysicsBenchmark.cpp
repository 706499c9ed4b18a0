// Time of one UpdatePhysics (1/60 s, so two steps) for N bodies that all overlap: boxes
// dropped on one spot above a floor, the worst case for the broad phase and the solver.
// Each iteration uses a fresh world, set up outside the timing. The time grows faster than
// the square of the count (every pair touches): 1600 and 3000 bodies take minutes, so run
// the small counts alone with --benchmark_filter='/(50|100|200|400|800)$'.
#include <benchmark/benchmark.h>

extern "C" {
#include "ZavikBasicRuntime.h"
}

namespace {

void OverlappingBodies(benchmark::State& state) {
    const long long count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        long long world = ZavikBasicRuntime_CreatePhysicsWorld(0, 500);
        ZavikBasicRuntime_CreatePhysicsBox(world, 320, 470, 640, 20, true);
        for (long long i = 0; i < count; ++i)
            ZavikBasicRuntime_CreatePhysicsBox(world, 320 + double(i % 7), 200 + double(i % 5), 16, 16, false);
        state.ResumeTiming();
        ZavikBasicRuntime_UpdatePhysics(world, 1.0 / 60.0);
        state.PauseTiming();
        ZavikBasicRuntime_FreePhysicsWorld(world);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(count) + " bodies");
}
BENCHMARK(OverlappingBodies)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
