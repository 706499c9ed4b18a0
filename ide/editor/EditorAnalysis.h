#pragma once
// One analysis of an open document: the semantic model of the program it belongs to (none
// when loading, parsing or analysis failed, or the text was empty) and the problems the
// editor shows for that document. Immutable once built, so it may cross threads.

#include "EditorDiagnostic.h"
#include "compiler/semantic/SemanticModel.h"

#include <memory>
#include <vector>

namespace ZavikBasic::Ide {

using EditorDiagnosticList = std::shared_ptr<const std::vector<EditorDiagnostic>>;

struct EditorAnalysis {
    std::shared_ptr<const Compiler::SemanticModel> SemanticModel;
    EditorDiagnosticList Diagnostics = EmptyDiagnostics();

    // The model's routines, or an empty list without a model.
    const std::vector<Compiler::RoutineSymbol>& Routines() const;

    static EditorAnalysis Empty() { return {}; }
    static const EditorDiagnosticList& EmptyDiagnostics();

    bool operator==(const EditorAnalysis& other) const;
};

}  // namespace ZavikBasic::Ide
