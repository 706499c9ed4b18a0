/*
 * A missing model and a missing diagnostics list both read as empty through function-local
 * statics. Equality therefore treats a null list like an empty one, and it compares models first
 * by pointer, then by value.
 */
#include "EditorAnalysis.h"

namespace ZavikBasic::Ide {

const std::vector<Compiler::RoutineSymbol>& EditorAnalysis::Routines() const {
    // The result is returned by reference, so the empty fallback must be a static that outlives
    // every call.
    static const std::vector<Compiler::RoutineSymbol> none;
    if (!SemanticModel || !SemanticModel->Routines) return none;
    return *SemanticModel->Routines;
}

const EditorDiagnosticList& EditorAnalysis::EmptyDiagnostics() {
    static const EditorDiagnosticList empty = std::make_shared<const std::vector<EditorDiagnostic>>();
    return empty;
}

bool EditorAnalysis::operator==(const EditorAnalysis& other) const {
    const bool sameModel = SemanticModel == other.SemanticModel ||
                           (SemanticModel && other.SemanticModel && *SemanticModel == *other.SemanticModel);
    const auto& mine = Diagnostics ? *Diagnostics : *EmptyDiagnostics();
    const auto& theirs = other.Diagnostics ? *other.Diagnostics : *EmptyDiagnostics();
    return sameModel && mine == theirs;
}

}  // namespace ZavikBasic::Ide
