#pragma once
// The entries of the four navigation lists (routines, global variables, user types and
// labels) built from one editor analysis: their texts, locations and order. No widgets.

#include "EditorAnalysis.h"

#include <QString>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

struct NavigationListItem {
    QString DisplayText;
    QString FilePath;  // as the model gives it; "<editor>" for a document without file
    qint32 LineNumber = 0;
    qint32 ColumnNumber = 0;
    std::optional<QString> LocationText;

    bool operator==(const NavigationListItem&) const = default;
};

struct NavigationLists {
    std::vector<NavigationListItem> Funcs;
    std::vector<NavigationListItem> Vars;
    std::vector<NavigationListItem> Types;
    std::vector<NavigationListItem> Labels;
};

// "main.zb:12"; the file name alone for line 0 or less; none for a blank path.
std::optional<QString> BuildNavigationLocationDisplay(const QString& filePath, qint32 line);
QString BuildDeclaredSymbolTypeDisplay(const Compiler::DeclaredSymbol& symbol);
QString BuildVariableNavigationDisplayName(const Compiler::DeclaredSymbol& symbol);
QString BuildRoutineNavigationDisplayName(const Compiler::RoutineSymbol& routine);
QString BuildTypeNavigationDisplayName(const Compiler::TypeSymbol& type);
QString BuildLabelNavigationDisplayName(const Compiler::LabelStatementSyntax& label);

// Pre-order: each statement, then the statements of its blocks, to any depth.
std::vector<const Compiler::StatementSyntax*> EnumerateStatements(const Compiler::StatementList& statements);

// All four lists, each sorted by name (ignoring case), file name (ignoring case), line and
// column. Empty without a semantic model.
NavigationLists BuildNavigationLists(const EditorAnalysis& analysis);

}  // namespace ZavikBasic::Ide
