#include "MediaTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace ZavikBasicMediaTests {
namespace {

std::string& DiskAudioFile() {
    static std::string path;
    return path;
}

pid_t g_owner;

void RemoveDiskAudioFile() {
    // A child that a death test forks must not take the parent's file away.
    if (getpid() == g_owner) std::remove(DiskAudioFile().c_str());
}

}  // namespace

void UseHeadlessDrivers() {
    // Runs before any test, so the runtime starts SDL with these drivers.
    DiskAudioFile() = (std::filesystem::temp_directory_path() / ("zbrt-media-audio-" + std::to_string(getpid()) + ".raw")).string();
    g_owner = getpid();
    std::atexit(RemoveDiskAudioFile);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", DiskAudioFile().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace ZavikBasicMediaTests

int main(int argc, char** argv) {
    ZavikBasicMediaTests::UseHeadlessDrivers();
    // The runtime runs threads of its own (sound, music): a death test must start a fresh
    // process rather than fork a copy without them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
