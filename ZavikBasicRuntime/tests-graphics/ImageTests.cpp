// Images and sprites: loading, drawing plain, scaled, rotated, tinted, blended, in parts and
// as nine-slices, sprite frames and hotspots, and pixel access.
#include "GraphicsTestSupport.h"

#include <limits>

using namespace ZavikBasicGraphicsTests;

namespace {

// Opaque colours that the image tests compare against with exact equality.
constexpr uint32_t Black = Argb(0, 0, 0);
constexpr uint32_t White = Argb(255, 255, 255);
constexpr uint32_t RedColor = Argb(255, 0, 0);
constexpr uint32_t BlueColor = Argb(0, 0, 255);

class Images : public GraphicsTest {
protected:
    // An 8 x 8 picture: left half red, right half blue.
    long long LoadHalves() {
        // The pixels are stored row by row; x < 4 makes columns 0 to 3 red and columns 4 to 7
        // blue.
        std::vector<uint32_t> pixels(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = x < 4 ? RedColor : BlueColor;
        return ZavikBasicRuntime_LoadImage(m_folder.WritePng("halves.png", 8, 8, pixels).c_str());
    }
    // A 4 x 4 white picture.
    long long LoadWhite() {
        return ZavikBasicRuntime_LoadImage(m_folder.WritePng("white.png", 4, 4, std::vector<uint32_t>(16, White)).c_str());
    }

    ScratchFolder m_folder;
};

TEST_F(Images, DrawImageCopiesThePixelsAtItsHotspot) {
    // The 3 x 2 picture holds three primaries, a dark colour, one fully transparent pixel and
    // white at alpha 128.
    const std::vector<uint32_t> pixels = {
        Argb(255, 0, 0), Argb(0, 255, 0), Argb(0, 0, 255),
        Argb(10, 20, 30), Argb(0, 0, 0, 0), Argb(255, 255, 255, 128),
    };
    long long image = ZavikBasicRuntime_LoadImage(m_folder.WritePng("six.png", 3, 2, pixels).c_str());
    EXPECT_EQ(ZavikBasicRuntime_ImageWidth(image), 3);
    EXPECT_EQ(ZavikBasicRuntime_ImageHeight(image), 2);
    ZavikBasicRuntime_SetClsColor(0, 0, 100);
    ZavikBasicRuntime_Cls();
    ZavikBasicRuntime_DrawImage(image, 10, 20);
    ZavikBasicRuntime_SetImageHotspot(image, 2, 1);
    EXPECT_EQ(ZavikBasicRuntime_GetImageHotspotX(image), 2);
    EXPECT_EQ(ZavikBasicRuntime_GetImageHotspotY(image), 1);
    // With hotspot (2, 1), the top-left corner is (52 - 2, 41 - 1) = (50, 40), so both copies can
    // be checked with the same offsets.
    ZavikBasicRuntime_DrawImage(image, 52, 41);  // top-left lands at (50, 40)
    Present();
    for (int origin : {0, 1}) {
        int left = origin == 0 ? 10 : 50, top = origin == 0 ? 20 : 40;
        SCOPED_TRACE(origin);
        EXPECT_EQ(At(left, top), Argb(255, 0, 0));
        EXPECT_EQ(At(left + 1, top), Argb(0, 255, 0));
        EXPECT_EQ(At(left + 2, top), Argb(0, 0, 255));
        EXPECT_EQ(At(left, top + 1), Argb(10, 20, 30));
        EXPECT_EQ(At(left + 1, top + 1), Argb(0, 0, 100));  // transparent
        // Half white over (0, 0, 100) gives red 255 * 128 / 255 = 128, and blue (255 + 100) / 2,
        // about 178.
        EXPECT_TRUE(NearColor(At(left + 2, top + 1), Argb(128, 128, 178), 2));  // half white
        EXPECT_EQ(At(left + 3, top), Argb(0, 0, 100));
    }
}

// The reset closes the fixture's window, so the image is loaded with no window open. It must still
// draw after Graphics: 4 x 4 gives 16 white pixels.
TEST_F(Images, ImagesLoadBeforeTheWindowOpens) {
    ZavikBasicRuntimeTest_ResetGraphics();
    ZavikBasicRuntimeTest_UseHeadlessVideo();
    long long image = LoadWhite();
    ZavikBasicRuntime_Graphics(Width, Height, false);
    ZavikBasicRuntime_DrawImage(image, 0, 0);
    Present();
    EXPECT_EQ(CountPixels(White), 16);
}

TEST_F(Images, ScaleEnlargesAboutTheHotspot) {
    long long image = LoadHalves();
    // Nearest scaling keeps the colours exact, with no blended edge pixels between red and blue.
    ZavikBasicRuntime_SetImageScaleMode(image, SCALE_NEAREST);
    ZavikBasicRuntime_SetImageHotspot(image, 4, 4);
    ZavikBasicRuntime_DrawImageEx(image, 80, 60, 0, 2.5);  // 20 x 20 centred on (80, 60)
    Present();
    Box box = InkBox();
    // 8 * 2.5 = 20 pixels wide. The hotspot (4, 4) scales to (10, 10), so the picture spans 80 -
    // 10 = 70 to 89. The red half is 10 x 20 = 200 pixels.
    EXPECT_EQ(box.Left, 70);
    EXPECT_EQ(box.Top, 50);
    EXPECT_EQ(box.Right, 89);
    EXPECT_EQ(box.Bottom, 69);
    EXPECT_EQ(At(79, 60), RedColor);
    EXPECT_EQ(At(80, 60), BlueColor);
    EXPECT_EQ(CountPixels(RedColor), 200);
}

TEST_F(Images, RotationTurnsClockwiseAboutTheHotspot) {
    long long image = LoadHalves();
    // Hotspot at the top-left corner: a quarter turn puts the picture below and left of it,
    // with its left (red) half on top.
    ZavikBasicRuntime_DrawImageEx(image, 40, 40, 90, 1);
    // Centred hotspot, half a turn: the halves swap sides in place.
    ZavikBasicRuntime_SetImageHotspot(image, 4, 4);
    ZavikBasicRuntime_DrawImageEx(image, 100, 60, 180, 1);
    Present();
    // With the default hotspot (0, 0), a clockwise quarter turn sends source (x, y) to (40 - y, 40
    // + x). The picture then fills x 32 to 39 and y 40 to 47, with red source columns 0 to 3 on
    // rows 40 to 43.
    EXPECT_EQ(At(35, 41), RedColor);
    EXPECT_EQ(At(35, 46), BlueColor);
    EXPECT_EQ(At(41, 41), Black);  // nothing right of the hotspot
    // Half a turn about (100, 60) puts the blue half left of the hotspot and the red half right of
    // it.
    EXPECT_EQ(At(97, 60), BlueColor);
    EXPECT_EQ(At(102, 60), RedColor);
}

// Scale -1 mirrors the picture through the hotspot (100, 60), so blue appears left of x = 100 and
// red right of it.
TEST_F(Images, NegativeScaleMirrorsThroughTheHotspot) {
    long long image = LoadHalves();
    ZavikBasicRuntime_SetImageHotspot(image, 4, 4);
    ZavikBasicRuntime_DrawImageEx(image, 100, 60, 0, -1);
    Present();
    EXPECT_EQ(At(97, 60), BlueColor);
    EXPECT_EQ(At(102, 60), RedColor);
}

TEST_F(Images, ColourModTintsAndFades) {
    long long image = LoadWhite();
    // The colour mod multiplies each channel, so white times (255, 128, 0) is (255, 128, 0). Alpha
    // 64 over black then gives a grey of about 64. The mod in force at the time of each draw is
    // the one applied.
    ZavikBasicRuntime_SetImageColorMod(image, 255, 128, 0, 255);
    ZavikBasicRuntime_DrawImage(image, 0, 0);
    ZavikBasicRuntime_SetImageColorMod(image, 255, 255, 255, 64);
    ZavikBasicRuntime_DrawImage(image, 10, 0);
    Present();
    EXPECT_TRUE(NearColor(At(1, 1), Argb(255, 128, 0), 1));
    EXPECT_TRUE(NearColor(At(11, 1), Argb(64, 64, 64), 2));
}

// The first draw uses the image's normal blending, so opaque grey replaces the background. The
// additive draw gives (50 + 100, 0 + 100, 200 + 100), with blue capped at 255.
TEST_F(Images, AdditiveBlendAddsToWhatIsThere) {
    long long image = ZavikBasicRuntime_LoadImage(m_folder.WritePng("grey.png", 2, 2, std::vector<uint32_t>(4, Argb(100, 100, 100))).c_str());
    ZavikBasicRuntime_SetClsColor(50, 0, 200);
    ZavikBasicRuntime_Cls();
    ZavikBasicRuntime_DrawImage(image, 0, 0);
    ZavikBasicRuntime_SetImageBlendMode(image, BLEND_ADDITIVE);
    ZavikBasicRuntime_DrawImage(image, 10, 0);
    Present();
    EXPECT_EQ(At(0, 0), Argb(100, 100, 100));
    EXPECT_TRUE(NearColor(At(10, 0), Argb(150, 100, 255), 1));
}

// The default mode set before loading becomes the image's blend mode: (50, 0, 0) + (100, 100, 100)
// = (150, 100, 100).
TEST_F(Images, DefaultBlendModeAppliesToImagesLoadedAfterIt) {
    ZavikBasicRuntime_SetDefaultBlendMode(BLEND_ADDITIVE);
    long long image = ZavikBasicRuntime_LoadImage(m_folder.WritePng("grey.png", 2, 2, std::vector<uint32_t>(4, Argb(100, 100, 100))).c_str());
    ZavikBasicRuntime_SetClsColor(50, 0, 0);
    ZavikBasicRuntime_Cls();
    ZavikBasicRuntime_DrawImage(image, 0, 0);
    Present();
    EXPECT_TRUE(NearColor(At(0, 0), Argb(150, 100, 100), 1));
}

TEST_F(Images, DrawImageSubDrawsAPartAtItsTopLeft) {
    std::vector<uint32_t> pixels(16);
    // Pixel i has red i * 10, and i = y * 4 + x. So source (1, 2) is index 9, red 90, and source
    // (2, 3) is index 14, red 140.
    for (int i = 0; i < 16; ++i) pixels[i] = Argb(uint32_t(i * 10), 0, 0);
    long long image = ZavikBasicRuntime_LoadImage(m_folder.WritePng("ramp.png", 4, 4, pixels).c_str());
    ZavikBasicRuntime_SetImageHotspot(image, 3, 3);  // not used by DrawImageSub
    ZavikBasicRuntime_DrawImageSub(image, 20, 20, 1, 2, 2, 2);
    // A part reaching past the picture is cut off where the picture ends.
    ZavikBasicRuntime_DrawImageSub(image, 50, 50, -1, 3, 3, 5);
    Present();
    EXPECT_EQ(At(20, 20), Argb(90, 0, 0));   // source (1, 2)
    EXPECT_EQ(At(21, 20), Argb(100, 0, 0));  // source (2, 2)
    EXPECT_EQ(At(20, 21), Argb(130, 0, 0));  // source (1, 3)
    EXPECT_EQ(At(21, 21), Argb(140, 0, 0));  // source (2, 3)
    EXPECT_EQ(At(22, 20), Black);
    EXPECT_EQ(At(50, 50), Black);            // source (-1, 3): outside
    EXPECT_EQ(At(51, 50), Argb(120, 0, 0));  // source (0, 3)
    EXPECT_EQ(At(52, 50), Argb(130, 0, 0));
    EXPECT_EQ(At(51, 51), Black);
}

// A 10 x 10 picture whose nine cells (margins left 3, right 1, top 4, bottom 2) each have a
// colour of their own: red by column (10, 20, 30), green by row (100, 110, 120).
class NineSlice : public Images {
protected:
    // Column 0 to 2 gives red 10, 20 or 30, and row 0 to 2 gives green 100, 110 or 120, so each
    // cell has a distinct opaque colour.
    static uint32_t CellColor(int column, int row) { return Argb(uint32_t(10 + 10 * column), uint32_t(100 + 10 * row), 0); }
    long long LoadCells() {
        std::vector<uint32_t> pixels(100);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // The left cell is 3 wide, the middle 6 (columns 3 to 8) and the right 1. The top
                // cell is 4 high, the middle 4 and the bottom 2.
                int column = x < 3 ? 0 : x < 9 ? 1 : 2;
                int row = y < 4 ? 0 : y < 8 ? 1 : 2;
                pixels[y * 10 + x] = CellColor(column, row);
            }
        return ZavikBasicRuntime_LoadImage(m_folder.WritePng("cells.png", 10, 10, pixels).c_str());
    }
};

TEST_F(NineSlice, CornersKeepTheirSizeAndTheRestStretches) {
    long long image = LoadCells();
    ZavikBasicRuntime_SetImageScaleMode(image, SCALE_NEAREST);
    // Margins in the catalogue's order: right, bottom, left, top.
    ZavikBasicRuntime_DrawNineSlice(image, 20, 10, 50, 40, 1, 2, 3, 4, false);
    Present();
    Box box = InkBox();
    // Inside the 50 x 40 box at (20, 10), the left margin 3 covers x 20 to 22 and the right margin
    // 1 covers x 69. The top margin 4 covers y 10 to 13 and the bottom margin 2 covers y 48 to 49.
    // The 6-wide middle stretches over x 23 to 68, 46 pixels.
    EXPECT_EQ(box.Left, 20);
    EXPECT_EQ(box.Top, 10);
    EXPECT_EQ(box.Right, 69);
    EXPECT_EQ(box.Bottom, 49);
    // Column edges at x = 23 and 69, row edges at y = 14 and 48.
    const int columnX[3][2] = {{20, 22}, {23, 68}, {69, 69}};
    const int rowY[3][2] = {{10, 13}, {14, 47}, {48, 49}};
    // Each cell is checked at its first and last column and row, so an edge out by one pixel
    // fails.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int x : columnX[column])
                for (int y : rowY[row]) EXPECT_EQ(At(x, y), CellColor(column, row)) << x << "," << y;
}

TEST_F(NineSlice, RepeatTilesTheMiddleAtItsOwnSize) {
    // Middle cell columns 3-8 with a marker in column 3 only.
    std::vector<uint32_t> pixels(100, Argb(0, 0, 80));
    // Only column 3, the first column of the 6-wide middle, is yellow; everything else is dark
    // blue.
    for (int y = 0; y < 10; ++y) pixels[y * 10 + 3] = Argb(255, 255, 0);
    long long image = ZavikBasicRuntime_LoadImage(m_folder.WritePng("marks.png", 10, 10, pixels).c_str());
    ZavikBasicRuntime_DrawNineSlice(image, 0, 0, 40, 20, 1, 2, 3, 4, true);
    Present();
    // The middle spans x = 3 to 38 (36 pixels): the 6-pixel middle repeats six times.
    for (int x = 3; x <= 38; ++x) EXPECT_EQ(At(x, 8) == Argb(255, 255, 0), (x - 3) % 6 == 0) << x;
}

TEST_F(NineSlice, MarginsShrinkWhenTheBoxIsSmallerThanThey) {
    long long image = LoadCells();
    ZavikBasicRuntime_SetImageScaleMode(image, SCALE_NEAREST);
    // The 2 x 3 box is smaller than the margins (3 + 1 across and 4 + 2 down). Ink ending at x = 1
    // and y = 2 shows nothing spills outside the box.
    ZavikBasicRuntime_DrawNineSlice(image, 0, 0, 2, 3, 1, 2, 3, 4, false);
    Present();
    Box box = InkBox();
    EXPECT_EQ(box.Right, 1);
    EXPECT_EQ(box.Bottom, 2);
}

// Sizes and margins as large as an Integer goes: the work stays within what the screen
// shows, and nothing overflows.
TEST_F(NineSlice, HugeSizesAndMarginsStayWithinTheScreen) {
    std::vector<uint32_t> pixels(9, Argb(200, 0, 0));
    // The 3 x 3 picture has a single green middle pixel inside a red border, so margins of 1 leave
    // a 1-pixel middle.
    pixels[4] = Argb(0, 200, 0);
    long long image = ZavikBasicRuntime_LoadImage(m_folder.WritePng("tiny.png", 3, 3, pixels).c_str());
    ZavikBasicRuntime_SetImageScaleMode(image, SCALE_NEAREST);
    const long long huge = std::numeric_limits<long long>::max();
    // TextureDrawCount counts the runtime's texture draws, so the difference around one call
    // bounds the work it did.
    long long before = ZavikBasicRuntimeTest_TextureDrawCount();
    // A 1-pixel middle repeated over the largest box: only the copies on the screen.
    ZavikBasicRuntime_DrawNineSlice(image, -30000, -30000, huge, huge, 1, 1, 1, 1, true);
    long long screenPixels = static_cast<long long>(Width) * Height;
    EXPECT_LE(ZavikBasicRuntimeTest_TextureDrawCount() - before, 2 * screenPixels);
    Present();
    // The screen centre falls inside the repeated middle, so it must be green.
    EXPECT_EQ(At(80, 60), Argb(0, 200, 0));
    // Turned, the screen's corners still bound the work.
    ZavikBasicRuntime_SetDrawOffset(50, 30);
    ZavikBasicRuntime_SetDrawRotation(45);
    before = ZavikBasicRuntimeTest_TextureDrawCount();
    ZavikBasicRuntime_DrawNineSlice(image, -30000, -30000, 60000, 60000, 1, 1, 1, 1, true);
    EXPECT_LE(ZavikBasicRuntimeTest_TextureDrawCount() - before, 4 * screenPixels);
    ZavikBasicRuntime_ResetDrawState();
    // Margins and positions at the ends of the range.
    ZavikBasicRuntime_Cls();
    // The first call shrinks its huge margins to fit the 20 x 20 box. The second starts at the
    // largest position, off the screen. The third starts at the smallest x, and with width huge it
    // ends at min + max = -1, left of the screen. Ink from 10 to 29 shows only the first call
    // reached the screen.
    ZavikBasicRuntime_DrawNineSlice(image, 10, 10, 20, 20, huge, huge, huge, huge, false);
    ZavikBasicRuntime_DrawNineSlice(image, huge, huge, 20, 20, 1, 1, 1, 1, true);
    ZavikBasicRuntime_DrawNineSlice(image, std::numeric_limits<long long>::min(), 0, huge, 20, 1, 1, 1, 1, true);
    Present();
    Box box = InkBox();
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Right, 29);
}

class Sprites : public Images {
protected:
    // A 2 x 2 sheet of 6 x 4 frames, frame k filled with red 50 * (k + 1).
    long long LoadSheet() {
        // The frame index is (y / 4) * 2 + x / 6, so the top row holds frames 0 and 1 and the
        // bottom row frames 2 and 3. Frames get red 50, 100, 150 and 200.
        std::vector<uint32_t> pixels(12 * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) pixels[y * 12 + x] = FrameColor((y / 4) * 2 + x / 6);
        return ZavikBasicRuntime_LoadSprite(m_folder.WritePng("sheet.png", 12, 8, pixels).c_str(), 6, 4);
    }
    static uint32_t FrameColor(int frame) { return Argb(uint32_t(50 * (frame + 1)), 0, 0); }
};

TEST_F(Sprites, FramesCountLeftToRightThenDown) {
    long long sprite = LoadSheet();
    // The frames are 20 pixels apart, so a 6-wide frame never touches the next one.
    for (int frame = 0; frame < 4; ++frame) ZavikBasicRuntime_DrawSprite(sprite, frame, 10 + 20 * frame, 10);
    Present();
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(At(10 + 20 * frame, 10), FrameColor(frame));
        EXPECT_EQ(At(15 + 20 * frame, 13), FrameColor(frame));
        EXPECT_EQ(At(16 + 20 * frame, 10), Black);  // a frame is 6 wide
        EXPECT_EQ(At(10 + 20 * frame, 14), Black);  // and 4 high
    }
}

TEST_F(Sprites, HotspotPlacesTheFrameAndTurnsIt) {
    long long sprite = LoadSheet();
    ZavikBasicRuntime_SetSpriteHotspot(sprite, 3, 2);
    EXPECT_EQ(ZavikBasicRuntime_GetSpriteHotspotX(sprite), 3);
    EXPECT_EQ(ZavikBasicRuntime_GetSpriteHotspotY(sprite), 2);
    ZavikBasicRuntime_DrawSprite(sprite, 3, 50, 50);
    ZavikBasicRuntime_SetSpriteScaleMode(sprite, SCALE_NEAREST);
    ZavikBasicRuntime_DrawSpriteEx(sprite, 1, 100, 60, 90, 2);  // 12 x 8, turned: 8 wide, 12 high
    Present();
    // Hotspot (3, 2) places frame 3's top-left at (47, 48), so it covers x 47 to 52 and y 48 to
    // 51.
    EXPECT_EQ(At(47, 48), FrameColor(3));
    EXPECT_EQ(At(52, 51), FrameColor(3));
    EXPECT_EQ(At(46, 48), Black);
    EXPECT_EQ(At(53, 51), Black);
    // At scale 2, frame 1 is 12 x 8 with the hotspot at (6, 4). A clockwise quarter turn about
    // (100, 60) fills x 96 to 103 and y 54 to 65, 12 * 8 = 96 pixels.
    EXPECT_EQ(CountPixels(FrameColor(1)), 96);
    EXPECT_EQ(At(96, 54), FrameColor(1));
    EXPECT_EQ(At(103, 65), FrameColor(1));
}

TEST_F(Sprites, ColourModAndBlendModeBelongToTheSprite) {
    long long sprite = LoadSheet();
    // Alpha 0 in the colour mod fades the first draw out completely. After that, two additive
    // draws of red 50 add up to 100.
    ZavikBasicRuntime_SetSpriteColorMod(sprite, 255, 255, 255, 0);
    ZavikBasicRuntime_DrawSprite(sprite, 0, 0, 0);
    ZavikBasicRuntime_SetSpriteColorMod(sprite, 255, 255, 255, 255);
    ZavikBasicRuntime_SetSpriteBlendMode(sprite, BLEND_ADDITIVE);
    ZavikBasicRuntime_DrawSprite(sprite, 0, 20, 0);
    ZavikBasicRuntime_DrawSprite(sprite, 0, 20, 0);
    Present();
    EXPECT_EQ(At(1, 1), Black);  // fully faded
    EXPECT_EQ(At(21, 1), Argb(100, 0, 0));
}

TEST_F(Images, PixelsRoundTripThroughAnArray) {
    long long image = ZavikBasicRuntime_CreateImage(3, 2);
    void* array = nullptr;
    long long length = 0;
    // A new 3 x 2 image gives an array of 6 long long values, packed 0xAARRGGBB. The array name,
    // file, line and column are passed for error messages, like the one expected by the
    // pixel-count check in the error test.
    ZavikBasicRuntime_LoadImagePixels(image, &array, &length, "px", "/src/game.zb", 3, 1);
    ASSERT_EQ(length, 6);
    long long* pixels = static_cast<long long*>(array);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pixels[i], 0) << i;  // a new image is transparent

    const long long written[6] = {0xFFFF0000LL, 0xFF00FF00LL, 0xFF0000FFLL, 0x80FFFFFFLL, 0x00000000LL, 0xFF102030LL};
    ZavikBasicRuntime_UpdateImagePixels(image, written, 6, "px", "/src/game.zb", 4, 1);
    ZavikBasicRuntime_LoadImagePixels(image, &array, &length, "px", "/src/game.zb", 5, 1);
    ASSERT_EQ(length, 6);
    pixels = static_cast<long long*>(array);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pixels[i], written[i]) << i;

    ZavikBasicRuntime_DrawImage(image, 10, 10);
    Present();
    // Index 4 is fully transparent, so (11, 11) shows the black screen. Index 5, 0xFF102030, reads
    // back as (0x10, 0x20, 0x30).
    EXPECT_EQ(At(10, 10), Argb(255, 0, 0));
    EXPECT_EQ(At(12, 10), Argb(0, 0, 255));
    EXPECT_EQ(At(11, 11), Black);
    EXPECT_EQ(At(12, 11), Argb(0x10, 0x20, 0x30));

    // A change after the first draw shows in the next one.
    const long long second[6] = {0xFFFFFFFFLL, 0xFFFFFFFFLL, 0xFFFFFFFFLL, 0xFFFFFFFFLL, 0xFFFFFFFFLL, 0xFFFFFFFFLL};
    // The second update must reach the image even after it has been drawn once: 3 x 2 = 6 white
    // pixels.
    ZavikBasicRuntime_UpdateImagePixels(image, second, 6, "px", "/src/game.zb", 6, 1);
    ZavikBasicRuntime_DrawImage(image, 10, 10);
    Present();
    EXPECT_EQ(CountPixels(White), 6);
}

TEST_F(Images, LoadImagePixelsReadsTheFile) {
    // Alpha 7 and alpha 0 must come back unchanged, and the colour under alpha 0 must be kept
    // rather than zeroed.
    const std::vector<uint32_t> file = {Argb(1, 2, 3), Argb(4, 5, 6, 7), Argb(200, 100, 50, 0), Argb(9, 9, 9)};
    long long image = ZavikBasicRuntime_LoadImage(m_folder.WritePng("four.png", 2, 2, file).c_str());
    void* array = nullptr;
    long long length = 0;
    ZavikBasicRuntime_LoadImagePixels(image, &array, &length, "px", "/src/game.zb", 3, 1);
    ASSERT_EQ(length, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<long long*>(array)[i], (long long)file[i]) << i;
}

TEST_F(Images, RelativePathsAreFoundBesideTheExecutable) {
    // The test executable's folder stands in for the folder of a built program.
    char executable[4096] = {};
    // readlink does not add a terminator, hence the zeroed buffer and the size reduced by one;
    // /proc/self/exe makes this Linux-only.
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof executable - 1), 0);
    std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    // The process id in the name keeps concurrent runs from using the same file beside the
    // executable.
    std::string name = "zbrt-beside-" + std::to_string(getpid()) + ".png";
    ScratchFolder scratch;
    std::filesystem::copy_file(scratch.WritePng("x.png", 1, 1, {White}), folder / name);
    long long image = ZavikBasicRuntime_LoadImage(name.c_str());
    // The copy is removed before the check, so a failed check does not leave the file behind.
    std::filesystem::remove(folder / name);
    EXPECT_EQ(ZavikBasicRuntime_ImageWidth(image), 1);
}

using ImageErrors = Images;

// The messages name handle 1. In the threadsafe style, the child run skips the other death
// statements, so that load is the first one in the process.
TEST_F(ImageErrors, BadImagesAndReferencesAreRuntimeErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ZavikBasicRuntime_LoadImage(m_folder.File("missing.png").c_str()), ::testing::ExitedWithCode(1),
                "runtime error: LoadImage cannot load image '.*missing.png': file not found");
    EXPECT_EXIT(ZavikBasicRuntime_DrawImage(99, 0, 0), ::testing::ExitedWithCode(1), "invalid image reference 99");
    EXPECT_EXIT(
        {
            long long sprite = ZavikBasicRuntime_LoadSprite(m_folder.WritePng("s.png", 8, 4, std::vector<uint32_t>(32, White)).c_str(), 4, 4);
            ZavikBasicRuntime_DrawSprite(sprite, 2, 0, 0);
        },
        ::testing::ExitedWithCode(1), "frame 2 of sprite 1 is out of range \\(0 to 1\\)");
    // An 8 x 4 picture cannot hold a 9-wide frame. In the previous statement, 4 x 4 frames give
    // frames 0 and 1, so frame 2 is out of range.
    EXPECT_EXIT(ZavikBasicRuntime_LoadSprite(m_folder.WritePng("t.png", 8, 4, std::vector<uint32_t>(32, White)).c_str(), 9, 4),
                ::testing::ExitedWithCode(1), "frame size 9 x 4 does not fit image");
    auto updateWithTooFewPixels = [] {
        long long image = ZavikBasicRuntime_CreateImage(2, 2);
        const long long pixels[3] = {0, 0, 0};
        ZavikBasicRuntime_UpdateImagePixels(image, pixels, 3, "px", "/src/game.zb", 12, 5);
    };
    // A 2 x 2 image needs 4 pixels. The message starts with the file, line and column that were
    // passed in, and the parentheses are escaped because the expected text is a regular
    // expression.
    EXPECT_EXIT(updateWithTooFewPixels(), ::testing::ExitedWithCode(1), "/src/game.zb:12:5: runtime error: array 'px' holds 3 pixels, but image 1 needs 4 \\(2 x 2\\)");
    EXPECT_EXIT(ZavikBasicRuntime_SetImageScaleMode(LoadWhite(), 5), ::testing::ExitedWithCode(1), "invalid scale mode 5");
}

}  // namespace
