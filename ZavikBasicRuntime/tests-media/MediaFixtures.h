#pragma once
// Sound and video files made at test time with FFmpeg's libraries, and the helpers the
// media tests share.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ZavikBasicMediaTests {

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A sine tone of the given frequency and amplitude (0 to 1) on every channel.
struct Tone {
    int rate = 22050;
    int channels = 1;
    double seconds = 0.5;
    double frequency = 440.0;
    double amplitude = 0.5;
};

// The tone's value at one frame (-amplitude to amplitude).
double ToneSample(const Tone& tone, long long frame);
// 16-bit PCM WAV.
void WriteWav(const std::string& path, const Tone& tone);
// Ogg Vorbis; returns false when no Vorbis encoder is available.
bool WriteOggVorbis(const std::string& path, const Tone& tone);

// A video whose pictures are each filled with one colour (0xRRGGBB), at the given rate;
// with sound, a tone runs along for the video's length.
struct VideoSpec {
    int width = 64;
    int height = 48;
    int framesPerSecond = 20;
    std::vector<uint32_t> colors;
    bool withSound = false;
};
// Returns an empty string on success, else what failed.
std::string WriteVideo(const std::string& path, const VideoSpec& spec);

}  // namespace ZavikBasicMediaTests
