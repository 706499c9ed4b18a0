/*
 * Derives the line spans of routines and compound statements from the syntax tree and uses them to
 * map a source line to the routine symbol declared there. GetStatementLastLine recurses through
 * nested bodies and clause headers, and StatementsLastLine and GetBlockLastLine fold its results
 * with max. FindEnclosingRoutine matches a top-level Function or Sub by file and span, then looks
 * up its symbol by name, file and declaration line.
 */
#include "EditorSourceScopes.h"

#include "common/Names.h"
#include "common/Paths.h"

#include <algorithm>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// A null list gives 0, so a caller taking max with a statement's own line keeps that line.
std::int32_t StatementsLastLine(const StatementList& statements) {
    std::int32_t last = 0;
    if (!statements) return last;
    for (const StatementPtr& statement : *statements) last = std::max(last, GetStatementLastLine(*statement));
    return last;
}

}  // namespace

std::int32_t GetBlockLastLine(const BlockSyntax* block) { return block ? StatementsLastLine(block->Statements()) : 0; }

std::int32_t GetStatementLastLine(const StatementSyntax& statement) {
    // Starting from the statement's own line means a compound statement with empty bodies still
    // spans at least its first line.
    std::int32_t last = statement.LineNumber();
    switch (statement.Kind()) {
    case eSyntaxKind::FunctionDeclarationStatementSyntax:
        return std::max(last, GetBlockLastLine(statement.As<FunctionDeclarationStatementSyntax>()->Body().get()));
    case eSyntaxKind::SubDeclarationStatementSyntax:
        return std::max(last, GetBlockLastLine(statement.As<SubDeclarationStatementSyntax>()->Body().get()));
    case eSyntaxKind::WhileStatementSyntax:
        return std::max(last, StatementsLastLine(statement.As<WhileStatementSyntax>()->Statements()));
    case eSyntaxKind::ForStatementSyntax:
        return std::max(last, GetBlockLastLine(statement.As<ForStatementSyntax>()->Body().get()));
    case eSyntaxKind::RepeatStatementSyntax:
        return std::max(last, GetBlockLastLine(statement.As<RepeatStatementSyntax>()->Body().get()));
    case eSyntaxKind::DoLoopStatementSyntax:
        return std::max(last, GetBlockLastLine(statement.As<DoLoopStatementSyntax>()->Body().get()));
    case eSyntaxKind::IfStatementSyntax: {
        const auto* ifStatement = statement.As<IfStatementSyntax>();
        last = std::max(last, GetBlockLastLine(ifStatement->ThenBlock().get()));
        if (ifStatement->ElseIfClauses()) {
            for (const auto& clause : *ifStatement->ElseIfClauses()) {
                // Clause header lines count as well, so an empty trailing ElseIf still stretches
                // the If to that clause's line.
                last = std::max({last, clause->LineNumber(), GetBlockLastLine(clause->Body().get())});
            }
        }
        return std::max(last, GetBlockLastLine(ifStatement->ElseBlock().get()));
    }
    case eSyntaxKind::SelectStatementSyntax: {
        const auto* select = statement.As<SelectStatementSyntax>();
        if (select->Cases()) {
            for (const auto& clause : *select->Cases()) {
                // Each Case header line counts too, so an empty last Case still belongs to the
                // Select.
                last = std::max({last, clause->LineNumber(), GetBlockLastLine(clause->Body().get())});
            }
        }
        return std::max(last, GetBlockLastLine(select->DefaultCase().get()));
    }
    // Any other statement spans only its own line.
    default: return last;
    }
}

const RoutineSymbol* FindEnclosingRoutine(const SemanticModel& model, const QString& fileName,
                                          std::int32_t lineNumber) {
    // If either the program or the routine list is missing, no routine can be found.
    if (!model.Program || !model.Routines) return nullptr;
    // Only top-level statements are checked, and any that is not a Function or Sub declaration is
    // skipped.
    for (const StatementPtr& statement : *model.Program->Statements()) {
        const QString* name = nullptr;
        if (const auto* function = statement->As<FunctionDeclarationStatementSyntax>()) {
            name = &function->Name();
        } else if (const auto* sub = statement->As<SubDeclarationStatementSyntax>()) {
            name = &sub->Name();
        } else {
            continue;
        }
        if (!Paths::Equal(statement->FileName(), fileName)) continue;
        if (statement->LineNumber() > lineNumber || GetStatementLastLine(*statement) < lineNumber) continue;
        for (const RoutineSymbol& routine : *model.Routines) {
            // The symbol must agree in name (NamesEqual), file and declaration line, which tells
            // apart routines that share a name.
            if (NamesEqual(routine.Name, *name) && Paths::Equal(routine.FileName, fileName) &&
                routine.LineNumber == statement->LineNumber()) {
                return &routine;
            }
        }
        // The first declaration whose span holds the line decides: if it has no matching symbol,
        // the search ends with null rather than trying later statements.
        return nullptr;
    }
    return nullptr;
}

const TypeSymbol* TryFindTypeSymbol(const SemanticModel& model, QStringView name) {
    if (!model.Types) return nullptr;
    for (const TypeSymbol& type : *model.Types) {
        // This is a linear scan, so the first type whose name compares equal wins.
        if (NamesEqual(type.Name, name)) return &type;
    }
    return nullptr;
}

}  // namespace ZavikBasic::Ide
