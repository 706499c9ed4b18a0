/*
 * Turns a semantic model (a syntax tree plus its symbol lists) into a bound tree whose nodes are
 * allocated in an arena. State first indexes the model: routines, types and enums by name, every
 * global, parameter and local under its exact name, kind, file and position, and the globals again
 * by name alone. BindProgram then walks the top-level statements, and BindRoutine walks each
 * Function or Sub body. Each block's Const and Dim symbols are declared in its scope before any of
 * its statements are bound, so later statements resolve to them. Names that resolve nowhere become
 * implicit variables in the root scope, typed by their suffix.
 */
#include "Binder.h"

#include "DeclaredTypes.h"

#include "IdentifierTypeFacts.h"
#include "OperatorTypes.h"
#include "ResultVariable.h"
#include "SuffixVariants.h"
#include "SystemFunctionFacts.h"
#include "common/Errors.h"
#include "common/Names.h"
#include "compiler/syntax/NodeArena.h"

#include <QHashFunctions>
#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace ZavikBasic::Compiler {

namespace {

// Every name-keyed table hashes and compares its keys through NameHash and NameEqual, not through
// QString's own operators.
template <class V>
using NameMap = std::unordered_map<QString, V, NameHash, NameEqual>;

// (name, kind, file, line, column): how the binder finds the model's symbol of a declaration.
// The texts are views into the model and the tree, which outlive the binding.
struct SymbolKey {
    // Together the five fields identify one declaration exactly as the analyzer recorded it. A
    // symbol is found again only when name, kind, file, line and column all match.
    QStringView Name;
    eDeclaredSymbolKind Kind;
    QStringView FileName;
    std::int32_t LineNumber;
    std::int32_t ColumnNumber;
    // The integers are compared first, so most unequal keys are rejected before any text is
    // compared.
    bool operator==(const SymbolKey& other) const noexcept {
        return LineNumber == other.LineNumber && ColumnNumber == other.ColumnNumber && Kind == other.Kind &&
               Name == other.Name && FileName == other.FileName;
    }
};
// The position and kind tell nearly all declarations apart; names and files are left to equality.
struct SymbolKeyHash {
    std::size_t operator()(const SymbolKey& k) const noexcept {
        return (std::size_t(k.Kind) << 3) ^ (std::size_t(k.LineNumber) * 1000003u) ^ std::size_t(k.ColumnNumber);
    }
};

using ScopeTable = NameMap<SymbolPtr>;

// A scope of names; a root scope (no parent) receives the implicit variables. Every root
// sees the model's globals without a copy per routine: the top level as if they had been
// declared in it first, a routine as a level behind its own names (the analyzer's routine
// scope has the top level as its parent), so a local count% hides a global count.
class Scope {
public:
    // SameLevel is for the top-level scope, where globals count as its own names. OuterLevel is
    // for a routine root, where globals are searched only after the routine's own names.
    enum class eGlobals { SameLevel, OuterLevel };

    // A child scope has no globals of its own and reaches them only through its chain of parents.
    explicit Scope(Scope* parent) : m_parent(parent) {}
    // A root scope stores a pointer to the globals table. The table must outlive the scope, which
    // holds because State owns it.
    Scope(const ScopeTable& globals, eGlobals level) : m_globals(&globals), m_globalsLevel(level) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // A second declaration of the same name in one scope replaces the first.
    void Declare(const SymbolPtr& symbol) { m_table[symbol->Name] = symbol; }

    // Walks from this scope outward to the root and returns the first match. Every level is tried
    // through FindInScopeLevel with the same lookup object. The walk always ends at the root, so
    // m_parent is never followed past null.
    SymbolPtr Resolve(const QString& name) {
        ScopeLookupName lookup(name);
        for (Scope* scope = this;; scope = scope->m_parent) {
            // A level is skipped outright only when it has no names and no same-level globals.
            // Otherwise FindHere tries its own table before the globals.
            if (!scope->m_table.empty() || scope->GlobalsAt(eGlobals::SameLevel))
                if (const SymbolPtr* symbol = FindInScopeLevel(
                        lookup, [scope](const HashedName& variant) { return scope->FindHere(variant); }))
                    return *symbol;
            // For a routine root, the globals are searched after the routine's parameters, locals
            // and result variable. A local therefore hides a global of the same name.
            if (scope->GlobalsAt(eGlobals::OuterLevel))
                if (const SymbolPtr* symbol = FindInScopeLevel(
                        lookup, [scope](const HashedName& variant) { return Find(*scope->m_globals, variant); }))
                    return *symbol;
            // No level had the name, so it becomes an implicit variable typed by its suffix, with
            // no file and position 0. It is declared in the root, so every later use of the name
            // anywhere under this root resolves to the same symbol.
            if (!scope->m_parent) {
                auto implicit = std::make_shared<const DeclaredSymbol>(DeclaredSymbol{
                    name, eDeclaredSymbolKind::Variable, IdentifierTypeFacts::GetTypeFromIdentifierSuffix(name),
                    QLatin1String(""), 0, 0, std::nullopt, 0});
                scope->Declare(implicit);
                return implicit;
            }
        }
    }

private:
    // An empty globals table counts as absent, so no lookup is spent on it.
    bool GlobalsAt(eGlobals level) const { return m_globals && m_globalsLevel == level && !m_globals->empty(); }
    static const SymbolPtr* Find(const ScopeTable& table, const HashedName& name) {
        // Returning early on an empty table skips hashing the name for the many block scopes that
        // declare nothing.
        if (table.empty()) return nullptr;
        auto it = table.find(name);
        return it == table.end() ? nullptr : &it->second;
    }
    // A name declared here hides a global of the same name.
    const SymbolPtr* FindHere(const HashedName& name) const {
        if (const SymbolPtr* symbol = Find(m_table, name)) return symbol;
        // Same-level globals are searched after this scope's own table, which is what lets a name
        // declared here hide a global.
        if (GlobalsAt(eGlobals::SameLevel)) return Find(*m_globals, name);
        return nullptr;
    }

    Scope* m_parent = nullptr;
    // Points to State::m_globals for root scopes and is null for child scopes.
    const ScopeTable* m_globals = nullptr;
    eGlobals m_globalsLevel = eGlobals::SameLevel;
    // Holds this level's declarations plus, in a root, every implicit variable created by Resolve.
    ScopeTable m_table;
};

template <class T>
std::shared_ptr<const T> Element(const std::shared_ptr<const std::vector<T>>& list, std::size_t index) {
    // Uses the aliasing constructor: the result keeps the whole list alive and points at one
    // element. index must be below the list's size, because it is not checked.
    return std::shared_ptr<const T>(list, &(*list)[index]);  // shares the model's list, copies nothing
}

// Statements and blocks carry the file, line and column where they start.
BoundSourceLocation LocationOf(const StatementSyntax& s) {
    return BoundSourceLocation{s.FileName(), s.LineNumber(), s.ColumnNumber()};
}

// Where a statement stands: directly in top-level code, in a block nested in top-level
// code, or in a routine body. Const and Dim symbols of top-level blocks are not in the model.
enum class eContext { TopLevel, TopLevelBlock, Routine };
// For example, TopLevel gives TopLevelBlock, TopLevelBlock stays TopLevelBlock, and Routine stays
// Routine. Only code inside a routine keeps finding its declarations in the model.
eContext Nested(eContext context) { return context == eContext::Routine ? eContext::Routine : eContext::TopLevelBlock; }

// Holds everything one binding needs: the model, lookup tables built from it, the cache of block
// symbols, and the arena that owns the bound nodes.
class State {
public:
    // The constructor builds all tables before binding starts. It throws InvalidOperationException
    // when the model names two routines, types or enums alike, or lists one declaration twice.
    explicit State(ModelPtr model) : m_model(std::move(model)) {
        const SemanticModel& m = *m_model;
        for (std::size_t i = 0; i < m.Routines->size(); ++i) AddUnique(m_routines, Element(m.Routines, i), "routine");
        for (std::size_t i = 0; i < m.Types->size(); ++i) AddUnique(m_types, Element(m.Types, i), "type");
        for (std::size_t i = 0; i < m.Enums->size(); ++i) AddUnique(m_enums, Element(m.Enums, i), "enumeration");
        // Indexes one symbol list by its full SymbolKey. Two symbols of one name are both kept as
        // long as their kind, file or position differ.
        auto addSymbols = [&](const SymbolList<DeclaredSymbol>& list) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                SymbolPtr symbol = Element(list, i);
                SymbolKey key{symbol->Name, symbol->Kind, symbol->FileName, symbol->LineNumber, symbol->ColumnNumber};
                if (!m_declared.emplace(std::move(key), symbol).second)
                    throw InvalidOperationException(QStringLiteral("Duplicate symbol '") + symbol->Name +
                                                    QStringLiteral("' in semantic model"));
            }
        };
        addSymbols(m.GlobalSymbols);
        // Globals also go into m_globals by name alone. If two globals share a name, the later one
        // in the list is kept there.
        for (std::size_t i = 0; i < m.GlobalSymbols->size(); ++i) {
            SymbolPtr symbol = Element(m.GlobalSymbols, i);
            m_globals[symbol->Name] = symbol;
        }
        // Parameters and locals are only indexed by position, never by name alone. They become
        // visible by name only when BindRoutine or a Dim declares them in a scope.
        for (const RoutineSymbol& routine : *m.Routines) {
            addSymbols(routine.Parameters);
            addSymbols(routine.Locals);
        }
    }

    BoundPtr<BoundProgram> BindProgram() {
        // This scope lives for the whole top-level pass. Implicit variables first used in
        // top-level code are declared in it.
        Scope global(m_globals, Scope::eGlobals::SameLevel);
        const StatementList& statements = m_model->Program->Statements();
        // Declaring first lets a top-level statement use a Const or Dim that stands later in the
        // list. It also makes GetDeclaredSymbol throw early if the model lacks one of them.
        DeclareStatementSymbols(*statements, global, eContext::TopLevel);
        std::vector<BoundStatementPtr> bound;
        std::vector<BoundPtr<BoundRoutine>> routines;
        for (const StatementPtr& statement : *statements) {
            // Type and enum declarations add no statements. Their symbols are already in m_types
            // and m_enums.
            if (statement->Is<TypeDeclarationStatementSyntax>() || statement->Is<EnumDeclarationStatementSyntax>())
                continue;
            // Each Function and Sub is bound as a routine wherever it stands among the top-level
            // statements. It gets its own root scope, not the top-level one.
            if (auto function = statement->As<FunctionDeclarationStatementSyntax>())
                routines.push_back(BindRoutine(function->Name(), *function->Parameters(), *function->Body()));
            else if (auto sub = statement->As<SubDeclarationStatementSyntax>())
                routines.push_back(BindRoutine(sub->Name(), *sub->Parameters(), *sub->Body()));
            else
                bound.push_back(BindStatement(*statement, global, eContext::TopLevel));
        }
        // The program keeps the model alive, and its statement and routine lists live in the
        // arena.
        return Make<BoundProgram>(m_model, List(std::move(bound)), List(std::move(routines)));
    }

private:
    // The records and lists of one binding live in its arena.
    template <class T, class... Args>
    BoundPtr<T> Make(Args&&... args) {
        // Every record allocated here shares the lifetime of m_arena's nodes, not of the syntax
        // tree.
        return MakeInArena<T>(m_arena, std::forward<Args>(args)...);
    }
    template <class T>
    BoundList<T> List(std::vector<BoundPtr<T>> items) {
        return MakeInArena<std::vector<BoundPtr<T>>>(m_arena, std::move(items));
    }
    // A bound expression that remembers where it was written.
    template <class T, class... Args>
    BoundPtr<T> At(const ExpressionSyntax& written, Args&&... args) {
        // Locations are set after construction because the bound expression constructors do not
        // take one.
        auto bound = std::allocate_shared<T>(ArenaAllocator<T>(m_arena), std::forward<Args>(args)...);
        bound->Location = BoundSourceLocation{written.FileName(), written.LineNumber(), written.ColumnNumber()};
        return bound;
    }

    template <class T>
    static void AddUnique(NameMap<std::shared_ptr<const T>>& table, std::shared_ptr<const T> item, const char* what) {
        // emplace fails when the table already holds the name under NameEqual, and that is
        // reported as a duplicate.
        if (!table.emplace(item->Name, item).second)
            throw InvalidOperationException(QStringLiteral("Duplicate ") + QLatin1String(what) + QStringLiteral(" '") +
                                            item->Name + QStringLiteral("' in semantic model"));
    }

    // Finds the model's symbol for a declaration by exact position. A miss means the tree and the
    // model disagree, so it throws instead of making a new symbol.
    SymbolPtr GetDeclaredSymbol(const QString& name, eDeclaredSymbolKind kind, const QString& file, std::int32_t line,
                                std::int32_t column) const {
        auto it = m_declared.find(SymbolKey{name, kind, file, line, column});
        if (it == m_declared.end())
            throw InvalidOperationException(QStringLiteral("Missing symbol '") + name +
                                            QStringLiteral("' in semantic model"));
        return it->second;
    }

    bool IsEnumName(const QString& name) const { return m_enums.count(name) > 0; }

    // A Const or Dim inside a block of top-level code has no symbol in the model: the
    // symbol is made from the declarator, as the analyzer types declarations.
    SymbolPtr MakeBlockConstant(const ConstantDeclaratorSyntax& d) const {
        // Enum names count as type names when the type clause is read, so As SomeEnum gets the
        // enum's type.
        const auto isEnum = [this](const QString& name) { return IsEnumName(name); };
        DeclaredType declared = GetDeclaredType(d.Name(), d.TypeClause().get(), isEnum);
        // Without a type clause or suffix the constant takes the type of its value expression,
        // just as the analyzer types it.
        if (declared.Type == eSemanticType::Unknown) declared = GetInferredExpressionType(*d.Value());
        auto [type, typeName] = declared;
        return std::make_shared<const DeclaredSymbol>(DeclaredSymbol{d.Name(), eDeclaredSymbolKind::Constant, type,
                                                                     d.FileName(), d.LineNumber(), d.ColumnNumber(),
                                                                     typeName, 0});
    }
    SymbolPtr MakeBlockVariable(const VariableDeclaratorSyntax& d) const {
        auto [type, typeName] =
            GetDeclaredType(d.Name(), d.TypeClause().get(), [this](const QString& name) { return IsEnumName(name); });
        // The rank is the number of written dimensions. An explicit array declarator with an empty
        // dimension list still gets rank 1, so it is not taken for a scalar.
        std::int32_t rank = std::int32_t(d.Dimensions()->size());
        if (d.IsExplicitArray() && rank < 1) rank = 1;
        return std::make_shared<const DeclaredSymbol>(DeclaredSymbol{d.Name(), eDeclaredSymbolKind::Variable, type,
                                                                     d.FileName(), d.LineNumber(), d.ColumnNumber(),
                                                                     typeName, rank});
    }

    // Declares the Const and Dim symbols of the statements that stand directly in a list.
    void DeclareStatementSymbols(const std::vector<StatementPtr>& statements, Scope& scope, eContext context) {
        // Only the statements directly in this list are declared. Consts and Dims inside nested
        // blocks are declared when BindNestedBlock or the For case reaches that block.
        for (const StatementPtr& statement : statements) {
            if (auto constants = statement->As<ConstStatementSyntax>()) {
                for (const auto& d : *constants->Constants()) scope.Declare(ConstantSymbol(*d, context));
            } else if (auto variables = statement->As<DimStatementSyntax>()) {
                for (const auto& d : *variables->Variables()) scope.Declare(VariableSymbol(*d, context));
            }
        }
    }
    SymbolPtr ConstantSymbol(const ConstantDeclaratorSyntax& d, eContext context) {
        // In top-level blocks the symbol is built from the declarator. Everywhere else it must
        // already be in the model.
        if (context == eContext::TopLevelBlock) return BlockSymbol(d, [&] { return MakeBlockConstant(d); });
        return GetDeclaredSymbol(d.Name(), eDeclaredSymbolKind::Constant, d.FileName(), d.LineNumber(),
                                 d.ColumnNumber());
    }
    SymbolPtr VariableSymbol(const VariableDeclaratorSyntax& d, eContext context) {
        if (context == eContext::TopLevelBlock) return BlockSymbol(d, [&] { return MakeBlockVariable(d); });
        return GetDeclaredSymbol(d.Name(), eDeclaredSymbolKind::Variable, d.FileName(), d.LineNumber(),
                                 d.ColumnNumber());
    }
    // One symbol per declarator, shared by its declaration and its statement.
    template <class Make>
    SymbolPtr BlockSymbol(const DeclaratorSyntax& d, Make make) {
        // The cache is keyed by the declarator's address. The declare pass and the later Const or
        // Dim bind therefore return one symbol object. Without it, uses resolved through the scope
        // and the declaration itself would hold two different symbols.
        auto it = m_blockSymbols.find(&d);
        if (it != m_blockSymbols.end()) return it->second;
        SymbolPtr symbol = make();
        m_blockSymbols.emplace(&d, symbol);
        return symbol;
    }

    BoundPtr<BoundRoutine> BindRoutine(const QString& name, const std::vector<SyntaxPtr<ParameterSyntax>>& parameters,
                                       const BlockSyntax& body) {
        // Routines are matched by name only, so the model must hold one routine for each
        // declaration name.
        auto it = m_routines.find(name);
        if (it == m_routines.end())
            throw InvalidOperationException(QStringLiteral("Missing routine '") + name +
                                            QStringLiteral("' in semantic model"));
        const RoutinePtr& routine = it->second;
        // The routine root sees globals at the outer level, so top-level Dims and implicit
        // top-level names stay out of it. Each routine gets its own implicit variables.
        Scope root(m_globals, Scope::eGlobals::OuterLevel);
        // Parameters are declared first. A later Dim of the same name in the body replaces the
        // parameter in the root table.
        for (const auto& p : parameters)
            root.Declare(GetDeclaredSymbol(p->Name(), eDeclaredSymbolKind::Parameter, p->FileName(), p->LineNumber(),
                                           p->ColumnNumber()));
        // A Function with a type has a result variable of that type, local to each call.
        if (HasResultVariable(routine->Kind == eRoutineKind::Function, routine->ReturnType)) {
            // The result variable is made fresh for each routine, with no file and position 0. It
            // is not looked up in m_declared.
            root.Declare(std::make_shared<const DeclaredSymbol>(
                DeclaredSymbol{ResultVariableName(), eDeclaredSymbolKind::Variable, routine->ReturnType,
                               QLatin1String(""), 0, 0, routine->ReturnUserDefinedTypeName, 0}));
        }
        // Body declarations go into the root itself, not a child scope, so they share a level with
        // the parameters.
        DeclareStatementSymbols(*body.Statements(), root, eContext::Routine);
        return Make<BoundRoutine>(routine, BindBlockStatements(*body.Statements(), root, eContext::Routine));
    }

    // Binds a list as a block in the given scope (its symbols already declared).
    BoundBlockPtr BindBlockStatements(const std::vector<StatementPtr>& statements, Scope& scope, eContext context) {
        // Binds in written order within the given scope. The caller must already have declared the
        // block's own Consts and Dims.
        std::vector<BoundStatementPtr> bound;
        bound.reserve(statements.size());
        for (const StatementPtr& statement : statements) bound.push_back(BindStatement(*statement, scope, context));
        BoundSourceLocation location =
            statements.empty() ? BoundSourceLocation::Empty() : LocationOf(*statements.front());
        return Make<BoundBlockStatement>(std::move(location), List(std::move(bound)));
    }

    // A nested block: a child scope with the block's own declarations.
    BoundBlockPtr BindNestedBlock(const BlockSyntax& block, Scope& parent, eContext outer) {
        // The child scope lives only while the block is bound. Its declarations disappear
        // afterwards, but implicit names it creates land in the root.
        Scope child(&parent);
        const eContext context = Nested(outer);
        DeclareStatementSymbols(*block.Statements(), child, context);
        return BindBlockStatements(*block.Statements(), child, context);
    }

    // Binds one statement. Every nested block goes through BindNestedBlock or an explicit child
    // scope, so its declarations never leak into the enclosing list.
    BoundStatementPtr BindStatement(const StatementSyntax& statement, Scope& scope, eContext context) {
        BoundSourceLocation location = LocationOf(statement);
        switch (statement.Kind()) {
        case eSyntaxKind::ExpressionStatementSyntax: {
            const auto& s = static_cast<const ExpressionStatementSyntax&>(statement);
            BoundExpressionPtr expression;
            // A call standing alone is bound with isStatement true. Its type becomes Void, and a
            // bare system function name without a routine of that name becomes a system call.
            if (auto invocation = s.Expression()->As<InvocationExpressionSyntax>())
                expression = BindInvocation(*invocation, scope, /*isStatement=*/true);
            else if (auto call = s.Expression()->As<SystemFunctionCallExpressionSyntax>())
                expression = BindSystemFunctionCall(*call, call->Function(), *call->Arguments(), scope);
            else
                expression = BindExpression(*s.Expression(), scope);
            return Make<BoundExpressionStatement>(std::move(location), std::move(expression));
        }
        case eSyntaxKind::AssignmentStatementSyntax: {
            const auto& s = static_cast<const AssignmentStatementSyntax&>(statement);
            // The target is resolved before the value. If both use a name for the first time, the
            // target's lookup creates the implicit variable and the value then finds it.
            BoundExpressionPtr target = BindExpression(*s.Target(), scope);
            BoundExpressionPtr value = BindExpression(*s.Value(), scope);
            return Make<BoundAssignmentStatement>(std::move(location), std::move(target), std::move(value));
        }
        case eSyntaxKind::LabelStatementSyntax:
            return Make<BoundLabelStatement>(std::move(location),
                                             static_cast<const LabelStatementSyntax&>(statement).Name());
        case eSyntaxKind::GotoStatementSyntax:
            return Make<BoundGotoStatement>(std::move(location),
                                            static_cast<const GotoStatementSyntax&>(statement).LabelName());
        case eSyntaxKind::ConstStatementSyntax: {
            const auto& s = static_cast<const ConstStatementSyntax&>(statement);
            std::vector<BoundPtr<BoundConstantDeclaration>> constants;
            constants.reserve(s.Constants()->size());
            for (const auto& d : *s.Constants()) {
                // This returns the same symbol the declare pass put in the scope, through the
                // block cache or the model.
                SymbolPtr symbol = ConstantSymbol(*d, context);
                // The value is bound in the scope where the constant itself is already declared.
                constants.push_back(Make<BoundConstantDeclaration>(symbol, BindExpression(*d->Value(), scope)));
            }
            return Make<BoundConstStatement>(std::move(location), List(std::move(constants)));
        }
        case eSyntaxKind::DimStatementSyntax: {
            const auto& s = static_cast<const DimStatementSyntax&>(statement);
            std::vector<BoundPtr<BoundVariableDeclaration>> variables;
            variables.reserve(s.Variables()->size());
            for (const auto& d : *s.Variables()) {
                SymbolPtr symbol = VariableSymbol(*d, context);
                // Dimension expressions are bound in the enclosing scope, once per declarator.
                variables.push_back(Make<BoundVariableDeclaration>(symbol, BindExpressions(*d->Dimensions(), scope)));
            }
            return Make<BoundDimStatement>(std::move(location), List(std::move(variables)));
        }
        case eSyntaxKind::IfStatementSyntax: {
            const auto& s = static_cast<const IfStatementSyntax&>(statement);
            // ElseIf clauses first: a name first met there keeps the form written there.
            std::vector<BoundPtr<BoundElseIfClause>> clauses;
            clauses.reserve(s.ElseIfClauses()->size());
            for (const auto& clause : *s.ElseIfClauses()) {
                BoundExpressionPtr condition = BindExpression(*clause->Condition(), scope);
                clauses.push_back(
                    Make<BoundElseIfClause>(std::move(condition), BindNestedBlock(*clause->Body(), scope, context)));
            }
            BoundExpressionPtr condition = BindExpression(*s.Condition(), scope);
            BoundBlockPtr thenBlock = BindNestedBlock(*s.ThenBlock(), scope, context);
            // A missing Else leaves a null block, not an empty one.
            BoundBlockPtr elseBlock = s.ElseBlock() ? BindNestedBlock(*s.ElseBlock(), scope, context) : nullptr;
            return Make<BoundIfStatement>(std::move(location), std::move(condition), std::move(thenBlock),
                                          List(std::move(clauses)), std::move(elseBlock));
        }
        case eSyntaxKind::WhileStatementSyntax: {
            const auto& s = static_cast<const WhileStatementSyntax&>(statement);
            BoundExpressionPtr condition = BindExpression(*s.Condition(), scope);
            return Make<BoundWhileStatement>(std::move(location), std::move(condition),
                                             BindNestedBlock(*s.Body(), scope, context));
        }
        case eSyntaxKind::ForStatementSyntax: {
            const auto& s = static_cast<const ForStatementSyntax&>(statement);
            // The loop variable and the body's declarations share one child scope. The body is
            // bound there directly, not through BindNestedBlock.
            Scope child(&scope);
            const IdentifierExpressionSyntax& v = *s.Variable();
            SymbolPtr variable = GetLoopVariableSymbol(v);
            child.Declare(variable);
            DeclareStatementSymbols(*s.Body()->Statements(), child, Nested(context));
            // Start, end and step are bound in the outer scope, so they cannot see the body's
            // Dims. A name used there refers to whatever the enclosing code sees.
            BoundExpressionPtr start = BindExpression(*s.StartValue(), scope);
            BoundExpressionPtr end = BindExpression(*s.EndValue(), scope);
            // A missing Step gives a null expression.
            BoundExpressionPtr step = s.StepValue() ? BindExpression(*s.StepValue(), scope) : nullptr;
            BoundBlockPtr body = BindBlockStatements(*s.Body()->Statements(), child, Nested(context));
            return Make<BoundForStatement>(std::move(location), std::move(variable), std::move(start), std::move(end),
                                           std::move(step), std::move(body));
        }
        case eSyntaxKind::RepeatStatementSyntax: {
            const auto& s = static_cast<const RepeatStatementSyntax&>(statement);
            // The body is bound before the Until condition. The condition is bound in the outer
            // scope, so Dims made inside the body are not visible to it.
            BoundBlockPtr body = BindNestedBlock(*s.Body(), scope, context);
            return Make<BoundRepeatStatement>(std::move(location), std::move(body),
                                              BindExpression(*s.UntilCondition(), scope));
        }
        case eSyntaxKind::DoLoopStatementSyntax: {
            const auto& s = static_cast<const DoLoopStatementSyntax&>(statement);
            BoundBlockPtr body = BindNestedBlock(*s.Body(), scope, context);
            // A Do Loop without a condition keeps a null condition along with its placement and
            // kind.
            BoundExpressionPtr condition = s.Condition() ? BindExpression(*s.Condition(), scope) : nullptr;
            return Make<BoundDoLoopStatement>(std::move(location), std::move(body), s.ConditionPlacement(),
                                              s.ConditionKind(), std::move(condition));
        }
        case eSyntaxKind::SelectStatementSyntax: {
            const auto& s = static_cast<const SelectStatementSyntax&>(statement);
            std::vector<BoundPtr<BoundCaseClause>> cases;
            cases.reserve(s.Cases()->size());
            // Each clause's items are bound in the outer scope just before its body, and the
            // selector only after all clauses.
            for (const auto& clause : *s.Cases()) {
                std::vector<BoundPtr<BoundCaseItem>> items;
                items.reserve(clause->Items()->size());
                for (const auto& item : *clause->Items()) items.push_back(BindCaseItem(*item, scope));
                cases.push_back(
                    Make<BoundCaseClause>(List(std::move(items)), BindNestedBlock(*clause->Body(), scope, context)));
            }
            BoundExpressionPtr selector = BindExpression(*s.Expression(), scope);
            BoundBlockPtr defaultCase = s.DefaultCase() ? BindNestedBlock(*s.DefaultCase(), scope, context) : nullptr;
            return Make<BoundSelectStatement>(std::move(location), std::move(selector), List(std::move(cases)),
                                              std::move(defaultCase));
        }
        case eSyntaxKind::ReturnStatementSyntax: {
            const auto& s = static_cast<const ReturnStatementSyntax&>(statement);
            // A bare Return carries a null expression.
            return Make<BoundReturnStatement>(std::move(location),
                                              s.Expression() ? BindExpression(*s.Expression(), scope) : nullptr);
        }
        // BindProgram filters top-level declarations out, so any of these kinds reaching this
        // point stands inside a block.
        case eSyntaxKind::TypeDeclarationStatementSyntax:
        case eSyntaxKind::EnumDeclarationStatementSyntax:
        case eSyntaxKind::FunctionDeclarationStatementSyntax:
        case eSyntaxKind::SubDeclarationStatementSyntax:
            throw InvalidOperationException(
                QStringLiteral("Routine declarations must be bound through routine entry points"));
        default:
            throw InvalidOperationException(QStringLiteral("Unsupported statement '") + statement.RecordName() +
                                            QLatin1Char('\''));
        }
    }

    // A loop variable the model recorded at this identifier's position is reused. Otherwise a
    // fresh variable is made there, typed by the name's suffix. That fresh symbol is not entered
    // in any table.
    SymbolPtr GetLoopVariableSymbol(const IdentifierExpressionSyntax& v) const {
        auto it = m_declared.find(
            SymbolKey{v.Name(), eDeclaredSymbolKind::Variable, v.FileName(), v.LineNumber(), v.ColumnNumber()});
        if (it != m_declared.end()) return it->second;
        return std::make_shared<const DeclaredSymbol>(DeclaredSymbol{
            v.Name(), eDeclaredSymbolKind::Variable, IdentifierTypeFacts::GetTypeFromIdentifierSuffix(v.Name()),
            v.FileName(), v.LineNumber(), v.ColumnNumber(), std::nullopt, 0});
    }

    // A Case item is either one value or a Start To End range. Any other kind throws.
    BoundPtr<BoundCaseItem> BindCaseItem(const CaseItemSyntax& item, Scope& scope) {
        if (auto value = item.As<CaseValueSyntax>())
            return Make<BoundCaseValue>(BindExpression(*value->Value(), scope));
        if (auto range = item.As<CaseRangeSyntax>()) {
            BoundExpressionPtr start = BindExpression(*range->Start(), scope);
            return Make<BoundCaseRange>(std::move(start), BindExpression(*range->End(), scope));
        }
        throw InvalidOperationException(QStringLiteral("Unsupported case item '") + item.RecordName() +
                                        QLatin1Char('\''));
    }

    BoundList<BoundExpression> BindExpressions(const std::vector<ExpressionPtr>& expressions, Scope& scope) {
        std::vector<BoundExpressionPtr> bound;
        bound.reserve(expressions.size());
        // The expressions are bound left to right, so a name first seen in an earlier index is
        // declared before later ones resolve.
        for (const ExpressionPtr& e : expressions) bound.push_back(BindExpression(*e, scope));
        return List(std::move(bound));
    }

    BoundExpressionPtr BindExpression(const ExpressionSyntax& expression, Scope& scope) {
        switch (expression.Kind()) {
        case eSyntaxKind::LiteralExpressionSyntax: {
            const auto& literal = static_cast<const LiteralExpressionSyntax&>(expression);
            // The literal keeps whether a decimal point was written.
            return At<BoundLiteralExpression>(expression, literal.Value(), literal.HasDecimalPoint());
        }
        case eSyntaxKind::IdentifierExpressionSyntax:
            // This resolution can create an implicit variable in the root scope.
            return At<BoundVariableExpression>(
                expression, scope.Resolve(static_cast<const IdentifierExpressionSyntax&>(expression).Name()));
        case eSyntaxKind::NewExpressionSyntax:
            return At<BoundNewExpression>(expression, static_cast<const NewExpressionSyntax&>(expression).TypeName());
        case eSyntaxKind::SystemFunctionReferenceExpressionSyntax:
            return At<BoundSystemFunctionReferenceExpression>(
                expression, static_cast<const SystemFunctionReferenceExpressionSyntax&>(expression).Function());
        case eSyntaxKind::ParenthesizedExpressionSyntax:
            // Parentheses leave no node behind. The bound expression takes the inner expression's
            // location.
            return BindExpression(*static_cast<const ParenthesizedExpressionSyntax&>(expression).Expression(), scope);
        case eSyntaxKind::MemberAccessExpressionSyntax:
            return BindMemberAccess(static_cast<const MemberAccessExpressionSyntax&>(expression), scope);
        case eSyntaxKind::IndexExpressionSyntax: {
            const auto& e = static_cast<const IndexExpressionSyntax&>(expression);
            BoundExpressionPtr target = BindExpression(*e.Target(), scope);
            BoundList<BoundExpression> indices = BindExpressions(*e.Indices(), scope);
            // An index expression takes the target's element type and type name unchanged.
            const eSemanticType type = target->Type;
            std::optional<QString> typeName = target->UserDefinedTypeName;
            return At<BoundIndexExpression>(expression, std::move(target), std::move(indices), type,
                                            std::move(typeName));
        }
        case eSyntaxKind::InvocationExpressionSyntax:
            return BindInvocation(static_cast<const InvocationExpressionSyntax&>(expression), scope, false);
        case eSyntaxKind::SystemFunctionCallExpressionSyntax: {
            const auto& e = static_cast<const SystemFunctionCallExpressionSyntax&>(expression);
            return BindSystemFunctionCall(e, e.Function(), *e.Arguments(), scope);
        }
        case eSyntaxKind::UnaryExpressionSyntax: {
            const auto& e = static_cast<const UnaryExpressionSyntax&>(expression);
            BoundExpressionPtr operand = BindExpression(*e.Operand(), scope);
            // Not always gives Boolean, and any other operator keeps the operand's type. A type
            // name is kept only when that type is UserDefined.
            eSemanticType type = e.Operator() == eUnaryOperator::Not ? eSemanticType::Boolean : operand->Type;
            std::optional<QString> typeName;
            if (type == eSemanticType::UserDefined) typeName = operand->UserDefinedTypeName;
            return At<BoundUnaryExpression>(expression, e.Operator(), std::move(operand), type, std::move(typeName));
        }
        case eSyntaxKind::BinaryExpressionSyntax: {
            const auto& e = static_cast<const BinaryExpressionSyntax&>(expression);
            BoundExpressionPtr left = BindExpression(*e.Left(), scope);
            BoundExpressionPtr right = BindExpression(*e.Right(), scope);
            // The result type comes from BinaryResultType. A binary expression never carries a
            // user-defined type name.
            const eSemanticType type = BinaryResultType(e.Operator(), left->Type, right->Type);
            return At<BoundBinaryExpression>(expression, std::move(left), e.Operator(), std::move(right), type,
                                             std::nullopt);
        }
        default:
            throw InvalidOperationException(QStringLiteral("Unsupported expression '") + expression.RecordName() +
                                            QLatin1Char('\''));
        }
    }

    BoundExpressionPtr BindMemberAccess(const MemberAccessExpressionSyntax& e, Scope& scope) {
        // An identifier naming an enum is tried as Enum.Member first. This path does not bind the
        // target, so no implicit variable is made. If no member matches, the code falls through
        // and binds the target as an ordinary expression.
        if (auto identifier = e.Target()->As<IdentifierExpressionSyntax>()) {
            auto it = m_enums.find(identifier->Name());
            if (it != m_enums.end()) {
                const EnumPtr& enumSymbol = it->second;
                for (std::size_t i = 0; i < enumSymbol->Members->size(); ++i) {
                    if (NamesEqual((*enumSymbol->Members)[i].Name, e.MemberName()))
                        return At<BoundEnumMemberExpression>(e, enumSymbol, Element(enumSymbol->Members, i));
                }
            }
        }
        BoundExpressionPtr target = BindExpression(*e.Target(), scope);
        FieldPtr field;
        // Fields are looked up only when the target is a user-defined value with a type name that
        // is in m_types.
        if (target->Type == eSemanticType::UserDefined && target->UserDefinedTypeName) {
            auto it = m_types.find(*target->UserDefinedTypeName);
            if (it != m_types.end()) {
                const auto& fields = it->second->Fields;
                // The loop stops at the first field whose name matches under NamesEqual.
                for (std::size_t i = 0; i < fields->size() && !field; ++i)
                    if (NamesEqual((*fields)[i].Name, e.MemberName())) field = Element(fields, i);
            }
        }
        if (!field) {
            // A field that cannot be resolved becomes a placeholder of Unknown type. It sits at
            // the access's position, with no dimensions, so the bound tree stays complete.
            field = std::make_shared<const FieldSymbol>(
                FieldSymbol{e.MemberName(), eSemanticType::Unknown, e.FileName(), e.LineNumber(), e.ColumnNumber(),
                            std::nullopt, 0, std::make_shared<const std::vector<std::int64_t>>(), false});
        }
        return At<BoundMemberAccessExpression>(e, std::move(target), std::move(field));
    }

    BoundExpressionPtr BindInvocation(const InvocationExpressionSyntax& e, Scope& scope, bool isStatement) {
        if (auto identifier = e.Target()->As<IdentifierExpressionSyntax>()) {
            const QString& name = identifier->Name();
            // A routine the model knows always wins over a system function of the same name.
            auto it = m_routines.find(name);
            if (it == m_routines.end()) {
                // A statement call of a bare base name (Rnd, Trim s) is the system function.
                eSystemFunction function;
                if (isStatement && SystemFunctionFacts::TryGetFunction(name, function))
                    return BindSystemFunctionCall(e, function, *e.Arguments(), scope);
            }
            // Arguments are bound before the callee's type is decided. They are bound exactly
            // once, whichever branch follows.
            BoundList<BoundExpression> arguments = BindExpressions(*e.Arguments(), scope);
            if (it != m_routines.end()) {
                const RoutinePtr& routine = it->second;
                // A call used as a statement, or any Sub, is Void. A Function used in an
                // expression takes its declared return type.
                eSemanticType type =
                    (isStatement || routine->Kind == eRoutineKind::Sub) ? eSemanticType::Void : routine->ReturnType;
                std::optional<QString> typeName;
                if (type == eSemanticType::UserDefined) typeName = routine->ReturnUserDefinedTypeName;
                return At<BoundInvocationExpression>(e, At<BoundRoutineReferenceExpression>(*identifier, routine),
                                                     std::move(arguments), type, std::move(typeName));
            }
            const eSemanticType suffixType = IdentifierTypeFacts::GetTypeFromIdentifierSuffix(name);
            // A name that is neither a routine nor a statement-form system function is bound as a
            // parameterless external Function. It is typed by its suffix, placed at the
            // identifier, and not added to m_routines.
            auto external = std::make_shared<const RoutineSymbol>(RoutineSymbol{
                name, eRoutineKind::Function, suffixType, std::make_shared<const std::vector<DeclaredSymbol>>(),
                std::make_shared<const std::vector<DeclaredSymbol>>(), identifier->FileName(), identifier->LineNumber(),
                identifier->ColumnNumber(), std::nullopt});
            return At<BoundInvocationExpression>(
                e, At<BoundRoutineReferenceExpression>(*identifier, std::move(external)), std::move(arguments),
                isStatement ? eSemanticType::Void : suffixType, std::nullopt);
        }
        // When the target is not a plain identifier, the arguments are bound before the target,
        // and the call's type is Unknown.
        BoundList<BoundExpression> arguments = BindExpressions(*e.Arguments(), scope);
        BoundExpressionPtr target = BindExpression(*e.Target(), scope);
        return At<BoundInvocationExpression>(e, std::move(target), std::move(arguments), eSemanticType::Unknown,
                                             std::nullopt);
    }

    BoundExpressionPtr BindSystemFunctionCall(const ExpressionSyntax& call, eSystemFunction function,
                                              const std::vector<ExpressionPtr>& written, Scope& scope) {
        std::vector<BoundExpressionPtr> arguments;
        arguments.reserve(written.size());
        // The written arguments are bound in order, then completed to the full parameter list.
        for (const ExpressionPtr& e : written) arguments.push_back(BindExpression(*e, scope));
        AddDefaultArguments(function, arguments);
        return At<BoundSystemFunctionCallExpression>(call, function, List(std::move(arguments)),
                                                     SystemFunctionFacts::GetResultType(function),
                                                     SystemFunctionFacts::GetResultUserDefinedTypeName(function));
    }

    // Completes calls of the shorter overloads with the catalogue's defaults, so every call
    // carries the full parameter list of the runtime's prototype.
    void AddDefaultArguments(eSystemFunction function, std::vector<BoundExpressionPtr>& arguments) {
        // The completion lists, for each runtime parameter, either a written argument's index or a
        // default value. For example, sources {0, -1, 1} turn written arguments (a, b) into (a,
        // default, b).
        const SystemFunctionArgumentCompletion& completion =
            SystemFunctionFacts::GetArgumentCompletion(function, std::int32_t(arguments.size()));
        // An empty completion means the written arguments already match the prototype and are left
        // as they are.
        if (completion.empty()) return;
        std::vector<BoundExpressionPtr> completed;
        completed.reserve(completion.size());
        for (const SystemFunctionArgumentSource& source : completion)
            completed.push_back(source.WrittenIndex >= 0 ? std::move(arguments[std::size_t(source.WrittenIndex)])
                                                         : Make<BoundLiteralExpression>(source.DefaultValue));
        arguments = std::move(completed);
    }

    ModelPtr m_model;
    // Each State makes a fresh arena, and Make, List and At all allocate from it.
    std::shared_ptr<NodeArena> m_arena = std::make_shared<NodeArena>();
    NameMap<RoutinePtr> m_routines;
    NameMap<std::shared_ptr<const TypeSymbol>> m_types;
    NameMap<EnumPtr> m_enums;
    // This holds every global, parameter and local from the model, keyed by exact declaration
    // position.
    std::unordered_map<SymbolKey, SymbolPtr, SymbolKeyHash> m_declared;
    // Symbols made for top-level block declarators, keyed by the declarator's address in the
    // syntax tree.
    std::unordered_map<const DeclaratorSyntax*, SymbolPtr> m_blockSymbols;
    ScopeTable m_globals;  // the model's globals, seen by every root scope
};

}  // namespace

BoundPtr<BoundProgram> Binder::Bind(const ModelPtr& semanticModel) {
    // A null model is rejected before any table is built.
    if (!semanticModel) throw ArgumentNullException(QStringLiteral("semanticModel"));
    // Each call uses a new State, so no tables, implicit variables or block symbols carry over
    // between bindings.
    return State(semanticModel).BindProgram();
}

}  // namespace ZavikBasic::Compiler
