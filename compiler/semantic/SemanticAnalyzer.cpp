/*
 * Checks a parsed program and builds its SemanticModel, stopping at the first error by throwing
 * SemanticErrorException at the offending node's position. Build makes one State. State::Run first
 * records every top-level Enum, Type and routine, so that checks can see names declared further
 * down the file. It then walks all statements through a chain of Scope objects that mirror blocks
 * and routine bodies. At program or routine level, the Const, Dim and implicitly assigned names go
 * into the scope before any statement is checked. Only after the whole program passes does Run
 * turn the syntax into the model's global, routine, type and enum symbol lists, which repeat the
 * declaration rules without scopes and add the masking checks.
 */
#include "SemanticAnalyzer.h"
#include "BuiltInRecordTypes.h"

#include "DeclaredTypes.h"

#include "IdentifierTypeFacts.h"
#include "OperatorTypes.h"
#include "ResultVariable.h"
#include "RuntimeConstants.h"
#include "SuffixVariants.h"
#include "SystemFunctionFacts.h"
#include "common/Errors.h"
#include "common/Names.h"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZavikBasic::Compiler {

namespace {

using T = eSemanticType;
using NameSetMap = std::unordered_set<QString, NameHash, NameEqual>;

QString Quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

eSemanticType SuffixType(const QString& name) { return IdentifierTypeFacts::GetTypeFromIdentifierSuffix(name); }

// Null reaches the analyzer as an identifier. It is never declared implicitly, cannot be assigned,
// and is accepted as a value without a declaration.
bool IsNull(const QString& name) { return NamesEqual(name, u"Null"); }

// True when the set holds the name itself or, for a name written without suffix, one of its
// suffixed variants: the same lookup that resolves names in scopes.
bool ContainsNameOrVariant(const NameSetMap& names, ScopeLookupName& name) {
    // Empty sets are frequent (no globals, no implicit names yet), so this skips the variant
    // lookups altogether.
    if (names.empty()) return false;
    return FindInScopeLevel(name, [&](const HashedName& variant) { return names.find(variant) != names.end(); });
}

// A node position copied out so that checks with no node at hand, such as the Result-variable
// check of a Function, can still report where they failed.
struct Location {
    QString FileName;
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;
};

template <class Node>
Location LocationOf(const Node& node) {
    return Location{node.FileName(), node.LineNumber(), node.ColumnNumber()};
}

// Every semantic check ends here, so analysis never continues past the first error and the model
// is built only for a program that passed every check.
[[noreturn]] void Fail(const Location& at, const QString& text) {
    throw SemanticErrorException(at.FileName, at.LineNumber, at.ColumnNumber, text);
}
template <class Node>
[[noreturn]] void FailAt(const Node& node, const QString& text) {
    Fail(LocationOf(node), text);
}

// Raised for a syntax kind that a switch has no case for. This is an InvalidOperationException
// rather than a positioned semantic error, because it describes the tree, not the user's program.
[[noreturn]] void Unsupported(const char* what, const SyntaxNode& node) {
    throw InvalidOperationException(QStringLiteral("Unsupported ") + QLatin1String(what) + QStringLiteral(" '") +
                                    node.RecordName() + QStringLiteral("'"));
}

// An analyzer type: the value type with the record or enum name where it has one.
using TypeInfo = DeclaredType;

// Constant rejects assignment; Parameter rejects being the target of Resize or LoadImagePixels;
// Variable has neither restriction.
enum class eSymbolKind { Constant = 0, Variable = 1, Parameter = 2 };

// What a scope entry knows about a name. Type is the element type for arrays, ArrayRank 0 means a
// scalar, and UserDefinedTypeName holds the record or enum name where the type has one.
struct Symbol {
    eSymbolKind Kind = eSymbolKind::Variable;
    eSemanticType Type = T::Unknown;
    std::optional<QString> UserDefinedTypeName;
    std::int32_t ArrayRank = 0;
    bool operator==(const Symbol&) const = default;
};

// Enough of a parameter to check a call's arguments before the routine's body has been analysed.
struct ParameterSignature {
    eSemanticType Type = T::Unknown;
    std::optional<QString> UserDefinedTypeName;
    std::int32_t ArrayRank = 0;
};

// Kept per routine name so that calls can check argument count, ranks and types, and whether a Sub
// is used as a value.
struct RoutineSignature {
    std::vector<ParameterSignature> Parameters;
    eRoutineKind Kind = eRoutineKind::Sub;
};

// Decides what a Return may carry and whether a Function's Result variable is declared.
enum class eRoutineContext { TopLevel = 0, Function = 1, Sub = 2 };

// A table keyed by name ignoring case that remembers the order of its entries.
template <class V>
class OrderedNameMap {
public:
    // The index is tried first, so a duplicate name leaves m_entries untouched and returns false.
    // The new entry's position in m_entries is the current size, recorded before the push.
    bool TryAdd(const QString& name, V value) {
        if (!m_index.emplace(name, m_entries.size()).second) return false;
        m_entries.emplace_back(name, std::move(value));
        return true;
    }
    const V* Find(const QString& name) const {
        auto it = m_index.find(name);
        // The pointer points into m_entries and stays valid only until the next TryAdd, which may
        // reallocate the vector. Every TryAdd happens during the collect phase, before lookups
        // begin.
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    bool Contains(const QString& name) const { return m_index.count(name) != 0; }
    bool Contains(const HashedName& name) const { return m_index.find(name) != m_index.end(); }
    const std::vector<std::pair<QString, V>>& Entries() const { return m_entries; }

private:
    // Entries in insertion order, which keeps Entries() in source order for the second passes over
    // enums and types.
    std::vector<std::pair<QString, V>> m_entries;
    // Maps each name to its position in m_entries, hashed and compared ignoring case.
    std::unordered_map<QString, std::size_t, NameHash, NameEqual> m_index;
};

// One level of name lookup.
class Scope {
public:
    // The parent is not owned. Child scopes are stack objects created inside calls that receive
    // the parent, so they never outlive it.
    explicit Scope(const Scope* parent) : m_parent(parent) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    void Declare(const QString& name, eSymbolKind kind, const TypeInfo& type, const Location& at,
                 std::int32_t arrayRank) {
        // Definitions use the same reserved-name rule as top-level routines, types and enums.
        SemanticAnalyzer::ValidateDefinitionName(name, at.FileName, at.LineNumber, at.ColumnNumber);
        // Only this level is checked: a Dim x inside an If block may shadow an x from the
        // enclosing scope, but two Dim x in one list fail.
        if (!m_symbols.emplace(name, Symbol{kind, type.Type, type.Name, arrayRank}).second)
            Fail(at, QStringLiteral("duplicate symbol ") + Quoted(name) + QStringLiteral(" in the same scope"));
    }
    // Adds without checks; an entry already present is kept.
    void Add(const QString& name, Symbol symbol) { m_symbols.emplace(name, std::move(symbol)); }
    // Looks at this level only, with the exact name and no suffix variants.
    bool HasHere(const QString& name) const { return m_symbols.count(name) != 0; }

    // The name itself, then its suffixed variants, level by level from here to the root.
    const Symbol* TryResolve(const QString& name) const {
        ScopeLookupName lookup(name);
        return TryResolve(lookup);
    }
    // Takes a prepared lookup so that callers can reuse it, for example for lookup.Exact() against
    // the routine and enum tables, without building it twice.
    const Symbol* TryResolve(ScopeLookupName& name) const {
        // Walks the parent chain, so a name in a routine body resolves through the routine scope
        // and then the top-level scope. The first level with a match wins.
        for (const Scope* scope = this; scope; scope = scope->m_parent) {
            if (scope->m_symbols.empty()) continue;  // most block levels declare nothing
            if (const Symbol* symbol =
                    FindInScopeLevel(name, [scope](const HashedName& variant) { return scope->FindHere(variant); }))
                return symbol;
        }
        return nullptr;
    }

private:
    // Exact match at this level, used by the variant search for each candidate spelling.
    const Symbol* FindHere(const HashedName& name) const {
        auto it = m_symbols.find(name);
        return it == m_symbols.end() ? nullptr : &it->second;
    }

    // Null only for the top-level scope, which ends the TryResolve walk.
    const Scope* m_parent;
    // Keyed ignoring case. A Symbol's address stays valid while the scope lives, because
    // unordered_map does not move its nodes.
    std::unordered_map<QString, Symbol, NameHash, NameEqual> m_symbols;
};

// ---- Walking nested statement lists ----

// Calls f for each statement list nested directly in a block statement, in source order:
// the branches of If, the bodies of the loops, the Case bodies and Case Else of Select.
// Routine bodies are not entered.
template <class F>
void ForEachNestedList(const StatementSyntax& statement, F&& f) {
    switch (statement.Kind()) {
    case eSyntaxKind::IfStatementSyntax: {
        const auto& s = static_cast<const IfStatementSyntax&>(statement);
        f(s.ThenBlock()->Statements());
        // ElseIf bodies are visited in source order between the Then and Else bodies, matching the
        // order in which AnalyzeStatement checks them.
        for (const auto& clause : *s.ElseIfClauses()) f(clause->Body()->Statements());
        if (s.ElseBlock()) f(s.ElseBlock()->Statements());
        break;
    }
    case eSyntaxKind::WhileStatementSyntax: f(static_cast<const WhileStatementSyntax&>(statement).Statements()); break;
    case eSyntaxKind::ForStatementSyntax:
        f(static_cast<const ForStatementSyntax&>(statement).Body()->Statements());
        break;
    case eSyntaxKind::RepeatStatementSyntax:
        f(static_cast<const RepeatStatementSyntax&>(statement).Body()->Statements());
        break;
    case eSyntaxKind::DoLoopStatementSyntax:
        f(static_cast<const DoLoopStatementSyntax&>(statement).Body()->Statements());
        break;
    case eSyntaxKind::SelectStatementSyntax: {
        const auto& s = static_cast<const SelectStatementSyntax&>(statement);
        for (const auto& clause : *s.Cases()) f(clause->Body()->Statements());
        // Case Else comes after all Case bodies.
        if (s.DefaultCase()) f(s.DefaultCase()->Statements());
        break;
    }
    default: break;
    }
}

// The identifier that an assignment writes to directly, or null for a field or element.
const IdentifierExpressionSyntax* AssignedIdentifier(const StatementSyntax& statement) {
    // Targets such as a.b or a(1) give null, so only plain names are ever declared by assignment.
    const auto* assignment = statement.As<AssignmentStatementSyntax>();
    return assignment ? assignment->Target()->As<IdentifierExpressionSyntax>() : nullptr;
}

// ---- Return paths ----

bool StatementGuaranteesReturnValue(const StatementSyntax& statement);

// Scanning from the last statement back, the final value is set by the first statement in source
// order that ends the flow. A statement that guarantees a value makes it true; a valueless Return
// or a Goto makes it false; other statements change nothing. For example, [Print, Return 1, Goto
// L] gives true, [Goto L, Return 1] gives false, and an empty list gives false.
bool BlockAlwaysReturnsValue(const StatementList& statements) {
    bool returns = false;
    for (auto it = statements->rbegin(); it != statements->rend(); ++it) {
        const StatementSyntax& statement = **it;
        // A Return with a value sets true through StatementGuaranteesReturnValue. A Return without
        // one fails that test and falls to the next branch.
        if (StatementGuaranteesReturnValue(statement))
            returns = true;
        else if (statement.Is<ReturnStatementSyntax>() || statement.Is<GotoStatementSyntax>())
            returns = false;
    }
    return returns;
}

// True only when every way through the statement ends in Return with a value. While and For never
// count, because their body may run zero times.
bool StatementGuaranteesReturnValue(const StatementSyntax& statement) {
    switch (statement.Kind()) {
    case eSyntaxKind::ReturnStatementSyntax:
        return static_cast<const ReturnStatementSyntax&>(statement).Expression() != nullptr;
    case eSyntaxKind::IfStatementSyntax: {
        const auto& s = static_cast<const IfStatementSyntax&>(statement);
        // Without an Else some path falls through, so the If cannot guarantee a value whatever its
        // branches hold.
        if (!s.ElseBlock() || !BlockAlwaysReturnsValue(s.ThenBlock()->Statements())) return false;
        for (const auto& clause : *s.ElseIfClauses())
            if (!BlockAlwaysReturnsValue(clause->Body()->Statements())) return false;
        return BlockAlwaysReturnsValue(s.ElseBlock()->Statements());
    }
    case eSyntaxKind::RepeatStatementSyntax:
        // A Repeat body always runs at least once before Until is tested, so the body alone
        // decides.
        return BlockAlwaysReturnsValue(static_cast<const RepeatStatementSyntax&>(statement).Body()->Statements());
    case eSyntaxKind::DoLoopStatementSyntax: {
        const auto& s = static_cast<const DoLoopStatementSyntax&>(statement);
        // With the condition at the top the body may never run. Any other placement runs it at
        // least once.
        return s.ConditionPlacement() != eDoLoopConditionPlacement::Top &&
               BlockAlwaysReturnsValue(s.Body()->Statements());
    }
    case eSyntaxKind::SelectStatementSyntax: {
        const auto& s = static_cast<const SelectStatementSyntax&>(statement);
        // Without Case Else a value that matches no Case skips every body.
        if (!s.DefaultCase()) return false;
        for (const auto& clause : *s.Cases())
            if (!BlockAlwaysReturnsValue(clause->Body()->Statements())) return false;
        return BlockAlwaysReturnsValue(s.DefaultCase()->Statements());
    }
    default: return false;
    }
}

// ---- The state of one analysis ----

class State {
public:
    // Known type names start with the five scalar names and the built-in record types.
    // CollectEnums and CollectTypes add the program's own names before any type clause is
    // validated.
    State() {
        for (const char* name : {"Boolean", "Double", "Float", "Integer", "String"})
            m_knownTypeNames.insert(QString::fromLatin1(name));
        for (const TypeSymbol& type : BuiltInRecordTypes()) m_knownTypeNames.insert(type.Name);
    }

    SemanticModel Run(const ProgramPtr& program) {
        const StatementList& statements = program->Statements();
        // Enums come first, because CollectTypes rejects a type named like an enum and
        // GetDeclaredType asks m_enums whether a clause names an enum.
        CollectEnums(statements);
        CollectTypes(statements);
        // Routine signatures are recorded before any body is analysed, so a call to a routine
        // declared later in the file is still checked against its parameters.
        CollectRoutines(statements);
        Scope root(nullptr);
        // The statement walk throws on the first error, so the symbol collection below runs only
        // on a program that passed.
        AnalyzeStatements(statements, root, eRoutineContext::TopLevel, true);
        // Globals are built first, because routine parameters and locals are rejected when they
        // mask a global name.
        SymbolList<DeclaredSymbol> globals = CollectGlobalSymbols(statements);
        SymbolList<RoutineSymbol> routines = CollectRoutineSymbols(statements, *globals);
        return SemanticModel{program, globals, routines, CollectTypeSymbols(statements),
                             CollectEnumSymbols(statements)};
    }

private:
    // ---- Declared types ----

    TypeInfo GetDeclaredType(const TypeClauseSyntax* clause) const {
        // The callback answers whether a type name is one of this program's enums.
        return Compiler::GetDeclaredType(clause, [this](const QString& name) { return m_enums.Contains(name); });
    }
    TypeInfo GetDeclaredType(const QString& name, const TypeClauseSyntax* clause) const {
        return Compiler::GetDeclaredType(name, clause, [this](const QString& n) { return m_enums.Contains(n); });
    }

    void ValidateTypeClause(const TypeClauseSyntax* clause) const {
        // A missing clause passes here. A present one must name a scalar, a built-in record, or
        // one of the program's enums or types.
        if (clause && !m_knownTypeNames.count(clause->Name()))
            FailAt(*clause, QStringLiteral("unknown type ") + Quoted(clause->Name()));
    }

    // A suffix and an As clause must agree. Dim n% As String fails (Integer against String), while
    // Dim n% As Integer and Dim n As String pass.
    void ValidateDeclaredType(const QString& name, const TypeClauseSyntax* clause, const Location& at) const {
        ValidateTypeClause(clause);
        if (!clause) return;
        const eSemanticType suffix = SuffixType(name);
        if (suffix != T::Unknown && suffix != GetDeclaredType(clause).Type)
            Fail(at, QStringLiteral("identifier ") + Quoted(name) +
                         QStringLiteral(" uses a type suffix that conflicts with 'As ") + clause->Name() +
                         QLatin1Char('\''));
    }

    // A literal 64-bit integer, or a literal whole number within the 64-bit range.
    static bool TryGetIntegerLiteral(const ExpressionSyntax& expression, std::int64_t& value) {
        // Cleared first, so a caller that ignores the result still reads 0.
        value = 0;
        const auto* literal = expression.As<LiteralExpressionSyntax>();
        if (!literal) return false;
        // Whole numbers may arrive as qint64 or as double, depending on how the literal was read.
        if (const auto* integer = std::get_if<qint64>(&literal->Value())) {
            value = *integer;
            return true;
        }
        if (const auto* number = std::get_if<double>(&literal->Value())) {
            constexpr double limit = 9223372036854775808.0;  // 2^63
            const double x = *number;
            // NaN fails both comparisons, so it is rejected together with infinities and anything
            // beyond ±2^63. A fractional value such as 2.5 fails the trunc test.
            if (!(x >= -limit && x <= limit) || x != std::trunc(x)) return false;
            // 2^63 itself is one past the int64 maximum, so it clamps to 9223372036854775807.
            // -2^63 and every smaller whole number convert exactly; 3.0 gives 3.
            value = x >= limit ? std::numeric_limits<std::int64_t>::max() : std::int64_t(x);
            return true;
        }
        return false;
    }

    static eSemanticType LiteralType(const LiteralExpressionSyntax& literal) { return GetLiteralType(literal.Value()); }

    // ---- Enums, types and routines ----

    void CollectEnums(const StatementList& statements) {
        // The first pass registers every enum name and rejects duplicates. The second pass checks
        // members once all names are known.
        for (const StatementPtr& statement : *statements) {
            const auto* declaration = statement->As<EnumDeclarationStatementSyntax>();
            if (!declaration) continue;
            ValidateName(declaration->Name(), LocationOf(*declaration));
            if (!m_enums.TryAdd(declaration->Name(), declaration))
                FailAt(*declaration, QStringLiteral("duplicate enum ") + Quoted(declaration->Name()));
            // Makes the enum name valid in As clauses.
            m_knownTypeNames.insert(declaration->Name());
        }
        // Member names must be distinct within each enum. Any explicit value must be an integer
        // literal; implicit values are computed later by CollectEnumSymbols.
        for (const auto& [name, declaration] : m_enums.Entries()) {
            NameSetMap seen;
            for (const auto& member : *declaration->Members()) {
                if (!seen.insert(member->Name()).second)
                    FailAt(*member, QStringLiteral("duplicate member ") + Quoted(member->Name()) +
                                        QStringLiteral(" in enum ") + Quoted(declaration->Name()));
                std::int64_t value = 0;
                if (member->Value() && !TryGetIntegerLiteral(*member->Value(), value))
                    FailAt(*member, QStringLiteral("enum member ") + Quoted(member->Name()) +
                                        QStringLiteral(" must have an integer literal value"));
            }
        }
    }

    void CollectTypes(const StatementList& statements) {
        for (const StatementPtr& statement : *statements) {
            const auto* declaration = statement->As<TypeDeclarationStatementSyntax>();
            if (!declaration) continue;
            const QString& name = declaration->Name();
            ValidateName(name, LocationOf(*declaration));
            // The clash with a built-in record is tested before the enum and duplicate tests, so
            // that message wins when several apply.
            if (FindBuiltInRecordType(name)) FailAt(*declaration, Quoted(name) + QStringLiteral(" is a built-in type"));
            // Relies on CollectEnums having run: enum and record names share one namespace.
            if (m_enums.Contains(name))
                FailAt(*declaration, Quoted(name) + QStringLiteral(" is already defined as an enum"));
            if (!m_userTypes.TryAdd(name, declaration))
                FailAt(*declaration, QStringLiteral("duplicate type ") + Quoted(name));
            // Registered before any field is checked, so a field may use a type declared further
            // down the file.
            m_knownTypeNames.insert(name);
        }
        // The second pass checks every field's suffix against its clause, the uniqueness of field
        // names, and the dimensions.
        for (const auto& [name, declaration] : m_userTypes.Entries()) {
            NameSetMap seen;
            for (const auto& field : *declaration->Fields()) {
                ValidateDeclaredType(field->Name(), field->TypeClause().get(), LocationOf(*field));
                if (!seen.insert(field->Name()).second)
                    FailAt(*field, QStringLiteral("duplicate field ") + Quoted(field->Name()) +
                                       QStringLiteral(" in type ") + Quoted(declaration->Name()));
                // Each dimension must be a literal whole number above zero. (10) passes; (0), (-1)
                // and (n) fail. A runtime-managed array has no dimensions and skips this loop.
                for (const ExpressionPtr& dimension : *field->Dimensions()) {
                    std::int64_t size = 0;
                    if (!TryGetIntegerLiteral(*dimension, size) || size <= 0)
                        FailAt(*field, QStringLiteral("field ") + Quoted(field->Name()) + QStringLiteral(" in type ") +
                                           Quoted(declaration->Name()) +
                                           QStringLiteral(" requires positive integer literal dimensions"));
                }
            }
        }
    }

    // Only top-level statements are searched. A routine declared in a nested block is rejected
    // later by AnalyzeStatement.
    void CollectRoutines(const StatementList& statements) {
        for (const StatementPtr& statement : *statements) {
            if (const auto* function = statement->As<FunctionDeclarationStatementSyntax>())
                DeclareRoutine(*function, function->Name(), function->Parameters(), eRoutineKind::Function);
            else if (const auto* sub = statement->As<SubDeclarationStatementSyntax>())
                DeclareRoutine(*sub, sub->Name(), sub->Parameters(), eRoutineKind::Sub);
        }
    }

    // Functions and Subs share one table, so a Sub and a Function with the same name collide.
    // Parameter type clauses are validated only when the body is analysed.
    void DeclareRoutine(const StatementSyntax& statement, const QString& name,
                        const SyntaxList<ParameterSyntax>& parameters, eRoutineKind kind) {
        ValidateName(name, LocationOf(statement));
        RoutineSignature signature{{}, kind};
        for (const auto& parameter : *parameters) {
            const TypeInfo type = GetDeclaredType(parameter->Name(), parameter->TypeClause().get());
            signature.Parameters.push_back(ParameterSignature{type.Type, type.Name, parameter->ArrayRank()});
        }
        if (!m_routines.TryAdd(name, std::move(signature)))
            FailAt(statement, QStringLiteral("duplicate routine ") + Quoted(name));
    }

    static void ValidateName(const QString& name, const Location& at) {
        SemanticAnalyzer::ValidateDefinitionName(name, at.FileName, at.LineNumber, at.ColumnNumber);
    }

    // ---- Fields ----

    FieldSymbol MakeFieldSymbol(const VariableDeclaratorSyntax& field) const {
        // CollectTypes has already checked this field, so its dimensions are known to be positive
        // literals.
        const TypeInfo type = GetDeclaredType(field.Name(), field.TypeClause().get());
        // An explicit array with no dimensions, such as Field() As Integer, is sized by the
        // runtime. It is recorded as rank 1 with a single dimension of 0.
        const bool runtimeManaged = field.IsExplicitArray() && field.Dimensions()->empty();
        std::vector<std::int64_t> dimensions;
        if (runtimeManaged) {
            dimensions.push_back(0);
        } else {
            for (const ExpressionPtr& dimension : *field.Dimensions()) {
                std::int64_t size = 0;
                // The result is not tested, because CollectTypes already failed on any dimension
                // that is not a positive integer literal.
                TryGetIntegerLiteral(*dimension, size);
                dimensions.push_back(size);
            }
        }
        // The rank is the number of recorded dimensions, so a runtime-managed field has rank 1.
        const auto rank = std::int32_t(dimensions.size());
        return FieldSymbol{field.Name(),
                           type.Type,
                           field.FileName(),
                           field.LineNumber(),
                           field.ColumnNumber(),
                           type.Name,
                           rank,
                           std::make_shared<const std::vector<std::int64_t>>(std::move(dimensions)),
                           runtimeManaged};
    }

    // What a member access needs of a field, without building the field's symbol.
    struct FieldFacts {
        TypeInfo Type;
        std::int32_t ArrayRank = 0;
    };
    // Program types are searched first, then built-in records. CollectTypes forbids user types
    // named like built-ins, so the order never hides a field.
    FieldFacts GetField(const QString& typeName, const QString& fieldName, const Location& at) const {
        if (const auto* declaration = m_userTypes.Find(typeName))
            for (const auto& field : *(*declaration)->Fields())
                if (NamesEqual(field->Name(), fieldName)) {
                    const bool runtimeManaged = field->IsExplicitArray() && field->Dimensions()->empty();
                    // The rank follows the same rule as MakeFieldSymbol, so analysis and the model
                    // agree on field ranks.
                    return {GetDeclaredType(field->Name(), field->TypeClause().get()),
                            runtimeManaged ? 1 : std::int32_t(field->Dimensions()->size())};
                }
        if (const TypeSymbol* builtIn = FindBuiltInRecordType(typeName))
            for (const FieldSymbol& field : *builtIn->Fields)
                if (NamesEqual(field.Name, fieldName))
                    return {{field.Type, field.UserDefinedTypeName}, field.ArrayRank};
        // Fail never returns, so no value is needed after it.
        Fail(at, QStringLiteral("type ") + Quoted(typeName) + QStringLiteral(" has no field ") + Quoted(fieldName));
    }

    // ---- Declarations of a statement list ----

    void CollectDeclaredSymbols(const StatementList& statements, Scope& scope) const {
        // Only the list's direct statements are handled. A Const or Dim in a nested block is
        // declared when AnalyzeBlock reaches that block. Declaring before any statement is checked
        // lets a name be used above its Dim in the same list.
        for (const StatementPtr& statement : *statements) {
            if (const auto* constants = statement->As<ConstStatementSyntax>()) {
                for (const auto& declarator : *constants->Constants())
                    scope.Declare(declarator->Name(), eSymbolKind::Constant, ConstantType(*declarator),
                                  LocationOf(*declarator), 0);
            } else if (const auto* variables = statement->As<DimStatementSyntax>()) {
                for (const auto& declarator : *variables->Variables())
                    scope.Declare(declarator->Name(), eSymbolKind::Variable,
                                  GetDeclaredType(declarator->Name(), declarator->TypeClause().get()),
                                  LocationOf(*declarator), DimRank(*declarator));
            }
        }
    }

    // An As clause wins, then the suffix, then the type of the value. Const N = 5 takes its type
    // from the literal; Const N$ = 5 is String by suffix.
    TypeInfo ConstantType(const ConstantDeclaratorSyntax& declarator) const {
        TypeInfo type = declarator.TypeClause() ? GetDeclaredType(declarator.TypeClause().get())
                                                : TypeInfo{SuffixType(declarator.Name()), std::nullopt};
        if (type.Type == T::Unknown) type = GetInferredExpressionType(*declarator.Value());
        return type;
    }

    // Dim a gives 0, Dim a(3, 4) gives 2, and Dim a() gives 1: an explicit array with no
    // dimensions still has one.
    static std::int32_t DimRank(const VariableDeclaratorSyntax& declarator) {
        const auto rank = std::int32_t(declarator.Dimensions()->size());
        return declarator.IsExplicitArray() && rank < 1 ? 1 : rank;
    }

    // Every assignment to an undeclared plain name, anywhere in the list and its nested
    // blocks (not routine bodies), declares that name once in the scope passed.
    void CollectImplicitDeclarations(const StatementList& statements, Scope& scope) const {
        // Recursing with the same scope puts a name first assigned inside an If or loop at program
        // or routine level, so it stays visible after that block.
        for (const StatementPtr& statement : *statements) {
            if (const auto* target = AssignedIdentifier(*statement)) {
                DeclareImplicit(target->Name(), scope);
            } else if (const auto* loop = statement->As<ForStatementSyntax>()) {
                // The loop variable is also declared here. This makes it a variable of the
                // enclosing body, not only of the loop scope that AnalyzeForStatement creates.
                DeclareImplicit(loop->Variable()->Name(), scope);
            }
            ForEachNestedList(*statement,
                              [&](const StatementList& nested) { CollectImplicitDeclarations(nested, scope); });
        }
    }

    // The type comes from the suffix alone. Add keeps any existing entry, and
    // ShouldDeclareImplicit has already excluded names that resolve.
    void DeclareImplicit(const QString& name, Scope& scope) const {
        if (ShouldDeclareImplicit(name, scope))
            scope.Add(name, Symbol{eSymbolKind::Variable, SuffixType(name), std::nullopt, 0});
    }

    bool ShouldDeclareImplicit(const QString& name, const Scope& scope) const {
        ScopeLookupName lookup(name);
        // A name, or a suffixed variant of it, already visible at any enclosing level is not
        // redeclared. So assigning a global inside a Sub writes the global. Routine and enum
        // names, runtime constants and Null are left out as well, so the checks below can reject
        // them.
        return !scope.TryResolve(lookup) && !m_routines.Contains(lookup.Exact()) && !m_enums.Contains(lookup.Exact()) &&
               !RuntimeConstants::Names().Contains(lookup.Exact()) && !IsNull(name);
    }

    // ---- Statements ----

    // The statements of the program or of a routine body: their implicit declarations, nested
    // blocks' included, go into this scope before any statement is analysed.
    void AnalyzeStatements(const StatementList& statements, Scope& scope, eRoutineContext context, bool topLevel) {
        // Explicit declarations are collected before implicit ones, so an assignment to a Dim name
        // does not add a second, suffix-typed entry.
        CollectDeclaredSymbols(statements, scope);
        CollectImplicitDeclarations(statements, scope);
        for (const StatementPtr& statement : *statements) AnalyzeStatement(*statement, scope, context, topLevel);
    }
    // A nested block: every name it assigns resolves already, through the scope of the
    // enclosing program or routine body, so it declares only its own Const and Dim.
    void AnalyzeNestedStatements(const StatementList& statements, Scope& scope, eRoutineContext context) {
        // No implicit pass here: CollectImplicitDeclarations has already placed this block's
        // assigned names in the program or routine scope.
        CollectDeclaredSymbols(statements, scope);
        for (const StatementPtr& statement : *statements) AnalyzeStatement(*statement, scope, context, false);
    }

    // Each block gets its own level, so a Dim inside an If is gone once the If ends.
    void AnalyzeBlock(const StatementList& statements, const Scope& parent, eRoutineContext context) {
        Scope child(&parent);
        AnalyzeNestedStatements(statements, child, context);
    }

    void AnalyzeStatement(const StatementSyntax& statement, Scope& scope, eRoutineContext context, bool topLevel) {
        switch (statement.Kind()) {
        case eSyntaxKind::ExpressionStatementSyntax:
            AnalyzeStatementExpression(*static_cast<const ExpressionStatementSyntax&>(statement).Expression(), scope);
            break;
        case eSyntaxKind::AssignmentStatementSyntax:
            AnalyzeAssignmentStatement(static_cast<const AssignmentStatementSyntax&>(statement), scope);
            break;
        case eSyntaxKind::LabelStatementSyntax:
        // Labels and Goto targets are not resolved in this analysis.
        case eSyntaxKind::GotoStatementSyntax: break;
        case eSyntaxKind::ConstStatementSyntax:
            for (const auto& declarator : *static_cast<const ConstStatementSyntax&>(statement).Constants()) {
                // The name was declared earlier by CollectDeclaredSymbols. Here only its
                // suffix-against-clause rule and its value expression are checked.
                ValidateDeclaredType(declarator->Name(), declarator->TypeClause().get(), LocationOf(*declarator));
                AnalyzeExpression(*declarator->Value(), scope);
            }
            break;
        case eSyntaxKind::DimStatementSyntax:
            for (const auto& declarator : *static_cast<const DimStatementSyntax&>(statement).Variables()) {
                ValidateDeclaredType(declarator->Name(), declarator->TypeClause().get(), LocationOf(*declarator));
                // Dim dimensions may be any expression, unlike record field dimensions, which must
                // be literals.
                for (const ExpressionPtr& dimension : *declarator->Dimensions()) AnalyzeExpression(*dimension, scope);
            }
            break;
        case eSyntaxKind::IfStatementSyntax: {
            const auto& s = static_cast<const IfStatementSyntax&>(statement);
            AnalyzeExpression(*s.Condition(), scope);
            AnalyzeBlock(s.ThenBlock()->Statements(), scope, context);
            for (const auto& clause : *s.ElseIfClauses()) {
                AnalyzeExpression(*clause->Condition(), scope);
                AnalyzeBlock(clause->Body()->Statements(), scope, context);
            }
            if (s.ElseBlock()) AnalyzeBlock(s.ElseBlock()->Statements(), scope, context);
            break;
        }
        case eSyntaxKind::WhileStatementSyntax: {
            const auto& s = static_cast<const WhileStatementSyntax&>(statement);
            AnalyzeExpression(*s.Condition(), scope);
            AnalyzeBlock(s.Statements(), scope, context);
            break;
        }
        case eSyntaxKind::ForStatementSyntax:
            AnalyzeForStatement(static_cast<const ForStatementSyntax&>(statement), scope, context);
            break;
        case eSyntaxKind::RepeatStatementSyntax: {
            const auto& s = static_cast<const RepeatStatementSyntax&>(statement);
            // The body is analysed before Until, in its own scope, so a Dim inside the body is not
            // visible to the Until condition.
            AnalyzeBlock(s.Body()->Statements(), scope, context);
            AnalyzeExpression(*s.UntilCondition(), scope);
            break;
        }
        case eSyntaxKind::DoLoopStatementSyntax: {
            const auto& s = static_cast<const DoLoopStatementSyntax&>(statement);
            // A Do loop may have no condition at all.
            if (s.Condition()) AnalyzeExpression(*s.Condition(), scope);
            AnalyzeBlock(s.Body()->Statements(), scope, context);
            break;
        }
        case eSyntaxKind::SelectStatementSyntax: {
            const auto& s = static_cast<const SelectStatementSyntax&>(statement);
            AnalyzeExpression(*s.Expression(), scope);
            for (const auto& clause : *s.Cases()) {
                for (const auto& item : *clause->Items()) AnalyzeCaseItem(*item, scope);
                AnalyzeBlock(clause->Body()->Statements(), scope, context);
            }
            if (s.DefaultCase()) AnalyzeBlock(s.DefaultCase()->Statements(), scope, context);
            break;
        }
        case eSyntaxKind::TypeDeclarationStatementSyntax:
            // topLevel is true only for the program's own statement list. Nested lists pass false,
            // so any Type, Enum or routine declaration inside them fails.
            if (!topLevel) FailAt(statement, QStringLiteral("type declarations are only allowed at top level"));
            break;
        case eSyntaxKind::EnumDeclarationStatementSyntax:
            if (!topLevel) FailAt(statement, QStringLiteral("enum declarations are only allowed at top level"));
            break;
        case eSyntaxKind::FunctionDeclarationStatementSyntax: {
            if (!topLevel) FailAt(statement, QStringLiteral("routine declarations are only allowed at top level"));
            const auto& s = static_cast<const FunctionDeclarationStatementSyntax&>(statement);
            ValidateDeclaredType(s.Name(), s.ReturnType().get(), LocationOf(s));
            const TypeInfo returnType = GetDeclaredType(s.Name(), s.ReturnType().get());
            // The body is analysed first, so errors inside it are reported before the
            // missing-return error.
            AnalyzeRoutine(*s.Parameters(), *s.Body(), scope, eRoutineContext::Function, returnType, LocationOf(s));
            if (!BlockAlwaysReturnsValue(s.Body()->Statements()))
                FailAt(s, QStringLiteral("function ") + Quoted(s.Name()) +
                              QStringLiteral(" must return a value on all paths"));
            break;
        }
        case eSyntaxKind::SubDeclarationStatementSyntax: {
            if (!topLevel) FailAt(statement, QStringLiteral("routine declarations are only allowed at top level"));
            const auto& s = static_cast<const SubDeclarationStatementSyntax&>(statement);
            // The empty location is never read: HasResultVariable is false for a Sub, so the only
            // use of it in AnalyzeRoutine is skipped.
            AnalyzeRoutine(*s.Parameters(), *s.Body(), scope, eRoutineContext::Sub, TypeInfo{}, Location{});
            break;
        }
        case eSyntaxKind::ReturnStatementSyntax:
            AnalyzeReturnStatement(static_cast<const ReturnStatementSyntax&>(statement), scope, context);
            break;
        default: Unsupported("statement", statement);
        }
    }

    void AnalyzeRoutine(const std::vector<SyntaxPtr<ParameterSyntax>>& parameters, const BlockSyntax& body,
                        const Scope& scope, eRoutineContext context, const TypeInfo& returnType, const Location& at) {
        // The routine scope's parent is the top-level scope, so every global (including those
        // declared after the routine in the file) resolves in the body.
        Scope routineScope(&scope);
        for (const auto& parameter : parameters) {
            const Location where = LocationOf(*parameter);
            ValidateDeclaredType(parameter->Name(), parameter->TypeClause().get(), where);
            // Parameters are declared before Result, so a parameter named Result makes the Result
            // check below fail as a duplicate.
            routineScope.Declare(parameter->Name(), eSymbolKind::Parameter,
                                 GetDeclaredType(parameter->Name(), parameter->TypeClause().get()), where,
                                 parameter->ArrayRank());
        }
        if (HasResultVariable(context, returnType)) {
            const QString result = ResultVariableName();
            // Checks the reserved-name rule for the Result variable as well.
            ValidateName(result, at);
            if (routineScope.HasHere(result))
                Fail(at, QStringLiteral("duplicate symbol ") + Quoted(result) + QStringLiteral(" in the same scope"));
            // Added without Declare because the duplicate test has just been done with this
            // error's own location.
            routineScope.Add(result, Symbol{eSymbolKind::Variable, returnType.Type, returnType.Name, 0});
        }
        // topLevel is false, so Type, Enum and routine declarations inside a body fail.
        AnalyzeStatements(body.Statements(), routineScope, context, false);
    }

    static bool HasResultVariable(eRoutineContext context, const TypeInfo& returnType) {
        return ZavikBasic::Compiler::HasResultVariable(context == eRoutineContext::Function, returnType.Type);
    }

    // Start, end and step are analysed in the outer scope, before the loop variable's entry exists
    // in the loop scope.
    void AnalyzeForStatement(const ForStatementSyntax& loop, const Scope& scope, eRoutineContext context) {
        AnalyzeExpression(*loop.StartValue(), scope);
        AnalyzeExpression(*loop.EndValue(), scope);
        if (loop.StepValue()) AnalyzeExpression(*loop.StepValue(), scope);
        Scope loopScope(&scope);
        const IdentifierExpressionSyntax& variable = *loop.Variable();
        ValidateName(variable.Name(), LocationOf(variable));
        // Inside the body the variable resolves to this suffix-typed entry first, whatever an
        // outer Dim declared for the same name.
        loopScope.Add(variable.Name(), Symbol{eSymbolKind::Variable, SuffixType(variable.Name()), std::nullopt, 0});
        AnalyzeNestedStatements(loop.Body()->Statements(), loopScope, context);
    }

    void AnalyzeAssignmentStatement(const AssignmentStatementSyntax& assignment, const Scope& scope) {
        const ExpressionSyntax& target = *assignment.Target();
        if (const auto* identifier = target.As<IdentifierExpressionSyntax>()) {
            const QString& name = identifier->Name();
            // Implicit declarations were made beforehand, so an assigned plain name normally
            // resolves. A null symbol here means a name excluded from implicit declaration.
            const Symbol* symbol = scope.TryResolve(name);
            if (symbol && symbol->Kind == eSymbolKind::Constant)
                FailAt(target, QStringLiteral("cannot assign to constant ") + Quoted(name));
            // The runtime's constants and Null are values of the C program, never variables.
            if (!symbol && RuntimeConstants::Names().Contains(name))
                FailAt(target, QStringLiteral("cannot assign to runtime constant ") + Quoted(name));
            if (!symbol && IsNull(name)) FailAt(target, QStringLiteral("cannot assign to ") + Quoted(name));
        }
        // The target is analysed like any expression, which catches routine names, enum names and
        // bad member or index targets on the left side.
        AnalyzeExpression(target, scope);
        AnalyzeExpression(*assignment.Value(), scope);
    }

    void AnalyzeReturnStatement(const ReturnStatementSyntax& statement, const Scope& scope, eRoutineContext context) {
        // Return at program level fails. In a Function it needs a value; in a Sub it must have
        // none.
        if (context == eRoutineContext::TopLevel)
            FailAt(statement, QStringLiteral("'Return' is only valid inside a Function or Sub"));
        if (context == eRoutineContext::Function && !statement.Expression())
            FailAt(statement, QStringLiteral("'Function' must return a value"));
        if (context == eRoutineContext::Sub && statement.Expression())
            FailAt(statement, QStringLiteral("'Sub' cannot return a value"));
        if (statement.Expression()) AnalyzeExpression(*statement.Expression(), scope);
    }

    void AnalyzeCaseItem(const CaseItemSyntax& item, const Scope& scope) {
        if (const auto* value = item.As<CaseValueSyntax>()) {
            AnalyzeExpression(*value->Value(), scope);
        } else if (const auto* range = item.As<CaseRangeSyntax>()) {
            AnalyzeExpression(*range->Start(), scope);
            AnalyzeExpression(*range->End(), scope);
        } else {
            Unsupported("case item", item);
        }
    }

    // Only here is isStatement true, which lets a Sub or a system function with a Void result be
    // called.
    void AnalyzeStatementExpression(const ExpressionSyntax& expression, const Scope& scope) {
        if (const auto* invocation = expression.As<InvocationExpressionSyntax>())
            AnalyzeInvocationExpression(*invocation, scope, true);
        else if (const auto* call = expression.As<SystemFunctionCallExpressionSyntax>())
            AnalyzeSystemFunctionCall(*call, scope, true);
        else
            AnalyzeExpression(expression, scope);
    }

    // ---- Expressions ----

    void AnalyzeExpression(const ExpressionSyntax& expression, const Scope& scope) {
        switch (expression.Kind()) {
        case eSyntaxKind::LiteralExpressionSyntax: break;
        // A system function named without a call is always an error in a value position.
        case eSyntaxKind::SystemFunctionReferenceExpressionSyntax: ThrowInvocableReferenceValueError(expression); break;
        case eSyntaxKind::NewExpressionSyntax: {
            const auto& creation = static_cast<const NewExpressionSyntax&>(expression);
            // Only program-declared types may be created with New; built-in record names fail
            // here.
            if (!m_userTypes.Contains(creation.TypeName()))
                FailAt(creation, QStringLiteral("unknown type ") + Quoted(creation.TypeName()));
            break;
        }
        case eSyntaxKind::IdentifierExpressionSyntax:
            AnalyzeIdentifier(static_cast<const IdentifierExpressionSyntax&>(expression), scope);
            break;
        case eSyntaxKind::ParenthesizedExpressionSyntax:
            AnalyzeExpression(*static_cast<const ParenthesizedExpressionSyntax&>(expression).Expression(), scope);
            break;
        case eSyntaxKind::MemberAccessExpressionSyntax:
            AnalyzeMemberAccess(static_cast<const MemberAccessExpressionSyntax&>(expression), scope);
            break;
        case eSyntaxKind::IndexExpressionSyntax: {
            const auto& index = static_cast<const IndexExpressionSyntax&>(expression);
            AnalyzeExpression(*index.Target(), scope);
            // Indices are analysed before the rank check, so errors inside an index are reported
            // first.
            for (const ExpressionPtr& i : *index.Indices()) AnalyzeExpression(*i, scope);
            ValidateIndexExpression(index, scope);
            break;
        }
        case eSyntaxKind::InvocationExpressionSyntax:
            AnalyzeInvocationExpression(static_cast<const InvocationExpressionSyntax&>(expression), scope, false);
            break;
        case eSyntaxKind::SystemFunctionCallExpressionSyntax:
            AnalyzeSystemFunctionCall(static_cast<const SystemFunctionCallExpressionSyntax&>(expression), scope, false);
            break;
        case eSyntaxKind::UnaryExpressionSyntax:
            AnalyzeExpression(*static_cast<const UnaryExpressionSyntax&>(expression).Operand(), scope);
            break;
        case eSyntaxKind::BinaryExpressionSyntax: {
            const auto& binary = static_cast<const BinaryExpressionSyntax&>(expression);
            // Routine and system-function operands of a comparison get their own message. This
            // test runs before AnalyzeExpression, which would otherwise raise the general "without
            // invoking it" error first.
            if (IsComparison(binary.Operator())) {
                ValidateInvocableReferenceInComparison(*binary.Left());
                ValidateInvocableReferenceInComparison(*binary.Right());
            }
            AnalyzeExpression(*binary.Left(), scope);
            AnalyzeExpression(*binary.Right(), scope);
            break;
        }
        default: Unsupported("expression", expression);
        }
    }

    void AnalyzeIdentifier(const IdentifierExpressionSyntax& identifier, const Scope& scope) const {
        const QString& name = identifier.Name();
        ScopeLookupName lookup(name);
        // A routine name is tested first, so it fails even where a scope symbol has the same exact
        // name.
        if (m_routines.Contains(lookup.Exact())) ThrowRoutineReferenceValueError(identifier);
        // Resolving through the scope chain includes suffix variants, so x finds a declared x%.
        if (scope.TryResolve(lookup)) return;
        if (m_enums.Contains(lookup.Exact()))
            FailAt(identifier, QStringLiteral("cannot use enum type ") + Quoted(name) +
                                   QStringLiteral(" as a value; use '") + name + QStringLiteral(".MemberName'"));
        // Runtime constants and Null are values of the generated C program, so they pass without
        // any declaration.
        if (RuntimeConstants::Names().Contains(lookup.Exact()) || IsNull(name)) return;
        FailAt(identifier, QStringLiteral("undefined variable ") + Quoted(name));
    }

    // A routine or system function named where a value is expected.
    void ThrowInvocableReferenceValueError(const ExpressionSyntax& expression) const {
        // An identifier fails only when it names a routine. A system function reference always
        // fails.
        if (const auto* identifier = expression.As<IdentifierExpressionSyntax>()) {
            if (m_routines.Contains(identifier->Name())) ThrowRoutineReferenceValueError(*identifier);
        } else if (const auto* reference = expression.As<SystemFunctionReferenceExpressionSyntax>()) {
            FailAt(*reference, QStringLiteral("cannot use system function ") +
                                   Quoted(SystemFunctionFacts::GetDisplayName(reference->Function())) +
                                   QStringLiteral(" without invoking it"));
        }
    }

    [[noreturn]] static void ThrowRoutineReferenceValueError(const IdentifierExpressionSyntax& identifier) {
        FailAt(identifier, QStringLiteral("cannot use routine ") + Quoted(identifier.Name()) +
                               QStringLiteral(" without invoking it"));
    }

    void ValidateInvocableReferenceInComparison(const ExpressionSyntax& operand) const {
        // Parentheses are unwrapped, so ((F)) = 1 still gets the comparison message, reported at
        // the outer operand.
        const ExpressionSyntax* inner = &operand;
        while (const auto* parenthesized = inner->As<ParenthesizedExpressionSyntax>())
            inner = parenthesized->Expression().get();
        if (const auto* identifier = inner->As<IdentifierExpressionSyntax>()) {
            if (m_routines.Contains(identifier->Name()))
                FailAt(operand, QStringLiteral("cannot compare routine ") + Quoted(identifier->Name()) +
                                    QStringLiteral(" without invoking it"));
        } else if (const auto* reference = inner->As<SystemFunctionReferenceExpressionSyntax>()) {
            FailAt(operand, QStringLiteral("cannot compare system function ") +
                                Quoted(SystemFunctionFacts::GetDisplayName(reference->Function())) +
                                QStringLiteral(" without invoking it"));
        }
    }

    void AnalyzeMemberAccess(const MemberAccessExpressionSyntax& access, const Scope& scope) {
        const QString& member = access.MemberName();
        // Enum member access such as Color.Red is settled before the target is analysed, because
        // analysing Color alone would fail as "cannot use enum type".
        if (const auto* identifier = access.Target()->As<IdentifierExpressionSyntax>()) {
            if (const auto* declaration = m_enums.Find(identifier->Name())) {
                for (const auto& m : *(*declaration)->Members())
                    if (NamesEqual(m->Name(), member)) return;
                FailAt(access, QStringLiteral("enum ") + Quoted(identifier->Name()) +
                                   QStringLiteral(" has no member ") + Quoted(member));
            }
        }
        // The target is analysed first, so an undefined object name is reported before any field
        // question.
        AnalyzeExpression(*access.Target(), scope);
        const TypeInfo target = GetExpressionType(*access.Target(), scope);
        if (target.Type == T::UserDefined && target.Name) {
            // Called only for its error: GetField throws when the record has no such field.
            GetField(*target.Name, member, LocationOf(access));
        } else if (target.Type == T::Enum) {
            FailAt(access, QStringLiteral("cannot access members on an enum-typed variable; use the enum type name "
                                          "directly (e.g., '") +
                               target.Name.value_or(QStringLiteral("EnumType")) + QLatin1Char('.') + member +
                               QStringLiteral("')"));
        } else if (target.Type != T::Unknown) {
            FailAt(access,
                   QStringLiteral("cannot access member ") + Quoted(member) + QStringLiteral(" on non-object value"));
        }
    }

    void ValidateIndexExpression(const IndexExpressionSyntax& index, const Scope& scope) const {
        const std::int32_t rank = GetIndexableArrayRank(*index.Target(), scope);
        const auto count = std::int32_t(index.Indices()->size());
        // Fewer indices than the rank are allowed and give a sub-array. With rank 2, m(1) passes
        // and m(1, 2, 3) fails.
        if (rank > 0) {
            if (count > rank)
                FailAt(index, QStringLiteral("indexer provides ") + QString::number(count) +
                                  QStringLiteral(" dimension(s) for array rank ") + QString::number(rank));
            return;
        }
        // A non-array of known type cannot be indexed. An Unknown type is let through.
        if (GetExpressionType(*index.Target(), scope).Type != T::Unknown)
            FailAt(index, QStringLiteral("indexer requires an array reference"));
    }

    // ---- Calls ----

    void AnalyzeInvocationExpression(const InvocationExpressionSyntax& call, const Scope& scope, bool isStatement) {
        const ExpressionList& arguments = call.Arguments();
        // Arguments are analysed first, so their own errors come before any call-level error.
        for (const ExpressionPtr& argument : *arguments) AnalyzeExpression(*argument, scope);
        const ExpressionSyntax& target = *call.Target();
        if (const auto* reference = target.As<SystemFunctionReferenceExpressionSyntax>()) {
            CheckSystemFunctionCall(reference->Function(), *arguments, LocationOf(call), scope, isStatement);
            return;
        }
        if (const auto* identifier = target.As<IdentifierExpressionSyntax>()) {
            const QString& name = identifier->Name();
            // Cls is only a starting value that TryGetFunction overwrites on success.
            eSystemFunction function = eSystemFunction::Cls;
            // A system function name is checked before the program's routines, so a call by that
            // name is always treated as the system function.
            if (SystemFunctionFacts::TryGetFunction(name, function)) {
                CheckSystemFunctionCall(function, *arguments, LocationOf(call), scope, isStatement);
                return;
            }
            if (const RoutineSignature* signature = m_routines.Find(name)) {
                // The argument count must equal the parameter count exactly; there are no optional
                // parameters for program routines.
                if (arguments->size() != signature->Parameters.size())
                    FailAt(target, QStringLiteral("routine ") + Quoted(name) + QStringLiteral(" expects ") +
                                       QString::number(signature->Parameters.size()) + QStringLiteral(" argument(s)"));
                // A Sub produces no value, so it is accepted only as a whole statement.
                if (!isStatement && signature->Kind == eRoutineKind::Sub)
                    FailAt(target, QStringLiteral("cannot use Sub ") + Quoted(name) + QStringLiteral(" as a value"));
                for (std::size_t i = 0; i < arguments->size(); ++i)
                    ValidateRoutineArgument(*(*arguments)[i], signature->Parameters[i], scope);
                return;
            }
            ScopeLookupName lookup(name);
            // A resolvable variable or constant cannot be called.
            if (scope.TryResolve(lookup)) FailAt(target, QStringLiteral("cannot invoke non-routine ") + Quoted(name));
            // Routines are found by their exact name only, so a Function F# called as F would
            // become an external routine that no build can link.
            if (FindClassicSuffixVariant(lookup,
                                         [this](const HashedName& variant) { return m_routines.Contains(variant); }))
                FailAt(target, QStringLiteral("routine ") + Quoted(name) + QStringLiteral(" is not defined"));
            // Any other name is accepted unchecked as an external routine.
            return;  // an external routine
        }
        // The target is analysed before the generic error, so a more specific error inside it is
        // reported first.
        AnalyzeExpression(target, scope);
        FailAt(call, QStringLiteral("cannot invoke non-routine expression"));
    }

    void ValidateRoutineArgument(const ExpressionSyntax& argument, const ParameterSignature& parameter,
                                 const Scope& scope) const {
        // Counts what remains after indexing. With Dim m(3, 3), passing m gives 2 and passing m(0)
        // gives 1, so m(0) fits a rank-1 array parameter.
        const std::int32_t rank = GetIndexableArrayRank(argument, scope);
        if (parameter.ArrayRank > 0) {
            if (rank == 0)
                FailAt(argument, QStringLiteral("argument expects an array reference of rank ") +
                                     QString::number(parameter.ArrayRank));
            // Ranks must match exactly; passing a rank-2 array to a rank-1 parameter fails.
            if (rank != parameter.ArrayRank)
                FailAt(argument, QStringLiteral("argument array rank ") + QString::number(rank) +
                                     QStringLiteral(" does not match expected rank ") +
                                     QString::number(parameter.ArrayRank));
            const TypeInfo type = GetExpressionType(argument, scope);
            if (!AreCompatibleArgumentTypes(type, TypeInfo{parameter.Type, parameter.UserDefinedTypeName}))
                FailAt(argument,
                       QStringLiteral("argument array element type does not match expected parameter type '") +
                           GetDisplayTypeName(parameter.Type, parameter.UserDefinedTypeName) + QLatin1Char('\''));
        } else if (rank > 0) {
            // A fully indexed element has rank 0 and passes to a scalar parameter; a whole or
            // partly indexed array does not.
            FailAt(argument, QStringLiteral("cannot pass an array reference to a scalar parameter"));
        }
    }

    static bool AreCompatibleArgumentTypes(const TypeInfo& argument, const TypeInfo& parameter) {
        // An Unknown type on either side cannot be checked, so it is accepted.
        if (argument.Type == T::Unknown || parameter.Type == T::Unknown) return true;
        const auto integral = [](eSemanticType t) { return t == T::Enum ? T::Integer : t; };
        // Enum and Integer are interchangeable; other types must match exactly, so Double does not
        // widen to Integer.
        if (integral(argument.Type) != integral(parameter.Type)) return false;
        if (argument.Type == T::UserDefined) {
            // Two records match only when both carry a name and the names are equal. Two unnamed
            // ones also match.
            if (argument.Name.has_value() != parameter.Name.has_value()) return false;
            return !argument.Name || NamesEqual(*argument.Name, *parameter.Name);
        }
        return true;
    }

    static QString GetDisplayTypeName(eSemanticType type, const std::optional<QString>& typeName) {
        // Records and enums without a known name display as Object.
        if (type == T::Enum || type == T::UserDefined) return typeName.value_or(QStringLiteral("Object"));
        return SemanticTypeName(type);
    }

    void AnalyzeSystemFunctionCall(const SystemFunctionCallExpressionSyntax& call, const Scope& scope,
                                   bool isStatement) {
        for (const ExpressionPtr& argument : *call.Arguments()) AnalyzeExpression(*argument, scope);
        CheckSystemFunctionCall(call.Function(), *call.Arguments(), LocationOf(call), scope, isStatement);
    }

    // The checks of a system-function call whose arguments have been analysed already.
    void CheckSystemFunctionCall(eSystemFunction function, const std::vector<ExpressionPtr>& arguments,
                                 const Location& at, const Scope& scope, bool isStatement) const {
        // The name is spelled only for a message: most calls pass every check.
        const auto name = [function] { return SystemFunctionName(function); };
        const auto count = std::int32_t(arguments.size());
        // The actual count is passed in, and a mismatch reports the count SystemFunctionFacts
        // expects for this call.
        const std::int32_t expected = SystemFunctionFacts::GetExpectedArgumentCount(function, count);
        if (expected != count)
            Fail(at, QStringLiteral("system function ") + Quoted(name()) + QStringLiteral(" expects ") +
                         QString::number(expected) + QStringLiteral(" argument(s)"));
        if (!isStatement && SystemFunctionFacts::GetResultType(function) == T::Void)
            Fail(at, QStringLiteral("cannot use system function ") + Quoted(name()) + QStringLiteral(" as a value"));
        // Every signature with as many parameters as there are arguments is checked. So each array
        // parameter of each such signature must be satisfied.
        for (const SystemFunctionSignature& signature : *SystemFunctionFacts::GetSignatures(function)) {
            if (std::int32_t(signature.Parameters->size()) != count) continue;
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                const SystemFunctionParameter& parameter = signature.Parameters->at(i);
                if (parameter.ArrayRank > 0)
                    ValidateSystemFunctionArrayArgument(*arguments[i], at, scope, parameter.Type, parameter.ArrayRank,
                                                        function);
            }
        }

        // The special forms' own rules for their array or object argument.
        switch (function) {
        case eSystemFunction::Free:
            if (GetExpressionType(*arguments[0], scope).Type != T::UserDefined)
                Fail(at, QStringLiteral("system function 'Free' expects a user-defined object value"));
            // The argument must be a chain rooted at a plain name, such as a, a.b or a(1).b, not a
            // call or a New.
            if (!IsFreeTargetAssignable(*arguments[0]))
                Fail(at,
                     QStringLiteral("system function 'Free' requires a variable, field, or indexed object reference"));
            break;
        case eSystemFunction::ArrayLen: {
            const std::int32_t rank = GetArrayRank(*arguments[0], scope);
            if (rank == 0) Fail(at, QStringLiteral("system function 'ArrayLen' expects an array reference"));
            std::int64_t dimension = 0;
            // A literal dimension is 0-based and must lie below the rank. With rank 2, ArrayLen(a,
            // 1) passes and ArrayLen(a, 2) fails; a computed dimension is not checked.
            if (arguments.size() == 2 && TryGetIntegerLiteral(*arguments[1], dimension) &&
                (dimension < 0 || dimension >= rank))
                Fail(at, QStringLiteral("system function 'ArrayLen' dimension ") + QString::number(dimension) +
                             QStringLiteral(" is out of range for array rank ") + QString::number(rank));
            break;
        }
        case eSystemFunction::Resize: {
            const std::int32_t rank = GetArrayRank(*arguments[0], scope);
            if (rank == 0) Fail(at, QStringLiteral("system function 'Resize' expects an array reference"));
            if (rank != 1)
                Fail(at, QStringLiteral("system function 'Resize' currently supports only one-dimensional arrays"));
            // The target must be an array variable or field.
            if (!IsResizeTargetAssignable(*arguments[0], false))
                Fail(at, QStringLiteral("system function 'Resize' requires an array variable or field reference"));
            // Only an array parameter named directly is rejected; a field reached through a
            // parameter is not.
            if (IsResizeTargetParameter(*arguments[0], scope))
                Fail(at, QStringLiteral("system function 'Resize' cannot target an array parameter"));
            break;
        }
        case eSystemFunction::LoadImagePixels:
            // The second argument is the array that receives the pixels. Its rank and element type
            // come from the signature loop above.
            if (!IsResizeTargetAssignable(*arguments[1], false))
                Fail(at,
                     QStringLiteral("system function 'LoadImagePixels' requires an array variable or field reference"));
            if (IsResizeTargetParameter(*arguments[1], scope))
                Fail(at, QStringLiteral("system function 'LoadImagePixels' cannot target an array parameter"));
            break;
        default: break;
        }
    }

    void ValidateSystemFunctionArrayArgument(const ExpressionSyntax& argument, const Location& at, const Scope& scope,
                                             eSemanticType elementType, std::int32_t rank,
                                             eSystemFunction function) const {
        const auto name = [function] { return SystemFunctionName(function); };
        // The rank after any indexing must equal the parameter's rank. Only then is the element
        // type compared, with no record name on the parameter side.
        if (GetIndexableArrayRank(argument, scope) == rank) {
            if (!AreCompatibleArgumentTypes(GetExpressionType(argument, scope), TypeInfo{elementType, std::nullopt}))
                Fail(at, QStringLiteral("system function ") + Quoted(name()) +
                             QStringLiteral(" expects an array reference with element type '") +
                             GetDisplayTypeName(elementType, std::nullopt) + QLatin1Char('\''));
        } else {
            Fail(at, QStringLiteral("system function ") + Quoted(name()) +
                         QStringLiteral(" expects an array reference of rank ") + QString::number(rank));
        }
    }

    // ---- Targets of the special forms ----

    static bool IsFreeTargetAssignable(const ExpressionSyntax& expression) {
        // Walks down through fields, indices and parentheses, and accepts the chain only when it
        // ends at a plain name.
        switch (expression.Kind()) {
        case eSyntaxKind::IdentifierExpressionSyntax: return true;
        case eSyntaxKind::MemberAccessExpressionSyntax:
            return IsFreeTargetAssignable(*static_cast<const MemberAccessExpressionSyntax&>(expression).Target());
        case eSyntaxKind::IndexExpressionSyntax:
            return IsFreeTargetAssignable(*static_cast<const IndexExpressionSyntax&>(expression).Target());
        case eSyntaxKind::ParenthesizedExpressionSyntax:
            return IsFreeTargetAssignable(*static_cast<const ParenthesizedExpressionSyntax&>(expression).Expression());
        default: return false;
        }
    }

    // Indexing is allowed only beneath a member access. Resize(a(1).b) passes: the member access
    // sets insideMember, so the index on a is then allowed. Resize(a(1)) fails.
    static bool IsResizeTargetAssignable(const ExpressionSyntax& expression, bool insideMember) {
        switch (expression.Kind()) {
        case eSyntaxKind::IdentifierExpressionSyntax: return true;
        case eSyntaxKind::MemberAccessExpressionSyntax:
            return IsResizeTargetAssignable(*static_cast<const MemberAccessExpressionSyntax&>(expression).Target(),
                                            true);
        case eSyntaxKind::IndexExpressionSyntax:
            return insideMember && IsResizeTargetAssignable(
                                       *static_cast<const IndexExpressionSyntax&>(expression).Target(), insideMember);
        case eSyntaxKind::ParenthesizedExpressionSyntax:
            return IsResizeTargetAssignable(*static_cast<const ParenthesizedExpressionSyntax&>(expression).Expression(),
                                            insideMember);
        default: return false;
        }
    }

    static bool IsResizeTargetParameter(const ExpressionSyntax& expression, const Scope& scope) {
        // Only a plain or parenthesised name that resolves to a Parameter counts.
        if (const auto* identifier = expression.As<IdentifierExpressionSyntax>()) {
            const Symbol* symbol = scope.TryResolve(identifier->Name());
            return symbol && symbol->Kind == eSymbolKind::Parameter;
        }
        if (const auto* parenthesized = expression.As<ParenthesizedExpressionSyntax>())
            return IsResizeTargetParameter(*parenthesized->Expression(), scope);
        return false;
    }

    // ---- Array ranks ----

    std::int32_t GetIndexableArrayRank(const ExpressionSyntax& expression, const Scope& scope) const {
        // Each index removes one dimension, and the result is clamped at 0. With Dim m(3, 4): m
        // gives 2, m(1) gives 1, m(1, 2) gives 0, and m(1, 2, 3) also gives 0, since
        // ValidateIndexExpression reports the surplus.
        if (const auto* index = expression.As<IndexExpressionSyntax>()) {
            const std::int32_t rank =
                GetIndexableArrayRank(*index->Target(), scope) - std::int32_t(index->Indices()->size());
            return rank < 0 ? 0 : rank;
        }
        if (const auto* parenthesized = expression.As<ParenthesizedExpressionSyntax>())
            return GetIndexableArrayRank(*parenthesized->Expression(), scope);
        return GetArrayRank(expression, scope);
    }

    // Only names and fields carry a rank. Calls, literals and unresolved names give 0.
    std::int32_t GetArrayRank(const ExpressionSyntax& expression, const Scope& scope) const {
        switch (expression.Kind()) {
        case eSyntaxKind::IdentifierExpressionSyntax: {
            const Symbol* symbol = scope.TryResolve(static_cast<const IdentifierExpressionSyntax&>(expression).Name());
            return symbol ? symbol->ArrayRank : 0;
        }
        case eSyntaxKind::MemberAccessExpressionSyntax:
            return GetMemberAccessArrayRank(static_cast<const MemberAccessExpressionSyntax&>(expression), scope);
        case eSyntaxKind::ParenthesizedExpressionSyntax:
            return GetArrayRank(*static_cast<const ParenthesizedExpressionSyntax&>(expression).Expression(), scope);
        default: return 0;
        }
    }

    std::int32_t GetMemberAccessArrayRank(const MemberAccessExpressionSyntax& access, const Scope& scope) const {
        const TypeInfo target = GetExpressionType(*access.Target(), scope);
        if (target.Type == T::UserDefined && target.Name)
            return GetField(*target.Name, access.MemberName(), LocationOf(access)).ArrayRank;
        return 0;
    }

    // ---- Expression types ----

    TypeInfo GetExpressionType(const ExpressionSyntax& expression, const Scope& scope) const {
        switch (expression.Kind()) {
        case eSyntaxKind::LiteralExpressionSyntax:
            return {LiteralType(static_cast<const LiteralExpressionSyntax&>(expression)), std::nullopt};
        case eSyntaxKind::IdentifierExpressionSyntax: {
            const Symbol* symbol = scope.TryResolve(static_cast<const IdentifierExpressionSyntax&>(expression).Name());
            // An unresolved name gives an empty TypeInfo, which is Unknown.
            return symbol ? TypeInfo{symbol->Type, symbol->UserDefinedTypeName} : TypeInfo{};
        }
        case eSyntaxKind::NewExpressionSyntax:
            return {T::UserDefined, static_cast<const NewExpressionSyntax&>(expression).TypeName()};
        case eSyntaxKind::ParenthesizedExpressionSyntax:
            return GetExpressionType(*static_cast<const ParenthesizedExpressionSyntax&>(expression).Expression(),
                                     scope);
        case eSyntaxKind::MemberAccessExpressionSyntax:
            return GetMemberAccessType(static_cast<const MemberAccessExpressionSyntax&>(expression), scope);
        case eSyntaxKind::IndexExpressionSyntax:
            // Symbols store the element type, so indexing an array yields the target's own type.
            return GetExpressionType(*static_cast<const IndexExpressionSyntax&>(expression).Target(), scope);
        case eSyntaxKind::SystemFunctionCallExpressionSyntax:
            return GetSystemFunctionResult(
                static_cast<const SystemFunctionCallExpressionSyntax&>(expression).Function());
        case eSyntaxKind::InvocationExpressionSyntax:
            return GetInvocationType(static_cast<const InvocationExpressionSyntax&>(expression));
        case eSyntaxKind::UnaryExpressionSyntax: {
            const auto& unary = static_cast<const UnaryExpressionSyntax&>(expression);
            // Not is always Boolean; any other unary operator keeps its operand's type.
            if (unary.Operator() == eUnaryOperator::Not) return {T::Boolean, std::nullopt};
            return GetExpressionType(*unary.Operand(), scope);
        }
        case eSyntaxKind::BinaryExpressionSyntax:
            return GetBinaryExpressionType(static_cast<const BinaryExpressionSyntax&>(expression), scope);
        default: return {};
        }
    }

    TypeInfo GetMemberAccessType(const MemberAccessExpressionSyntax& access, const Scope& scope) const {
        if (const auto* identifier = access.Target()->As<IdentifierExpressionSyntax>())
            if (m_enums.Contains(identifier->Name())) return {T::Integer, std::nullopt};
        const TypeInfo target = GetExpressionType(*access.Target(), scope);
        if (target.Type == T::UserDefined && target.Name) {
            return GetField(*target.Name, access.MemberName(), LocationOf(access)).Type;
        }
        return {};
    }

    TypeInfo GetInvocationType(const InvocationExpressionSyntax& call) const {
        const ExpressionSyntax& target = *call.Target();
        if (const auto* reference = target.As<SystemFunctionReferenceExpressionSyntax>())
            return GetSystemFunctionResult(reference->Function());
        if (const auto* identifier = target.As<IdentifierExpressionSyntax>()) {
            eSystemFunction function = eSystemFunction::Cls;
            if (SystemFunctionFacts::TryGetFunction(identifier->Name(), function))
                return GetSystemFunctionResult(function);
            // An external routine is typed by its suffix (F$ gives String). A call to a routine
            // declared in this program gives Unknown here.
            if (!m_routines.Contains(identifier->Name())) return {SuffixType(identifier->Name()), std::nullopt};
        }
        return {};
    }

    TypeInfo GetBinaryExpressionType(const BinaryExpressionSyntax& binary, const Scope& scope) const {
        const eBinaryOperator op = binary.Operator();
        // Boolean operators are answered without typing their operands.
        if (HasBooleanResult(op)) return {T::Boolean, std::nullopt};
        const eSemanticType left = GetExpressionType(*binary.Left(), scope).Type;
        const eSemanticType right = GetExpressionType(*binary.Right(), scope).Type;
        // 1 + 2.5 gives Double, "a" + 1 gives String, and "a" - 1 gives Unknown.
        return {BinaryResultType(op, left, right), std::nullopt};
    }

    // ---- Symbols of the model ----

    DeclaredSymbol MakeConstantSymbol(const ConstantDeclaratorSyntax& declarator) const {
        const TypeInfo type = ConstantType(declarator);
        return DeclaredSymbol{declarator.Name(),       eDeclaredSymbolKind::Constant, type.Type, declarator.FileName(),
                              declarator.LineNumber(), declarator.ColumnNumber(),     type.Name, 0};
    }

    DeclaredSymbol MakeVariableSymbol(const VariableDeclaratorSyntax& declarator) const {
        const TypeInfo type = GetDeclaredType(declarator.Name(), declarator.TypeClause().get());
        return DeclaredSymbol{declarator.Name(),       eDeclaredSymbolKind::Variable, type.Type, declarator.FileName(),
                              declarator.LineNumber(), declarator.ColumnNumber(),     type.Name, DimRank(declarator)};
    }

    // A loop variable or a variable made by its first assignment: typed by its suffix only.
    static DeclaredSymbol MakeSuffixTypedVariable(const IdentifierExpressionSyntax& identifier) {
        // Carries no record name and no rank, matching the Symbol that DeclareImplicit and
        // AnalyzeForStatement create.
        return DeclaredSymbol{identifier.Name(),
                              eDeclaredSymbolKind::Variable,
                              SuffixType(identifier.Name()),
                              identifier.FileName(),
                              identifier.LineNumber(),
                              identifier.ColumnNumber(),
                              std::nullopt,
                              0};
    }

    SymbolList<DeclaredSymbol> CollectGlobalSymbols(const StatementList& statements) const {
        std::vector<DeclaredSymbol> symbols;
        NameSetMap declaredNames;
        // Only the program's own statement list provides explicit globals. A Dim inside a
        // top-level block belongs to that block.
        for (const StatementPtr& statement : *statements) {
            if (const auto* constants = statement->As<ConstStatementSyntax>()) {
                for (const auto& declarator : *constants->Constants()) {
                    // An enum name used by a Const or Dim is rejected here; scope analysis does
                    // not catch it.
                    RejectEnumName(*declarator);
                    symbols.push_back(MakeConstantSymbol(*declarator));
                    declaredNames.insert(declarator->Name());
                }
            } else if (const auto* variables = statement->As<DimStatementSyntax>()) {
                for (const auto& declarator : *variables->Variables()) {
                    RejectEnumName(*declarator);
                    symbols.push_back(MakeVariableSymbol(*declarator));
                    declaredNames.insert(declarator->Name());
                }
            }
        }
        NameSetMap implicitNames;
        // Implicit globals follow the explicit ones, in the order of their first assignment.
        CollectImplicitGlobals(statements, declaredNames, implicitNames, symbols);
        return std::make_shared<const std::vector<DeclaredSymbol>>(std::move(symbols));
    }

    void RejectEnumName(const DeclaratorSyntax& declarator) const {
        if (m_enums.Contains(declarator.Name()))
            FailAt(declarator, Quoted(declarator.Name()) + QStringLiteral(" is already defined as an enum"));
    }

    void CollectImplicitGlobals(const StatementList& statements, const NameSetMap& declaredNames,
                                NameSetMap& implicitNames, std::vector<DeclaredSymbol>& symbols) const {
        for (const StatementPtr& statement : *statements) {
            if (const auto* target = AssignedIdentifier(*statement)) {
                const QString& name = target->Name();
                ScopeLookupName lookup(name);
                // The variant check keeps x = 1 from adding a global when x% is declared. Runtime
                // constants and Null need no test, because assigning them has already failed in
                // analysis.
                if (!ContainsNameOrVariant(declaredNames, lookup) && !ContainsNameOrVariant(implicitNames, lookup) &&
                    !m_routines.Contains(lookup.Exact())) {
                    implicitNames.insert(name);
                    symbols.push_back(MakeSuffixTypedVariable(*target));
                }
            }
            // Nested blocks are searched too, so an assignment inside a top-level If still makes a
            // global.
            ForEachNestedList(*statement, [&](const StatementList& nested) {
                CollectImplicitGlobals(nested, declaredNames, implicitNames, symbols);
            });
        }
    }

    SymbolList<RoutineSymbol> CollectRoutineSymbols(const StatementList& statements,
                                                    const std::vector<DeclaredSymbol>& globals) const {
        NameSetMap globalNames;
        // Built from globals only, compared with each parameter's and local's exact name.
        for (const DeclaredSymbol& global : globals) globalNames.insert(global.Name);
        std::vector<RoutineSymbol> routines;
        for (const StatementPtr& statement : *statements) {
            if (const auto* function = statement->As<FunctionDeclarationStatementSyntax>()) {
                const TypeInfo returnType = GetDeclaredType(function->Name(), function->ReturnType().get());
                auto parameters = CollectParameters(*function->Parameters(), globalNames);
                // Tells CollectLocals whether Result must be kept out of the locals.
                auto locals = CollectLocals(function->Body()->Statements(), globalNames, *parameters,
                                            HasResultVariable(eRoutineContext::Function, returnType));
                routines.push_back(RoutineSymbol{function->Name(), eRoutineKind::Function, returnType.Type,
                                                 std::move(parameters), std::move(locals), function->FileName(),
                                                 function->LineNumber(), function->ColumnNumber(), returnType.Name});
            } else if (const auto* sub = statement->As<SubDeclarationStatementSyntax>()) {
                auto parameters = CollectParameters(*sub->Parameters(), globalNames);
                auto locals = CollectLocals(sub->Body()->Statements(), globalNames, *parameters, false);
                // A Sub's return type is Void in the model.
                routines.push_back(RoutineSymbol{sub->Name(), eRoutineKind::Sub, T::Void, std::move(parameters),
                                                 std::move(locals), sub->FileName(), sub->LineNumber(),
                                                 sub->ColumnNumber(), std::nullopt});
            }
        }
        return std::make_shared<const std::vector<RoutineSymbol>>(std::move(routines));
    }

    SymbolList<DeclaredSymbol> CollectParameters(const std::vector<SyntaxPtr<ParameterSyntax>>& parameters,
                                                 const NameSetMap& globalNames) const {
        std::vector<DeclaredSymbol> symbols;
        for (const auto& parameter : parameters) {
            // An exact-name test: parameter x against global x fails.
            if (globalNames.count(parameter->Name()))
                FailAt(*parameter, QStringLiteral("parameter ") + Quoted(parameter->Name()) +
                                       QStringLiteral(" masks a global variable or routine"));
            const TypeInfo type = GetDeclaredType(parameter->Name(), parameter->TypeClause().get());
            symbols.push_back(DeclaredSymbol{parameter->Name(), eDeclaredSymbolKind::Parameter, type.Type,
                                             parameter->FileName(), parameter->LineNumber(), parameter->ColumnNumber(),
                                             type.Name, parameter->ArrayRank()});
        }
        return std::make_shared<const std::vector<DeclaredSymbol>>(std::move(symbols));
    }

    // The routine's constants and variables: explicit ones in walk order, then the implicit
    // ones in the order of their first assignment. A Function's result variable is not a local.
    SymbolList<DeclaredSymbol> CollectLocals(const StatementList& body, const NameSetMap& globalNames,
                                             const std::vector<DeclaredSymbol>& parameters,
                                             bool hasResultVariable) const {
        std::vector<DeclaredSymbol> symbols;
        CollectExplicitLocals(body, globalNames, symbols);
        NameSetMap knownNames;  // explicit locals and parameters
        // Known names cover explicit locals and parameters, so assigning either adds no implicit
        // local.
        for (const DeclaredSymbol& local : symbols) knownNames.insert(local.Name);
        for (const DeclaredSymbol& parameter : parameters) knownNames.insert(parameter.Name);
        NameSetMap implicitNames;
        CollectImplicitLocals(body, globalNames, knownNames, implicitNames, hasResultVariable, symbols);
        return std::make_shared<const std::vector<DeclaredSymbol>>(std::move(symbols));
    }

    // Recurses into nested blocks, so a Dim inside an If within a routine is still listed as a
    // routine local. For variables are listed here as well, typed by suffix.
    void CollectExplicitLocals(const StatementList& statements, const NameSetMap& globalNames,
                               std::vector<DeclaredSymbol>& symbols) const {
        for (const StatementPtr& statement : *statements) {
            if (const auto* constants = statement->As<ConstStatementSyntax>()) {
                for (const auto& declarator : *constants->Constants()) {
                    RejectMasking(*declarator, declarator->Name(), "local constant ", globalNames);
                    symbols.push_back(MakeConstantSymbol(*declarator));
                }
            } else if (const auto* variables = statement->As<DimStatementSyntax>()) {
                for (const auto& declarator : *variables->Variables()) {
                    RejectMasking(*declarator, declarator->Name(), "local variable ", globalNames);
                    symbols.push_back(MakeVariableSymbol(*declarator));
                }
            } else if (const auto* loop = statement->As<ForStatementSyntax>()) {
                const IdentifierExpressionSyntax& variable = *loop->Variable();
                RejectMasking(variable, variable.Name(), "for loop variable ", globalNames);
                symbols.push_back(MakeSuffixTypedVariable(variable));
            }
            ForEachNestedList(
                *statement, [&](const StatementList& nested) { CollectExplicitLocals(nested, globalNames, symbols); });
        }
    }

    template <class Node>
    static void RejectMasking(const Node& node, const QString& name, const char* what, const NameSetMap& globalNames) {
        // An exact-name test against the globals, with the same message for constants, variables
        // and loop variables.
        if (globalNames.count(name))
            FailAt(node, QLatin1String(what) + Quoted(name) + QStringLiteral(" masks a global variable or routine"));
    }

    void CollectImplicitLocals(const StatementList& statements, const NameSetMap& globalNames,
                               const NameSetMap& knownNames, NameSetMap& implicitNames, bool hasResultVariable,
                               std::vector<DeclaredSymbol>& symbols) const {
        for (const StatementPtr& statement : *statements) {
            if (const auto* target = AssignedIdentifier(*statement))
                RegisterImplicitLocal(*target, globalNames, knownNames, implicitNames, hasResultVariable, symbols);
            ForEachNestedList(*statement, [&](const StatementList& nested) {
                CollectImplicitLocals(nested, globalNames, knownNames, implicitNames, hasResultVariable, symbols);
            });
        }
    }

    void RegisterImplicitLocal(const IdentifierExpressionSyntax& target, const NameSetMap& globalNames,
                               const NameSetMap& knownNames, NameSetMap& implicitNames, bool hasResultVariable,
                               std::vector<DeclaredSymbol>& symbols) const {
        const QString& name = target.Name();
        ScopeLookupName lookup(name);
        // Names already known, already added, global (suffix variants included) or naming a
        // routine add nothing. So assigning a global inside a routine writes the global.
        if (ContainsNameOrVariant(knownNames, lookup) || ContainsNameOrVariant(implicitNames, lookup) ||
            ContainsNameOrVariant(globalNames, lookup) || m_routines.Contains(lookup.Exact()))
            return;
        // In a Function with a result type, Result = 3 writes the result variable and adds no
        // local.
        if (hasResultVariable && NamesEqual(name, ResultVariableName())) return;
        implicitNames.insert(name);
        symbols.push_back(MakeSuffixTypedVariable(target));
    }

    SymbolList<TypeSymbol> CollectTypeSymbols(const StatementList& statements) const {
        std::vector<TypeSymbol> types;
        for (const StatementPtr& statement : *statements) {
            const auto* declaration = statement->As<TypeDeclarationStatementSyntax>();
            if (!declaration) continue;
            std::vector<FieldSymbol> fields;
            // CollectTypes has already checked these fields, so MakeFieldSymbol can read their
            // dimensions without re-testing.
            for (const auto& field : *declaration->Fields()) fields.push_back(MakeFieldSymbol(*field));
            types.push_back(
                TypeSymbol{declaration->Name(), std::make_shared<const std::vector<FieldSymbol>>(std::move(fields)),
                           declaration->FileName(), declaration->LineNumber(), declaration->ColumnNumber(), false});
        }
        // Built-in records follow the program's types in the list.
        for (const TypeSymbol& builtIn : BuiltInRecordTypes()) types.push_back(builtIn);
        return std::make_shared<const std::vector<TypeSymbol>>(std::move(types));
    }

    static SymbolList<EnumSymbol> CollectEnumSymbols(const StatementList& statements) {
        std::vector<EnumSymbol> enums;
        for (const StatementPtr& statement : *statements) {
            const auto* declaration = statement->As<EnumDeclarationStatementSyntax>();
            if (!declaration) continue;
            std::vector<EnumMemberSymbol> members;
            // Each enum restarts its counter at 0.
            std::int64_t counter = 0;
            for (const auto& member : *declaration->Members()) {
                std::int64_t value = 0;
                // An explicit value resets the counter, and later members count on from it. Enum E
                // with A, B = 10, C gives A = 0, B = 10, C = 11.
                if (member->Value() && TryGetIntegerLiteral(*member->Value(), value)) counter = value;
                members.push_back(EnumMemberSymbol{member->Name(), counter});
                // Wraps like the 64-bit counter it stands for.
                counter = std::int64_t(std::uint64_t(counter) + 1u);
            }
            enums.push_back(EnumSymbol{
                declaration->Name(), std::make_shared<const std::vector<EnumMemberSymbol>>(std::move(members)),
                declaration->FileName(), declaration->LineNumber(), declaration->ColumnNumber()});
        }
        return std::make_shared<const std::vector<EnumSymbol>>(std::move(enums));
    }

    // Filled by CollectRoutines before any body is analysed; each entry holds the signature that
    // calls are checked against.
    OrderedNameMap<RoutineSignature> m_routines;
    // Pointers into the syntax tree, which the program passed to Run owns for the whole analysis.
    OrderedNameMap<const TypeDeclarationStatementSyntax*> m_userTypes;
    OrderedNameMap<const EnumDeclarationStatementSyntax*> m_enums;
    // Every name an As clause may use: scalars, built-in records, and the program's enums and
    // types.
    NameSetMap m_knownTypeNames;
};

// The system functions marked reserved in their list, five runtime constant names and the
// runtime's own start and end functions.
std::vector<QString> ReservedNameList() {
    std::vector<QString> names;
// ZB_SYSTEM_FUNCTIONS expands this macro once per system function, adding the text of each one
// whose reserved flag is set.
#define ZB_RESERVED_SYSTEM_FUNCTION(member, text, reserved, ...) \
    if (reserved) names.push_back(QString::fromLatin1(text));
    ZB_SYSTEM_FUNCTIONS(ZB_RESERVED_SYSTEM_FUNCTION)
#undef ZB_RESERVED_SYSTEM_FUNCTION
    for (const char* name : {"KEY_ESC", "BLEND_ALPHA", "BLEND_ADDITIVE", "SCALE_LINEAR", "SCALE_NEAREST",
                             "ZavikBasicRuntime_Initialize", "ZavikBasicRuntime_Finalize"})
        names.push_back(QString::fromLatin1(name));
    return names;
}

}  // namespace

const NameSet& SemanticAnalyzer::ReservedNames() {
    // Built on the first call only, then shared by every later call.
    static const NameSet names(ReservedNameList());
    return names;
}

void SemanticAnalyzer::ValidateDefinitionName(const QString& name, const QString& fileName, std::int32_t lineNumber,
                                              std::int32_t columnNumber) {
    // A definition whose name is in either set is rejected. Both sets compare ignoring case, so
    // Dim key_esc fails like KEY_ESC.
    if (ReservedNames().Contains(name) || RuntimeConstants::Names().Contains(name))
        throw SemanticErrorException(fileName, lineNumber, columnNumber,
                                     QStringLiteral("name ") + Quoted(name) + QStringLiteral(" is reserved"));
}

SemanticModel SemanticAnalyzer::Build(const ProgramPtr& program) {
    // A null program is an argument error, distinct from a semantic error in the source.
    if (!program) throw ArgumentNullException(QStringLiteral("program"));
    // A fresh State per call, so no names carry over from one build to the next.
    State state;
    return state.Run(program);
}

}  // namespace ZavikBasic::Compiler
