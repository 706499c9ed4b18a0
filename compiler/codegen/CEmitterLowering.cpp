/*
 * Collects, in one pass before any C is written, what the writer must know in advance. Run lowers
 * the main program's top-level statements and then each routine body, in program order, into
 * LoweredFunction records. One WalkBound callback sorts every node it visits. Statements feed
 * OnStatement, which records declarations and whether a declaration may have to be hoisted.
 * Variable expressions feed the first-use list. System function calls feed ResizedArrays. Calls to
 * routines that are neither defined nor system functions become external prototypes.
 * DefinedRoutines must be complete before the first walk, because OnInvocation consults it.
 */
#include "CEmitterLowering.h"

#include "compiler/semantic/BoundWalk.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include "common/Names.h"

#include <algorithm>

namespace ZavikBasic::Compiler {

namespace {

// Accumulates everything into m_result while reading m_program, and hands the result over by
// moving it out of Run, so one Lowering serves one Run.
class Lowering {
public:
    explicit Lowering(const BoundProgram& program) : m_program(program) {}

    LoweredProgram Run() {
        // Filled before any body is walked, so a call to a routine defined further down the
        // program is still recognised as defined and gets no external prototype.
        for (const auto& routine : *m_program.Routines) m_result.DefinedRoutines.insert(routine->Symbol->Name);
        LowerFunction(m_program.Statements, m_result.Main);
        // The main program's top-level Dim and Const declare globals, which never move.
        std::size_t topLevelDeclarations = 0;
        // Counts only the statements directly in the top-level list. A Dim inside a top-level If
        // or loop is not counted here, although KeepHoistingOnlyWithMovableDeclarations counts it
        // among all Dim and Const statements.
        for (const auto& statement : *m_program.Statements)
            if (statement->Is<BoundDimStatement>() || statement->Is<BoundConstStatement>()) ++topLevelDeclarations;
        // Example: two top-level Dims and one Dim inside a top-level If give 3 declarations
        // against 2 fixed ones, so MayHoist stays as the walk set it. With only the two top-level
        // Dims it is cleared.
        KeepHoistingOnlyWithMovableDeclarations(m_result.Main, topLevelDeclarations);
        m_result.Routines.reserve(m_program.Routines->size());
        for (const auto& routine : *m_program.Routines) {
            m_result.Routines.emplace_back();
            LowerFunction(routine->Body->Statements, m_result.Routines.back());
            // A routine has no fixed declarations, so any Dim or Const in it keeps MayHoist.
            KeepHoistingOnlyWithMovableDeclarations(m_result.Routines.back(), 0);
        }
        // Runs only after every function has been walked, because Resize and LoadImagePixels calls
        // anywhere in the program can add fields to Resized.Fields.
        for (const TypeSymbol& type : *m_program.SemanticModel->Types)
            for (const FieldSymbol& field : *type.Fields)
                if (m_result.Resized.Fields.count(field) != 0) m_result.TypesWithResizedFields.insert(type.Name);
        // The map holds one prototype per routine name. Its entries are moved out, then
        // stable-sorted with CompareNames so that the emitted order depends only on the names.
        for (auto& entry : m_prototypes) m_result.ExternalPrototypes.push_back(std::move(entry.second));
        std::stable_sort(m_result.ExternalPrototypes.begin(), m_result.ExternalPrototypes.end(),
                         [](const CEmitter::ExternalRoutinePrototype& a, const CEmitter::ExternalRoutinePrototype& b) {
                             return CompareNames(a.Name, b.Name) < 0;
                         });
        return std::move(m_result);
    }

private:
    // The callback returns true for every node it sees. The set `used` grows in the order the walk
    // visits nodes, so OnStatement learns whether a variable was seen before the Dim or Const that
    // declares it.
    void LowerFunction(const BoundList<BoundStatement>& body, LoweredFunction& function) {
        DeclaredSymbolSet used;
        WalkBound(body, [&](const BoundNode& node) {
            if (const auto* statement = node.As<BoundStatement>()) {
                // Block statements are not counted. EmitRoutineSignature compares this count with
                // its inlining limit.
                if (!statement->Is<BoundBlockStatement>()) ++function.StatementCount;
                OnStatement(*statement, function, used);
            } else if (const auto* variable = node.As<BoundVariableExpression>()) {
                // insert reports true only for the first sighting, so Uses lists each symbol once,
                // in the order of first use. The pointers point into the bound tree.
                if (used.insert(*variable->Symbol).second) function.Uses.push_back(variable->Symbol.get());
            } else if (const auto* call = node.As<BoundSystemFunctionCallExpression>()) {
                m_result.Resized.OnSystemFunctionCall(*call);
            } else if (const auto* call = node.As<BoundInvocationExpression>()) {
                OnInvocation(*call);
            }
            return true;
        });
    }

    // used: the variables that the body used before this statement.
    void OnStatement(const BoundStatement& statement, LoweredFunction& function, const DeclaredSymbolSet& used) {
        // A Dim whose variable already appears in `used` means the variable was used earlier in
        // the walk, so the declaration may have to move up.
        if (const auto* dim = statement.As<BoundDimStatement>()) {
            function.Declarations.push_back(&statement);
            for (const auto& variable : *dim->Variables) {
                function.Declared.insert(*variable->Symbol);
                if (used.count(*variable->Symbol) != 0) function.MayHoist = true;
            }
            m_result.Resized.OnDim(*dim);
        } else if (const auto* constant = statement.As<BoundConstStatement>()) {
            function.Declarations.push_back(&statement);
            for (const auto& declaration : *constant->Constants) {
                function.Declared.insert(*declaration->Symbol);
                if (used.count(*declaration->Symbol) != 0) function.MayHoist = true;
            }
        } else if (const auto* loop = statement.As<BoundForStatement>()) {
            function.Declarations.push_back(&statement);
            function.Declared.insert(*loop->Variable);
        } else if (statement.Is<BoundLabelStatement>()) {
            function.Declarations.push_back(&statement);
        } else if (statement.Is<BoundGotoStatement>()) {
            function.MayHoist = true;
        }
    }

    // Without a Dim or Const that could move (beyond the given number of fixed ones), a
    // Goto moves nothing.
    static void KeepHoistingOnlyWithMovableDeclarations(LoweredFunction& function, std::size_t fixed) {
        std::size_t declarations = 0;
        for (const BoundStatement* statement : function.Declarations)
            if (statement->Is<BoundDimStatement>() || statement->Is<BoundConstStatement>()) ++declarations;
        // Example: a routine with a Goto but no Dim or Const has 0 declarations against 0 fixed
        // ones, so MayHoist is cleared.
        if (declarations <= fixed) function.MayHoist = false;
    }

    void OnInvocation(const BoundInvocationExpression& call) {
        // Only a call whose target is a routine reference is considered; any other callee
        // expression is ignored.
        const auto* reference = call.Target->As<BoundRoutineReferenceExpression>();
        if (!reference) return;
        const RoutineSymbol& routine = *reference->Symbol;
        eSystemFunction function;
        // Defined routines and system functions are written elsewhere, so they get no prototype.
        // The `function` out-value is only needed to call TryGetFunction.
        if (m_result.DefinedRoutines.count(routine.Name) != 0 ||
            SystemFunctionFacts::TryGetFunction(routine.Name, function))
            return;
        CEmitter::ExternalRoutinePrototype prototype;
        prototype.Name = routine.Name;
        // A call whose value is Void leaves the prototype's return fields at their defaults.
        if (call.Type != eSemanticType::Void) {
            prototype.ReturnType = routine.ReturnType;
            prototype.ReturnUserDefinedTypeName = routine.ReturnUserDefinedTypeName;
        }
        auto parameters = std::make_shared<std::vector<CEmitter::ExternalRoutineParameterPrototype>>();
        for (const auto& argument : *call.Arguments) {
            CEmitter::ExternalRoutineParameterPrototype parameter;
            // The parameter types come from the call's arguments, not from any declaration. A Void
            // argument is recorded as Unknown.
            parameter.Type = argument->Type == eSemanticType::Void ? eSemanticType::Unknown : argument->Type;
            if (argument->Type == eSemanticType::UserDefined)
                parameter.UserDefinedTypeName = argument->UserDefinedTypeName;
            // Example: passing a(1) of a two-dimensional array records rank 1, so the prototype
            // gets a pointer and one length parameter.
            parameter.ArrayRank = IndexableArrayRank(*argument);
            parameters->push_back(std::move(parameter));
        }
        prototype.Parameters = std::move(parameters);
        // insert_or_assign lets each later call replace the prototype, so the prototype matches
        // the last call walked.
        m_prototypes.insert_or_assign(routine.Name, std::move(prototype));
    }

    const BoundProgram& m_program;
    LoweredProgram m_result;
    LanguageNameMap<CEmitter::ExternalRoutinePrototype> m_prototypes;
};

}  // namespace

// Builds a fresh Lowering for each call, so no state carries over between programs.
LoweredProgram LowerProgram(const BoundProgram& program) { return Lowering(program).Run(); }

// Only a one-dimensional array whose Dim gives no dimension expressions qualifies; every other Dim
// is ignored here.
void ResizedArrays::OnDim(const BoundDimStatement& dim) {
    // An array declared without a size has no storage until the runtime gives it one.
    for (const auto& variable : *dim.Variables)
        if (variable->Symbol->ArrayRank == 1 && variable->Dimensions->empty()) Variables.insert(*variable->Symbol);
}

void ResizedArrays::OnSystemFunctionCall(const BoundSystemFunctionCallExpression& call) {
    // A variable target is recorded whatever its rank, but IsResizable still requires rank 1. A
    // field target is recorded only at rank 1.
    auto resized = [this](const BoundExpression& target) {
        if (const auto* variable = target.As<BoundVariableExpression>()) Variables.insert(*variable->Symbol);
        if (const auto* member = target.As<BoundMemberAccessExpression>())
            if (member->Field->ArrayRank == 1) Fields.insert(*member->Field);
    };
    // Resize takes the array as its first argument and LoadImagePixels as its second. The size
    // checks skip calls that lack that argument.
    if (call.Function == eSystemFunction::Resize && !call.Arguments->empty()) resized(*call.Arguments->at(0));
    if (call.Function == eSystemFunction::LoadImagePixels && call.Arguments->size() > 1)
        resized(*call.Arguments->at(1));
}

// Works recursively through index expressions. Example: a three-dimensional array with two indices
// gives 3 − 2 = 1. More indices than the rank are clamped to 0.
int IndexableArrayRank(const BoundExpression& expression) {
    if (const auto* variable = expression.As<BoundVariableExpression>()) return variable->Symbol->ArrayRank;
    if (const auto* member = expression.As<BoundMemberAccessExpression>()) return member->Field->ArrayRank;
    if (const auto* index = expression.As<BoundIndexExpression>())
        return std::max(0, IndexableArrayRank(*index->Target) - int(index->Indices->size()));
    return 0;
}

}  // namespace ZavikBasic::Compiler
