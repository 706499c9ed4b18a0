// C types, default values, literals and the conversions between the language's types.
// Conversions that C cannot compile, or that would turn a number into a string pointer (or
// back), are refused with a semantic error at the expression that needs them.

#include "CEmitterState.h"

#include "common/DoubleFormat.h"
#include "compiler/semantic/SemanticErrorException.h"

#include <cmath>
#include <limits>

namespace ZavikBasic::Compiler {

QString CEmitter::State::MapType(eSemanticType type, const std::optional<QString>& typeName) const {
    switch (type) {
    case eSemanticType::Boolean: return QStringLiteral("bool");
    case eSemanticType::Enum:
    case eSemanticType::Integer: return QStringLiteral("long long");
    case eSemanticType::Float: return QStringLiteral("float");
    case eSemanticType::String: return QStringLiteral("const char*");
    case eSemanticType::UserDefined: return TypeName(typeName) + QLatin1Char('*');
    case eSemanticType::Void: return QStringLiteral("void");
    default: return QStringLiteral("double");
    }
}

QString CEmitter::State::MapConstantType(eSemanticType type, const std::optional<QString>& typeName) const {
    if (type == eSemanticType::String) return QStringLiteral("const char*");
    return QStringLiteral("const ") + MapType(type, typeName);
}

QString CEmitter::State::GetDefaultValueExpression(eSemanticType type) {
    switch (type) {
    case eSemanticType::Boolean: return QStringLiteral("false");
    case eSemanticType::Enum:
    case eSemanticType::Integer: return QStringLiteral("0");
    case eSemanticType::Float: return QStringLiteral("0.0f");
    case eSemanticType::String: return QStringLiteral("\"\"");
    case eSemanticType::UserDefined: return QStringLiteral("NULL");
    default: return QStringLiteral("0.0");
    }
}

QString CEmitter::State::GetDebugValueTypeName(eSemanticType type) {
    switch (type) {
    case eSemanticType::Boolean: return QStringLiteral("ZAVIK_BASIC_DEBUG_VALUE_BOOLEAN");
    case eSemanticType::Enum:
    case eSemanticType::Integer: return QStringLiteral("ZAVIK_BASIC_DEBUG_VALUE_INTEGER");
    case eSemanticType::Float: return QStringLiteral("ZAVIK_BASIC_DEBUG_VALUE_FLOAT");
    case eSemanticType::String: return QStringLiteral("ZAVIK_BASIC_DEBUG_VALUE_STRING");
    case eSemanticType::UserDefined: return QStringLiteral("ZAVIK_BASIC_DEBUG_VALUE_OBJECT");
    default: return QStringLiteral("ZAVIK_BASIC_DEBUG_VALUE_DOUBLE");
    }
}

QString CEmitter::State::GetDebugRegisterFunctionName(eSemanticType type) {
    switch (type) {
    case eSemanticType::Boolean: return QStringLiteral("ZavikBasicRuntime_WatchBoolean");
    case eSemanticType::Enum:
    case eSemanticType::Integer: return QStringLiteral("ZavikBasicRuntime_WatchInteger");
    case eSemanticType::Float: return QStringLiteral("ZavikBasicRuntime_WatchFloat");
    case eSemanticType::String: return QStringLiteral("ZavikBasicRuntime_WatchString");
    default: return QStringLiteral("ZavikBasicRuntime_WatchDouble");
    }
}

QString CEmitter::State::GetDebugTypeDescriptorName(const QString& typeName) const {
    return QStringLiteral("ZavikBasicDebugType_") + TypeName(typeName);
}

// The shortest text that reads back to the same double. An integral value in the Integer
// range has no point, so C reads it as an integer constant; asFloating (a literal written
// with a point) and values beyond that range keep C's floating constant.
QString CEmitter::State::FormatDoubleLiteral(double value, bool asFloating) {
    // A literal cannot overflow (the tokenizer refuses it); these keep any other value valid C.
    if (std::isnan(value)) return QStringLiteral("__builtin_nan(\"\")");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("__builtin_inf()") : QStringLiteral("(-__builtin_inf())");
    if (value == 0) {
        const QString zero = asFloating ? QStringLiteral("0.0") : QStringLiteral("0");
        return std::signbit(value) ? QLatin1Char('-') + zero : zero;
    }
    QString text = FormatDouble(value);
    const bool floating =
        text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('E')) || text.contains(QLatin1Char('e'));
    const bool inRange = value >= -9223372036854775808.0 && value < 9223372036854775808.0;
    if (!floating && (asFloating || !inRange)) text += QStringLiteral(".0");
    return text;
}

QString CEmitter::State::EmitLiteral(const LiteralValue& value, bool hasDecimalPoint) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? QStringLiteral("true") : QStringLiteral("false");
    if (const double* d = std::get_if<double>(&value)) return FormatDoubleLiteral(*d, hasDecimalPoint);
    if (const qint64* i = std::get_if<qint64>(&value)) return IntegerLiteral(*i);
    if (const QString* s = std::get_if<QString>(&value)) return StringLiteral(*s);
    return QStringLiteral("0");
}

QString CEmitter::State::IntegerLiteral(std::int64_t value) {
    // The one value whose digits C cannot read as a long long constant.
    if (value == std::numeric_limits<qint64>::min()) return QStringLiteral("(-9223372036854775807LL - 1)");
    return QString::number(value);
}

// ---- Conversions ----

namespace {

// What a value is in C: an integer, a floating-point number, a string pointer, an object
// pointer or the null pointer.
enum class eCValue { Integer, Floating, String, Object, Null, Void };

bool IsNumeric(eCValue v) { return v == eCValue::Integer || v == eCValue::Floating; }

}  // namespace

static eCValue ValueKind(const BoundExpression& expression, bool isNull, bool isRuntimeConstant) {
    if (isNull) return eCValue::Null;
    if (isRuntimeConstant) return eCValue::Integer;
    switch (expression.Type) {
    case eSemanticType::Boolean:
    case eSemanticType::Integer:
    case eSemanticType::Enum: return eCValue::Integer;
    case eSemanticType::String: return eCValue::String;
    case eSemanticType::UserDefined: return eCValue::Object;
    case eSemanticType::Void: return eCValue::Void;
    default: return eCValue::Floating;
    }
}

// A whole number written without a point (42) is what a user calls an Integer, although the
// literal holds a double.
static bool IsWholeNumberLiteral(const BoundExpression& expression) {
    const auto* literal = expression.As<BoundLiteralExpression>();
    if (!literal) return false;
    if (std::holds_alternative<qint64>(literal->Value)) return true;
    const double* d = std::get_if<double>(&literal->Value);
    return d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9223372036854775808.0;
}

QString CEmitter::State::ValueTypeDisplayName(const BoundExpression& expression) const {
    if (IsNullExpression(expression)) return QStringLiteral("Null");
    if (IsRuntimeConstantExpression(expression)) return QStringLiteral("Integer");
    if (IsWholeNumberLiteral(expression)) return QStringLiteral("Integer");
    // An untyped variable holds a number; its name says which value the message means.
    if (const auto* variable = expression.As<BoundVariableExpression>();
        variable && expression.Type == eSemanticType::Unknown)
        return QStringLiteral("the untyped variable '") + variable->Symbol->Name + QStringLiteral("' (a number)");
    switch (expression.Type) {
    case eSemanticType::Enum: return expression.UserDefinedTypeName.value_or(QStringLiteral("Object"));
    case eSemanticType::UserDefined: return TypeDisplayName(expression.UserDefinedTypeName);
    default: return SemanticTypeName(expression.Type);
    }
}

void CEmitter::State::ThrowSemanticError(const QString& text) const {
    throw SemanticErrorException(m_location.FileName, m_location.LineNumber, m_location.ColumnNumber, text);
}

void CEmitter::State::ThrowSemanticErrorAt(const BoundExpression& expression, const QString& text) const {
    const BoundSourceLocation& at = expression.Location;
    if (at.LineNumber < 1) ThrowSemanticError(text);
    throw SemanticErrorException(at.FileName, at.LineNumber, at.ColumnNumber, text);
}

// Refuses conversions that C cannot compile and the ones between strings and numbers.
void CEmitter::State::CheckConversion(const BoundExpression& expression, eSemanticType target,
                                      const std::optional<QString>& targetTypeName) const {
    CheckNotArray(expression);
    const eCValue source = ValueKind(expression, IsNullExpression(expression), IsRuntimeConstantExpression(expression));
    QString hint;
    bool refused = false;
    switch (target) {
    case eSemanticType::Boolean: refused = source == eCValue::Void; break;
    case eSemanticType::Enum:
    case eSemanticType::Integer:
        refused = source == eCValue::String || source == eCValue::Void;
        if (source == eCValue::String) hint = QStringLiteral("; use ToInt()");
        break;
    case eSemanticType::Float:
        refused = !IsNumeric(source);
        if (source == eCValue::String) hint = QStringLiteral("; use ToFloat()");
        break;
    case eSemanticType::String:
        refused = source != eCValue::String && source != eCValue::Null;
        if (IsNumeric(source)) hint = QStringLiteral("; use Str()");
        break;
    case eSemanticType::UserDefined:
        refused = source == eCValue::Floating || source == eCValue::String || source == eCValue::Void;
        break;
    case eSemanticType::Void: break;
    default:  // Double and Unknown are C doubles
        refused = !IsNumeric(source);
        if (source == eCValue::String) hint = QStringLiteral("; use ToDouble()");
        break;
    }
    if (!refused) return;
    QString targetName;
    switch (target) {
    case eSemanticType::Enum: targetName = targetTypeName.value_or(QStringLiteral("Object")); break;
    case eSemanticType::UserDefined: targetName = TypeDisplayName(targetTypeName); break;
    default: targetName = SemanticTypeName(target); break;
    }
    ThrowSemanticErrorAt(expression, QStringLiteral("cannot convert ") + ValueTypeDisplayName(expression) +
                                         QStringLiteral(" to ") + targetName + hint);
}

// An untyped variable is a C double: it cannot hold a string or an object. The message says
// how to give the variable the type that the program wants it to have.
void CEmitter::State::CheckUntypedAssignment(const BoundExpression& target, const BoundExpression& value) {
    const auto* variable = target.As<BoundVariableExpression>();
    if (!variable || target.Type != eSemanticType::Unknown) return;
    const QString name = variable->Symbol->Name;
    const eCValue kind = ValueKind(value, IsNullExpression(value), IsRuntimeConstantExpression(value));
    const QString text = QStringLiteral("cannot assign ") + ValueTypeDisplayName(value) +
                         QStringLiteral(" to the untyped variable '") + name +
                         QStringLiteral("', which holds a number");
    if (kind == eCValue::String)
        ThrowSemanticErrorAt(value,
                             text + QStringLiteral("; name it ") + name + QStringLiteral("$ or declare it As String"));
    if (kind == eCValue::Object)
        ThrowSemanticErrorAt(value,
                             text + QStringLiteral("; declare it As ") + TypeDisplayName(value.UserDefinedTypeName));
    if (kind == eCValue::Null) ThrowSemanticErrorAt(value, text + QStringLiteral("; declare it As an object type"));
}

// An operand that the runtime takes as a string (Concat, the string comparisons).
void CEmitter::State::CheckStringOperand(const BoundExpression& expression, const QString& what) const {
    const eCValue kind = ValueKind(expression, IsNullExpression(expression), IsRuntimeConstantExpression(expression));
    if (kind == eCValue::String || kind == eCValue::Null) return;
    ThrowSemanticErrorAt(expression, QStringLiteral("cannot ") + what + QLatin1Char(' ') +
                                         ValueTypeDisplayName(expression) + QStringLiteral(" and String") +
                                         (IsNumeric(kind) ? QStringLiteral("; use Str()") : QString()));
}

void CEmitter::State::CheckComparisonOperands(const BoundExpression& left, const BoundExpression& right,
                                              const BoundExpression& at) const {
    const eCValue l = ValueKind(left, IsNullExpression(left), IsRuntimeConstantExpression(left));
    const eCValue r = ValueKind(right, IsNullExpression(right), IsRuntimeConstantExpression(right));
    auto refuse = [&] {
        ThrowSemanticErrorAt(at, QStringLiteral("cannot compare ") + ValueTypeDisplayName(left) +
                                     QStringLiteral(" with ") + ValueTypeDisplayName(right));
    };
    if (l == eCValue::Void || r == eCValue::Void) refuse();
    if (l == eCValue::String || r == eCValue::String) {
        const bool ok = (l == eCValue::String || l == eCValue::Null) && (r == eCValue::String || r == eCValue::Null);
        if (!ok) refuse();
        return;
    }
    // An object compares with an object of its own type, with Null, or with the literal 0 (the
    // null pointer); a number is no object.
    const bool lPointer = l == eCValue::Object || l == eCValue::Null;
    const bool rPointer = r == eCValue::Object || r == eCValue::Null;
    if (lPointer != rPointer) {
        std::int64_t value = -1;
        const BoundExpression& number = lPointer ? right : left;
        if (!TryGetIntegerLiteral(number, value) || value != 0) refuse();
    } else if (l == eCValue::Object && r == eCValue::Object &&
               !NamesEqual(left.UserDefinedTypeName.value_or(QString()),
                           right.UserDefinedTypeName.value_or(QString()))) {
        refuse();
    }
}

void CEmitter::State::CheckArithmeticOperand(const BoundExpression& operand, eBinaryOperator op) const {
    CheckNotArray(operand);
    const eCValue kind = ValueKind(operand, IsNullExpression(operand), IsRuntimeConstantExpression(operand));
    if (IsNumeric(kind)) return;
    static const char* const symbols[] = {"Or", "And", "=", "<>", "<", "<=", ">", ">=", "+", "-", "*", "/", "Mod", "^"};
    const int index = int(op);
    const QString symbol = index >= 0 && index < 14 ? QString::fromLatin1(symbols[index]) : EnumMemberName(op);
    QString text = QStringLiteral("operator '") + symbol + QStringLiteral("' cannot be applied to ") +
                   ValueTypeDisplayName(operand);
    if (kind == eCValue::String) text += QStringLiteral("; use ToDouble() or ToInt()");
    ThrowSemanticErrorAt(operand, text);
}

bool CEmitter::State::CanEmitAsIntegerWithoutCoercion(const BoundExpression& expression) const {
    if (const auto* literal = expression.As<BoundLiteralExpression>()) {
        if (std::holds_alternative<qint64>(literal->Value)) return true;
        if (const double* d = std::get_if<double>(&literal->Value))
            return !literal->HasDecimalPoint && std::isfinite(*d) && std::trunc(*d) == *d &&
                   *d >= -9223372036854775808.0 && *d < 9223372036854775808.0;
        return false;
    }
    if (const auto* unary = expression.As<BoundUnaryExpression>()) {
        if (unary->Operator == eUnaryOperator::Plus || unary->Operator == eUnaryOperator::Negate)
            return CanEmitAsIntegerWithoutCoercion(*unary->Operand);
    }
    return false;
}

bool CEmitter::State::RequiresCoercion(const BoundExpression& expression, eSemanticType target,
                                       const std::optional<QString>& targetTypeName) const {
    const eSemanticType s = expression.Type;
    switch (target) {
    case eSemanticType::Boolean: return s != eSemanticType::Boolean;
    case eSemanticType::Enum:
    case eSemanticType::Integer:
        return s != eSemanticType::Enum && s != eSemanticType::Integer && !CanEmitAsIntegerWithoutCoercion(expression);
    case eSemanticType::Float: return s == eSemanticType::Double;
    case eSemanticType::String: return s != eSemanticType::String && s != eSemanticType::Unknown;
    case eSemanticType::UserDefined:
        if (!targetTypeName || targetTypeName->trimmed().isEmpty()) return false;
        if (s == eSemanticType::Unknown) return true;
        return s == eSemanticType::UserDefined &&
               !NamesEqual(expression.UserDefinedTypeName.value_or(QString()), *targetTypeName);
    default: return false;
    }
}

QString CEmitter::State::EmitCoercedExpression(const BoundExpressionPtr& expression, eSemanticType target,
                                               const std::optional<QString>& targetTypeName, bool asOperand) {
    // The value's own faults come first, then its conversion.
    const QString text = EmitExpression(expression);
    CheckConversion(*expression, target, targetTypeName);
    if ((target == eSemanticType::Enum || target == eSemanticType::Integer) && IsRuntimeConstantExpression(*expression))
        return text;
    if (!RequiresCoercion(*expression, target, targetTypeName))
        return asOperand && IsPlainComparison(*expression) ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    switch (target) {
    case eSemanticType::Boolean: return QStringLiteral("((bool)(") + text + QStringLiteral("))");
    case eSemanticType::Enum:
    case eSemanticType::Integer: return EmitIntegerConversion(*expression, text);
    case eSemanticType::Float: return QStringLiteral("((float)(") + text + QStringLiteral("))");
    case eSemanticType::String: return QStringLiteral("((const char*)(") + text + QStringLiteral("))");
    case eSemanticType::UserDefined:
        return QStringLiteral("((") + TypeName(targetTypeName) + QStringLiteral("*)(") + text + QStringLiteral("))");
    default: return text;
    }
}

// A value that C needs as an integer. A constant is written as its integer (an array size
// or a file-scope initialiser must be a C constant); a floating value is clamped to the
// Integer range, since C leaves a conversion out of range undefined.
QString CEmitter::State::EmitIntegerConversion(const BoundExpression& expression, const QString& text) const {
    if (IsCInteger(expression)) return QStringLiteral("((long long)(") + text + QStringLiteral("))");
    const auto folded = FoldCoerced(expression, eSemanticType::Integer);
    if (folded && folded->Known && !folded->IsFloating) return IntegerLiteral(folded->Integer);
    return QStringLiteral("ZavikBasicRuntime_ToInteger(") + text + QLatin1Char(')');
}

// True when the C text of the expression has an integer type (C's rules, not the language's:
// the decimal literal 7 is an integer constant in C).
bool CEmitter::State::IsCInteger(const BoundExpression& expression) const {
    if (IsRuntimeConstantExpression(expression)) return true;
    if (IsNullExpression(expression)) return false;
    switch (expression.Kind()) {
    case eBoundKind::BoundLiteralExpression: {
        const auto& literal = static_cast<const BoundLiteralExpression&>(expression);
        if (std::holds_alternative<bool>(literal.Value) || std::holds_alternative<qint64>(literal.Value)) return true;
        return CanEmitAsIntegerWithoutCoercion(literal);
    }
    case eBoundKind::BoundVariableExpression: {
        const DeclaredSymbol& symbol = *static_cast<const BoundVariableExpression&>(expression).Symbol;
        const auto form = m_globalConstantForms.find(symbol);
        if (form != m_globalConstantForms.end() && form->second == eGlobalConstantForm::Enum) return true;
        break;
    }
    case eBoundKind::BoundEnumMemberExpression: return true;
    case eBoundKind::BoundUnaryExpression: {
        const auto& unary = static_cast<const BoundUnaryExpression&>(expression);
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
            if (expression.Type == eSemanticType::String) return false;
            return IsCInteger(*binary.Left) && IsCInteger(*binary.Right);
        default: return true;  // comparisons, And, Or
        }
    }
    default: break;
    }
    return expression.Type == eSemanticType::Integer || expression.Type == eSemanticType::Enum ||
           expression.Type == eSemanticType::Boolean;
}

}  // namespace ZavikBasic::Compiler
