// The window and the frame loop: Flip, FrameDelta, MaxFps, window scale and closing.
#include "GraphicsTestSupport.h"

#include <chrono>

using namespace ZavikBasicGraphicsTests;

namespace {

using Window = GraphicsTest;

TEST_F(Window, FrameDeltaIsTheTimeBetweenFlipsInSeconds) {
    EXPECT_EQ(ZavikBasicRuntime_FrameDelta(), 0.0);  // before the first frame
    ZavikBasicRuntime_Flip();
    SDL_Delay(30);
    auto beforeSecond = std::chrono::steady_clock::now();
    ZavikBasicRuntime_Flip();
    EXPECT_GE(ZavikBasicRuntime_FrameDelta(), 0.029);
    EXPECT_LE(ZavikBasicRuntime_FrameDelta(), 0.25);  // never more than a quarter second
    ZavikBasicRuntime_Flip();
    // The third delta counts from the second flip only, not from the first, however slow
    // the machine is: it fits in the wall time since the second flip began.
    std::chrono::duration<double> sinceSecond = std::chrono::steady_clock::now() - beforeSecond;
    EXPECT_LE(ZavikBasicRuntime_FrameDelta(), sinceSecond.count() + 0.001);
}

TEST_F(Window, LongPausesCountAsAQuarterSecond) {
    ZavikBasicRuntime_Flip();
    SDL_Delay(300);
    ZavikBasicRuntime_Flip();
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_FrameDelta(), 0.25);
}

TEST_F(Window, MaxFpsSpacesFramesOut) {
    // Frames keep to a schedule of 1/50 s from the first frame under the limit, so five
    // frames span at least four periods, whatever else the machine is doing.
    ZavikBasicRuntime_MaxFps(50);
    auto start = std::chrono::steady_clock::now();
    ZavikBasicRuntime_Flip();
    double total = 0;
    for (int i = 0; i < 4; ++i) {
        ZavikBasicRuntime_Flip();
        total += ZavikBasicRuntime_FrameDelta();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    EXPECT_GE(total, 0.0799);
}

TEST_F(Window, ScaleWindowKeepsTheScreenSize) {
    ZavikBasicRuntime_ScaleWindow(2);
    EXPECT_EQ(ZavikBasicRuntime_ScreenWidth(), Width);
    EXPECT_EQ(ZavikBasicRuntime_ScreenHeight(), Height);
    ZavikBasicRuntime_DrawFilledRect(Width - 1, Height - 1, 1, 1);
    Present();
    EXPECT_EQ(At(Width - 1, Height - 1), Argb(255, 255, 255));
}

TEST_F(Window, SettingsThatOnlyTheDesktopShowsAreAccepted) {
    ZavikBasicRuntime_SetAppTitle("My Game");
    ZavikBasicRuntime_SetVSync(false);
    ZavikBasicRuntime_HidePointer();
    ZavikBasicRuntime_ShowPointer();
    ZavikBasicRuntime_Graphics(Width, Height, true);  // full screen, letterboxed
    ZavikBasicRuntime_DrawFilledRect(0, 0, 1, 1);
    Present();
    EXPECT_EQ(At(0, 0), Argb(255, 255, 255));
}

TEST_F(Window, ClosingTheWindowEndsTheProgramCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SDL_Event event{};
            event.type = SDL_QUIT;
            ZavikBasicRuntimeTest_InjectEvent(&event);
            std::fputs("still running\n", stderr);
        },
        ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(
        {
            SDL_Event event{};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
            ZavikBasicRuntime_Flip();  // the frame loop notices it
            std::fputs("still running\n", stderr);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST_F(Window, BadWindowSizesAreRuntimeErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ZavikBasicRuntime_Graphics(0, 100, false), ::testing::ExitedWithCode(1), "invalid window size 0 x 100");
    EXPECT_EXIT(ZavikBasicRuntime_ScaleWindow(0), ::testing::ExitedWithCode(1), "invalid window scale 0");
}

}  // namespace
