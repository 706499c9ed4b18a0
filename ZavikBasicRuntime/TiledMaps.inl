/* Tiled maps in the JSON map format: finite maps, infinite maps made of chunks, object
 * layers, properties and tilesets (inside the map, or in separate .tsj/.json files, or
 * the basic facts of .tsx files). A map is read into the header's records; the map-handle
 * functions read the same records plus what they cannot hold (chunks, exact object
 * coordinates). */

#include <cjson/cJSON.h>
#include <zlib.h>

typedef struct zbrtTiledChunk
{
    long long x;
    long long y;
    long long width;
    long long height;
    long long* tiles; /* width * height global tile ids, row by row */
} zbrtTiledChunk;

typedef struct zbrtTiledLayerExtra
{
    zbrtTiledChunk* chunks;
    long long chunkCount;
    long long originX; /* map tile coordinates of Tiles[0] (infinite maps) */
    long long originY;
    double* objectBounds; /* x, y, width, height of each object, unrounded */
} zbrtTiledLayerExtra;

typedef struct zbrtLoadedMap
{
    TiledMap* map;
    zbrtTiledLayerExtra* layers;
} zbrtLoadedMap;

/* Layers and chunks above this many tiles are refused rather than allocated. */
#define ZBRT_TILED_MAX_TILES (1ll << 26)
/* Map and tileset files above this size are not read: no real map comes near it. */
#define ZBRT_TILED_MAX_FILE_BYTES (256ll << 20)
/* Chunk positions beyond this many tiles from the origin are refused. */
#define ZBRT_TILED_MAX_CHUNK_POSITION (1ll << 40)

typedef struct zbrtTiledReader
{
    const char* folder; /* folder of the map file, with "/", for external tilesets */
    /* Layers collected while flattening groups. */
    TiledLayer** layers;
    zbrtTiledLayerExtra* extras;
    long long layerCount;
    long long layerCapacity;
    bool failed;
    /* Set when the map is readable but impossible (sizes no map can have): a runtime error. */
    char error[256];
} zbrtTiledReader;

static void zbrt_TiledError(zbrtTiledReader* reader, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void zbrt_TiledError(zbrtTiledReader* reader, const char* format, ...)
{
    reader->failed = true;
    if (reader->error[0] != '\0')
        return;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reader->error, sizeof reader->error, format, arguments);
    va_end(arguments);
}

/* ---- JSON helpers -------------------------------------------------------------------- */

static const char* zbrt_JsonText(const cJSON* object, const char* name, const char* fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    if (cJSON_IsString(item) && item->valuestring != NULL)
        return zbrt_CopyText(item->valuestring, strlen(item->valuestring));
    return fallback;
}

static double zbrt_JsonNumber(const cJSON* object, const char* name, double fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    return cJSON_IsNumber(item) ? item->valuedouble : fallback;
}

static long long zbrt_JsonInteger(const cJSON* object, const char* name, long long fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    return cJSON_IsNumber(item) ? zbrt_ToInteger(item->valuedouble) : fallback;
}

static bool zbrt_JsonBool(const cJSON* object, const char* name, bool fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    if (cJSON_IsBool(item))
        return cJSON_IsTrue(item);
    if (cJSON_IsNumber(item))
        return item->valuedouble != 0;
    return fallback;
}

/* Reads a regular file of at most ZBRT_TILED_MAX_FILE_BYTES; null for anything else
 * (devices, pipes and folders could be read for ever or block). */
static char* zbrt_ReadWholeFile(const char* path, size_t* size)
{
    /* Non-blocking, so that opening a pipe does not wait for a writer. */
    int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return NULL;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > ZBRT_TILED_MAX_FILE_BYTES)
    {
        close(descriptor);
        return NULL;
    }
    FILE* file = fdopen(descriptor, "rb");
    if (file == NULL)
    {
        close(descriptor);
        return NULL;
    }
    size_t capacity = 65536;
    size_t used = 0;
    char* data = (char*)malloc(capacity + 1);
    while (data != NULL)
    {
        size_t got = fread(data + used, 1, capacity - used, file);
        used += got;
        if (used < capacity)
            break;
        /* The file grew while it was read. */
        if (capacity >= (size_t)ZBRT_TILED_MAX_FILE_BYTES)
        {
            free(data);
            data = NULL;
            break;
        }
        char* larger = (char*)realloc(data, capacity * 2 + 1);
        if (larger == NULL)
        {
            free(data);
            data = NULL;
            break;
        }
        data = larger;
        capacity *= 2;
    }
    bool failed = ferror(file) != 0;
    fclose(file);
    if (data == NULL || failed)
    {
        free(data);
        return NULL;
    }
    data[used] = '\0';
    *size = used;
    return data;
}

/* ---- Properties ---------------------------------------------------------------------- */

static const char* zbrt_PropertyValueText(const cJSON* value)
{
    if (cJSON_IsString(value))
        return zbrt_CopyText(value->valuestring, strlen(value->valuestring));
    if (cJSON_IsBool(value))
        return cJSON_IsTrue(value) ? "true" : "false";
    if (cJSON_IsNumber(value))
        return ZavikBasicRuntime_Str(value->valuedouble);
    if (cJSON_IsObject(value) || cJSON_IsArray(value))
    {
        char* json = cJSON_PrintUnformatted(value);
        if (json == NULL)
            return "";
        const char* text = zbrt_CopyText(json, strlen(json));
        cJSON_free(json);
        return text;
    }
    return "";
}

static void zbrt_ReadProperties(const cJSON* owner, TiledProperty*** properties, long long* length, long long* count)
{
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(owner, "properties");
    *properties = NULL;
    *length = 0;
    *count = 0;
    if (!cJSON_IsArray(list))
        return;
    long long total = cJSON_GetArraySize(list);
    if (total == 0)
        return;
    TiledProperty** items = (TiledProperty**)zbrt_Allocate((size_t)total * sizeof *items);
    long long used = 0;
    const cJSON* entry;
    cJSON_ArrayForEach(entry, list)
    {
        if (!cJSON_IsObject(entry))
            continue;
        TiledProperty* property = (TiledProperty*)zbrt_Allocate(sizeof *property);
        property->Name = zbrt_JsonText(entry, "name", "");
        property->Type = zbrt_JsonText(entry, "type", "string");
        property->Value = zbrt_PropertyValueText(cJSON_GetObjectItemCaseSensitive(entry, "value"));
        items[used++] = property;
    }
    *properties = used > 0 ? items : NULL;
    *length = used;
    *count = used;
}

/* ---- Tile data ----------------------------------------------------------------------- */

static int zbrt_Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

/* Decodes base64 (blanks ignored) into a malloc'd buffer. */
static unsigned char* zbrt_DecodeBase64(const char* text, size_t* size)
{
    size_t length = strlen(text);
    unsigned char* bytes = (unsigned char*)malloc(length / 4 * 3 + 3);
    if (bytes == NULL)
        return NULL;
    size_t used = 0;
    uint32_t buffer = 0;
    int bits = 0;
    for (const char* cursor = text; *cursor != '\0'; ++cursor)
    {
        unsigned char c = (unsigned char)*cursor;
        if (c == '=')
            break;
        if (zbrt_IsBlank((char)c))
            continue;
        int value = zbrt_Base64Value(c);
        if (value < 0)
        {
            free(bytes);
            return NULL;
        }
        buffer = (buffer << 6) | (uint32_t)value;
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            bytes[used++] = (unsigned char)(buffer >> bits);
        }
    }
    *size = used;
    return bytes;
}

enum { ZBRT_INFLATE_OK, ZBRT_INFLATE_BROKEN, ZBRT_INFLATE_TOO_LONG };

/* Inflates zlib or gzip data (told apart by their headers) into a malloc'd buffer of at
 * most maxSize bytes: data that would inflate to more is refused after maxSize + 1 bytes,
 * so a small bomb cannot take the memory. */
static int zbrt_Inflate(const unsigned char* input, size_t inputSize, size_t maxSize, unsigned char** result, size_t* size)
{
    *result = NULL;
    *size = 0;
    /* One byte more than allowed tells "exactly full" from "more to come". */
    size_t capacity = maxSize + 1;
    unsigned char* output = (unsigned char*)malloc(capacity);
    if (output == NULL)
        return ZBRT_INFLATE_BROKEN;
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
    {
        free(output);
        return ZBRT_INFLATE_BROKEN;
    }
    stream.next_in = (Bytef*)input;
    stream.avail_in = (uInt)inputSize;
    stream.next_out = output;
    stream.avail_out = (uInt)capacity;
    int status = Z_OK;
    while (status == Z_OK && stream.avail_out > 0)
        status = inflate(&stream, Z_NO_FLUSH);
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (produced > maxSize)
    {
        free(output);
        return ZBRT_INFLATE_TOO_LONG;
    }
    if (status != Z_STREAM_END)
    {
        free(output);
        return ZBRT_INFLATE_BROKEN;
    }
    *result = output;
    *size = produced;
    return ZBRT_INFLATE_OK;
}

/* Reads the "data" of a layer or chunk into `count` tile ids (missing ones are 0). */
static bool zbrt_ReadTileData(zbrtTiledReader* reader, const cJSON* layer, const cJSON* owner, long long* tiles, long long count)
{
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(owner, "data");
    if (data == NULL)
        return true;
    if (cJSON_IsArray(data))
    {
        long long index = 0;
        const cJSON* item;
        cJSON_ArrayForEach(item, data)
        {
            if (index >= count)
                break;
            if (!cJSON_IsNumber(item))
                return false;
            tiles[index++] = zbrt_ToInteger(item->valuedouble);
        }
        return true;
    }
    if (!cJSON_IsString(data))
        return false;
    const char* encoding = zbrt_JsonText(layer, "encoding", "csv");
    const char* compression = zbrt_JsonText(layer, "compression", "");
    if (strcmp(encoding, "base64") != 0)
        return false;
    size_t size = 0;
    unsigned char* bytes = zbrt_DecodeBase64(data->valuestring, &size);
    if (bytes == NULL)
        return false;
    if (strcmp(compression, "zlib") == 0 || strcmp(compression, "gzip") == 0)
    {
        size_t inflatedSize = 0;
        unsigned char* inflated = NULL;
        int status = zbrt_Inflate(bytes, size, (size_t)count * 4, &inflated, &inflatedSize);
        free(bytes);
        if (status == ZBRT_INFLATE_TOO_LONG)
            zbrt_TiledError(reader, "layer '%s' holds more tile data than its %lld tiles", zbrt_JsonText(layer, "name", ""), count);
        if (inflated == NULL)
            return false;
        bytes = inflated;
        size = inflatedSize;
    }
    else if (compression[0] != '\0')
    {
        free(bytes);
        return false;
    }
    for (long long index = 0; index < count && (size_t)index * 4 + 4 <= size; ++index)
    {
        const unsigned char* b = bytes + index * 4;
        tiles[index] = (long long)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
    }
    free(bytes);
    return true;
}

/* A tile layer or chunk has at least one tile and no more than the limit. */
static bool zbrt_TileSizeFits(long long width, long long height)
{
    return width > 0 && height > 0 && height <= ZBRT_TILED_MAX_TILES / width;
}

/* ---- Layers -------------------------------------------------------------------------- */

static void zbrt_AddLayer(zbrtTiledReader* reader, TiledLayer* layer, zbrtTiledLayerExtra extra)
{
    if (reader->layerCount == reader->layerCapacity)
    {
        long long capacity = reader->layerCapacity == 0 ? 8 : reader->layerCapacity * 2;
        TiledLayer** layers = (TiledLayer**)zbrt_Allocate((size_t)capacity * sizeof *layers);
        zbrtTiledLayerExtra* extras = (zbrtTiledLayerExtra*)zbrt_Allocate((size_t)capacity * sizeof *extras);
        if (reader->layerCount > 0)
        {
            memcpy(layers, reader->layers, (size_t)reader->layerCount * sizeof *layers);
            memcpy(extras, reader->extras, (size_t)reader->layerCount * sizeof *extras);
        }
        reader->layers = layers;
        reader->extras = extras;
        reader->layerCapacity = capacity;
    }
    reader->layers[reader->layerCount] = layer;
    reader->extras[reader->layerCount] = extra;
    ++reader->layerCount;
}

static bool zbrt_ReadChunks(zbrtTiledReader* reader, const cJSON* json, TiledLayer* layer, zbrtTiledLayerExtra* extra)
{
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(json, "chunks");
    long long total = cJSON_GetArraySize(list);
    if (total == 0)
        return true;
    extra->chunks = (zbrtTiledChunk*)zbrt_Allocate((size_t)total * sizeof *extra->chunks);
    long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
    const cJSON* item;
    cJSON_ArrayForEach(item, list)
    {
        if (!cJSON_IsObject(item))
            return false;
        zbrtTiledChunk* chunk = &extra->chunks[extra->chunkCount++];
        chunk->x = zbrt_JsonInteger(item, "x", 0);
        chunk->y = zbrt_JsonInteger(item, "y", 0);
        chunk->width = zbrt_JsonInteger(item, "width", 0);
        chunk->height = zbrt_JsonInteger(item, "height", 0);
        if (!zbrt_TileSizeFits(chunk->width, chunk->height))
        {
            zbrt_TiledError(reader, "chunk %lld of layer '%s' has the impossible size %lld x %lld", extra->chunkCount - 1,
                layer->Name, chunk->width, chunk->height);
            return false;
        }
        if (chunk->x < -ZBRT_TILED_MAX_CHUNK_POSITION || chunk->x > ZBRT_TILED_MAX_CHUNK_POSITION
            || chunk->y < -ZBRT_TILED_MAX_CHUNK_POSITION || chunk->y > ZBRT_TILED_MAX_CHUNK_POSITION)
        {
            zbrt_TiledError(reader, "chunk %lld of layer '%s' lies too far away at %lld, %lld", extra->chunkCount - 1,
                layer->Name, chunk->x, chunk->y);
            return false;
        }
        chunk->tiles = (long long*)zbrt_Allocate((size_t)(chunk->width * chunk->height) * sizeof(long long));
        if (!zbrt_ReadTileData(reader, json, item, chunk->tiles, chunk->width * chunk->height))
            return false;
        if (chunk->x < minX)
            minX = chunk->x;
        if (chunk->y < minY)
            minY = chunk->y;
        if (chunk->x + chunk->width > maxX)
            maxX = chunk->x + chunk->width;
        if (chunk->y + chunk->height > maxY)
            maxY = chunk->y + chunk->height;
    }
    /* The records get the rectangle that covers every chunk. */
    long long width = maxX - minX;
    long long height = maxY - minY;
    if (!zbrt_TileSizeFits(width, height))
    {
        zbrt_TiledError(reader, "the chunks of layer '%s' cover too many tiles (%lld x %lld)", layer->Name, width, height);
        return false;
    }
    extra->originX = minX;
    extra->originY = minY;
    layer->Width = width;
    layer->Height = height;
    long long count = width * height;
    layer->Tiles = count > 0 ? (long long*)zbrt_Allocate((size_t)count * sizeof(long long)) : NULL;
    layer->__zavik_basic_len_Tiles = count;
    layer->TileCount = count;
    for (long long c = 0; c < extra->chunkCount; ++c)
    {
        const zbrtTiledChunk* chunk = &extra->chunks[c];
        for (long long row = 0; row < chunk->height; ++row)
        {
            long long* target = layer->Tiles + (chunk->y - minY + row) * width + (chunk->x - minX);
            memcpy(target, chunk->tiles + row * chunk->width, (size_t)chunk->width * sizeof(long long));
        }
    }
    return true;
}

static void zbrt_ReadObjects(const cJSON* json, TiledLayer* layer, zbrtTiledLayerExtra* extra)
{
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(json, "objects");
    long long total = cJSON_GetArraySize(list);
    if (total == 0)
        return;
    layer->Objects = (TiledObject**)zbrt_Allocate((size_t)total * sizeof *layer->Objects);
    extra->objectBounds = (double*)zbrt_AllocateData((size_t)total * 4 * sizeof(double));
    long long used = 0;
    const cJSON* item;
    cJSON_ArrayForEach(item, list)
    {
        if (!cJSON_IsObject(item))
            continue;
        TiledObject* object = (TiledObject*)zbrt_Allocate(sizeof *object);
        object->Id = zbrt_JsonInteger(item, "id", 0);
        object->Visible = zbrt_JsonBool(item, "visible", true);
        object->Name = zbrt_JsonText(item, "name", "");
        /* Tiled 1.9 renamed the object's "type" to "class". */
        object->Type = zbrt_JsonText(item, "type", zbrt_JsonText(item, "class", ""));
        double* bounds = extra->objectBounds + used * 4;
        bounds[0] = zbrt_JsonNumber(item, "x", 0);
        bounds[1] = zbrt_JsonNumber(item, "y", 0);
        bounds[2] = zbrt_JsonNumber(item, "width", 0);
        bounds[3] = zbrt_JsonNumber(item, "height", 0);
        object->X = ZavikBasicRuntime_Round(bounds[0]);
        object->Y = ZavikBasicRuntime_Round(bounds[1]);
        object->Width = ZavikBasicRuntime_Round(bounds[2]);
        object->Height = ZavikBasicRuntime_Round(bounds[3]);
        zbrt_ReadProperties(item, &object->Properties, &object->__zavik_basic_len_Properties, &object->PropertyCount);
        layer->Objects[used++] = object;
    }
    layer->__zavik_basic_len_Objects = used;
    layer->ObjectCount = used;
    if (used == 0)
        layer->Objects = NULL;
}

/* Reads a layer list; the layers inside groups take the group's place, in order. */
static void zbrt_ReadLayers(zbrtTiledReader* reader, const cJSON* list, int depth)
{
    const cJSON* json;
    cJSON_ArrayForEach(json, list)
    {
        if (reader->failed)
            return;
        if (!cJSON_IsObject(json))
        {
            reader->failed = true;
            return;
        }
        const char* type = zbrt_JsonText(json, "type", "");
        if (strcmp(type, "group") == 0)
        {
            if (depth > 64)
            {
                reader->failed = true;
                return;
            }
            zbrt_ReadLayers(reader, cJSON_GetObjectItemCaseSensitive(json, "layers"), depth + 1);
            continue;
        }
        TiledLayer* layer = (TiledLayer*)zbrt_Allocate(sizeof *layer);
        zbrtTiledLayerExtra extra;
        memset(&extra, 0, sizeof extra);
        layer->Name = zbrt_JsonText(json, "name", "");
        layer->Type = type;
        layer->Width = zbrt_JsonInteger(json, "width", 0);
        layer->Height = zbrt_JsonInteger(json, "height", 0);
        if (cJSON_IsArray(cJSON_GetObjectItemCaseSensitive(json, "chunks")))
        {
            layer->Width = 0;
            layer->Height = 0;
            if (!zbrt_ReadChunks(reader, json, layer, &extra))
                reader->failed = true;
        }
        else if (cJSON_GetObjectItemCaseSensitive(json, "data") != NULL)
        {
            if (!zbrt_TileSizeFits(layer->Width, layer->Height))
            {
                zbrt_TiledError(reader, "layer '%s' has the impossible size %lld x %lld", layer->Name, layer->Width, layer->Height);
                return;
            }
            long long count = layer->Width * layer->Height;
            layer->Tiles = count > 0 ? (long long*)zbrt_Allocate((size_t)count * sizeof(long long)) : NULL;
            layer->__zavik_basic_len_Tiles = count;
            layer->TileCount = count;
            if (!zbrt_ReadTileData(reader, json, json, layer->Tiles, count))
                reader->failed = true;
        }
        zbrt_ReadObjects(json, layer, &extra);
        zbrt_ReadProperties(json, &layer->Properties, &layer->__zavik_basic_len_Properties, &layer->PropertyCount);
        zbrt_AddLayer(reader, layer, extra);
    }
}

/* ---- Tilesets ------------------------------------------------------------------------ */

static void zbrt_ReadTilesetFacts(const cJSON* json, TiledTileset* tileset)
{
    tileset->Name = zbrt_JsonText(json, "name", tileset->Name);
    tileset->Type = zbrt_JsonText(json, "type", tileset->Type);
    tileset->TileCount = zbrt_JsonInteger(json, "tilecount", tileset->TileCount);
    tileset->TileWidth = zbrt_JsonInteger(json, "tilewidth", tileset->TileWidth);
    tileset->TileHeight = zbrt_JsonInteger(json, "tileheight", tileset->TileHeight);
    if (cJSON_IsArray(cJSON_GetObjectItemCaseSensitive(json, "properties")))
        zbrt_ReadProperties(json, &tileset->Properties, &tileset->__zavik_basic_len_Properties, &tileset->PropertyCount);
}

/* The value of an attribute of the first <tileset> element of a .tsx file, or null. */
static const char* zbrt_XmlAttribute(const char* element, const char* elementEnd, const char* name)
{
    size_t nameLength = strlen(name);
    for (const char* cursor = element; cursor < elementEnd; ++cursor)
    {
        if (!zbrt_IsBlank(cursor[-1]) || strncmp(cursor, name, nameLength) != 0 || cursor[nameLength] != '=')
            continue;
        char quote = cursor[nameLength + 1];
        if (quote != '"' && quote != '\'')
            continue;
        const char* start = cursor + nameLength + 2;
        const char* end = memchr(start, quote, (size_t)(elementEnd - start));
        if (end == NULL)
            return NULL;
        return zbrt_CopyText(start, (size_t)(end - start));
    }
    return NULL;
}

static void zbrt_ReadXmlTilesetFacts(const char* text, TiledTileset* tileset)
{
    const char* element = strstr(text, "<tileset");
    if (element == NULL)
        return;
    element += 8;
    const char* end = strchr(element, '>');
    if (end == NULL)
        return;
    const char* value;
    if ((value = zbrt_XmlAttribute(element, end, "name")) != NULL)
        tileset->Name = value;
    if ((value = zbrt_XmlAttribute(element, end, "tilecount")) != NULL)
        tileset->TileCount = ZavikBasicRuntime_ToInt(value);
    if ((value = zbrt_XmlAttribute(element, end, "tilewidth")) != NULL)
        tileset->TileWidth = ZavikBasicRuntime_ToInt(value);
    if ((value = zbrt_XmlAttribute(element, end, "tileheight")) != NULL)
        tileset->TileHeight = ZavikBasicRuntime_ToInt(value);
}

static void zbrt_ReadExternalTileset(const zbrtTiledReader* reader, const char* source, TiledTileset* tileset)
{
    const char* path = source[0] == '/' ? source : zbrt_Join(reader->folder, source);
    size_t size = 0;
    char* text = zbrt_ReadWholeFile(path, &size);
    if (text == NULL)
        return;
    cJSON* json = cJSON_Parse(text);
    if (json != NULL)
    {
        if (cJSON_IsObject(json))
            zbrt_ReadTilesetFacts(json, tileset);
        cJSON_Delete(json);
    }
    else
    {
        zbrt_ReadXmlTilesetFacts(text, tileset);
    }
    free(text);
}

static void zbrt_ReadTilesets(const zbrtTiledReader* reader, const cJSON* list, TiledMap* map)
{
    long long total = cJSON_GetArraySize(list);
    if (total == 0)
        return;
    map->Tilesets = (TiledTileset**)zbrt_Allocate((size_t)total * sizeof *map->Tilesets);
    long long used = 0;
    const cJSON* json;
    cJSON_ArrayForEach(json, list)
    {
        if (!cJSON_IsObject(json))
            continue;
        TiledTileset* tileset = (TiledTileset*)zbrt_Allocate(sizeof *tileset);
        tileset->Name = "";
        tileset->Type = "tileset";
        tileset->FirstGid = zbrt_JsonInteger(json, "firstgid", 1);
        const char* source = zbrt_JsonText(json, "source", NULL);
        if (source != NULL)
            zbrt_ReadExternalTileset(reader, source, tileset);
        zbrt_ReadTilesetFacts(json, tileset);
        map->Tilesets[used++] = tileset;
    }
    map->__zavik_basic_len_Tilesets = used;
    map->TilesetCount = used;
    if (used == 0)
        map->Tilesets = NULL;
}

/* ---- Loading ------------------------------------------------------------------------- */

/* Null when the file cannot be read or is not a map; a map with sizes that no map can
 * have is a runtime error of the operation. */
static zbrtLoadedMap* zbrt_LoadMap(const char* fileName, const char* operation)
{
    fileName = zbrt_Text(fileName);
    if (fileName[0] == '\0')
        return NULL;
    size_t size = 0;
    char* text = zbrt_ReadWholeFile(fileName, &size);
    if (text == NULL)
        return NULL;
    cJSON* json = cJSON_ParseWithLength(text, size);
    free(text);
    if (json == NULL)
        return NULL;
    if (!cJSON_IsObject(json))
    {
        cJSON_Delete(json);
        return NULL;
    }

    zbrtTiledReader reader;
    memset(&reader, 0, sizeof reader);
    reader.folder = ZavikBasicRuntime_FileDir(fileName);

    TiledMap* map = (TiledMap*)zbrt_Allocate(sizeof *map);
    map->Width = zbrt_JsonInteger(json, "width", 0);
    map->Height = zbrt_JsonInteger(json, "height", 0);
    map->TileWidth = zbrt_JsonInteger(json, "tilewidth", 0);
    map->TileHeight = zbrt_JsonInteger(json, "tileheight", 0);
    map->Type = zbrt_JsonText(json, "type", "map");
    map->Orientation = zbrt_JsonText(json, "orientation", "orthogonal");
    map->Infinite = zbrt_JsonBool(json, "infinite", false);
    zbrt_ReadProperties(json, &map->Properties, &map->__zavik_basic_len_Properties, &map->PropertyCount);
    zbrt_ReadTilesets(&reader, cJSON_GetObjectItemCaseSensitive(json, "tilesets"), map);
    zbrt_ReadLayers(&reader, cJSON_GetObjectItemCaseSensitive(json, "layers"), 0);
    cJSON_Delete(json);
    if (reader.error[0] != '\0')
        zbrt_Fail("%s: map '%s': %s", operation, fileName, reader.error);
    if (reader.failed)
        return NULL;

    map->Layers = reader.layerCount > 0 ? reader.layers : NULL;
    map->__zavik_basic_len_Layers = reader.layerCount;
    map->LayerCount = reader.layerCount;
    zbrtLoadedMap* loaded = (zbrtLoadedMap*)zbrt_Allocate(sizeof *loaded);
    loaded->map = map;
    loaded->layers = reader.extras;
    return loaded;
}

/* Null when the file cannot be read or is not a map in the JSON map format. */
TiledMap* ZavikBasicRuntime_LoadTiledMap(const char* fileName)
{
    zbrtLoadedMap* loaded = zbrt_LoadMap(fileName, "LoadTiledMap");
    return loaded != NULL ? loaded->map : NULL;
}

void ZavikBasicRuntime_FreeLoadedTiledMap(TiledMap** mapPointer)
{
    if (mapPointer == NULL || *mapPointer == NULL)
        return;
    TiledMap* map = *mapPointer;
    *mapPointer = NULL;
    /* The parts stay valid for any variable that still refers to them; the collector
     * reclaims them when nothing does. */
    zbrt_Abandon(map);
}

/* ---- Map handles --------------------------------------------------------------------- */

/* Handle h is slot h - 1; handles are never reused. The table lives in collector memory
 * so that it keeps the loaded maps alive. */
static zbrtLoadedMap** zbrtMaps;
static long long zbrtMapCount;
static long long zbrtMapCapacity;

long long ZavikBasicRuntime_TiledLoadMap(const char* fileName)
{
    zbrtLoadedMap* loaded = zbrt_LoadMap(fileName, "TiledLoadMap");
    if (loaded == NULL)
        return 0;
    if (zbrtMapCount == zbrtMapCapacity)
    {
        long long capacity = zbrtMapCapacity == 0 ? 8 : zbrtMapCapacity * 2;
        zbrtLoadedMap** maps = (zbrtLoadedMap**)zbrt_Allocate((size_t)capacity * sizeof *maps);
        if (zbrtMapCount > 0)
            memcpy(maps, zbrtMaps, (size_t)zbrtMapCount * sizeof *maps);
        zbrtMaps = maps;
        zbrtMapCapacity = capacity;
    }
    zbrtMaps[zbrtMapCount] = loaded;
    return ++zbrtMapCount;
}

static zbrtLoadedMap* zbrt_GetMap(long long mapHandle, const char* operation)
{
    if (mapHandle < 1 || mapHandle > zbrtMapCount || zbrtMaps[mapHandle - 1] == NULL)
        zbrt_Fail("%s: map handle %lld is not a loaded map", operation, mapHandle);
    return zbrtMaps[mapHandle - 1];
}

void ZavikBasicRuntime_TiledFreeMap(long long mapHandle)
{
    zbrt_GetMap(mapHandle, "TiledFreeMap");
    zbrtMaps[mapHandle - 1] = NULL;
}

static void zbrt_CheckIndex(long long index, long long count, const char* operation, const char* what, const char* owner)
{
    if (index < 0 || index >= count)
    {
        if (count == 0)
            zbrt_Fail("%s: %s index %lld is out of range (the %s has none)", operation, what, index, owner);
        zbrt_Fail("%s: %s index %lld is out of range (0 to %lld)", operation, what, index, count - 1);
    }
}

static TiledLayer* zbrt_GetLayer(long long mapHandle, long long layerIndex, const char* operation, zbrtTiledLayerExtra** extra)
{
    zbrtLoadedMap* loaded = zbrt_GetMap(mapHandle, operation);
    zbrt_CheckIndex(layerIndex, loaded->map->LayerCount, operation, "layer", "map");
    if (extra != NULL)
        *extra = &loaded->layers[layerIndex];
    return loaded->map->Layers[layerIndex];
}

static const zbrtTiledChunk* zbrt_GetChunk(long long mapHandle, long long layerIndex, long long chunkIndex, const char* operation)
{
    zbrtTiledLayerExtra* extra;
    zbrt_GetLayer(mapHandle, layerIndex, operation, &extra);
    zbrt_CheckIndex(chunkIndex, extra->chunkCount, operation, "chunk", "layer");
    return &extra->chunks[chunkIndex];
}

static TiledObject* zbrt_GetObject(long long mapHandle, long long layerIndex, long long objectIndex, const char* operation, const double** bounds)
{
    zbrtTiledLayerExtra* extra;
    TiledLayer* layer = zbrt_GetLayer(mapHandle, layerIndex, operation, &extra);
    zbrt_CheckIndex(objectIndex, layer->ObjectCount, operation, "object", "layer");
    if (bounds != NULL)
        *bounds = extra->objectBounds + objectIndex * 4;
    return layer->Objects[objectIndex];
}

static TiledTileset* zbrt_GetTileset(long long mapHandle, long long tilesetIndex, const char* operation)
{
    zbrtLoadedMap* loaded = zbrt_GetMap(mapHandle, operation);
    zbrt_CheckIndex(tilesetIndex, loaded->map->TilesetCount, operation, "tileset", "map");
    return loaded->map->Tilesets[tilesetIndex];
}

static TiledProperty* zbrt_GetProperty(TiledProperty** properties, long long count, long long propertyIndex, const char* operation, const char* owner)
{
    zbrt_CheckIndex(propertyIndex, count, operation, "property", owner);
    return properties[propertyIndex];
}

/* Map */

long long ZavikBasicRuntime_TiledMapWidth(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapWidth")->map->Width; }
long long ZavikBasicRuntime_TiledMapHeight(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapHeight")->map->Height; }
long long ZavikBasicRuntime_TiledMapTileWidth(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapTileWidth")->map->TileWidth; }
long long ZavikBasicRuntime_TiledMapTileHeight(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapTileHeight")->map->TileHeight; }
const char* ZavikBasicRuntime_TiledMapType(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapType")->map->Type; }
const char* ZavikBasicRuntime_TiledMapOrientation(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapOrientation")->map->Orientation; }
bool ZavikBasicRuntime_TiledMapInfinite(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapInfinite")->map->Infinite; }
long long ZavikBasicRuntime_TiledMapTilesetCount(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapTilesetCount")->map->TilesetCount; }
long long ZavikBasicRuntime_TiledMapPropertyCount(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapPropertyCount")->map->PropertyCount; }

static TiledProperty* zbrt_MapProperty(long long mapHandle, long long propertyIndex, const char* operation)
{
    TiledMap* map = zbrt_GetMap(mapHandle, operation)->map;
    return zbrt_GetProperty(map->Properties, map->PropertyCount, propertyIndex, operation, "map");
}

const char* ZavikBasicRuntime_TiledMapPropertyName(long long mapHandle, long long propertyIndex) { return zbrt_MapProperty(mapHandle, propertyIndex, "TiledMapPropertyName")->Name; }
const char* ZavikBasicRuntime_TiledMapPropertyType(long long mapHandle, long long propertyIndex) { return zbrt_MapProperty(mapHandle, propertyIndex, "TiledMapPropertyType")->Type; }
const char* ZavikBasicRuntime_TiledMapPropertyValue(long long mapHandle, long long propertyIndex) { return zbrt_MapProperty(mapHandle, propertyIndex, "TiledMapPropertyValue")->Value; }
long long ZavikBasicRuntime_TiledMapLayerCount(long long mapHandle) { return zbrt_GetMap(mapHandle, "TiledMapLayerCount")->map->LayerCount; }

/* Layers */

const char* ZavikBasicRuntime_TiledLayerName(long long mapHandle, long long layerIndex) { return zbrt_GetLayer(mapHandle, layerIndex, "TiledLayerName", NULL)->Name; }
const char* ZavikBasicRuntime_TiledLayerType(long long mapHandle, long long layerIndex) { return zbrt_GetLayer(mapHandle, layerIndex, "TiledLayerType", NULL)->Type; }
long long ZavikBasicRuntime_TiledLayerWidth(long long mapHandle, long long layerIndex) { return zbrt_GetLayer(mapHandle, layerIndex, "TiledLayerWidth", NULL)->Width; }
long long ZavikBasicRuntime_TiledLayerHeight(long long mapHandle, long long layerIndex) { return zbrt_GetLayer(mapHandle, layerIndex, "TiledLayerHeight", NULL)->Height; }

/* The tile id at a place (0 for an empty place or one outside the layer). Finite maps
 * count x and y from the layer's top-left tile; infinite maps use the map's tile
 * coordinates, as the chunks do, so they may be negative. */
long long ZavikBasicRuntime_TiledLayerTileAt(long long mapHandle, long long layerIndex, long long x, long long y)
{
    zbrtTiledLayerExtra* extra;
    TiledLayer* layer = zbrt_GetLayer(mapHandle, layerIndex, "TiledLayerTileAt", &extra);
    if (extra->chunkCount > 0)
    {
        for (long long c = 0; c < extra->chunkCount; ++c)
        {
            const zbrtTiledChunk* chunk = &extra->chunks[c];
            if (x >= chunk->x && x - chunk->x < chunk->width && y >= chunk->y && y - chunk->y < chunk->height)
                return chunk->tiles[(y - chunk->y) * chunk->width + (x - chunk->x)];
        }
        return 0;
    }
    if (x < 0 || y < 0 || x >= layer->Width || y >= layer->Height)
        return 0;
    long long index = y * layer->Width + x;
    return index < layer->__zavik_basic_len_Tiles ? layer->Tiles[index] : 0;
}

long long ZavikBasicRuntime_TiledLayerChunkCount(long long mapHandle, long long layerIndex)
{
    zbrtTiledLayerExtra* extra;
    zbrt_GetLayer(mapHandle, layerIndex, "TiledLayerChunkCount", &extra);
    return extra->chunkCount;
}

long long ZavikBasicRuntime_TiledLayerPropertyCount(long long mapHandle, long long layerIndex) { return zbrt_GetLayer(mapHandle, layerIndex, "TiledLayerPropertyCount", NULL)->PropertyCount; }

static TiledProperty* zbrt_LayerProperty(long long mapHandle, long long layerIndex, long long propertyIndex, const char* operation)
{
    TiledLayer* layer = zbrt_GetLayer(mapHandle, layerIndex, operation, NULL);
    return zbrt_GetProperty(layer->Properties, layer->PropertyCount, propertyIndex, operation, "layer");
}

const char* ZavikBasicRuntime_TiledLayerPropertyName(long long mapHandle, long long layerIndex, long long propertyIndex) { return zbrt_LayerProperty(mapHandle, layerIndex, propertyIndex, "TiledLayerPropertyName")->Name; }
const char* ZavikBasicRuntime_TiledLayerPropertyType(long long mapHandle, long long layerIndex, long long propertyIndex) { return zbrt_LayerProperty(mapHandle, layerIndex, propertyIndex, "TiledLayerPropertyType")->Type; }
const char* ZavikBasicRuntime_TiledLayerPropertyValue(long long mapHandle, long long layerIndex, long long propertyIndex) { return zbrt_LayerProperty(mapHandle, layerIndex, propertyIndex, "TiledLayerPropertyValue")->Value; }

/* Chunks */

long long ZavikBasicRuntime_TiledChunkX(long long mapHandle, long long layerIndex, long long chunkIndex) { return zbrt_GetChunk(mapHandle, layerIndex, chunkIndex, "TiledChunkX")->x; }
long long ZavikBasicRuntime_TiledChunkY(long long mapHandle, long long layerIndex, long long chunkIndex) { return zbrt_GetChunk(mapHandle, layerIndex, chunkIndex, "TiledChunkY")->y; }
long long ZavikBasicRuntime_TiledChunkWidth(long long mapHandle, long long layerIndex, long long chunkIndex) { return zbrt_GetChunk(mapHandle, layerIndex, chunkIndex, "TiledChunkWidth")->width; }
long long ZavikBasicRuntime_TiledChunkHeight(long long mapHandle, long long layerIndex, long long chunkIndex) { return zbrt_GetChunk(mapHandle, layerIndex, chunkIndex, "TiledChunkHeight")->height; }

/* x and y count from the chunk's top-left tile; outside the chunk gives 0. */
long long ZavikBasicRuntime_TiledChunkTileAt(long long mapHandle, long long layerIndex, long long chunkIndex, long long x, long long y)
{
    const zbrtTiledChunk* chunk = zbrt_GetChunk(mapHandle, layerIndex, chunkIndex, "TiledChunkTileAt");
    if (x < 0 || y < 0 || x >= chunk->width || y >= chunk->height)
        return 0;
    return chunk->tiles[y * chunk->width + x];
}

/* Objects */

long long ZavikBasicRuntime_TiledLayerObjectCount(long long mapHandle, long long layerIndex) { return zbrt_GetLayer(mapHandle, layerIndex, "TiledLayerObjectCount", NULL)->ObjectCount; }
long long ZavikBasicRuntime_TiledObjectId(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_GetObject(mapHandle, layerIndex, objectIndex, "TiledObjectId", NULL)->Id; }
bool ZavikBasicRuntime_TiledObjectVisible(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_GetObject(mapHandle, layerIndex, objectIndex, "TiledObjectVisible", NULL)->Visible; }
const char* ZavikBasicRuntime_TiledObjectName(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_GetObject(mapHandle, layerIndex, objectIndex, "TiledObjectName", NULL)->Name; }
const char* ZavikBasicRuntime_TiledObjectType(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_GetObject(mapHandle, layerIndex, objectIndex, "TiledObjectType", NULL)->Type; }

static double zbrt_ObjectBound(long long mapHandle, long long layerIndex, long long objectIndex, int which, const char* operation)
{
    const double* bounds;
    zbrt_GetObject(mapHandle, layerIndex, objectIndex, operation, &bounds);
    return bounds[which];
}

double ZavikBasicRuntime_TiledObjectX(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_ObjectBound(mapHandle, layerIndex, objectIndex, 0, "TiledObjectX"); }
double ZavikBasicRuntime_TiledObjectY(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_ObjectBound(mapHandle, layerIndex, objectIndex, 1, "TiledObjectY"); }
double ZavikBasicRuntime_TiledObjectWidth(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_ObjectBound(mapHandle, layerIndex, objectIndex, 2, "TiledObjectWidth"); }
double ZavikBasicRuntime_TiledObjectHeight(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_ObjectBound(mapHandle, layerIndex, objectIndex, 3, "TiledObjectHeight"); }
long long ZavikBasicRuntime_TiledObjectPropertyCount(long long mapHandle, long long layerIndex, long long objectIndex) { return zbrt_GetObject(mapHandle, layerIndex, objectIndex, "TiledObjectPropertyCount", NULL)->PropertyCount; }

static TiledProperty* zbrt_ObjectProperty(long long mapHandle, long long layerIndex, long long objectIndex, long long propertyIndex, const char* operation)
{
    TiledObject* object = zbrt_GetObject(mapHandle, layerIndex, objectIndex, operation, NULL);
    return zbrt_GetProperty(object->Properties, object->PropertyCount, propertyIndex, operation, "object");
}

const char* ZavikBasicRuntime_TiledObjectPropertyName(long long mapHandle, long long layerIndex, long long objectIndex, long long propertyIndex) { return zbrt_ObjectProperty(mapHandle, layerIndex, objectIndex, propertyIndex, "TiledObjectPropertyName")->Name; }
const char* ZavikBasicRuntime_TiledObjectPropertyType(long long mapHandle, long long layerIndex, long long objectIndex, long long propertyIndex) { return zbrt_ObjectProperty(mapHandle, layerIndex, objectIndex, propertyIndex, "TiledObjectPropertyType")->Type; }
const char* ZavikBasicRuntime_TiledObjectPropertyValue(long long mapHandle, long long layerIndex, long long objectIndex, long long propertyIndex) { return zbrt_ObjectProperty(mapHandle, layerIndex, objectIndex, propertyIndex, "TiledObjectPropertyValue")->Value; }

/* Tilesets */

const char* ZavikBasicRuntime_TiledTilesetName(long long mapHandle, long long tilesetIndex) { return zbrt_GetTileset(mapHandle, tilesetIndex, "TiledTilesetName")->Name; }
const char* ZavikBasicRuntime_TiledTilesetType(long long mapHandle, long long tilesetIndex) { return zbrt_GetTileset(mapHandle, tilesetIndex, "TiledTilesetType")->Type; }
long long ZavikBasicRuntime_TiledTilesetFirstGid(long long mapHandle, long long tilesetIndex) { return zbrt_GetTileset(mapHandle, tilesetIndex, "TiledTilesetFirstGid")->FirstGid; }
long long ZavikBasicRuntime_TiledTilesetTileCount(long long mapHandle, long long tilesetIndex) { return zbrt_GetTileset(mapHandle, tilesetIndex, "TiledTilesetTileCount")->TileCount; }
long long ZavikBasicRuntime_TiledTilesetTileWidth(long long mapHandle, long long tilesetIndex) { return zbrt_GetTileset(mapHandle, tilesetIndex, "TiledTilesetTileWidth")->TileWidth; }
long long ZavikBasicRuntime_TiledTilesetTileHeight(long long mapHandle, long long tilesetIndex) { return zbrt_GetTileset(mapHandle, tilesetIndex, "TiledTilesetTileHeight")->TileHeight; }
long long ZavikBasicRuntime_TiledTilesetPropertyCount(long long mapHandle, long long tilesetIndex) { return zbrt_GetTileset(mapHandle, tilesetIndex, "TiledTilesetPropertyCount")->PropertyCount; }

static TiledProperty* zbrt_TilesetProperty(long long mapHandle, long long tilesetIndex, long long propertyIndex, const char* operation)
{
    TiledTileset* tileset = zbrt_GetTileset(mapHandle, tilesetIndex, operation);
    return zbrt_GetProperty(tileset->Properties, tileset->PropertyCount, propertyIndex, operation, "tileset");
}

const char* ZavikBasicRuntime_TiledTilesetPropertyName(long long mapHandle, long long tilesetIndex, long long propertyIndex) { return zbrt_TilesetProperty(mapHandle, tilesetIndex, propertyIndex, "TiledTilesetPropertyName")->Name; }
const char* ZavikBasicRuntime_TiledTilesetPropertyType(long long mapHandle, long long tilesetIndex, long long propertyIndex) { return zbrt_TilesetProperty(mapHandle, tilesetIndex, propertyIndex, "TiledTilesetPropertyType")->Type; }
const char* ZavikBasicRuntime_TiledTilesetPropertyValue(long long mapHandle, long long tilesetIndex, long long propertyIndex) { return zbrt_TilesetProperty(mapHandle, tilesetIndex, propertyIndex, "TiledTilesetPropertyValue")->Value; }
