// C types, default values, literals and the conversions between the language's types (the
// check has refused those that C cannot compile).

#include "CEmitterState.h"
#include "ValueKinds.h"

#include "common/DoubleFormat.h"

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
    // Most literals are small whole numbers, whose shortest text is their digits.
    if (std::trunc(value) == value && std::fabs(value) < 1e15) {
        QString text = QString::number(std::int64_t(value));
        if (asFloating) text += QStringLiteral(".0");
        return text;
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

void CEmitter::State::EmitLiteralValue(const LiteralValue& value, bool hasDecimalPoint) {
    if (const double* d = std::get_if<double>(&value)) {
        if (std::trunc(*d) == *d && std::fabs(*d) < 1e15 && *d != 0) {
            m_out << static_cast<long long>(*d);
            if (hasDecimalPoint) m_out << u".0";
            return;
        }
    } else if (const qint64* i = std::get_if<qint64>(&value)) {
        EmitIntegerLiteral(*i);
        return;
    } else if (const QString* s = std::get_if<QString>(&value)) {
        EmitStringLiteral(*s);
        return;
    }
    m_out << EmitLiteral(value, hasDecimalPoint);
}

QString CEmitter::State::IntegerLiteral(std::int64_t value) {
    // The one value whose digits C cannot read as a long long constant.
    if (value == std::numeric_limits<qint64>::min()) return QStringLiteral("(-9223372036854775807LL - 1)");
    return QString::number(value);
}

void CEmitter::State::EmitIntegerLiteral(std::int64_t value) {
    if (value == std::numeric_limits<qint64>::min())
        m_out << IntegerLiteral(value);
    else
        m_out << static_cast<long long>(value);
}

void CEmitter::State::EmitStringLiteral(const QString& text) { m_out << u'"' << EscapeString(text) << u'"'; }

// ---- Conversions ----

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

void CEmitter::State::EmitCoercedExpression(const BoundExpressionPtr& expression, eSemanticType target,
                                            const std::optional<QString>& targetTypeName, bool asOperand) {
    // The value's own faults come first, then its conversion.
    const qsizetype start = m_out.Size();
    EmitExpression(expression);
    CoerceEmittedExpression(*expression, start, target, targetTypeName, asOperand);
}

QString CEmitter::State::CoercedExpressionText(const BoundExpressionPtr& expression, eSemanticType target,
                                               const std::optional<QString>& targetTypeName, bool asOperand) {
    return TextOf([&] { EmitCoercedExpression(expression, target, targetTypeName, asOperand); });
}

// Converts the text of expression that the buffer holds from start on.
void CEmitter::State::CoerceEmittedExpression(const BoundExpression& expression, qsizetype start, eSemanticType target,
                                              const std::optional<QString>& targetTypeName, bool asOperand) {
    if ((target == eSemanticType::Enum || target == eSemanticType::Integer) && IsRuntimeConstantExpression(expression))
        return;
    if (!RequiresCoercion(expression, target, targetTypeName)) {
        if (asOperand && IsPlainComparison(expression)) Enclose(start, u"(", u")");
        return;
    }
    switch (target) {
    case eSemanticType::Boolean: Enclose(start, u"((bool)(", u"))"); return;
    case eSemanticType::Enum:
    case eSemanticType::Integer: EmitIntegerConversion(expression, start); return;
    case eSemanticType::Float: Enclose(start, u"((float)(", u"))"); return;
    case eSemanticType::String: Enclose(start, u"((const char*)(", u"))"); return;
    case eSemanticType::UserDefined:
        Enclose(start, QString(QStringLiteral("((") + TypeName(targetTypeName) + QStringLiteral("*)(")), u"))");
        return;
    default: return;
    }
}

// Puts the text from start on between prefix and suffix.
void CEmitter::State::Enclose(qsizetype start, QStringView prefix, QStringView suffix) {
    m_out.Insert(start, prefix);
    m_out << suffix;
}

// A value that C needs as an integer, its text in the buffer from start on. A constant is
// written as its integer (an array size or a file-scope initialiser must be a C constant); a
// floating value is clamped to the Integer range, since C leaves a conversion out of range
// undefined.
void CEmitter::State::EmitIntegerConversion(const BoundExpression& expression, qsizetype start) {
    if (IsCInteger(expression)) {
        Enclose(start, u"((long long)(", u"))");
        return;
    }
    const auto folded = m_constants.FoldCoerced(expression, eSemanticType::Integer);
    if (folded && folded->Known && !folded->IsFloating) {
        m_out.Truncate(start);
        EmitIntegerLiteral(folded->Integer);
        return;
    }
    Enclose(start, u"ZavikBasicRuntime_ToInteger(", u")");
}

}  // namespace ZavikBasic::Compiler
