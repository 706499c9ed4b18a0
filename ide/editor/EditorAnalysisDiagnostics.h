#pragma once
// The editor's own checks on an accepted program: calls of routines that no file of the
// program declares, and runtime-helper calls whose arguments do not fit the helper.

#include "EditorDiagnostic.h"
#include "compiler/semantic/SemanticModel.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ZavikBasic::Ide {

// Only statements of filePath are checked; names and types come from the whole program.
// lines are the document's lines, for the spans of the diagnostics.
std::vector<EditorDiagnostic> CollectEditorDiagnostics(const Compiler::SemanticModel& model, const QString& filePath,
                                                       const QStringList& lines);

// Whether an argument of type actual may be passed where expected is declared.
bool AreCompatibleTypes(Compiler::eSemanticType actual, Compiler::eSemanticType expected);

}  // namespace ZavikBasic::Ide
