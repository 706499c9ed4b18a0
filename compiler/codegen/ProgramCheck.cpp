/*
 * Checks a bound program before emission, in a fixed order. In Declare mode it first refuses
 * undefined routines whose sanitized C name is reserved. Checker then checks field array sizes and
 * walks the top-level statements and each routine body: it refuses undefined calls (Refuse mode
 * only), member access on values that are not objects, and indexing of call results. Along the way
 * it records which arrays get runtime-managed storage. ProgramCheckWalk then takes that record and
 * runs the remaining checks. Each refusal throws a SemanticErrorException at a source location, so
 * the first failure ends the check.
 */
#include "ProgramCheck.h"

#include "CEmitterLowering.h"
#include "CEmitterState.h"
#include "ProgramCheckWalk.h"
#include "common/Errors.h"
#include "common/Names.h"
#include "compiler/semantic/ArraySizeLimit.h"
#include "compiler/semantic/BoundWalk.h"
#include "compiler/semantic/SemanticErrorException.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <algorithm>
#include <unordered_set>

namespace ZavikBasic::Compiler {

namespace {

QString Quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// Being [[noreturn]] lets a caller follow one Fail with another, as the negative-size and
// too-large cases do, knowing that control never comes back.
[[noreturn]] void Fail(const BoundSourceLocation& at, const QString& text) {
    throw SemanticErrorException(at.FileName, at.LineNumber, at.ColumnNumber, text);
}

// Routines, members and indexing; it also finds the arrays whose storage the runtime
// manages, which the rest of the check needs to know before it starts.
class Checker {
public:
    // Routine names and types are gathered up front. m_types is filled with emplace, which does
    // not replace an existing entry, so when two types share a name the first keeps the slot, and
    // that is what FindType returns.
    Checker(const BoundProgram& program, eUndefinedRoutines undefined)
        : m_program(program), m_model(*program.SemanticModel), m_undefined(undefined) {
        for (const auto& routine : *program.Routines) m_defined.insert(routine->Symbol->Name);
        for (const TypeSymbol& type : *m_model.Types) m_types.emplace(type.Name, &type);
    }

    // Resized() is complete only after this returns, because the walk feeds m_resized as it meets
    // each Dim and system-function call.
    void Run() {
        CheckFieldSizes();
        Statements(m_program.Statements);
        for (const auto& routine : *m_program.Routines) Statement(*routine->Body);
    }

    const ResizedArrays& Resized() const { return m_resized; }

private:
    // A field's sizes are folded by the analyzer; the message points at the size written.
    void CheckFieldSizes() const {
        // The size expressions that a message can point at exist only in the syntax, so type
        // declarations are read from the syntax tree and each declarator is paired with its
        // FieldSymbol.
        for (const StatementPtr& statement : *m_model.Program->Statements()) {
            const auto* declaration = statement->As<TypeDeclarationStatementSyntax>();
            if (!declaration) continue;
            const TypeSymbol* type = FindType(declaration->Name());
            if (!type) continue;
            for (const auto& declarator : *declaration->Fields()) {
                const FieldSymbol* field = FindField(*type, declarator->Name());
                // Runtime-managed fields and fields without fixed dimensions have no folded sizes
                // to check.
                if (!field || field->IsRuntimeManagedArray || !field->ArrayDimensions) continue;
                // When the folded and written dimension counts differ, no written size can be
                // matched to a folded one, so the field is passed over.
                if (field->ArrayDimensions->size() != declarator->Dimensions()->size()) continue;
                std::vector<std::optional<std::int64_t>> sizes(field->ArrayDimensions->begin(),
                                                               field->ArrayDimensions->end());
                // The result is an index into sizes that is also the position of the written
                // dimension to blame; the code reads sizes at that index, so that entry holds a
                // value.
                const auto over = ArraySizeLimit::FirstSizeOverLimit(sizes, field->Type);
                if (!over) continue;
                const ExpressionSyntax& at = *declarator->Dimensions()->at(*over);
                const BoundSourceLocation location{at.FileName(), at.LineNumber(), at.ColumnNumber()};
                // A negative size gets its own message; any other size reported here exceeds
                // ArraySizeLimit::MaximumBytes.
                if (*sizes[*over] < 0)
                    Fail(location, QStringLiteral("the size of field ") + Quoted(field->Name) +
                                       QStringLiteral(" must not be negative"));
                Fail(location, QStringLiteral("field ") + Quoted(field->Name) +
                                   QStringLiteral(" is too large; an array may hold at most ") +
                                   QString::number(ArraySizeLimit::MaximumBytes) + QStringLiteral(" bytes"));
            }
        }
    }

    // The first of the model's types with that name.
    const TypeSymbol* FindType(const QString& name) const {
        const auto found = m_types.find(name);
        return found == m_types.end() ? nullptr : found->second;
    }
    static const FieldSymbol* FindField(const TypeSymbol& type, const QString& name) {
        for (const FieldSymbol& field : *type.Fields)
            if (NamesEqual(field.Name, name)) return &field;
        return nullptr;
    }

    // A bound list may be null; these helpers treat a null list, block or expression as empty.
    void Statements(const BoundList<BoundStatement>& statements) {
        if (!statements) return;
        for (const auto& statement : *statements) Statement(*statement);
    }
    void Block(const BoundBlockPtr& block) {
        if (block) Statement(*block);
    }
    void Expression(const BoundExpressionPtr& expression) {
        if (expression) Visit(*expression);
    }
    void Expressions(const BoundList<BoundExpression>& expressions) {
        if (!expressions) return;
        for (const auto& expression : *expressions) Visit(*expression);
    }

    // Visits each expression a statement holds, in source order, and recurses into nested blocks;
    // any other statement kind is passed over.
    void Statement(const BoundStatement& statement) {
        switch (statement.Kind()) {
        case eBoundKind::BoundBlockStatement:
            Statements(static_cast<const BoundBlockStatement&>(statement).Statements);
            break;
        case eBoundKind::BoundExpressionStatement:
            Expression(static_cast<const BoundExpressionStatement&>(statement).Expression);
            break;
        case eBoundKind::BoundAssignmentStatement: {
            const auto& s = static_cast<const BoundAssignmentStatement&>(statement);
            Expression(s.Target);
            Expression(s.Value);
            break;
        }
        case eBoundKind::BoundConstStatement:
            for (const auto& constant : *static_cast<const BoundConstStatement&>(statement).Constants)
                Expression(constant->Value);
            break;
        case eBoundKind::BoundDimStatement: {
            const auto& dim = static_cast<const BoundDimStatement&>(statement);
            // Each Dim is reported to m_resized before its dimension expressions are visited.
            m_resized.OnDim(dim);
            for (const auto& variable : *dim.Variables) Expressions(variable->Dimensions);
            break;
        }
        case eBoundKind::BoundIfStatement: {
            const auto& s = static_cast<const BoundIfStatement&>(statement);
            Expression(s.Condition);
            Block(s.ThenBlock);
            for (const auto& clause : *s.ElseIfClauses) {
                Expression(clause->Condition);
                Block(clause->Body);
            }
            Block(s.ElseBlock);
            break;
        }
        case eBoundKind::BoundWhileStatement: {
            const auto& s = static_cast<const BoundWhileStatement&>(statement);
            Expression(s.Condition);
            Block(s.Body);
            break;
        }
        case eBoundKind::BoundForStatement: {
            const auto& s = static_cast<const BoundForStatement&>(statement);
            Expression(s.StartValue);
            Expression(s.EndValue);
            Expression(s.StepValue);
            Block(s.Body);
            break;
        }
        case eBoundKind::BoundRepeatStatement: {
            const auto& s = static_cast<const BoundRepeatStatement&>(statement);
            Block(s.Body);
            Expression(s.UntilCondition);
            break;
        }
        case eBoundKind::BoundDoLoopStatement: {
            const auto& s = static_cast<const BoundDoLoopStatement&>(statement);
            // The condition is visited where it is written, before the body for a top test and
            // after it otherwise, so the earliest error in the source is the one reported.
            if (s.ConditionPlacement == eDoLoopConditionPlacement::Top) Expression(s.Condition);
            Block(s.Body);
            if (s.ConditionPlacement != eDoLoopConditionPlacement::Top) Expression(s.Condition);
            break;
        }
        case eBoundKind::BoundSelectStatement: {
            const auto& s = static_cast<const BoundSelectStatement&>(statement);
            Expression(s.Expression);
            for (const auto& clause : *s.Cases) {
                for (const auto& item : *clause->Items) {
                    // A case item is either a single value or a range; any other kind of item adds
                    // no expressions.
                    if (const auto* value = item->As<BoundCaseValue>()) Expression(value->Value);
                    if (const auto* range = item->As<BoundCaseRange>()) {
                        Expression(range->Start);
                        Expression(range->End);
                    }
                }
                Block(clause->Body);
            }
            Block(s.DefaultCase);
            break;
        }
        case eBoundKind::BoundReturnStatement:
            Expression(static_cast<const BoundReturnStatement&>(statement).Expression);
            break;
        default: break;
        }
    }

    // Descent goes only through member access, indexing, calls, and unary and binary operators;
    // any other expression kind ends it.
    void Visit(const BoundExpression& expression) {
        switch (expression.Kind()) {
        case eBoundKind::BoundMemberAccessExpression: {
            const auto& e = static_cast<const BoundMemberAccessExpression&>(expression);
            // The target is visited first, so an error inside the target is reported before one
            // about the member.
            Visit(*e.Target);
            CheckMember(e);
            break;
        }
        case eBoundKind::BoundIndexExpression: {
            const auto& e = static_cast<const BoundIndexExpression&>(expression);
            Visit(*e.Target);
            Expressions(e.Indices);
            // Only a name can be an array; a call's result never is.
            if (e.Target->Is<BoundInvocationExpression>() || e.Target->Is<BoundSystemFunctionCallExpression>())
                Fail(e.Location, QStringLiteral("indexer requires an array reference; ") + CallText(*e.Target) +
                                     QStringLiteral(" is not an array"));
            break;
        }
        case eBoundKind::BoundInvocationExpression: {
            const auto& e = static_cast<const BoundInvocationExpression&>(expression);
            // This runs before the target and arguments are visited, so an undefined routine is
            // reported ahead of any problem in its arguments.
            if (m_undefined == eUndefinedRoutines::Refuse) CheckDefined(e);
            Visit(*e.Target);
            Expressions(e.Arguments);
            break;
        }
        case eBoundKind::BoundSystemFunctionCallExpression: {
            const auto& call = static_cast<const BoundSystemFunctionCallExpression&>(expression);
            // Each system-function call is shown to m_resized, whatever the function.
            m_resized.OnSystemFunctionCall(call);
            Expressions(call.Arguments);
            break;
        }
        case eBoundKind::BoundUnaryExpression:
            Visit(*static_cast<const BoundUnaryExpression&>(expression).Operand);
            break;
        case eBoundKind::BoundBinaryExpression: {
            const auto& e = static_cast<const BoundBinaryExpression&>(expression);
            Visit(*e.Left);
            Visit(*e.Right);
            break;
        }
        default: break;
        }
    }

    // Nothing but the runtime is linked, so a routine the program does not define can never
    // be found.
    void CheckDefined(const BoundInvocationExpression& call) const {
        // Only a call through a routine reference names a routine; calls through any other target
        // pass.
        const auto* reference = call.Target->As<BoundRoutineReferenceExpression>();
        if (!reference) return;
        const QString& name = reference->Symbol->Name;
        eSystemFunction function;
        // A name passes when the program defines it or when it names a system function; the
        // function found is not used here.
        if (m_defined.count(name) != 0 || SystemFunctionFacts::TryGetFunction(name, function)) return;
        // A reference with no positive line number borrows the call's location, so the message
        // points at the call instead.
        const BoundSourceLocation& at = reference->Location.LineNumber > 0 ? reference->Location : call.Location;
        Fail(at, QStringLiteral("routine ") + Quoted(name) + QStringLiteral(" is not defined"));
    }

    // The analyzer cannot see the type of a call's result; the binder can.
    void CheckMember(const BoundMemberAccessExpression& access) const {
        const BoundExpression& target = *access.Target;
        const QString& member = access.Field->Name;
        if (target.Type == eSemanticType::UserDefined && target.UserDefinedTypeName) {
            const TypeSymbol* type = FindType(*target.UserDefinedTypeName);
            if (type && !FindField(*type, member))
                Fail(access.Location,
                     QStringLiteral("type ") + Quoted(type->Name) + QStringLiteral(" has no field ") + Quoted(member));
            return;
        }
        if (target.Type != eSemanticType::Unknown && target.Type != eSemanticType::UserDefined)
            Fail(access.Location, QStringLiteral("cannot access member ") + Quoted(member) + QStringLiteral(" of ") +
                                      CallText(target) + QStringLiteral(", which is ") +
                                      (target.Type == eSemanticType::Enum ? QStringLiteral("an enumeration value")
                                                                          : Article(SemanticTypeName(target.Type)) +
                                                                                QStringLiteral(", not an object")));
    }

    static QString Article(const QString& typeName) {
        // Only the first character is tested, and only the uppercase vowels A, E, I, O and U
        // count: Article("Integer") gives "an Integer" and Article("String") gives "a String".
        const bool vowel = QStringLiteral("AEIOU").contains(typeName.left(1));
        return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + typeName;
    }

    // How a message names a value: the routine whose result it is, or "the value".
    static QString CallText(const BoundExpression& expression) {
        // A call through a target that is not a routine reference falls through to "the value".
        if (const auto* call = expression.As<BoundInvocationExpression>())
            if (const auto* reference = call->Target->As<BoundRoutineReferenceExpression>())
                return QStringLiteral("the result of ") + Quoted(reference->Symbol->Name);
        if (const auto* call = expression.As<BoundSystemFunctionCallExpression>())
            return QStringLiteral("the result of ") + Quoted(SystemFunctionFacts::GetDisplayName(call->Function));
        return QStringLiteral("the value");
    }

    const BoundProgram& m_program;
    const SemanticModel& m_model;
    const eUndefinedRoutines m_undefined;
    // Names of the routines the program defines, hashed and compared through NameHash and
    // NameEqual.
    std::unordered_set<QString, NameHash, NameEqual> m_defined;
    LanguageNameMap<const TypeSymbol*> m_types;
    // Filled during Run; ProgramCheck::Run passes it to ProgramCheckWalk afterwards.
    ResizedArrays m_resized;
};

// The C writer declares a routine that the program calls without defining it under the very
// name that its definition elsewhere would have: that name must be free in C. Refused at the
// first call of the first such routine by name.
void CheckDeclaredRoutineNames(const BoundProgram& program) {
    LanguageNameSet defined;
    for (const auto& routine : *program.Routines) defined.insert(routine->Symbol->Name);
    struct Undefined {
        // FirstCall is the location stored when the name is first met; it is not updated by later
        // calls.
        QString Name;  // as its last call spells it
        BoundSourceLocation FirstCall;
    };
    LanguageNameMap<Undefined> undefined;
    // The callback returns true for every node, including after it records a call.
    auto onCall = [&](const BoundNode& node) {
        if (const auto* call = node.As<BoundInvocationExpression>())
            if (const auto* reference = call->Target->As<BoundRoutineReferenceExpression>()) {
                const RoutineSymbol& routine = *reference->Symbol;
                eSystemFunction function;
                if (defined.count(routine.Name) != 0 || SystemFunctionFacts::TryGetFunction(routine.Name, function))
                    return true;
                // try_emplace keeps the location from the first call the walk meets. Later calls
                // under a name the map treats as equal only replace the stored spelling.
                const auto [entry, added] = undefined.try_emplace(
                    routine.Name,
                    Undefined{routine.Name, {routine.FileName, routine.LineNumber, routine.ColumnNumber}});
                if (!added) entry->second.Name = routine.Name;
            }
        return true;
    };
    WalkBound(program.Statements, onCall);
    // The top-level statements are walked before each routine body, so "first call" means first in
    // that order.
    for (const auto& routine : *program.Routines) WalkBound(routine->Body->Statements, onCall);
    const Undefined* first = nullptr;
    // Among the reserved names, the one that sorts first under CompareNames is reported, so the
    // choice does not depend on the map's iteration order.
    for (const auto& entry : undefined)
        if (CEmitter::State::IsReservedCName(CEmitter::State::SanitizeIdentifier(entry.second.Name)) &&
            (!first || CompareNames(entry.second.Name, first->Name) < 0))
            first = &entry.second;
    if (!first) return;
    Fail(first->FirstCall, QStringLiteral("cannot call the undefined routine '") + first->Name +
                               QStringLiteral("': its name is reserved in the generated C program"));
}

}  // namespace

// A null program raises ArgumentNullException. The Declare-mode name check runs before Checker,
// and Checker must finish before ProgramCheckWalk, which needs its complete record of resized
// arrays.
void ProgramCheck::Run(const BoundPtr<BoundProgram>& program, eUndefinedRoutines undefined) {
    if (!program) throw ArgumentNullException(QStringLiteral("program"));
    if (undefined == eUndefinedRoutines::Declare) CheckDeclaredRoutineNames(*program);
    Checker checker(*program, undefined);
    checker.Run();
    ProgramCheckWalk(*program, checker.Resized()).Run();
}

}  // namespace ZavikBasic::Compiler
