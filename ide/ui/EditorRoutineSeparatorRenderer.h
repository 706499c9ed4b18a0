#pragma once
// A thin band across the view at the top of each routine's declaration line, and the
// underline of the name that modifier-hover navigation found to be a link.

#include "CodeEditor.h"

#include "compiler/semantic/SemanticModel.h"

#include <QColor>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace ZavikBasic::Ide {

class EditorRoutineSeparatorRenderer : public EditorBackgroundRenderer {
public:
    // The preference is asked at every draw.
    EditorRoutineSeparatorRenderer(CodeEditor* editor, std::function<bool()> getShowRoutineSeparators);
    Layer DrawLayer() const override { return Layer::Background; }
    void Draw(QPainter& painter) override;

    // Routines of other files than fileName draw nothing here.
    void UpdateRoutines(const std::vector<Compiler::RoutineSymbol>& routines, const QString& fileName);
    static QColor CreateSeparatorPen();
    void SetSeparatorPen(const QColor& color);
    const std::set<qint32>& SeparatorLines() const { return m_lines; }

private:
    CodeEditor* m_editor;
    std::function<bool()> m_getShowRoutineSeparators;
    std::set<qint32> m_lines;
    QColor m_color;
};

class EditorNavigationLinkRenderer : public EditorBackgroundRenderer {
public:
    explicit EditorNavigationLinkRenderer(CodeEditor* editor);
    Layer DrawLayer() const override { return Layer::Selection; }
    void Draw(QPainter& painter) override;

    void SetTarget(qint32 startOffset, qint32 length);
    void Clear();
    void RefreshTheme();
    static QColor CreateUnderlinePen();

    struct NavigationSegment {
        qint32 StartOffset = 0;
        qint32 Length = 0;
        bool operator==(const NavigationSegment&) const = default;
    };
    std::optional<NavigationSegment> Target() const { return m_target; }

private:
    CodeEditor* m_editor;
    QColor m_color;
    std::optional<NavigationSegment> m_target;
};

}  // namespace ZavikBasic::Ide
