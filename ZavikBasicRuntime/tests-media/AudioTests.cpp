// Sound effects and background music, heard through the mixer's output.

#include "MediaFixtures.h"
#include "MediaTestSupport.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace ZavikBasicMediaTests {
namespace {

// The tests mix audio by hand instead of through a device. SetUp turns manual mixing on, and
// TearDown calls ResetAudio before EndManualAudio, so sounds and music left playing by one test
// are not heard in the next.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { ZavikBasicRuntimeTest_BeginManualAudio(); }
    void TearDown() override {
        ZavikBasicRuntimeTest_ResetAudio();
        ZavikBasicRuntimeTest_EndManualAudio();
    }

    // A loaded half-second tone.
    long long LoadTone(const Tone& tone = Tone{}) {
        // Each call writes a new numbered file (tone0.wav, tone1.wav, ...) in the test's temporary
        // folder. MusicTest's Song shares the counter, so names never clash.
        std::string path = m_folder.File("tone" + std::to_string(m_files++) + ".wav");
        WriteWav(path, tone);
        long long sound = ZavikBasicRuntime_LoadSfx(path.c_str());
        // EXPECT rather than ASSERT, because the helper returns a value. A failed load is reported
        // and the handle is still returned.
        EXPECT_GT(sound, 0) << path;
        return sound;
    }

    TempFolder m_folder;
    int m_files = 0;
};

// The default Tone is half a second at peak 0.5, per these checks. Mixed for one second, it is
// heard on both channels for 0.5 s, then silence.
TEST_F(AudioTest, PlayedSoundIsHeardForItsDurationThenSilence) {
    long long sound = LoadTone();
    ZavikBasicRuntime_PlaySfx(sound);
    Mix mix = MixSeconds(1.0);
    EXPECT_NEAR(Peak(mix, 0), 0.5, 0.02);
    EXPECT_NEAR(Peak(mix, 1), 0.5, 0.02);
    EXPECT_NEAR(AudibleSeconds(mix), 0.5, 0.01);
}

TEST_F(AudioTest, NothingIsHeardBeforePlaySfx) {
    LoadTone();
    EXPECT_LT(Peak(MixSeconds(0.2)), kSilence);
}

// A 44.1 kHz stereo sound of 0.3 s must still last 0.3 s in the mix.
TEST_F(AudioTest, StereoAndOtherRatesKeepTheirDuration) {
    Tone tone;
    tone.rate = 44100;
    tone.channels = 2;
    tone.seconds = 0.3;
    long long sound = LoadTone(tone);
    ZavikBasicRuntime_PlaySfx(sound);
    Mix mix = MixSeconds(0.6);
    EXPECT_NEAR(AudibleSeconds(mix), 0.3, 0.01);
    EXPECT_NEAR(Peak(mix), 0.5, 0.02);
}

// Rates 1 and 100 with 6000 frames make 6000 s and 60 s tones. A frequency of 0.3 stays below half
// of either rate. Every decoded sample must match ToneSample within 1e-3, which is far above
// 16-bit rounding (about 1.5e-5).
TEST_F(AudioTest, VeryLowRatesDecodeEveryFrame) {
    // Far fewer frames a second than one decoding chunk holds.
    for (int rate : {1, 100}) {
        SCOPED_TRACE(rate);
        Tone tone;
        tone.rate = rate;
        tone.frequency = 0.3;
        tone.seconds = 6000.0 / rate;
        long long sound = LoadTone(tone);
        long long frames = 0;
        int channels = 0, soundRate = 0;
        // Returns the decoded float samples and reports their frame count, channel count and rate.
        const float* samples = ZavikBasicRuntimeTest_SoundSamples(sound, &frames, &channels, &soundRate);
        ASSERT_NE(samples, nullptr);
        ASSERT_EQ(frames, 6000);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(soundRate, rate);
        int wrong = 0;
        for (long long i = 0; i < frames; ++i)
            if (std::fabs(samples[i] - ToneSample(tone, i)) > 1e-3) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

// Skipped when neither Vorbis encoder exists. The looser limits (0.1 on the peak, 0.03 s on the
// length) leave room for lossy encoding.
TEST_F(AudioTest, OggVorbisLoadsAndPlays) {
    Tone tone;
    tone.rate = 44100;
    tone.seconds = 0.4;
    std::string path = m_folder.File("tone.ogg");
    if (!WriteOggVorbis(path, tone)) GTEST_SKIP() << "no Vorbis encoder to make the file";
    long long sound = ZavikBasicRuntime_LoadSfx(path.c_str());
    ASSERT_GT(sound, 0);
    ZavikBasicRuntime_PlaySfx(sound);
    Mix mix = MixSeconds(0.8);
    EXPECT_NEAR(Peak(mix), 0.5, 0.1);
    EXPECT_NEAR(AudibleSeconds(mix), 0.4, 0.03);
}

// A load failure is a runtime error that ends the process with exit code 1 and a message.
// EXPECT_EXIT runs each call in a child process. A null path is reported as '' with file not
// found.
TEST_F(AudioTest, UnloadableFilesAreRuntimeErrors) {
    std::string text = m_folder.File("notes.txt");
    std::ofstream(text) << "not a sound at all, just some words";
    EXPECT_EXIT(ZavikBasicRuntime_LoadSfx(text.c_str()), ::testing::ExitedWithCode(1),
        "runtime error: LoadSfx cannot load sound '.*notes.txt': ");
    EXPECT_EXIT(ZavikBasicRuntime_LoadSfx(m_folder.File("missing.wav").c_str()), ::testing::ExitedWithCode(1),
        "LoadSfx cannot load sound '.*missing.wav': file not found");
    EXPECT_EXIT(ZavikBasicRuntime_LoadSfx(nullptr), ::testing::ExitedWithCode(1), "LoadSfx cannot load sound '': file not found");
}

// Each PlaySfx starts a fresh pass, because the half-second sound has ended within each 0.6 s mix.
// Volume 0.5 halves the 0.5 peak to 0.25.
TEST_F(AudioTest, VolumeScalesTheLevelAndZeroIsSilent) {
    long long sound = LoadTone();
    ZavikBasicRuntime_SetSfxVolume(sound, 0.0f);
    ZavikBasicRuntime_PlaySfx(sound);
    EXPECT_LT(Peak(MixSeconds(0.6)), kSilence);

    ZavikBasicRuntime_SetSfxVolume(sound, 0.5f);
    ZavikBasicRuntime_PlaySfx(sound);
    EXPECT_NEAR(Peak(MixSeconds(0.6)), 0.25, 0.01);

    // Out of range values are held to 0 to 1.
    ZavikBasicRuntime_SetSfxVolume(sound, 7.0f);
    ZavikBasicRuntime_PlaySfx(sound);
    EXPECT_NEAR(Peak(MixSeconds(0.6)), 0.5, 0.02);
    ZavikBasicRuntime_SetSfxVolume(sound, -3.0f);
    ZavikBasicRuntime_PlaySfx(sound);
    EXPECT_LT(Peak(MixSeconds(0.6)), kSilence);
}

TEST_F(AudioTest, HardPanSilencesTheOtherSide) {
    long long sound = LoadTone();
    struct Case {
        float pan;
        float left;
        float right;
    };
    // Pan -1 is left only and 1 is right only. At 0 both sides are at full level, not split. At
    // 0.5 the left side is halved to 0.25 and the right side stays at 0.5.
    for (Case c : { Case{ -1.0f, 0.5f, 0.0f }, Case{ 1.0f, 0.0f, 0.5f }, Case{ 0.0f, 0.5f, 0.5f }, Case{ 0.5f, 0.25f, 0.5f } }) {
        SCOPED_TRACE(c.pan);
        ZavikBasicRuntime_SetSfxPan(sound, c.pan);
        ZavikBasicRuntime_PlaySfx(sound);
        Mix mix = MixSeconds(0.6);
        EXPECT_NEAR(Peak(mix, 0), c.left, 0.02);
        EXPECT_NEAR(Peak(mix, 1), c.right, 0.02);
    }
}

TEST_F(AudioTest, PauseHoldsThePlaceAndResumeGoesOn) {
    long long sound = LoadTone();
    ZavikBasicRuntime_PlaySfx(sound);
    // Playing for 0.2 s, then pausing for 0.5 s of silence, leaves 0.3 s to play after ResumeSfx.
    EXPECT_GT(Peak(MixSeconds(0.2)), 0.4);
    ZavikBasicRuntime_PauseSfx(sound);
    EXPECT_LT(Peak(MixSeconds(0.5)), kSilence);
    ZavikBasicRuntime_ResumeSfx(sound);
    // 0.3 s of the half second were left.
    Mix rest = MixSeconds(0.6);
    EXPECT_NEAR(AudibleSeconds(rest), 0.3, 0.01);
}

TEST_F(AudioTest, StopSilencesAndPlayStartsOver) {
    long long sound = LoadTone();
    ZavikBasicRuntime_PlaySfx(sound);
    MixSeconds(0.2);
    ZavikBasicRuntime_StopSfx(sound);
    EXPECT_LT(Peak(MixSeconds(0.3)), kSilence);
    ZavikBasicRuntime_ResumeSfx(sound);  // nothing to resume after a stop
    EXPECT_LT(Peak(MixSeconds(0.1)), kSilence);
    // After a stop, PlaySfx starts from the beginning, so the full 0.5 s is heard.
    ZavikBasicRuntime_PlaySfx(sound);
    EXPECT_NEAR(AudibleSeconds(MixSeconds(1.0)), 0.5, 0.01);
}

TEST_F(AudioTest, PlayingAgainRestartsTheSound) {
    long long sound = LoadTone();
    ZavikBasicRuntime_PlaySfx(sound);
    MixSeconds(0.3);
    // Playing again at 0.3 s restarts the sound, so 0.5 s is heard afterwards rather than the 0.2
    // s that was left.
    ZavikBasicRuntime_PlaySfx(sound);
    EXPECT_NEAR(AudibleSeconds(MixSeconds(1.0)), 0.5, 0.01);
}

TEST_F(AudioTest, LoopRepeatsUntilTurnedOffThenTheCurrentPassEnds) {
    long long sound = LoadTone();
    ZavikBasicRuntime_LoopSfx(sound, true);  // starts it
    Mix looping = MixSeconds(1.7);
    // At the mixer's 48000 frames a second, Frames() - 2400 is 1.65 s into the 1.7 s mix, which is
    // still inside a looped pass.
    EXPECT_GT(Peak(looping, -1, looping.Frames() - 2400), 0.4);  // still sounding at 1.65 s
    ZavikBasicRuntime_LoopSfx(sound, false);
    // 1.7 s is 0.2 s into the fourth pass: 0.3 s remain.
    EXPECT_NEAR(AudibleSeconds(MixSeconds(1.0)), 0.3, 0.01);
    // A loop flag set before PlaySfx holds for it too; StopSfx ends a loop.
    ZavikBasicRuntime_LoopSfx(sound, true);
    ZavikBasicRuntime_StopSfx(sound);
    EXPECT_LT(Peak(MixSeconds(0.2)), kSilence);
    // Frames from 48000 onward lie past the first second, so a peak there shows the loop flag set
    // before PlaySfx kept the sound repeating.
    ZavikBasicRuntime_PlaySfx(sound);
    EXPECT_GT(Peak(MixSeconds(1.2), -1, 48000), 0.4);
}

TEST_F(AudioTest, SpeedChangesTheDuration) {
    long long sound = LoadTone();
    struct Case {
        double speed;
        double seconds;
    };
    // Speed 2 halves the 0.5 s to 0.25 s, and speed 0.5 doubles it to 1.0 s. Speed 1000 lasts 0.5
    // / 64 s rather than 0.5 / 1000 s, so the speed takes effect no higher than 64.
    for (Case c : { Case{ 2.0, 0.25 }, Case{ 0.5, 1.0 }, Case{ 1.0, 0.5 }, Case{ 1000.0, 0.5 / 64 } }) {
        SCOPED_TRACE(c.speed);
        ZavikBasicRuntime_SetSfxSpeed(sound, c.speed);
        ZavikBasicRuntime_PlaySfx(sound);
        EXPECT_NEAR(AudibleSeconds(MixSeconds(1.5)), c.seconds, 0.01);
    }
}

TEST_F(AudioTest, SoundsMixTogether) {
    long long first = LoadTone();
    Tone shorter;
    shorter.seconds = 0.25;
    long long second = LoadTone(shorter);
    // The 0.5 s tone is panned left and the 0.25 s tone right. At 48000 frames a second, 12000
    // frames is 0.25 s: the right side is silent from 12100, while the left still sounds up to
    // 23900.
    ZavikBasicRuntime_SetSfxPan(first, -1.0f);
    ZavikBasicRuntime_SetSfxPan(second, 1.0f);
    ZavikBasicRuntime_PlaySfx(first);
    ZavikBasicRuntime_PlaySfx(second);
    Mix mix = MixSeconds(0.6);
    EXPECT_GT(Peak(mix, 0, 0, 12000), 0.4);
    EXPECT_GT(Peak(mix, 1, 0, 11000), 0.4);
    EXPECT_LT(Peak(mix, 1, 12100), kSilence);
    EXPECT_GT(Peak(mix, 0, 12100, 23900), 0.4);
}

TEST_F(AudioTest, FreedSoundStopsAndItsHandleIsGone) {
    long long sound = LoadTone();
    ZavikBasicRuntime_LoopSfx(sound, true);
    MixSeconds(0.1);
    // Freeing a looping sound silences it. FreeSfx(0) is not an error. The next load gets a
    // different handle, and using the freed one is a runtime error.
    ZavikBasicRuntime_FreeSfx(sound);
    EXPECT_LT(Peak(MixSeconds(0.2)), kSilence);
    ZavikBasicRuntime_FreeSfx(0);  // freeing nothing is fine
    long long next = LoadTone();
    EXPECT_NE(next, sound);
    EXPECT_EXIT(ZavikBasicRuntime_PlaySfx(sound), ::testing::ExitedWithCode(1), "invalid sound reference [0-9]+");
}

TEST_F(AudioTest, HandlesThatNameNoSoundAreRuntimeErrors) {
    // Zero, an unknown 42 and a negative handle are all rejected with the handle in the message.
    EXPECT_EXIT(ZavikBasicRuntime_PlaySfx(0), ::testing::ExitedWithCode(1), "runtime error: invalid sound reference 0");
    EXPECT_EXIT(ZavikBasicRuntime_SetSfxVolume(42, 1.0f), ::testing::ExitedWithCode(1), "invalid sound reference 42");
    EXPECT_EXIT(ZavikBasicRuntime_FreeSfx(-1), ::testing::ExitedWithCode(1), "invalid sound reference -1");
}

// Songs are 44.1 kHz with amplitude 0.4, so the music level can be told apart from the effects'
// 0.5.
class MusicTest : public AudioTest {
protected:
    std::string Song(double seconds, int channels = 2) {
        Tone tone;
        tone.rate = 44100;
        tone.channels = channels;
        tone.seconds = seconds;
        tone.amplitude = 0.4;
        std::string path = m_folder.File("song" + std::to_string(m_files++) + ".wav");
        WriteWav(path, tone);
        return path;
    }
};

TEST_F(MusicTest, PlaysOnceToItsEnd) {
    ZavikBasicRuntime_PlayBGM(Song(0.5).c_str(), false);
    Mix mix = MixSeconds(1.0);
    EXPECT_NEAR(Peak(mix), 0.4, 0.02);
    EXPECT_NEAR(AudibleSeconds(mix), 0.5, 0.01);
}

TEST_F(MusicTest, LoopFlagRepeatsTheSong) {
    // A 0.3 s mono song with the loop flag fills all 1.5 s of the mix.
    ZavikBasicRuntime_PlayBGM(Song(0.3, 1).c_str(), true);
    Mix mix = MixSeconds(1.5);
    EXPECT_NEAR(AudibleSeconds(mix), 1.5, 0.01);
    // Mono music sounds on both sides.
    EXPECT_NEAR(Peak(mix, 0), 0.4, 0.02);
    EXPECT_NEAR(Peak(mix, 1), 0.4, 0.02);
}

TEST_F(MusicTest, VolumeAndStop) {
    ZavikBasicRuntime_PlayBGM(Song(2.0).c_str(), true);
    // Volume acts on music that is already playing: 0.5 times amplitude 0.4 gives a peak of 0.2.
    ZavikBasicRuntime_SetBgmVolume(0.5f);
    EXPECT_NEAR(Peak(MixSeconds(0.3)), 0.2, 0.01);
    ZavikBasicRuntime_SetBgmVolume(0.0f);
    EXPECT_LT(Peak(MixSeconds(0.3)), kSilence);
    ZavikBasicRuntime_SetBgmVolume(1.0f);
    EXPECT_GT(Peak(MixSeconds(0.3)), 0.35);
    ZavikBasicRuntime_StopBGM();
    EXPECT_LT(Peak(MixSeconds(0.3)), kSilence);
    ZavikBasicRuntime_StopBGM();  // twice is fine
}

TEST_F(MusicTest, NewSongReplacesTheOldOne) {
    ZavikBasicRuntime_PlayBGM(Song(5.0).c_str(), true);
    MixSeconds(0.2);
    // The new song replaces the looping 5 s one, so only its 0.25 s is heard.
    ZavikBasicRuntime_PlayBGM(Song(0.25, 1).c_str(), false);
    EXPECT_NEAR(AudibleSeconds(MixSeconds(1.0)), 0.25, 0.01);
}

TEST_F(MusicTest, MusicAndSoundEffectsMix) {
    ZavikBasicRuntime_PlayBGM(Song(1.0).c_str(), false);
    Tone tone;
    tone.frequency = 1000;
    long long sound = LoadTone(tone);
    ZavikBasicRuntime_PlaySfx(sound);
    Mix mix = MixSeconds(1.2);
    // The effect and the music add while both play, in the first 24000 frames (0.5 s). After the
    // effect ends, only the music's 0.4 remains, until 1.0 s.
    EXPECT_GT(Peak(mix, -1, 0, 24000), 0.6);
    EXPECT_NEAR(Peak(mix, -1, 24500, 47500), 0.4, 0.02);
    EXPECT_NEAR(AudibleSeconds(mix), 1.0, 0.01);
}

TEST_F(MusicTest, MixingMoreThanTheMusicBufferHoldsDoesNotStall) {
    ZavikBasicRuntime_PlayBGM(Song(3.0).c_str(), false);
    std::vector<float> block(2 * 60000);
    // One request for 60000 stereo frames (1.25 s) into 2 * 60000 interleaved floats. The music
    // must be heard in it and must keep going afterwards.
    ZavikBasicRuntimeTest_MixAudio(block.data(), 60000);
    EXPECT_GT(Peak(Mix{ block }), 0.35);
    EXPECT_GT(Peak(MixSeconds(0.5)), 0.35);
}

TEST_F(MusicTest, UnplayableSongIsARuntimeError) {
    std::string missing = m_folder.File("missing.ogg");
    EXPECT_EXIT(ZavikBasicRuntime_PlayBGM(missing.c_str(), true), ::testing::ExitedWithCode(1),
        "runtime error: PlayBGM cannot play '.*missing.ogg': file not found");
}

// The real device path: SDL's disk driver writes what it is given to a file in real time.
TEST(AudioDeviceTest, PlayedSoundReachesTheDevice) {
    // Needs the environment to select SDL's disk driver and to name its output file in
    // SDL_DISKAUDIOFILE.
    ASSERT_TRUE(ZavikBasicRuntimeTest_AudioDeviceOpen());
    const char* output = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(output, nullptr);
    TempFolder folder;
    std::string path = folder.File("tone.wav");
    Tone tone;
    tone.seconds = 0.3;
    WriteWav(path, tone);
    long long sound = ZavikBasicRuntime_LoadSfx(path.c_str());
    ASSERT_GT(sound, 0);
    ZavikBasicRuntime_PlaySfx(sound);
    float peak = 0;
    // The device writes in real time, so the file is polled up to 40 times at 50 ms intervals (2 s
    // in all). It is re-read as floats each time, and polling stops once the peak reaches 0.4.
    for (int attempt = 0; attempt < 40 && peak < 0.4f; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(output, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto* samples = reinterpret_cast<const float*>(bytes.data());
        for (size_t i = 0; i < bytes.size() / sizeof(float); ++i) peak = std::max(peak, std::fabs(samples[i]));
    }
    EXPECT_NEAR(peak, 0.5f, 0.02f);
}

}  // namespace
}  // namespace ZavikBasicMediaTests
