/* The graphics window: SDL start-up, the window and its renderer, the screen canvas, frame
 * pacing (Flip, FrameDelta, MaxFps, SetVSync), the event pump and the handle tables that the
 * graphics, image, font and input parts share.
 *
 * The program draws into a canvas texture of the size given to Graphics; Flip copies it into
 * the window (scaled by ScaleWindow, letterboxed in full screen) and presents it. The canvas
 * keeps its pixels across Flip, so a frame that draws nothing shows the previous one again.
 *
 * Internal interface for the other parts (media, particles, video):
 *   zbrt_GraphicsRenderer()        the renderer, or null before Graphics
 *   zbrt_GraphicsRequireRenderer() the renderer, or a runtime error naming the caller
 *   zbrt_GraphicsPumpEvents()      handles pending window and input events now
 *   zbrt_GraphicsEnsureSdl(flags)  starts the SDL subsystems in flags once
 *   zbrt_GraphicsShutdown()        releases every window, texture, font and controller
 *   zbrt_GraphicsAssetPath(...)    (ImageSprites.inl) finds a relative asset path beside the executable
 *   zbrt_DrawImageTinted(...)      (ImageSprites.inl) draws an image with extra tint and alpha
 */

#include <SDL2/SDL.h>

/* ---- Handle tables ----------------------------------------------------------------
 * Images, sprites, buffers and fonts are Integer handles for the program: the slot number
 * plus one in the low 24 bits, and the slot's reuse count above them, so a handle kept after
 * its Free never reaches the object that later takes the same slot. */

enum { ZBRT_HANDLE_SLOT_BITS = 24 };

typedef struct zbrtHandleTable
{
    void** items;
    unsigned* generations;
    int* freeSlots;
    int count;
    int capacity;
    int freeCount;
} zbrtHandleTable;

static long long zbrt_HandleAdd(zbrtHandleTable* table, void* item)
{
    int slot;
    if (table->freeCount > 0)
    {
        slot = table->freeSlots[--table->freeCount];
    }
    else
    {
        if (table->count == table->capacity)
        {
            int capacity = table->capacity == 0 ? 16 : table->capacity * 2;
            if (capacity >= (1 << ZBRT_HANDLE_SLOT_BITS))
                zbrt_Fail("too many graphics resources are in use");
            void** items = (void**)realloc(table->items, (size_t)capacity * sizeof *items);
            unsigned* generations = (unsigned*)realloc(table->generations, (size_t)capacity * sizeof *generations);
            int* freeSlots = (int*)realloc(table->freeSlots, (size_t)capacity * sizeof *freeSlots);
            if (items != NULL)
                table->items = items;
            if (generations != NULL)
                table->generations = generations;
            if (freeSlots != NULL)
                table->freeSlots = freeSlots;
            if (items == NULL || generations == NULL || freeSlots == NULL)
                zbrt_Fail("out of memory");
            for (int index = table->capacity; index < capacity; ++index)
            {
                table->items[index] = NULL;
                table->generations[index] = 0;
            }
            table->capacity = capacity;
        }
        slot = table->count++;
    }
    table->items[slot] = item;
    return ((long long)(table->generations[slot] & 0x7FFFFFFFu) << ZBRT_HANDLE_SLOT_BITS) | (long long)(slot + 1);
}

static void* zbrt_HandleGet(const zbrtHandleTable* table, long long handle)
{
    if (handle <= 0)
        return NULL;
    long long slot = (handle & ((1LL << ZBRT_HANDLE_SLOT_BITS) - 1)) - 1;
    long long generation = handle >> ZBRT_HANDLE_SLOT_BITS;
    if (slot < 0 || slot >= table->count || (long long)(table->generations[slot] & 0x7FFFFFFFu) != generation)
        return NULL;
    return table->items[slot];
}

/* Takes the item out of the table; returns it (null for a handle that names nothing). */
static void* zbrt_HandleRemove(zbrtHandleTable* table, long long handle)
{
    void* item = zbrt_HandleGet(table, handle);
    if (item == NULL)
        return NULL;
    int slot = (int)((handle & ((1LL << ZBRT_HANDLE_SLOT_BITS) - 1)) - 1);
    table->items[slot] = NULL;
    table->generations[slot]++;
    table->freeSlots[table->freeCount++] = slot;
    return item;
}

static void zbrt_HandleTableClear(zbrtHandleTable* table)
{
    free(table->items);
    free(table->generations);
    free(table->freeSlots);
    memset(table, 0, sizeof *table);
}

/* ---- Shared graphics state --------------------------------------------------------- */

typedef struct zbrtDrawState
{
    Uint8 red, green, blue, alpha;
    double offsetX, offsetY;
    double rotation; /* degrees, clockwise on screen */
    double rotationCos, rotationSin;
    bool clipEnabled;
    SDL_Rect clip;
    Uint8 textRed, textGreen, textBlue;
    double textAlignX, textAlignY;
} zbrtDrawState;

typedef struct zbrtBuffer
{
    SDL_Texture* texture;
    int width, height;
} zbrtBuffer;

typedef struct zbrtGraphicsState
{
    Uint32 sdlSubsystems;      /* what zbrt_GraphicsEnsureSdl started */
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* canvas;
    int width, height;         /* the canvas: the program's screen */
    int windowScale;
    bool fullscreen;
    bool vsync;
    bool headless;             /* test mode: offscreen video, software renderer, no vsync */
    char* title;
    bool pointerHidden;
    Uint8 clsRed, clsGreen, clsBlue;

    zbrtDrawState draw;
    zbrtDrawState* drawStack;
    int drawStackCount, drawStackCapacity;
    long long targetBuffer;    /* 0: the screen */
    SDL_Rect presentRect;      /* where the last Flip showed the canvas in the window */

    int defaultBlendMode;      /* BLEND_ALPHA or BLEND_ADDITIVE */
    int defaultScaleMode;      /* SCALE_LINEAR or SCALE_NEAREST */

    zbrtHandleTable buffers;
    zbrtHandleTable images;
    zbrtHandleTable sprites;
    zbrtHandleTable fonts;

    /* Frame pacing. */
    long long maxFps;
    Uint64 lastFlipCounter;    /* 0 before the window opened */
    Uint64 nextFrameCounter;   /* when MaxFps lets the next frame be presented */
    double frameDelta;
    Uint64 lastPumpTicks;
    bool pumpedOnce;
    bool quitting;

    /* Test mode: a copy of the last presented frame. */
    bool captureFrames;
    Uint32* capturedPixels;
    int capturedWidth, capturedHeight;
    long long flipCount;
    long long textureDraws; /* pictures drawn, for the tests */
} zbrtGraphicsState;

static zbrtGraphicsState zbrtGraphics = {
    .windowScale = 1,
    .vsync = true,
    .draw = { 255, 255, 255, 255, 0, 0, 0, 1, 0, false, { 0, 0, 0, 0 }, 255, 255, 255, 0, 0 },
};

/* The largest window, canvas, buffer or image side the runtime accepts. */
enum { ZBRT_MAX_SURFACE_SIDE = 16384 };

/* A frame that took longer than this (a breakpoint, a loading pause) counts as this long, so
 * movement scaled by FrameDelta never jumps across the screen. */
static const double zbrtMaxFrameDelta = 0.25;

static void zbrt_InputHandleEvent(const SDL_Event* event);
static void zbrt_InputReset(void);
static void zbrt_InputOpenDevices(void);
static void zbrt_InputCloseDevices(void);
static void zbrt_InputApplyTextInput(void);
static void zbrt_ImagesReleaseAll(void);
static void zbrt_FontsReleaseAll(void);
static void zbrt_DrawApplyTarget(void);

static Uint8 zbrt_ColorByte(double value)
{
    if (!(value > 0))  /* also NaN */
        return 0;
    if (value >= 255)
        return 255;
    return (Uint8)lround(value);
}

static Uint8 zbrt_ColorByteInteger(long long value)
{
    return value <= 0 ? 0 : value >= 255 ? 255 : (Uint8)value;
}

static SDL_BlendMode zbrt_SdlBlendMode(int mode)
{
    return mode == BLEND_ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

static SDL_ScaleMode zbrt_SdlScaleMode(int mode)
{
    return mode == SCALE_NEAREST ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

static int zbrt_CheckBlendMode(long long mode)
{
    if (mode != BLEND_ALPHA && mode != BLEND_ADDITIVE)
        zbrt_Fail("invalid blend mode %lld (use BLEND_ALPHA or BLEND_ADDITIVE)", mode);
    return (int)mode;
}

static int zbrt_CheckScaleMode(long long mode)
{
    if (mode != SCALE_LINEAR && mode != SCALE_NEAREST)
        zbrt_Fail("invalid scale mode %lld (use SCALE_LINEAR or SCALE_NEAREST)", mode);
    return (int)mode;
}

static void zbrt_CheckSize(const char* what, long long width, long long height)
{
    if (width < 1 || height < 1 || width > ZBRT_MAX_SURFACE_SIDE || height > ZBRT_MAX_SURFACE_SIDE)
        zbrt_Fail("invalid %s size %lld x %lld (each side must be 1 to %d)", what, width, height, ZBRT_MAX_SURFACE_SIDE);
}

/* Starts the SDL subsystems in flags that are not running yet; false when SDL cannot. */
static bool zbrt_GraphicsTrySdl(Uint32 flags)
{
    Uint32 missing = flags & ~zbrtGraphics.sdlSubsystems;
    if (missing == 0)
        return true;
    /* Ctrl+C and the IDE's Stop must end the program even while it never calls Flip. */
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    /* A controller keeps working while another window has the focus. */
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(missing) != 0)
        return false;
    zbrtGraphics.sdlSubsystems |= missing;
    if (missing & SDL_INIT_GAMECONTROLLER)
        zbrt_InputOpenDevices();
    return true;
}

static void zbrt_GraphicsEnsureSdl(Uint32 flags)
{
    if (!zbrt_GraphicsTrySdl(flags))
        zbrt_Fail("cannot start SDL: %s", SDL_GetError());
}

static __attribute__((unused)) SDL_Renderer* zbrt_GraphicsRenderer(void)
{
    return zbrtGraphics.renderer;
}

static SDL_Renderer* zbrt_GraphicsRequireRenderer(const char* functionName)
{
    if (zbrtGraphics.renderer == NULL)
        zbrt_Fail("%s needs the graphics window; call Graphics first", functionName);
    return zbrtGraphics.renderer;
}

/* Where the canvas lands in an output of the given size: the largest rectangle with the
 * canvas's shape, centred. */
static SDL_Rect zbrt_GraphicsFitRect(int outputWidth, int outputHeight)
{
    SDL_Rect rect = { 0, 0, zbrtGraphics.width, zbrtGraphics.height };
    if (outputWidth <= 0 || outputHeight <= 0 || zbrtGraphics.width <= 0 || zbrtGraphics.height <= 0)
        return rect;
    double scaleX = (double)outputWidth / zbrtGraphics.width;
    double scaleY = (double)outputHeight / zbrtGraphics.height;
    double scale = scaleX < scaleY ? scaleX : scaleY;
    rect.w = (int)(zbrtGraphics.width * scale + 0.5);
    rect.h = (int)(zbrtGraphics.height * scale + 0.5);
    rect.x = (outputWidth - rect.w) / 2;
    rect.y = (outputHeight - rect.h) / 2;
    return rect;
}

/* Window coordinates (as events carry them) to canvas coordinates, through the rectangle
 * that the last Flip showed the canvas in. The window is not high-DPI, so its coordinates
 * are the renderer's output pixels. */
static void zbrt_GraphicsWindowToCanvas(int windowX, int windowY, int* canvasX, int* canvasY)
{
    SDL_Rect rect = zbrtGraphics.presentRect;
    if (zbrtGraphics.window == NULL || rect.w <= 0 || rect.h <= 0)
    {
        *canvasX = windowX;
        *canvasY = windowY;
        return;
    }
    *canvasX = (int)floor((double)(windowX - rect.x) * zbrtGraphics.width / rect.w);
    *canvasY = (int)floor((double)(windowY - rect.y) * zbrtGraphics.height / rect.h);
}

/* The window was closed: the program ends as if it had run to its end. */
static void zbrt_GraphicsQuitRequested(void)
{
    if (zbrtGraphics.quitting)
        return;
    zbrtGraphics.quitting = true;
    ZavikBasicRuntime_Terminate(0);
}

static void zbrt_GraphicsPumpEvents(void)
{
    if ((zbrtGraphics.sdlSubsystems & (SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS)) == 0)
        return;
    zbrtGraphics.lastPumpTicks = SDL_GetTicks64();
    zbrtGraphics.pumpedOnce = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
            zbrt_GraphicsQuitRequested();
        else
            zbrt_InputHandleEvent(&event);
    }
}

/* Input queries look at events that arrived since the last pump, at most once a millisecond,
 * so a program that waits for a key without calling Flip still sees it. */
static void zbrt_GraphicsPumpEventsIfDue(void)
{
    if (!zbrtGraphics.pumpedOnce || SDL_GetTicks64() != zbrtGraphics.lastPumpTicks)
        zbrt_GraphicsPumpEvents();
}

/* Until the next Flip shows where the canvas goes, mouse positions use the window's size. */
static void zbrt_GraphicsGuessPresentRect(void)
{
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(zbrtGraphics.window, &windowWidth, &windowHeight);
    zbrtGraphics.presentRect = zbrt_GraphicsFitRect(windowWidth, windowHeight);
}

static void zbrt_GraphicsApplyWindowSize(void)
{
    if (zbrtGraphics.window == NULL)
        return;
    if (zbrtGraphics.fullscreen)
    {
        SDL_SetWindowFullscreen(zbrtGraphics.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        zbrt_GraphicsGuessPresentRect();
        return;
    }
    SDL_SetWindowFullscreen(zbrtGraphics.window, 0);
    long long width = (long long)zbrtGraphics.width * zbrtGraphics.windowScale;
    long long height = (long long)zbrtGraphics.height * zbrtGraphics.windowScale;
    SDL_SetWindowSize(zbrtGraphics.window, (int)width, (int)height);
    SDL_SetWindowPosition(zbrtGraphics.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    zbrt_GraphicsGuessPresentRect();
}

static const char* zbrt_GraphicsDefaultTitle(void)
{
    static char title[256];
    if (title[0] == '\0')
    {
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length > 0)
        {
            path[length] = '\0';
            const char* name = strrchr(path, '/');
            snprintf(title, sizeof title, "%.255s", name != NULL ? name + 1 : path);
        }
        else
        {
            snprintf(title, sizeof title, "ZavikBasic");
        }
    }
    return title;
}

static SDL_Texture* zbrt_GraphicsCreateTargetTexture(int width, int height)
{
    SDL_Texture* texture = SDL_CreateTexture(zbrtGraphics.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (texture == NULL)
        zbrt_Fail("cannot create a %d x %d drawing surface: %s", width, height, SDL_GetError());
    return texture;
}

static void zbrt_GraphicsClearTexture(SDL_Texture* texture, Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha)
{
    SDL_Texture* previous = SDL_GetRenderTarget(zbrtGraphics.renderer);
    SDL_SetRenderTarget(zbrtGraphics.renderer, texture);
    SDL_SetRenderDrawColor(zbrtGraphics.renderer, red, green, blue, alpha);
    SDL_RenderClear(zbrtGraphics.renderer);
    SDL_SetRenderTarget(zbrtGraphics.renderer, previous);
}

static void zbrt_GraphicsShutdown(void);

static void zbrt_GraphicsOpen(int width, int height, bool fullscreen)
{
    /* The window, textures and controllers are released when the program ends. */
    zbrt_OnFinalize(zbrt_GraphicsShutdown);
    if (zbrtGraphics.headless)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    zbrt_GraphicsEnsureSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (zbrtGraphics.headless && SDL_GetCurrentVideoDriver() != NULL && strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0
        && strcmp(SDL_GetCurrentVideoDriver(), "dummy") != 0)
        zbrt_Fail("test mode wants the offscreen video driver, but SDL runs %s", SDL_GetCurrentVideoDriver());
    /* Controllers are optional: a machine without joystick support still draws. */
    zbrt_GraphicsTrySdl(SDL_INIT_GAMECONTROLLER);

    zbrtGraphics.width = width;
    zbrtGraphics.height = height;
    zbrtGraphics.fullscreen = fullscreen;
    Uint32 windowFlags = SDL_WINDOW_HIDDEN;
    if (fullscreen)
        windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    long long windowWidth = (long long)width * zbrtGraphics.windowScale;
    long long windowHeight = (long long)height * zbrtGraphics.windowScale;
    if (windowWidth > ZBRT_MAX_SURFACE_SIDE || windowHeight > ZBRT_MAX_SURFACE_SIDE)
        zbrt_Fail("window of %lld x %lld is too large", windowWidth, windowHeight);
    const char* title = zbrtGraphics.title != NULL ? zbrtGraphics.title : zbrt_GraphicsDefaultTitle();
    zbrtGraphics.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, (int)windowWidth, (int)windowHeight, windowFlags);
    if (zbrtGraphics.window == NULL)
        zbrt_Fail("cannot open a %d x %d window: %s", width, height, SDL_GetError());

    Uint32 rendererFlags = SDL_RENDERER_TARGETTEXTURE;
    if (zbrtGraphics.headless)
        rendererFlags |= SDL_RENDERER_SOFTWARE;
    else if (zbrtGraphics.vsync)
        rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    zbrtGraphics.renderer = SDL_CreateRenderer(zbrtGraphics.window, -1, rendererFlags);
    if (zbrtGraphics.renderer == NULL && !zbrtGraphics.headless)
        zbrtGraphics.renderer = SDL_CreateRenderer(zbrtGraphics.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (zbrtGraphics.renderer == NULL)
        zbrt_Fail("cannot create a renderer for the window: %s", SDL_GetError());

    zbrtGraphics.canvas = zbrt_GraphicsCreateTargetTexture(width, height);
    SDL_SetTextureBlendMode(zbrtGraphics.canvas, SDL_BLENDMODE_NONE);
    zbrt_GraphicsClearTexture(zbrtGraphics.canvas, zbrtGraphics.clsRed, zbrtGraphics.clsGreen, zbrtGraphics.clsBlue, 255);
    zbrtGraphics.targetBuffer = 0;
    zbrt_DrawApplyTarget();

    if (zbrtGraphics.pointerHidden)
        SDL_ShowCursor(SDL_DISABLE);
    zbrt_InputApplyTextInput();
    SDL_ShowWindow(zbrtGraphics.window);
    SDL_RaiseWindow(zbrtGraphics.window);

    zbrtGraphics.lastFlipCounter = SDL_GetPerformanceCounter();
    zbrtGraphics.nextFrameCounter = 0;
    zbrtGraphics.frameDelta = 0;
    zbrt_GraphicsGuessPresentRect();
}

void ZavikBasicRuntime_Graphics(long long width, long long height, bool fullscreen)
{
    zbrt_CheckSize("window", width, height);
    if (zbrtGraphics.window == NULL)
    {
        zbrt_GraphicsOpen((int)width, (int)height, fullscreen);
        return;
    }
    /* A second call changes the screen's size and mode; loaded images, sprites, fonts and
     * buffers stay. The new canvas starts cleared. */
    if (width != zbrtGraphics.width || height != zbrtGraphics.height)
    {
        SDL_Texture* canvas = zbrt_GraphicsCreateTargetTexture((int)width, (int)height);
        SDL_SetTextureBlendMode(canvas, SDL_BLENDMODE_NONE);
        zbrt_GraphicsClearTexture(canvas, zbrtGraphics.clsRed, zbrtGraphics.clsGreen, zbrtGraphics.clsBlue, 255);
        SDL_SetRenderTarget(zbrtGraphics.renderer, NULL);
        SDL_DestroyTexture(zbrtGraphics.canvas);
        zbrtGraphics.canvas = canvas;
        zbrtGraphics.width = (int)width;
        zbrtGraphics.height = (int)height;
    }
    zbrtGraphics.fullscreen = fullscreen;
    zbrt_GraphicsApplyWindowSize();
    zbrt_DrawApplyTarget();
}

void ZavikBasicRuntime_ScaleWindow(long long scale)
{
    if (scale < 1 || scale > 64)
        zbrt_Fail("invalid window scale %lld (use 1 to 64)", scale);
    if (zbrtGraphics.window != NULL
        && ((long long)zbrtGraphics.width * scale > ZBRT_MAX_SURFACE_SIDE || (long long)zbrtGraphics.height * scale > ZBRT_MAX_SURFACE_SIDE))
        zbrt_Fail("window scale %lld makes the window too large", scale);
    zbrtGraphics.windowScale = (int)scale;
    zbrt_GraphicsApplyWindowSize();
}

long long ZavikBasicRuntime_ScreenWidth(void)
{
    return zbrtGraphics.window != NULL ? zbrtGraphics.width : 0;
}

long long ZavikBasicRuntime_ScreenHeight(void)
{
    return zbrtGraphics.window != NULL ? zbrtGraphics.height : 0;
}

void ZavikBasicRuntime_SetAppTitle(const char* title)
{
    const char* text = zbrt_Text(title);
    char* copy = strdup(text);
    if (copy == NULL)
        zbrt_Fail("out of memory");
    free(zbrtGraphics.title);
    zbrtGraphics.title = copy;
    if (zbrtGraphics.window != NULL)
        SDL_SetWindowTitle(zbrtGraphics.window, copy);
}

void ZavikBasicRuntime_SetVSync(bool enabled)
{
    zbrtGraphics.vsync = enabled;
    if (zbrtGraphics.renderer != NULL && !zbrtGraphics.headless)
        SDL_RenderSetVSync(zbrtGraphics.renderer, enabled ? 1 : 0);
}

void ZavikBasicRuntime_MaxFps(long long fps)
{
    zbrtGraphics.maxFps = fps > 0 ? fps : 0;
    zbrtGraphics.nextFrameCounter = 0;
}

void ZavikBasicRuntime_HidePointer(void)
{
    zbrtGraphics.pointerHidden = true;
    if (zbrtGraphics.window != NULL)
        SDL_ShowCursor(SDL_DISABLE);
}

void ZavikBasicRuntime_ShowPointer(void)
{
    zbrtGraphics.pointerHidden = false;
    if (zbrtGraphics.window != NULL)
        SDL_ShowCursor(SDL_ENABLE);
}

void ZavikBasicRuntime_SetClsColor(double red, double green, double blue)
{
    zbrtGraphics.clsRed = zbrt_ColorByte(red);
    zbrtGraphics.clsGreen = zbrt_ColorByte(green);
    zbrtGraphics.clsBlue = zbrt_ColorByte(blue);
}

double ZavikBasicRuntime_FrameDelta(void)
{
    return zbrtGraphics.frameDelta;
}

/* Waits until MaxFps lets the next frame be shown: sleeps most of the time, then yields
 * for the last millisecond, which SDL_Delay cannot hit precisely. Returns the time the frame
 * is shown at. */
static Uint64 zbrt_GraphicsWaitForFrameTime(void)
{
    Uint64 now = SDL_GetPerformanceCounter();
    if (zbrtGraphics.maxFps <= 0)
        return now;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 period = frequency / (Uint64)zbrtGraphics.maxFps;
    if (period == 0)
        return now;
    if (zbrtGraphics.nextFrameCounter == 0)
    {
        /* The first frame under a new limit sets the schedule. */
        zbrtGraphics.nextFrameCounter = now + period;
        return now;
    }
    Uint64 target = zbrtGraphics.nextFrameCounter;
    while (now < target)
    {
        Uint64 remainingMs = (target - now) * 1000 / frequency;
        if (remainingMs > 1)
            SDL_Delay((Uint32)(remainingMs - 1));
        else
            sched_yield();
        now = SDL_GetPerformanceCounter();
    }
    /* A frame that ran late starts a new schedule instead of rushing to catch up. */
    zbrtGraphics.nextFrameCounter = now - target > period ? now + period : target + period;
    return now;
}

static void zbrt_GraphicsCaptureFrame(void)
{
    size_t count = (size_t)zbrtGraphics.width * (size_t)zbrtGraphics.height;
    if (zbrtGraphics.capturedWidth != zbrtGraphics.width || zbrtGraphics.capturedHeight != zbrtGraphics.height)
    {
        free(zbrtGraphics.capturedPixels);
        zbrtGraphics.capturedPixels = (Uint32*)malloc(count * sizeof(Uint32));
        if (zbrtGraphics.capturedPixels == NULL)
            zbrt_Fail("out of memory");
        zbrtGraphics.capturedWidth = zbrtGraphics.width;
        zbrtGraphics.capturedHeight = zbrtGraphics.height;
    }
    SDL_SetRenderTarget(zbrtGraphics.renderer, zbrtGraphics.canvas);
    if (SDL_RenderReadPixels(zbrtGraphics.renderer, NULL, SDL_PIXELFORMAT_ARGB8888, zbrtGraphics.capturedPixels,
                             zbrtGraphics.width * (int)sizeof(Uint32))
        != 0)
        zbrt_Fail("cannot read the frame back: %s", SDL_GetError());
}

void ZavikBasicRuntime_Flip(void)
{
    SDL_Renderer* renderer = zbrt_GraphicsRequireRenderer("Flip");
    if (zbrtGraphics.captureFrames)
        zbrt_GraphicsCaptureFrame();
    Uint64 frameTime = zbrt_GraphicsWaitForFrameTime();
    double delta = (double)(frameTime - zbrtGraphics.lastFlipCounter) / (double)SDL_GetPerformanceFrequency();
    zbrtGraphics.frameDelta = delta < zbrtMaxFrameDelta ? delta : zbrtMaxFrameDelta;
    zbrtGraphics.lastFlipCounter = frameTime;

    SDL_SetRenderTarget(renderer, NULL);
    SDL_RenderSetClipRect(renderer, NULL);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    /* With no texture as the target, the output size is the window's drawing surface. */
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    SDL_Rect rect = zbrt_GraphicsFitRect(outputWidth, outputHeight);
    zbrtGraphics.presentRect = rect;
    bool wholeScale = rect.w % zbrtGraphics.width == 0 && rect.h % zbrtGraphics.height == 0;
    SDL_SetTextureScaleMode(zbrtGraphics.canvas, wholeScale ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer, zbrtGraphics.canvas, NULL, &rect);
    SDL_RenderPresent(renderer);
    zbrtGraphics.flipCount++;
    zbrt_DrawApplyTarget();
    zbrt_GraphicsPumpEvents();
}

/* Releases everything the graphics and input parts hold and stops SDL; the next Graphics
 * starts afresh. Called when the program ends. */
static void zbrt_GraphicsShutdown(void)
{
    zbrt_FontsReleaseAll();
    zbrt_ImagesReleaseAll();
    for (int slot = 0; slot < zbrtGraphics.buffers.count; ++slot)
    {
        zbrtBuffer* buffer = (zbrtBuffer*)zbrtGraphics.buffers.items[slot];
        if (buffer != NULL)
        {
            SDL_DestroyTexture(buffer->texture);
            free(buffer);
        }
    }
    zbrt_HandleTableClear(&zbrtGraphics.buffers);
    zbrt_InputCloseDevices();
    if (zbrtGraphics.canvas != NULL)
        SDL_DestroyTexture(zbrtGraphics.canvas);
    if (zbrtGraphics.renderer != NULL)
        SDL_DestroyRenderer(zbrtGraphics.renderer);
    if (zbrtGraphics.window != NULL)
        SDL_DestroyWindow(zbrtGraphics.window);
    if (zbrtGraphics.sdlSubsystems != 0)
        SDL_QuitSubSystem(zbrtGraphics.sdlSubsystems);
    free(zbrtGraphics.title);
    free(zbrtGraphics.drawStack);
    free(zbrtGraphics.capturedPixels);
    bool headless = zbrtGraphics.headless;
    bool captureFrames = zbrtGraphics.captureFrames;
    zbrt_InputReset();
    memset(&zbrtGraphics, 0, sizeof zbrtGraphics);
    zbrtGraphics.windowScale = 1;
    zbrtGraphics.vsync = true;
    zbrtGraphics.draw = (zbrtDrawState){ 255, 255, 255, 255, 0, 0, 0, 1, 0, false, { 0, 0, 0, 0 }, 255, 255, 255, 0, 0 };
    zbrtGraphics.headless = headless;
    zbrtGraphics.captureFrames = captureFrames;
}
