/*
 * Folds expressions the way a C compiler evaluates them at file scope, so the emitter knows which
 * values can be C initialisers or array sizes. Declare records each global constant with its form
 * and bound value. Fold recurses through literals, enum members, references to those constants,
 * and unary and binary operators. It gives no value when C could not compute the expression at
 * file scope, a result with Known false when C could but the value is not computed here, and a
 * known integer or double otherwise. FoldCoerced applies the conversion that assignment to a
 * target type writes, and IsSizedAtRunTime checks array dimensions with it.
 */
#include "ConstantFolding.h"

#include "CEmitterState.h"
#include "ValueKinds.h"

#include <cmath>
#include <limits>

namespace ZavikBasic::Compiler {

namespace {

// Converts like a C cast to an integer, truncating toward zero, so -2.7 gives -2. NaN, infinity,
// and values whose truncation lies outside the 64-bit signed range give false. The bounds are
// -2^63, which fits, and 2^63, which does not.
bool ToInteger(double value, std::int64_t& result) {
    if (!std::isfinite(value)) return false;
    const double truncated = std::trunc(value);
    if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0) return false;
    result = std::int64_t(truncated);
    return true;
}

}  // namespace

// Sets the bit of the symbol's kind so Find can skip the map for kinds that have no constants. The
// kind's value must be smaller than the bit width of unsigned.
void ConstantFolder::Declare(const DeclaredSymbol& symbol, eGlobalConstantForm form, BoundExpressionPtr value) {
    m_constants.emplace(symbol, GlobalConstant{form, std::move(value)});
    m_kinds |= 1u << unsigned(symbol.Kind);
}

// Most variables are no constants: their kind rules them out without a lookup.
const ConstantFolder::GlobalConstant* ConstantFolder::Find(const DeclaredSymbol& symbol) const {
    if ((m_kinds & (1u << unsigned(symbol.Kind))) == 0) return nullptr;
    const auto found = m_constants.find(symbol);
    return found == m_constants.end() ? nullptr : &found->second;
}

// Null when the symbol is not a declared global constant; otherwise a pointer into the stored
// entry.
const eGlobalConstantForm* ConstantFolder::FormOf(const DeclaredSymbol& symbol) const {
    const GlobalConstant* constant = Find(symbol);
    return constant ? &constant->Form : nullptr;
}

// The value of an expression that C can compute at file scope, as C computes it; nothing for
// any other expression. Known is false for the header's constants, string literals and Null.
std::optional<FoldedValue> ConstantFolder::Fold(const BoundExpression& expression) const {
    // Known false means the expression is a file-scope constant for C but its value is not
    // computed here. This differs from std::nullopt, which means the expression is not a
    // file-scope constant at all.
    FoldedValue unknown;
    auto integer = [](std::int64_t v) {
        FoldedValue f;
        f.Known = true;
        f.Integer = v;
        return f;
    };
    auto floating = [](double v) {
        FoldedValue f;
        f.Known = true;
        f.IsFloating = true;
        f.Floating = v;
        return f;
    };
    // An integer operand mixed with a double is used as a double, as C's usual arithmetic
    // conversions do.
    auto asDouble = [](const FoldedValue& f) { return f.IsFloating ? f.Floating : double(f.Integer); };

    switch (expression.Kind()) {
    case eBoundKind::BoundLiteralExpression: {
        const auto& literal = static_cast<const BoundLiteralExpression&>(expression);
        const LiteralValue& value = literal.Value;
        // A boolean folds to 1 or 0.
        if (const bool* b = std::get_if<bool>(&value)) return integer(*b ? 1 : 0);
        if (const qint64* i = std::get_if<qint64>(&value)) return integer(*i);
        if (const double* d = std::get_if<double>(&value)) {
            // An integral value is written without a point, so C reads an integer constant.
            const QString text = CEmitter::State::FormatDoubleLiteral(*d, literal.HasDecimalPoint);
            std::int64_t v = 0;
            // When the written text has no '.', 'E' or '_' and the value fits in 64 bits, it folds
            // as an integer; otherwise it stays a double.
            if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('E')) &&
                !text.contains(QLatin1Char('_')) && ToInteger(*d, v))
                return integer(v);
            // An infinite or NaN literal is not folded.
            if (!std::isfinite(*d)) return std::nullopt;
            return floating(*d);
        }
        return unknown;  // a string literal is an address constant
    }
    case eBoundKind::BoundEnumMemberExpression:
        return integer(static_cast<const BoundEnumMemberExpression&>(expression).Member->Value);
    case eBoundKind::BoundVariableExpression: {
        const DeclaredSymbol& symbol = *static_cast<const BoundVariableExpression&>(expression).Symbol;
        if (IsRuntimeConstantReference(symbol) || IsNullReference(symbol)) return unknown;
        const GlobalConstant* constant = Find(symbol);
        // A symbol that is not a declared global constant, or one assigned when the program
        // starts, is nothing C can read at file scope.
        if (!constant || constant->Form == eGlobalConstantForm::Deferred) return std::nullopt;
        // C folds a constant of an arithmetic type that is already declared; a pointer it does not.
        if (symbol.Type == eSemanticType::String || symbol.Type == eSemanticType::UserDefined) return std::nullopt;
        // The constant's own expression is folded again and converted to its declared type, so an
        // Integer constant whose expression is 2.9 folds as 2.
        return FoldCoerced(*constant->Value, symbol.Type);
    }
    case eBoundKind::BoundUnaryExpression: {
        const auto& unary = static_cast<const BoundUnaryExpression&>(expression);
        const auto operand = Fold(*unary.Operand);
        if (!operand) return std::nullopt;
        // An operand that is constant but not known keeps the result constant and unknown.
        if (!operand->Known) return unknown;
        switch (unary.Operator) {
        case eUnaryOperator::Plus: return operand;
        case eUnaryOperator::Negate:
            if (operand->IsFloating) return floating(-operand->Floating);
            // Negating -2^63 overflows a 64-bit integer, so it is not folded.
            if (operand->Integer == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
            return integer(-operand->Integer);
        // Every other unary operator gives 1 for a zero operand and 0 otherwise, so 0.0 gives 1
        // and 5 gives 0.
        default: return integer(asDouble(*operand) == 0 ? 1 : 0);
        }
    }
    case eBoundKind::BoundBinaryExpression: {
        const auto& binary = static_cast<const BoundBinaryExpression&>(expression);
        // Power never folds, so an expression that uses it is never a file-scope constant.
        if (binary.Operator == eBinaryOperator::Power) return std::nullopt;
        if (binary.Left->Type == eSemanticType::String || binary.Right->Type == eSemanticType::String ||
            binary.Left->Type == eSemanticType::UserDefined || binary.Right->Type == eSemanticType::UserDefined)
            return std::nullopt;
        auto left = Fold(*binary.Left);
        auto right = Fold(*binary.Right);
        if (!left || !right) return std::nullopt;
        const eBinaryOperator op = binary.Operator;
        // The right operand is checked before the left. An unknown left with a known non-zero
        // right is still a constant, while a right that is zero or unknown makes none.
        if (op == eBinaryOperator::Mod) {
            // Both operands are integers, or are cast to long long.
            std::int64_t l = 0, r = 0;
            if (!right->Known) return std::nullopt;  // might be zero
            // Double operands are truncated first, so 7.9 Mod 2.5 becomes 7 % 2 and folds as 1.
            if (!ToInteger(asDouble(*right), r) || r == 0) return std::nullopt;
            if (!left->Known) return unknown;
            if (!ToInteger(asDouble(*left), l)) return std::nullopt;
            // -2^63 % -1 overflows in C.
            if (l == std::numeric_limits<std::int64_t>::min() && r == -1) return std::nullopt;
            // C's remainder takes the sign of the left operand, so -7 Mod 3 folds as -1.
            return integer(l % r);
        }
        // Division by zero or by an unknown value is not folded, for integers and doubles alike;
        // 1.0 / 0.0 gives no value.
        if (op == eBinaryOperator::Divide && (!right->Known || asDouble(*right) == 0)) return std::nullopt;
        if (!left->Known || !right->Known) return unknown;
        // A single double operand makes the whole operation a double one.
        const bool isFloating = left->IsFloating || right->IsFloating;
        const double l = asDouble(*left), r = asDouble(*right);
        switch (op) {
        // Or and And are logical here and give 1 or 0, so 2 And 4 folds as 1.
        case eBinaryOperator::Or: return integer((l != 0 || r != 0) ? 1 : 0);
        case eBinaryOperator::And: return integer((l != 0 && r != 0) ? 1 : 0);
        // Two integers compare as integers because doubles would round: 2^53 + 1 and 2^53 are
        // unequal as integers but equal as doubles.
        case eBinaryOperator::Equal: return integer(isFloating ? l == r : left->Integer == right->Integer);
        case eBinaryOperator::NotEqual: return integer(isFloating ? l != r : left->Integer != right->Integer);
        case eBinaryOperator::Less: return integer(isFloating ? l < r : left->Integer < right->Integer);
        case eBinaryOperator::LessOrEqual: return integer(isFloating ? l <= r : left->Integer <= right->Integer);
        case eBinaryOperator::Greater: return integer(isFloating ? l > r : left->Integer > right->Integer);
        case eBinaryOperator::GreaterOrEqual: return integer(isFloating ? l >= r : left->Integer >= right->Integer);
        default: break;
        }
        if (isFloating) {
            switch (op) {
            case eBinaryOperator::Add: return floating(l + r);
            case eBinaryOperator::Subtract: return floating(l - r);
            case eBinaryOperator::Multiply: return floating(l * r);
            case eBinaryOperator::Divide: return floating(l / r);
            // Other operators on doubles are not folded.
            default: return std::nullopt;
            }
        }
        std::int64_t result = 0;
        switch (op) {
        case eBinaryOperator::Add:
            // An overflowing sum, difference or product is not folded; (2^63 - 1) + 1 gives no
            // value.
            if (__builtin_add_overflow(left->Integer, right->Integer, &result)) return std::nullopt;
            return integer(result);
        case eBinaryOperator::Subtract:
            if (__builtin_sub_overflow(left->Integer, right->Integer, &result)) return std::nullopt;
            return integer(result);
        case eBinaryOperator::Multiply:
            if (__builtin_mul_overflow(left->Integer, right->Integer, &result)) return std::nullopt;
            return integer(result);
        case eBinaryOperator::Divide:
            // -2^63 / -1 overflows. Other quotients truncate toward zero, so -7 / 2 folds as -3.
            if (left->Integer == std::numeric_limits<std::int64_t>::min() && right->Integer == -1) return std::nullopt;
            return integer(left->Integer / right->Integer);
        default: return std::nullopt;
        }
    }
    // Any other expression kind, such as a call, is not a file-scope constant.
    default: return std::nullopt;
    }
}

// The folded value after the conversion that coercion to target writes.
std::optional<FoldedValue> ConstantFolder::FoldCoerced(const BoundExpression& expression, eSemanticType target) const {
    auto value = Fold(expression);
    // An absent or unknown value has nothing to convert, so both pass through unchanged.
    if (!value || !value->Known) return value;
    switch (target) {
    case eSemanticType::Boolean: {
        FoldedValue b;
        b.Known = true;
        // Any non-zero value becomes 1, so 0.5 gives 1.
        b.Integer = (value->IsFloating ? value->Floating != 0 : value->Integer != 0) ? 1 : 0;
        return b;
    }
    case eSemanticType::Enum:
    case eSemanticType::Integer:
        // A double is truncated like a cast, so 3.7 gives 3. A value outside the 64-bit range
        // gives no value.
        if (value->IsFloating) {
            std::int64_t i = 0;
            if (!ToInteger(value->Floating, i)) return std::nullopt;
            value->IsFloating = false;
            value->Integer = i;
        }
        return value;
    case eSemanticType::Float:
    case eSemanticType::Double:
    case eSemanticType::Unknown:
        // An integer becomes a double.
        if (!value->IsFloating) {
            value->IsFloating = true;
            value->Floating = double(value->Integer);
        }
        return value;
    // Other targets keep the folded value unchanged.
    default: return value;
    }
}

bool ConstantFolder::IsSizedAtRunTime(const BoundVariableDeclaration& declaration, bool resizable) const {
    // An array whose storage the runtime manages is never reported, whatever its dimensions.
    if (resizable) return false;
    // One dimension that does not fold as an Integer constant is enough. An empty dimension list
    // gives false. Dimensions must not be null.
    for (const auto& dimension : *declaration.Dimensions)
        if (!IsFileScopeConstant(*dimension, eSemanticType::Integer)) return true;
    return false;
}

}  // namespace ZavikBasic::Compiler
