// Fonts and text: drawing with each alignment, colour, lines and transforms.
#include "GraphicsTestSupport.h"

using namespace ZavikBasicGraphicsTests;

namespace {

// The font is read from this fixed system path.
const char* const FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Text : public GraphicsTest {
protected:
    void SetUp() override {
        // The skip returns before the base SetUp and the font load. Otherwise every test gets the
        // font at size 20.
        if (access(FontPath, R_OK) != 0) GTEST_SKIP() << "needs " << FontPath << " (fonts-dejavu-core)";
        GraphicsTest::SetUp();
        m_font = ZavikBasicRuntime_LoadFont(FontPath, 20);
    }

    // Draws text alone on a cleared screen and returns its ink.
    Box DrawAlone(double alignX, double alignY, const char* text, int x = 80, int y = 60) {
        // Only alignment is set here. Colour, offset and rotation set earlier in a test carry into
        // each call. Alignment fractions run from 0 (left or top) through 0.5 to 1 (right or
        // bottom).
        ZavikBasicRuntime_Cls();
        ZavikBasicRuntime_SetTextAlign(alignX, alignY);
        ZavikBasicRuntime_DrawText(m_font, x, y, text);
        Present();
        return InkBox();
    }

    // Font handle, 0 until SetUp loads it.
    long long m_font = 0;
};

TEST_F(Text, LeftTopAlignmentStartsAtThePoint) {
    Box box = DrawAlone(0, 0, "Hello");
    ASSERT_FALSE(box.Empty());
    // With alignment (0, 0) at (80, 60), the ink starts a few pixels right of and below the point.
    // The width and height bounds confirm one short line.
    EXPECT_GE(box.Left, 80);
    EXPECT_LE(box.Left, 83);  // the H's side bearing
    EXPECT_GE(box.Top, 60);
    EXPECT_LE(box.Top, 66);   // the cap height sits a little below the ascent
    EXPECT_GT(box.Right - box.Left, 40);
    EXPECT_LT(box.Bottom - box.Top, 20);
}

TEST_F(Text, EachAlignmentPlacesTheTextAroundThePoint) {
    Box left = DrawAlone(0, 0, "Hello");
    Box centre = DrawAlone(0.5, 0.5, "Hello");
    Box right = DrawAlone(1, 1, "Hello");
    // Same ink, moved: by half and by all of the width and the line height.
    EXPECT_EQ(centre.Right - centre.Left, left.Right - left.Left);
    EXPECT_EQ(right.Right - right.Left, left.Right - left.Left);
    EXPECT_LE(right.Right, 80);
    EXPECT_GE(right.Right, 77);
    EXPECT_LE(right.Bottom, 60);
    EXPECT_NEAR((centre.Left + centre.Right) / 2.0, 80, 2.5);
    // shiftX and shiftY are how far right-bottom alignment moved the ink from left-top, that is
    // the ink width and the line height. Centre alignment must move half of each, within a pixel.
    int shiftX = left.Left - right.Left, shiftY = left.Top - right.Top;
    EXPECT_NEAR(left.Left - centre.Left, shiftX / 2.0, 1);
    EXPECT_NEAR(left.Top - centre.Top, shiftY / 2.0, 1);
    EXPECT_GE(shiftY, 20);  // a 20-pixel em: ascent plus descent is a bit more
    EXPECT_LE(shiftY, 26);
}

TEST_F(Text, HorizontalAndVerticalAlignmentAreIndependent) {
    Box leftBottom = DrawAlone(0, 1, "Hello");
    Box rightTop = DrawAlone(1, 0, "Hello");
    EXPECT_GE(leftBottom.Left, 80);
    EXPECT_LE(leftBottom.Bottom, 60);
    EXPECT_LE(rightTop.Right, 80);
    EXPECT_GE(rightTop.Top, 60);
}

TEST_F(Text, TextColourAppliesToTheInk) {
    ZavikBasicRuntime_SetTextColor(255, 0, 0);
    DrawAlone(0, 0, "Hello");
    int red = 0;
    // Every pixel, ink edges included, must have zero green and blue, so the colour reaches the
    // smoothed edges too. More than 40 pixels must be full red.
    for (uint32_t pixel : m_frame) {
        EXPECT_EQ(Green(pixel), 0u);
        EXPECT_EQ(Blue(pixel), 0u);
        red += Red(pixel) == 255;
    }
    EXPECT_GT(red, 40);
}

TEST_F(Text, NewlinesStackLinesAndEachLineIsAligned) {
    Box one = DrawAlone(1, 0, "Wide line");
    Box two = DrawAlone(1, 0, "Wide line\nx");
    // Both draws are right-aligned. The second line keeps the first line's top and right edge,
    // while the bottom grows by more than 15 pixels.
    EXPECT_EQ(two.Top, one.Top);
    EXPECT_GT(two.Bottom, one.Bottom + 15);
    EXPECT_EQ(two.Right, one.Right);  // the short line also ends at the point
    // The short second line's ink lies right of the long line's start.
    ZavikBasicRuntime_Cls();
    // Alignment (1, 0) carries over from DrawAlone, so this lone x also ends at 80. Its ink
    // starting over 30 pixels right of the long line's start shows each line is aligned on its
    // own.
    ZavikBasicRuntime_DrawText(m_font, 80, 60, "x");
    Present();
    Box x = InkBox();
    EXPECT_GT(x.Left, one.Left + 30);
}

TEST_F(Text, DrawOffsetAndRotationMoveText) {
    Box plain = DrawAlone(0, 0, "Hi", 20, 20);
    // The offset moves the ink by exactly 30 and 40. Then, with offset (80, 60) and 90 degrees,
    // text drawn at (0, 0) runs downwards, so its box is taller than wide.
    ZavikBasicRuntime_SetDrawOffset(30, 40);
    Box moved = DrawAlone(0, 0, "Hi", 20, 20);
    EXPECT_EQ(moved.Left, plain.Left + 30);
    EXPECT_EQ(moved.Top, plain.Top + 40);
    ZavikBasicRuntime_SetDrawOffset(80, 60);
    ZavikBasicRuntime_SetDrawRotation(90);
    Box turned = DrawAlone(0, 0, "Hello", 0, 0);  // runs downwards, left of x = 80
    EXPECT_GT(turned.Bottom - turned.Top, turned.Right - turned.Left);
    EXPECT_LE(turned.Right, 80);
    EXPECT_GE(turned.Top, 60);
}

TEST_F(Text, UnicodeAndBrokenUtf8DrawWithoutTrouble) {
    // The last two bytes can never appear in valid UTF-8. Drawing must still produce ink, and
    // empty text must produce none.
    Box box = DrawAlone(0, 0, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xFF\xFE");
    EXPECT_FALSE(box.Empty());
    EXPECT_TRUE(DrawAlone(0, 0, "").Empty());
}

TEST_F(Text, ManyGlyphsAndSizesFitTheAtlas) {
    long long big = ZavikBasicRuntime_LoadFont(FontPath, 300);
    std::string text;
    // Code points 0x20 to 0x24F, minus 0x7F to 0x9F, give 95 + 432 = 527 glyphs. For example, 0xE9
    // becomes 0xC0|0x03 = 0xC3 and 0x80|0x29 = 0xA9. These glyphs are drawn at sizes 300 and 20
    // before a single W must still render.
    for (int codePoint = 0x20; codePoint < 0x250; ++codePoint) {
        if (codePoint >= 0x7F && codePoint < 0xA0) continue;
        char utf8[4];
        if (codePoint < 0x80) {
            utf8[0] = char(codePoint);
            text.append(utf8, 1);
        } else {
            utf8[0] = char(0xC0 | (codePoint >> 6));
            utf8[1] = char(0x80 | (codePoint & 0x3F));
            text.append(utf8, 2);
        }
    }
    ZavikBasicRuntime_SetTextAlign(0, 0);
    ZavikBasicRuntime_DrawText(big, 0, 0, text.c_str());
    ZavikBasicRuntime_DrawText(m_font, 0, 0, text.c_str());
    ZavikBasicRuntime_Cls();
    ZavikBasicRuntime_DrawText(big, 0, -40, "W");  // still right after the atlas started over
    Present();
    EXPECT_GT(CountPixels(Argb(255, 255, 255)), 500);
    ZavikBasicRuntime_FreeFont(big);
}

TEST_F(Text, FontErrorsAreRuntimeErrors) {
    // The threadsafe style re-runs the test binary for each child. Each case must exit with code 1
    // and print the given message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ZavikBasicRuntime_LoadFont("/nonexistent/font.ttf", 12), ::testing::ExitedWithCode(1),
                "runtime error: LoadFont cannot load font '/nonexistent/font.ttf': file not found");
    ScratchFolder folder;
    // A real 2 by 2 PNG file gives a readable file that is not a font.
    const std::string notAFont = folder.WritePng("picture.png", 2, 2, std::vector<uint32_t>(4, 0));
    EXPECT_EXIT(ZavikBasicRuntime_LoadFont(notAFont.c_str(), 12), ::testing::ExitedWithCode(1), "not a TrueType or OpenType font");
    EXPECT_EXIT(ZavikBasicRuntime_LoadFont(FontPath, 0), ::testing::ExitedWithCode(1), "invalid font size 0");
    // FreeFont runs only inside the child process, so the parent's m_font stays loaded.
    EXPECT_EXIT(
        {
            ZavikBasicRuntime_FreeFont(m_font);
            ZavikBasicRuntime_DrawText(m_font, 0, 0, "x");
        },
        ::testing::ExitedWithCode(1), "invalid font reference");
}

}  // namespace
