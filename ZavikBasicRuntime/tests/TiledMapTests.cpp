#include "RuntimeTestSupport.h"

#include <sys/stat.h>
#include <zlib.h>

using namespace ZavikBasicRuntimeTests;

namespace {

// ZB_RUNTIME_TEST_MAPS is the folder of sample maps that these tests open by name.
std::string MapPath(const char* name) { return std::string(ZB_RUNTIME_TEST_MAPS) + "/" + name; }

// A linear search by name over a record's property array. The first match wins, and a missing name
// gives nullptr so the caller can ASSERT on it.
const TiledProperty* Property(TiledProperty** properties, long long count, const char* name) {
    for (long long i = 0; i < count; ++i)
        if (S(properties[i]->Name) == name) return properties[i];
    return nullptr;
}

// finite.json is a 3 by 2 map of 16-pixel tiles. The loaded record is checked field by field, then
// freed.
TEST(RuntimeTiledMaps, FiniteMapFillsTheRecords) {
    TiledMap* map = ZavikBasicRuntime_LoadTiledMap(MapPath("finite.json").c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Width, 3);
    EXPECT_EQ(map->Height, 2);
    EXPECT_EQ(map->TileWidth, 16);
    EXPECT_EQ(map->TileHeight, 16);
    EXPECT_EQ(S(map->Type), "map");
    EXPECT_EQ(S(map->Orientation), "orthogonal");
    EXPECT_FALSE(map->Infinite);

    // Group layers are replaced by the layers inside them.
    ASSERT_EQ(map->LayerCount, 4);
    // The runtime array length must match LayerCount, since array operations on the program side
    // use that length.
    EXPECT_EQ(map->__zavik_basic_len_Layers, 4);
    // The expected names and types follow file order, with each group's layers in the group's
    // place.
    const char* names[] = {"ground", "things", "sky", "clouds"};
    const char* types[] = {"tilelayer", "objectgroup", "imagelayer", "tilelayer"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(S(map->Layers[i]->Name), names[i]);
        EXPECT_EQ(S(map->Layers[i]->Type), types[i]);
    }

    const TiledLayer* ground = map->Layers[0];
    ASSERT_EQ(ground->TileCount, 6);
    EXPECT_EQ(ground->__zavik_basic_len_Tiles, 6);
    // 2147483654 is above the 32-bit signed maximum of 2147483647, so tile ids are kept as long
    // long and no bits are lost.
    const long long groundTiles[] = {1, 2, 3, 4, 0, 2147483654LL};  // flip flags stay in the id
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ground->Tiles[i], groundTiles[i]);
    ASSERT_EQ(ground->PropertyCount, 1);
    EXPECT_EQ(S(ground->Properties[0]->Value), "-1");
    // A layer without objects holds a null array with count 0, not an empty allocation.
    EXPECT_EQ(ground->ObjectCount, 0);
    EXPECT_EQ(ground->Objects, nullptr);

    // Decoded from unpacked base64 into the same row-major order as the JSON array of ground.
    const TiledLayer* clouds = map->Layers[3];  // base64 without compression
    const long long cloudTiles[] = {9, 0, 10, 0, 11, 12};
    ASSERT_EQ(clouds->TileCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(clouds->Tiles[i], cloudTiles[i]);

    // An image layer has no tiles: count 0 and a null array.
    EXPECT_EQ(map->Layers[2]->TileCount, 0);
    EXPECT_EQ(map->Layers[2]->Tiles, nullptr);

    // It takes the pointer's address and sets it to null, so the second call is on a null pointer.
    ZavikBasicRuntime_FreeLoadedTiledMap(&map);
    EXPECT_EQ(map, nullptr);
    ZavikBasicRuntime_FreeLoadedTiledMap(&map);  // freeing Null does nothing
}

// The object layer is layers[1] and holds two objects in file order.
TEST(RuntimeTiledMaps, ObjectsAndTheirProperties) {
    TiledMap* map = ZavikBasicRuntime_LoadTiledMap(MapPath("finite.json").c_str());
    ASSERT_NE(map, nullptr);
    const TiledLayer* things = map->Layers[1];
    ASSERT_EQ(things->ObjectCount, 2);
    EXPECT_EQ(things->__zavik_basic_len_Objects, 2);
    const TiledObject* hero = things->Objects[0];
    EXPECT_EQ(hero->Id, 7);
    EXPECT_TRUE(hero->Visible);
    EXPECT_EQ(S(hero->Name), "hero");
    EXPECT_EQ(S(hero->Type), "player");
    // The file's 10.6 and 20.4, as the handle test shows, are rounded to 11 and 20. The door's
    // -3.5 becomes -4, so halves go away from zero.
    EXPECT_EQ(hero->X, 11);  // the records hold rounded coordinates
    EXPECT_EQ(hero->Y, 20);
    EXPECT_EQ(hero->Width, 16);
    EXPECT_EQ(hero->Height, 32);
    ASSERT_EQ(hero->PropertyCount, 1);
    EXPECT_EQ(S(hero->Properties[0]->Name), "speed");
    EXPECT_EQ(S(hero->Properties[0]->Type), "float");
    EXPECT_EQ(S(hero->Properties[0]->Value), "1.25");

    const TiledObject* door = things->Objects[1];
    EXPECT_FALSE(door->Visible);
    EXPECT_EQ(S(door->Type), "exit");  // "class" in newer files
    EXPECT_EQ(door->X, -4);
    EXPECT_EQ(door->PropertyCount, 0);
    EXPECT_EQ(door->Properties, nullptr);
}

// Every property value is stored as text whatever its type: a bool as "true", a color as its hex
// text, and a class value as compact JSON.
TEST(RuntimeTiledMaps, PropertyValuesAsText) {
    TiledMap* map = ZavikBasicRuntime_LoadTiledMap(MapPath("finite.json").c_str());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->PropertyCount, 6);
    EXPECT_EQ(map->__zavik_basic_len_Properties, 6);
    struct Expected { const char* name; const char* type; const char* value; };
    const Expected expected[] = {
        {"title", "string", "Level 1"}, {"gravity", "float", "9.5"}, {"lives", "int", "3"},
        {"dark", "bool", "true"},       {"tint", "color", "#ff00ff00"}, {"spawn", "class", "{\"x\":1,\"y\":2}"},
    };
    for (const auto& e : expected) {
        const TiledProperty* property = Property(map->Properties, map->PropertyCount, e.name);
        ASSERT_NE(property, nullptr) << e.name;
        EXPECT_EQ(S(property->Type), e.type);
        EXPECT_EQ(S(property->Value), e.value);
    }
}

// Three tilesets in map order: one embedded in the map, one JSON file and one XML file, both found
// relative to the map.
TEST(RuntimeTiledMaps, TilesetsInsideAndBesideTheMap) {
    TiledMap* map = ZavikBasicRuntime_LoadTiledMap(MapPath("finite.json").c_str());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->TilesetCount, 3);
    EXPECT_EQ(map->__zavik_basic_len_Tilesets, 3);
    const TiledTileset* terrain = map->Tilesets[0];
    EXPECT_EQ(S(terrain->Name), "terrain");
    EXPECT_EQ(S(terrain->Type), "tileset");
    EXPECT_EQ(terrain->FirstGid, 1);
    EXPECT_EQ(terrain->TileCount, 64);
    EXPECT_EQ(terrain->TileWidth, 16);
    ASSERT_EQ(terrain->PropertyCount, 1);
    EXPECT_EQ(S(terrain->Properties[0]->Value), "false");

    // Ids 1 to 64 belong to terrain's 64 tiles, so 65 is the first id free for items.
    const TiledTileset* items = map->Tilesets[1];  // external.tsj, found beside the map
    EXPECT_EQ(S(items->Name), "items");
    EXPECT_EQ(items->FirstGid, 65);
    EXPECT_EQ(items->TileCount, 35);
    EXPECT_EQ(items->TileHeight, 8);
    ASSERT_EQ(items->PropertyCount, 1);
    EXPECT_EQ(S(items->Properties[0]->Value), "pickups");

    // Only the attributes of the .tsx root element are read, which gives name, counts and tile
    // sizes.
    const TiledTileset* legacy = map->Tilesets[2];  // legacy.tsx: the facts of its root element
    EXPECT_EQ(S(legacy->Name), "old stuff");
    EXPECT_EQ(legacy->FirstGid, 100);
    EXPECT_EQ(legacy->TileCount, 12);
    EXPECT_EQ(legacy->TileWidth, 32);
    EXPECT_EQ(legacy->TileHeight, 24);
}

// In an infinite map each layer's tiles come from chunks that may lie at negative coordinates, and
// the layer covers their bounding rectangle.
TEST(RuntimeTiledMaps, InfiniteMapCoversItsChunks) {
    TiledMap* map = ZavikBasicRuntime_LoadTiledMap(MapPath("infinite.json").c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->Infinite);
    EXPECT_EQ(S(map->Orientation), "isometric");
    ASSERT_EQ(map->LayerCount, 3);

    // Chunks at (-2,0) and (0,2), each 2 by 2 (zlib): one 4 by 4 rectangle from (-2,0).
    const TiledLayer* zlibLayer = map->Layers[0];
    // Worked example: chunks at x -2 and 0, each 2 wide, span x -2 to 1, that is 4 columns. At y 0
    // and 2, each 2 high, they span 4 rows, so 16 tiles with zeros where no chunk lies.
    EXPECT_EQ(zlibLayer->Width, 4);
    EXPECT_EQ(zlibLayer->Height, 4);
    ASSERT_EQ(zlibLayer->TileCount, 16);
    const long long expected[] = {1, 2, 0, 0,
                                  3, 4, 0, 0,
                                  0, 0, 5, 6,
                                  0, 0, 7, 8};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(zlibLayer->Tiles[i], expected[i]) << i;

    // Chunk data may be a plain JSON array or base64 packed with zlib or gzip, and each reaches
    // the same layout.
    const TiledLayer* csvLayer = map->Layers[1];
    EXPECT_EQ(csvLayer->Width, 3);
    EXPECT_EQ(csvLayer->Height, 1);
    EXPECT_EQ(csvLayer->Tiles[2], 23);

    const TiledLayer* gzipLayer = map->Layers[2];
    ASSERT_EQ(gzipLayer->TileCount, 2);
    EXPECT_EQ(gzipLayer->Tiles[0], 31);
    EXPECT_EQ(gzipLayer->Tiles[1], 32);
}

// Each failure gives null, or 0 from the handle API, rather than stopping the program.
TEST(RuntimeTiledMaps, UnreadableMapsGiveNull) {
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(MapPath("missing.json").c_str()), nullptr);
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(MapPath("broken.json").c_str()), nullptr);
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(MapPath("zstd.json").c_str()), nullptr);  // unsupported compression
    // legacy.tsx is a tileset, not a map.
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(MapPath("legacy.tsx").c_str()), nullptr);
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(ZB_RUNTIME_TEST_MAPS), nullptr);  // a folder
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(""), nullptr);
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(nullptr), nullptr);
    EXPECT_EQ(ZavikBasicRuntime_TiledLoadMap(MapPath("broken.json").c_str()), 0);

    ScratchFolder folder;
    // Malformed inputs: a root that is not an object, tile data that is not numbers, text that is
    // not base64, and compressed data that cannot be read. Each must give null, never a partly
    // filled map.
    const char* hostile[] = {
        "[1, 2, 3]",
        R"({"layers": [{"type": "tilelayer", "chunks": [{"x": 0, "y": 0, "width": 2, "height": 1, "data": ["a", "b"]}]}]})",
        R"({"layers": [{"type": "tilelayer", "width": 1, "height": 1, "encoding": "base64", "data": "!!!"}]})",
        R"({"layers": [{"type": "tilelayer", "width": 1, "height": 1, "encoding": "base64", "compression": "zlib", "data": "AAAA"}]})",
    };
    for (const char* json : hostile) {
        folder.Write("hostile.json", json);
        EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(folder.File("hostile.json").c_str()), nullptr) << json;
    }
    // An empty object is a valid map: no layers, a null array, and the type "map" even though the
    // file names none.
    folder.Write("empty.json", "{}");
    TiledMap* empty = ZavikBasicRuntime_LoadTiledMap(folder.File("empty.json").c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->LayerCount, 0);
    EXPECT_EQ(empty->Layers, nullptr);
    EXPECT_EQ(S(empty->Type), "map");
}

// Sizes no map can have would hang or take the memory: they stop the program instead.
TEST(RuntimeTiledMapsDeathTest, ImpossibleSizesAreRuntimeErrors) {
    // One file is overwritten per case. Each case runs in a child process because the error ends
    // it.
    ScratchFolder folder;
    struct Case { const char* json; const char* error; };
    const Case cases[] = {
        {R"({"layers": [{"name": "big", "type": "tilelayer", "width": 100000000, "height": 100000000, "data": []}]})",
         "layer 'big' has the impossible size 100000000 x 100000000"},
        {R"({"layers": [{"name": "neg", "type": "tilelayer", "width": -5, "height": 2, "data": [1]}]})",
         "layer 'neg' has the impossible size -5 x 2"},
        {R"({"layers": [{"name": "flat", "type": "tilelayer", "width": 0, "height": 3, "data": []}]})",
         "layer 'flat' has the impossible size 0 x 3"},
        // Used to loop over the rows for ever.
        {R"({"layers": [{"name": "c", "type": "tilelayer", "chunks": [{"x": 0, "y": 0, "width": 0, "height": 4000000000000000000, "data": []}]}]})",
         "chunk 0 of layer 'c' has the impossible size 0 x 4000000000000000000"},
        {R"({"layers": [{"name": "c", "type": "tilelayer", "chunks": [{"x": 0, "y": 0, "width": 1, "height": 1, "data": [1]}, {"x": 0, "y": 0, "width": 16, "height": -16, "data": []}]}]})",
         "chunk 1 of layer 'c' has the impossible size 16 x -16"},
        {R"({"layers": [{"name": "c", "type": "tilelayer", "chunks": [{"x": -100000000000000, "y": 0, "width": 1, "height": 1, "data": [1]}]}]})",
         "chunk 0 of layer 'c' lies too far away at -100000000000000, 0"},
        {R"({"layers": [{"name": "c", "type": "tilelayer", "chunks": [{"x": -1000000, "y": 0, "width": 1, "height": 1, "data": [1]}, {"x": 1000000, "y": 0, "width": 1, "height": 100, "data": [1]}]}]})",
         "the chunks of layer 'c' cover too many tiles \\(2000001 x 100\\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        folder.Write("impossible.json", c.json);
        const std::string path = folder.File("impossible.json");
        // '.*' stands for the scratch folder's unique path. Both entry points must report the same
        // error under their own name.
        EXPECT_EXIT(ZavikBasicRuntime_LoadTiledMap(path.c_str()), ::testing::ExitedWithCode(1),
            std::string("runtime error: LoadTiledMap: map '.*impossible.json': ") + c.error);
        EXPECT_EXIT(ZavikBasicRuntime_TiledLoadMap(path.c_str()), ::testing::ExitedWithCode(1),
            std::string("runtime error: TiledLoadMap: map '.*impossible.json': ") + c.error);
    }
}

// Base64 of the zlib-compressed bytes.
std::string ZlibBase64(const std::string& bytes) {
    // compressBound gives the largest possible output, compress writes the real size back into
    // size, and resize trims the buffer to it.
    uLongf size = compressBound(bytes.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    packed.resize(size);
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Each 3 bytes become 4 digits. A digit is written only while i + d <= size, so a final group
    // of 1 byte gives 2 digits and "==", and a group of 2 bytes gives 3 digits and "=".
    for (size_t i = 0; i < packed.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(packed[i]) << 16;
        if (i + 1 < packed.size()) group |= static_cast<uint8_t>(packed[i + 1]) << 8;
        if (i + 2 < packed.size()) group |= static_cast<uint8_t>(packed[i + 2]);
        for (size_t d = 0; d < 4; ++d) text += i + d <= packed.size() ? digits[(group >> (18 - 6 * d)) & 63] : '=';
    }
    return text;
}

// A 2 by 2 layer, so its data may unpack to at most 4 tiles of 4 bytes, which is 16 bytes.
std::string ZlibLayer(const std::string& bytes) {
    return R"({"layers": [{"name": "z", "type": "tilelayer", "width": 2, "height": 2, "encoding": "base64", "compression": "zlib", "data": ")" +
           ZlibBase64(bytes) + R"("}]})";
}

TEST(RuntimeTiledMapsDeathTest, CompressedDataInflatesNoFurtherThanTheLayer) {
    ScratchFolder folder;
    // Exactly the 2 x 2 tiles the layer has: loads.
    folder.Write("exact.json", ZlibLayer(std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 16)));
    TiledMap* map = ZavikBasicRuntime_LoadTiledMap(folder.File("exact.json").c_str());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Layers[0]->TileCount, 4);
    EXPECT_EQ(map->Layers[0]->Tiles[3], 4);
    // One byte more, and a bomb of 64 MB: refused without inflating it all.
    for (size_t size : {size_t{17}, size_t{64} << 20}) {
        SCOPED_TRACE(size);
        folder.Write("long.json", ZlibLayer(std::string(size, '\0')));
        const std::string path = folder.File("long.json");
        EXPECT_EXIT(ZavikBasicRuntime_LoadTiledMap(path.c_str()), ::testing::ExitedWithCode(1),
            "runtime error: LoadTiledMap: map '.*long.json': layer 'z' holds more tile data than its 4 tiles");
    }
}

// A FIFO would block an open waiting for a writer, and /dev/zero never ends, so both must be
// refused before any reading.
TEST(RuntimeTiledMaps, OnlyRegularFilesAreRead) {
    ScratchFolder folder;
    const std::string fifo = folder.File("pipe.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Neither waits for a writer nor reads for ever.
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap(fifo.c_str()), nullptr);
    EXPECT_EQ(ZavikBasicRuntime_LoadTiledMap("/dev/zero"), nullptr);
    // A tileset file that is not a regular file is left out, as a missing one is.
    for (const std::string& source : {std::string("/dev/zero"), fifo, folder.Path().string(), std::string("/dev/null")}) {
        SCOPED_TRACE(source);
        folder.Write("map.json", R"({"tilesets": [{"firstgid": 5, "source": ")" + source + R"("}]})");
        TiledMap* map = ZavikBasicRuntime_LoadTiledMap(folder.File("map.json").c_str());
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->TilesetCount, 1);
        EXPECT_EQ(map->Tilesets[0]->FirstGid, 5);
        EXPECT_EQ(map->Tilesets[0]->TileCount, 0);
    }
}

// Map arrays carry the runtime's length fields, so the generic array operations must work on them.
TEST(RuntimeTiledMaps, MapArraysAreRuntimeManagedArrays) {
    // The program may Resize the arrays of a loaded map like any of its own.
    TiledMap* map = ZavikBasicRuntime_LoadTiledMap(MapPath("finite.json").c_str());
    ASSERT_NE(map, nullptr);
    // Growing Layers from 4 to 5 keeps the four existing pointers and gives a null fifth entry.
    ZavikBasicRuntime_ResizeArray(reinterpret_cast<void**>(&map->Layers), sizeof(TiledLayer*), &map->__zavik_basic_len_Layers, 5, "Layers", "/src/a.zb", 1, 1);
    EXPECT_EQ(S(map->Layers[3]->Name), "clouds");
    EXPECT_EQ(map->Layers[4], nullptr);
    // FreeArray releases ground's tiles and sets their length field to 0.
    ZavikBasicRuntime_FreeArray(reinterpret_cast<void**>(&map->Layers[0]->Tiles), &map->Layers[0]->__zavik_basic_len_Tiles);
    EXPECT_EQ(map->Layers[0]->__zavik_basic_len_Tiles, 0);
}

// Handles are positive, so 0 can mean failure.
TEST(RuntimeTiledMapHandles, MapLayersAndTiles) {
    const long long map = ZavikBasicRuntime_TiledLoadMap(MapPath("finite.json").c_str());
    ASSERT_GT(map, 0);
    EXPECT_EQ(ZavikBasicRuntime_TiledMapWidth(map), 3);
    EXPECT_EQ(ZavikBasicRuntime_TiledMapHeight(map), 2);
    EXPECT_EQ(ZavikBasicRuntime_TiledMapTileWidth(map), 16);
    EXPECT_EQ(ZavikBasicRuntime_TiledMapTileHeight(map), 16);
    EXPECT_EQ(S(ZavikBasicRuntime_TiledMapType(map)), "map");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledMapOrientation(map)), "orthogonal");
    EXPECT_FALSE(ZavikBasicRuntime_TiledMapInfinite(map));
    EXPECT_EQ(ZavikBasicRuntime_TiledMapLayerCount(map), 4);
    EXPECT_EQ(ZavikBasicRuntime_TiledMapTilesetCount(map), 3);
    EXPECT_EQ(ZavikBasicRuntime_TiledMapPropertyCount(map), 6);
    EXPECT_EQ(S(ZavikBasicRuntime_TiledMapPropertyName(map, 2)), "lives");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledMapPropertyType(map, 2)), "int");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledMapPropertyValue(map, 2)), "3");

    EXPECT_EQ(S(ZavikBasicRuntime_TiledLayerName(map, 0)), "ground");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledLayerType(map, 1)), "objectgroup");
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerWidth(map, 0), 3);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerHeight(map, 0), 2);
    // Tiles are addressed as (x, y) in row-major order over a width of 3. (0,1) is index 3, giving
    // 4, and (2,0) is index 2, giving 3. Coordinates outside the layer give 0 rather than an
    // error.
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, 0, 0), 1);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, 2, 0), 3);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, 0, 1), 4);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, 3, 0), 0);   // outside the layer
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, -1, 0), 0);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, 0, 2), 0);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerChunkCount(map, 0), 0);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerPropertyCount(map, 0), 1);
    EXPECT_EQ(S(ZavikBasicRuntime_TiledLayerPropertyName(map, 0, 0)), "z");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledLayerPropertyType(map, 0, 0)), "int");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledLayerPropertyValue(map, 0, 0)), "-1");
    ZavikBasicRuntime_TiledFreeMap(map);
}

// Unlike the records, the handle accessors return the file's coordinates as exact doubles.
TEST(RuntimeTiledMapHandles, ObjectsKeepTheirExactCoordinates) {
    const long long map = ZavikBasicRuntime_TiledLoadMap(MapPath("finite.json").c_str());
    ASSERT_GT(map, 0);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerObjectCount(map, 1), 2);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerObjectCount(map, 0), 0);
    EXPECT_EQ(ZavikBasicRuntime_TiledObjectId(map, 1, 0), 7);
    EXPECT_TRUE(ZavikBasicRuntime_TiledObjectVisible(map, 1, 0));
    EXPECT_FALSE(ZavikBasicRuntime_TiledObjectVisible(map, 1, 1));
    EXPECT_EQ(S(ZavikBasicRuntime_TiledObjectName(map, 1, 0)), "hero");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledObjectType(map, 1, 1)), "exit");
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_TiledObjectX(map, 1, 0), 10.6);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_TiledObjectY(map, 1, 0), 20.4);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_TiledObjectWidth(map, 1, 0), 16);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_TiledObjectHeight(map, 1, 0), 32);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_TiledObjectX(map, 1, 1), -3.5);
    EXPECT_EQ(ZavikBasicRuntime_TiledObjectPropertyCount(map, 1, 0), 1);
    EXPECT_EQ(S(ZavikBasicRuntime_TiledObjectPropertyName(map, 1, 0, 0)), "speed");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledObjectPropertyType(map, 1, 0, 0)), "float");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledObjectPropertyValue(map, 1, 0, 0)), "1.25");
}

TEST(RuntimeTiledMapHandles, Tilesets) {
    const long long map = ZavikBasicRuntime_TiledLoadMap(MapPath("finite.json").c_str());
    ASSERT_GT(map, 0);
    EXPECT_EQ(S(ZavikBasicRuntime_TiledTilesetName(map, 1)), "items");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledTilesetType(map, 1)), "tileset");
    EXPECT_EQ(ZavikBasicRuntime_TiledTilesetFirstGid(map, 1), 65);
    EXPECT_EQ(ZavikBasicRuntime_TiledTilesetTileCount(map, 1), 35);
    EXPECT_EQ(ZavikBasicRuntime_TiledTilesetTileWidth(map, 1), 8);
    EXPECT_EQ(ZavikBasicRuntime_TiledTilesetTileHeight(map, 1), 8);
    EXPECT_EQ(ZavikBasicRuntime_TiledTilesetPropertyCount(map, 1), 1);
    EXPECT_EQ(S(ZavikBasicRuntime_TiledTilesetPropertyName(map, 1, 0)), "kind");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledTilesetPropertyType(map, 1, 0)), "string");
    EXPECT_EQ(S(ZavikBasicRuntime_TiledTilesetPropertyValue(map, 1, 0)), "pickups");
}

// Chunks keep their own origin and size. ChunkTileAt is local to the chunk, and outside it gives
// 0.
TEST(RuntimeTiledMapHandles, ChunksOfAnInfiniteMap) {
    const long long map = ZavikBasicRuntime_TiledLoadMap(MapPath("infinite.json").c_str());
    ASSERT_GT(map, 0);
    EXPECT_TRUE(ZavikBasicRuntime_TiledMapInfinite(map));
    ASSERT_EQ(ZavikBasicRuntime_TiledLayerChunkCount(map, 0), 2);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkX(map, 0, 0), -2);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkY(map, 0, 0), 0);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkX(map, 0, 1), 0);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkY(map, 0, 1), 2);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkWidth(map, 0, 1), 2);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkHeight(map, 0, 1), 2);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkTileAt(map, 0, 0, 1, 1), 4);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkTileAt(map, 0, 1, 0, 0), 5);
    EXPECT_EQ(ZavikBasicRuntime_TiledChunkTileAt(map, 0, 1, 2, 0), 0);  // outside the chunk
    // Layer tiles of an infinite map are addressed in map tile coordinates.
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, -2, 0), 1);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, -1, 1), 4);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, 1, 3), 8);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, 0, 0), 0);     // between the chunks
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 0, 100, 100), 0);
    // In map coordinates a negative y can hold a tile.
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerTileAt(map, 1, 1, -1), 22);
    EXPECT_EQ(ZavikBasicRuntime_TiledLayerWidth(map, 0), 4);
}

// Each message names the accessor and the bad value, and where a range exists it gives the valid
// indexes inclusive. Parentheses are escaped for the regular expression.
TEST(RuntimeTiledMapHandlesDeathTest, BadHandlesAndIndexesStopTheProgram) {
    const long long map = ZavikBasicRuntime_TiledLoadMap(MapPath("finite.json").c_str());
    ASSERT_GT(map, 0);
    EXPECT_EXIT(ZavikBasicRuntime_TiledMapWidth(0), ::testing::ExitedWithCode(1), "runtime error: TiledMapWidth: map handle 0 is not a loaded map");
    EXPECT_EXIT(ZavikBasicRuntime_TiledLayerName(map, 4), ::testing::ExitedWithCode(1), "runtime error: TiledLayerName: layer index 4 is out of range \\(0 to 3\\)");
    EXPECT_EXIT(ZavikBasicRuntime_TiledObjectName(map, 0, 0), ::testing::ExitedWithCode(1), "runtime error: TiledObjectName: object index 0 is out of range \\(the layer has none\\)");
    EXPECT_EXIT(ZavikBasicRuntime_TiledChunkX(map, 0, 0), ::testing::ExitedWithCode(1), "runtime error: TiledChunkX: chunk index 0 is out of range");
    EXPECT_EXIT(ZavikBasicRuntime_TiledTilesetPropertyValue(map, 0, 1), ::testing::ExitedWithCode(1), "runtime error: TiledTilesetPropertyValue: property index 1 is out of range \\(0 to 0\\)");
    EXPECT_EXIT(ZavikBasicRuntime_TiledTilesetName(map, -1), ::testing::ExitedWithCode(1), "tileset index -1 is out of range");
    // After TiledFreeMap the handle no longer names a map. Its number is left open in the pattern.
    ZavikBasicRuntime_TiledFreeMap(map);
    EXPECT_EXIT(ZavikBasicRuntime_TiledMapHeight(map), ::testing::ExitedWithCode(1), "TiledMapHeight: map handle [0-9]+ is not a loaded map");
}

}  // namespace
