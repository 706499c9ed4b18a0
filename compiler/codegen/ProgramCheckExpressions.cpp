// Expressions in the order in which the C writer writes their parts: an operator's own
// refusal comes before its operands' faults, a value's faults before its conversion.

#include "ProgramCheckWalk.h"

#include "CEmitterLowering.h"
#include "ValueKinds.h"

#include "compiler/semantic/OperatorTypes.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include "common/Errors.h"

namespace ZavikBasic::Compiler {

// Used wherever a value lands in a typed place, such as an argument, a condition, an array size or
// a constant. It walks the value's parts first, so an operand fault inside `a + b` is thrown
// before the refusal to convert the sum.
void ProgramCheckWalk::Coerced(const BoundExpression& expression, eSemanticType target,
                               const std::optional<QString>& targetTypeName) {
    Expression(expression);
    CheckConversion(expression, target, targetTypeName);
}

void ProgramCheckWalk::Expression(const BoundExpression& e) {
    // Leaf kinds have no operands to walk. An unhandled kind throws InvalidOperationException,
    // which is an internal error rather than a SemanticErrorException for the user.
    switch (e.Kind()) {
    case eBoundKind::BoundLiteralExpression:
    case eBoundKind::BoundVariableExpression:
    case eBoundKind::BoundRoutineReferenceExpression:
    case eBoundKind::BoundSystemFunctionReferenceExpression:
    case eBoundKind::BoundEnumMemberExpression:
    case eBoundKind::BoundNewExpression: break;
    case eBoundKind::BoundMemberAccessExpression:
        MemberAccess(static_cast<const BoundMemberAccessExpression&>(e));
        break;
    case eBoundKind::BoundIndexExpression: Index(static_cast<const BoundIndexExpression&>(e)); break;
    case eBoundKind::BoundInvocationExpression: Invocation(static_cast<const BoundInvocationExpression&>(e)); break;
    case eBoundKind::BoundSystemFunctionCallExpression:
        SystemFunctionCall(static_cast<const BoundSystemFunctionCallExpression&>(e));
        break;
    case eBoundKind::BoundUnaryExpression: Unary(static_cast<const BoundUnaryExpression&>(e)); break;
    case eBoundKind::BoundBinaryExpression: Binary(static_cast<const BoundBinaryExpression&>(e)); break;
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported bound expression '") + e.RecordName() +
                                        QLatin1Char('\''));
    }
}

// A member is reached through an object; a value of unknown type has no members in C.
void ProgramCheckWalk::MemberAccess(const BoundMemberAccessExpression& expression) {
    // For a record target, only the object expression is walked; the field itself needs no check.
    if (expression.Target->Type == eSemanticType::UserDefined) {
        Expression(*expression.Target);
        return;
    }
    // Fail throws, so the InvalidOperationException below is reached only for target types that
    // are neither record nor unknown.
    if (expression.Target->Type == eSemanticType::Unknown)
        Fail(expression, QStringLiteral("cannot access member '") + expression.Field->Name +
                             QStringLiteral("' on a value of unknown type"));
    throw InvalidOperationException(QStringLiteral("Unsupported member access target type '") +
                                    SemanticTypeName(expression.Target->Type) + QLatin1Char('\''));
}

void ProgramCheckWalk::Unary(const BoundUnaryExpression& expression) {
    switch (expression.Operator) {
    case eUnaryOperator::Plus:
    case eUnaryOperator::Negate:
        // Plus and Negate are checked as Add and Subtract so that the refusal names '+' or '-' by
        // the operator's symbol.
        CheckArithmeticOperand(*expression.Operand, expression.Operator == eUnaryOperator::Plus
                                                        ? eBinaryOperator::Add
                                                        : eBinaryOperator::Subtract);
        break;
    // Not only refuses an array operand; any other value is accepted here.
    case eUnaryOperator::Not: CheckNotArray(*expression.Operand); break;
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported unary operator '") +
                                        EnumMemberName(expression.Operator) + QLatin1Char('\''));
    }
    // The operator's own check above runs before the operand's inner faults are looked for.
    Expression(*expression.Operand);
}

// Operands are met in the order in which builds have always reported their faults: where the
// C writer produces both operand texts within one expression (which our compiler evaluates
// from the right), the right operand's come first; Mod, integer division and string
// comparisons take the left operand first.
void ProgramCheckWalk::Binary(const BoundBinaryExpression& expression) {
    const BoundExpression& left = *expression.Left;
    const BoundExpression& right = *expression.Right;
    const eBinaryOperator op = expression.Operator;
    // Right first unless a branch below turns it off: only Mod, integer Divide and comparisons
    // with a String side do so.
    bool rightFirst = true;
    if (op == eBinaryOperator::Power) {
        CheckArithmeticOperand(left, op);
        CheckArithmeticOperand(right, op);
    } else if (op == eBinaryOperator::Mod) {
        CheckArithmeticOperand(left, op);
        CheckArithmeticOperand(right, op);
        rightFirst = false;
    } else if (op == eBinaryOperator::Add &&
               (expression.Type == eSemanticType::String || left.Type == eSemanticType::String ||
                right.Type == eSemanticType::String)) {
        CheckNotArray(left);
        CheckNotArray(right);
        CheckStringOperand(left, QStringLiteral("join"));
        CheckStringOperand(right, QStringLiteral("join"));
    } else if (op == eBinaryOperator::Or || op == eBinaryOperator::And) {
        // Coerced walks each side itself, so the return skips the shared walk at the end, which
        // would walk both again.
        Coerced(right, eSemanticType::Boolean);
        Coerced(left, eSemanticType::Boolean);
        return;
    } else if (IsComparison(op)) {
        CheckNotArray(left);
        CheckNotArray(right);
        CheckComparisonOperands(left, right, expression);
        // For example, `a$ < b$` walks `a$` first, while `x < y` walks `y` first.
        rightFirst = left.Type != eSemanticType::String && right.Type != eSemanticType::String;
    } else {
        CheckArithmeticOperand(left, op);
        CheckArithmeticOperand(right, op);
        // Divide with both sides C integers is walked left first, like Mod; every other arithmetic
        // operator is walked right first.
        rightFirst = !(op == eBinaryOperator::Divide && IsCInteger(left) && IsCInteger(right));
    }
    Expression(rightFirst ? right : left);
    Expression(rightFirst ? left : right);
}

// ---- Calls ----

void ProgramCheckWalk::Invocation(const BoundInvocationExpression& expression) {
    // Only a routine reference can be called; any other target is an internal error.
    const auto* reference = expression.Target->As<BoundRoutineReferenceExpression>();
    if (!reference)
        throw InvalidOperationException(QStringLiteral("Unsupported invocation target '") +
                                        expression.Target->RecordName() + QLatin1Char('\''));
    const RoutineSymbol& routine = *reference->Symbol;
    const auto& arguments = *expression.Arguments;
    // When the parameter count matches the argument count, each argument is checked against its
    // parameter. An array parameter goes through ArrayArgument with its rank; any other is coerced
    // to the parameter's type and record name.
    if (routine.Parameters && routine.Parameters->size() == arguments.size()) {
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const DeclaredSymbol& parameter = routine.Parameters->at(i);
            if (parameter.ArrayRank > 0)
                ArrayArgument(*arguments[i], parameter.ArrayRank, &parameter);
            else
                Coerced(*arguments[i], parameter.Type, parameter.UserDefinedTypeName);
        }
        return;
    }
    // With no parameter list or a different count, an argument that indexes to an array still goes
    // through ArrayArgument, without a parameter. Any other argument is only walked, with no
    // conversion check.
    for (const auto& argument : arguments) {
        const int rank = IndexableArrayRank(*argument);
        if (rank > 0)
            ArrayArgument(*argument, rank, nullptr);
        else
            Expression(*argument);
    }
}

void ProgramCheckWalk::SystemFunctionCall(const BoundSystemFunctionCallExpression& call) {
    switch (call.Function) {
    case eSystemFunction::Free:
        // Free with no argument is an internal error whose message names an empty target.
        if (call.Arguments->empty())
            throw InvalidOperationException(
                QStringLiteral("System function 'Free' requires a variable, field, or "
                               "indexed object reference target, but found ''"));
        // Only the first argument is examined; any further ones are not walked.
        FreeTarget(*call.Arguments->at(0));
        return;
    // These functions are checked by their own methods and return before the generic argument
    // loop.
    case eSystemFunction::ArrayLen: ArrayLen(call); return;
    case eSystemFunction::Resize: Resize(call); return;
    case eSystemFunction::LoadImagePixels:
    case eSystemFunction::UpdateImagePixels: ImagePixels(call); return;
    default: break;
    }
    // The arguments of the overload that has as many parameters as the call has arguments.
    const auto& arguments = *call.Arguments;
    // Returns null when no overload has this many parameters; each argument is then only walked.
    const SystemFunctionSignature* overload = SystemFunctionFacts::FindOverload(call.Function, arguments.size());
    // Str of an Integer converts it to Integer, whatever its overload says.
    const bool integerText =
        call.Function == eSystemFunction::Str && arguments.size() == 1 &&
        (arguments[0]->Type == eSemanticType::Integer || arguments[0]->Type == eSemanticType::Enum);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (integerText)
            Coerced(*arguments[i], eSemanticType::Integer);
        else if (overload)
            Coerced(*arguments[i], overload->Parameters->at(i).Type);
        else
            Expression(*arguments[i]);
    }
}

// Free takes the address of a variable, a field or an element; an object whose type has
// runtime-managed array fields is read once more to release them.
void ProgramCheckWalk::FreeTarget(const BoundExpression& target) {
    // A plain variable's address needs no check.
    if (target.Is<BoundVariableExpression>()) return;
    if (const auto* member = target.As<BoundMemberAccessExpression>()) {
        // The object holding the field is walked first.
        Expression(*member->Target);
        const std::optional<QString>& typeName = target.UserDefinedTypeName;
        // Only a record type other than TiledMap that has runtime-managed array fields has its
        // member access checked again, for the second read.
        if (typeName && !NamesEqual(*typeName, u"TiledMap") && HasResizedFields(typeName)) MemberAccess(*member);
        return;
    }
    // An element target has its whole index expression walked.
    if (target.Is<BoundIndexExpression>()) {
        Expression(target);
        return;
    }
    // Any other target, such as a call result, is refused as an internal error naming its record
    // kind.
    throw InvalidOperationException(
        QStringLiteral(
            "System function 'Free' requires a variable, field, or indexed object reference target, but found '") +
        target.RecordName() + QLatin1Char('\''));
}

}  // namespace ZavikBasic::Compiler
