/*
 * Decides the type a declaration gets from its syntax. An As clause wins, a missing clause falls
 * back to the name's suffix, and a constant may take its type from a literal, New or
 * system-function value. Enumeration names are told apart only through the caller's isEnum
 * callback, so this code needs no symbol table of its own.
 */
#include "DeclaredTypes.h"

#include "IdentifierTypeFacts.h"
#include "SystemFunctionFacts.h"

namespace ZavikBasic::Compiler {

DeclaredType GetDeclaredType(const TypeClauseSyntax* clause, const IsEnumName& isEnum) {
    if (!clause) return {};
    // Scalar names are tried before isEnum, so a scalar type name never reaches the callback.
    const eSemanticType scalar = SemanticTypeExtensions::ToSemanticType(clause->Name());
    if (scalar != eSemanticType::Unknown) return {scalar, std::nullopt};
    if (isEnum(clause->Name())) return {eSemanticType::Enum, clause->Name()};
    return {eSemanticType::UserDefined, clause->Name()};
}

DeclaredType GetDeclaredType(const QString& name, const TypeClauseSyntax* clause, const IsEnumName& isEnum) {
    // A clause overrides any suffix on the name; only when there is no clause does the suffix
    // decide.
    if (clause) return GetDeclaredType(clause, isEnum);
    return {IdentifierTypeFacts::GetTypeFromIdentifierSuffix(name), std::nullopt};
}

eSemanticType GetLiteralType(const LiteralValue& value) {
    return std::visit(
        [](const auto& x) {
            using V = std::decay_t<decltype(x)>;
            // Any variant alternative that is not bool, double or qint64 falls to String.
            if constexpr (std::is_same_v<V, bool>)
                return eSemanticType::Boolean;
            else if constexpr (std::is_same_v<V, double>)
                return eSemanticType::Double;
            else if constexpr (std::is_same_v<V, qint64>)
                return eSemanticType::Integer;
            else
                return eSemanticType::String;
        },
        value);
}

DeclaredType GetSystemFunctionResult(eSystemFunction function) {
    return {SystemFunctionFacts::GetResultType(function), SystemFunctionFacts::GetResultUserDefinedTypeName(function)};
}

DeclaredType GetInferredExpressionType(const ExpressionSyntax& value) {
    // Literal, New and system-call shapes are checked in turn, and the first match decides the
    // result.
    if (const auto* literal = value.As<LiteralExpressionSyntax>())
        return {GetLiteralType(literal->Value()), std::nullopt};
    if (const auto* creation = value.As<NewExpressionSyntax>())
        return {eSemanticType::UserDefined, creation->TypeName()};
    if (const auto* call = value.As<SystemFunctionCallExpressionSyntax>())
        return GetSystemFunctionResult(call->Function());
    return {};
}

}  // namespace ZavikBasic::Compiler
