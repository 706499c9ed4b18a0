// Arrays: indexing, arrays passed to routines, the array functions and the sizes that C can
// lay out.

#include "ProgramCheckWalk.h"

#include "CEmitterLowering.h"
#include "CEmitterState.h"
#include "ValueKinds.h"

#include "common/Errors.h"
#include "compiler/semantic/ArraySizeLimit.h"

namespace ZavikBasic::Compiler {

// True when any field of the named type is in m_resized.Fields; an absent or unresolved type name
// gives false.
bool ProgramCheckWalk::HasResizedFields(const std::optional<QString>& typeName) const {
    const TypeSymbol* type = FindType(typeName);
    if (!type) return false;
    for (const FieldSymbol& field : *type->Fields)
        if (m_resized.Fields.count(field) != 0) return true;
    return false;
}

// Follows index expressions down to the variable or field that owns the array and counts the
// indices applied on the way. For example, two nested single-index expressions over a rank-3
// variable give root.Rank 3 and leadingIndices 2. A symbol without array rank, or any other
// expression kind, gives false.
bool ProgramCheckWalk::TryGetArrayRoot(const BoundExpression& expression, ArrayRoot& root, int& leadingIndices) {
    if (const auto* variable = expression.As<BoundVariableExpression>()) {
        const DeclaredSymbol& symbol = *variable->Symbol;
        if (symbol.ArrayRank <= 0) return false;
        root = ArrayRoot{symbol.ArrayRank, symbol.Type, symbol.UserDefinedTypeName,
                         symbol.Kind == eDeclaredSymbolKind::Parameter, false};
        // A parameter array is never marked runtime-managed here; a variable is marked when
        // IsResizableVariable accepts its symbol.
        root.IsRuntimeManaged = !root.IsParameterArray && IsResizableVariable(symbol);
        leadingIndices = 0;
        return true;
    }
    if (const auto* member = expression.As<BoundMemberAccessExpression>()) {
        const FieldSymbol& field = *member->Field;
        if (field.ArrayRank <= 0) return false;
        // The member access leading to the field is checked before the root is reported.
        MemberAccess(*member);
        root = ArrayRoot{field.ArrayRank, field.Type, field.UserDefinedTypeName, false, m_resized.IsResizable(field)};
        leadingIndices = 0;
        return true;
    }
    if (const auto* index = expression.As<BoundIndexExpression>()) {
        if (!TryGetArrayRoot(*index->Target, root, leadingIndices)) return false;
        // Each level adds its own index count, so chained indexing accumulates from the innermost
        // target outward.
        leadingIndices += int(index->Indices->size());
        return true;
    }
    return false;
}

void ProgramCheckWalk::Index(const BoundIndexExpression& expression) {
    ArrayRoot root;
    int leading = 0;
    if (!TryGetArrayRoot(*expression.Target, root, leading)) {
        // An Unknown-typed target that has no indexable rank is refused as a source error; any
        // other target that is not an array root raises InvalidOperationException.
        if (expression.Target->Type == eSemanticType::Unknown && IndexableArrayRank(*expression.Target) == 0)
            Fail(*expression.Target, QStringLiteral("indexer requires an array reference"));
        throw InvalidOperationException(QStringLiteral("Unsupported indexed expression target '") +
                                        expression.Target->RecordName() + QLatin1Char('\''));
    }
    Expression(*expression.Target);
    // Every index is coerced to Integer, so each must be convertible to it.
    for (const auto& index : *expression.Indices) Coerced(*index, eSemanticType::Integer);
}

// The callee reads the storage as its own element type: the C types must agree.
void ProgramCheckWalk::ArrayArgument(const BoundExpression& argument, int expectedRank,
                                     const DeclaredSymbol* parameter) {
    ArrayRoot root;
    int leading = 0;
    if (!TryGetArrayRoot(argument, root, leading))
        throw InvalidOperationException(QStringLiteral("Array argument requires a bound array reference"));
    // For a row of a rank-2 array taken with one index, open is 1, and it must equal the rank the
    // parameter expects.
    const int open = root.Rank - leading;
    if (open != expectedRank)
        throw InvalidOperationException(QStringLiteral("Array argument rank ") + QString::number(open) +
                                        QStringLiteral(" does not match expected rank ") +
                                        QString::number(expectedRank));
    if (parameter &&
        !SameCType(root.ElementType, root.ElementTypeName, parameter->Type, parameter->UserDefinedTypeName)) {
        // The message names an enumeration or user-defined parameter by its type name, or "Object"
        // when it has none, and any other parameter by its semantic type name.
        const QString typeName = parameter->Type == eSemanticType::Enum || parameter->Type == eSemanticType::UserDefined
                                     ? parameter->UserDefinedTypeName.value_or(QStringLiteral("Object"))
                                     : SemanticTypeName(parameter->Type);
        Fail(argument, QStringLiteral("argument array element type does not match expected parameter type '") +
                           typeName + QLatin1Char('\''));
    }
    // A whole array needs no more checks. A row of an array that is not a parameter is checked
    // like any other expression, while a row of a parameter array has only its indices checked.
    if (leading == 0) return;
    if (!root.IsParameterArray) {
        Expression(argument);
        return;
    }
    // A row of an array parameter: its indices, innermost first.
    std::vector<const BoundIndexExpression*> chain;
    for (const BoundExpression* e = &argument; e && e->Is<BoundIndexExpression>();
         e = static_cast<const BoundIndexExpression*>(e)->Target.get())
        chain.push_back(static_cast<const BoundIndexExpression*>(e));
    // Walking the chain in reverse coerces the indices in the order they were applied, innermost
    // target's indices first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& index : *(*it)->Indices) Coerced(*index, eSemanticType::Integer);
}

// Only the first argument must be an array reference. An optional second argument, the dimension,
// is coerced to Integer unless it is an integer literal in [0, Rank): on a rank-2 array 0 and 1
// pass unchanged, while 2 or -1 go through the coercion check.
void ProgramCheckWalk::ArrayLen(const BoundSystemFunctionCallExpression& call) {
    ArrayRoot root;
    int leading = 0;
    if (call.Arguments->empty() || !TryGetArrayRoot(*call.Arguments->at(0), root, leading))
        throw InvalidOperationException(QStringLiteral("System function 'ArrayLen' requires a bound array reference"));
    if (call.Arguments->size() < 2) return;
    const BoundExpression& dimension = *call.Arguments->at(1);
    std::int64_t literal = 0;
    if (TryGetIntegerLiteral(dimension, literal) && literal >= 0 && literal < root.Rank) return;
    Coerced(dimension, eSemanticType::Integer);
}

void ProgramCheckWalk::Resize(const BoundSystemFunctionCallExpression& call) {
    ArrayRoot root;
    int leading = 0;
    // A non-zero leading count means a row was passed; only a whole array variable or field may be
    // resized, and it must also be runtime-managed.
    if (call.Arguments->size() < 2 || !TryGetArrayRoot(*call.Arguments->at(0), root, leading) || leading != 0)
        throw InvalidOperationException(
            QStringLiteral("System function 'Resize' requires an array variable or field reference"));
    if (!root.IsRuntimeManaged)
        throw InvalidOperationException(QStringLiteral("System function 'Resize' target is not runtime-managed"));
    // The second argument is the new size, coerced to Integer.
    Coerced(*call.Arguments->at(1), eSemanticType::Integer);
}

// LoadImagePixels gives a runtime-managed array its storage; UpdateImagePixels reads one row.
void ProgramCheckWalk::ImagePixels(const BoundSystemFunctionCallExpression& call) {
    // Argument 1 is the array and argument 0 is coerced to Integer. LoadImagePixels needs a whole
    // runtime-managed array; UpdateImagePixels takes any reference with exactly one open
    // dimension, such as one row of a rank-2 array.
    const bool load = call.Function == eSystemFunction::LoadImagePixels;
    ArrayRoot root;
    int leading = 0;
    const bool found = call.Arguments->size() >= 2 && TryGetArrayRoot(*call.Arguments->at(1), root, leading);
    if (load && (!found || leading != 0 || !root.IsRuntimeManaged))
        throw InvalidOperationException(QStringLiteral(
            "System function 'LoadImagePixels' requires a runtime-managed array variable or field reference"));
    if (!load && (!found || root.Rank - leading != 1))
        throw InvalidOperationException(
            QStringLiteral("System function 'UpdateImagePixels' requires a one-dimensional array reference"));
    // Enumeration elements are accepted alongside Integer because both are the same C type, as
    // SameCType treats them.
    if (root.ElementType != eSemanticType::Integer && root.ElementType != eSemanticType::Enum)
        Fail(QStringLiteral("system function '") +
             (load ? QStringLiteral("LoadImagePixels") : QStringLiteral("UpdateImagePixels")) +
             QStringLiteral("' expects an array reference with element type 'Integer'"));
    // UpdateImagePixels writes the row's text and the image's in one expression (see Binary).
    if (!load) Expression(*call.Arguments->at(1));
    Coerced(*call.Arguments->at(0), eSemanticType::Integer);
}

// ---- Sizes ----

void ProgramCheckWalk::CheckGlobalArrayDimension(const DeclaredSymbol& symbol, const BoundExpression& dimension) const {
    // FoldCoerced gives nothing when the size is not a constant. A folded value whose Known flag
    // is false skips the sign test.
    const auto value = m_constants.FoldCoerced(dimension, eSemanticType::Integer);
    if (!value)
        Fail(dimension, QStringLiteral("the size of array '") + symbol.Name +
                            QStringLiteral("' must be a constant value at the top level; use Resize for a size "
                                           "computed at run time"));
    if (value->Known && value->Integer < 0)
        Fail(dimension, QStringLiteral("the size of array '") + symbol.Name + QStringLiteral("' must not be negative"));
}

// Constant sizes that C could not lay out (negative, or over the size limit) are refused at
// the size that passes the limit.
void ProgramCheckWalk::CheckFixedArraySize(const DeclaredSymbol& symbol,
                                           const BoundList<BoundExpression>& dimensions) const {
    // A dimension that does not fold to a known integer is stored as an empty entry, so positions
    // in sizes still match positions in dimensions.
    std::vector<std::optional<std::int64_t>> sizes;
    for (const auto& dimension : *dimensions) {
        const auto folded = m_constants.FoldCoerced(*dimension, eSemanticType::Integer);
        sizes.push_back(folded && folded->Known ? std::optional<std::int64_t>(folded->Integer) : std::nullopt);
    }
    const auto over = ArraySizeLimit::FirstSizeOverLimit(sizes, symbol.Type);
    if (!over) return;
    const BoundExpression& at = *dimensions->at(*over);
    // A negative size gets its own message; any other size reported here is over the byte limit.
    if (*sizes[*over] < 0)
        Fail(at, QStringLiteral("the size of array '") + symbol.Name + QStringLiteral("' must not be negative"));
    Fail(at, QStringLiteral("array '") + symbol.Name + QStringLiteral("' is too large; an array may hold at most ") +
                 QString::number(ArraySizeLimit::MaximumBytes) + QStringLiteral(" bytes"));
}

// Whether two element types are the same C type (Integer and enumerations are).
bool ProgramCheckWalk::SameCType(eSemanticType a, const std::optional<QString>& aName, eSemanticType b,
                                 const std::optional<QString>& bName) const {
    // Enum maps to Integer, the listed types keep their own kind, and every other type maps to
    // Double, so any two types outside the list compare equal.
    auto kind = [](eSemanticType type) {
        switch (type) {
        case eSemanticType::Enum: return eSemanticType::Integer;
        case eSemanticType::Boolean:
        case eSemanticType::Integer:
        case eSemanticType::Float:
        case eSemanticType::String:
        case eSemanticType::UserDefined:
        case eSemanticType::Void: return type;
        default: return eSemanticType::Double;
        }
    };
    if (kind(a) != kind(b)) return false;
    // Types other than user-defined ones match on kind alone.
    if (kind(a) != eSemanticType::UserDefined) return true;
    const TypeSymbol* aType = FindType(aName);
    const TypeSymbol* bType = FindType(bName);
    // If either name resolves to a declared type, both must resolve to the same one, so a resolved
    // name and an unresolved one never match.
    if (aType || bType) return aType == bType;
    // When neither name resolves, the two are compared as sanitized C identifiers, with an absent
    // name standing for AnonymousType; two unnamed types therefore match.
    auto cName = [](const std::optional<QString>& name) {
        return name ? CEmitter::State::SanitizeIdentifier(*name) : QStringLiteral("AnonymousType");
    };
    return cName(aName) == cName(bName);
}

}  // namespace ZavikBasic::Compiler
