// Collection pauses with a game-sized heap. Each iteration is one frame: a few thousand
// strings built and dropped, a thousand objects made, a part of a long-lived set of objects
// replaced. Counters: the longest and the mean collection (start to end, from the
// collector's own events), in wall time (a loaded machine's preemption shows in the longest)
// and in process CPU time (what the collection itself cost); the number of collections; the
// longest frame in wall time, and the median and longest frame in CPU time (their difference
// is the hitch a frame sees, also where the collector works outside its events).
// ZB_BENCH_GC_INCREMENTAL=1 measures the collector's incremental (generational) mode instead,
// with ZB_BENCH_GC_TIME_LIMIT_MS as its time limit per step: its steps fire no events, so
// only the frame counters show what it costs.
// Under valgrind --tool=callgrind --collect-atstart=no, only the collections are counted
// (instruction counts do not depend on the machine's load).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <gc.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

extern "C" {
#include "ZavikBasicRuntime.h"
}

namespace {

using Clock = std::chrono::steady_clock;

// Process CPU time: what the collection cost this program, whatever else the machine runs
// (the only program thread is stopped while it collects, so all of it is the collector's).
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct PauseLog {
    Clock::time_point Start;
    double StartCpuMs = 0;
    double LongestMs = 0;
    double TotalMs = 0;
    double LongestCpuMs = 0;
    double TotalCpuMs = 0;
    long Collections = 0;
};
PauseLog Pauses;

void OnCollectionEvent(GC_EventType event) {
    if (event == GC_EVENT_START || event == GC_EVENT_END) CALLGRIND_TOGGLE_COLLECT;
    if (event == GC_EVENT_START) {
        Pauses.Start = Clock::now();
        Pauses.StartCpuMs = ProcessCpuMs();
    } else if (event == GC_EVENT_END) {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - Pauses.Start).count();
        double cpuMs = ProcessCpuMs() - Pauses.StartCpuMs;
        Pauses.LongestMs = std::max(Pauses.LongestMs, ms);
        Pauses.TotalMs += ms;
        Pauses.LongestCpuMs = std::max(Pauses.LongestCpuMs, cpuMs);
        Pauses.TotalCpuMs += cpuMs;
        ++Pauses.Collections;
    }
}

// A game object as generated code lays it out: numbers, a name, a link to another object.
struct Entity {
    double X, Y, Vx, Vy;
    const char* Name;
    Entity* Target;
};

Entity* NewEntity(long long id, Entity* target) {
    auto* entity = static_cast<Entity*>(ZavikBasicRuntime_AllocateObject(sizeof(Entity)));
    entity->X = double(id % 640);
    entity->Y = double(id % 480);
    entity->Name = ZavikBasicRuntime_Concat("entity ", ZavikBasicRuntime_Str(double(id)));
    entity->Target = target;
    return entity;
}

void BM_GameFrames(benchmark::State& state) {
    const long long liveCount = state.range(0);
    static bool started = false;
    if (!started) {
        started = true;
        if (const char* incremental = std::getenv("ZB_BENCH_GC_INCREMENTAL"); incremental && incremental[0] == '1') {
            if (const char* limit = std::getenv("ZB_BENCH_GC_TIME_LIMIT_MS"))
                GC_set_time_limit(std::strtoul(limit, nullptr, 10));
            ZavikBasicRuntime_Initialize();
            GC_enable_incremental();
        }
    }
    ZavikBasicRuntime_Initialize();
    // The live set is held where generated code keeps a global array: in collector memory
    // reached from the program's data.
    static Entity** live;
    live = static_cast<Entity**>(ZavikBasicRuntime_AllocateObject(sizeof(Entity*) * std::size_t(liveCount)));
    for (long long i = 0; i < liveCount; ++i) live[i] = NewEntity(i, nullptr);

    GC_set_on_collection_event(OnCollectionEvent);
    Pauses = PauseLog{};
    double longestFrameMs = 0;
    std::vector<double> frameCpuMs;
    frameCpuMs.reserve(std::size_t(state.max_iterations));
    long long frame = 0;
    for (auto _ : state) {
        auto frameStart = Clock::now();
        double frameStartCpuMs = ProcessCpuMs();
        // Text drawn this frame: built and dropped.
        long long length = 0;
        for (int i = 0; i < 3000; ++i)
            length += ZavikBasicRuntime_StringLen(
                ZavikBasicRuntime_Concat("score: ", ZavikBasicRuntime_Str(double(i + frame))));
        // Short-lived objects (bullets, particles) and a tenth of the long-lived set renewed.
        Entity* last = nullptr;
        for (int i = 0; i < 1000; ++i) last = NewEntity(i, last);
        for (long long i = frame % 10; i < liveCount; i += 10) live[i] = NewEntity(i, nullptr);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(last);
        ++frame;
        longestFrameMs =
            std::max(longestFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        frameCpuMs.push_back(ProcessCpuMs() - frameStartCpuMs);
    }
    GC_set_on_collection_event(nullptr);
    state.counters["longest_collection_ms"] = Pauses.LongestMs;
    state.counters["mean_collection_ms"] = Pauses.Collections > 0 ? Pauses.TotalMs / double(Pauses.Collections) : 0.0;
    state.counters["collections"] = double(Pauses.Collections);
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.counters["longest_collection_cpu_ms"] = Pauses.LongestCpuMs;
    state.counters["mean_collection_cpu_ms"] =
        Pauses.Collections > 0 ? Pauses.TotalCpuMs / double(Pauses.Collections) : 0.0;
    // A frame's CPU time beyond the median frame's is what the collector added to it, whether
    // it paused in one piece or in steps (incremental mode works outside the pause events).
    if (!frameCpuMs.empty()) {
        std::sort(frameCpuMs.begin(), frameCpuMs.end());
        state.counters["median_frame_cpu_ms"] = frameCpuMs[frameCpuMs.size() / 2];
        state.counters["longest_frame_cpu_ms"] = frameCpuMs.back();
    }
    state.counters["incremental"] = GC_is_incremental_mode();
    state.counters["heap_MB"] = double(GC_get_heap_size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GameFrames)->Arg(5000)->Arg(50000)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
