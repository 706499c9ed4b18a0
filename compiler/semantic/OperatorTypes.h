#pragma once
// The result types of the binary operators: one rule for the analyzer, the binder and the C writer.

#include "SemanticType.h"
#include "compiler/syntax/SyntaxTree.h"

namespace ZavikBasic::Compiler {

inline bool IsComparison(eBinaryOperator op) {
    return op >= eBinaryOperator::Equal && op <= eBinaryOperator::GreaterOrEqual;
}

// Or, And and the comparisons give Boolean whatever their operands.
inline bool HasBooleanResult(eBinaryOperator op) {
    return op == eBinaryOperator::Or || op == eBinaryOperator::And || IsComparison(op);
}

// String for + with a String operand, else the wider numeric type (an Enum counts as
// Integer); Unknown when the operands give none.
inline eSemanticType BinaryResultType(eBinaryOperator op, eSemanticType left, eSemanticType right) {
    using T = eSemanticType;
    if (HasBooleanResult(op)) return T::Boolean;
    if (left == T::Enum) left = T::Integer;
    if (right == T::Enum) right = T::Integer;
    if (op == eBinaryOperator::Add && (left == T::String || right == T::String)) return T::String;
    if (left == T::Double || right == T::Double) return T::Double;
    if (left == T::Float || right == T::Float) return T::Float;
    if (left == T::Integer && right == T::Integer) return T::Integer;
    return T::Unknown;
}

}  // namespace ZavikBasic::Compiler
