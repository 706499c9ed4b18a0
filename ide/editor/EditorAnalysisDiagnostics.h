#pragma once
// The editor's own checks on an accepted program: calls of routines that no file of the
// program declares, and runtime-helper calls whose arguments do not fit the helper.

#include "EditorDiagnostic.h"
#include "compiler/semantic/SemanticModel.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ZavikBasic::Ide {

struct SourcePosition {
    QString FileName;
    std::int32_t LineNumber = 0;
    std::int32_t ColumnNumber = 0;
    bool operator==(const SourcePosition&) const = default;
};

struct EditorDiagnosticsResult {
    std::vector<EditorDiagnostic> Diagnostics;        // of the document's own statements, in walk order
    std::vector<SourcePosition> UnknownRoutineCalls;  // in every file of the program
};

// Only statements of filePath are reported; names and types come from the whole program.
// text is the document's text, for the spans of the diagnostics.
EditorDiagnosticsResult CollectEditorDiagnostics(const Compiler::SemanticModel& model, const QString& filePath,
                                                 const QString& text);

// The document's lines: CR LF read as LF, split at LF (a lone CR stays in its line).
QStringList SplitDocumentLines(const QString& text);

// Whether an argument of type actual may be passed where expected is declared.
bool AreCompatibleTypes(Compiler::eSemanticType actual, Compiler::eSemanticType expected);

}  // namespace ZavikBasic::Ide
