/*
 * Forwards one analysis result, or one debug state, to whichever of the editor's colouriser,
 * renderers and indicator bar are set, and skips those that are null.
 */
#include "EditorServices.h"

#include "EditorDebugLineRenderer.h"
#include "EditorDiagnosticRenderer.h"
#include "EditorIndicatorBar.h"
#include "EditorRoutineSeparatorRenderer.h"
#include "ZavikBasicSyntaxColorizer.h"

namespace ZavikBasic::Ide {

void EditorServices::UpdateAnalysis(const EditorAnalysis& analysis, const QString& analysisFileName) const {
    if (SyntaxColorizer) SyntaxColorizer->UpdateAnalysis(analysis);
    if (DiagnosticRenderer) DiagnosticRenderer->UpdateDiagnostics(*analysis.Diagnostics);
    // The file name goes only to the bar and the separator renderer, which both use it to keep to
    // this file's marks.
    if (IndicatorBar) IndicatorBar->UpdateAnalysis(analysis, analysisFileName);
    if (RoutineSeparatorRenderer) RoutineSeparatorRenderer->UpdateRoutines(analysis.Routines(), analysisFileName);
}

void EditorServices::UpdateDebugState(const std::set<qint32>& breakpoints, std::optional<qint32> executionLine) const {
    // The tints and the bar's icons receive the same state, and each one drops lines below 1 on
    // its own.
    if (DebugLineRenderer) DebugLineRenderer->UpdateDebugState(breakpoints, executionLine);
    if (IndicatorBar) IndicatorBar->UpdateDebugState(breakpoints, executionLine);
}

}  // namespace ZavikBasic::Ide
