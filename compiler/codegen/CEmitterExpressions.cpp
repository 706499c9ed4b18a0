// Bound expressions as C expressions: the dispatch, operators, objects, routine calls and
// their arguments. Comparisons have no parentheses of their own, so one that is an operand
// of another operator gets them here.

#include "CEmitterState.h"
#include "ValueKinds.h"
#include "compiler/semantic/OperatorTypes.h"

#include "common/Errors.h"

namespace ZavikBasic::Compiler {

// True only for a binary comparison whose operands are both non-String. A String comparison
// becomes a runtime call, which is already self-contained, so it never needs the extra
// parentheses.
bool CEmitter::State::IsPlainComparison(const BoundExpression& expression) {
    const auto* binary = expression.As<BoundBinaryExpression>();
    return binary && IsComparison(binary->Operator) && binary->Left->Type != eSemanticType::String &&
           binary->Right->Type != eSemanticType::String;
}

// Parentheses go only around a plain comparison, because it is emitted bare. For example, a
// Subtract whose left operand is a < b becomes "((a < b) - c)" instead of "(a < b - c)", which C
// would parse as a < (b - c).
void CEmitter::State::EmitOperand(const BoundExpressionPtr& expression) {
    const bool parenthesized = IsPlainComparison(*expression);
    if (parenthesized) m_out << u'(';
    EmitExpression(expression);
    if (parenthesized) m_out << u')';
}

// Returns the text of an expression by running the normal emitter inside TextOf, instead of
// writing it to the output at the current position.
QString CEmitter::State::ExpressionText(const BoundExpressionPtr& expression) {
    return TextOf([&] { EmitExpression(expression); });
}

// Like ExpressionText, but keeps the operand rule, so a plain comparison comes back wrapped in
// parentheses.
QString CEmitter::State::OperandText(const BoundExpressionPtr& expression) {
    return TextOf([&] { EmitOperand(expression); });
}

void CEmitter::State::EmitFileNameLiteral(const QString& fileName) {
    // Every statement names its file: escape each file name once.
    if (fileName.constData() != m_fileNameLiteralOf.constData() || fileName != m_fileNameLiteralOf) {
        m_fileNameLiteralOf = fileName;
        m_fileNameLiteral = StringLiteral(fileName);
    }
    m_out << m_fileNameLiteral;
}

// Writes the three trailing C arguments that runtime checks receive: the escaped file name, the
// line and the column, separated by ", ". NotNull, the checked integer division and Free all end
// with this triple.
void CEmitter::State::EmitCurrentLocation() {
    EmitFileNameLiteral(m_location.FileName);
    m_out << u", " << m_location.LineNumber << u", " << m_location.ColumnNumber;
}

QString CEmitter::State::CurrentLocationText() {
    return TextOf([&] { EmitCurrentLocation(); });
}

// Dispatches on Kind() and static_casts to the matching bound type. Any kind not listed throws
// InvalidOperationException naming the record.
void CEmitter::State::EmitExpression(const BoundExpressionPtr& expression) {
    const BoundExpression& e = *expression;
    switch (e.Kind()) {
    case eBoundKind::BoundLiteralExpression: {
        const auto& literal = static_cast<const BoundLiteralExpression&>(e);
        EmitLiteralValue(literal.Value, literal.HasDecimalPoint);
        return;
    }
    case eBoundKind::BoundVariableExpression: {
        const DeclaredSymbol& symbol = *static_cast<const BoundVariableExpression&>(e).Symbol;
        // A variable is emitted in one of three ways: a Null reference as C NULL, a runtime
        // constant by its mapped name, and anything else through EmitArrayStorageName.
        if (IsNullReference(symbol))
            m_out << u"NULL";
        else if (IsRuntimeConstantReference(symbol))
            m_out << m_runtimeConstantNames.at(symbol.Name);
        else
            EmitArrayStorageName(symbol);
        return;
    }
    case eBoundKind::BoundRoutineReferenceExpression:
        m_out << TreeRoutineName(*static_cast<const BoundRoutineReferenceExpression&>(e).Symbol);
        return;
    case eBoundKind::BoundSystemFunctionReferenceExpression:
        m_out << RuntimeFunctionName(static_cast<const BoundSystemFunctionReferenceExpression&>(e).Function);
        return;
    case eBoundKind::BoundEnumMemberExpression: {
        const auto& member = static_cast<const BoundEnumMemberExpression&>(e);
        m_out << TreeEnumMemberName(*member.Enum, *member.Member);
        return;
    }
    case eBoundKind::BoundMemberAccessExpression:
        EmitMemberAccessExpression(static_cast<const BoundMemberAccessExpression&>(e));
        return;
    case eBoundKind::BoundIndexExpression: EmitIndexExpression(static_cast<const BoundIndexExpression&>(e)); return;
    case eBoundKind::BoundNewExpression: EmitNewExpression(static_cast<const BoundNewExpression&>(e)); return;
    case eBoundKind::BoundInvocationExpression:
        EmitInvocationExpression(static_cast<const BoundInvocationExpression&>(e));
        return;
    case eBoundKind::BoundSystemFunctionCallExpression:
        EmitSystemFunctionCall(static_cast<const BoundSystemFunctionCallExpression&>(e));
        return;
    case eBoundKind::BoundUnaryExpression: EmitUnaryExpression(static_cast<const BoundUnaryExpression&>(e)); return;
    case eBoundKind::BoundBinaryExpression: EmitBinaryExpression(static_cast<const BoundBinaryExpression&>(e)); return;
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported bound expression '") + e.RecordName() +
                                        QLatin1Char('\''));
    }
}

// Plus and Negate become a parenthesized prefix, for example "(-x)". Their operand goes through
// EmitOperand, so a comparison gets its own parentheses: "(-(a < b))".
void CEmitter::State::EmitUnaryExpression(const BoundUnaryExpression& expression) {
    switch (expression.Operator) {
    case eUnaryOperator::Plus:
    case eUnaryOperator::Negate:
        m_out << (expression.Operator == eUnaryOperator::Plus ? u"(+" : u"(-");
        EmitOperand(expression.Operand);
        m_out << u')';
        return;
    case eUnaryOperator::Not:
        // Not already wraps its operand in "(!(" and "))", so EmitExpression is enough here.
        m_out << u"(!(";
        EmitExpression(expression.Operand);
        m_out << u"))";
        return;
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported unary operator '") +
                                        EnumMemberName(expression.Operator) + QLatin1Char('\''));
    }
}

// Only operators with a direct C spelling are mapped. Power has no case and would throw, so
// EmitBinaryExpression must handle it before ever calling this.
QStringView CEmitter::State::MapBinaryOperator(eBinaryOperator op) {
    switch (op) {
    case eBinaryOperator::Or: return u"||";
    case eBinaryOperator::And: return u"&&";
    case eBinaryOperator::Equal: return u"==";
    case eBinaryOperator::NotEqual: return u"!=";
    case eBinaryOperator::Less: return u"<";
    case eBinaryOperator::LessOrEqual: return u"<=";
    case eBinaryOperator::Greater: return u">";
    case eBinaryOperator::GreaterOrEqual: return u">=";
    case eBinaryOperator::Add: return u"+";
    case eBinaryOperator::Subtract: return u"-";
    case eBinaryOperator::Multiply: return u"*";
    case eBinaryOperator::Divide: return u"/";
    case eBinaryOperator::Mod: return u"%";
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported binary operator '") + EnumMemberName(op) +
                                        QLatin1Char('\''));
    }
}

// The checks run in a fixed order, and each one returns. The order is Power, Mod, String Add,
// Or/And, comparisons, integer Divide, then plain arithmetic. A later branch therefore never sees
// an earlier case, for example a String Add never reaching C '+'.
void CEmitter::State::EmitBinaryExpression(const BoundBinaryExpression& expression) {
    const BoundExpression& left = *expression.Left;
    const BoundExpression& right = *expression.Right;
    const eBinaryOperator op = expression.Operator;

    // Power always goes through the runtime call, whatever the operand types.
    if (op == eBinaryOperator::Power) {
        m_out << u"ZavikBasicRuntime_Pow(";
        EmitExpression(expression.Left);
        m_out << u", ";
        EmitExpression(expression.Right);
        m_out << u')';
        return;
    }
    if (op == eBinaryOperator::Mod) {
        EmitIntegerDivision(expression, u"%", u"ZavikBasicRuntime_ModInteger");
        return;
    }
    // Add becomes concatenation if the result or either side is String. For example, "a" + 1 is
    // emitted as ZavikBasicRuntime_Concat(...).
    if (op == eBinaryOperator::Add && (expression.Type == eSemanticType::String || left.Type == eSemanticType::String ||
                                       right.Type == eSemanticType::String)) {
        m_out << u"ZavikBasicRuntime_Concat(";
        EmitExpression(expression.Left);
        m_out << u", ";
        EmitExpression(expression.Right);
        m_out << u')';
        return;
    }
    // Both sides are coerced to Boolean before the C logical operator, and the whole result is
    // parenthesized.
    if (op == eBinaryOperator::Or || op == eBinaryOperator::And) {
        m_out << u'(';
        EmitCoercedExpression(expression.Left, eSemanticType::Boolean, std::nullopt, true);
        m_out << u' ' << MapBinaryOperator(op) << u' ';
        EmitCoercedExpression(expression.Right, eSemanticType::Boolean, std::nullopt, true);
        m_out << u')';
        return;
    }
    if (IsComparison(op)) {
        // A String comparison uses the runtime. Equal and NotEqual call StringEquals, with
        // NotEqual prefixed by '!'. Ordered comparisons test the StringCompare result against 0,
        // so a$ <= b$ becomes "(ZavikBasicRuntime_StringCompare(a, b) <= 0)".
        if (left.Type == eSemanticType::String || right.Type == eSemanticType::String) {
            switch (op) {
            case eBinaryOperator::Equal: m_out << u"ZavikBasicRuntime_StringEquals("; break;
            case eBinaryOperator::NotEqual: m_out << u"!ZavikBasicRuntime_StringEquals("; break;
            default: m_out << u"(ZavikBasicRuntime_StringCompare("; break;
            }
            EmitExpression(expression.Left);
            m_out << u", ";
            EmitExpression(expression.Right);
            m_out << u')';
            switch (op) {
            case eBinaryOperator::Equal:
            case eBinaryOperator::NotEqual: break;
            case eBinaryOperator::Less: m_out << u" < 0)"; break;
            case eBinaryOperator::LessOrEqual: m_out << u" <= 0)"; break;
            case eBinaryOperator::Greater: m_out << u" > 0)"; break;
            default: m_out << u" >= 0)"; break;
            }
            return;
        }
        // A numeric comparison is emitted without outer parentheses, for example "x == y". Any
        // caller that embeds it in another operator relies on EmitOperand to add them.
        EmitOperand(expression.Left);
        m_out << u' ' << MapBinaryOperator(op) << u' ';
        EmitOperand(expression.Right);
        return;
    }
    // Divide takes the integer path only when both sides are C integers. Any other mix falls
    // through to the generic '/' below.
    if (op == eBinaryOperator::Divide && IsCInteger(left) && IsCInteger(right)) {
        EmitIntegerDivision(expression, u"/", u"ZavikBasicRuntime_DivideInteger");
        return;
    }
    // All remaining arithmetic is fully parenthesized, for example Multiply of a and b becomes "(a
    // * b)".
    const QStringView symbol = MapBinaryOperator(op);
    m_out << u'(';
    EmitOperand(expression.Left);
    m_out << u' ' << symbol << u' ';
    EmitOperand(expression.Right);
    m_out << u')';
}

// Integer division and Mod. A divisor that C folds to a value other than 0 and -1 keeps the
// plain operator (a file-scope constant needs it); any other goes through the runtime, which
// reports division by zero and the overflow of the smallest Integer divided by -1.
void CEmitter::State::EmitIntegerDivision(const BoundBinaryExpression& expression, QStringView op,
                                          QStringView checkedFunction) {
    // The output offset is recorded here so that everything written below can be dropped if the
    // whole expression folds to a constant.
    const qsizetype start = m_out.Size();
    const auto divisor = m_constants.FoldCoerced(*expression.Right, eSemanticType::Integer);
    // Example: x / 4 folds the divisor to 4, so the result is "(x / 4)". The divisors x / 0 and x
    // / y (y unknown) both become "ZavikBasicRuntime_DivideInteger(x, ...)".
    const bool plain =
        divisor && divisor->Known && !divisor->IsFloating && divisor->Integer != 0 && divisor->Integer != -1;
    if (plain)
        m_out << u'(';
    else
        m_out << checkedFunction << u'(';
    EmitIntegerOperand(expression.Left);
    if (plain)
        m_out << u' ' << op << u' ';
    else
        m_out << u", ";
    EmitIntegerOperand(expression.Right);
    // The operands are written first for their own faults; a constant quotient replaces them.
    const auto whole = m_constants.Fold(expression);
    if (whole && whole->Known && !whole->IsFloating) {
        m_out.Truncate(start);
        EmitIntegerLiteral(whole->Integer);
        return;
    }
    if (plain) {
        m_out << u')';
        return;
    }
    // Only the checked runtime form ends with the file, line and column, so it can report the
    // fault's position.
    m_out << u", ";
    EmitCurrentLocation();
    m_out << u')';
}

// An operand that is already a C integer is written as is. Any other operand is written first, and
// EmitIntegerConversion receives the offset where its text begins, so it can work on exactly that
// text.
void CEmitter::State::EmitIntegerOperand(const BoundExpressionPtr& expression) {
    if (IsCInteger(*expression)) {
        EmitOperand(expression);
        return;
    }
    const qsizetype start = m_out.Size();
    EmitExpression(expression);
    EmitIntegerConversion(*expression, start);
}

// ---- Objects ----

void CEmitter::State::EmitRequiredObjectExpression(const BoundExpressionPtr& expression) {
    // A missing user-defined type name defaults to Object, both in the cast and in the name passed
    // to NotNull. For example, a Player target becomes "((<Player
    // type>*)ZavikBasicRuntime_NotNull(p, <"Player">, <location>))".
    const std::optional<QString>& typeName = expression->UserDefinedTypeName;
    m_out << u"((" << TypeName(typeName.value_or(QStringLiteral("Object"))) << u"*)ZavikBasicRuntime_NotNull(";
    EmitExpression(expression);
    m_out << u", ";
    EmitStringLiteral(typeName ? *typeName : QStringLiteral("Object"));
    m_out << u", ";
    EmitCurrentLocation();
    m_out << u"))";
}

// Field access is supported only on user-defined objects. The target passes the Null check first
// and is then dereferenced with "->". Any other target type throws.
void CEmitter::State::EmitMemberAccessExpression(const BoundMemberAccessExpression& expression) {
    if (expression.Target->Type == eSemanticType::UserDefined) {
        EmitRequiredObjectExpression(expression.Target);
        m_out << u"->" << TreeFieldName(*expression.Field);
        return;
    }
    throw InvalidOperationException(QStringLiteral("Unsupported member access target type '") +
                                    SemanticTypeName(expression.Target->Type) + QLatin1Char('\''));
}

void CEmitter::State::EmitNewExpression(const BoundNewExpression& expression) {
    const QString type = TypeName(expression.TypeName);
    // Types listed in TypesWithResizedFields have the fresh allocation passed through their own
    // InitializeObject_ function. Other types are only allocated and cast.
    const bool initialized = m_lowered.TypesWithResizedFields.count(expression.TypeName) != 0;
    if (initialized) m_out << u"ZavikBasicRuntime_InitializeObject_" << type << u'(';
    m_out << u'(' << type << u"*)ZavikBasicRuntime_AllocateObject(sizeof(" << type << u"))";
    if (initialized) m_out << u')';
}

// Builds the address of a storage place for Free. A variable gives '&' plus its VariableName. A
// field gives '&' plus the checked object with "->", or the target with "." when it is not an
// object. An index expression gives '&' plus the emitted element. Any other form throws.
void CEmitter::State::EmitAddressOfExpression(const BoundExpressionPtr& expression) {
    if (const auto* variable = expression->As<BoundVariableExpression>()) {
        m_out << u'&' << VariableName(*variable->Symbol);
        return;
    }
    if (const auto* member = expression->As<BoundMemberAccessExpression>()) {
        const bool object = member->Target->Type == eSemanticType::UserDefined;
        m_out << u'&';
        if (object)
            EmitRequiredObjectExpression(member->Target);
        else
            EmitExpression(member->Target);
        m_out << (object ? u"->" : u".") << TreeFieldName(*member->Field);
        return;
    }
    if (expression->Is<BoundIndexExpression>()) {
        m_out << u'&';
        EmitExpression(expression);
        return;
    }
    throw InvalidOperationException(
        QStringLiteral(
            "System function 'Free' requires a variable, field, or indexed object reference target, but found '") +
        expression->RecordName() + QLatin1Char('\''));
}

void CEmitter::State::EmitFreeObjectCall(const BoundSystemFunctionCallExpression& call) {
    // An empty argument list throws the same message as an invalid target, with an empty record
    // name.
    if (call.Arguments->empty())
        throw InvalidOperationException(QStringLiteral(
            "System function 'Free' requires a variable, field, or indexed object reference target, but found ''"));
    const BoundExpressionPtr& target = call.Arguments->at(0);
    const std::optional<QString>& typeName = target->UserDefinedTypeName;
    // A TiledMap target goes to its own release function through the address of the reference, and
    // the generic Free call is skipped.
    if (typeName && NamesEqual(*typeName, u"TiledMap")) {
        m_out << u"ZavikBasicRuntime_FreeLoadedTiledMap((TiledMap**)";
        EmitAddressOfExpression(target);
        m_out << u')';
        return;
    }
    // Arrays are released first only for types with resized fields, and only for a variable or
    // field target. An indexed target skips this step.
    const bool releasesArrays = typeName && m_lowered.TypesWithResizedFields.count(*typeName) != 0 &&
                                (target->Is<BoundVariableExpression>() || target->Is<BoundMemberAccessExpression>());
    if (releasesArrays) {
        // The release function skips a Null object itself: Free of Null is no error.
        m_out << u"(ZavikBasicRuntime_FreeObjectArrays_" << TypeName(*typeName) << u'(';
        EmitExpression(target);
        m_out << u"), ";
    }
    m_out << RuntimeFunctionName(call.Function) << u"((void**)";
    EmitAddressOfExpression(target);
    m_out << u", ";
    EmitStringLiteral(typeName ? *typeName : QStringLiteral("Object"));
    m_out << u", ";
    EmitCurrentLocation();
    m_out << u')';
    if (releasesArrays) m_out << u')';
}

// ---- Routine calls ----

void CEmitter::State::EmitInvocationExpression(const BoundInvocationExpression& expression) {
    // Only a direct routine reference can be called. Any other target throws before anything is
    // written.
    const auto* reference = expression.Target->As<BoundRoutineReferenceExpression>();
    if (!reference)
        throw InvalidOperationException(QStringLiteral("Unsupported invocation target '") +
                                        expression.Target->RecordName() + QLatin1Char('\''));
    m_out << TreeRoutineName(*reference->Symbol) << u'(';
    EmitInvocationArguments(expression);
    m_out << u')';
}

// The arguments separated by commas; an array argument is its storage and its lengths.
void CEmitter::State::EmitInvocationArguments(const BoundInvocationExpression& expression) {
    // Assumes the target is a routine reference, which EmitInvocationExpression checks before
    // calling this.
    const RoutineSymbol& routine = *expression.Target->As<BoundRoutineReferenceExpression>()->Symbol;
    const auto& arguments = *expression.Arguments;
    // Parameters are used only when their count equals the argument count. Otherwise each argument
    // is emitted without coercion, and its array rank is taken from the argument itself.
    const bool matched = routine.Parameters && routine.Parameters->size() == arguments.size();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) m_out << u", ";
        const BoundExpressionPtr& argument = arguments[i];
        if (matched) {
            const DeclaredSymbol& parameter = routine.Parameters->at(i);
            // An array parameter expands into several C arguments joined by ", ". A rank-2
            // argument therefore adds more C arguments than the one source argument it replaces.
            if (parameter.ArrayRank > 0)
                m_out << EmitArrayArgument(argument, parameter.ArrayRank, parameter).join(QStringLiteral(", "));
            else
                EmitCoercedExpression(argument, parameter.Type, parameter.UserDefinedTypeName);
            continue;
        }
        // With no matching parameter list, only an argument whose IndexableArrayRank is above 0 is
        // expanded. Any other argument is emitted as it stands.
        const int rank = IndexableArrayRank(*argument);
        if (rank > 0)
            m_out << EmitArrayArgument(argument, rank, std::nullopt).join(QStringLiteral(", "));
        else
            EmitExpression(argument);
    }
}

}  // namespace ZavikBasic::Compiler
