/*
 * Declares the bound record classes, the kind enumeration and the helpers that dispatch on kind.
 * One X-macro list, ZB_BOUND_RECORDS, generates eBoundKind, the forward declarations and the
 * VisitBound switch, and BoundTree.cpp builds its name table from the same list. Each abstract
 * base (BoundCaseItem, BoundStatement, BoundExpression) claims a contiguous range of kinds, so
 * Is<T>, As<T> and BoundCast test a node with two comparisons and no RTTI. Every concrete record
 * passes its kind to BoundNode, keeps public fields set in its constructor, and names its
 * properties with ZB_BOUND_PROPERTIES.
 */
#pragma once
// The bound tree: the form of a program that C generation reads. Every name is replaced by
// the symbol it denotes and every expression carries its type. Records are immutable once
// built (held by std::shared_ptr<const T>) and have value equality: same record, equal
// properties; symbols and nested records by value, lists by identity of the list object.
//
// Each record lists its properties once, with ZB_BOUND_PROPERTIES, in table order (base
// properties first); equality, hashing and the text form follow from that list.

#include "SemanticModel.h"
#include "compiler/syntax/SyntaxTree.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace ZavikBasic::Compiler {

// Position of a bound statement. Empty() has an empty file name, line 0 and column 0.
struct BoundSourceLocation {
    QString FileName;
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;

    // Returns one static instance built on first use.
    static const BoundSourceLocation& Empty();
    // Compares file name, line and column; Hash combines the same three, so equal locations hash
    // equal.
    bool operator==(const BoundSourceLocation&) const = default;
    std::size_t Hash() const noexcept;
    QString ToString() const;
};

// clang-format off: one entry a line, which the formatter would reflow
#define ZB_BOUND_RECORDS(X)                   \
    X(BoundProgram)                           \
    X(BoundRoutine)                           \
    X(BoundConstantDeclaration)               \
    X(BoundVariableDeclaration)               \
    X(BoundElseIfClause)                      \
    X(BoundCaseClause)                        \
    X(BoundCaseValue)                         \
    X(BoundCaseRange)                         \
    X(BoundBlockStatement)                    \
    X(BoundExpressionStatement)               \
    X(BoundAssignmentStatement)               \
    X(BoundLabelStatement)                    \
    X(BoundGotoStatement)                     \
    X(BoundConstStatement)                    \
    X(BoundDimStatement)                      \
    X(BoundIfStatement)                       \
    X(BoundWhileStatement)                    \
    X(BoundForStatement)                      \
    X(BoundRepeatStatement)                   \
    X(BoundDoLoopStatement)                   \
    X(BoundSelectStatement)                   \
    X(BoundReturnStatement)                   \
    X(BoundLiteralExpression)                 \
    X(BoundVariableExpression)                \
    X(BoundRoutineReferenceExpression)        \
    X(BoundSystemFunctionReferenceExpression) \
    X(BoundMemberAccessExpression)            \
    X(BoundIndexExpression)                   \
    X(BoundNewExpression)                     \
    X(BoundEnumMemberExpression)              \
    X(BoundInvocationExpression)              \
    X(BoundSystemFunctionCallExpression)      \
    X(BoundUnaryExpression)                   \
    X(BoundBinaryExpression)
// clang-format on

enum class eBoundKind : std::uint8_t {
// Values follow the order of ZB_BOUND_RECORDS, starting at 0. The base classes' FirstKind/LastKind
// ranges depend on that order, so a new statement record must go between BoundBlockStatement and
// BoundReturnStatement, and a new expression between BoundLiteralExpression and
// BoundBinaryExpression. The uint8_t underlying type allows at most 256 records.
#define ZB_BOUND_KIND(Name) Name,
    ZB_BOUND_RECORDS(ZB_BOUND_KIND)
#undef ZB_BOUND_KIND
};

// Forward-declares every concrete record from the same list.
#define ZB_BOUND_FORWARD(Name) class Name;
ZB_BOUND_RECORDS(ZB_BOUND_FORWARD)
#undef ZB_BOUND_FORWARD
class BoundNode;
// The abstract bases are not in ZB_BOUND_RECORDS and have no kind of their own; they only name a
// range of kinds.
class BoundStatement;
class BoundExpression;
class BoundCaseItem;

// Records are shared between parents through const shared pointers, so one node may sit in several
// trees.
template <class T>
using BoundPtr = std::shared_ptr<const T>;
// A list is a shared pointer to a const vector. Equality and hashing use its address, so reusing
// one list object is what keeps two records equal.
template <class T>
using BoundList = std::shared_ptr<const std::vector<BoundPtr<T>>>;
template <class T>
BoundList<T> MakeBoundList(std::vector<BoundPtr<T>> items) {
    return std::make_shared<const std::vector<BoundPtr<T>>>(std::move(items));
}

using BoundStatementPtr = BoundPtr<BoundStatement>;
using BoundExpressionPtr = BoundPtr<BoundExpression>;
using BoundBlockPtr = BoundPtr<BoundBlockStatement>;
using SymbolPtr = std::shared_ptr<const DeclaredSymbol>;
using RoutinePtr = std::shared_ptr<const RoutineSymbol>;
using FieldPtr = std::shared_ptr<const FieldSymbol>;
using EnumPtr = std::shared_ptr<const EnumSymbol>;
using EnumMemberPtr = std::shared_ptr<const EnumMemberSymbol>;
using ModelPtr = std::shared_ptr<const SemanticModel>;

// Root of every record. Copying is deleted because records are shared by pointer, and the
// constructor is protected, so only the derived records can create one.
class BoundNode {
public:
    BoundNode(const BoundNode&) = delete;
    BoundNode& operator=(const BoundNode&) = delete;
    virtual ~BoundNode() = default;

    eBoundKind Kind() const noexcept { return m_kind; }
    // Looks up the record's name in a table indexed by Kind().
    QString RecordName() const;

    template <class T>
    bool Is() const noexcept {
        // For a concrete record FirstKind equals LastKind, so this is an exact match; for a base
        // it is a range test. Example: Is<BoundStatement>() on a BoundIfStatement checks
        // BoundBlockStatement <= BoundIfStatement <= BoundReturnStatement, which is true.
        return T::FirstKind <= m_kind && m_kind <= T::LastKind;
    }
    template <class T>
    const T* As() const noexcept {
        // Returns nullptr when the kind lies outside T's range.
        return Is<T>() ? static_cast<const T*>(this) : nullptr;
    }

protected:
    explicit BoundNode(eBoundKind kind) noexcept : m_kind(kind) {}

private:
    eBoundKind m_kind;
};

bool BoundEquals(const BoundNode& a, const BoundNode& b);
std::size_t BoundHash(const BoundNode& node);
// "BoundIfStatement { Location = ..., Condition = ..., ... }"
QString BoundText(const BoundNode& node);
// Makes == on nodes compare values, whereas == on two BoundPtrs still compares addresses.
inline bool operator==(const BoundNode& a, const BoundNode& b) { return BoundEquals(a, b); }

template <class T, class U>
BoundPtr<T> BoundCast(const BoundPtr<U>& node) noexcept {
    // A null input gives null, and so does a node whose kind lies outside T's range; the cast
    // itself relies only on the kind check.
    if (!node || !node->template Is<T>()) return nullptr;
    return std::static_pointer_cast<const T>(node);
}

// The property list of a record: a tuple of references and the names as one text.
#define ZB_BOUND_PROPERTIES(...)                                           \
    auto Properties() const { return std::forward_as_tuple(__VA_ARGS__); } \
    static constexpr std::string_view PropertyNames = #__VA_ARGS__;

// Gives a concrete record a range of exactly its own kind; the macro is undefined after the last
// record.
#define ZB_BOUND_KIND_OF(Name)                                \
    static constexpr eBoundKind FirstKind = eBoundKind::Name; \
    static constexpr eBoundKind LastKind = eBoundKind::Name;

// ---- Program, routines and the parts of statements ----

class BoundProgram final : public BoundNode {
public:
    // The constructor takes every field by value and moves it in.
    ZB_BOUND_KIND_OF(BoundProgram)
    BoundProgram(ModelPtr model, BoundList<BoundStatement> statements, BoundList<BoundRoutine> routines)
        : BoundNode(FirstKind), SemanticModel(std::move(model)), Statements(std::move(statements)),
          Routines(std::move(routines)) {}
    // As a property, the model takes part in equality and hashing through SemanticModel's own
    // operator== and Hash, not by address.
    ModelPtr SemanticModel;
    BoundList<BoundStatement> Statements;  // top level, without routine, Type and Enum declarations
    // Routines are kept apart from Statements, each paired with its bound body.
    BoundList<BoundRoutine> Routines;
    ZB_BOUND_PROPERTIES(SemanticModel, Statements, Routines)
};

class BoundRoutine final : public BoundNode {
public:
    ZB_BOUND_KIND_OF(BoundRoutine)
    BoundRoutine(RoutinePtr symbol, BoundBlockPtr body)
        : BoundNode(FirstKind), Symbol(std::move(symbol)), Body(std::move(body)) {}
    // Compared by value through RoutineSymbol's operator==.
    RoutinePtr Symbol;
    BoundBlockPtr Body;
    ZB_BOUND_PROPERTIES(Symbol, Body)
};

class BoundConstantDeclaration final : public BoundNode {
public:
    ZB_BOUND_KIND_OF(BoundConstantDeclaration)
    BoundConstantDeclaration(SymbolPtr symbol, BoundExpressionPtr value)
        : BoundNode(FirstKind), Symbol(std::move(symbol)), Value(std::move(value)) {}
    // The declared constant's symbol; Value is its bound initializer expression.
    SymbolPtr Symbol;
    BoundExpressionPtr Value;
    ZB_BOUND_PROPERTIES(Symbol, Value)
};

class BoundVariableDeclaration final : public BoundNode {
public:
    ZB_BOUND_KIND_OF(BoundVariableDeclaration)
    BoundVariableDeclaration(SymbolPtr symbol, BoundList<BoundExpression> dimensions)
        : BoundNode(FirstKind), Symbol(std::move(symbol)), Dimensions(std::move(dimensions)) {}
    SymbolPtr Symbol;
    BoundList<BoundExpression> Dimensions;  // empty for a scalar
    ZB_BOUND_PROPERTIES(Symbol, Dimensions)
};

class BoundElseIfClause final : public BoundNode {
public:
    ZB_BOUND_KIND_OF(BoundElseIfClause)
    BoundElseIfClause(BoundExpressionPtr condition, BoundBlockPtr body)
        : BoundNode(FirstKind), Condition(std::move(condition)), Body(std::move(body)) {}
    BoundExpressionPtr Condition;
    BoundBlockPtr Body;
    ZB_BOUND_PROPERTIES(Condition, Body)
};

class BoundCaseClause final : public BoundNode {
public:
    ZB_BOUND_KIND_OF(BoundCaseClause)
    BoundCaseClause(BoundList<BoundCaseItem> items, BoundBlockPtr body)
        : BoundNode(FirstKind), Items(std::move(items)), Body(std::move(body)) {}
    // One or more values or ranges that select Body; it is a list of the BoundCaseItem base, so
    // each entry is one of the two item kinds.
    BoundList<BoundCaseItem> Items;
    BoundBlockPtr Body;
    ZB_BOUND_PROPERTIES(Items, Body)
};

// Covers BoundCaseValue and BoundCaseRange, which must stay adjacent in ZB_BOUND_RECORDS for the
// range test to hold. The inherited constructor is protected, so only those two records construct
// it.
class BoundCaseItem : public BoundNode {
public:
    static constexpr eBoundKind FirstKind = eBoundKind::BoundCaseValue;
    static constexpr eBoundKind LastKind = eBoundKind::BoundCaseRange;

protected:
    using BoundNode::BoundNode;
};

class BoundCaseValue final : public BoundCaseItem {
public:
    ZB_BOUND_KIND_OF(BoundCaseValue)
    explicit BoundCaseValue(BoundExpressionPtr value) : BoundCaseItem(FirstKind), Value(std::move(value)) {}
    BoundExpressionPtr Value;
    ZB_BOUND_PROPERTIES(Value)
};

class BoundCaseRange final : public BoundCaseItem {
public:
    ZB_BOUND_KIND_OF(BoundCaseRange)
    BoundCaseRange(BoundExpressionPtr start, BoundExpressionPtr end)
        : BoundCaseItem(FirstKind), Start(std::move(start)), End(std::move(end)) {}
    // Start and End are the two bound expressions of a ranged case item.
    BoundExpressionPtr Start;
    BoundExpressionPtr End;
    ZB_BOUND_PROPERTIES(Start, End)
};

// ---- Statements ----

class BoundStatement : public BoundNode {
public:
    // Every statement record lies between these two kinds in ZB_BOUND_RECORDS.
    static constexpr eBoundKind FirstKind = eBoundKind::BoundBlockStatement;
    static constexpr eBoundKind LastKind = eBoundKind::BoundReturnStatement;
    // Unlike BoundExpression's Location, this one is listed first among the properties of each
    // statement, so it takes part in equality, hashing and text.
    BoundSourceLocation Location;

protected:
    BoundStatement(eBoundKind kind, BoundSourceLocation location) : BoundNode(kind), Location(std::move(location)) {}
};

class BoundBlockStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundBlockStatement)
    BoundBlockStatement(BoundSourceLocation location, BoundList<BoundStatement> statements)
        : BoundStatement(FirstKind, std::move(location)), Statements(std::move(statements)) {}
    // A null list prints as empty text, and two blocks compare equal only if they hold the same
    // list object.
    BoundList<BoundStatement> Statements;
    ZB_BOUND_PROPERTIES(Location, Statements)
};

class BoundExpressionStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundExpressionStatement)
    BoundExpressionStatement(BoundSourceLocation location, BoundExpressionPtr expression)
        : BoundStatement(FirstKind, std::move(location)), Expression(std::move(expression)) {}
    BoundExpressionPtr Expression;
    ZB_BOUND_PROPERTIES(Location, Expression)
};

class BoundAssignmentStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundAssignmentStatement)
    BoundAssignmentStatement(BoundSourceLocation location, BoundExpressionPtr target, BoundExpressionPtr value)
        : BoundStatement(FirstKind, std::move(location)), Target(std::move(target)), Value(std::move(value)) {}
    // Target is an expression, not a symbol, so it may be a variable, a member access or an index.
    BoundExpressionPtr Target;
    BoundExpressionPtr Value;
    ZB_BOUND_PROPERTIES(Location, Target, Value)
};

class BoundLabelStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundLabelStatement)
    BoundLabelStatement(BoundSourceLocation location, QString name)
        : BoundStatement(FirstKind, std::move(location)), Name(std::move(name)) {}
    // Kept as text; a goto names its label by the same kind of string.
    QString Name;
    ZB_BOUND_PROPERTIES(Location, Name)
};

class BoundGotoStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundGotoStatement)
    BoundGotoStatement(BoundSourceLocation location, QString labelName)
        : BoundStatement(FirstKind, std::move(location)), LabelName(std::move(labelName)) {}
    // Not resolved to a BoundLabelStatement: the goto and its label are linked only through equal
    // strings.
    QString LabelName;
    ZB_BOUND_PROPERTIES(Location, LabelName)
};

class BoundConstStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundConstStatement)
    BoundConstStatement(BoundSourceLocation location, BoundList<BoundConstantDeclaration> constants)
        : BoundStatement(FirstKind, std::move(location)), Constants(std::move(constants)) {}
    // One Const statement can declare several constants, each with its own symbol and value.
    BoundList<BoundConstantDeclaration> Constants;
    ZB_BOUND_PROPERTIES(Location, Constants)
};

class BoundDimStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundDimStatement)
    BoundDimStatement(BoundSourceLocation location, BoundList<BoundVariableDeclaration> variables)
        : BoundStatement(FirstKind, std::move(location)), Variables(std::move(variables)) {}
    // One Dim statement can declare several variables, each with its own dimension list.
    BoundList<BoundVariableDeclaration> Variables;
    ZB_BOUND_PROPERTIES(Location, Variables)
};

class BoundIfStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundIfStatement)
    BoundIfStatement(BoundSourceLocation location, BoundExpressionPtr condition, BoundBlockPtr thenBlock,
                     BoundList<BoundElseIfClause> elseIfClauses, BoundBlockPtr elseBlock)
        : BoundStatement(FirstKind, std::move(location)), Condition(std::move(condition)),
          ThenBlock(std::move(thenBlock)), ElseIfClauses(std::move(elseIfClauses)), ElseBlock(std::move(elseBlock)) {}
    BoundExpressionPtr Condition;
    BoundBlockPtr ThenBlock;
    // Tested in order after Condition; each clause has its own condition and body.
    BoundList<BoundElseIfClause> ElseIfClauses;
    BoundBlockPtr ElseBlock;  // null without Else
    ZB_BOUND_PROPERTIES(Location, Condition, ThenBlock, ElseIfClauses, ElseBlock)
};

class BoundWhileStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundWhileStatement)
    BoundWhileStatement(BoundSourceLocation location, BoundExpressionPtr condition, BoundBlockPtr body)
        : BoundStatement(FirstKind, std::move(location)), Condition(std::move(condition)), Body(std::move(body)) {}
    BoundExpressionPtr Condition;
    BoundBlockPtr Body;
    ZB_BOUND_PROPERTIES(Location, Condition, Body)
};

class BoundForStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundForStatement)
    BoundForStatement(BoundSourceLocation location, SymbolPtr variable, BoundExpressionPtr startValue,
                      BoundExpressionPtr endValue, BoundExpressionPtr stepValue, BoundBlockPtr body)
        : BoundStatement(FirstKind, std::move(location)), Variable(std::move(variable)),
          StartValue(std::move(startValue)), EndValue(std::move(endValue)), StepValue(std::move(stepValue)),
          Body(std::move(body)) {}
    // The loop variable is held as a symbol rather than as an expression.
    SymbolPtr Variable;
    BoundExpressionPtr StartValue;
    BoundExpressionPtr EndValue;
    BoundExpressionPtr StepValue;  // null without Step
    BoundBlockPtr Body;
    ZB_BOUND_PROPERTIES(Location, Variable, StartValue, EndValue, StepValue, Body)
};

class BoundRepeatStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundRepeatStatement)
    BoundRepeatStatement(BoundSourceLocation location, BoundBlockPtr body, BoundExpressionPtr untilCondition)
        : BoundStatement(FirstKind, std::move(location)), Body(std::move(body)),
          UntilCondition(std::move(untilCondition)) {}
    BoundBlockPtr Body;
    // Tested after Body has run, and listed after it in the properties, matching the order of the
    // source.
    BoundExpressionPtr UntilCondition;
    ZB_BOUND_PROPERTIES(Location, Body, UntilCondition)
};

class BoundDoLoopStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundDoLoopStatement)
    BoundDoLoopStatement(BoundSourceLocation location, BoundBlockPtr body, eDoLoopConditionPlacement placement,
                         eDoLoopConditionKind kind, BoundExpressionPtr condition)
        : BoundStatement(FirstKind, std::move(location)), Body(std::move(body)), ConditionPlacement(placement),
          ConditionKind(kind), Condition(std::move(condition)) {}
    BoundBlockPtr Body;
    // Both enums print through EnumMemberName in the text form.
    eDoLoopConditionPlacement ConditionPlacement;
    eDoLoopConditionKind ConditionKind;
    BoundExpressionPtr Condition;  // null when the loop has no condition
    ZB_BOUND_PROPERTIES(Location, Body, ConditionPlacement, ConditionKind, Condition)
};

class BoundSelectStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundSelectStatement)
    BoundSelectStatement(BoundSourceLocation location, BoundExpressionPtr expression, BoundList<BoundCaseClause> cases,
                         BoundBlockPtr defaultCase)
        : BoundStatement(FirstKind, std::move(location)), Expression(std::move(expression)), Cases(std::move(cases)),
          DefaultCase(std::move(defaultCase)) {}
    // The value that each case item is matched against.
    BoundExpressionPtr Expression;
    BoundList<BoundCaseClause> Cases;
    BoundBlockPtr DefaultCase;  // null without Case Else
    ZB_BOUND_PROPERTIES(Location, Expression, Cases, DefaultCase)
};

class BoundReturnStatement final : public BoundStatement {
public:
    ZB_BOUND_KIND_OF(BoundReturnStatement)
    BoundReturnStatement(BoundSourceLocation location, BoundExpressionPtr expression)
        : BoundStatement(FirstKind, std::move(location)), Expression(std::move(expression)) {}
    BoundExpressionPtr Expression;  // null for a bare Return
    ZB_BOUND_PROPERTIES(Location, Expression)
};

// ---- Expressions ----

class BoundExpression : public BoundNode {
public:
    // Every expression record lies between these two kinds in ZB_BOUND_RECORDS.
    static constexpr eBoundKind FirstKind = eBoundKind::BoundLiteralExpression;
    static constexpr eBoundKind LastKind = eBoundKind::BoundBinaryExpression;
    // Set by each constructor: from the literal value, the symbol, the field, the routine's return
    // type, or the result type passed in.
    eSemanticType Type;
    // The record type's name for UserDefined, the enumeration's name for an enum value.
    std::optional<QString> UserDefinedTypeName;
    // Where the expression was written, for the errors it causes; Empty() for values the
    // binder adds (default arguments). Not a property: it takes no part in equality or text.
    BoundSourceLocation Location;

protected:
    // Protected, so only the expression records set a type.
    BoundExpression(eBoundKind kind, eSemanticType type, std::optional<QString> typeName)
        : BoundNode(kind), Type(type), UserDefinedTypeName(std::move(typeName)) {}
};

class BoundLiteralExpression final : public BoundExpression {
public:
    ZB_BOUND_KIND_OF(BoundLiteralExpression)
    // Boolean, Double (double), Integer (qint64) or String by the kind of the value.
    explicit BoundLiteralExpression(LiteralValue value, bool hasDecimalPoint = false)
        : BoundExpression(FirstKind, TypeOf(value), std::nullopt), Value(std::move(value)), LiteralType(Type),
          HasDecimalPoint(hasDecimalPoint) {}
    // One of the alternatives of LiteralValue; TypeOf maps it to a semantic type.
    LiteralValue Value;
    // Copied from Type, which the base has already set from TypeOf(value); the base is initialized
    // before the members, so Type is ready here.
    eSemanticType LiteralType;
    // Written with a point ("1.0"): C gets a floating constant, so the division is exact.
    bool HasDecimalPoint = false;
    // HasDecimalPoint is not listed, so two literals that differ only in it compare equal, hash
    // alike and print alike.
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Value, LiteralType)

    static eSemanticType TypeOf(const LiteralValue& value);
};

class BoundVariableExpression final : public BoundExpression {
public:
    // The constructor reads symbol->Type before Symbol is moved from, because the base is
    // initialized first. It dereferences symbol, so the symbol passed must not be null.
    ZB_BOUND_KIND_OF(BoundVariableExpression)
    explicit BoundVariableExpression(SymbolPtr symbol)
        : BoundExpression(FirstKind, symbol->Type, symbol->UserDefinedTypeName), Symbol(std::move(symbol)) {}
    // Equal only to a variable expression whose symbol compares equal by value.
    SymbolPtr Symbol;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Symbol)
};

class BoundRoutineReferenceExpression final : public BoundExpression {
public:
    // The type is the routine's return type and its name; the symbol is dereferenced before it is
    // moved, so it must not be null.
    ZB_BOUND_KIND_OF(BoundRoutineReferenceExpression)
    explicit BoundRoutineReferenceExpression(RoutinePtr symbol)
        : BoundExpression(FirstKind, symbol->ReturnType, symbol->ReturnUserDefinedTypeName), Symbol(std::move(symbol)) {
    }
    RoutinePtr Symbol;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Symbol)
};

class BoundSystemFunctionReferenceExpression final : public BoundExpression {
public:
    // A bare reference to a system function carries type Unknown and no type name;
    // BoundSystemFunctionCallExpression carries the result type.
    ZB_BOUND_KIND_OF(BoundSystemFunctionReferenceExpression)
    explicit BoundSystemFunctionReferenceExpression(eSystemFunction function)
        : BoundExpression(FirstKind, eSemanticType::Unknown, std::nullopt), Function(function) {}
    eSystemFunction Function;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Function)
};

class BoundMemberAccessExpression final : public BoundExpression {
public:
    // Type and type name come from the field, which is dereferenced and must not be null.
    ZB_BOUND_KIND_OF(BoundMemberAccessExpression)
    BoundMemberAccessExpression(BoundExpressionPtr target, FieldPtr field)
        : BoundExpression(FirstKind, field->Type, field->UserDefinedTypeName), Target(std::move(target)),
          Field(std::move(field)) {}
    BoundExpressionPtr Target;
    FieldPtr Field;
    // Reads the field's name; Field must not be null.
    const QString& MemberName() const noexcept { return Field->Name; }
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Target, Field)
};

class BoundIndexExpression final : public BoundExpression {
public:
    // resultTypeName is copied into the base before it is moved into ResultUserDefinedTypeName, so
    // both pairs start with the same values.
    ZB_BOUND_KIND_OF(BoundIndexExpression)
    BoundIndexExpression(BoundExpressionPtr target, BoundList<BoundExpression> indices, eSemanticType resultType,
                         std::optional<QString> resultTypeName)
        : BoundExpression(FirstKind, resultType, resultTypeName), Target(std::move(target)),
          Indices(std::move(indices)), ResultType(resultType), ResultUserDefinedTypeName(std::move(resultTypeName)) {}
    BoundExpressionPtr Target;
    BoundList<BoundExpression> Indices;
    // Repeats Type, and both appear in the properties, so each prints twice in the text form.
    eSemanticType ResultType;
    std::optional<QString> ResultUserDefinedTypeName;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Target, Indices, ResultType, ResultUserDefinedTypeName)
};

class BoundNewExpression final : public BoundExpression {
public:
    // Type is always UserDefined, and TypeName and UserDefinedTypeName start with the same text.
    ZB_BOUND_KIND_OF(BoundNewExpression)
    explicit BoundNewExpression(const QString& typeName)
        : BoundExpression(FirstKind, eSemanticType::UserDefined, typeName), TypeName(typeName) {}
    QString TypeName;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, TypeName)
};

class BoundEnumMemberExpression final : public BoundExpression {
public:
    // Type is Enum, and the type name is the enumeration's Name; enumSymbol is dereferenced before
    // it is moved, so it must not be null.
    ZB_BOUND_KIND_OF(BoundEnumMemberExpression)
    BoundEnumMemberExpression(EnumPtr enumSymbol, EnumMemberPtr member)
        : BoundExpression(FirstKind, eSemanticType::Enum, enumSymbol->Name), Enum(std::move(enumSymbol)),
          Member(std::move(member)) {}
    EnumPtr Enum;
    EnumMemberPtr Member;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Enum, Member)
};

class BoundInvocationExpression final : public BoundExpression {
public:
    // Same construction as the other result-typed records: the base and the Result fields are set
    // from the same two arguments.
    ZB_BOUND_KIND_OF(BoundInvocationExpression)
    BoundInvocationExpression(BoundExpressionPtr target, BoundList<BoundExpression> arguments, eSemanticType resultType,
                              std::optional<QString> resultTypeName)
        : BoundExpression(FirstKind, resultType, resultTypeName), Target(std::move(target)),
          Arguments(std::move(arguments)), ResultType(resultType),
          ResultUserDefinedTypeName(std::move(resultTypeName)) {}
    // The callee expression; it is bound like any other expression.
    BoundExpressionPtr Target;
    BoundList<BoundExpression> Arguments;
    eSemanticType ResultType;
    std::optional<QString> ResultUserDefinedTypeName;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Target, Arguments, ResultType, ResultUserDefinedTypeName)
};

class BoundSystemFunctionCallExpression final : public BoundExpression {
public:
    // The result type is passed in; it is not taken from the function reference.
    ZB_BOUND_KIND_OF(BoundSystemFunctionCallExpression)
    BoundSystemFunctionCallExpression(eSystemFunction function, BoundList<BoundExpression> arguments,
                                      eSemanticType resultType, std::optional<QString> resultTypeName)
        : BoundExpression(FirstKind, resultType, resultTypeName), Function(function), Arguments(std::move(arguments)),
          ResultType(resultType), ResultUserDefinedTypeName(std::move(resultTypeName)) {}
    eSystemFunction Function;
    BoundList<BoundExpression> Arguments;  // default arguments included
    eSemanticType ResultType;
    std::optional<QString> ResultUserDefinedTypeName;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Function, Arguments, ResultType, ResultUserDefinedTypeName)
};

class BoundUnaryExpression final : public BoundExpression {
public:
    // The operator is held as an enum and printed through EnumMemberName.
    ZB_BOUND_KIND_OF(BoundUnaryExpression)
    BoundUnaryExpression(eUnaryOperator op, BoundExpressionPtr operand, eSemanticType resultType,
                         std::optional<QString> resultTypeName)
        : BoundExpression(FirstKind, resultType, resultTypeName), Operator(op), Operand(std::move(operand)),
          ResultType(resultType), ResultUserDefinedTypeName(std::move(resultTypeName)) {}
    eUnaryOperator Operator;
    BoundExpressionPtr Operand;
    eSemanticType ResultType;
    std::optional<QString> ResultUserDefinedTypeName;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Operator, Operand, ResultType, ResultUserDefinedTypeName)
};

class BoundBinaryExpression final : public BoundExpression {
public:
    // Left comes before Operator and Right in the properties, matching the order of the source.
    ZB_BOUND_KIND_OF(BoundBinaryExpression)
    BoundBinaryExpression(BoundExpressionPtr left, eBinaryOperator op, BoundExpressionPtr right,
                          eSemanticType resultType, std::optional<QString> resultTypeName)
        : BoundExpression(FirstKind, resultType, resultTypeName), Left(std::move(left)), Operator(op),
          Right(std::move(right)), ResultType(resultType), ResultUserDefinedTypeName(std::move(resultTypeName)) {}
    BoundExpressionPtr Left;
    eBinaryOperator Operator;
    BoundExpressionPtr Right;
    eSemanticType ResultType;
    std::optional<QString> ResultUserDefinedTypeName;
    ZB_BOUND_PROPERTIES(Type, UserDefinedTypeName, Left, Operator, Right, ResultType, ResultUserDefinedTypeName)
};

#undef ZB_BOUND_KIND_OF

// Calls f with the node as its concrete record type.
template <class F>
decltype(auto) VisitBound(const BoundNode& node, F&& f) {
    // Each case returns. f must return the same type for every record, since decltype(auto)
    // deduces one return type from all the returns.
    switch (node.Kind()) {
#define ZB_BOUND_VISIT(Name) \
    case eBoundKind::Name: return f(static_cast<const Name&>(node));
        ZB_BOUND_RECORDS(ZB_BOUND_VISIT)
#undef ZB_BOUND_VISIT
    }
    // Gives the compiler a return on the path after a switch that has no default.
    return f(static_cast<const BoundProgram&>(node));  // unreachable: every kind is listed
}

}  // namespace ZavikBasic::Compiler
