// Bound expressions as C expressions: the dispatch, operators, objects, routine calls and
// their arguments. Comparisons have no parentheses of their own, so one that is an operand
// of another operator gets them here.

#include "CEmitterState.h"
#include "ValueKinds.h"
#include "compiler/semantic/OperatorTypes.h"

#include "common/Errors.h"

namespace ZavikBasic::Compiler {

bool CEmitter::State::IsPlainComparison(const BoundExpression& expression) {
    const auto* binary = expression.As<BoundBinaryExpression>();
    return binary && IsComparison(binary->Operator) && binary->Left->Type != eSemanticType::String &&
           binary->Right->Type != eSemanticType::String;
}

QString CEmitter::State::EmitOperand(const BoundExpressionPtr& expression) {
    const QString text = EmitExpression(expression);
    return IsPlainComparison(*expression) ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString CEmitter::State::CurrentLocationText() const {
    return StringLiteral(m_location.FileName) + QStringLiteral(", ") + QString::number(m_location.LineNumber) +
           QStringLiteral(", ") + QString::number(m_location.ColumnNumber);
}

QString CEmitter::State::EmitExpression(const BoundExpressionPtr& expression) {
    const BoundExpression& e = *expression;
    switch (e.Kind()) {
    case eBoundKind::BoundLiteralExpression: {
        const auto& literal = static_cast<const BoundLiteralExpression&>(e);
        return EmitLiteral(literal.Value, literal.HasDecimalPoint);
    }
    case eBoundKind::BoundVariableExpression: {
        const DeclaredSymbol& symbol = *static_cast<const BoundVariableExpression&>(e).Symbol;
        if (IsNullReference(symbol)) return QStringLiteral("NULL");
        if (IsRuntimeConstantReference(symbol)) return m_runtimeConstantNames.at(symbol.Name);
        return ArrayStorageName(symbol);
    }
    case eBoundKind::BoundRoutineReferenceExpression:
        return RoutineName(static_cast<const BoundRoutineReferenceExpression&>(e).Symbol->Name);
    case eBoundKind::BoundSystemFunctionReferenceExpression:
        return GetSystemFunctionName(static_cast<const BoundSystemFunctionReferenceExpression&>(e).Function);
    case eBoundKind::BoundEnumMemberExpression: {
        const auto& member = static_cast<const BoundEnumMemberExpression&>(e);
        return EnumMemberMacroName(*member.Enum, *member.Member);
    }
    case eBoundKind::BoundMemberAccessExpression:
        return EmitMemberAccessExpression(static_cast<const BoundMemberAccessExpression&>(e));
    case eBoundKind::BoundIndexExpression: return EmitIndexExpression(static_cast<const BoundIndexExpression&>(e));
    case eBoundKind::BoundNewExpression: return EmitNewExpression(static_cast<const BoundNewExpression&>(e));
    case eBoundKind::BoundInvocationExpression:
        return EmitInvocationExpression(static_cast<const BoundInvocationExpression&>(e));
    case eBoundKind::BoundSystemFunctionCallExpression:
        return EmitSystemFunctionCall(static_cast<const BoundSystemFunctionCallExpression&>(e));
    case eBoundKind::BoundUnaryExpression: return EmitUnaryExpression(static_cast<const BoundUnaryExpression&>(e));
    case eBoundKind::BoundBinaryExpression: return EmitBinaryExpression(static_cast<const BoundBinaryExpression&>(e));
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported bound expression '") + e.RecordName() +
                                        QLatin1Char('\''));
    }
}

QString CEmitter::State::EmitUnaryExpression(const BoundUnaryExpression& expression) {
    switch (expression.Operator) {
    case eUnaryOperator::Plus:
    case eUnaryOperator::Negate:
        return (expression.Operator == eUnaryOperator::Plus ? QStringLiteral("(+") : QStringLiteral("(-")) +
               EmitOperand(expression.Operand) + QLatin1Char(')');
    case eUnaryOperator::Not: return QStringLiteral("(!(") + EmitExpression(expression.Operand) + QStringLiteral("))");
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported unary operator '") +
                                        EnumMemberName(expression.Operator) + QLatin1Char('\''));
    }
}

QString CEmitter::State::MapBinaryOperator(eBinaryOperator op) {
    switch (op) {
    case eBinaryOperator::Or: return QStringLiteral("||");
    case eBinaryOperator::And: return QStringLiteral("&&");
    case eBinaryOperator::Equal: return QStringLiteral("==");
    case eBinaryOperator::NotEqual: return QStringLiteral("!=");
    case eBinaryOperator::Less: return QStringLiteral("<");
    case eBinaryOperator::LessOrEqual: return QStringLiteral("<=");
    case eBinaryOperator::Greater: return QStringLiteral(">");
    case eBinaryOperator::GreaterOrEqual: return QStringLiteral(">=");
    case eBinaryOperator::Add: return QStringLiteral("+");
    case eBinaryOperator::Subtract: return QStringLiteral("-");
    case eBinaryOperator::Multiply: return QStringLiteral("*");
    case eBinaryOperator::Divide: return QStringLiteral("/");
    case eBinaryOperator::Mod: return QStringLiteral("%");
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported binary operator '") + EnumMemberName(op) +
                                        QLatin1Char('\''));
    }
}

QString CEmitter::State::EmitBinaryExpression(const BoundBinaryExpression& expression) {
    const BoundExpression& left = *expression.Left;
    const BoundExpression& right = *expression.Right;
    const eBinaryOperator op = expression.Operator;

    if (op == eBinaryOperator::Power) {
        return QStringLiteral("ZavikBasicRuntime_Pow(") + EmitExpression(expression.Left) + QStringLiteral(", ") +
               EmitExpression(expression.Right) + QLatin1Char(')');
    }
    if (op == eBinaryOperator::Mod) {
        return EmitIntegerDivision(expression, QStringLiteral("%"), QStringLiteral("ZavikBasicRuntime_ModInteger"));
    }
    if (op == eBinaryOperator::Add && (expression.Type == eSemanticType::String || left.Type == eSemanticType::String ||
                                       right.Type == eSemanticType::String)) {
        return QStringLiteral("ZavikBasicRuntime_Concat(") + EmitExpression(expression.Left) + QStringLiteral(", ") +
               EmitExpression(expression.Right) + QLatin1Char(')');
    }
    if (op == eBinaryOperator::Or || op == eBinaryOperator::And) {
        return QLatin1Char('(') + EmitCoercedExpression(expression.Left, eSemanticType::Boolean, std::nullopt, true) +
               QLatin1Char(' ') + MapBinaryOperator(op) + QLatin1Char(' ') +
               EmitCoercedExpression(expression.Right, eSemanticType::Boolean, std::nullopt, true) + QLatin1Char(')');
    }
    if (IsComparison(op)) {
        if (left.Type == eSemanticType::String || right.Type == eSemanticType::String) {
            const QString l = EmitExpression(expression.Left);
            const QString r = EmitExpression(expression.Right);
            const QString args = l + QStringLiteral(", ") + r + QLatin1Char(')');
            switch (op) {
            case eBinaryOperator::Equal: return QStringLiteral("ZavikBasicRuntime_StringEquals(") + args;
            case eBinaryOperator::NotEqual: return QStringLiteral("!ZavikBasicRuntime_StringEquals(") + args;
            case eBinaryOperator::Less:
                return QStringLiteral("(ZavikBasicRuntime_StringCompare(") + args + QStringLiteral(" < 0)");
            case eBinaryOperator::LessOrEqual:
                return QStringLiteral("(ZavikBasicRuntime_StringCompare(") + args + QStringLiteral(" <= 0)");
            case eBinaryOperator::Greater:
                return QStringLiteral("(ZavikBasicRuntime_StringCompare(") + args + QStringLiteral(" > 0)");
            default: return QStringLiteral("(ZavikBasicRuntime_StringCompare(") + args + QStringLiteral(" >= 0)");
            }
        }
        return EmitOperand(expression.Left) + QLatin1Char(' ') + MapBinaryOperator(op) + QLatin1Char(' ') +
               EmitOperand(expression.Right);
    }
    if (op == eBinaryOperator::Divide && IsCInteger(left) && IsCInteger(right))
        return EmitIntegerDivision(expression, QStringLiteral("/"), QStringLiteral("ZavikBasicRuntime_DivideInteger"));
    return QLatin1Char('(') + EmitOperand(expression.Left) + QLatin1Char(' ') + MapBinaryOperator(op) +
           QLatin1Char(' ') + EmitOperand(expression.Right) + QLatin1Char(')');
}

// Integer division and Mod. A divisor that C folds to a value other than 0 and -1 keeps the
// plain operator (a file-scope constant needs it); any other goes through the runtime, which
// reports division by zero and the overflow of the smallest Integer divided by -1.
QString CEmitter::State::EmitIntegerDivision(const BoundBinaryExpression& expression, const QString& op,
                                             const QString& checkedFunction) {
    const QString left = EmitIntegerOperand(expression.Left);
    const QString right = EmitIntegerOperand(expression.Right);
    const auto whole = m_constants.Fold(expression);
    if (whole && whole->Known && !whole->IsFloating) return IntegerLiteral(whole->Integer);
    const auto divisor = m_constants.FoldCoerced(*expression.Right, eSemanticType::Integer);
    if (divisor && divisor->Known && !divisor->IsFloating && divisor->Integer != 0 && divisor->Integer != -1)
        return QLatin1Char('(') + left + QLatin1Char(' ') + op + QLatin1Char(' ') + right + QLatin1Char(')');
    return checkedFunction + QLatin1Char('(') + left + QStringLiteral(", ") + right + QStringLiteral(", ") +
           CurrentLocationText() + QLatin1Char(')');
}

QString CEmitter::State::EmitIntegerOperand(const BoundExpressionPtr& expression) {
    if (IsCInteger(*expression)) return EmitOperand(expression);
    return EmitIntegerConversion(*expression, EmitExpression(expression));
}

// ---- Objects ----

QString CEmitter::State::EmitRequiredObjectExpression(const BoundExpressionPtr& expression) {
    const std::optional<QString>& typeName = expression->UserDefinedTypeName;
    return QStringLiteral("((") + TypeName(typeName.value_or(QStringLiteral("Object"))) +
           QStringLiteral("*)ZavikBasicRuntime_NotNull(") + EmitExpression(expression) + QStringLiteral(", ") +
           StringLiteral(typeName.value_or(QStringLiteral("Object"))) + QStringLiteral(", ") + CurrentLocationText() +
           QStringLiteral("))");
}

QString CEmitter::State::EmitMemberAccessExpression(const BoundMemberAccessExpression& expression) {
    if (expression.Target->Type == eSemanticType::UserDefined)
        return EmitRequiredObjectExpression(expression.Target) + QStringLiteral("->") + FieldName(*expression.Field);
    throw InvalidOperationException(QStringLiteral("Unsupported member access target type '") +
                                    SemanticTypeName(expression.Target->Type) + QLatin1Char('\''));
}

QString CEmitter::State::EmitNewExpression(const BoundNewExpression& expression) {
    const QString type = TypeName(expression.TypeName);
    const QString allocation = QLatin1Char('(') + type + QStringLiteral("*)ZavikBasicRuntime_AllocateObject(sizeof(") +
                               type + QStringLiteral("))");
    if (m_lowered.TypesWithResizedFields.count(expression.TypeName) != 0)
        return QStringLiteral("ZavikBasicRuntime_InitializeObject_") + type + QLatin1Char('(') + allocation +
               QLatin1Char(')');
    return allocation;
}

QString CEmitter::State::EmitAddressOfExpression(const BoundExpressionPtr& expression) {
    if (const auto* variable = expression->As<BoundVariableExpression>())
        return QLatin1Char('&') + VariableName(*variable->Symbol);
    if (const auto* member = expression->As<BoundMemberAccessExpression>()) {
        const bool object = member->Target->Type == eSemanticType::UserDefined;
        return QLatin1Char('&') +
               (object ? EmitRequiredObjectExpression(member->Target) : EmitExpression(member->Target)) +
               (object ? QStringLiteral("->") : QStringLiteral(".")) + FieldName(*member->Field);
    }
    if (expression->Is<BoundIndexExpression>()) return QLatin1Char('&') + EmitExpression(expression);
    throw InvalidOperationException(
        QStringLiteral(
            "System function 'Free' requires a variable, field, or indexed object reference target, but found '") +
        expression->RecordName() + QLatin1Char('\''));
}

QString CEmitter::State::EmitFreeObjectCall(const BoundSystemFunctionCallExpression& call) {
    if (call.Arguments->empty())
        throw InvalidOperationException(QStringLiteral(
            "System function 'Free' requires a variable, field, or indexed object reference target, but found ''"));
    const BoundExpressionPtr& target = call.Arguments->at(0);
    const std::optional<QString>& typeName = target->UserDefinedTypeName;
    if (typeName && NamesEqual(*typeName, u"TiledMap"))
        return QStringLiteral("ZavikBasicRuntime_FreeLoadedTiledMap((TiledMap**)") + EmitAddressOfExpression(target) +
               QLatin1Char(')');
    const QString release = GetSystemFunctionName(call.Function) + QStringLiteral("((void**)") +
                            EmitAddressOfExpression(target) + QStringLiteral(", ") +
                            StringLiteral(typeName.value_or(QStringLiteral("Object"))) + QStringLiteral(", ") +
                            CurrentLocationText() + QLatin1Char(')');
    if (typeName && m_lowered.TypesWithResizedFields.count(*typeName) != 0 &&
        (target->Is<BoundVariableExpression>() || target->Is<BoundMemberAccessExpression>()))
        // The release function skips a Null object itself: Free of Null is no error.
        return QStringLiteral("(ZavikBasicRuntime_FreeObjectArrays_") + TypeName(*typeName) + QLatin1Char('(') +
               EmitExpression(target) + QStringLiteral("), ") + release + QLatin1Char(')');
    return release;
}

// ---- Routine calls ----

QString CEmitter::State::EmitInvocationExpression(const BoundInvocationExpression& expression) {
    const auto* reference = expression.Target->As<BoundRoutineReferenceExpression>();
    if (!reference)
        throw InvalidOperationException(QStringLiteral("Unsupported invocation target '") +
                                        expression.Target->RecordName() + QLatin1Char('\''));
    return RoutineName(reference->Symbol->Name) + QLatin1Char('(') +
           EmitInvocationArguments(expression).join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList CEmitter::State::EmitInvocationArguments(const BoundInvocationExpression& expression) {
    const RoutineSymbol& routine = *expression.Target->As<BoundRoutineReferenceExpression>()->Symbol;
    const auto& arguments = *expression.Arguments;
    QStringList texts;
    if (routine.Parameters && routine.Parameters->size() == arguments.size()) {
        for (std::size_t i = 0; i < arguments.size(); ++i)
            texts += EmitRoutineArgument(arguments[i], routine.Parameters->at(i));
        return texts;
    }
    for (const auto& argument : arguments) {
        const int rank = IndexableArrayRank(*argument);
        if (rank > 0)
            texts += EmitArrayArgument(argument, rank, std::nullopt);
        else
            texts.push_back(EmitExpression(argument));
    }
    return texts;
}

QStringList CEmitter::State::EmitRoutineArgument(const BoundExpressionPtr& argument, const DeclaredSymbol& parameter) {
    if (parameter.ArrayRank > 0) return EmitArrayArgument(argument, parameter.ArrayRank, parameter);
    return {EmitCoercedExpression(argument, parameter.Type, parameter.UserDefinedTypeName)};
}

}  // namespace ZavikBasic::Compiler
