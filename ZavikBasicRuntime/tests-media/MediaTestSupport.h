#pragma once
// The runtime as the media tests see it: its header, the test-only functions of the media,
// particle and physics parts, and analysis of mixed sound.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GraphicsTestHooks.h"

extern "C" {
#include "ZavikBasicRuntime.h"

// Sound: the test pulls the mix itself while the device is held silent.
void ZavikBasicRuntimeTest_BeginManualAudio(void);
void ZavikBasicRuntimeTest_EndManualAudio(void);
void ZavikBasicRuntimeTest_MixAudio(float* output, int frameCount);
int ZavikBasicRuntimeTest_AudioRate(void);
bool ZavikBasicRuntimeTest_AudioDeviceOpen(void);
void ZavikBasicRuntimeTest_ResetAudio(void);
const float* ZavikBasicRuntimeTest_SoundSamples(long long sound, long long* frameCount, int* channels, int* rate);
// Video: pictures the latest PlayVideo showed.
long long ZavikBasicRuntimeTest_VideoPicturesShown(void);
// Particles: one particle's state (false for an index beyond the count).
bool ZavikBasicRuntimeTest_GetParticle(long long system, long long index, double* x, double* y, double* velocityX, double* velocityY);
}

namespace ZavikBasicMediaTests {

// Interleaved stereo frames of the mix.
struct Mix {
    std::vector<float> samples;
    size_t Frames() const { return samples.size() / 2; }
    float Left(size_t frame) const { return samples[frame * 2]; }
    float Right(size_t frame) const { return samples[frame * 2 + 1]; }
};

// The next seconds of the mix.
inline Mix MixSeconds(double seconds) {
    int rate = ZavikBasicRuntimeTest_AudioRate();
    Mix mix;
    auto frames = static_cast<size_t>(std::lround(seconds * rate));
    mix.samples.resize(frames * 2);
    constexpr size_t kBlock = 1024;
    for (size_t done = 0; done < frames; done += kBlock) {
        size_t count = std::min(kBlock, frames - done);
        ZavikBasicRuntimeTest_MixAudio(mix.samples.data() + done * 2, static_cast<int>(count));
    }
    return mix;
}

constexpr float kSilence = 1e-4f;

// The peak level of one channel (0 left, 1 right, -1 both) over frames [from, to).
inline float Peak(const Mix& mix, int channel = -1, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0;
    to = std::min(to, mix.Frames());
    for (size_t i = from; i < to; ++i) {
        if (channel != 1) peak = std::max(peak, std::fabs(mix.Left(i)));
        if (channel != 0) peak = std::max(peak, std::fabs(mix.Right(i)));
    }
    return peak;
}

// How many seconds from the start of the mix until the last audible frame.
inline double AudibleSeconds(const Mix& mix) {
    size_t last = 0;
    for (size_t i = 0; i < mix.Frames(); ++i)
        if (std::fabs(mix.Left(i)) > kSilence || std::fabs(mix.Right(i)) > kSilence) last = i + 1;
    return static_cast<double>(last) / ZavikBasicRuntimeTest_AudioRate();
}

// Makes SDL headless for every test of the executable: sound goes to a file, video nowhere.
void UseHeadlessDrivers();

}  // namespace ZavikBasicMediaTests
