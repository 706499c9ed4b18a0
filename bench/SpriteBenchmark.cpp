// Frames per second of the runtime's drawing with SDL's software renderer: each iteration is
// one frame of Cls, N sprites and Flip on a 640 x 480 screen. Headless (offscreen video
// driver) by default; with ZB_SPRITE_BENCH_WINDOW=1 it opens a real window on $DISPLAY
// (with SDL_RENDER_DRIVER=software for the software renderer there).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image_write.h>
#include <unistd.h>

extern "C" {
#include "ZavikBasicRuntime.h"
#include "GraphicsTestHooks.h"
}

namespace {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// A sprite sheet of four size x size frames: discs with soft edges, so that alpha blending
// does real work at the border and inside.
std::string WriteSpriteSheet(int size) {
    std::vector<unsigned char> rgba(std::size_t(size) * 4 * size * 4);
    for (int frame = 0; frame < 4; ++frame)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
                double edge = size / 2.0 - std::sqrt(dx * dx + dy * dy);
                int alpha = edge >= 1 ? 255 : edge <= 0 ? 0 : int(edge * 255);
                unsigned char* pixel = &rgba[(std::size_t(y) * size * 4 + std::size_t(frame) * size + x) * 4];
                pixel[0] = (unsigned char)(64 * frame + 60);
                pixel[1] = (unsigned char)(255 - 50 * frame);
                pixel[2] = (unsigned char)(x * 255 / size);
                pixel[3] = (unsigned char)alpha;
            }
    std::string path = (std::filesystem::temp_directory_path() /
                        ("zb-sprite-bench-" + std::to_string(getpid()) + "-" + std::to_string(size) + ".png"))
                           .string();
    stbi_write_png(path.c_str(), size * 4, size, 4, rgba.data(), size * 4 * 4);
    return path;
}

struct Placement {
    long long X, Y, Frame;
};

// Positions from a fixed pseudo-random sequence, the same in every run.
std::vector<Placement> Placements(int count) {
    std::vector<Placement> placements;
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < count; ++i)
        placements.push_back(
            {(long long)(next() % ScreenWidth), (long long)(next() % ScreenHeight), (long long)(next() % 4)});
    return placements;
}

void OpenScreen() {
    ZavikBasicRuntimeTest_ResetGraphics();
    const char* window = std::getenv("ZB_SPRITE_BENCH_WINDOW");
    if (window == nullptr || std::string(window) != "1") ZavikBasicRuntimeTest_UseHeadlessVideo();
    ZavikBasicRuntime_SetVSync(false);
    ZavikBasicRuntime_Graphics(ScreenWidth, ScreenHeight, false);
}

enum class Kind { Plain, Rotated, Tinted };

void RunSprites(benchmark::State& state, Kind kind) {
    const int count = int(state.range(0));
    const int size = int(state.range(1));
    OpenScreen();
    const std::string sheet = WriteSpriteSheet(size);
    long long sprite = ZavikBasicRuntime_LoadSprite(sheet.c_str(), size, size);
    std::filesystem::remove(sheet);
    ZavikBasicRuntime_SetSpriteHotspot(sprite, size / 2, size / 2);
    if (kind == Kind::Tinted) ZavikBasicRuntime_SetSpriteColorMod(sprite, 255, 128, 64, 200);
    const std::vector<Placement> placements = Placements(count);
    double angle = 0;
    for (auto _ : state) {
        ZavikBasicRuntime_Cls();
        if (kind == Kind::Rotated) {
            for (const Placement& p : placements)
                ZavikBasicRuntime_DrawSpriteEx(sprite, p.Frame, p.X, p.Y, angle + double(p.X), 1.0);
            angle += 1;
        } else {
            for (const Placement& p : placements) ZavikBasicRuntime_DrawSprite(sprite, p.Frame, p.X, p.Y);
        }
        ZavikBasicRuntime_Flip();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sprites/s"] = benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    ZavikBasicRuntimeTest_ResetGraphics();
}

void BM_DrawSprite(benchmark::State& state) { RunSprites(state, Kind::Plain); }
void BM_DrawSpriteTinted(benchmark::State& state) { RunSprites(state, Kind::Tinted); }
void BM_DrawSpriteRotated(benchmark::State& state) { RunSprites(state, Kind::Rotated); }

// Arguments: sprites per frame, sprite side in pixels.
BENCHMARK(BM_DrawSprite)
    ->Args({10000, 16})
    ->Args({10000, 32})
    ->Args({10000, 8})
    ->Args({0, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DrawSpriteTinted)->Args({10000, 16})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawSpriteRotated)->Args({10000, 16})->Args({1000, 16})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
