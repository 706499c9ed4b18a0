#pragma once
// How a declaration is typed: by its As clause, else by its name's suffix, and a constant
// without either by its value. The analyzer types every declaration this way; the binder
// does too for the declarations of top-level blocks, which the model does not list.

#include "SemanticType.h"
#include "compiler/syntax/SyntaxTree.h"

#include <QString>
#include <functional>
#include <optional>

namespace ZavikBasic::Compiler {

struct DeclaredType {
    eSemanticType Type = eSemanticType::Unknown;
    std::optional<QString> Name;  // the record or enumeration name, as written in the clause
};

using IsEnumName = std::function<bool(const QString&)>;

// No clause gives Unknown; a scalar type name its type; an enumeration Enum; any other
// name UserDefined. Whether the named type exists is not checked.
DeclaredType GetDeclaredType(const TypeClauseSyntax* clause, const IsEnumName& isEnum);
// With a clause as above; without one the type of the name's suffix.
DeclaredType GetDeclaredType(const QString& name, const TypeClauseSyntax* clause, const IsEnumName& isEnum);

// The type of a literal's value: Boolean, Double, Integer (an &H number) or String.
eSemanticType GetLiteralType(const LiteralValue& value);
// A system function's result type and record name.
DeclaredType GetSystemFunctionResult(eSystemFunction function);
// The type a constant takes from its value: literals, New T and system-function calls;
// anything else is Unknown.
DeclaredType GetInferredExpressionType(const ExpressionSyntax& value);

}  // namespace ZavikBasic::Compiler
