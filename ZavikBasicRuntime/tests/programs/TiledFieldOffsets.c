/* offsetof on every field of the tiled-map records, as generated debug descriptors use it;
 * the offsets must rise in the order the fields are declared. Compiled, never run. */

#include "ZavikBasicRuntime.h"

#ifdef __cplusplus
/* In C++ this uses static_assert, in C the C11 _Static_assert. Either way the message is the
   condition's own text. */
#define ZB_ASSERT(condition) static_assert(condition, #condition)
#else
#define ZB_ASSERT(condition) _Static_assert(condition, #condition)
#endif

/* Each record must put its first field at offset 0, keep each later field strictly after the one
   before, and keep the last field inside sizeof. Reordering or dropping a field in the header then
   stops compilation. */
ZB_ASSERT(offsetof(TiledProperty, Name) == 0);
ZB_ASSERT(offsetof(TiledProperty, Name) < offsetof(TiledProperty, Type));
ZB_ASSERT(offsetof(TiledProperty, Type) < offsetof(TiledProperty, Value));
ZB_ASSERT(offsetof(TiledProperty, Value) < sizeof(TiledProperty));

/* TiledObject starts with Id rather than Name, and Visible sits between Id and Name. */
ZB_ASSERT(offsetof(TiledObject, Id) == 0);
ZB_ASSERT(offsetof(TiledObject, Id) < offsetof(TiledObject, Visible));
ZB_ASSERT(offsetof(TiledObject, Visible) < offsetof(TiledObject, Name));
ZB_ASSERT(offsetof(TiledObject, Name) < offsetof(TiledObject, Type));
ZB_ASSERT(offsetof(TiledObject, Type) < offsetof(TiledObject, X));
ZB_ASSERT(offsetof(TiledObject, X) < offsetof(TiledObject, Y));
ZB_ASSERT(offsetof(TiledObject, Y) < offsetof(TiledObject, Width));
ZB_ASSERT(offsetof(TiledObject, Width) < offsetof(TiledObject, Height));
ZB_ASSERT(offsetof(TiledObject, Height) < offsetof(TiledObject, Properties));
/* Each array field's length companion must lie between the array pointer and its separate count
   field. */
ZB_ASSERT(offsetof(TiledObject, Properties) < offsetof(TiledObject, __zavik_basic_len_Properties));
ZB_ASSERT(offsetof(TiledObject, __zavik_basic_len_Properties) < offsetof(TiledObject, PropertyCount));
ZB_ASSERT(offsetof(TiledObject, PropertyCount) < sizeof(TiledObject));

ZB_ASSERT(offsetof(TiledLayer, Name) == 0);
ZB_ASSERT(offsetof(TiledLayer, Name) < offsetof(TiledLayer, Type));
ZB_ASSERT(offsetof(TiledLayer, Type) < offsetof(TiledLayer, Width));
ZB_ASSERT(offsetof(TiledLayer, Width) < offsetof(TiledLayer, Height));
ZB_ASSERT(offsetof(TiledLayer, Height) < offsetof(TiledLayer, Tiles));
/* TiledLayer has three arrays, Tiles, Objects and Properties, each followed by its companion and
   then its count. */
ZB_ASSERT(offsetof(TiledLayer, Tiles) < offsetof(TiledLayer, __zavik_basic_len_Tiles));
ZB_ASSERT(offsetof(TiledLayer, __zavik_basic_len_Tiles) < offsetof(TiledLayer, TileCount));
ZB_ASSERT(offsetof(TiledLayer, TileCount) < offsetof(TiledLayer, Objects));
ZB_ASSERT(offsetof(TiledLayer, Objects) < offsetof(TiledLayer, __zavik_basic_len_Objects));
ZB_ASSERT(offsetof(TiledLayer, __zavik_basic_len_Objects) < offsetof(TiledLayer, ObjectCount));
ZB_ASSERT(offsetof(TiledLayer, ObjectCount) < offsetof(TiledLayer, Properties));
ZB_ASSERT(offsetof(TiledLayer, Properties) < offsetof(TiledLayer, __zavik_basic_len_Properties));
ZB_ASSERT(offsetof(TiledLayer, __zavik_basic_len_Properties) < offsetof(TiledLayer, PropertyCount));
ZB_ASSERT(offsetof(TiledLayer, PropertyCount) < sizeof(TiledLayer));

ZB_ASSERT(offsetof(TiledTileset, Name) == 0);
ZB_ASSERT(offsetof(TiledTileset, Name) < offsetof(TiledTileset, Type));
/* FirstGid follows the two strings and comes before the size fields. */
ZB_ASSERT(offsetof(TiledTileset, Type) < offsetof(TiledTileset, FirstGid));
ZB_ASSERT(offsetof(TiledTileset, FirstGid) < offsetof(TiledTileset, TileCount));
ZB_ASSERT(offsetof(TiledTileset, TileCount) < offsetof(TiledTileset, TileWidth));
ZB_ASSERT(offsetof(TiledTileset, TileWidth) < offsetof(TiledTileset, TileHeight));
ZB_ASSERT(offsetof(TiledTileset, TileHeight) < offsetof(TiledTileset, Properties));
ZB_ASSERT(offsetof(TiledTileset, Properties) < offsetof(TiledTileset, __zavik_basic_len_Properties));
ZB_ASSERT(offsetof(TiledTileset, __zavik_basic_len_Properties) < offsetof(TiledTileset, PropertyCount));
ZB_ASSERT(offsetof(TiledTileset, PropertyCount) < sizeof(TiledTileset));

/* TiledMap starts with its numeric fields; its strings follow the tile sizes, and its three arrays
   come at the end. */
ZB_ASSERT(offsetof(TiledMap, Width) == 0);
ZB_ASSERT(offsetof(TiledMap, Width) < offsetof(TiledMap, Height));
ZB_ASSERT(offsetof(TiledMap, Height) < offsetof(TiledMap, TileWidth));
ZB_ASSERT(offsetof(TiledMap, TileWidth) < offsetof(TiledMap, TileHeight));
ZB_ASSERT(offsetof(TiledMap, TileHeight) < offsetof(TiledMap, Type));
ZB_ASSERT(offsetof(TiledMap, Type) < offsetof(TiledMap, Orientation));
ZB_ASSERT(offsetof(TiledMap, Orientation) < offsetof(TiledMap, Infinite));
ZB_ASSERT(offsetof(TiledMap, Infinite) < offsetof(TiledMap, Layers));
ZB_ASSERT(offsetof(TiledMap, Layers) < offsetof(TiledMap, __zavik_basic_len_Layers));
ZB_ASSERT(offsetof(TiledMap, __zavik_basic_len_Layers) < offsetof(TiledMap, LayerCount));
ZB_ASSERT(offsetof(TiledMap, LayerCount) < offsetof(TiledMap, Tilesets));
ZB_ASSERT(offsetof(TiledMap, Tilesets) < offsetof(TiledMap, __zavik_basic_len_Tilesets));
ZB_ASSERT(offsetof(TiledMap, __zavik_basic_len_Tilesets) < offsetof(TiledMap, TilesetCount));
ZB_ASSERT(offsetof(TiledMap, TilesetCount) < offsetof(TiledMap, Properties));
ZB_ASSERT(offsetof(TiledMap, Properties) < offsetof(TiledMap, __zavik_basic_len_Properties));
ZB_ASSERT(offsetof(TiledMap, __zavik_basic_len_Properties) < offsetof(TiledMap, PropertyCount));
ZB_ASSERT(offsetof(TiledMap, PropertyCount) < sizeof(TiledMap));

/* A descriptor the way the C writer lays them out. */
static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_TiledProperty_Sample = { "TiledProperty", NULL, 0, sizeof(TiledProperty) };
/* Each entry gives a field name, a value kind, the offsetof value and, for an object field, the
   descriptor of the type it points to. Id, a plain integer, has NULL there. The positional
   initialisers compile only while the header's descriptor members keep this order. */
static const ZavikBasicDebugFieldDescriptor ZavikBasicDebugFields_TiledObject_Sample[] =
{
    { "Id", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(TiledObject, Id), NULL },
    { "Properties", ZAVIK_BASIC_DEBUG_VALUE_OBJECT, offsetof(TiledObject, Properties), &ZavikBasicDebugType_TiledProperty_Sample },
};

/* Declaring this function before defining it gives the external definition a prototype. Returning
   the table keeps the static array in use, so it is compiled and checked even though the program
   is never run. */
const ZavikBasicDebugFieldDescriptor* ZavikBasicSampleFields(void);
const ZavikBasicDebugFieldDescriptor* ZavikBasicSampleFields(void)
{
    return ZavikBasicDebugFields_TiledObject_Sample;
}
