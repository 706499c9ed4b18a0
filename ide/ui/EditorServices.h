#pragma once
// The language services of one document editor. The editor owns the renderers and the
// colorizer; the indicator bar lives in the document's page beside the editor. Equal when
// every member is the same object.

#include "ide/editor/EditorAnalysis.h"

#include <QString>
#include <optional>
#include <set>

namespace ZavikBasic::Ide {

class ZavikBasicSyntaxColorizer;
class EditorDiagnosticRenderer;
class EditorDebugLineRenderer;
class EditorIndicatorBar;
class EditorScopeGuideRenderer;
class EditorRoutineSeparatorRenderer;
class EditorNavigationLinkRenderer;

struct EditorServices {
    ZavikBasicSyntaxColorizer* SyntaxColorizer = nullptr;
    EditorDiagnosticRenderer* DiagnosticRenderer = nullptr;
    EditorDebugLineRenderer* DebugLineRenderer = nullptr;
    EditorIndicatorBar* IndicatorBar = nullptr;
    EditorScopeGuideRenderer* ScopeGuideRenderer = nullptr;
    EditorRoutineSeparatorRenderer* RoutineSeparatorRenderer = nullptr;
    EditorNavigationLinkRenderer* NavigationLinkRenderer = nullptr;

    bool operator==(const EditorServices&) const = default;

    // Hands a new analysis to every service that shows it (colours, squiggles, marks,
    // separators); analysisFileName is the name the document was analysed under. Only
    // colours and marks change: the text does not, so no new analysis follows.
    void UpdateAnalysis(const EditorAnalysis& analysis, const QString& analysisFileName) const;
    // The breakpoint and paused-line marks of the bar and the tints.
    void UpdateDebugState(const std::set<qint32>& breakpoints, std::optional<qint32> executionLine) const;
};

}  // namespace ZavikBasic::Ide
