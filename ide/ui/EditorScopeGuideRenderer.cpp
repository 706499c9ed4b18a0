#include "EditorScopeGuideRenderer.h"

#include "EditorThemeColor.h"
#include "ide/editor/EditorRowGeometry.h"

#include <QPainter>
#include <QTextDocument>
#include <QTimer>
#include "WorkerTask.h"

#include <QScrollBar>

namespace ZavikBasic::Ide {

namespace {
constexpr int TypingDelayMs = 90;
constexpr double NormalThickness = 1;
constexpr double ActiveThickness = 2;
}  // namespace

EditorScopeGuideRenderer::EditorScopeGuideRenderer(CodeEditor* editor, std::function<bool()> getShowScopeGuides)
    : m_editor(editor), m_getShowScopeGuides(std::move(getShowScopeGuides)),
      m_color(EditorThemeColor(QStringLiteral("ScopeGuideBrush"), QColor(0xAC, 0xB0, 0xBE, 0x80))) {
    editor->AddTextEditedHandler([this](const EditorTextChange&) {
        if (m_getShowScopeGuides()) QueueRefreshGuides(false);
    });
    QueueRefreshGuides(true);
}

EditorScopeGuideRenderer::~EditorScopeGuideRenderer() = default;

void EditorScopeGuideRenderer::RefreshPreferences() {
    if (m_getShowScopeGuides()) {
        QueueRefreshGuides(true);
        return;
    }
    CancelPendingRefresh();
    m_guides.clear();
    m_editor->viewport()->update();
}

void EditorScopeGuideRenderer::RefreshTheme() {
    m_color = EditorThemeColor(QStringLiteral("ScopeGuideBrush"), QColor(0xAC, 0xB0, 0xBE, 0x80));
    RefreshPreferences();
}

void EditorScopeGuideRenderer::CancelPendingRefresh() {
    ++m_generation;
    m_pending.reset();
}

void EditorScopeGuideRenderer::QueueRefreshGuides(bool immediate) {
    CancelPendingRefresh();
    const qint32 generation = m_generation;
    m_pending = std::make_unique<QObject>();
    QObject* pending = m_pending.get();
    // The text is copied when the wait ends, so a burst of keystrokes copies it once.
    QTimer::singleShot(immediate ? 0 : TypingDelayMs, pending, [this, pending, generation] {
        using Result = WorkerResult<std::vector<ScopeGuide>>;
        auto* watcher = new QFutureWatcher<Result>(pending);
        QObject::connect(watcher, &QFutureWatcherBase::finished, pending, [this, watcher, generation] {
            if (generation != m_generation) return;
            if (watcher->result().Value) m_guides = *watcher->result().Value;
            m_pending.release()->deleteLater();  // the watcher is still in its signal
            m_editor->viewport()->update();
        });
        watcher->setFuture(RunOnWorker<std::vector<ScopeGuide>>(
            [text = m_editor->Text()] { return ScopeGuideCalculator::Calculate(text); }));
    });
}

void EditorScopeGuideRenderer::Draw(QPainter& painter) {
    if (!m_getShowScopeGuides() || m_guides.empty()) return;
    const std::vector<VisualRow> rows = m_editor->VisibleRows();
    if (rows.empty()) return;
    const qint32 caretLine = m_editor->CaretLine();
    // Indentation counts from the text's left edge, right of the document margin.
    const double textLeft = m_editor->document()->documentMargin() - m_editor->horizontalScrollBar()->value();
    const double viewWidth = m_editor->viewport()->width();
    const double characterWidth = m_editor->SpaceWidth();
    for (const ScopeGuide& guide : GetVisibleGuides(m_guides, caretLine)) {
        const auto extent = ScopeGuideExtent(guide, rows);
        if (!extent) continue;
        const double thickness = IsActiveGuide(guide, m_guides, caretLine) ? ActiveThickness : NormalThickness;
        const QRectF rect = ScopeGuideRect(guide, characterWidth, thickness, extent->first, extent->second,
                                           viewWidth - textLeft);
        if (rect.isEmpty()) continue;
        painter.fillRect(rect.translated(textLeft, 0), m_color);
    }
}

}  // namespace ZavikBasic::Ide
