// Video playback and particle drawing, seen in the frames that reach the screen.

#include "MediaFixtures.h"
#include "MediaTestSupport.h"

#include <fstream>

#include <SDL2/SDL.h>

#include <chrono>

namespace ZavikBasicMediaTests {
namespace {

// Colours are written as 0xRRGGBB. The same values build the clip's frames and are compared with
// captured pixels.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

// Whether a captured 0xAARRGGBB pixel is near the colour 0xRRGGBB.
::testing::AssertionResult NearColor(unsigned int pixel, uint32_t color, int tolerance = 24) {
    // Only the red, green and blue bytes (shifts 16, 8 and 0) are compared, so the alpha byte of
    // the captured pixel never matters. Example: pixel 0xFF0A00F0 against kBlue gives red 0 vs 0,
    // green 10 vs 0 and blue 240 vs 255; no difference exceeds 24, so it passes.
    for (int shift : { 16, 8, 0 }) {
        int got = static_cast<int>((pixel >> shift) & 0xFF);
        int want = static_cast<int>((color >> shift) & 0xFF);
        // A single channel outside the tolerance fails the whole pixel. The message prints both
        // values in hex.
        if (std::abs(got - want) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "pixel 0x" << pixel << " is not near 0x" << color;
    }
    return ::testing::AssertionSuccess();
}

// Before each test, SetUp makes video headless and turns frame capture on, so FramePixel reads
// what the last flip showed. TearDown resets audio and graphics so that no window or sound is
// carried into the next test.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZavikBasicRuntimeTest_UseHeadlessVideo();
        ZavikBasicRuntimeTest_SetFrameCapture(true);
    }
    void TearDown() override {
        ZavikBasicRuntimeTest_ResetAudio();
        ZavikBasicRuntimeTest_ResetGraphics();
    }

    // Writes a clip with one frame per entry of colors into the fixture's folder. m_files numbers
    // the file names, so several clips made in one test do not overwrite each other. A non-empty
    // problem from WriteVideo fails the test, but the path is still returned.
    std::string Video(const std::vector<uint32_t>& colors, bool withSound = false, int framesPerSecond = 20) {
        VideoSpec spec;
        spec.colors = colors;
        spec.withSound = withSound;
        spec.framesPerSecond = framesPerSecond;
        std::string path = m_folder.File("clip" + std::to_string(m_files++) + ".mkv");
        std::string problem = WriteVideo(path, spec);
        EXPECT_EQ(problem, "");
        return path;
    }

    // Builds a frame list of firstCount copies of first followed by secondCount copies of second.
    // For example, Colors(kRed, 5, kBlue, 5) gives 10 frames, and a count of 0 adds nothing.
    static std::vector<uint32_t> Colors(uint32_t first, int firstCount, uint32_t second, int secondCount) {
        std::vector<uint32_t> colors(static_cast<size_t>(firstCount), first);
        colors.insert(colors.end(), static_cast<size_t>(secondCount), second);
        return colors;
    }

    TempFolder m_folder;
    int m_files = 0;
};

using VideoTest = ScreenTest;

TEST_F(VideoTest, PlaysToItsEndAndItsPicturesReachTheScreen) {
    std::string path = Video(Colors(kRed, 5, kBlue, 5));
    // A screen twice as wide as the video: the picture is centred between black bars.
    ZavikBasicRuntime_Graphics(128, 48, false);
    // The baseline is taken after Graphics, so the difference counts only the flips made during
    // playback, one per picture.
    long long flipsBefore = ZavikBasicRuntimeTest_FlipCount();
    auto start = std::chrono::steady_clock::now();
    ZavikBasicRuntime_PlayVideo(path.c_str(), false);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(ZavikBasicRuntimeTest_VideoPicturesShown(), 10);
    EXPECT_EQ(ZavikBasicRuntimeTest_FlipCount() - flipsBefore, 10);
    // Ten pictures at 20 per second keep their time.
    EXPECT_GE(seconds, 0.45);
    // The upper bound only catches playback that runs far too slowly or never returns.
    EXPECT_LT(seconds, 5.0);
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(64, 24), kBlue));
    // The last frame is blue. With the picture centred on a screen twice its width, it spans x 32
    // to 95, so (33, 2) lies just inside its left edge. (10, 24) and (120, 24) lie in the black
    // bars, checked with a tolerance of only 2.
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(33, 2), kBlue));
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(10, 24), 0x000000, 2));
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(120, 24), 0x000000, 2));
}

// The second colour count is 0, so all 3 frames are green. A screen of 32 by 24 whose opposite
// corners are both green shows that the picture covers the whole screen.
TEST_F(VideoTest, PictureIsScaledToTheScreen) {
    std::string path = Video(Colors(kGreen, 3, kGreen, 0));
    ZavikBasicRuntime_Graphics(32, 24, false);
    ZavikBasicRuntime_PlayVideo(path.c_str(), true);
    EXPECT_EQ(ZavikBasicRuntimeTest_VideoPicturesShown(), 3);
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(0, 0), kGreen));
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(31, 23), kGreen));
}

// 8 frames at 20 per second last 0.4 s. Manual audio starts before playback so that the test
// itself pulls the mix. Mixing 0.6 s, longer than the clip, lets AudibleSeconds measure where the
// sound ends.
TEST_F(VideoTest, SoundOfTheVideoPlaysAlong) {
    std::string path = Video(Colors(kRed, 8, kRed, 0), true);
    ZavikBasicRuntime_Graphics(64, 48, false);
    ZavikBasicRuntimeTest_BeginManualAudio();
    ZavikBasicRuntime_PlayVideo(path.c_str(), false);
    EXPECT_EQ(ZavikBasicRuntimeTest_VideoPicturesShown(), 8);
    Mix mix = MixSeconds(0.6);
    EXPECT_NEAR(Peak(mix), 0.5, 0.02);
    EXPECT_NEAR(AudibleSeconds(mix), 0.4, 0.02);
    ZavikBasicRuntimeTest_EndManualAudio();
}

// The long clip is 40 frames, 2 s at 20 per second. A space key press is queued before playback,
// so a skippable video must stop well before its end.
TEST_F(VideoTest, KeyPressEndsASkippableVideoOnly) {
    std::string path = Video(Colors(kRed, 20, kBlue, 20));
    ZavikBasicRuntime_Graphics(64, 48, false);
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.scancode = SDL_SCANCODE_SPACE;
    press.key.keysym.sym = SDLK_SPACE;
    press.key.state = SDL_PRESSED;

    // SDL_PushEvent returns 1 when the event was queued.
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    auto start = std::chrono::steady_clock::now();
    ZavikBasicRuntime_PlayVideo(path.c_str(), true);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.5);
    EXPECT_LT(ZavikBasicRuntimeTest_VideoPicturesShown(), 40);

    // The same key press is queued again before a 4-frame clip that is not skippable. All 4
    // pictures must still be shown, and the count reflects this playback only.
    std::string shortPath = Video(Colors(kRed, 4, kBlue, 0));
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    ZavikBasicRuntime_PlayVideo(shortPath.c_str(), false);
    EXPECT_EQ(ZavikBasicRuntimeTest_VideoPicturesShown(), 4);
}

TEST_F(VideoTest, FilesThatCannotBePlayedAreRuntimeErrors) {
    // No Graphics call has been made here, so this fails on the window check before the file is
    // looked at. Each later block calls Graphics inside the child process, because the parent
    // never opens the window.
    EXPECT_EXIT(ZavikBasicRuntime_PlayVideo(m_folder.File("intro.mkv").c_str(), true), ::testing::ExitedWithCode(1),
        "runtime error: PlayVideo needs the graphics window; call Graphics first");
    std::string sound = m_folder.File("sound.wav");
    WriteWav(sound, Tone{});
    EXPECT_EXIT(
        {
            ZavikBasicRuntime_Graphics(64, 48, false);
            ZavikBasicRuntime_PlayVideo(sound.c_str(), true);
        },
        ::testing::ExitedWithCode(1), "PlayVideo cannot play video '.*sound.wav': the file holds no video");
    EXPECT_EXIT(
        {
            ZavikBasicRuntime_Graphics(64, 48, false);
            ZavikBasicRuntime_PlayVideo(m_folder.File("missing.mkv").c_str(), true);
        },
        ::testing::ExitedWithCode(1), "PlayVideo cannot play video '.*missing.mkv': file not found");
    // Files that open as pictures but hold none that decodes.
    std::string noise(4096, '\0');
    // A fixed seed and a linear congruential step, keeping only the top byte, give the same 4096
    // bytes of noise on every run.
    uint32_t state = 12345;
    for (char& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
    // The second content puts a PNG header in front of the noise, so the file looks like a picture
    // but holds nothing that decodes.
    const std::string broken[] = {noise, std::string("\x89PNG\r\n\x1a\n", 8) + noise};
    for (const std::string& contents : broken) {
        std::string path = m_folder.File("noise.png");
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the child reads it. Both contents reuse the same path.
        std::ofstream(path, std::ios::binary) << contents;
        // The exit(0) after PlayVideo makes a PlayVideo that returns normally end with code 0,
        // which fails the check.
        EXPECT_EXIT(
            {
                ZavikBasicRuntime_Graphics(64, 48, false);
                ZavikBasicRuntime_PlayVideo(path.c_str(), true);
                exit(0);
            },
            ::testing::ExitedWithCode(1), "PlayVideo cannot play video '.*noise.png': the file holds no picture that can be decoded");
    }
}

using ParticleDrawingTest = ScreenTest;

// With speed 0 the particle stays where it was emitted, so the square centred on (20, 20) covers
// 17 to 22. (17, 17) is inside it, (24, 24) is outside, and a tolerance of 0 demands exact
// colours.
TEST_F(ParticleDrawingTest, ParticlesAreDrawnAsSquaresInTheDrawColour) {
    ZavikBasicRuntime_Graphics(64, 64, false);
    ZavikBasicRuntime_Cls();
    long long system = ZavikBasicRuntime_CreateParticleSystem(10);
    ZavikBasicRuntime_SetParticleSpeed(system, 0, 0);
    ZavikBasicRuntime_SetParticleSize(system, 2, 2);  // 6 pixels wide
    ZavikBasicRuntime_EmitParticles(system, 1, 20, 20);
    // The colour is set after emission and just before DrawParticles. The squares come out in the
    // colour in force at draw time.
    ZavikBasicRuntime_SetDrawColor(255, 0, 0, 255);
    ZavikBasicRuntime_DrawParticles(system);
    ZavikBasicRuntime_Flip();
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(20, 20), kRed, 0));
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(17, 17), kRed, 0));
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(24, 24), 0x000000, 0));
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(40, 40), 0x000000, 0));
    // Half way through its life a particle is drawn at half strength.
    ZavikBasicRuntime_UpdateParticles(system, 0.5);
    ZavikBasicRuntime_Cls();
    ZavikBasicRuntime_DrawParticles(system);
    ZavikBasicRuntime_Flip();
    // Half of 255 rounds to 0x80 (128) red, and a tolerance of 2 allows for rounding.
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(20, 20), 0x800000, 2));
    ZavikBasicRuntime_FreeParticleSystem(system);
}

// A 4 by 4 image, every pixel 0xFF00FF00 (opaque green in 0xAARRGGBB), is drawn at two particles
// that stay put at (10, 10) and (40, 30).
TEST_F(ParticleDrawingTest, ParticleImageIsDrawnAtEachParticle) {
    ZavikBasicRuntime_Graphics(64, 64, false);
    ZavikBasicRuntime_Cls();
    long long image = ZavikBasicRuntime_CreateImage(4, 4);
    std::vector<long long> pixels(16, 0xFF00FF00LL);
    ZavikBasicRuntime_UpdateImagePixels(image, pixels.data(), 16, "pixels", "test.zb", 1, 1);
    long long system = ZavikBasicRuntime_CreateParticleSystem(10);
    ZavikBasicRuntime_SetParticleImage(system, image);
    ZavikBasicRuntime_SetParticleSpeed(system, 0, 0);
    ZavikBasicRuntime_EmitParticles(system, 1, 10, 10);
    ZavikBasicRuntime_EmitParticles(system, 1, 40, 30);
    ZavikBasicRuntime_DrawParticles(system);
    ZavikBasicRuntime_Flip();
    // The image's hotspot (its top-left corner by default) lies on the particle.
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(11, 11), kGreen, 0));
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(43, 33), kGreen, 0));
    // (9, 9) lies one pixel above and left of the first image, and (25, 25) lies between the two
    // images, so both must stay black.
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(9, 9), 0x000000, 0));
    EXPECT_TRUE(NearColor(ZavikBasicRuntimeTest_FramePixel(25, 25), 0x000000, 0));
    ZavikBasicRuntime_FreeParticleSystem(system);
}

// TearDown of the previous test closed the window and this test never calls Graphics. Creating a
// particle system works without the window, but drawing does not.
TEST_F(ParticleDrawingTest, DrawingNeedsTheWindow) {
    long long system = ZavikBasicRuntime_CreateParticleSystem(10);
    EXPECT_EXIT(ZavikBasicRuntime_DrawParticles(system), ::testing::ExitedWithCode(1),
        "runtime error: DrawParticles needs the graphics window; call Graphics first");
    // The system is freed in the parent, because the failing draw ran in the death test's child.
    ZavikBasicRuntime_FreeParticleSystem(system);
}

}  // namespace
}  // namespace ZavikBasicMediaTests
