#include "EditorScopeGuideRenderer.h"

#include "EditorThemeColor.h"
#include "ide/editor/EditorRowGeometry.h"

#include <QPainter>
#include <algorithm>
#include <map>
#include <QPromise>
#include <QThreadPool>
#include <QTextDocument>
#include <QTimer>

#include <QScrollBar>

namespace ZavikBasic::Ide {

namespace {
constexpr int TypingDelayMs = 90;
constexpr double NormalThickness = 1;
constexpr double ActiveThickness = 2;

// One thread of their own for every editor's guides: a long document's scan never holds up
// the shared pool that painting and other work use, and queued scans run one at a time.
QThreadPool& GuidePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}
}  // namespace

EditorScopeGuideRenderer::EditorScopeGuideRenderer(CodeEditor* editor, std::function<bool()> getShowScopeGuides)
    : m_editor(editor), m_getShowScopeGuides(std::move(getShowScopeGuides)),
      m_color(EditorThemeColor(QStringLiteral("ScopeGuideBrush"), QColor(0xAC, 0xB0, 0xBE, 0x80))) {
    editor->AddTextEditedHandler([this](const EditorTextChange&) {
        if (m_getShowScopeGuides()) QueueRefreshGuides(false);
    });
    if (m_getShowScopeGuides()) QueueRefreshGuides(true);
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
    m_latestGeneration->store(++m_generation);
    m_pending.reset();
}

void EditorScopeGuideRenderer::QueueRefreshGuides(bool immediate) {
    CancelPendingRefresh();
    const qint32 generation = m_generation;
    m_pending = std::make_unique<QObject>();
    QObject* pending = m_pending.get();
    // The text is copied when the wait ends, so a burst of keystrokes copies it once.
    QTimer::singleShot(immediate ? 0 : TypingDelayMs, pending, [this, pending, generation] {
        auto* watcher = new QFutureWatcher<std::vector<ScopeGuide>>(pending);
        QObject::connect(watcher, &QFutureWatcherBase::finished, pending, [this, watcher, generation] {
            if (generation != m_generation || watcher->future().resultCount() == 0) return;
            m_guides = watcher->result();
            m_pending.release()->deleteLater();  // the watcher is still in its signal
            m_editor->viewport()->update();
        });
        auto promise = std::make_shared<QPromise<std::vector<ScopeGuide>>>();
        promise->start();
        watcher->setFuture(promise->future());
        // A scan superseded while it waited for the thread is skipped.
        GuidePool().start([promise, latest = m_latestGeneration, generation, text = m_editor->Text()] {
            if (latest->load() == generation) promise->addResult(ScopeGuideCalculator::Calculate(text));
            promise->finish();
        });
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
    // Guides of one indentation often overlap (an If that ends on its own line stays open
    // to the next closer): each column is filled once over the union of its guides, so
    // the translucent colour stays even and a long document paints few rectangles.
    std::map<std::pair<double, double>, std::vector<std::pair<double, double>>> columns;  // (left, width) -> spans
    for (const ScopeGuide& guide : GetVisibleGuides(m_guides, caretLine)) {
        const auto extent = ScopeGuideExtent(guide, rows);
        if (!extent) continue;
        const double thickness = IsActiveGuide(guide, m_guides, caretLine) ? ActiveThickness : NormalThickness;
        const QRectF rect =
            ScopeGuideRect(guide, characterWidth, thickness, extent->first, extent->second, viewWidth - textLeft);
        if (rect.isEmpty()) continue;
        columns[{rect.left() + textLeft, rect.width()}].emplace_back(rect.top(), rect.bottom());
    }
    for (auto& [column, spans] : columns) {
        std::sort(spans.begin(), spans.end());
        std::pair<double, double> run = spans.front();
        const auto fill = [&, &column = column] {
            painter.fillRect(QRectF(column.first, run.first, column.second, run.second - run.first), m_color);
        };
        for (const auto& span : spans) {
            if (span.first > run.second) {
                fill();
                run = span;
            } else {
                run.second = std::max(run.second, span.second);
            }
        }
        fill();
    }
}

}  // namespace ZavikBasic::Ide
