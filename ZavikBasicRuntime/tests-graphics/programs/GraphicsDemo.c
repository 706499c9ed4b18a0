/* A small game written the way compiled ZavikBasic programs call the runtime: a walking
 * character (a sprite sheet) moved with the arrow keys, WASD or a controller, or sent to
 * a mouse click; a panel drawn as a nine-slice; a starfield kept in a buffer; text with the
 * frame rate. Escape or closing the window ends it.
 *
 *   runtime_graphics_demo [frames]   (stops by itself after that many frames when given)
 *
 * The sprite sheet walker.png is looked up beside the executable (the build copies it). */

#include "ZavikBasicRuntime.h"

#include <stdlib.h>

/* The font is loaded once at 18 points in ZavikBasicProgram_Main and used for every line of text. */
static const char* const FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/* Screen size in pixels, and the number of stars DrawStarfield scatters into its buffer. */
enum { ScreenW = 640, ScreenH = 360, Stars = 120 };

/* Handles returned by the runtime's load and create calls, kept for the whole run. */
static long long font, walker, panel, starfield, shipImage;
/* The walker starts at (320, 200). A targetX below zero means there is no click target, and
   targetY is only read while targetX is zero or more. */
static double x = 320, y = 200, targetX = -1, targetY = -1;
/* frame counts drawn frames and drives both the ship's angle and the optional frame limit.
   walkFrame is the sprite-sheet cell, 0 to 3. */
static long long frame, walkFrame;
/* Seconds spent moving; it only grows while the walker moves, so the walk cycle resumes where it
   stopped. */
static double walkTime;

/* A 9 x 9 panel picture: a 3-pixel frame around a dark middle, for DrawNineSlice. */
static long long MakePanel(void)
{
    long long image = ZavikBasicRuntime_CreateImage(9, 9);
    /* 81 entries, one per pixel of the 9 x 9 picture, row by row (index py * 9 + px). */
    long long pixels[81];
    for (int py = 0; py < 9; ++py)
        for (int px = 0; px < 9; ++px)
        {
            /* edge is true within three pixels of any side and rim only on the outermost ring, so
               only the 3 x 3 centre (px and py in 3..5) gets the middle colour. That 3-pixel
               border matches the 3,3,3,3 insets passed to DrawNineSlice. */
            int edge = px < 3 || py < 3 || px > 5 || py > 5;
            int rim = px == 0 || py == 0 || px == 8 || py == 8;
            pixels[py * 9 + px] = rim ? 0xFFE0C060LL : edge ? 0xFF806020LL : 0xC0202040LL;
        }
    ZavikBasicRuntime_UpdateImagePixels(image, pixels, 81, "pixels%", "demo.zb", 20, 5);
    return image;
}

/* A small ship drawn pixel by pixel through LoadImagePixels and UpdateImagePixels. */
static long long MakeShip(void)
{
    long long image = ZavikBasicRuntime_CreateImage(16, 16);
    void* array = NULL;
    long long length = 0;
    /* Fills array and length with the new image's pixels, so the loop below edits only the ship's
       pixels and leaves the rest as they were. */
    ZavikBasicRuntime_LoadImagePixels(image, &array, &length, "ship%", "demo.zb", 30, 5);
    long long* pixels = (long long*)array;
    for (int py = 0; py < 16; ++py)
        for (int px = 0; px < 16; ++px)
        {
            /* Distance from the centre line between columns 7 and 8: px 7 and 8 give 0, while px 0
               and 15 give 7. */
            int dx = px < 8 ? 7 - px : px - 8;
            /* The shape widens by one column on each side every two rows. Rows 2 and 3 are 2
               pixels wide, and row 15 allows dx up to 6, which is 14 pixels. Rows below 12 get the
               second colour. */
            if (py >= 2 && dx <= (py - 2) / 2)
                pixels[py * 16 + px] = py > 12 ? 0xFFFF6020LL : 0xFFC0C8D0LL;
        }
    ZavikBasicRuntime_UpdateImagePixels(image, pixels, length, "ship%", "demo.zb", 38, 5);
    /* The hotspot is the centre of the 16 x 16 image. */
    ZavikBasicRuntime_SetImageHotspot(image, 8, 8);
    return image;
}

static void DrawStarfield(void)
{
    /* The stars are drawn once into an off-screen buffer, so the loop only has to draw that buffer
       each frame. */
    starfield = ZavikBasicRuntime_CreateBuffer(ScreenW, ScreenH);
    /* Drawing goes into the buffer until ClearBufferTarget. Without that call, the whole game
       would keep drawing into the starfield. */
    ZavikBasicRuntime_SetBufferTarget(starfield);
    /* The fixed seed gives the same stars on every run. */
    ZavikBasicRuntime_SeedRnd(7);
    for (int i = 0; i < Stars; ++i)
    {
        long long brightness = ZavikBasicRuntime_Rand(80, 255);
        /* Equal red and green with full blue gives each star the same tint at a different
           brightness. */
        ZavikBasicRuntime_SetDrawColor((double)brightness, (double)brightness, 255, 255);
        long long sx = ZavikBasicRuntime_Rand(0, ScreenW - 1), sy = ZavikBasicRuntime_Rand(0, ScreenH - 1);
        /* Every third star (i % 3 == 0) is a two-pixel line from sx to sx + 1. The others are a
           line of zero length. */
        ZavikBasicRuntime_DrawLine(sx, sy, sx + (i % 3 == 0), sy);
    }
    ZavikBasicRuntime_ClearBufferTarget();
}

static int ZavikBasicProgram_Main(long long maxFrames)
{
    ZavikBasicRuntime_Initialize();
    ZavikBasicRuntime_SetAppTitle("ZavikBasic graphics demo");
    ZavikBasicRuntime_Graphics(ScreenW, ScreenH, false);
    /* MaxFps is set to 60. */
    ZavikBasicRuntime_MaxFps(60);
    ZavikBasicRuntime_SetClsColor(16, 20, 40);
    font = ZavikBasicRuntime_LoadFont(FontPath, 18);
    walker = ZavikBasicRuntime_LoadSprite("walker.png", 24, 32);
    /* In a 24 x 32 cell, (12, 31) is the bottom-middle pixel, so (x, y) is where the walker's feet
       stand. */
    ZavikBasicRuntime_SetSpriteHotspot(walker, 12, 31);
    ZavikBasicRuntime_SetSpriteScaleMode(walker, SCALE_NEAREST);
    panel = MakePanel();
    ZavikBasicRuntime_SetImageScaleMode(panel, SCALE_NEAREST);
    shipImage = MakeShip();
    DrawStarfield();

    /* When maxFrames is 0, only Escape ends the loop. Otherwise the loop stops after that many
       frames. */
    while (maxFrames == 0 || frame < maxFrames)
    {
        if (ZavikBasicRuntime_KeyHit(KEY_ESC))
            break;
        /* dt is the frame time in seconds. Scaling movement by it keeps the speed the same at any
           frame rate. */
        double dt = ZavikBasicRuntime_FrameDelta();
        double dx = 0, dy = 0;
        /* Opposite keys cancel: holding left and right together leaves dx at 0. */
        if (ZavikBasicRuntime_KeyDown(KEY_LEFT) || ZavikBasicRuntime_KeyDown(KEY_A)) dx -= 1;
        if (ZavikBasicRuntime_KeyDown(KEY_RIGHT) || ZavikBasicRuntime_KeyDown(KEY_D)) dx += 1;
        if (ZavikBasicRuntime_KeyDown(KEY_UP) || ZavikBasicRuntime_KeyDown(KEY_W)) dy -= 1;
        if (ZavikBasicRuntime_KeyDown(KEY_DOWN) || ZavikBasicRuntime_KeyDown(KEY_S)) dy += 1;
        if (ZavikBasicRuntime_JoyConnected(0))
        {
            /* The stick axes add to the key directions rather than replacing them. */
            dx += ZavikBasicRuntime_JoyAxis(0, JOY_AXIS_LEFT_X);
            dy += ZavikBasicRuntime_JoyAxis(0, JOY_AXIS_LEFT_Y);
        }
        if (ZavikBasicRuntime_MouseHit(1))
        {
            targetX = (double)ZavikBasicRuntime_MouseX();
            targetY = (double)ZavikBasicRuntime_MouseY();
        }
        /* Any key or stick input drops the click target. Otherwise the walker heads for the target
           along a unit vector. For example, a target 30 right and 40 down gives a distance of 50
           and a direction of (0.6, 0.8). Anything closer than 3 pixels counts as arrived, since
           one step is about 2.7 pixels at 60 fps. */
        if (dx != 0 || dy != 0)
            targetX = -1;
        else if (targetX >= 0)
        {
            double tx = targetX - x, ty = targetY - y, distance = ZavikBasicRuntime_Sqrt(tx * tx + ty * ty);
            if (distance < 3)
                targetX = -1;
            else
                dx = tx / distance, dy = ty / distance;
        }
        /* The speed is 160 pixels a second, so at dt = 1/60 one step is about 2.67 pixels. */
        x += dx * 160 * dt;
        y += dy * 160 * dt;
        /* x is held to 12..628 and y to 100..356. */
        x = ZavikBasicRuntime_Max(12, ZavikBasicRuntime_Min(ScreenW - 12, x));
        y = ZavikBasicRuntime_Max(100, ZavikBasicRuntime_Min(ScreenH - 4, y));
        if (dx != 0 || dy != 0)
        {
            walkTime += dt;
            /* Eight cells a second, cycling through 0..3. For example, walkTime 0.6 gives (long
               long)4.8 = 4, and 4 % 4 = 0. When standing still, the last cell stays. */
            walkFrame = (long long)(walkTime * 8) % 4;
        }

        /* Things are drawn back to front: clear, stars, the ground strip (y 320 to 360), ship,
           walker, target marker, panel, then text. */
        ZavikBasicRuntime_Cls();
        ZavikBasicRuntime_DrawBuffer(starfield, 0, 0);
        ZavikBasicRuntime_SetDrawColor(60, 160, 80, 255);
        ZavikBasicRuntime_DrawFilledRect(0, ScreenH - 40, ScreenW, 40);
        /* A ship circling the middle of the screen, turning as it goes. */
        double angle = (double)frame * 2;
        /* Push and Pop keep this offset, rotation and colour from reaching the walker and text
           drawn afterwards. The angle grows by 2 each frame. */
        ZavikBasicRuntime_PushDrawState();
        ZavikBasicRuntime_SetDrawOffset(ScreenW / 2, 150);
        ZavikBasicRuntime_SetDrawRotation(angle);
        /* The ship is drawn 120 to the right of the offset origin (320, 150) and turned with the
           rotation, on the ring of radius 120 drawn next. */
        ZavikBasicRuntime_DrawImageEx(shipImage, 120, 0, 90, 2);
        ZavikBasicRuntime_SetDrawColor(255, 255, 255, 60);
        ZavikBasicRuntime_DrawCircle(0, 0, 120, 0);
        ZavikBasicRuntime_PopDrawState();

        ZavikBasicRuntime_DrawSpriteEx(walker, walkFrame, (long long)x, (long long)y, 0, 2);
        if (targetX >= 0)
        {
            ZavikBasicRuntime_SetDrawColor(255, 220, 0, 255);
            ZavikBasicRuntime_DrawCircle((long long)targetX, (long long)targetY, 6, 0);
        }

        /* The 9 x 9 panel is stretched to 300 x 64, with its 3-pixel border kept by the insets. */
        ZavikBasicRuntime_DrawNineSlice(panel, 8, 8, 300, 64, 3, 3, 3, 3, false);
        ZavikBasicRuntime_SetTextAlign(0, 0);
        ZavikBasicRuntime_SetTextColor(255, 240, 200);
        ZavikBasicRuntime_DrawText(font, 20, 16, "Arrows / WASD / click to walk");
        ZavikBasicRuntime_SetTextColor(160, 220, 255);
        /* Coordinates are cut to whole numbers before Str, so no fractions are shown. */
        ZavikBasicRuntime_DrawText(font, 20, 40,
            ZavikBasicRuntime_Concat("x ", ZavikBasicRuntime_Concat(ZavikBasicRuntime_Str((double)(long long)x),
                ZavikBasicRuntime_Concat("  y ", ZavikBasicRuntime_Str((double)(long long)y)))));
        ZavikBasicRuntime_SetTextAlign(1, 1);
        ZavikBasicRuntime_SetTextColor(255, 255, 255);
        /* A dt of zero gives 0 fps instead of a division by zero. */
        double fps = dt > 0 ? 1.0 / dt : 0;
        ZavikBasicRuntime_DrawText(font, ScreenW - 10, ScreenH - 10,
            ZavikBasicRuntime_Concat(ZavikBasicRuntime_Str((double)ZavikBasicRuntime_Round(fps)), " fps"));
        ZavikBasicRuntime_Flip();
        ++frame;
    }
    ZavikBasicRuntime_Finalize();
    return 0;
}

int main(int argc, char** argv)
{
    /* The first argument is the frame limit. Without it, or when atoll reads no number, the limit
       is 0 and the demo runs until Escape. */
    int exitCode = ZavikBasicProgram_Main(argc > 1 ? atoll(argv[1]) : 0);
    ZavikBasicRuntime_Exit(exitCode);
    return exitCode;
}
