// Conversions that C cannot compile, or that would turn a number into a string pointer (or
// back), and operands that the runtime cannot take; and how the messages name values.

#include "ProgramCheckWalk.h"

#include "CEmitterLowering.h"
#include "ValueKinds.h"

#include "compiler/semantic/SemanticErrorException.h"

#include <cmath>

namespace ZavikBasic::Compiler {

namespace {

// A whole number written without a point (42) is what a user calls an Integer, although the
// literal holds a double.
bool IsWholeNumberLiteral(const BoundExpression& expression) {
    const auto* literal = expression.As<BoundLiteralExpression>();
    if (!literal) return false;
    if (std::holds_alternative<qint64>(literal->Value)) return true;
    const double* d = std::get_if<double>(&literal->Value);
    return d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9223372036854775808.0;
}

}  // namespace

void ProgramCheckWalk::Fail(const QString& text) const {
    throw SemanticErrorException(m_location->FileName, m_location->LineNumber, m_location->ColumnNumber, text);
}

// At the expression that causes the error; at the statement for values the binder added.
void ProgramCheckWalk::Fail(const BoundExpression& expression, const QString& text) const {
    const BoundSourceLocation& at = expression.Location;
    if (at.LineNumber < 1) Fail(text);
    throw SemanticErrorException(at.FileName, at.LineNumber, at.ColumnNumber, text);
}

const TypeSymbol* ProgramCheckWalk::FindType(const std::optional<QString>& typeName) const {
    if (!typeName) return nullptr;
    const auto found = m_types.find(*typeName);
    return found == m_types.end() ? nullptr : found->second;
}

// The record type's name as declared.
QString ProgramCheckWalk::TypeDisplayName(const std::optional<QString>& typeName) const {
    const TypeSymbol* type = FindType(typeName);
    return type ? type->Name : typeName.value_or(QStringLiteral("Object"));
}

QString ProgramCheckWalk::ValueTypeDisplayName(const BoundExpression& expression) const {
    if (IsNullExpression(expression)) return QStringLiteral("Null");
    if (IsRuntimeConstantExpression(expression)) return QStringLiteral("Integer");
    if (IsWholeNumberLiteral(expression)) return QStringLiteral("Integer");
    // An untyped variable holds a number; its name says which value the message means.
    if (const auto* variable = expression.As<BoundVariableExpression>();
        variable && expression.Type == eSemanticType::Unknown)
        return QStringLiteral("the untyped variable '") + variable->Symbol->Name + QStringLiteral("' (a number)");
    return TypeDisplayName(expression.Type, expression.UserDefinedTypeName);
}

// An enum by the name written, a record by its declared name, any other type by its own.
QString ProgramCheckWalk::TypeDisplayName(eSemanticType type, const std::optional<QString>& typeName) const {
    switch (type) {
    case eSemanticType::Enum: return typeName.value_or(QStringLiteral("Object"));
    case eSemanticType::UserDefined: return TypeDisplayName(typeName);
    default: return SemanticTypeName(type);
    }
}

void ProgramCheckWalk::CheckNotArray(const BoundExpression& expression) const {
    if (IndexableArrayRank(expression) == 0) return;
    QString name;
    if (const auto* variable = expression.As<BoundVariableExpression>()) name = variable->Symbol->Name;
    if (const auto* member = expression.As<BoundMemberAccessExpression>()) name = member->Field->Name;
    Fail(expression, name.isEmpty()
                         ? QStringLiteral("cannot use an array as a value; index it")
                         : QStringLiteral("cannot use the array '") + name + QStringLiteral("' as a value; index it"));
}

// Refuses conversions that C cannot compile and the ones between strings and numbers.
void ProgramCheckWalk::CheckConversion(const BoundExpression& expression, eSemanticType target,
                                       const std::optional<QString>& targetTypeName) const {
    CheckNotArray(expression);
    const eCValue source = ValueKind(expression);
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
    Fail(expression, QStringLiteral("cannot convert ") + ValueTypeDisplayName(expression) + QStringLiteral(" to ") +
                         TypeDisplayName(target, targetTypeName) + hint);
}

// An untyped variable is a C double: it cannot hold a string or an object. The message says
// how to give the variable the type that the program wants it to have.
void ProgramCheckWalk::CheckUntypedAssignment(const BoundExpression& target, const BoundExpression& value) const {
    const auto* variable = target.As<BoundVariableExpression>();
    if (!variable || target.Type != eSemanticType::Unknown) return;
    const QString name = variable->Symbol->Name;
    const eCValue kind = ValueKind(value);
    const QString text = QStringLiteral("cannot assign ") + ValueTypeDisplayName(value) +
                         QStringLiteral(" to the untyped variable '") + name +
                         QStringLiteral("', which holds a number");
    if (kind == eCValue::String)
        Fail(value, text + QStringLiteral("; name it ") + name + QStringLiteral("$ or declare it As String"));
    if (kind == eCValue::Object)
        Fail(value, text + QStringLiteral("; declare it As ") + TypeDisplayName(value.UserDefinedTypeName));
    if (kind == eCValue::Null) Fail(value, text + QStringLiteral("; declare it As an object type"));
}

// An operand that the runtime takes as a string (Concat, the string comparisons).
void ProgramCheckWalk::CheckStringOperand(const BoundExpression& expression, const QString& what) const {
    const eCValue kind = ValueKind(expression);
    if (kind == eCValue::String || kind == eCValue::Null) return;
    Fail(expression, QStringLiteral("cannot ") + what + QLatin1Char(' ') + ValueTypeDisplayName(expression) +
                         QStringLiteral(" and String") + (IsNumeric(kind) ? QStringLiteral("; use Str()") : QString()));
}

void ProgramCheckWalk::CheckComparisonOperands(const BoundExpression& left, const BoundExpression& right,
                                               const BoundExpression& at) const {
    const eCValue l = ValueKind(left);
    const eCValue r = ValueKind(right);
    auto refuse = [&] {
        Fail(at, QStringLiteral("cannot compare ") + ValueTypeDisplayName(left) + QStringLiteral(" with ") +
                     ValueTypeDisplayName(right));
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

void ProgramCheckWalk::CheckArithmeticOperand(const BoundExpression& operand, eBinaryOperator op) const {
    CheckNotArray(operand);
    const eCValue kind = ValueKind(operand);
    if (IsNumeric(kind)) return;
    static const char* const symbols[] = {"Or", "And", "=", "<>", "<", "<=", ">", ">=", "+", "-", "*", "/", "Mod", "^"};
    const int index = int(op);
    const QString symbol = index >= 0 && index < 14 ? QString::fromLatin1(symbols[index]) : EnumMemberName(op);
    QString text = QStringLiteral("operator '") + symbol + QStringLiteral("' cannot be applied to ") +
                   ValueTypeDisplayName(operand);
    if (kind == eCValue::String) text += QStringLiteral("; use ToDouble() or ToInt()");
    Fail(operand, text);
}

}  // namespace ZavikBasic::Compiler
