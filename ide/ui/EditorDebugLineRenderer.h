#pragma once
// Tints across the view under every breakpoint line and under the line where the debugged
// program is paused (over the breakpoint tint when both apply).

#include "CodeEditor.h"

#include <QColor>
#include <optional>
#include <set>

namespace ZavikBasic::Ide {

class EditorDebugLineRenderer : public EditorBackgroundRenderer {
public:
    explicit EditorDebugLineRenderer(CodeEditor* editor);
    Layer DrawLayer() const override { return Layer::Selection; }
    void Draw(QPainter& painter) override;

    void UpdateDebugState(const std::set<qint32>& breakpoints, std::optional<qint32> executionLine);
    void RefreshTheme();
    // A theme colour with the tint's own alpha: themes define the accents opaque.
    static QColor CreateAlphaBrush(const QString& key, const QColor& fallback);

    const std::set<qint32>& Breakpoints() const { return m_breakpoints; }
    std::optional<qint32> ExecutionLine() const { return m_executionLine; }

private:
    CodeEditor* m_editor;
    std::set<qint32> m_breakpoints;
    std::optional<qint32> m_executionLine;
    QColor m_breakpointColor;
    QColor m_executionColor;
};

}  // namespace ZavikBasic::Ide
