/* Images and sprites: loading with stb_image, drawing (plain, rotated and scaled, a part, a
 * nine-slice), hotspots, colour and alpha modulation, blend and scale modes, and pixel access.
 *
 * An image keeps its pixels in an ARGB8888 surface, which is what LoadImagePixels reads and
 * UpdateImagePixels writes; the renderer's texture is made from it when the image is first
 * drawn and refreshed after the pixels change. So images can be loaded before Graphics.
 * A sprite is an image cut into equal frames, numbered from 0 left to right, then top to
 * bottom. Pixel values are 0xAARRGGBB (alpha in the top byte), row by row from the top-left.
 *
 * Drawing places the hotspot (default: the top-left corner) at (x, y); rotation (degrees,
 * clockwise) and scale turn and size the picture about its hotspot. DrawImageSub and
 * DrawNineSlice place their top-left corner at (x, y). */

#include <stb_image.h>

typedef struct zbrtImage
{
    SDL_Surface* surface;
    SDL_Texture* texture;
    bool textureStale;
    int hotspotX, hotspotY;
    Uint8 red, green, blue, alpha;
    int blendMode;
    int scaleMode;
} zbrtImage;

typedef struct zbrtSprite
{
    zbrtImage image;
    int frameWidth, frameHeight;
    int columns;
    long long frameCount;
} zbrtSprite;

/* A relative asset path that does not exist from the current folder is looked up beside the
 * executable, where the IDE builds it, so a program finds its files wherever it is started. */
static const char* zbrt_GraphicsAssetPath(const char* path, char* resolved, size_t size)
{
    if (path[0] == '\0' || path[0] == '/' || access(path, F_OK) == 0)
        return path;
    char executable[4096];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return path;
    executable[length] = '\0';
    char* slash = strrchr(executable, '/');
    if (slash == NULL)
        return path;
    *slash = '\0';
    int written = snprintf(resolved, size, "%s/%s", executable, path);
    if (written < 0 || (size_t)written >= size || access(resolved, F_OK) != 0)
        return path;
    return resolved;
}

static SDL_Surface* zbrt_CreateImageSurface(int width, int height)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == NULL)
        zbrt_Fail("cannot create a %d x %d image: %s", width, height, SDL_GetError());
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    return surface;
}

static SDL_Surface* zbrt_LoadImageSurface(const char* functionName, const char* imageName)
{
    const char* name = zbrt_Text(imageName);
    char resolved[4096];
    const char* path = zbrt_GraphicsAssetPath(name, resolved, sizeof resolved);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path, &width, &height, &channels, 4);
    if (pixels == NULL)
    {
        const char* reason = access(path, F_OK) != 0 ? "file not found" : stbi_failure_reason();
        zbrt_Fail("%s cannot load image '%s': %s", functionName, name, reason != NULL ? reason : "unknown format");
    }
    if (width > ZBRT_MAX_SURFACE_SIDE || height > ZBRT_MAX_SURFACE_SIDE)
    {
        stbi_image_free(pixels);
        zbrt_Fail("%s cannot load image '%s': %d x %d is too large", functionName, name, width, height);
    }
    SDL_Surface* surface = zbrt_CreateImageSurface(width, height);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* source = pixels + (size_t)y * (size_t)width * 4;
        Uint32* row = (Uint32*)((Uint8*)surface->pixels + (size_t)y * (size_t)surface->pitch);
        for (int x = 0; x < width; ++x, source += 4)
            row[x] = ((Uint32)source[3] << 24) | ((Uint32)source[0] << 16) | ((Uint32)source[1] << 8) | source[2];
    }
    stbi_image_free(pixels);
    return surface;
}

static void zbrt_ImageInit(zbrtImage* image, SDL_Surface* surface)
{
    image->surface = surface;
    image->texture = NULL;
    image->textureStale = true;
    image->red = image->green = image->blue = image->alpha = 255;
    image->blendMode = zbrtGraphics.defaultBlendMode;
    image->scaleMode = zbrtGraphics.defaultScaleMode;
}

static void zbrt_ImageRelease(zbrtImage* image)
{
    if (image->texture != NULL)
        SDL_DestroyTexture(image->texture);
    SDL_FreeSurface(image->surface);
    image->texture = NULL;
    image->surface = NULL;
}

static void zbrt_ImageApplyModes(zbrtImage* image)
{
    if (image->texture == NULL)
        return;
    SDL_SetTextureColorMod(image->texture, image->red, image->green, image->blue);
    SDL_SetTextureAlphaMod(image->texture, image->alpha);
    SDL_SetTextureBlendMode(image->texture, zbrt_SdlBlendMode(image->blendMode));
    SDL_SetTextureScaleMode(image->texture, zbrt_SdlScaleMode(image->scaleMode));
}

/* The texture to draw the image with, made or refreshed from its pixels as needed. */
static SDL_Texture* zbrt_ImageTexture(zbrtImage* image)
{
    if (image->texture == NULL)
    {
        image->texture = SDL_CreateTexture(zbrtGraphics.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image->surface->w, image->surface->h);
        if (image->texture == NULL)
            zbrt_Fail("cannot create a %d x %d texture: %s", image->surface->w, image->surface->h, SDL_GetError());
        zbrt_ImageApplyModes(image);
        image->textureStale = true;
    }
    if (image->textureStale)
    {
        SDL_UpdateTexture(image->texture, NULL, image->surface->pixels, image->surface->pitch);
        image->textureStale = false;
    }
    return image->texture;
}

static zbrtImage* zbrt_RequireImage(long long imageReference)
{
    zbrtImage* image = (zbrtImage*)zbrt_HandleGet(&zbrtGraphics.images, imageReference);
    if (image == NULL)
        zbrt_Fail("invalid image reference %lld", imageReference);
    return image;
}

static zbrtSprite* zbrt_RequireSprite(long long spriteReference)
{
    zbrtSprite* sprite = (zbrtSprite*)zbrt_HandleGet(&zbrtGraphics.sprites, spriteReference);
    if (sprite == NULL)
        zbrt_Fail("invalid sprite reference %lld", spriteReference);
    return sprite;
}

static void zbrt_ImagesReleaseAll(void)
{
    for (int slot = 0; slot < zbrtGraphics.images.count; ++slot)
    {
        zbrtImage* image = (zbrtImage*)zbrtGraphics.images.items[slot];
        if (image != NULL)
        {
            zbrt_ImageRelease(image);
            free(image);
        }
    }
    for (int slot = 0; slot < zbrtGraphics.sprites.count; ++slot)
    {
        zbrtSprite* sprite = (zbrtSprite*)zbrtGraphics.sprites.items[slot];
        if (sprite != NULL)
        {
            zbrt_ImageRelease(&sprite->image);
            free(sprite);
        }
    }
    zbrt_HandleTableClear(&zbrtGraphics.images);
    zbrt_HandleTableClear(&zbrtGraphics.sprites);
}

/* Draws the whole picture or one frame (source) with its hotspot at (x, y). */
static void zbrt_ImageDraw(zbrtImage* image, const SDL_Rect* source, double x, double y, double rotation, double scale)
{
    if (!isfinite(rotation) || !isfinite(scale) || scale == 0)
        return;
    if (scale < 0)
    {
        /* Mirroring through the hotspot on both axes is a half turn. */
        scale = -scale;
        rotation += 180.0;
    }
    SDL_Texture* texture = zbrt_ImageTexture(image);
    zbrt_DrawTexture(texture, source, x, y, source->w * scale, source->h * scale, image->hotspotX * scale, image->hotspotY * scale, rotation);
}

/* Draws a part of the picture with its top-left corner at (x, y), unscaled; the part is cut
 * to the picture. */
static void zbrt_ImageDrawPart(zbrtImage* image, long long x, long long y, SDL_Rect source)
{
    SDL_Rect whole = { 0, 0, image->surface->w, image->surface->h };
    SDL_Rect clipped;
    if (source.w <= 0 || source.h <= 0 || !SDL_IntersectRect(&source, &whole, &clipped))
        return;
    SDL_Texture* texture = zbrt_ImageTexture(image);
    zbrt_DrawTexture(texture, &clipped, (double)x + (clipped.x - source.x), (double)y + (clipped.y - source.y), clipped.w, clipped.h, 0, 0, 0);
}

/* For particles and other parts: draws an image like DrawImageEx, with its colour and alpha
 * modulation multiplied by the given tint for this one call. */
static __attribute__((unused)) void zbrt_DrawImageTinted(long long imageReference, double x, double y, double rotation, double scale, Uint8 red, Uint8 green,
                                 Uint8 blue, Uint8 alpha)
{
    zbrt_GraphicsRequireRenderer("DrawParticles");
    zbrtImage* image = zbrt_RequireImage(imageReference);
    SDL_Texture* texture = zbrt_ImageTexture(image);
    SDL_SetTextureColorMod(texture, (Uint8)(image->red * red / 255), (Uint8)(image->green * green / 255), (Uint8)(image->blue * blue / 255));
    SDL_SetTextureAlphaMod(texture, (Uint8)(image->alpha * alpha / 255));
    SDL_Rect source = { 0, 0, image->surface->w, image->surface->h };
    zbrt_ImageDraw(image, &source, x, y, rotation, scale);
    SDL_SetTextureColorMod(texture, image->red, image->green, image->blue);
    SDL_SetTextureAlphaMod(texture, image->alpha);
}

/* ---- Images ------------------------------------------------------------------------------ */

long long ZavikBasicRuntime_LoadImage(const char* imageName)
{
    SDL_Surface* surface = zbrt_LoadImageSurface("LoadImage", imageName);
    zbrtImage* image = (zbrtImage*)calloc(1, sizeof *image);
    if (image == NULL)
        zbrt_Fail("out of memory");
    zbrt_ImageInit(image, surface);
    return zbrt_HandleAdd(&zbrtGraphics.images, image);
}

long long ZavikBasicRuntime_CreateImage(long long width, long long height)
{
    zbrt_CheckSize("image", width, height);
    SDL_Surface* surface = zbrt_CreateImageSurface((int)width, (int)height);
    SDL_FillRect(surface, NULL, 0);
    zbrtImage* image = (zbrtImage*)calloc(1, sizeof *image);
    if (image == NULL)
        zbrt_Fail("out of memory");
    zbrt_ImageInit(image, surface);
    return zbrt_HandleAdd(&zbrtGraphics.images, image);
}

void ZavikBasicRuntime_FreeImage(long long imageReference)
{
    if (imageReference == 0)
        return;
    zbrtImage* image = (zbrtImage*)zbrt_HandleRemove(&zbrtGraphics.images, imageReference);
    if (image == NULL)
        zbrt_Fail("invalid image reference %lld", imageReference);
    zbrt_ImageRelease(image);
    free(image);
}

void ZavikBasicRuntime_LoadImagePixels(long long imageReference, void** pixelsArrayPointer, long long* pixelCountPointer, const char* arrayName,
                                       const char* fileName, int lineNumber, int columnNumber)
{
    zbrtImage* image = zbrt_RequireImage(imageReference);
    int width = image->surface->w, height = image->surface->h;
    long long count = (long long)width * height;
    ZavikBasicRuntime_ResizeArray(pixelsArrayPointer, sizeof(long long), pixelCountPointer, count, arrayName, fileName, lineNumber, columnNumber);
    long long* pixels = (long long*)*pixelsArrayPointer;
    for (int y = 0; y < height; ++y)
    {
        const Uint32* row = (const Uint32*)((const Uint8*)image->surface->pixels + (size_t)y * (size_t)image->surface->pitch);
        for (int x = 0; x < width; ++x)
            pixels[(long long)y * width + x] = (long long)row[x];
    }
}

void ZavikBasicRuntime_UpdateImagePixels(long long imageReference, const long long* pixels, long long pixelCount, const char* arrayName,
                                         const char* fileName, int lineNumber, int columnNumber)
{
    zbrtImage* image = zbrt_RequireImage(imageReference);
    int width = image->surface->w, height = image->surface->h;
    long long needed = (long long)width * height;
    if (pixels == NULL || pixelCount < needed)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "array '%s' holds %lld pixels, but image %lld needs %lld (%d x %d)",
                    zbrt_Text(arrayName), pixels == NULL ? 0 : pixelCount, imageReference, needed, width, height);
    for (int y = 0; y < height; ++y)
    {
        Uint32* row = (Uint32*)((Uint8*)image->surface->pixels + (size_t)y * (size_t)image->surface->pitch);
        for (int x = 0; x < width; ++x)
            row[x] = (Uint32)(pixels[(long long)y * width + x] & 0xFFFFFFFFLL);
    }
    image->textureStale = true;
}

void ZavikBasicRuntime_DrawImage(long long imageReference, long long x, long long y)
{
    zbrt_GraphicsRequireRenderer("DrawImage");
    zbrtImage* image = zbrt_RequireImage(imageReference);
    SDL_Rect source = { 0, 0, image->surface->w, image->surface->h };
    zbrt_ImageDraw(image, &source, (double)x, (double)y, 0, 1);
}

void ZavikBasicRuntime_DrawImageEx(long long imageReference, long long x, long long y, double rotation, double scale)
{
    zbrt_GraphicsRequireRenderer("DrawImageEx");
    zbrtImage* image = zbrt_RequireImage(imageReference);
    SDL_Rect source = { 0, 0, image->surface->w, image->surface->h };
    zbrt_ImageDraw(image, &source, (double)x, (double)y, rotation, scale);
}

void ZavikBasicRuntime_DrawImageSub(long long imageReference, long long x, long long y, long long srcX, long long srcY, long long srcWidth, long long srcHeight)
{
    zbrt_GraphicsRequireRenderer("DrawImageSub");
    zbrtImage* image = zbrt_RequireImage(imageReference);
    zbrt_ImageDrawPart(image, x, y, zbrt_SourceRect(srcX, srcY, srcWidth, srcHeight));
}

/* The box of drawing coordinates whose points can land on the current target: the
 * target's corners taken back through the draw offset and rotation. */
typedef struct zbrtDrawingBox
{
    double left, top, right, bottom;
} zbrtDrawingBox;

static zbrtDrawingBox zbrt_VisibleDrawingBox(void)
{
    int width = ZBRT_MAX_SURFACE_SIDE, height = ZBRT_MAX_SURFACE_SIDE;
    SDL_Texture* target = SDL_GetRenderTarget(zbrtGraphics.renderer);
    if (target != NULL)
        SDL_QueryTexture(target, NULL, NULL, &width, &height);
    const zbrtDrawState* state = &zbrtGraphics.draw;
    double cosine = state->rotation == 0 ? 1.0 : state->rotationCos;
    double sine = state->rotation == 0 ? 0.0 : state->rotationSin;
    zbrtDrawingBox box = { INFINITY, INFINITY, -INFINITY, -INFINITY };
    const double corners[4][2] = { { 0, 0 }, { width, 0 }, { 0, height }, { width, height } };
    for (int i = 0; i < 4; ++i)
    {
        double dx = corners[i][0] - state->offsetX, dy = corners[i][1] - state->offsetY;
        double x = dx * cosine + dy * sine, y = -dx * sine + dy * cosine;
        box.left = fmin(box.left, x);
        box.right = fmax(box.right, x);
        box.top = fmin(box.top, y);
        box.bottom = fmax(box.bottom, y);
    }
    return box;
}

/* The copies [first, end) of a run of `step`-wide copies from `start` that reach [low, high],
 * a pixel of slack either side for rounding. */
static void zbrt_VisibleCopies(double start, int length, int step, double low, double high, int* first, int* end)
{
    int count = (length + step - 1) / step;
    double from = floor((low - 1 - start) / step);
    double to = ceil((high + 1 - start) / step);
    *first = from < 0 ? 0 : from > count ? count : (int)from;
    *end = to < 0 ? 0 : to > count ? count : (int)to;
}

/* Fills one cell of a nine-slice: the source stretched over the cell, or repeated at its own
 * size (the last copy cut off) along the axes that repeat. Only copies that can reach the
 * target are drawn, so a huge cell of a tiny source costs no more than the target holds. */
static void zbrt_NineSliceCell(SDL_Texture* texture, SDL_Rect source, double x, double y, int width, int height, bool repeatX, bool repeatY,
                               const zbrtDrawingBox* visible)
{
    if (source.w <= 0 || source.h <= 0 || width <= 0 || height <= 0)
        return;
    int stepX = repeatX ? source.w : width;
    int stepY = repeatY ? source.h : height;
    int firstColumn, endColumn, firstRow, endRow;
    zbrt_VisibleCopies(x, width, stepX, visible->left, visible->right, &firstColumn, &endColumn);
    zbrt_VisibleCopies(y, height, stepY, visible->top, visible->bottom, &firstRow, &endRow);
    for (int row = firstRow; row < endRow; ++row)
    {
        int top = row * stepY;
        int cellHeight = height - top < stepY ? height - top : stepY;
        for (int column = firstColumn; column < endColumn; ++column)
        {
            int left = column * stepX;
            int cellWidth = width - left < stepX ? width - left : stepX;
            SDL_Rect part = source;
            if (repeatX)
                part.w = cellWidth;
            if (repeatY)
                part.h = cellHeight;
            zbrt_DrawTexture(texture, &part, x + left, y + top, cellWidth, cellHeight, 0, 0, 0);
        }
    }
}

/* Shrinks two margins that do not fit in size, keeping their proportion (summed as
 * doubles: margins may be as large as an Integer goes). */
static void zbrt_FitMargins(long long* first, long long* second, long long size)
{
    if (*first < 0)
        *first = 0;
    if (*second < 0)
        *second = 0;
    double total = (double)*first + (double)*second;
    if (total > (double)size)
    {
        *first = (long long)((double)*first * (double)size / total);
        if (*first > size)
            *first = size;
        *second = size - *first;
    }
}

void ZavikBasicRuntime_DrawNineSlice(long long imageReference, long long x, long long y, long long width, long long height, long long marginRight,
                                     long long marginBottom, long long marginLeft, long long marginTop, bool repeat)
{
    zbrt_GraphicsRequireRenderer("DrawNineSlice");
    zbrtImage* image = zbrt_RequireImage(imageReference);
    if (width <= 0 || height <= 0)
        return;
    if (width > 4 * ZBRT_MAX_SURFACE_SIDE)
        width = 4 * ZBRT_MAX_SURFACE_SIDE;
    if (height > 4 * ZBRT_MAX_SURFACE_SIDE)
        height = 4 * ZBRT_MAX_SURFACE_SIDE;
    int imageWidth = image->surface->w, imageHeight = image->surface->h;
    long long sourceLeft = marginLeft, sourceRight = marginRight, sourceTop = marginTop, sourceBottom = marginBottom;
    zbrt_FitMargins(&sourceLeft, &sourceRight, imageWidth);
    zbrt_FitMargins(&sourceTop, &sourceBottom, imageHeight);
    long long left = sourceLeft, right = sourceRight, top = sourceTop, bottom = sourceBottom;
    zbrt_FitMargins(&left, &right, width);
    zbrt_FitMargins(&top, &bottom, height);

    int sourceX[3] = { 0, (int)sourceLeft, imageWidth - (int)sourceRight };
    int sourceW[3] = { (int)sourceLeft, imageWidth - (int)sourceLeft - (int)sourceRight, (int)sourceRight };
    int sourceY[3] = { 0, (int)sourceTop, imageHeight - (int)sourceBottom };
    int sourceH[3] = { (int)sourceTop, imageHeight - (int)sourceTop - (int)sourceBottom, (int)sourceBottom };
    long long cellX[3] = { 0, left, width - right };
    long long cellW[3] = { left, width - left - right, right };
    long long cellY[3] = { 0, top, height - bottom };
    long long cellH[3] = { top, height - top - bottom, bottom };

    SDL_Texture* texture = zbrt_ImageTexture(image);
    zbrtDrawingBox visible = zbrt_VisibleDrawingBox();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            SDL_Rect source = { sourceX[column], sourceY[row], sourceW[column], sourceH[row] };
            /* In doubles: x and y may be anywhere in the Integer range. */
            zbrt_NineSliceCell(texture, source, (double)x + (double)cellX[column], (double)y + (double)cellY[row], (int)cellW[column],
                               (int)cellH[row], repeat && column == 1, repeat && row == 1, &visible);
        }
}

void ZavikBasicRuntime_SetImageColorMod(long long imageReference, long long red, long long green, long long blue, long long alpha)
{
    zbrtImage* image = zbrt_RequireImage(imageReference);
    image->red = zbrt_ColorByteInteger(red);
    image->green = zbrt_ColorByteInteger(green);
    image->blue = zbrt_ColorByteInteger(blue);
    image->alpha = zbrt_ColorByteInteger(alpha);
    zbrt_ImageApplyModes(image);
}

void ZavikBasicRuntime_SetImageHotspot(long long imageReference, long long x, long long y)
{
    zbrtImage* image = zbrt_RequireImage(imageReference);
    image->hotspotX = (int)(x < -ZBRT_MAX_SURFACE_SIDE ? -ZBRT_MAX_SURFACE_SIDE : x > ZBRT_MAX_SURFACE_SIDE ? ZBRT_MAX_SURFACE_SIDE : x);
    image->hotspotY = (int)(y < -ZBRT_MAX_SURFACE_SIDE ? -ZBRT_MAX_SURFACE_SIDE : y > ZBRT_MAX_SURFACE_SIDE ? ZBRT_MAX_SURFACE_SIDE : y);
}

void ZavikBasicRuntime_SetImageBlendMode(long long imageReference, long long mode)
{
    zbrtImage* image = zbrt_RequireImage(imageReference);
    image->blendMode = zbrt_CheckBlendMode(mode);
    zbrt_ImageApplyModes(image);
}

void ZavikBasicRuntime_SetImageScaleMode(long long imageReference, long long mode)
{
    zbrtImage* image = zbrt_RequireImage(imageReference);
    image->scaleMode = zbrt_CheckScaleMode(mode);
    zbrt_ImageApplyModes(image);
}

long long ZavikBasicRuntime_GetImageHotspotX(long long imageReference)
{
    return zbrt_RequireImage(imageReference)->hotspotX;
}

long long ZavikBasicRuntime_GetImageHotspotY(long long imageReference)
{
    return zbrt_RequireImage(imageReference)->hotspotY;
}

long long ZavikBasicRuntime_ImageWidth(long long imageReference)
{
    return zbrt_RequireImage(imageReference)->surface->w;
}

long long ZavikBasicRuntime_ImageHeight(long long imageReference)
{
    return zbrt_RequireImage(imageReference)->surface->h;
}

/* ---- Sprites ------------------------------------------------------------------------------ */

long long ZavikBasicRuntime_LoadSprite(const char* imageName, long long frameWidth, long long frameHeight)
{
    SDL_Surface* surface = zbrt_LoadImageSurface("LoadSprite", imageName);
    if (frameWidth < 1 || frameHeight < 1 || frameWidth > surface->w || frameHeight > surface->h)
    {
        int width = surface->w, height = surface->h;
        SDL_FreeSurface(surface);
        zbrt_Fail("LoadSprite: frame size %lld x %lld does not fit image '%s' of %d x %d", frameWidth, frameHeight, zbrt_Text(imageName), width, height);
    }
    zbrtSprite* sprite = (zbrtSprite*)calloc(1, sizeof *sprite);
    if (sprite == NULL)
        zbrt_Fail("out of memory");
    zbrt_ImageInit(&sprite->image, surface);
    sprite->frameWidth = (int)frameWidth;
    sprite->frameHeight = (int)frameHeight;
    sprite->columns = surface->w / (int)frameWidth;
    sprite->frameCount = (long long)sprite->columns * (surface->h / (int)frameHeight);
    return zbrt_HandleAdd(&zbrtGraphics.sprites, sprite);
}

void ZavikBasicRuntime_FreeSprite(long long spriteReference)
{
    if (spriteReference == 0)
        return;
    zbrtSprite* sprite = (zbrtSprite*)zbrt_HandleRemove(&zbrtGraphics.sprites, spriteReference);
    if (sprite == NULL)
        zbrt_Fail("invalid sprite reference %lld", spriteReference);
    zbrt_ImageRelease(&sprite->image);
    free(sprite);
}

static SDL_Rect zbrt_SpriteFrame(const zbrtSprite* sprite, long long spriteReference, long long frameIndex)
{
    if (frameIndex < 0 || frameIndex >= sprite->frameCount)
        zbrt_Fail("frame %lld of sprite %lld is out of range (0 to %lld)", frameIndex, spriteReference, sprite->frameCount - 1);
    int column = (int)(frameIndex % sprite->columns);
    int row = (int)(frameIndex / sprite->columns);
    return (SDL_Rect){ column * sprite->frameWidth, row * sprite->frameHeight, sprite->frameWidth, sprite->frameHeight };
}

void ZavikBasicRuntime_DrawSprite(long long spriteReference, long long frameIndex, long long x, long long y)
{
    zbrt_GraphicsRequireRenderer("DrawSprite");
    zbrtSprite* sprite = zbrt_RequireSprite(spriteReference);
    SDL_Rect source = zbrt_SpriteFrame(sprite, spriteReference, frameIndex);
    zbrt_ImageDraw(&sprite->image, &source, (double)x, (double)y, 0, 1);
}

void ZavikBasicRuntime_DrawSpriteEx(long long spriteReference, long long frameIndex, long long x, long long y, double rotation, double scale)
{
    zbrt_GraphicsRequireRenderer("DrawSpriteEx");
    zbrtSprite* sprite = zbrt_RequireSprite(spriteReference);
    SDL_Rect source = zbrt_SpriteFrame(sprite, spriteReference, frameIndex);
    zbrt_ImageDraw(&sprite->image, &source, (double)x, (double)y, rotation, scale);
}

void ZavikBasicRuntime_SetSpriteColorMod(long long spriteReference, long long red, long long green, long long blue, long long alpha)
{
    zbrtImage* image = &zbrt_RequireSprite(spriteReference)->image;
    image->red = zbrt_ColorByteInteger(red);
    image->green = zbrt_ColorByteInteger(green);
    image->blue = zbrt_ColorByteInteger(blue);
    image->alpha = zbrt_ColorByteInteger(alpha);
    zbrt_ImageApplyModes(image);
}

void ZavikBasicRuntime_SetSpriteBlendMode(long long spriteReference, long long mode)
{
    zbrtImage* image = &zbrt_RequireSprite(spriteReference)->image;
    image->blendMode = zbrt_CheckBlendMode(mode);
    zbrt_ImageApplyModes(image);
}

void ZavikBasicRuntime_SetSpriteScaleMode(long long spriteReference, long long mode)
{
    zbrtImage* image = &zbrt_RequireSprite(spriteReference)->image;
    image->scaleMode = zbrt_CheckScaleMode(mode);
    zbrt_ImageApplyModes(image);
}

void ZavikBasicRuntime_SetSpriteHotspot(long long spriteReference, long long x, long long y)
{
    zbrtImage* image = &zbrt_RequireSprite(spriteReference)->image;
    image->hotspotX = (int)(x < -ZBRT_MAX_SURFACE_SIDE ? -ZBRT_MAX_SURFACE_SIDE : x > ZBRT_MAX_SURFACE_SIDE ? ZBRT_MAX_SURFACE_SIDE : x);
    image->hotspotY = (int)(y < -ZBRT_MAX_SURFACE_SIDE ? -ZBRT_MAX_SURFACE_SIDE : y > ZBRT_MAX_SURFACE_SIDE ? ZBRT_MAX_SURFACE_SIDE : y);
}

long long ZavikBasicRuntime_GetSpriteHotspotX(long long spriteReference)
{
    return zbrt_RequireSprite(spriteReference)->image.hotspotX;
}

long long ZavikBasicRuntime_GetSpriteHotspotY(long long spriteReference)
{
    return zbrt_RequireSprite(spriteReference)->image.hotspotY;
}
