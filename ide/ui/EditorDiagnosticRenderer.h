#pragma once
// Red zigzags under the text of each diagnostic of the latest analysis, and the message in
// a tool tip while the pointer rests on that text.

#include "CodeEditor.h"
#include "ide/editor/DiagnosticSquiggles.h"

#include <QColor>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

class EditorDiagnosticRenderer : public EditorBackgroundRenderer {
public:
    explicit EditorDiagnosticRenderer(CodeEditor* editor);
    Layer DrawLayer() const override { return Layer::Selection; }
    void Draw(QPainter& painter) override;

    void UpdateDiagnostics(const std::vector<EditorDiagnostic>& diagnostics);
    void RefreshTheme();
    const std::vector<DiagnosticSegment>& Segments() const { return m_segments; }
    // The message of the first squiggle whose text contains the point (view coordinates).
    std::optional<QString> TryGetDiagnosticMessage(QPointF position) const;

private:
    void TextView_PointerMoved(QPointF position);
    void CloseToolTip();

    CodeEditor* m_editor;
    QColor m_errorColor;
    std::vector<DiagnosticSegment> m_segments;
    bool m_isToolTipOpen = false;
};

}  // namespace ZavikBasic::Ide
