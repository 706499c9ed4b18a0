/*
 * Provides the shared Google Test fixture and helpers for the graphics tests. SetUp resets the
 * runtime, picks headless video, turns on frame capture and opens a 160 x 120 window. Each Present
 * flips the frame and copies the captured pixels into m_frame. At, InkBox and CountPixels read
 * only that copy, so they need a Present first; before one, m_frame is empty and At throws.
 * Colours are packed as 0xAARRGGBB by Argb and unpacked by the channel helpers. ScratchFolder
 * writes PNG files with stb_image_write into a temporary folder that it deletes, and the Inject
 * functions build SDL events and pass them to the runtime's injection hook.
 */
#pragma once
// Shared fixture of the graphics and input tests: a headless window whose frames are read
// back after Flip, scratch image files, and SDL events to inject.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <stb_image_write.h>
#include <unistd.h>

extern "C" {
#include "ZavikBasicRuntime.h"
#include "GraphicsTestHooks.h"
}

namespace ZavikBasicGraphicsTests {

// Alpha defaults to 255, so an opaque colour needs only three arguments; for example, Argb(10, 20,
// 255) is 0xFF0A14FF. The channels are not masked, so each one must be 0 to 255 or it spills into
// the channel above.
constexpr uint32_t Argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return (a << 24) | (r << 16) | (g << 8) | b; }
constexpr uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
constexpr uint32_t Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
constexpr uint32_t Blue(uint32_t pixel) { return pixel & 0xFF; }
constexpr uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// Eight upper-case hex digits with leading zeros, used only in failure messages; 16 bytes leaves
// room for the terminator.
inline std::string Hex(uint32_t pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", pixel);
    return text;
}

// Every channel within tolerance of the expected colour.
inline ::testing::AssertionResult NearColor(uint32_t actual, uint32_t expected, int tolerance) {
    // The four shifts cover blue, green, red and alpha, so alpha must also be within the
    // tolerance; the first channel outside it ends the check with a message showing both colours.
    for (int shift = 0; shift < 32; shift += 8) {
        int difference = int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF);
        if (difference < -tolerance || difference > tolerance)
            return ::testing::AssertionFailure() << Hex(actual) << " is not within " << tolerance << " of " << Hex(expected);
    }
    return ::testing::AssertionSuccess();
}

// A folder for image files, removed afterwards.
class ScratchFolder {
public:
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the pattern; the folder is created before the constructor returns, and any failure throws
    // instead of leaving an unusable path.
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbrt-graphics-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = buffer.data();
    }
    // The error_code overload keeps the destructor from throwing when the folder is already gone
    // or cannot be removed.
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    // A copy would remove the same folder a second time when it is destroyed, so copying is
    // disabled.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes a PNG from 0xAARRGGBB pixels, row by row; returns its path.
    std::string WritePng(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels) const {
        // stb_image_write takes bytes in R, G, B, A order, so each packed pixel is split into its
        // channels. pixels must hold width * height entries, row by row, to match the row stride
        // of width * 4 bytes.
        std::vector<unsigned char> rgba;
        for (uint32_t pixel : pixels) {
            rgba.push_back((unsigned char)Red(pixel));
            rgba.push_back((unsigned char)Green(pixel));
            rgba.push_back((unsigned char)Blue(pixel));
            rgba.push_back((unsigned char)Alpha(pixel));
        }
        // Any existing file with the same name is overwritten, so helpers that reuse a name
        // rewrite the same file.
        std::string path = (m_path / name).string();
        if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) throw std::runtime_error("cannot write " + path);
        return path;
    }

    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A headless window of Width x Height; Frame() reads what the last Flip presented.
class GraphicsTest : public ::testing::Test {
protected:
    static constexpr int Width = 160;
    static constexpr int Height = 120;

    // The reset comes first so that the headless choice and frame capture apply to the window that
    // Graphics opens next; the window's size is what Present, At and InkBox assume.
    void SetUp() override {
        ZavikBasicRuntimeTest_ResetGraphics();
        ZavikBasicRuntimeTest_UseHeadlessVideo();
        ZavikBasicRuntimeTest_SetFrameCapture(true);
        ZavikBasicRuntime_Graphics(Width, Height, false);
    }
    // Resetting again here means the next test, including those that run without a window, starts
    // with no graphics state left over.
    void TearDown() override { ZavikBasicRuntimeTest_ResetGraphics(); }

    // Presents the frame and reads it back.
    void Present() {
        ZavikBasicRuntime_Flip();
        // The buffer is refilled with zeros before each read. ASSERT_TRUE inside this void helper
        // returns only from Present, so a failed read leaves zeros and the calling test goes on to
        // its own checks.
        m_frame.assign(std::size_t(Width) * Height, 0);
        ASSERT_TRUE(ZavikBasicRuntimeTest_ReadFrame(m_frame.data(), Width, Height));
    }
    // at() checks bounds, so a coordinate off the 160 x 120 frame throws instead of reading
    // another row's pixel.
    uint32_t At(int x, int y) const { return m_frame.at(std::size_t(y) * Width + std::size_t(x)); }

    // The smallest rectangle holding every pixel that differs from the background.
    struct Box {
        // The start values lie outside the frame, so the first ink pixel sets all four edges; if
        // no pixel differs, Right stays -1 and Empty is true.
        int Left = Width, Top = Height, Right = -1, Bottom = -1;  // Right and Bottom inclusive
        bool Empty() const { return Right < 0; }
    };
    // The background defaults to opaque black, which is what the tests expect an undrawn frame to
    // contain.
    Box InkBox(uint32_t background = Argb(0, 0, 0)) const {
        Box box;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (At(x, y) != background) {
                    box.Left = std::min(box.Left, x);
                    box.Right = std::max(box.Right, x);
                    box.Top = std::min(box.Top, y);
                    box.Bottom = std::max(box.Bottom, y);
                }
        return box;
    }
    // The comparison is exact, alpha included, so colours from blending need NearColor instead.
    int CountPixels(uint32_t color) const {
        int count = 0;
        for (uint32_t pixel : m_frame) count += pixel == color;
        return count;
    }

    std::vector<uint32_t> m_frame;
};

// Events as the system would send them.
inline void InjectKey(SDL_Scancode scancode, bool down, bool repeat = false) {
    // Value-initialising the event zeroes the fields not set below, such as the timestamp, window
    // id and modifiers.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    // The key code is taken from the scancode through SDL's current keyboard mapping, the way the
    // system fills both fields.
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    ZavikBasicRuntimeTest_InjectEvent(&event);
}

inline void InjectMouseMove(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    ZavikBasicRuntimeTest_InjectEvent(&event);
}

inline void InjectMouseButton(Uint8 button, bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each injected press counts as a single click.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    ZavikBasicRuntimeTest_InjectEvent(&event);
}

inline void InjectText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL_strlcpy truncates text that is too long for the event's fixed text array and always
    // NUL-terminates it.
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    ZavikBasicRuntimeTest_InjectEvent(&event);
}

}  // namespace ZavikBasicGraphicsTests
