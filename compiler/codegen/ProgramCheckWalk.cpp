/*
 * Walks a bound program in the order the C writer emits it, and throws at the first construct the
 * generated C could not take: a semantic error through Fail, or InvalidOperationException for an
 * unhandled node kind. Run checks the global Const and Dim statements, then each routine, then the
 * main program, which first finishes the constants deferred to program start. LocationScope points
 * m_location at the statement being walked, so errors without a position of their own name that
 * statement. m_hoisted is refilled for each body by DeclarationHazards; it makes Block check those
 * Dims at the top of the block instead of where they stand. m_constants records each global
 * constant's form and folds constant sizes.
 */
#include "ProgramCheckWalk.h"

#include "DeclarationHazards.h"
#include "ValueKinds.h"

#include "common/Errors.h"

namespace ZavikBasic::Compiler {

namespace {

// Sets the statement that errors without a position of their own point at, for one scope.
class LocationScope {
public:
    // Saves the slot's current location and points the slot at this one. The destructor puts the
    // saved location back, also when a thrown error unwinds, so a nested statement leaves its
    // parent's location in place.
    LocationScope(const BoundSourceLocation*& slot, const BoundSourceLocation& location) : m_slot(slot), m_saved(slot) {
        m_slot = &location;
    }
    ~LocationScope() { m_slot = m_saved; }
    // Two copies would each restore the slot, so copying is forbidden.
    LocationScope(const LocationScope&) = delete;
    LocationScope& operator=(const LocationScope&) = delete;

private:
    // Refers to the walker's own m_location, not a copy.
    const BoundSourceLocation*& m_slot;
    const BoundSourceLocation* m_saved;
};

}  // namespace

// m_location starts at the empty location, so Fail has a location to read before any statement is
// entered.
ProgramCheckWalk::ProgramCheckWalk(const BoundProgram& program, const ResizedArrays& resized)
    : m_program(program), m_model(*program.SemanticModel), m_resized(resized),
      m_location(&BoundSourceLocation::Empty()) {
    // The header's record types first: a program's type never hides one.
    for (const TypeSymbol& type : *m_model.Types)
        if (type.IsBuiltIn) m_types.emplace(type.Name, &type);
    // emplace leaves an existing key's entry in place, so a program type of the same name as a
    // built-in type never enters the map.
    for (const TypeSymbol& type : *m_model.Types)
        if (!type.IsBuiltIn) m_types.emplace(type.Name, &type);
}

void ProgramCheckWalk::Run() {
    // Globals come first because routines and the main program use them; the main program comes
    // last because it also runs the deferred constants.
    GlobalDeclarations();
    for (const auto& routine : *m_program.Routines) Routine(*routine);
    MainProgram();
}

// ---- Globals ----

void ProgramCheckWalk::GlobalDeclarations() {
    for (const auto& statement : *m_program.Statements) {
        // Only top-level Const and Dim statements are global; other statements are left for
        // MainProgram.
        LocationScope location(m_location, statement->Location);
        if (const auto* constant = statement->As<BoundConstStatement>()) {
            for (const auto& declaration : *constant->Constants) GlobalConstant(*declaration);
        } else if (const auto* dim = statement->As<BoundDimStatement>()) {
            for (const auto& variable : *dim->Variables) GlobalVariable(*variable);
        }
    }
}

void ProgramCheckWalk::GlobalConstant(const BoundConstantDeclaration& constant) {
    const DeclaredSymbol& symbol = *constant.Symbol;
    // insert fails for a symbol already seen, so a repeated declaration is checked only once.
    if (!m_declaredGlobals.insert(&symbol).second) return;
    // A constant C can hold at file scope is walked and converted now and declared StaticConst.
    if (m_constants.IsFileScopeConstant(*constant.Value, symbol.Type)) {
        Coerced(*constant.Value, symbol.Type, symbol.UserDefinedTypeName);
        m_constants.Declare(symbol, eGlobalConstantForm::StaticConst, constant.Value);
        return;
    }
    // Assigned when the program starts: its value is checked there, its conversion here.
    CheckConversion(*constant.Value, symbol.Type, symbol.UserDefinedTypeName);
    m_constants.Declare(symbol, eGlobalConstantForm::Deferred, constant.Value);
    // The current statement location is kept, so errors found later in MainProgram still point at
    // this Const.
    m_deferredConstants.push_back({&constant, m_location});
}

void ProgramCheckWalk::GlobalVariable(const BoundVariableDeclaration& variable) {
    const DeclaredSymbol& symbol = *variable.Symbol;
    if (!m_declaredGlobals.insert(&symbol).second) return;
    // A resizable array is skipped here; Statement coerces its first size where the Dim stands.
    if (IsResizableVariable(symbol)) return;  // sized where its Dim stands
    // Each dimension gets its global checks, then the total size is checked, and only then is each
    // dimension converted to Integer.
    for (const auto& dimension : *variable.Dimensions) CheckGlobalArrayDimension(symbol, *dimension);
    CheckFixedArraySize(symbol, variable.Dimensions);
    for (const auto& dimension : *variable.Dimensions) Coerced(*dimension, eSemanticType::Integer);
}

// ---- Functions ----

void ProgramCheckWalk::Routine(const BoundRoutine& routine) {
    // Kept for Return statements, which coerce to this routine's return type.
    m_routine = routine.Symbol.get();
    const BoundList<BoundStatement>& statements = routine.Body->Statements;
    // Fills m_hoisted for this body before HoistedDeclarations reads it.
    DeclarationHazards(statements, false);
    HoistedDeclarations(statements);
    Statements(statements, false);
}

void ProgramCheckWalk::MainProgram() {
    // Null routine: a Return in the main program has its value dropped and is not checked.
    m_routine = nullptr;
    // These constants are assigned when the program starts, so their values are walked before any
    // main statement, each under its own Const's location.
    for (const DeferredConstant& deferred : m_deferredConstants) {
        LocationScope location(m_location, *deferred.Location);
        const DeclaredSymbol& symbol = *deferred.Constant->Symbol;
        Coerced(*deferred.Constant->Value, symbol.Type, symbol.UserDefinedTypeName);
    }
    DeclarationHazards(m_program.Statements, true);
    Statements(m_program.Statements, true);
}

// A declaration that must come first in its block cannot be an array sized at run time.
void ProgramCheckWalk::DeclarationHazards(const BoundList<BoundStatement>& body, bool mainProgram) {
    // Cleared for each body, so one routine's hoisted symbols never apply to the next body.
    m_hoisted.clear();
    for (const DeclarationHazard& hazard : FindDeclarationHazards(body, mainProgram)) {
        // Only a hazard whose array is sized at run time is refused. Fail throws, so the Goto
        // message wins when a jump is recorded and the second Fail runs only without one. Every
        // other hazard's symbol is marked hoisted.
        if (hazard.Variable &&
            m_constants.IsSizedAtRunTime(*hazard.Variable, IsResizableVariable(*hazard.Variable->Symbol))) {
            LocationScope location(m_location, hazard.Statement->Location);
            if (hazard.JumpedPastBy)
                Fail(QStringLiteral("array '") + hazard.Symbol.Name +
                     QStringLiteral("' is sized at run time, so 'Goto ") + *hazard.JumpedPastBy +
                     QStringLiteral("' cannot jump past its Dim"));
            Fail(QStringLiteral("array '") + hazard.Symbol.Name +
                 QStringLiteral("' is sized at run time, so it cannot be used before its Dim"));
        }
        m_hoisted.insert(hazard.Symbol);
    }
}

// ---- Statements ----

void ProgramCheckWalk::Statements(const BoundList<BoundStatement>& statements, bool topLevel) {
    // A missing statement list is treated as empty.
    if (!statements) return;
    for (const auto& statement : *statements) Statement(*statement, topLevel);
}

void ProgramCheckWalk::Block(const BoundBlockStatement& block) {
    // Hoisted Dims of this block are checked before its statements, matching where C declares
    // them.
    HoistedDeclarations(block.Statements);
    Statements(block.Statements, false);
}

// Declared at the start of their block, before its first statement.
void ProgramCheckWalk::HoistedDeclarations(const BoundList<BoundStatement>& statements) {
    // Nothing is hoisted in most bodies, so the scan is skipped.
    if (!statements || m_hoisted.empty()) return;
    for (const auto& statement : *statements) {
        const auto* dim = statement->As<BoundDimStatement>();
        if (!dim) continue;
        for (const auto& variable : *dim->Variables) {
            const DeclaredSymbol& symbol = *variable->Symbol;
            // A resizable hoisted array is skipped; its first size is still coerced at its Dim in
            // Statement.
            if (m_hoisted.count(symbol) == 0 || IsResizableVariable(symbol)) continue;
            CheckFixedArraySize(symbol, variable->Dimensions);
            for (const auto& dimension : *variable->Dimensions) Coerced(*dimension, eSemanticType::Integer);
        }
    }
}

void ProgramCheckWalk::LocalVariable(const BoundVariableDeclaration& variable) {
    const DeclaredSymbol& symbol = *variable.Symbol;
    if (IsResizableVariable(symbol)) {
        // A resizable local has only its first dimension converted; further dimensions are not
        // walked.
        if (!variable.Dimensions->empty()) Coerced(*variable.Dimensions->front(), eSemanticType::Integer);
        return;
    }
    for (const auto& dimension : *variable.Dimensions) {
        // A size that folds to a known negative value fails at that dimension. For example, `Dim
        // a(-1)` folds to -1 and fails with "the size of array 'a' must not be negative". A size
        // that does not fold is left to the checks below.
        const auto folded = m_constants.FoldCoerced(*dimension, eSemanticType::Integer);
        if (folded && folded->Known && folded->Integer < 0)
            Fail(*dimension,
                 QStringLiteral("the size of array '") + symbol.Name + QStringLiteral("' must not be negative"));
    }
    CheckFixedArraySize(symbol, variable.Dimensions);
    for (const auto& dimension : *variable.Dimensions) Coerced(*dimension, eSemanticType::Integer);
}

void ProgramCheckWalk::Statement(const BoundStatement& statement, bool topLevel) {
    // Every error in this statement without its own position points here until the statement is
    // left.
    LocationScope location(m_location, statement.Location);
    switch (statement.Kind()) {
    case eBoundKind::BoundExpressionStatement:
        Expression(*static_cast<const BoundExpressionStatement&>(statement).Expression);
        break;
    case eBoundKind::BoundAssignmentStatement:
        Assignment(static_cast<const BoundAssignmentStatement&>(statement));
        break;
    case eBoundKind::BoundLabelStatement:
    case eBoundKind::BoundGotoStatement: break;
    case eBoundKind::BoundConstStatement:
        // A top-level Const was already checked in GlobalDeclarations, or deferred to MainProgram.
        if (topLevel) break;  // a global, checked with the declarations
        for (const auto& constant : *static_cast<const BoundConstStatement&>(statement).Constants)
            Coerced(*constant->Value, constant->Symbol->Type, constant->Symbol->UserDefinedTypeName);
        break;
    case eBoundKind::BoundDimStatement:
        for (const auto& variable : *static_cast<const BoundDimStatement&>(statement).Variables) {
            const DeclaredSymbol& symbol = *variable->Symbol;
            // Top-level Dims were checked by GlobalVariable, hoisted ones by HoistedDeclarations,
            // so only a resizable array's first size is left.
            if (topLevel || m_hoisted.count(symbol) != 0) {
                // Declared elsewhere; a runtime-managed array gets its first size here.
                if (IsResizableVariable(symbol) && !variable->Dimensions->empty())
                    Coerced(*variable->Dimensions->front(), eSemanticType::Integer);
                continue;
            }
            LocalVariable(*variable);
        }
        break;
    case eBoundKind::BoundIfStatement: {
        const auto& s = static_cast<const BoundIfStatement&>(statement);
        // The conditions and blocks are checked in written order: the If condition, the Then
        // block, each ElseIf condition and body, then the Else block.
        Coerced(*s.Condition, eSemanticType::Boolean);
        Block(*s.ThenBlock);
        for (const auto& clause : *s.ElseIfClauses) {
            Coerced(*clause->Condition, eSemanticType::Boolean);
            Block(*clause->Body);
        }
        if (s.ElseBlock) Block(*s.ElseBlock);
        break;
    }
    case eBoundKind::BoundWhileStatement: {
        const auto& s = static_cast<const BoundWhileStatement&>(statement);
        Coerced(*s.Condition, eSemanticType::Boolean);
        Block(*s.Body);
        break;
    }
    case eBoundKind::BoundForStatement: ForStatement(static_cast<const BoundForStatement&>(statement)); break;
    case eBoundKind::BoundRepeatStatement: {
        const auto& s = static_cast<const BoundRepeatStatement&>(statement);
        Block(*s.Body);
        // The Until condition follows the body, as it is written.
        Coerced(*s.UntilCondition, eSemanticType::Boolean);
        break;
    }
    case eBoundKind::BoundDoLoopStatement: {
        const auto& s = static_cast<const BoundDoLoopStatement&>(statement);
        // The condition is checked before or after the body, following its placement, so faults
        // come in source order.
        switch (s.ConditionPlacement) {
        case eDoLoopConditionPlacement::None: Block(*s.Body); break;
        case eDoLoopConditionPlacement::Top:
            Coerced(*s.Condition, eSemanticType::Boolean);
            Block(*s.Body);
            break;
        case eDoLoopConditionPlacement::Bottom:
            Block(*s.Body);
            Coerced(*s.Condition, eSemanticType::Boolean);
            break;
        default:
            throw InvalidOperationException(QStringLiteral("Unsupported loop condition placement '") +
                                            QString::number(int(s.ConditionPlacement)) + QLatin1Char('\''));
        }
        break;
    }
    case eBoundKind::BoundSelectStatement: SelectStatement(static_cast<const BoundSelectStatement&>(statement)); break;
    case eBoundKind::BoundReturnStatement: {
        // Only a function's result is written; elsewhere the value is dropped.
        const auto& s = static_cast<const BoundReturnStatement&>(statement);
        // Values of Return in a Sub or in the main program are neither walked nor converted.
        if (s.Expression && m_routine && m_routine->ReturnType != eSemanticType::Void)
            Coerced(*s.Expression, m_routine->ReturnType, m_routine->ReturnUserDefinedTypeName);
        break;
    }
    case eBoundKind::BoundBlockStatement: Block(static_cast<const BoundBlockStatement&>(statement)); break;
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported bound statement '") + statement.RecordName() +
                                        QLatin1Char('\''));
    }
}

void ProgramCheckWalk::Assignment(const BoundAssignmentStatement& s) {
    // Refusals run in this order: runtime constant, Null, array target, then the target's parts,
    // the value's parts, an untyped target, and the conversion.
    if (IsRuntimeConstantExpression(*s.Target))
        Fail(*s.Target, QStringLiteral("cannot assign to runtime constant '") +
                            s.Target->As<BoundVariableExpression>()->Symbol->Name + QLatin1Char('\''));
    if (IsNullExpression(*s.Target)) Fail(*s.Target, QStringLiteral("cannot assign to 'Null'"));
    CheckNotArray(*s.Target);
    Expression(*s.Target);
    Expression(*s.Value);  // the value's own faults come first
    // Runs before CheckConversion so that an untyped target gets its own message. For example, `x
    // = "a"` fails with "cannot assign String to the untyped variable 'x', which holds a number;
    // name it x$ or declare it As String".
    CheckUntypedAssignment(*s.Target, *s.Value);
    CheckConversion(*s.Value, s.Target->Type, s.Target->UserDefinedTypeName);
}

void ProgramCheckWalk::ForStatement(const BoundForStatement& s) {
    const DeclaredSymbol& variable = *s.Variable;
    const eSemanticType type = variable.Type;
    // A String, record or Boolean loop variable fails at the For statement; Start, End and any
    // Step are then coerced to the variable's type.
    if (type == eSemanticType::String || type == eSemanticType::UserDefined || type == eSemanticType::Boolean)
        Fail(QStringLiteral("'For' loop variable '") + variable.Name + QStringLiteral("' must be numeric"));
    Coerced(*s.StartValue, type, variable.UserDefinedTypeName);
    Coerced(*s.EndValue, type, variable.UserDefinedTypeName);
    if (s.StepValue) Coerced(*s.StepValue, type, variable.UserDefinedTypeName);
    Block(*s.Body);
}

void ProgramCheckWalk::SelectStatement(const BoundSelectStatement& s) {
    const BoundExpression& selector = *s.Expression;
    // The selector is walked once; each case item is compared with it and fails at the item's own
    // position.
    Expression(selector);
    for (const auto& clause : *s.Cases) {
        for (const auto& item : *clause->Items) {
            if (const auto* value = item->As<BoundCaseValue>()) {
                CheckComparisonOperands(selector, *value->Value, *value->Value);
                Expression(*value->Value);
            } else if (const auto* range = item->As<BoundCaseRange>()) {
                // Both bounds of a range are compared with the selector before either bound is
                // walked.
                CheckComparisonOperands(selector, *range->Start, *range->Start);
                CheckComparisonOperands(selector, *range->End, *range->End);
                Expression(*range->Start);
                Expression(*range->End);
            } else {
                throw InvalidOperationException(QStringLiteral("Unsupported bound case item '") + item->RecordName() +
                                                QLatin1Char('\''));
            }
        }
        Block(*clause->Body);
    }
    // The default case has no items, so only its block is checked.
    if (s.DefaultCase) Block(*s.DefaultCase);
}

}  // namespace ZavikBasic::Compiler
