/*
 * Builds, once, the fixed list of record types the runtime fills from a loaded tiled map, and
 * looks them up by name. Three local helpers turn a name and a type into a FieldSymbol or
 * TypeSymbol, with empty text and zeros in their other positions, so callers see these records
 * shaped like parsed Type declarations. FindBuiltInRecordType searches that same static list and
 * hands out pointers into it.
 */
#include "BuiltInRecordTypes.h"

#include "common/Names.h"

namespace ZavikBasic::Compiler {

namespace {

using T = eSemanticType;

// A scalar field has no element type name, a zero where array fields hold 1, an empty list where
// array fields hold {0}, and false in the last position.
FieldSymbol BuiltInField(const char* name, eSemanticType type) {
    return FieldSymbol{QString::fromLatin1(name),
                       type,
                       QString(),
                       0,
                       0,
                       std::nullopt,
                       0,
                       std::make_shared<const std::vector<std::int64_t>>(),
                       false};
}
// A runtime-managed array field of records (or of Integer when elementType is null).
FieldSymbol BuiltInArrayField(const char* name, const char* elementType) {
    // With elementType null the field is an Integer array with no record name, as for
    // TiledLayer.Tiles. With "TiledObject" it is UserDefined and names TiledObject. Every array
    // field takes 1 and the one-entry list {0}, and true in the last position.
    return FieldSymbol{QString::fromLatin1(name),
                       elementType ? T::UserDefined : T::Integer,
                       QString(),
                       0,
                       0,
                       elementType ? std::optional<QString>(QString::fromLatin1(elementType)) : std::nullopt,
                       1,
                       std::make_shared<const std::vector<std::int64_t>>(std::vector<std::int64_t>{0}),
                       true};
}

TypeSymbol BuiltInType(const char* name, std::vector<FieldSymbol> fields) {
    return TypeSymbol{QString::fromLatin1(name),
                      std::make_shared<const std::vector<FieldSymbol>>(std::move(fields)),
                      QString(),
                      0,
                      0,
                      true};
}

}  // namespace

const std::vector<TypeSymbol>& BuiltInRecordTypes() {
    // The function-local static is built on the first call only, thread-safe since C++11, and
    // lives until exit. That keeps this reference and the pointers FindBuiltInRecordType returns
    // valid. TiledProperty comes first and TiledMap last because TiledMap names TiledLayer and
    // TiledTileset, and those name TiledObject and TiledProperty.
    static const std::vector<TypeSymbol> types = {
        BuiltInType("TiledProperty", {BuiltInField("Name", T::String), BuiltInField("Type", T::String),
                                      BuiltInField("Value", T::String)}),
        BuiltInType(
            "TiledObject",
            {BuiltInField("Id", T::Integer), BuiltInField("Visible", T::Boolean), BuiltInField("Name", T::String),
             BuiltInField("Type", T::String), BuiltInField("X", T::Integer), BuiltInField("Y", T::Integer),
             BuiltInField("Width", T::Integer), BuiltInField("Height", T::Integer),
             BuiltInArrayField("Properties", "TiledProperty"), BuiltInField("PropertyCount", T::Integer)}),
        BuiltInType("TiledLayer",
                    {BuiltInField("Name", T::String), BuiltInField("Type", T::String),
                     BuiltInField("Width", T::Integer), BuiltInField("Height", T::Integer),
                     BuiltInArrayField("Tiles", nullptr), BuiltInField("TileCount", T::Integer),
                     BuiltInArrayField("Objects", "TiledObject"), BuiltInField("ObjectCount", T::Integer),
                     BuiltInArrayField("Properties", "TiledProperty"), BuiltInField("PropertyCount", T::Integer)}),
        BuiltInType("TiledTileset",
                    {BuiltInField("Name", T::String), BuiltInField("Type", T::String),
                     BuiltInField("FirstGid", T::Integer), BuiltInField("TileCount", T::Integer),
                     BuiltInField("TileWidth", T::Integer), BuiltInField("TileHeight", T::Integer),
                     BuiltInArrayField("Properties", "TiledProperty"), BuiltInField("PropertyCount", T::Integer)}),
        BuiltInType("TiledMap",
                    {BuiltInField("Width", T::Integer), BuiltInField("Height", T::Integer),
                     BuiltInField("TileWidth", T::Integer), BuiltInField("TileHeight", T::Integer),
                     BuiltInField("Type", T::String), BuiltInField("Orientation", T::String),
                     BuiltInField("Infinite", T::Boolean), BuiltInArrayField("Layers", "TiledLayer"),
                     BuiltInField("LayerCount", T::Integer), BuiltInArrayField("Tilesets", "TiledTileset"),
                     BuiltInField("TilesetCount", T::Integer), BuiltInArrayField("Properties", "TiledProperty"),
                     BuiltInField("PropertyCount", T::Integer)}),
    };
    return types;
}

// A linear scan of five entries where the first NamesEqual match wins, so "tiledmap" finds
// TiledMap. A name matching none of them falls through to null.
const TypeSymbol* FindBuiltInRecordType(const QString& name) {
    for (const TypeSymbol& type : BuiltInRecordTypes())
        if (NamesEqual(type.Name, name)) return &type;
    return nullptr;
}

}  // namespace ZavikBasic::Compiler
