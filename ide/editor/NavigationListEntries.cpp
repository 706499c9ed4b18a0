/*
 * Builds the four navigation lists from an EditorAnalysis: routines from its routine list, global
 * variables and user types from the semantic model, and labels found by walking the program's
 * statements in pre-order. Each entry is paired with its bare name in Keyed, sorted by the shared
 * comparator in Sorted, and then reduced to its NavigationListItem. Display texts and "file:line"
 * locations come from the Build* formatters.
 */
#include "NavigationListEntries.h"

#include "CompletionItems.h"

#include <QFileInfo>
#include <algorithm>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// Declared ahead because AppendStatements and AppendBlock recurse into each other.
void AppendBlock(const BlockPtr& block, std::vector<const StatementSyntax*>& out);

void AppendStatements(const StatementList& statements, std::vector<const StatementSyntax*>& out) {
    if (!statements) return;
    for (const StatementPtr& statement : *statements) {
        // Each statement goes in before the statements nested in it, which gives pre-order; kinds
        // not handled below add only themselves.
        out.push_back(statement.get());
        switch (statement->Kind()) {
        case eSyntaxKind::IfStatementSyntax: {
            // Order within an If: the Then block, each ElseIf body in turn, then the Else block.
            // Null blocks are skipped inside AppendBlock.
            const auto* s = statement->As<IfStatementSyntax>();
            AppendBlock(s->ThenBlock(), out);
            if (s->ElseIfClauses()) {
                for (const auto& clause : *s->ElseIfClauses()) AppendBlock(clause->Body(), out);
            }
            AppendBlock(s->ElseBlock(), out);
            break;
        }
        // While holds a statement list directly rather than a block, so it goes straight to
        // AppendStatements.
        case eSyntaxKind::WhileStatementSyntax:
            AppendStatements(statement->As<WhileStatementSyntax>()->Statements(), out);
            break;
        case eSyntaxKind::ForStatementSyntax: AppendBlock(statement->As<ForStatementSyntax>()->Body(), out); break;
        case eSyntaxKind::RepeatStatementSyntax:
            AppendBlock(statement->As<RepeatStatementSyntax>()->Body(), out);
            break;
        case eSyntaxKind::DoLoopStatementSyntax:
            AppendBlock(statement->As<DoLoopStatementSyntax>()->Body(), out);
            break;
        case eSyntaxKind::SelectStatementSyntax: {
            const auto* s = statement->As<SelectStatementSyntax>();
            if (s->Cases()) {
                for (const auto& clause : *s->Cases()) AppendBlock(clause->Body(), out);
            }
            AppendBlock(s->DefaultCase(), out);
            break;
        }
        // Routine bodies are walked too, so labels inside functions and subs reach the label list.
        case eSyntaxKind::FunctionDeclarationStatementSyntax:
            AppendBlock(statement->As<FunctionDeclarationStatementSyntax>()->Body(), out);
            break;
        case eSyntaxKind::SubDeclarationStatementSyntax:
            AppendBlock(statement->As<SubDeclarationStatementSyntax>()->Body(), out);
            break;
        default: break;
        }
    }
}

void AppendBlock(const BlockPtr& block, std::vector<const StatementSyntax*>& out) {
    if (block) AppendStatements(block->Statements(), out);
}

// One entry with the name it sorts by.
struct Keyed {
    // The bare name that sorting uses, without the parameters, type or colon that the display text
    // adds.
    QString Name;
    NavigationListItem Item;
};

NavigationListItem MakeItem(QString text, const QString& file, qint32 line, qint32 column) {
    // The location text is computed once here from the same file and line the item stores.
    return {std::move(text), file, line, column, BuildNavigationLocationDisplay(file, line)};
}

std::vector<NavigationListItem> Sorted(std::vector<Keyed> entries) {
    const auto fileName = [](const QString& path) { return QFileInfo(path).fileName(); };
    // The sort is stable, so entries equal on all four keys keep their insertion order. Names that
    // differ only in case tie and fall to the file name without its directory: "b" in z.zb and "B"
    // in a.zb put a.zb first.
    std::stable_sort(entries.begin(), entries.end(), [&](const Keyed& a, const Keyed& b) {
        if (const int c = a.Name.compare(b.Name, Qt::CaseInsensitive)) return c < 0;
        if (const int c = fileName(a.Item.FilePath).compare(fileName(b.Item.FilePath), Qt::CaseInsensitive))
            return c < 0;
        if (a.Item.LineNumber != b.Item.LineNumber) return a.Item.LineNumber < b.Item.LineNumber;
        return a.Item.ColumnNumber < b.Item.ColumnNumber;
    });
    std::vector<NavigationListItem> items;
    items.reserve(entries.size());
    for (Keyed& entry : entries) items.push_back(std::move(entry.Item));
    return items;
}

}  // namespace

std::optional<QString> BuildNavigationLocationDisplay(const QString& filePath, qint32 line) {
    // A blank or whitespace-only path gives no location text.
    if (filePath.trimmed().isEmpty()) return std::nullopt;
    // "<editor>" has no path separator, so it stays whole.
    const QString name = QFileInfo(filePath).fileName();
    return line > 0 ? name + QLatin1Char(':') + QString::number(line) : name;
}

QString BuildDeclaredSymbolTypeDisplay(const DeclaredSymbol& symbol) {
    QString text = FormatSemanticType(symbol.Type, symbol.UserDefinedTypeName);
    // Rank n gives n - 1 commas: rank 1 shows "[]" and rank 3 shows "[,,]".
    if (symbol.ArrayRank > 0)
        text += QLatin1Char('[') + QString(symbol.ArrayRank - 1, QLatin1Char(',')) + QLatin1Char(']');
    return text;
}

QString BuildVariableNavigationDisplayName(const DeclaredSymbol& symbol) {
    return symbol.Name + QStringLiteral(" : ") + BuildDeclaredSymbolTypeDisplay(symbol);
}

QString BuildRoutineNavigationDisplayName(const RoutineSymbol& routine) {
    QStringList parameters;
    if (routine.Parameters) {
        for (const DeclaredSymbol& parameter : *routine.Parameters)
            parameters << BuildVariableNavigationDisplayName(parameter);
    }
    QString text = routine.Name + QLatin1Char('(') + parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Only functions get a return type after the list; subs show just the name and their
    // parameters.
    if (routine.Kind == eRoutineKind::Function) {
        text += QStringLiteral(" : ") + FormatSemanticType(routine.ReturnType, routine.ReturnUserDefinedTypeName);
    }
    return text;
}

QString BuildTypeNavigationDisplayName(const TypeSymbol& type) {
    // Built-in types show their bare name; BuildNavigationLists leaves them out of the types list
    // anyway.
    if (type.IsBuiltIn) return type.Name;
    const qsizetype count = type.Fields ? type.Fields->size() : 0;
    // Exactly one field reads "(1 field)"; zero or more than one read "fields", as in "(0
    // fields)".
    return type.Name + QStringLiteral(" (") + QString::number(count) +
           (count == 1 ? QStringLiteral(" field)") : QStringLiteral(" fields)"));
}

QString BuildLabelNavigationDisplayName(const LabelStatementSyntax& label) { return label.Name() + QLatin1Char(':'); }

std::vector<const StatementSyntax*> EnumerateStatements(const StatementList& statements) {
    std::vector<const StatementSyntax*> out;
    AppendStatements(statements, out);
    return out;
}

NavigationLists BuildNavigationLists(const EditorAnalysis& analysis) {
    NavigationLists lists;
    const SemanticModel* model = analysis.SemanticModel.get();
    // Without a model every list stays empty, including routines, even though they come from the
    // analysis.
    if (!model) return lists;

    std::vector<Keyed> funcs;
    for (const RoutineSymbol& routine : analysis.Routines()) {
        funcs.push_back({routine.Name, MakeItem(BuildRoutineNavigationDisplayName(routine), routine.FileName,
                                                routine.LineNumber, routine.ColumnNumber)});
    }
    lists.Funcs = Sorted(std::move(funcs));

    std::vector<Keyed> vars;
    if (model->GlobalSymbols) {
        for (const DeclaredSymbol& symbol : *model->GlobalSymbols) {
            // Only variables go into the variables list; other kinds of global symbols are
            // skipped.
            if (symbol.Kind != eDeclaredSymbolKind::Variable) continue;
            vars.push_back({symbol.Name, MakeItem(BuildVariableNavigationDisplayName(symbol), symbol.FileName,
                                                  symbol.LineNumber, symbol.ColumnNumber)});
        }
    }
    lists.Vars = Sorted(std::move(vars));

    std::vector<Keyed> types;
    if (model->Types) {
        for (const TypeSymbol& type : *model->Types) {
            if (type.IsBuiltIn) continue;
            types.push_back({type.Name, MakeItem(BuildTypeNavigationDisplayName(type), type.FileName, type.LineNumber,
                                                 type.ColumnNumber)});
        }
    }
    lists.Types = Sorted(std::move(types));

    std::vector<Keyed> labels;
    if (model->Program) {
        // The walk covers every depth, so labels inside loops, branches and routine bodies are
        // listed as well as top-level ones.
        for (const StatementSyntax* statement : EnumerateStatements(model->Program->Statements())) {
            const auto* label = statement->As<LabelStatementSyntax>();
            // A null result from As marks a statement that is not a label.
            if (!label) continue;
            labels.push_back({label->Name(), MakeItem(BuildLabelNavigationDisplayName(*label), label->FileName(),
                                                      label->LineNumber(), label->ColumnNumber())});
        }
    }
    lists.Labels = Sorted(std::move(labels));
    return lists;
}

}  // namespace ZavikBasic::Ide
