/* The test hooks declared in GraphicsTestHooks.h: headless video, frame read-back and event
 * injection. */

#include "GraphicsTestHooks.h"

void ZavikBasicRuntimeTest_UseHeadlessVideo(void)
{
    zbrtGraphics.headless = true;
}

void ZavikBasicRuntimeTest_ResetGraphics(void)
{
    zbrt_GraphicsShutdown();
}

void ZavikBasicRuntimeTest_SetFrameCapture(bool enabled)
{
    zbrtGraphics.captureFrames = enabled;
}

bool ZavikBasicRuntimeTest_ReadFrame(unsigned int* pixels, int width, int height)
{
    if (zbrtGraphics.capturedPixels == NULL || width != zbrtGraphics.capturedWidth || height != zbrtGraphics.capturedHeight)
        return false;
    memcpy(pixels, zbrtGraphics.capturedPixels, (size_t)width * (size_t)height * sizeof(Uint32));
    return true;
}

unsigned int ZavikBasicRuntimeTest_FramePixel(int x, int y)
{
    if (zbrtGraphics.capturedPixels == NULL || x < 0 || y < 0 || x >= zbrtGraphics.capturedWidth || y >= zbrtGraphics.capturedHeight)
        return 0;
    return zbrtGraphics.capturedPixels[(size_t)y * (size_t)zbrtGraphics.capturedWidth + (size_t)x];
}

long long ZavikBasicRuntimeTest_TextureDrawCount(void)
{
    return zbrtGraphics.textureDraws;
}

long long ZavikBasicRuntimeTest_FlipCount(void)
{
    return zbrtGraphics.flipCount;
}

void ZavikBasicRuntimeTest_InjectEvent(const union SDL_Event* event)
{
    zbrt_GraphicsEnsureSdl(SDL_INIT_EVENTS);
    SDL_Event copy = *event;
    if (SDL_PushEvent(&copy) < 0)
        zbrt_Fail("cannot queue a test event: %s", SDL_GetError());
    zbrt_GraphicsPumpEvents();
}

void ZavikBasicRuntimeTest_PumpEvents(void)
{
    zbrt_GraphicsPumpEvents();
}
