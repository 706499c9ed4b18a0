// Labels are unique within a routine or the top level, and a Goto may only reach a label
// of its own block or of an enclosing block of the same routine.

#include "Parser.h"

#include "SyntaxErrorException.h"
#include "common/Errors.h"
#include "common/Names.h"

#include <deque>
#include <unordered_map>

namespace ZavikBasic::Compiler {

namespace {

// One block of statements. Parent is the enclosing block of the same root and is null only for the
// root's outermost list, so following Parent from any scope always ends at that root.
struct LabelScope {
    const LabelScope* Parent = nullptr;
};

struct LabelInfo {
    const LabelStatementSyntax* Label;
    const LabelScope* Scope;
};

// Gotos are only recorded while collecting and are checked after the whole root has been
// collected, so a Goto may name a label written further down.
struct GotoInfo {
    const GotoStatementSyntax* Goto;
    const LabelScope* Scope;
};

// The labels and Gotos of one root: the top level or one routine body.
class RootScope {
public:
    // Gives the outermost list a scope with a null Parent. Must run before CheckGotos, which only
    // reads what collection stored.
    void Collect(const StatementList& statements) { CollectScopeStatements(statements, &m_scopes.emplace_back()); }

    // Each Goto needs a label of that name in this root, in the Goto's own scope or an ancestor.
    // Example: a Goto at the top level that names a label inside an If's Then block fails, because
    // walking up from the top-level scope never meets the Then block's scope.
    void CheckGotos() const {
        for (const GotoInfo& info : m_gotos) {
            auto it = m_labels.find(info.Goto->LabelName());
            if (it == m_labels.end() || !IsSameOrAncestorScope(it->second.Scope, info.Scope)) {
                throw SyntaxErrorException(info.Goto->FileName(), info.Goto->LineNumber(), info.Goto->ColumnNumber(),
                                           QStringLiteral("syntax error: label '") + info.Goto->LabelName() +
                                               QStringLiteral("' is not accessible from the current scope"));
            }
        }
    }

private:
    static bool IsSameOrAncestorScope(const LabelScope* labelScope, const LabelScope* gotoScope) {
        for (const LabelScope* scope = gotoScope; scope; scope = scope->Parent)
            if (scope == labelScope) return true;
        return false;
    }

    // Every child list gets a new scope whose parent is the scope holding the statement. Then,
    // each ElseIf, Else and each Case body are separate siblings, so a Goto cannot jump from one
    // into another.
    void CollectChild(const StatementList& statements, const LabelScope* parent) {
        CollectScopeStatements(statements, &m_scopes.emplace_back(LabelScope{parent}));
    }
    // A null block, such as an absent Else or Case Else, adds no scope.
    void CollectChild(const BlockPtr& block, const LabelScope* parent) {
        if (block) CollectChild(block->Statements(), parent);
    }

    void CollectScopeStatements(const StatementList& statements, const LabelScope* scope);

    // A deque keeps element addresses stable while growing at the end, which the raw Parent and
    // Scope pointers depend on.
    std::deque<LabelScope> m_scopes;  // stable addresses
    std::unordered_map<QString, LabelInfo, NameHash, NameEqual> m_labels;
    std::vector<GotoInfo> m_gotos;
};

// A fresh RootScope per call keeps each routine's labels apart from the top level and from other
// routines, so a Goto never crosses a routine boundary.
void ValidateRootScope(const StatementList& statements) {
    RootScope root;
    root.Collect(statements);
    root.CheckGotos();
}

void RootScope::CollectScopeStatements(const StatementList& statements, const LabelScope* scope) {
    if (!statements) return;
    for (const StatementPtr& statement : *statements) {
        switch (statement->Kind()) {
        case eSyntaxKind::LabelStatementSyntax: {
            const auto& label = static_cast<const LabelStatementSyntax&>(*statement);
            // try_emplace fails for a second label of the same name (by NameEqual) anywhere in the
            // root, even in a sibling or nested block.
            if (!m_labels.try_emplace(label.Name(), LabelInfo{&label, scope}).second) {
                throw SyntaxErrorException(label.FileName(), label.LineNumber(), label.ColumnNumber(),
                                           QStringLiteral("syntax error: duplicate label '") + label.Name() +
                                               QStringLiteral("' in the same function, sub, or top-level scope"));
            }
            break;
        }
        case eSyntaxKind::GotoStatementSyntax:
            m_gotos.push_back({static_cast<const GotoStatementSyntax*>(statement.get()), scope});
            break;
        case eSyntaxKind::IfStatementSyntax: {
            const auto& node = static_cast<const IfStatementSyntax&>(*statement);
            CollectChild(node.ThenBlock(), scope);
            if (node.ElseIfClauses())
                for (const auto& clause : *node.ElseIfClauses()) CollectChild(clause->Body(), scope);
            CollectChild(node.ElseBlock(), scope);
            break;
        }
        case eSyntaxKind::WhileStatementSyntax:
            CollectChild(static_cast<const WhileStatementSyntax&>(*statement).Statements(), scope);
            break;
        case eSyntaxKind::ForStatementSyntax:
            CollectChild(static_cast<const ForStatementSyntax&>(*statement).Body(), scope);
            break;
        case eSyntaxKind::RepeatStatementSyntax:
            CollectChild(static_cast<const RepeatStatementSyntax&>(*statement).Body(), scope);
            break;
        case eSyntaxKind::DoLoopStatementSyntax:
            CollectChild(static_cast<const DoLoopStatementSyntax&>(*statement).Body(), scope);
            break;
        case eSyntaxKind::SelectStatementSyntax: {
            const auto& node = static_cast<const SelectStatementSyntax&>(*statement);
            if (node.Cases())
                for (const auto& clause : *node.Cases()) CollectChild(clause->Body(), scope);
            CollectChild(node.DefaultCase(), scope);
            break;
        }
        case eSyntaxKind::FunctionDeclarationStatementSyntax: {
            const auto& body = static_cast<const FunctionDeclarationStatementSyntax&>(*statement).Body();
            // A routine body is validated at once as its own root, recursively. An error there
            // throws before the enclosing root's Gotos are checked.
            if (body) ValidateRootScope(body->Statements());
            break;
        }
        case eSyntaxKind::SubDeclarationStatementSyntax: {
            const auto& body = static_cast<const SubDeclarationStatementSyntax&>(*statement).Body();
            if (body) ValidateRootScope(body->Statements());
            break;
        }
        default: break;
        }
    }
}

}  // namespace

// Throws ArgumentNullException for a null program; otherwise checks the top level, which reaches
// every routine body through the recursion above.
void Parser::LabelValidator::Validate(const ProgramPtr& program) {
    if (!program) throw ArgumentNullException(QStringLiteral("program"));
    ValidateRootScope(program->Statements());
}

}  // namespace ZavikBasic::Compiler
