/*
 * Gives every symbol record and the SemanticModel a hash and a readable text form, and gives the
 * model its equality. Each Hash seeds with the name's hash and folds in the remaining fields in
 * declaration order through Combine. Each ToString builds its entries with Prop and hands them to
 * RecordText under the record's own name. Nested symbol lists are rendered by calling ToString on
 * each item. The model compares and hashes its syntax tree by content through SyntaxEquals and
 * SyntaxHash rather than by pointer.
 */
#include "SemanticModel.h"

#include "RecordSupport.h"

namespace ZavikBasic::Compiler {

using namespace RecordSupport;

namespace {

// Builds one "name = value" entry, so Prop("LineNumber", 12) yields "LineNumber = 12"; the integer
// overload formats its number and then delegates here.
QString Prop(const char* name, const QString& value) { return QLatin1String(name) + QStringLiteral(" = ") + value; }
QString Prop(const char* name, std::int64_t value) { return Prop(name, QString::number(value)); }

// Renders a nested symbol list by passing each element's own ToString to ListText, which lets
// symbols nest, such as a routine's parameters inside a model.
template <typename T>
QString RecordsText(const SymbolList<T>& list) {
    return ListText(list, [](const T& item) { return item.ToString(); });
}

}  // namespace

QString DeclaredSymbolKindName(eDeclaredSymbolKind kind) {
    switch (kind) {
    case eDeclaredSymbolKind::Constant: return QStringLiteral("Constant");
    case eDeclaredSymbolKind::Variable: return QStringLiteral("Variable");
    case eDeclaredSymbolKind::Parameter: return QStringLiteral("Parameter");
    }
    // Reached only for a value outside the named enumerators, which is then shown as its number; a
    // kind cast from 7 prints "7".
    return QString::number(int(kind));
}

QString RoutineKindName(eRoutineKind kind) {
    switch (kind) {
    case eRoutineKind::Function: return QStringLiteral("Function");
    case eRoutineKind::Sub: return QStringLiteral("Sub");
    }
    return QString::number(int(kind));
}

// Folds in all eight fields that the defaulted operator== compares, with the enums and integers
// cast to size_t, so no compared field is left out of the hash.
std::size_t DeclaredSymbol::Hash() const noexcept {
    std::size_t h = HashOf(Name);
    Combine(h, std::size_t(Kind));
    Combine(h, std::size_t(Type));
    Combine(h, HashOf(FileName));
    Combine(h, std::size_t(LineNumber));
    Combine(h, std::size_t(ColumnNumber));
    Combine(h, HashOf(UserDefinedTypeName));
    Combine(h, std::size_t(ArrayRank));
    return h;
}

QString DeclaredSymbol::ToString() const {
    return RecordText(
        QStringLiteral("DeclaredSymbol"),
        {Prop("Name", Name), Prop("Kind", DeclaredSymbolKindName(Kind)), Prop("Type", SemanticTypeName(Type)),
         Prop("FileName", FileName), Prop("LineNumber", LineNumber), Prop("ColumnNumber", ColumnNumber),
         Prop("UserDefinedTypeName", TextOf(UserDefinedTypeName)), Prop("ArrayRank", ArrayRank)});
}

// Parameters and Locals are folded in as whole lists through HashOf, next to the scalar fields.
std::size_t RoutineSymbol::Hash() const noexcept {
    std::size_t h = HashOf(Name);
    Combine(h, std::size_t(Kind));
    Combine(h, std::size_t(ReturnType));
    Combine(h, HashOf(Parameters));
    Combine(h, HashOf(Locals));
    Combine(h, HashOf(FileName));
    Combine(h, std::size_t(LineNumber));
    Combine(h, std::size_t(ColumnNumber));
    Combine(h, HashOf(ReturnUserDefinedTypeName));
    return h;
}

QString RoutineSymbol::ToString() const {
    return RecordText(
        QStringLiteral("RoutineSymbol"),
        {Prop("Name", Name), Prop("Kind", RoutineKindName(Kind)), Prop("ReturnType", SemanticTypeName(ReturnType)),
         Prop("Parameters", RecordsText(Parameters)), Prop("Locals", RecordsText(Locals)), Prop("FileName", FileName),
         Prop("LineNumber", LineNumber), Prop("ColumnNumber", ColumnNumber),
         Prop("ReturnUserDefinedTypeName", TextOf(ReturnUserDefinedTypeName))});
}

// Every one of the nine compared fields goes into the hash, including the dimensions list and the
// runtime-managed flag.
std::size_t FieldSymbol::Hash() const noexcept {
    std::size_t h = HashOf(Name);
    Combine(h, std::size_t(Type));
    Combine(h, HashOf(FileName));
    Combine(h, std::size_t(LineNumber));
    Combine(h, std::size_t(ColumnNumber));
    Combine(h, HashOf(UserDefinedTypeName));
    Combine(h, std::size_t(ArrayRank));
    Combine(h, HashOf(ArrayDimensions));
    Combine(h, std::size_t(IsRuntimeManagedArray));
    return h;
}

QString FieldSymbol::ToString() const {
    return RecordText(
        QStringLiteral("FieldSymbol"),
        {Prop("Name", Name), Prop("Type", SemanticTypeName(Type)), Prop("FileName", FileName),
         Prop("LineNumber", LineNumber), Prop("ColumnNumber", ColumnNumber),
         Prop("UserDefinedTypeName", TextOf(UserDefinedTypeName)), Prop("ArrayRank", ArrayRank),
         Prop("ArrayDimensions", ListText(ArrayDimensions, [](std::int64_t d) { return QString::number(d); })),
         Prop("IsRuntimeManagedArray", TextOf(IsRuntimeManagedArray))});
}

std::size_t TypeSymbol::Hash() const noexcept {
    std::size_t h = HashOf(Name);
    Combine(h, HashOf(Fields));
    Combine(h, HashOf(FileName));
    Combine(h, std::size_t(LineNumber));
    Combine(h, std::size_t(ColumnNumber));
    Combine(h, std::size_t(IsBuiltIn));
    return h;
}

QString TypeSymbol::ToString() const {
    return RecordText(
        QStringLiteral("TypeSymbol"),
        {Prop("Name", Name), Prop("Fields", RecordsText(Fields)), Prop("FileName", FileName),
         Prop("LineNumber", LineNumber), Prop("ColumnNumber", ColumnNumber), Prop("IsBuiltIn", TextOf(IsBuiltIn))});
}

std::size_t EnumMemberSymbol::Hash() const noexcept {
    std::size_t h = HashOf(Name);
    // Value is a 64-bit integer and is hashed with std::hash rather than cast like the other
    // integer fields.
    Combine(h, std::hash<std::int64_t>()(Value));
    return h;
}

QString EnumMemberSymbol::ToString() const {
    return RecordText(QStringLiteral("EnumMemberSymbol"), {Prop("Name", Name), Prop("Value", Value)});
}

std::size_t EnumSymbol::Hash() const noexcept {
    std::size_t h = HashOf(Name);
    Combine(h, HashOf(Members));
    Combine(h, HashOf(FileName));
    Combine(h, std::size_t(LineNumber));
    Combine(h, std::size_t(ColumnNumber));
    return h;
}

QString EnumSymbol::ToString() const {
    return RecordText(QStringLiteral("EnumSymbol"),
                      {Prop("Name", Name), Prop("Members", RecordsText(Members)), Prop("FileName", FileName),
                       Prop("LineNumber", LineNumber), Prop("ColumnNumber", ColumnNumber)});
}

bool SemanticModel::operator==(const SemanticModel& other) const {
    // True when both trees are the same pointer, which includes both being null, or when both are
    // non-null and SyntaxEquals finds them equal; exactly one null tree makes the models unequal.
    const bool programsEqual =
        Program == other.Program || (Program && other.Program && SyntaxEquals(Program.get(), other.Program.get()));
    return programsEqual && GlobalSymbols == other.GlobalSymbols && Routines == other.Routines &&
           Types == other.Types && Enums == other.Enums;
}

std::size_t SemanticModel::Hash() const noexcept {
    // A null program seeds the hash with 0, and the four symbol lists are then combined in the
    // same order that operator== checks them.
    std::size_t h = Program ? SyntaxHash(Program.get()) : 0;
    Combine(h, HashOf(GlobalSymbols));
    Combine(h, HashOf(Routines));
    Combine(h, HashOf(Types));
    Combine(h, HashOf(Enums));
    return h;
}

QString SemanticModel::ToString() const {
    return RecordText(QStringLiteral("SemanticModel"),
                      {Prop("Program", Program ? Program->RecordName() : QString()),
                       Prop("GlobalSymbols", RecordsText(GlobalSymbols)), Prop("Routines", RecordsText(Routines)),
                       Prop("Types", RecordsText(Types)), Prop("Enums", RecordsText(Enums))});
}

}  // namespace ZavikBasic::Compiler
