#pragma once
// The part of the check that refuses what C cannot express: conversions and operands,
// arrays used as values, array arguments and sizes, For variables, assignments to constants
// and jumps past arrays sized at run time. It meets the program in the order in which the C
// writer lays it out (global declarations, routine definitions, then the main function, each
// body with its early declarations first), so that the first refusal of a program with
// several is always the same one. Each refusal is a SemanticErrorException at the expression
// that causes it, or at its statement for values the binder added.
//
// The definitions are split by concern: ProgramCheckWalk.cpp (the order, statements),
// ProgramCheckExpressions.cpp, ProgramCheckArrays.cpp and ProgramCheckValues.cpp (the rules
// of conversions and operands, and how messages name values).

#include "CEmitterLowering.h"
#include "CEmitterSymbolSets.h"
#include "ConstantFolding.h"
#include "compiler/semantic/BoundTree.h"

#include <QString>
#include <optional>
#include <unordered_set>

namespace ZavikBasic::Compiler {

class ProgramCheckWalk {
public:
    // resized: the arrays whose storage the runtime manages.
    ProgramCheckWalk(const BoundProgram& program, const ResizedArrays& resized);
    void Run();

private:
    // The array at the root of a reference, as far as the check needs it.
    struct ArrayRoot {
        std::int32_t Rank = 0;
        eSemanticType ElementType = eSemanticType::Unknown;
        std::optional<QString> ElementTypeName;
        bool IsParameterArray = false;
        bool IsRuntimeManaged = false;  // Resize and LoadImagePixels can change its storage
    };

    // ---- Order and statements (ProgramCheckWalk.cpp) ----
    void GlobalDeclarations();
    void GlobalConstant(const BoundConstantDeclaration& constant);
    void GlobalVariable(const BoundVariableDeclaration& variable);
    void Routine(const BoundRoutine& routine);
    void MainProgram();
    void DeclarationHazards(const BoundList<BoundStatement>& body, bool mainProgram);
    void Statements(const BoundList<BoundStatement>& statements, bool topLevel);
    void Statement(const BoundStatement& statement, bool topLevel);
    void Block(const BoundBlockStatement& block);
    void HoistedDeclarations(const BoundList<BoundStatement>& statements);
    void LocalVariable(const BoundVariableDeclaration& variable);
    void Assignment(const BoundAssignmentStatement& statement);
    void ForStatement(const BoundForStatement& statement);
    void SelectStatement(const BoundSelectStatement& statement);

    // ---- Expressions (ProgramCheckExpressions.cpp) ----
    void Expression(const BoundExpression& expression);
    // The value's own faults, then its conversion to target.
    void Coerced(const BoundExpression& expression, eSemanticType target,
                 const std::optional<QString>& targetTypeName = std::nullopt);
    void MemberAccess(const BoundMemberAccessExpression& expression);
    void Unary(const BoundUnaryExpression& expression);
    void Binary(const BoundBinaryExpression& expression);
    void Invocation(const BoundInvocationExpression& expression);
    void SystemFunctionCall(const BoundSystemFunctionCallExpression& call);
    void FreeTarget(const BoundExpression& target);

    // ---- Arrays (ProgramCheckArrays.cpp) ----
    bool IsResizableVariable(const DeclaredSymbol& symbol) const { return m_resized.IsResizable(symbol); }
    bool HasResizedFields(const std::optional<QString>& typeName) const;
    bool TryGetArrayRoot(const BoundExpression& expression, ArrayRoot& root, int& leadingIndices);
    void Index(const BoundIndexExpression& expression);
    void ArrayArgument(const BoundExpression& argument, int expectedRank, const DeclaredSymbol* parameter);
    void ArrayLen(const BoundSystemFunctionCallExpression& call);
    void Resize(const BoundSystemFunctionCallExpression& call);
    void ImagePixels(const BoundSystemFunctionCallExpression& call);
    void CheckGlobalArrayDimension(const DeclaredSymbol& symbol, const BoundExpression& dimension) const;
    void CheckFixedArraySize(const DeclaredSymbol& symbol, const BoundList<BoundExpression>& dimensions) const;
    bool SameCType(eSemanticType a, const std::optional<QString>& aName, eSemanticType b,
                   const std::optional<QString>& bName) const;

    // ---- Conversions and operands (ProgramCheckValues.cpp) ----
    void CheckConversion(const BoundExpression& expression, eSemanticType target,
                         const std::optional<QString>& targetTypeName) const;
    void CheckUntypedAssignment(const BoundExpression& target, const BoundExpression& value) const;
    void CheckStringOperand(const BoundExpression& expression, const QString& what) const;
    void CheckComparisonOperands(const BoundExpression& left, const BoundExpression& right,
                                 const BoundExpression& at) const;
    void CheckArithmeticOperand(const BoundExpression& operand, eBinaryOperator op) const;
    void CheckNotArray(const BoundExpression& expression) const;
    QString ValueTypeDisplayName(const BoundExpression& expression) const;
    const TypeSymbol* FindType(const std::optional<QString>& typeName) const;
    QString TypeDisplayName(const std::optional<QString>& typeName) const;
    QString TypeDisplayName(eSemanticType type, const std::optional<QString>& typeName) const;
    [[noreturn]] void Fail(const QString& text) const;
    [[noreturn]] void Fail(const BoundExpression& at, const QString& text) const;

    // ---- Data ----
    const BoundProgram& m_program;
    const SemanticModel& m_model;
    const ResizedArrays& m_resized;
    LanguageNameMap<const TypeSymbol*> m_types;
    ConstantFolder m_constants;
    // By value, without copying the symbols.
    struct SymbolValueHash {
        std::size_t operator()(const DeclaredSymbol* s) const noexcept { return DeclaredSymbolHash()(*s); }
    };
    struct SymbolValueEqual {
        bool operator()(const DeclaredSymbol* a, const DeclaredSymbol* b) const noexcept { return *a == *b; }
    };
    std::unordered_set<const DeclaredSymbol*, SymbolValueHash, SymbolValueEqual> m_declaredGlobals;
    struct DeferredConstant {
        const BoundConstantDeclaration* Constant;
        const BoundSourceLocation* Location;
    };
    std::vector<DeferredConstant> m_deferredConstants;
    DeclaredSymbolSet m_hoisted;               // of the function being checked
    const RoutineSymbol* m_routine = nullptr;  // being checked; null for the main program
    const BoundSourceLocation* m_location;     // of the statement being checked
};

}  // namespace ZavikBasic::Compiler
