// A whole program (start, physics, particles, sound, end) run as a child process.

#include "MediaFixtures.h"
#include "MediaTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

namespace ZavikBasicMediaTests {
namespace {

TEST(MediaProgramTest, RunsAndEndsCleanlyWithMusicPlaying) {
    TempFolder folder;
    std::string sound = folder.File("thud.wav");
    Tone tone;
    tone.seconds = 0.2;
    WriteWav(sound, tone);
    // The audio device plays nowhere; the program must still end at once with code 0.
    std::string command = "SDL_AUDIODRIVER=dummy '" ZB_MEDIA_PROGRAM "' '" + sound + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1024];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(output,
        "crate y 384\n"
        "landed 1\n"
        "pairs 1\n"
        "other 1\n"
        "sparks 40\n"
        "sparks later 0\n"
        "playing\n");
}

// With the system's own choice of audio driver (no sound card on a build machine), the
// sound libraries must not talk on standard error.
TEST(MediaProgramTest, NoSoundDeviceIsSilentOnStandardError) {
    TempFolder folder;
    std::string sound = folder.File("thud.wav");
    WriteWav(sound, Tone{});
    std::string errors = folder.File("errors.txt");
    std::string command = "env -u SDL_AUDIODRIVER '" ZB_MEDIA_PROGRAM "' '" + sound + "' >/dev/null 2>'" + errors + "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace ZavikBasicMediaTests
