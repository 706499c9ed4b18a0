// Primitives, the draw state and render targets, checked on the pixels of presented frames.
#include "GraphicsTestSupport.h"

#include <limits>

using namespace ZavikBasicGraphicsTests;

namespace {

using Drawing = GraphicsTest;

// The screen is filled white first, so the check proves that Cls overwrote every pixel rather than
// leaving a frame that was already that colour. Blue 300 is expected to read back as 255.
TEST_F(Drawing, ClsFillsTheScreenWithTheClsColour) {
    ZavikBasicRuntime_SetDrawColor(255, 255, 255, 255);
    ZavikBasicRuntime_DrawFilledRect(0, 0, Width, Height);
    ZavikBasicRuntime_SetClsColor(10, 20, 300);  // out of range clamps to 255
    ZavikBasicRuntime_Cls();
    Present();
    EXPECT_EQ(CountPixels(Argb(10, 20, 255)), Width * Height);
}

// With nothing drawn between the two flips, the second read must still show the Cls colour. The
// flip count of 2 means the counter matches this test's own Present calls.
TEST_F(Drawing, TheFrameStaysUntilDrawnOver) {
    ZavikBasicRuntime_SetClsColor(0, 0, 90);
    ZavikBasicRuntime_Cls();
    Present();
    Present();  // nothing drawn: the same frame again
    EXPECT_EQ(CountPixels(Argb(0, 0, 90)), Width * Height);
    EXPECT_EQ(ZavikBasicRuntimeTest_FlipCount(), 2);
}

// A 30 x 5 rectangle at (10, 20) ends at right 10 + 30 - 1 = 39 and bottom 20 + 5 - 1 = 24. The
// count of 150 red pixels rules out doubled or missing edge pixels.
TEST_F(Drawing, FilledRectangleCoversExactlyItsPixels) {
    ZavikBasicRuntime_SetDrawColor(255, 0, 0, 255);
    ZavikBasicRuntime_DrawFilledRect(10, 20, 30, 5);
    Present();
    Box box = InkBox();
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Top, 20);
    EXPECT_EQ(box.Right, 39);
    EXPECT_EQ(box.Bottom, 24);
    EXPECT_EQ(CountPixels(Argb(255, 0, 0)), 30 * 5);
}

// The top and bottom rows of the 20 x 10 outline hold 20 pixels each. Each side column adds 10 - 2
// = 8 more, because the corners already belong to the rows, so the outline has 56 pixels. (15, 15)
// inside must stay black.
TEST_F(Drawing, RectangleOutlineIsTheBorderOfTheBlock) {
    ZavikBasicRuntime_SetDrawColor(0, 255, 0, 255);
    ZavikBasicRuntime_DrawRect(10, 10, 20, 10);
    Present();
    const uint32_t green = Argb(0, 255, 0);
    for (int x = 10; x <= 29; ++x) {
        EXPECT_EQ(At(x, 10), green) << x;
        EXPECT_EQ(At(x, 19), green) << x;
    }
    for (int y = 10; y <= 19; ++y) {
        EXPECT_EQ(At(10, y), green) << y;
        EXPECT_EQ(At(29, y), green) << y;
    }
    EXPECT_EQ(At(15, 15), Argb(0, 0, 0));
    EXPECT_EQ(CountPixels(green), 2 * 20 + 2 * 8);
}

// A zero width and a negative height both count as empty; no pixel may differ from the black
// frame.
TEST_F(Drawing, EmptyRectanglesDrawNothing) {
    ZavikBasicRuntime_DrawRect(10, 10, 0, 10);
    ZavikBasicRuntime_DrawFilledRect(10, 10, 10, -3);
    Present();
    EXPECT_TRUE(InkBox().Empty());
}

// The draw colour is never set, so the lines use the default, white. The diagonal from 5 to 14
// lights 10 pixels and the row from 30 to 60 lights 31, so the total of 41 allows no stray pixels.
TEST_F(Drawing, LinesIncludeBothEnds) {
    ZavikBasicRuntime_DrawLine(5, 5, 14, 14);
    ZavikBasicRuntime_DrawLine(30, 40, 60, 40);
    Present();
    const uint32_t white = Argb(255, 255, 255);
    for (int i = 5; i <= 14; ++i) EXPECT_EQ(At(i, i), white) << i;
    for (int x = 30; x <= 60; ++x) EXPECT_EQ(At(x, 40), white) << x;
    EXPECT_EQ(CountPixels(white), 10 + 31);
}

TEST_F(Drawing, CircleOutlinePassesThroughItsRadius) {
    ZavikBasicRuntime_DrawCircle(80, 60, 30, 0);  // segments chosen by the radius
    Present();
    // The outline should reach the centre plus or minus the radius: x from 80 - 30 = 50 to 110,
    // and y from 30 to 90, within one pixel.
    Box box = InkBox();
    EXPECT_NEAR(box.Left, 50, 1);
    EXPECT_NEAR(box.Right, 110, 1);
    EXPECT_NEAR(box.Top, 30, 1);
    EXPECT_NEAR(box.Bottom, 90, 1);
    EXPECT_EQ(At(80, 60), Argb(0, 0, 0));  // an outline, not a disc
    // Every lit pixel lies on the circle.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (At(x, y) != Argb(0, 0, 0)) {
                // Every non-black pixel must lie within 1.5 pixels of radius 30 from the centre
                // (80, 60).
                double distance = std::hypot(x - 80.0, y - 60.0);
                EXPECT_NEAR(distance, 30.0, 1.5) << x << "," << y;
            }
    EXPECT_GT(CountPixels(Argb(255, 255, 255)), 150);  // closed all round: about 2 pi r
}

TEST_F(Drawing, CircleWithFewSegmentsIsAPolygon) {
    ZavikBasicRuntime_DrawCircle(80, 60, 20, 4);  // a diamond through the four axis points
    Present();
    // With 4 segments, the vertices are (100, 60), (80, 80), (60, 60) and (80, 40). (90, 50) is
    // the midpoint of one edge. (94, 46) lies about 19.8 from the centre, close to the true
    // circle, but |14| + |14| = 28 > 20 puts it outside the diamond.
    const uint32_t white = Argb(255, 255, 255);
    EXPECT_EQ(At(100, 60), white);
    EXPECT_EQ(At(80, 80), white);
    EXPECT_EQ(At(60, 60), white);
    EXPECT_EQ(At(80, 40), white);
    EXPECT_EQ(At(90, 50), white);  // on the edge from (100,60) to (80,40)
    EXPECT_EQ(At(94, 46), Argb(0, 0, 0));  // where a round circle would be
}

// Red at alpha 128 over blue 200 gives red 255 * 128 / 255 = 128 and blue 200 * (1 - 128 / 255),
// about 100. A tolerance of 2 covers rounding.
TEST_F(Drawing, DrawColourAlphaBlendsOverTheScreen) {
    ZavikBasicRuntime_SetClsColor(0, 0, 200);
    ZavikBasicRuntime_Cls();
    ZavikBasicRuntime_SetDrawColor(255, 0, 0, 128);
    ZavikBasicRuntime_DrawFilledRect(0, 0, 10, 10);
    Present();
    EXPECT_TRUE(NearColor(At(5, 5), Argb(128, 0, 100), 2));
}

// The additive mode set here applies to primitives. The first rectangle adds (100, 50, 0) to
// black. Columns 5 to 9 are covered by both rectangles and get it twice, (200, 100, 0), while (2,
// 2) lies only in the first.
TEST_F(Drawing, AdditiveDefaultBlendModeAddsColours) {
    ZavikBasicRuntime_SetDefaultBlendMode(BLEND_ADDITIVE);
    ZavikBasicRuntime_SetDrawColor(100, 50, 0, 255);
    ZavikBasicRuntime_DrawFilledRect(0, 0, 10, 10);
    ZavikBasicRuntime_DrawFilledRect(5, 0, 10, 10);
    Present();
    EXPECT_TRUE(NearColor(At(2, 2), Argb(100, 50, 0), 1));
    EXPECT_TRUE(NearColor(At(7, 2), Argb(200, 100, 0), 1));
}

// The clip (10, 20, 30, 40) is x, y, width and height, so the inclusive edges are 39 and 59. Both
// the full-screen rectangle and the line at y = 30 must stay inside it.
TEST_F(Drawing, ClipRegionLimitsDrawingButNotCls) {
    ZavikBasicRuntime_SetClipRegion(10, 20, 30, 40);
    ZavikBasicRuntime_DrawFilledRect(0, 0, Width, Height);
    ZavikBasicRuntime_DrawLine(0, 30, Width - 1, 30);
    Present();
    Box box = InkBox();
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Top, 20);
    EXPECT_EQ(box.Right, 39);
    EXPECT_EQ(box.Bottom, 59);

    ZavikBasicRuntime_SetClsColor(0, 0, 50);
    ZavikBasicRuntime_Cls();  // the whole screen
    Present();
    EXPECT_EQ(CountPixels(Argb(0, 0, 50)), Width * Height);
}

// A zero-sized clip hides everything rather than counting as no clip. ClearClipRegion brings back
// the whole screen.
TEST_F(Drawing, EmptyClipRegionHidesEverythingUntilCleared) {
    ZavikBasicRuntime_SetClipRegion(10, 10, 0, 0);
    ZavikBasicRuntime_DrawFilledRect(0, 0, Width, Height);
    Present();
    EXPECT_TRUE(InkBox().Empty());

    ZavikBasicRuntime_ClearClipRegion();
    ZavikBasicRuntime_DrawFilledRect(0, 0, Width, Height);
    Present();
    EXPECT_EQ(CountPixels(Argb(255, 255, 255)), Width * Height);
}

// The offset (50, 40) is added to every point. The rectangle from 0 to 9 lands at 50 to 59, and
// the line from (-50, -40) to (-41, -40) lands at (0, 0) to (9, 0). (49, 40) just left of the
// rectangle stays black.
TEST_F(Drawing, DrawOffsetMovesEveryPrimitive) {
    ZavikBasicRuntime_SetDrawOffset(50, 40);
    ZavikBasicRuntime_DrawFilledRect(0, 0, 10, 10);
    ZavikBasicRuntime_DrawLine(-50, -40, -41, -40);
    Present();
    EXPECT_EQ(At(50, 40), Argb(255, 255, 255));
    EXPECT_EQ(At(59, 49), Argb(255, 255, 255));
    EXPECT_EQ(At(49, 40), Argb(0, 0, 0));
    EXPECT_EQ(At(0, 0), Argb(255, 255, 255));
    EXPECT_EQ(At(9, 0), Argb(255, 255, 255));
}

// Points anywhere in the Integer range: the visible part is drawn at once, the rest of a
// line billions of pixels long is not walked.
TEST_F(Drawing, LinesFromFarAwayDrawTheirVisiblePart) {
    // -far is the smallest long long plus one, so negating it does not overflow. The calls must
    // finish quickly, with no overflow in clipping or rotation.
    const long long far = std::numeric_limits<long long>::max();
    ZavikBasicRuntime_DrawLine(-far, 30, far, 30);
    ZavikBasicRuntime_DrawLine(-(1LL << 40), -(1LL << 40), 1LL << 40, 1LL << 40);
    ZavikBasicRuntime_DrawLine(std::numeric_limits<long long>::min(), 0, 0, std::numeric_limits<long long>::min());
    ZavikBasicRuntime_SetDrawRotation(30);
    ZavikBasicRuntime_DrawRect(-far, -far, far, far);
    ZavikBasicRuntime_ResetDrawState();
    Present();
    // The horizontal line covers the whole row at y = 30. The diagonal from -2^40 to 2^40 passes
    // through (0, 0), (50, 50) and (100, 100). (20, 90) lies on neither line, so nothing stray was
    // drawn there.
    for (int x : {0, 5, 80, Width - 1}) EXPECT_EQ(At(x, 30), Argb(255, 255, 255)) << x;
    for (int d : {0, 50, 100}) EXPECT_EQ(At(d, d), Argb(255, 255, 255)) << d;
    EXPECT_EQ(At(20, 90), Argb(0, 0, 0));
}

TEST_F(Drawing, DrawRotationTurnsClockwiseAboutTheOffset) {
    ZavikBasicRuntime_SetDrawOffset(80, 60);
    ZavikBasicRuntime_SetDrawRotation(90);
    // (x, y) lands at (80 - y, 60 + x): a 20 x 4 bar along x becomes a 4 x 20 bar going down.
    ZavikBasicRuntime_DrawFilledRect(0, 0, 20, 4);
    Present();
    // The turned bar should cover x from 76 to 79 and y from 60 to 79. Its 20 * 4 = 80 pixels are
    // allowed 12 either way, for how the edges of a turned shape are rasterised.
    Box box = InkBox();
    EXPECT_NEAR(box.Left, 76, 1);
    EXPECT_NEAR(box.Right, 79, 1);
    EXPECT_NEAR(box.Top, 60, 1);
    EXPECT_NEAR(box.Bottom, 79, 1);
    EXPECT_NEAR(CountPixels(Argb(255, 255, 255)), 80, 12);
}

// After the pop, the colour is red again and the offset and clip are gone. If the clip (0, 0, 1,
// 1) had stayed, only (0, 0) could be lit, and the offset would have moved the rectangle off (3,
// 3).
TEST_F(Drawing, PushAndPopRestoreTheDrawState) {
    ZavikBasicRuntime_SetDrawColor(255, 0, 0, 255);
    ZavikBasicRuntime_PushDrawState();
    ZavikBasicRuntime_SetDrawColor(0, 255, 0, 255);
    ZavikBasicRuntime_SetDrawOffset(100, 100);
    ZavikBasicRuntime_SetClipRegion(0, 0, 1, 1);
    ZavikBasicRuntime_PopDrawState();
    ZavikBasicRuntime_DrawFilledRect(0, 0, 4, 4);
    Present();
    EXPECT_EQ(At(3, 3), Argb(255, 0, 0));

    ZavikBasicRuntime_SetDrawOffset(10, 10);
    ZavikBasicRuntime_SetDrawColor(0, 0, 255, 255);
    // The reset is checked by the white pixel at (1, 1): with the earlier offset still set it
    // would be at (11, 11), in blue.
    ZavikBasicRuntime_ResetDrawState();  // white, no offset, no clip
    ZavikBasicRuntime_DrawFilledRect(0, 0, 2, 2);
    Present();
    EXPECT_EQ(At(1, 1), Argb(255, 255, 255));
}

// The 20 x 10 buffer gets green only in its left 10 columns. DrawBuffer copies all 10 x 10 = 100
// green pixels. DrawBufferSub takes source x 5 to 14, whose green columns 5 to 9 give 5 x 10 = 50
// more, so the total is 150.
TEST_F(Drawing, BufferIsARenderTargetDrawnLikeAnImage) {
    long long buffer = ZavikBasicRuntime_CreateBuffer(20, 10);
    ZavikBasicRuntime_SetBufferTarget(buffer);
    ZavikBasicRuntime_SetDrawColor(0, 255, 0, 255);
    ZavikBasicRuntime_DrawFilledRect(0, 0, 10, 10);  // the right half stays transparent
    ZavikBasicRuntime_ClearBufferTarget();
    ZavikBasicRuntime_SetClsColor(50, 50, 50);
    ZavikBasicRuntime_Cls();
    ZavikBasicRuntime_DrawBuffer(buffer, 30, 40);
    ZavikBasicRuntime_DrawBufferSub(buffer, 100, 100, 5, 0, 10, 10);
    Present();
    EXPECT_EQ(At(30, 40), Argb(0, 255, 0));
    EXPECT_EQ(At(39, 49), Argb(0, 255, 0));
    EXPECT_EQ(At(40, 45), Argb(50, 50, 50));  // transparent part
    EXPECT_EQ(At(29, 40), Argb(50, 50, 50));
    // The sub-rectangle: source columns 5-9 green, 10-14 transparent.
    EXPECT_EQ(At(100, 100), Argb(0, 255, 0));
    EXPECT_EQ(At(104, 109), Argb(0, 255, 0));
    EXPECT_EQ(At(105, 100), Argb(50, 50, 50));
    EXPECT_EQ(CountPixels(Argb(0, 255, 0)), 100 + 50);
}

// Cls on a buffer target leaves it transparent, so the white fill disappears instead of turning
// into the Cls colour. The 5 x 5 clip then limits the red fill to 25 pixels.
TEST_F(Drawing, ClsOfABufferMakesItTransparentAndClipAppliesToIt) {
    long long buffer = ZavikBasicRuntime_CreateBuffer(10, 10);
    ZavikBasicRuntime_SetBufferTarget(buffer);
    ZavikBasicRuntime_DrawFilledRect(0, 0, 10, 10);
    ZavikBasicRuntime_Cls();
    ZavikBasicRuntime_SetClipRegion(0, 0, 5, 5);
    ZavikBasicRuntime_SetDrawColor(255, 0, 0, 255);
    ZavikBasicRuntime_DrawFilledRect(0, 0, 10, 10);
    ZavikBasicRuntime_ClearClipRegion();
    ZavikBasicRuntime_ClearBufferTarget();
    ZavikBasicRuntime_DrawBuffer(buffer, 0, 0);
    Present();
    EXPECT_EQ(CountPixels(Argb(255, 0, 0)), 25);
    EXPECT_EQ(CountPixels(Argb(255, 255, 255)), 0);
}

// Freeing the buffer that is the current target sends later drawing to the screen: a 3 x 3 white
// block, 9 pixels.
TEST_F(Drawing, FreeingTheTargetBufferSendsDrawingBackToTheScreen) {
    long long buffer = ZavikBasicRuntime_CreateBuffer(10, 10);
    ZavikBasicRuntime_SetBufferTarget(buffer);
    ZavikBasicRuntime_FreeBuffer(buffer);
    ZavikBasicRuntime_DrawFilledRect(0, 0, 3, 3);
    Present();
    EXPECT_EQ(CountPixels(Argb(255, 255, 255)), 9);
}

// The second Graphics call resizes the screen to 64 x 32, so the frame is read here at that size;
// Present works only at the fixture's 160 x 120. The rectangle at (60, 30) is cut to the screen:
// index 31 * 64 + 63 is its last lit pixel, and (59, 29) just outside it stays black.
TEST_F(Drawing, ScreenSizeAndSecondGraphicsCall) {
    EXPECT_EQ(ZavikBasicRuntime_ScreenWidth(), Width);
    EXPECT_EQ(ZavikBasicRuntime_ScreenHeight(), Height);
    ZavikBasicRuntime_Graphics(64, 32, false);
    EXPECT_EQ(ZavikBasicRuntime_ScreenWidth(), 64);
    EXPECT_EQ(ZavikBasicRuntime_ScreenHeight(), 32);
    ZavikBasicRuntime_DrawFilledRect(60, 30, 10, 10);
    ZavikBasicRuntime_Flip();
    std::vector<uint32_t> frame(64 * 32);
    ASSERT_TRUE(ZavikBasicRuntimeTest_ReadFrame(frame.data(), 64, 32));
    EXPECT_EQ(frame[31 * 64 + 63], Argb(255, 255, 255));
    EXPECT_EQ(frame[29 * 64 + 59], Argb(0, 0, 0));
}

using DrawingErrors = GraphicsTest;

// The threadsafe style runs each EXPECT_EXIT in a new run of the test binary. Each statement must
// exit with code 1 and print text matching the given regular expression.
TEST_F(DrawingErrors, MisuseEndsTheProgramWithARuntimeError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ZavikBasicRuntime_PopDrawState(), ::testing::ExitedWithCode(1), "runtime error: PopDrawState without a matching PushDrawState");
    EXPECT_EXIT(ZavikBasicRuntime_SetBufferTarget(12345), ::testing::ExitedWithCode(1), "runtime error: invalid buffer reference 12345");
    EXPECT_EXIT(ZavikBasicRuntime_SetDefaultBlendMode(7), ::testing::ExitedWithCode(1), "invalid blend mode 7");
    EXPECT_EXIT(ZavikBasicRuntime_CreateBuffer(0, 10), ::testing::ExitedWithCode(1), "invalid buffer size 0 x 10");
    // A freed handle stays invalid; the runtime does not treat it as a live buffer.
    EXPECT_EXIT(
        {
            long long buffer = ZavikBasicRuntime_CreateBuffer(4, 4);
            ZavikBasicRuntime_FreeBuffer(buffer);
            ZavikBasicRuntime_DrawBuffer(buffer, 0, 0);  // a stale handle
        },
        ::testing::ExitedWithCode(1), "invalid buffer reference");
}

// A plain TEST without the fixture, so after the reset no window is open and the screen width
// reads 0.
TEST(DrawingWithoutWindow, DrawingBeforeGraphicsIsARuntimeError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ZavikBasicRuntimeTest_ResetGraphics();
    EXPECT_EQ(ZavikBasicRuntime_ScreenWidth(), 0);
    EXPECT_EXIT(ZavikBasicRuntime_Cls(), ::testing::ExitedWithCode(1), "runtime error: Cls needs the graphics window; call Graphics first");
    EXPECT_EXIT(ZavikBasicRuntime_Flip(), ::testing::ExitedWithCode(1), "Flip needs the graphics window");
}

}  // namespace
