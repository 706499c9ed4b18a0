#pragma once
// Thin vertical lines in the indentation of every block that encloses the caret's line,
// the innermost thicker. The blocks are found on a pool thread, 90 ms after the last edit.

#include "CodeEditor.h"
#include "ide/editor/ScopeGuideCalculator.h"

#include <QColor>
#include <QFutureWatcher>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ZavikBasic::Ide {

class EditorScopeGuideRenderer : public EditorBackgroundRenderer {
public:
    // The preference is asked at every refresh and draw.
    EditorScopeGuideRenderer(CodeEditor* editor, std::function<bool()> getShowScopeGuides);
    ~EditorScopeGuideRenderer() override;
    Layer DrawLayer() const override { return Layer::Background; }
    void Draw(QPainter& painter) override;

    void RefreshPreferences();
    void RefreshTheme();
    const std::vector<ScopeGuide>& Guides() const { return m_guides; }
    // A refresh is queued or running.
    bool IsRefreshPending() const { return m_pending != nullptr; }

private:
    void QueueRefreshGuides(bool immediate);
    void CancelPendingRefresh();

    CodeEditor* m_editor;
    std::function<bool()> m_getShowScopeGuides;
    std::vector<ScopeGuide> m_guides;
    QColor m_color;
    qint32 m_generation = 0;
    std::shared_ptr<std::atomic<qint32>> m_latestGeneration = std::make_shared<std::atomic<qint32>>(0);
    // The pending request; deleting it drops its timer and its result.
    std::unique_ptr<QObject> m_pending;
};

}  // namespace ZavikBasic::Ide
