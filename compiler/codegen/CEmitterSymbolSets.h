#pragma once
// Sets and maps keyed by symbols and by language names, as the emitter's passes keep them.

#include "compiler/semantic/SemanticModel.h"

#include "common/Names.h"

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace ZavikBasic::Compiler {

// Hashes the fields that tell symbols apart in practice (name and position), not the file
// name and type name that most symbols share: the emitter looks a symbol up at every use.
// Names are short, so a plain inline hash of their units beats a call into the library's.
inline std::size_t HashSymbolName(QStringView name) noexcept {
    std::size_t h = 1469598103934665603ull;
    const char16_t* units = QStringView(name).utf16();
    for (qsizetype i = 0; i < name.size(); ++i) h = (h ^ units[i]) * 1099511628211ull;
    return h;
}
inline std::size_t HashSymbolPosition(std::size_t h, std::int32_t line, std::int32_t column) noexcept {
    return h ^ ((std::size_t(line) * 0x9e3779b97f4a7c15ull) + std::size_t(column) + (h << 6) + (h >> 2));
}
struct DeclaredSymbolHash {
    std::size_t operator()(const DeclaredSymbol& s) const noexcept {
        return HashSymbolPosition(HashSymbolName(s.Name), s.LineNumber, s.ColumnNumber) ^ std::size_t(s.Kind);
    }
};
struct FieldSymbolHash {
    std::size_t operator()(const FieldSymbol& f) const noexcept {
        return HashSymbolPosition(HashSymbolName(f.Name), f.LineNumber, f.ColumnNumber);
    }
};
// The symbols' own equality, with the fields that usually differ compared first and the
// shared file name compared last.
struct DeclaredSymbolEqual {
    bool operator()(const DeclaredSymbol& a, const DeclaredSymbol& b) const noexcept {
        return a.LineNumber == b.LineNumber && a.ColumnNumber == b.ColumnNumber && a.Kind == b.Kind &&
               a.Type == b.Type && a.ArrayRank == b.ArrayRank && a.Name == b.Name &&
               a.UserDefinedTypeName == b.UserDefinedTypeName && a.FileName == b.FileName;
    }
};
struct FieldSymbolEqual {
    bool operator()(const FieldSymbol& a, const FieldSymbol& b) const noexcept {
        return a.LineNumber == b.LineNumber && a.ColumnNumber == b.ColumnNumber && a.Name == b.Name && a == b;
    }
};
using DeclaredSymbolSet = std::unordered_set<DeclaredSymbol, DeclaredSymbolHash, DeclaredSymbolEqual>;
template <class V>
using DeclaredSymbolMap = std::unordered_map<DeclaredSymbol, V, DeclaredSymbolHash, DeclaredSymbolEqual>;
using FieldSymbolSet = std::unordered_set<FieldSymbol, FieldSymbolHash, FieldSymbolEqual>;
template <class V>
using LanguageNameMap = std::unordered_map<QString, V, NameHash, NameEqual>;
using LanguageNameSet = std::unordered_set<QString, NameHash, NameEqual>;
// C names compare as written; the plain hash above is cheaper than the library's.
// Looked up by a view too, so that a name is only made into a string when it is added.
struct CNameHash {
    using is_transparent = void;
    std::size_t operator()(QStringView name) const noexcept { return HashSymbolName(name); }
};
using CNameSet = std::unordered_set<QString, CNameHash, std::equal_to<>>;
template <class V>
using CNameMap = std::unordered_map<QString, V, CNameHash, std::equal_to<>>;

}  // namespace ZavikBasic::Compiler
