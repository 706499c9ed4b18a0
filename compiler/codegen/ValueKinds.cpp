/*
 * Classifies bound expressions by the C value the emitter produces for them, so that the check and
 * the C writer agree. Symbols without file and line are the analyzer's implicit names; among them
 * Null and the runtime header's constants are recognised by name before any semantic type is
 * consulted. The literal tests decide whether a number can be written as a C integer constant, and
 * IsCInteger applies C's typing rules over the expression tree.
 */
#include "ValueKinds.h"

#include "common/Names.h"
#include "compiler/semantic/RuntimeConstants.h"

#include <cmath>

namespace ZavikBasic::Compiler {

bool IsImplicitSymbol(const DeclaredSymbol& symbol) { return symbol.FileName.isEmpty() && symbol.LineNumber == 0; }

bool IsRuntimeConstantReference(const DeclaredSymbol& symbol) {
    return IsImplicitSymbol(symbol) && RuntimeConstants::Names().Contains(symbol.Name);
}

bool IsNullReference(const DeclaredSymbol& symbol) {
    return IsImplicitSymbol(symbol) && NamesEqual(symbol.Name, u"Null");
}

bool IsRuntimeConstantExpression(const BoundExpression& expression) {
    const auto* variable = expression.As<BoundVariableExpression>();
    return variable && IsRuntimeConstantReference(*variable->Symbol);
}

bool IsNullExpression(const BoundExpression& expression) {
    const auto* variable = expression.As<BoundVariableExpression>();
    return variable && IsNullReference(*variable->Symbol);
}

eCValue ValueKind(const BoundExpression& expression) {
    // Null is tested before the type switch, so its semantic type never decides; a runtime
    // constant is an Integer whatever type it was bound with.
    if (IsNullExpression(expression)) return eCValue::Null;
    if (IsRuntimeConstantExpression(expression)) return eCValue::Integer;
    switch (expression.Type) {
    case eSemanticType::Boolean:
    case eSemanticType::Integer:
    case eSemanticType::Enum: return eCValue::Integer;
    case eSemanticType::String: return eCValue::String;
    case eSemanticType::UserDefined: return eCValue::Object;
    case eSemanticType::Void: return eCValue::Void;
    // Every type not listed, Double among them, is taken as floating point.
    default: return eCValue::Floating;
    }
}

bool TryGetIntegerLiteral(const BoundExpression& expression, std::int64_t& value) {
    const auto* literal = expression.As<BoundLiteralExpression>();
    if (!literal) return false;
    if (const qint64* i = std::get_if<qint64>(&literal->Value)) {
        value = *i;
        return true;
    }
    if (const double* d = std::get_if<double>(&literal->Value)) {
        // The bounds are -2^63, which a double holds exactly, and 2^63 itself excluded, since
        // converting a larger double to std::int64_t is undefined; 3.0 gives 3, while 2.5 and 1e19
        // give false.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9223372036854775808.0 && *d < 9223372036854775808.0) {
            value = std::int64_t(*d);
            return true;
        }
    }
    return false;
}

bool CanEmitAsIntegerWithoutCoercion(const BoundExpression& expression) {
    if (const auto* literal = expression.As<BoundLiteralExpression>()) {
        if (std::holds_alternative<qint64>(literal->Value)) return true;
        if (const double* d = std::get_if<double>(&literal->Value))
            return !literal->HasDecimalPoint && std::isfinite(*d) && std::trunc(*d) == *d &&
                   *d >= -9223372036854775808.0 && *d < 9223372036854775808.0;
        return false;
    }
    if (const auto* unary = expression.As<BoundUnaryExpression>()) {
        // A sign keeps an integer constant an integer, so "-7" and "+7" qualify, and so do nested
        // signs.
        if (unary->Operator == eUnaryOperator::Plus || unary->Operator == eUnaryOperator::Negate)
            return CanEmitAsIntegerWithoutCoercion(*unary->Operand);
    }
    return false;
}

bool IsCInteger(const BoundExpression& expression) {
    if (IsRuntimeConstantExpression(expression)) return true;
    if (IsNullExpression(expression)) return false;
    switch (expression.Kind()) {
    case eBoundKind::BoundLiteralExpression: {
        const auto& literal = static_cast<const BoundLiteralExpression&>(expression);
        if (std::holds_alternative<bool>(literal.Value) || std::holds_alternative<qint64>(literal.Value)) return true;
        return CanEmitAsIntegerWithoutCoercion(literal);
    }
    case eBoundKind::BoundEnumMemberExpression: return true;
    case eBoundKind::BoundUnaryExpression: {
        const auto& unary = static_cast<const BoundUnaryExpression&>(expression);
        // C's ! yields int whatever its operand, so Not is always integer; the other unary
        // operators follow their operand.
        return unary.Operator == eUnaryOperator::Not || IsCInteger(*unary.Operand);
    }
    case eBoundKind::BoundBinaryExpression: {
        const auto& binary = static_cast<const BoundBinaryExpression&>(expression);
        switch (binary.Operator) {
        case eBinaryOperator::Power: return false;
        case eBinaryOperator::Mod: return true;
        case eBinaryOperator::Add:
        case eBinaryOperator::Subtract:
        case eBinaryOperator::Multiply:
        case eBinaryOperator::Divide:
            // A String result is a concatenation, never an integer; otherwise both sides must be
            // integers, so 1 + 2.5 is not.
            if (expression.Type == eSemanticType::String) return false;
            return IsCInteger(*binary.Left) && IsCInteger(*binary.Right);
        default: return true;  // comparisons, And, Or
        }
    }
    default: break;
    }
    // A global constant written as an enumeration constant has one of these types too.
    return expression.Type == eSemanticType::Integer || expression.Type == eSemanticType::Enum ||
           expression.Type == eSemanticType::Boolean;
}

}  // namespace ZavikBasic::Compiler
