/* Fonts and text: TrueType and OpenType fonts rasterized with stb_truetype into a glyph atlas
 * per font, drawn glyph by glyph from that atlas in the text colour.
 *
 * LoadFont's size is the font's em height in pixels. DrawText's (x, y) is the anchor that
 * SetTextAlign places: horizontal 0 puts it at the left end of each line, 0.5 at its middle, 1
 * at its right end; vertical 0 at the top of the text (the first line's ascent), 0.5 at the
 * middle, 1 at the bottom (the last line's descent). "\n" starts a new line. Text is UTF-8. */

#include <stb_truetype.h>

typedef struct zbrtGlyph
{
    int key;            /* code point + 1; 0 marks a free slot */
    int atlasX, atlasY;
    int width, height;
    int offsetX, offsetY; /* from the pen position on the baseline to the bitmap's top-left */
    float advance;
    int glyphIndex;
} zbrtGlyph;

typedef struct zbrtFont
{
    unsigned char* data;
    stbtt_fontinfo info;
    float scale;
    float ascent, descent, lineGap; /* pixels; descent is negative */
    zbrtGlyph* glyphs;
    int glyphCapacity;              /* a power of two */
    int glyphCount;
    SDL_Surface* atlas;             /* white, with the coverage in alpha */
    SDL_Texture* atlasTexture;
    bool atlasStale;
    int shelfX, shelfY, shelfHeight;
} zbrtFont;

enum { ZBRT_ATLAS_WIDTH = 512, ZBRT_ATLAS_MAX_HEIGHT = 4096, ZBRT_MAX_FONT_FILE = 64 << 20 };

static zbrtFont* zbrt_RequireFont(long long fontReference)
{
    zbrtFont* font = (zbrtFont*)zbrt_HandleGet(&zbrtGraphics.fonts, fontReference);
    if (font == NULL)
        zbrt_Fail("invalid font reference %lld", fontReference);
    return font;
}

static void zbrt_FontRelease(zbrtFont* font)
{
    if (font->atlasTexture != NULL)
        SDL_DestroyTexture(font->atlasTexture);
    if (font->atlas != NULL)
        SDL_FreeSurface(font->atlas);
    free(font->glyphs);
    free(font->data);
    free(font);
}

static void zbrt_FontsReleaseAll(void)
{
    for (int slot = 0; slot < zbrtGraphics.fonts.count; ++slot)
    {
        zbrtFont* font = (zbrtFont*)zbrtGraphics.fonts.items[slot];
        if (font != NULL)
            zbrt_FontRelease(font);
    }
    zbrt_HandleTableClear(&zbrtGraphics.fonts);
}

static unsigned char* zbrt_FontReadFile(const char* path, size_t* size)
{
    FILE* file = fopen(path, "rb");
    if (file == NULL)
        return NULL;
    unsigned char* data = NULL;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        length = ftell(file);
    if (length > 0 && length <= ZBRT_MAX_FONT_FILE && fseek(file, 0, SEEK_SET) == 0)
    {
        data = (unsigned char*)malloc((size_t)length);
        if (data != NULL && fread(data, 1, (size_t)length, file) != (size_t)length)
        {
            free(data);
            data = NULL;
        }
    }
    fclose(file);
    *size = data != NULL ? (size_t)length : 0;
    return data;
}

static void zbrt_FontResetGlyphs(zbrtFont* font)
{
    memset(font->glyphs, 0, (size_t)font->glyphCapacity * sizeof *font->glyphs);
    font->glyphCount = 0;
    font->shelfX = font->shelfY = font->shelfHeight = 0;
    SDL_FillRect(font->atlas, NULL, 0x00FFFFFF);
    font->atlasStale = true;
}

long long ZavikBasicRuntime_LoadFont(const char* fontPath, long long fontSize)
{
    const char* name = zbrt_Text(fontPath);
    if (fontSize < 1 || fontSize > 1000)
        zbrt_Fail("LoadFont: invalid font size %lld (use 1 to 1000)", fontSize);
    char resolved[4096];
    const char* path = zbrt_GraphicsAssetPath(name, resolved, sizeof resolved);
    size_t size = 0;
    unsigned char* data = zbrt_FontReadFile(path, &size);
    if (data == NULL)
        zbrt_Fail("LoadFont cannot load font '%s': %s", name, access(path, F_OK) != 0 ? "file not found" : "cannot read the file");
    zbrtFont* font = (zbrtFont*)calloc(1, sizeof *font);
    if (font == NULL)
        zbrt_Fail("out of memory");
    font->data = data;
    int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, data, offset))
    {
        free(data);
        free(font);
        zbrt_Fail("LoadFont cannot load font '%s': not a TrueType or OpenType font", name);
    }
    font->scale = stbtt_ScaleForMappingEmToPixels(&font->info, (float)fontSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &lineGap);
    font->ascent = ascent * font->scale;
    font->descent = descent * font->scale;
    font->lineGap = lineGap * font->scale;
    font->glyphCapacity = 256;
    font->glyphs = (zbrtGlyph*)calloc((size_t)font->glyphCapacity, sizeof *font->glyphs);
    int atlasHeight = fontSize > 64 ? 1024 : 256;
    font->atlas = SDL_CreateRGBSurfaceWithFormat(0, ZBRT_ATLAS_WIDTH, atlasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (font->glyphs == NULL || font->atlas == NULL)
        zbrt_Fail("out of memory");
    zbrt_FontResetGlyphs(font);
    return zbrt_HandleAdd(&zbrtGraphics.fonts, font);
}

void ZavikBasicRuntime_FreeFont(long long fontReference)
{
    if (fontReference == 0)
        return;
    zbrtFont* font = (zbrtFont*)zbrt_HandleRemove(&zbrtGraphics.fonts, fontReference);
    if (font == NULL)
        zbrt_Fail("invalid font reference %lld", fontReference);
    zbrt_FontRelease(font);
}

void ZavikBasicRuntime_SetTextAlign(double horizontal, double vertical)
{
    zbrtGraphics.draw.textAlignX = isfinite(horizontal) ? horizontal : 0;
    zbrtGraphics.draw.textAlignY = isfinite(vertical) ? vertical : 0;
}

void ZavikBasicRuntime_SetTextColor(double red, double green, double blue)
{
    zbrtGraphics.draw.textRed = zbrt_ColorByte(red);
    zbrtGraphics.draw.textGreen = zbrt_ColorByte(green);
    zbrtGraphics.draw.textBlue = zbrt_ColorByte(blue);
}

/* Makes room for a width x height bitmap in the atlas (shelf packing with a pixel of space
 * around each glyph); grows the atlas, or starts it over when it cannot grow. */
static bool zbrt_FontPlace(zbrtFont* font, int width, int height, int* x, int* y)
{
    if (width + 1 > ZBRT_ATLAS_WIDTH || height + 1 > ZBRT_ATLAS_MAX_HEIGHT)
        return false;
    if (font->shelfX + width + 1 > ZBRT_ATLAS_WIDTH)
    {
        font->shelfY += font->shelfHeight;
        font->shelfX = 0;
        font->shelfHeight = 0;
    }
    while (font->shelfY + height + 1 > font->atlas->h)
    {
        if (font->atlas->h * 2 > ZBRT_ATLAS_MAX_HEIGHT)
            return false;
        SDL_Surface* larger = SDL_CreateRGBSurfaceWithFormat(0, ZBRT_ATLAS_WIDTH, font->atlas->h * 2, 32, SDL_PIXELFORMAT_ARGB8888);
        if (larger == NULL)
            zbrt_Fail("out of memory");
        SDL_FillRect(larger, NULL, 0x00FFFFFF);
        SDL_SetSurfaceBlendMode(font->atlas, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(font->atlas, NULL, larger, NULL);
        SDL_FreeSurface(font->atlas);
        font->atlas = larger;
        if (font->atlasTexture != NULL)
        {
            SDL_DestroyTexture(font->atlasTexture);
            font->atlasTexture = NULL;
        }
        font->atlasStale = true;
    }
    *x = font->shelfX;
    *y = font->shelfY;
    font->shelfX += width + 1;
    if (height + 1 > font->shelfHeight)
        font->shelfHeight = height + 1;
    return true;
}

static zbrtGlyph* zbrt_FontFindSlot(zbrtFont* font, int key)
{
    unsigned mask = (unsigned)font->glyphCapacity - 1;
    unsigned index = ((unsigned)key * 2654435761u) & mask;
    while (font->glyphs[index].key != 0 && font->glyphs[index].key != key)
        index = (index + 1) & mask;
    return &font->glyphs[index];
}

static zbrtGlyph* zbrt_FontGlyph(zbrtFont* font, int codePoint)
{
    int key = codePoint + 1;
    zbrtGlyph* glyph = zbrt_FontFindSlot(font, key);
    if (glyph->key == key)
        return glyph;
    if ((font->glyphCount + 1) * 2 > font->glyphCapacity)
    {
        zbrtGlyph* old = font->glyphs;
        int oldCapacity = font->glyphCapacity;
        font->glyphs = (zbrtGlyph*)calloc((size_t)oldCapacity * 2, sizeof *font->glyphs);
        if (font->glyphs == NULL)
            zbrt_Fail("out of memory");
        font->glyphCapacity = oldCapacity * 2;
        for (int index = 0; index < oldCapacity; ++index)
            if (old[index].key != 0)
                *zbrt_FontFindSlot(font, old[index].key) = old[index];
        free(old);
        glyph = zbrt_FontFindSlot(font, key);
    }

    zbrtGlyph made = { key, 0, 0, 0, 0, 0, 0, 0, 0 };
    made.glyphIndex = stbtt_FindGlyphIndex(&font->info, codePoint);
    int advance = 0, leftBearing = 0;
    stbtt_GetGlyphHMetrics(&font->info, made.glyphIndex, &advance, &leftBearing);
    made.advance = advance * font->scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&font->info, made.glyphIndex, font->scale, font->scale, &x0, &y0, &x1, &y1);
    made.width = x1 - x0;
    made.height = y1 - y0;
    made.offsetX = x0;
    made.offsetY = y0;
    if (made.width > 0 && made.height > 0)
    {
        int atlasX = 0, atlasY = 0;
        if (!zbrt_FontPlace(font, made.width, made.height, &atlasX, &atlasY))
        {
            /* The atlas is full of other glyphs: start over with an empty one. */
            zbrt_FontResetGlyphs(font);
            glyph = zbrt_FontFindSlot(font, key);
            if (!zbrt_FontPlace(font, made.width, made.height, &atlasX, &atlasY))
                made.width = made.height = 0; /* larger than any atlas: drawn as nothing */
        }
        made.atlasX = atlasX;
        made.atlasY = atlasY;
        if (made.width > 0)
        {
            unsigned char* coverage = (unsigned char*)malloc((size_t)made.width * (size_t)made.height);
            if (coverage == NULL)
                zbrt_Fail("out of memory");
            stbtt_MakeGlyphBitmap(&font->info, coverage, made.width, made.height, made.width, font->scale, font->scale, made.glyphIndex);
            for (int y = 0; y < made.height; ++y)
            {
                Uint32* row = (Uint32*)((Uint8*)font->atlas->pixels + (size_t)(atlasY + y) * (size_t)font->atlas->pitch) + atlasX;
                for (int x = 0; x < made.width; ++x)
                    row[x] = ((Uint32)coverage[y * made.width + x] << 24) | 0x00FFFFFFu;
            }
            free(coverage);
            font->atlasStale = true;
        }
    }
    *glyph = made;
    font->glyphCount++;
    return glyph;
}

/* The next code point of UTF-8 text; malformed bytes read as U+FFFD, one byte each. */
static int zbrt_NextCodePoint(const unsigned char** cursor)
{
    const unsigned char* text = *cursor;
    unsigned lead = text[0];
    int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0)
    {
        *cursor = text + 1;
        return 0xFFFD;
    }
    int codePoint = length == 1 ? (int)lead : length == 2 ? (int)(lead & 0x1F) : length == 3 ? (int)(lead & 0x0F) : (int)(lead & 0x07);
    for (int index = 1; index < length; ++index)
    {
        if ((text[index] & 0xC0) != 0x80)
        {
            *cursor = text + 1;
            return 0xFFFD;
        }
        codePoint = (codePoint << 6) | (text[index] & 0x3F);
    }
    static const int smallest[5] = { 0, 0, 0x80, 0x800, 0x10000 };
    *cursor = text + length;
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0xFFFD;
    return codePoint;
}

/* The width in pixels of one line of text, from start up to end (a newline or the end). */
static double zbrt_FontLineWidth(zbrtFont* font, const unsigned char* start, const unsigned char** end)
{
    double width = 0;
    int previousGlyph = -1;
    const unsigned char* cursor = start;
    while (*cursor != '\0' && *cursor != '\n')
    {
        int codePoint = zbrt_NextCodePoint(&cursor);
        if (codePoint == '\r')
            continue;
        zbrtGlyph* glyph = zbrt_FontGlyph(font, codePoint);
        if (previousGlyph >= 0)
            width += stbtt_GetGlyphKernAdvance(&font->info, previousGlyph, glyph->glyphIndex) * font->scale;
        width += glyph->advance;
        previousGlyph = glyph->glyphIndex;
    }
    *end = cursor;
    return width;
}

/* Brings the atlas texture up to date with the atlas and sets the text colour on it. */
static void zbrt_FontSyncTexture(SDL_Renderer* renderer, zbrtFont* font)
{
    if (font->atlasTexture == NULL)
    {
        font->atlasTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, font->atlas->w, font->atlas->h);
        if (font->atlasTexture == NULL)
            zbrt_Fail("cannot create a font texture: %s", SDL_GetError());
        SDL_SetTextureBlendMode(font->atlasTexture, SDL_BLENDMODE_BLEND);
        font->atlasStale = true;
    }
    if (font->atlasStale)
    {
        SDL_UpdateTexture(font->atlasTexture, NULL, font->atlas->pixels, font->atlas->pitch);
        font->atlasStale = false;
    }
    SDL_SetTextureColorMod(font->atlasTexture, zbrtGraphics.draw.textRed, zbrtGraphics.draw.textGreen, zbrtGraphics.draw.textBlue);
}

void ZavikBasicRuntime_DrawText(long long fontReference, long long x, long long y, const char* text)
{
    SDL_Renderer* renderer = zbrt_GraphicsRequireRenderer("DrawText");
    zbrtFont* font = zbrt_RequireFont(fontReference);
    const unsigned char* cursor = (const unsigned char*)zbrt_Text(text);
    if (*cursor == '\0')
        return;

    int lineCount = 1;
    for (const unsigned char* scan = cursor; *scan != '\0'; ++scan)
        if (*scan == '\n')
            ++lineCount;
    double lineHeight = font->ascent - font->descent;
    double lineAdvance = lineHeight + font->lineGap;
    double blockHeight = lineHeight + (lineCount - 1) * lineAdvance;
    double top = (double)y - zbrtGraphics.draw.textAlignY * blockHeight;

    /* Every glyph of the text is in the atlas once the lines are measured. */
    double* lineWidths = (double*)malloc((size_t)lineCount * sizeof(double));
    if (lineWidths == NULL)
        zbrt_Fail("out of memory");
    const unsigned char* scan = cursor;
    for (int line = 0; line < lineCount; ++line)
    {
        const unsigned char* end = scan;
        lineWidths[line] = zbrt_FontLineWidth(font, scan, &end);
        scan = *end == '\n' ? end + 1 : end;
    }
    zbrt_FontSyncTexture(renderer, font);

    for (int line = 0; line < lineCount; ++line)
    {
        double baseline = floor(top + font->ascent + line * lineAdvance + 0.5);
        double penX = (double)x - zbrtGraphics.draw.textAlignX * lineWidths[line];
        penX = floor(penX + 0.5);
        int previousGlyph = -1;
        while (*cursor != '\0' && *cursor != '\n')
        {
            int codePoint = zbrt_NextCodePoint(&cursor);
            if (codePoint == '\r')
                continue;
            zbrtGlyph* glyph = zbrt_FontGlyph(font, codePoint);
            if (previousGlyph >= 0)
                penX += stbtt_GetGlyphKernAdvance(&font->info, previousGlyph, glyph->glyphIndex) * font->scale;
            if (glyph->width > 0)
            {
                if (font->atlasStale || font->atlasTexture == NULL)
                    zbrt_FontSyncTexture(renderer, font);
                SDL_Rect source = { glyph->atlasX, glyph->atlasY, glyph->width, glyph->height };
                zbrt_DrawTexture(font->atlasTexture, &source, floor(penX + 0.5) + glyph->offsetX, baseline + glyph->offsetY, glyph->width, glyph->height, 0, 0, 0);
            }
            penX += glyph->advance;
            previousGlyph = glyph->glyphIndex;
        }
        if (*cursor == '\n')
            ++cursor;
    }
    free(lineWidths);
}
