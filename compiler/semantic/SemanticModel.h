#pragma once
// What the analyzer knows about an accepted program: the tree it analysed and one symbol for
// every global, routine (with its parameters and locals), record type and enumeration.
// All records are immutable values; list properties compare by identity of the list.

#include "SemanticType.h"
#include "compiler/syntax/SyntaxTree.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ZavikBasic::Compiler {

enum class eDeclaredSymbolKind : std::int32_t { Constant = 0, Variable = 1, Parameter = 2 };
enum class eRoutineKind : std::int32_t { Function = 0, Sub = 1 };

QString DeclaredSymbolKindName(eDeclaredSymbolKind kind);
QString RoutineKindName(eRoutineKind kind);

template <typename T>
using SymbolList = std::shared_ptr<const std::vector<T>>;

// A constant, variable or parameter. A name that the binder declares implicitly has an empty
// file name and line and column 0.
struct DeclaredSymbol {
    QString Name;  // as declared, type suffix included
    eDeclaredSymbolKind Kind = eDeclaredSymbolKind::Variable;
    eSemanticType Type = eSemanticType::Unknown;  // for an array the element type
    QString FileName;
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;
    std::optional<QString> UserDefinedTypeName;  // record or enum name as written in the As clause
    std::int32_t ArrayRank = 0;

    bool operator==(const DeclaredSymbol&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

struct RoutineSymbol {
    QString Name;
    eRoutineKind Kind = eRoutineKind::Sub;
    eSemanticType ReturnType = eSemanticType::Void;
    SymbolList<DeclaredSymbol> Parameters;
    SymbolList<DeclaredSymbol> Locals;
    QString FileName;
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;
    std::optional<QString> ReturnUserDefinedTypeName;

    bool operator==(const RoutineSymbol&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

struct FieldSymbol {
    QString Name;
    eSemanticType Type = eSemanticType::Unknown;
    QString FileName;
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;
    std::optional<QString> UserDefinedTypeName;
    std::int32_t ArrayRank = 0;
    // Sizes of a fixed-size array field; [0] for a runtime-managed one; empty for a scalar.
    std::shared_ptr<const std::vector<std::int64_t>> ArrayDimensions;
    bool IsRuntimeManagedArray = false;

    bool operator==(const FieldSymbol&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

struct TypeSymbol {
    QString Name;
    SymbolList<FieldSymbol> Fields;
    QString FileName;
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;
    bool IsBuiltIn = false;

    bool operator==(const TypeSymbol&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

struct EnumMemberSymbol {
    QString Name;
    std::int64_t Value = 0;

    bool operator==(const EnumMemberSymbol&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

struct EnumSymbol {
    QString Name;
    SymbolList<EnumMemberSymbol> Members;
    QString FileName;
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;

    bool operator==(const EnumSymbol&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

struct SemanticModel {
    ProgramPtr Program;  // compared by the tree's own equality
    SymbolList<DeclaredSymbol> GlobalSymbols;
    SymbolList<RoutineSymbol> Routines;
    SymbolList<TypeSymbol> Types;  // user types in source order, then the built-in types
    SymbolList<EnumSymbol> Enums;

    bool operator==(const SemanticModel& other) const;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

}  // namespace ZavikBasic::Compiler
