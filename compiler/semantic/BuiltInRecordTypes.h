#pragma once
// The record types that the runtime fills when it loads a tiled map (TiledMap and the
// records it holds). Programs use them like their own Types but cannot declare them; the
// help pages of the records are written from this list.

#include "SemanticModel.h"

#include <vector>

namespace ZavikBasic::Compiler {

// In the order they are declared: a record's fields only name records declared before it.
const std::vector<TypeSymbol>& BuiltInRecordTypes();
// The built-in record of the name (any letter case), or null.
const TypeSymbol* FindBuiltInRecordType(const QString& name);

}  // namespace ZavikBasic::Compiler
