/* Drawing: the draw state (colour, offset, rotation, clip region, text colour and alignment)
 * with its stack, render targets (the screen and buffers), primitives and Cls.
 *
 * Coordinates: a drawing call's (x, y) lands on the target at offset + R(rotation) * (x, y),
 * where R turns clockwise on screen by the draw rotation in degrees. With rotation 0 this is a
 * plain shift, which keeps every primitive pixel-exact: a rectangle (x, y, w, h) covers the
 * pixels x to x+w-1 and y to y+h-1, its outline the border pixels of that block. The clip
 * region is in the target's own pixels, not moved by the offset. */

static const zbrtDrawState zbrtDefaultDrawState = { 255, 255, 255, 255, 0, 0, 0, 1, 0, false, { 0, 0, 0, 0 }, 255, 255, 255, 0, 0 };

static bool zbrt_DrawRotated(void)
{
    return zbrtGraphics.draw.rotation != 0;
}

static void zbrt_TransformPoint(double x, double y, double* targetX, double* targetY)
{
    const zbrtDrawState* state = &zbrtGraphics.draw;
    if (state->rotation == 0)
    {
        *targetX = x + state->offsetX;
        *targetY = y + state->offsetY;
        return;
    }
    *targetX = state->offsetX + x * state->rotationCos - y * state->rotationSin;
    *targetY = state->offsetY + x * state->rotationSin + y * state->rotationCos;
}

static int zbrt_RoundToInt(double value)
{
    if (value >= INT_MAX / 2)
        return INT_MAX / 2;
    if (value <= INT_MIN / 2)
        return INT_MIN / 2;
    return (int)floor(value + 0.5);
}

/* Applies the current target and the clip region to the renderer. */
static void zbrt_DrawApplyTarget(void)
{
    SDL_Renderer* renderer = zbrtGraphics.renderer;
    if (renderer == NULL)
        return;
    SDL_Texture* target = zbrtGraphics.canvas;
    if (zbrtGraphics.targetBuffer != 0)
    {
        zbrtBuffer* buffer = (zbrtBuffer*)zbrt_HandleGet(&zbrtGraphics.buffers, zbrtGraphics.targetBuffer);
        if (buffer != NULL)
            target = buffer->texture;
        else
            zbrtGraphics.targetBuffer = 0;
    }
    if (SDL_GetRenderTarget(renderer) != target)
        SDL_SetRenderTarget(renderer, target);
    if (zbrtGraphics.draw.clipEnabled)
    {
        SDL_Rect clip = zbrtGraphics.draw.clip;
        if (clip.w <= 0 || clip.h <= 0)
        {
            /* An empty region clips everything away; SDL would read 0 x 0 as "no clip". */
            clip.x = -2;
            clip.y = -2;
            clip.w = 1;
            clip.h = 1;
        }
        SDL_RenderSetClipRect(renderer, &clip);
    }
    else
    {
        SDL_RenderSetClipRect(renderer, NULL);
    }
}

/* The renderer, ready for a primitive in the draw colour. */
static SDL_Renderer* zbrt_DrawBeginPrimitive(const char* functionName)
{
    SDL_Renderer* renderer = zbrt_GraphicsRequireRenderer(functionName);
    const zbrtDrawState* state = &zbrtGraphics.draw;
    SDL_SetRenderDrawColor(renderer, state->red, state->green, state->blue, state->alpha);
    SDL_SetRenderDrawBlendMode(renderer, zbrt_SdlBlendMode(zbrtGraphics.defaultBlendMode));
    return renderer;
}

/* Draws src of texture as a width x height rectangle whose point (pivotX, pivotY), measured
 * in target pixels from the rectangle's top-left corner, lies at the drawing coordinate
 * (x, y); the rectangle turns by angle degrees about that point, and the draw offset and
 * rotation apply on top. */
static void zbrt_DrawTexture(SDL_Texture* texture, const SDL_Rect* source, double x, double y, double width, double height,
                             double pivotX, double pivotY, double angle)
{
    if (!(width > 0) || !(height > 0) || source->w <= 0 || source->h <= 0)
        return;
    ++zbrtGraphics.textureDraws;
    double targetX, targetY;
    zbrt_TransformPoint(x, y, &targetX, &targetY);
    double total = fmod(angle + zbrtGraphics.draw.rotation, 360.0);
    if (total < 0)
        total += 360.0;
    if (total == 0)
    {
        int left = zbrt_RoundToInt(targetX - pivotX);
        int top = zbrt_RoundToInt(targetY - pivotY);
        SDL_Rect destination = { left, top, zbrt_RoundToInt(targetX - pivotX + width) - left, zbrt_RoundToInt(targetY - pivotY + height) - top };
        if (destination.w > 0 && destination.h > 0)
            SDL_RenderCopy(zbrtGraphics.renderer, texture, source, &destination);
        return;
    }
    SDL_FRect destination = { (float)(targetX - pivotX), (float)(targetY - pivotY), (float)width, (float)height };
    SDL_FPoint center = { (float)pivotX, (float)pivotY };
    SDL_RenderCopyExF(zbrtGraphics.renderer, texture, source, &destination, total, &center, SDL_FLIP_NONE);
}

/* ---- Draw state ---------------------------------------------------------------------- */

void ZavikBasicRuntime_SetDrawColor(double red, double green, double blue, double alpha)
{
    zbrtGraphics.draw.red = zbrt_ColorByte(red);
    zbrtGraphics.draw.green = zbrt_ColorByte(green);
    zbrtGraphics.draw.blue = zbrt_ColorByte(blue);
    zbrtGraphics.draw.alpha = zbrt_ColorByte(alpha);
}

void ZavikBasicRuntime_SetDrawOffset(long long x, long long y)
{
    zbrtGraphics.draw.offsetX = (double)x;
    zbrtGraphics.draw.offsetY = (double)y;
}

void ZavikBasicRuntime_SetDrawRotation(double rotation)
{
    if (!isfinite(rotation))
        rotation = 0;
    double normalized = fmod(rotation, 360.0);
    if (normalized < 0)
        normalized += 360.0;
    zbrtGraphics.draw.rotation = normalized;
    /* Exact values at the right angles keep rotated rectangles on whole pixels. */
    double radians = normalized * (M_PI / 180.0);
    double cosine = cos(radians), sine = sin(radians);
    if (normalized == 90.0)
        cosine = 0, sine = 1;
    else if (normalized == 180.0)
        cosine = -1, sine = 0;
    else if (normalized == 270.0)
        cosine = 0, sine = -1;
    zbrtGraphics.draw.rotationCos = cosine;
    zbrtGraphics.draw.rotationSin = sine;
}

void ZavikBasicRuntime_SetClipRegion(long long x, long long y, long long width, long long height)
{
    zbrtGraphics.draw.clipEnabled = true;
    SDL_Rect clip = { 0, 0, 0, 0 };
    if (width > 0 && height > 0)
    {
        /* Keep the numbers inside int; SDL clips the rest to the target. */
        long long left = x < -ZBRT_MAX_SURFACE_SIDE ? -ZBRT_MAX_SURFACE_SIDE : x > ZBRT_MAX_SURFACE_SIDE ? ZBRT_MAX_SURFACE_SIDE : x;
        long long top = y < -ZBRT_MAX_SURFACE_SIDE ? -ZBRT_MAX_SURFACE_SIDE : y > ZBRT_MAX_SURFACE_SIDE ? ZBRT_MAX_SURFACE_SIDE : y;
        /* x and y held first, so that adding the size cannot overflow. */
        long long right = (x > 2 * ZBRT_MAX_SURFACE_SIDE ? 2 * ZBRT_MAX_SURFACE_SIDE : x)
                          + (width > 4 * ZBRT_MAX_SURFACE_SIDE ? 4 * ZBRT_MAX_SURFACE_SIDE : width);
        long long bottom = (y > 2 * ZBRT_MAX_SURFACE_SIDE ? 2 * ZBRT_MAX_SURFACE_SIDE : y)
                           + (height > 4 * ZBRT_MAX_SURFACE_SIDE ? 4 * ZBRT_MAX_SURFACE_SIDE : height);
        if (right > 2 * ZBRT_MAX_SURFACE_SIDE)
            right = 2 * ZBRT_MAX_SURFACE_SIDE;
        if (bottom > 2 * ZBRT_MAX_SURFACE_SIDE)
            bottom = 2 * ZBRT_MAX_SURFACE_SIDE;
        if (right > left && bottom > top)
            clip = (SDL_Rect){ (int)left, (int)top, (int)(right - left), (int)(bottom - top) };
    }
    zbrtGraphics.draw.clip = clip;
    zbrt_DrawApplyTarget();
}

void ZavikBasicRuntime_ClearClipRegion(void)
{
    zbrtGraphics.draw.clipEnabled = false;
    zbrt_DrawApplyTarget();
}

void ZavikBasicRuntime_PushDrawState(void)
{
    if (zbrtGraphics.drawStackCount == zbrtGraphics.drawStackCapacity)
    {
        if (zbrtGraphics.drawStackCapacity >= 1 << 20)
            zbrt_Fail("PushDrawState nested too deeply (missing PopDrawState?)");
        int capacity = zbrtGraphics.drawStackCapacity == 0 ? 8 : zbrtGraphics.drawStackCapacity * 2;
        zbrtDrawState* stack = (zbrtDrawState*)realloc(zbrtGraphics.drawStack, (size_t)capacity * sizeof *stack);
        if (stack == NULL)
            zbrt_Fail("out of memory");
        zbrtGraphics.drawStack = stack;
        zbrtGraphics.drawStackCapacity = capacity;
    }
    zbrtGraphics.drawStack[zbrtGraphics.drawStackCount++] = zbrtGraphics.draw;
}

void ZavikBasicRuntime_PopDrawState(void)
{
    if (zbrtGraphics.drawStackCount == 0)
        zbrt_Fail("PopDrawState without a matching PushDrawState");
    zbrtGraphics.draw = zbrtGraphics.drawStack[--zbrtGraphics.drawStackCount];
    zbrt_DrawApplyTarget();
}

void ZavikBasicRuntime_ResetDrawState(void)
{
    zbrtGraphics.draw = zbrtDefaultDrawState;
    zbrt_DrawApplyTarget();
}

void ZavikBasicRuntime_SetDefaultBlendMode(long long mode)
{
    zbrtGraphics.defaultBlendMode = zbrt_CheckBlendMode(mode);
}

void ZavikBasicRuntime_SetDefaultScaleMode(long long mode)
{
    zbrtGraphics.defaultScaleMode = zbrt_CheckScaleMode(mode);
}

/* ---- Primitives ------------------------------------------------------------------------ */

void ZavikBasicRuntime_Cls(void)
{
    SDL_Renderer* renderer = zbrt_GraphicsRequireRenderer("Cls");
    /* The screen takes the Cls colour; a buffer, being a layer, becomes transparent. */
    if (zbrtGraphics.targetBuffer == 0)
        SDL_SetRenderDrawColor(renderer, zbrtGraphics.clsRed, zbrtGraphics.clsGreen, zbrtGraphics.clsBlue, 255);
    else
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
}

void ZavikBasicRuntime_DrawFilledRect(long long x, long long y, long long width, long long height)
{
    SDL_Renderer* renderer = zbrt_DrawBeginPrimitive("DrawFilledRect");
    if (width <= 0 || height <= 0)
        return;
    if (!zbrt_DrawRotated())
    {
        double left, top;
        zbrt_TransformPoint((double)x, (double)y, &left, &top);
        SDL_Rect rect = { zbrt_RoundToInt(left), zbrt_RoundToInt(top), zbrt_RoundToInt(left + (double)width) - zbrt_RoundToInt(left),
                          zbrt_RoundToInt(top + (double)height) - zbrt_RoundToInt(top) };
        SDL_RenderFillRect(renderer, &rect);
        return;
    }
    const zbrtDrawState* state = &zbrtGraphics.draw;
    SDL_Color color = { state->red, state->green, state->blue, state->alpha };
    double corners[4][2] = { { (double)x, (double)y }, { (double)(x + width), (double)y }, { (double)(x + width), (double)(y + height) }, { (double)x, (double)(y + height) } };
    SDL_Vertex vertices[4];
    for (int index = 0; index < 4; ++index)
    {
        double targetX, targetY;
        zbrt_TransformPoint(corners[index][0], corners[index][1], &targetX, &targetY);
        vertices[index].position = (SDL_FPoint){ (float)targetX, (float)targetY };
        vertices[index].color = color;
        vertices[index].tex_coord = (SDL_FPoint){ 0, 0 };
    }
    static const int indices[6] = { 0, 1, 2, 0, 2, 3 };
    SDL_RenderGeometry(renderer, NULL, vertices, 4, indices, 6);
}

/* Cuts the segment a-b to the square of side 2 * limit about the origin (Liang-Barsky);
 * false when nothing of it lies inside. */
static bool zbrt_ClipSegment(double* ax, double* ay, double* bx, double* by, double limit)
{
    double dx = *bx - *ax, dy = *by - *ay;
    double low = 0, high = 1;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { *ax + limit, limit - *ax, *ay + limit, limit - *ay };
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0)
        {
            if (q[i] < 0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0 && t > low)
            low = t;
        else if (p[i] > 0 && t < high)
            high = t;
        if (low > high)
            return false;
    }
    double startX = *ax, startY = *ay;
    *ax = startX + low * dx;
    *ay = startY + low * dy;
    *bx = startX + high * dx;
    *by = startY + high * dy;
    return true;
}

/* Lines with a point far outside every target: each segment is cut to a square around the
 * target first, so that the renderer never walks millions of invisible pixels. */
static bool zbrt_DrawFarPolyline(SDL_Renderer* renderer, const double (*points)[2], int count, bool closed)
{
    const double limit = 4.0 * ZBRT_MAX_SURFACE_SIDE;
    double (*target)[2] = (double(*)[2])malloc((size_t)count * sizeof *target);
    if (target == NULL)
        zbrt_Fail("out of memory");
    bool far = false;
    for (int index = 0; index < count; ++index)
    {
        zbrt_TransformPoint(points[index][0], points[index][1], &target[index][0], &target[index][1]);
        if (!(fabs(target[index][0]) <= limit && fabs(target[index][1]) <= limit))
            far = true;
    }
    if (far)
    {
        int segments = closed ? count : count - 1;
        for (int index = 0; index < segments; ++index)
        {
            const double* a = target[index];
            const double* b = target[(index + 1) % count];
            double ax = a[0], ay = a[1], bx = b[0], by = b[1];
            if (zbrt_ClipSegment(&ax, &ay, &bx, &by, limit))
                SDL_RenderDrawLine(renderer, zbrt_RoundToInt(ax), zbrt_RoundToInt(ay), zbrt_RoundToInt(bx), zbrt_RoundToInt(by));
        }
    }
    free(target);
    return far;
}

static void zbrt_DrawPolyline(SDL_Renderer* renderer, const double (*points)[2], int count, bool closed)
{
    if (zbrt_DrawFarPolyline(renderer, points, count, closed))
        return;
    SDL_Point stackPoints[64];
    SDL_Point* target = count + 1 <= 64 ? stackPoints : (SDL_Point*)malloc((size_t)(count + 1) * sizeof(SDL_Point));
    if (target == NULL)
        zbrt_Fail("out of memory");
    for (int index = 0; index < count; ++index)
    {
        double targetX, targetY;
        zbrt_TransformPoint(points[index][0], points[index][1], &targetX, &targetY);
        target[index] = (SDL_Point){ zbrt_RoundToInt(targetX), zbrt_RoundToInt(targetY) };
    }
    int total = count;
    if (closed)
        target[total++] = target[0];
    SDL_RenderDrawLines(renderer, target, total);
    if (target != stackPoints)
        free(target);
}

void ZavikBasicRuntime_DrawRect(long long x, long long y, long long width, long long height)
{
    SDL_Renderer* renderer = zbrt_DrawBeginPrimitive("DrawRect");
    if (width <= 0 || height <= 0)
        return;
    if (!zbrt_DrawRotated())
    {
        double left, top;
        zbrt_TransformPoint((double)x, (double)y, &left, &top);
        SDL_Rect rect = { zbrt_RoundToInt(left), zbrt_RoundToInt(top), zbrt_RoundToInt(left + (double)width) - zbrt_RoundToInt(left),
                          zbrt_RoundToInt(top + (double)height) - zbrt_RoundToInt(top) };
        SDL_RenderDrawRect(renderer, &rect);
        return;
    }
    double corners[4][2] = { { (double)x, (double)y }, { (double)(x + width - 1), (double)y }, { (double)(x + width - 1), (double)(y + height - 1) }, { (double)x, (double)(y + height - 1) } };
    zbrt_DrawPolyline(renderer, (const double(*)[2])corners, 4, true);
}

void ZavikBasicRuntime_DrawLine(long long x1, long long y1, long long x2, long long y2)
{
    SDL_Renderer* renderer = zbrt_DrawBeginPrimitive("DrawLine");
    double points[2][2] = { { (double)x1, (double)y1 }, { (double)x2, (double)y2 } };
    zbrt_DrawPolyline(renderer, (const double(*)[2])points, 2, false);
}

/* An outline of the circle through segments straight pieces; fewer than 3 segments picks a
 * count that looks round at the radius. */
void ZavikBasicRuntime_DrawCircle(long long x, long long y, long long radius, long long segments)
{
    SDL_Renderer* renderer = zbrt_DrawBeginPrimitive("DrawCircle");
    if (radius < 0)
        return;
    if (radius == 0)
    {
        double targetX, targetY;
        zbrt_TransformPoint((double)x, (double)y, &targetX, &targetY);
        SDL_RenderDrawPoint(renderer, zbrt_RoundToInt(targetX), zbrt_RoundToInt(targetY));
        return;
    }
    if (radius > 4 * ZBRT_MAX_SURFACE_SIDE)
        radius = 4 * ZBRT_MAX_SURFACE_SIDE;
    if (segments < 3)
    {
        segments = (long long)ceil(2.0 * M_PI * (double)radius / 3.0);
        if (segments < 12)
            segments = 12;
    }
    if (segments > 4096)
        segments = 4096;
    double (*points)[2] = (double(*)[2])malloc((size_t)segments * sizeof *points);
    if (points == NULL)
        zbrt_Fail("out of memory");
    for (long long index = 0; index < segments; ++index)
    {
        double angle = 2.0 * M_PI * (double)index / (double)segments;
        points[index][0] = (double)x + (double)radius * cos(angle);
        points[index][1] = (double)y + (double)radius * sin(angle);
    }
    zbrt_DrawPolyline(renderer, (const double(*)[2])points, (int)segments, true);
    free(points);
}

/* ---- Buffers --------------------------------------------------------------------------- */

static zbrtBuffer* zbrt_RequireBuffer(long long bufferReference)
{
    zbrtBuffer* buffer = (zbrtBuffer*)zbrt_HandleGet(&zbrtGraphics.buffers, bufferReference);
    if (buffer == NULL)
        zbrt_Fail("invalid buffer reference %lld", bufferReference);
    return buffer;
}

long long ZavikBasicRuntime_CreateBuffer(long long width, long long height)
{
    zbrt_GraphicsRequireRenderer("CreateBuffer");
    zbrt_CheckSize("buffer", width, height);
    zbrtBuffer* buffer = (zbrtBuffer*)calloc(1, sizeof *buffer);
    if (buffer == NULL)
        zbrt_Fail("out of memory");
    buffer->texture = zbrt_GraphicsCreateTargetTexture((int)width, (int)height);
    buffer->width = (int)width;
    buffer->height = (int)height;
    SDL_SetTextureBlendMode(buffer->texture, zbrt_SdlBlendMode(zbrtGraphics.defaultBlendMode));
    SDL_SetTextureScaleMode(buffer->texture, zbrt_SdlScaleMode(zbrtGraphics.defaultScaleMode));
    zbrt_GraphicsClearTexture(buffer->texture, 0, 0, 0, 0);
    return zbrt_HandleAdd(&zbrtGraphics.buffers, buffer);
}

void ZavikBasicRuntime_FreeBuffer(long long bufferReference)
{
    if (bufferReference == 0)
        return;
    zbrtBuffer* buffer = (zbrtBuffer*)zbrt_HandleRemove(&zbrtGraphics.buffers, bufferReference);
    if (buffer == NULL)
        zbrt_Fail("invalid buffer reference %lld", bufferReference);
    if (zbrtGraphics.targetBuffer == bufferReference)
    {
        /* Drawing goes back to the screen before the texture goes away. */
        zbrtGraphics.targetBuffer = 0;
        zbrt_DrawApplyTarget();
    }
    SDL_DestroyTexture(buffer->texture);
    free(buffer);
}

void ZavikBasicRuntime_SetBufferTarget(long long bufferReference)
{
    zbrt_GraphicsRequireRenderer("SetBufferTarget");
    zbrt_RequireBuffer(bufferReference);
    zbrtGraphics.targetBuffer = bufferReference;
    zbrt_DrawApplyTarget();
}

void ZavikBasicRuntime_ClearBufferTarget(void)
{
    zbrtGraphics.targetBuffer = 0;
    zbrt_DrawApplyTarget();
}

static void zbrt_DrawBufferPart(const char* functionName, long long bufferReference, long long x, long long y, SDL_Rect source)
{
    zbrt_GraphicsRequireRenderer(functionName);
    zbrtBuffer* buffer = zbrt_RequireBuffer(bufferReference);
    if (bufferReference == zbrtGraphics.targetBuffer)
        zbrt_Fail("%s cannot draw buffer %lld into itself", functionName, bufferReference);
    SDL_Rect whole = { 0, 0, buffer->width, buffer->height };
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&source, &whole, &clipped))
        return;
    zbrt_DrawTexture(buffer->texture, &clipped, (double)x + (clipped.x - source.x), (double)y + (clipped.y - source.y), clipped.w, clipped.h, 0, 0, 0);
}

void ZavikBasicRuntime_DrawBuffer(long long bufferReference, long long x, long long y)
{
    SDL_Rect source = { 0, 0, ZBRT_MAX_SURFACE_SIDE, ZBRT_MAX_SURFACE_SIDE };
    zbrt_DrawBufferPart("DrawBuffer", bufferReference, x, y, source);
}

static SDL_Rect zbrt_SourceRect(long long x, long long y, long long width, long long height)
{
    /* Anything outside the picture is cut off later; keep the numbers inside int. */
    long long limit = 2LL * ZBRT_MAX_SURFACE_SIDE;
    if (width <= 0 || height <= 0 || x >= limit || y >= limit || x + width <= -limit || y + height <= -limit)
        return (SDL_Rect){ 0, 0, 0, 0 };
    long long left = x < -limit ? -limit : x;
    long long top = y < -limit ? -limit : y;
    long long right = x + width > limit ? limit : x + width;
    long long bottom = y + height > limit ? limit : y + height;
    return (SDL_Rect){ (int)left, (int)top, (int)(right - left), (int)(bottom - top) };
}

void ZavikBasicRuntime_DrawBufferSub(long long bufferReference, long long x, long long y, long long srcX, long long srcY, long long srcWidth, long long srcHeight)
{
    SDL_Rect source = zbrt_SourceRect(srcX, srcY, srcWidth, srcHeight);
    if (source.w <= 0 || source.h <= 0)
    {
        zbrt_GraphicsRequireRenderer("DrawBufferSub");
        zbrt_RequireBuffer(bufferReference);
        return;
    }
    zbrt_DrawBufferPart("DrawBufferSub", bufferReference, x, y, source);
}
