/* Test hooks of the runtime's graphics and input parts. Not part of the runtime header that
 * programs include: only the runtime's own tests and benchmarks use these, and only the
 * testing library (built with ZAVIKBASIC_RUNTIME_TEST_HOOKS) holds them. */
#ifndef ZAVIKBASIC_GRAPHICS_TEST_HOOKS_H
#define ZAVIKBASIC_GRAPHICS_TEST_HOOKS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

/* From the next Graphics on: SDL's offscreen video driver (no display needed), the software
 * renderer and no vsync. */
void ZavikBasicRuntimeTest_UseHeadlessVideo(void);

/* Closes the window and releases every buffer, image, sprite, font and controller, and
 * forgets the draw and input state, as at the program's start. */
void ZavikBasicRuntimeTest_ResetGraphics(void);

/* While on, each Flip keeps a copy of the frame that it presents. */
void ZavikBasicRuntimeTest_SetFrameCapture(bool enabled);

/* The frame that the last Flip presented (with capture on): width * height pixels,
 * 0xAARRGGBB, row by row. False when no frame was captured or the size differs. */
bool ZavikBasicRuntimeTest_ReadFrame(unsigned int* pixels, int width, int height);

/* One pixel of the last captured frame, 0xAARRGGBB; 0 outside it or without a frame. */
unsigned int ZavikBasicRuntimeTest_FramePixel(int x, int y);

/* How many pictures (image, sprite, buffer and text parts) have been drawn so far. */
long long ZavikBasicRuntimeTest_TextureDrawCount(void);

/* How many frames Flip has presented since the window opened. */
long long ZavikBasicRuntimeTest_FlipCount(void);

/* Queues an SDL event as if the system had sent it and handles every pending event at once
 * (a window close ends the program). */
void ZavikBasicRuntimeTest_InjectEvent(const union SDL_Event* event);

/* Handles pending events now (for example after changing a virtual controller). */
void ZavikBasicRuntimeTest_PumpEvents(void);

#ifdef __cplusplus
}
#endif

#endif
