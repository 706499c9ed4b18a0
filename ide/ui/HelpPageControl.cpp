/*
 * Builds a help page as a toolbar over a text browser. The browser shows a document made by
 * BuildHelpPageDocument from the page's controls, with theme colours looked up through MainWindow.
 * Copy buttons are laid over the code examples. They are created lazily and placed only for the
 * examples in view, once pending events have run, after each scroll, resize or layout growth. A
 * theme change rebuilds the document and keeps the scroll position. The first showing restores the
 * options' initial offset and reports it.
 */
#include "HelpPageControl.h"

#include "BackgroundPriority.h"
#include "HelpPageDocument.h"
#include "MainWindow.h"
#include "MaterialIcon.h"
#include "ide/shell/App.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextFrame>

namespace ZavikBasic::Ide {

namespace {

// Has the key-and-fallback shape that the document builder calls for brush lookups, so every
// colour on the page comes from MainWindow's theme brushes.
QColor ThemeBrush(const QString& key, const QColor& fallback) { return MainWindow::GetThemeBrush(key, fallback); }

// A 16-pixel icon on a button at least 28 wide and exactly 24 high; the class property lets the
// style sheet treat it as a toolbar icon.
QPushButton* IconButton(const char* name, const char* icon, const QString& toolTip) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("class", QStringList{QStringLiteral("toolbar-icon")});
    button->setIcon(ButtonForegroundIcon(QString::fromLatin1(icon), button));
    button->setIconSize(QSize(16, 16));
    button->setMinimumWidth(28);
    button->setFixedHeight(24);
    button->setToolTip(toolTip);
    return button;
}

// A disabled button never fires; an empty action is tolerated and checked at click time.
QPushButton* NavigationButton(const char* name, const char* icon, const QString& toolTip, bool enabled,
                              const std::function<void()>& action, QWidget* owner) {
    QPushButton* button = IconButton(name, icon, toolTip);
    button->setEnabled(enabled);
    // Queued: the action may replace this page, button included.
    QObject::connect(
        button, &QPushButton::clicked, owner,
        [action] {
            if (action) action();
        },
        Qt::QueuedConnection);
    return button;
}

// The toolbar's bottom line.
class ToolbarBand : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The bottom pixel row; the toolbar's layout leaves one extra pixel of bottom margin so no
        // button covers this line.
        painter.fillRect(QRect(0, height() - 1, width(), 1),
                         ThemeBrush(QStringLiteral("ButtonShadowBrush"), QColor(0xFF808080)));
    }
};

}  // namespace

// The page's text, with a copy button over each code example as it scrolls into view.
class HelpPageView : public QTextBrowser {
public:
    explicit HelpPageView(std::function<void(const QString&)> link) : m_link(std::move(link)) {
        setObjectName(QStringLiteral("HelpPageText"));
        setFrameShape(QFrame::NoFrame);
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            // The document writer sets each link's href to its index in LinkTargets, so the number
            // is turned back into that index; indices outside the list are ignored.
            const qsizetype i = url.toString().toLongLong();
            if (m_link && i >= 0 && i < m_page.LinkTargets.size()) m_link(m_page.LinkTargets[i]);
        });
        // Buttons exist only for examples in view, so scrolling must place them again.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SchedulePlaceCopyButtons(); });
    }

    // Replaces the shown document with a fresh one built from the controls in the current theme's
    // colours, dropping every copy button of the old page.
    void SetPage(const std::vector<HelpControl>& content) {
        // The viewport paints the background and, after the style sheet's repolish on a
        // theme change, keeps the palette it had: it gets the colours itself.
        for (QWidget* widget : {static_cast<QWidget*>(this), viewport()}) {
            QPalette colors = widget->palette();
            colors.setColor(QPalette::Base,
                            ThemeBrush(QStringLiteral("WindowBackgroundBrush"), colors.color(QPalette::Base)));
            colors.setColor(QPalette::Text,
                            ThemeBrush(QStringLiteral("WindowForegroundBrush"), colors.color(QPalette::Text)));
            widget->setPalette(colors);
        }
        // The buttons belong to the old page's code examples; the vector is refilled with one
        // empty slot per new example and filled as each one scrolls into view.
        for (QPushButton* button : m_copyButtons) delete button;
        m_copyButtons.clear();
        QTextDocument* previous = m_page.Document;  // ours; the control's own first document it deletes itself
        m_page = BuildHelpPageDocument(content, MainWindow::GetConfiguredEditorFontFamily(), &ThemeBrush, this);
        m_copyButtons.assign(m_page.CodeBlocks.size(), nullptr);
        setDocument(m_page.Document);
        // The old document is released only after the browser has been switched to the new one.
        if (previous) previous->deleteLater();
        // The layout grows in steps as more of the page is laid out, which moves examples, so each
        // growth places the buttons again.
        connect(m_page.Document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { SchedulePlaceCopyButtons(); });
        SchedulePlaceCopyButtons();
    }

    // Lays the page out down to the offset, so a scroll position can be restored there.
    void EnsureLaidOutTo(double offset) {
        // Hit-testing at a point forces layout down to it. Adding a viewport height lays out a
        // full screen below the offset: with offset 500 and a viewport 300 high, layout reaches y
        // 800.
        document()->documentLayout()->hitTest(QPointF(0, offset + viewport()->height()), Qt::FuzzyHit);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTextBrowser::resizeEvent(event);
        // A new width rewraps the text and moves every example.
        SchedulePlaceCopyButtons();
    }

private:
    // Once the events waiting now are done: the page is shown at its width by then, and
    // many layout steps or scroll steps need one placing only.
    void SchedulePlaceCopyButtons() {
        // Requests made while one is pending fold into it, so a burst of scroll or layout signals
        // leads to a single placing.
        if (m_placePending) return;
        m_placePending = true;
        PostAtBackgroundPriority(this, [this] {
            m_placePending = false;
            // A hidden page is not measured.
            if (isVisible()) PlaceCopyButtons();
        });
    }

    void PlaceCopyButtons() {
        // The scroll value is the document's y at the viewport's top edge, which makes the visible
        // rectangle a rectangle in document coordinates.
        const int top = verticalScrollBar()->value();
        const QRect visible(0, top, viewport()->width(), viewport()->height());
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        // Only the examples in view are measured: measuring one further down would lay
        // the whole page out at once.
        const int first = layout->hitTest(QPointF(0, top), Qt::FuzzyHit);
        int last = layout->hitTest(QPointF(visible.width(), visible.bottom()), Qt::FuzzyHit);
        // With no position found at the bottom corner, every example down to the end of the
        // document counts as a candidate.
        if (last < 0) last = document()->characterCount();
        for (std::size_t i = 0; i < m_page.CodeBlocks.size(); ++i) {
            QTextFrame* code = m_page.CodeBlocks[i].Frame;
            // An example is a candidate when its character range overlaps the visible range. Only
            // candidates are measured, so frames further down never force layout.
            const bool near = code->lastPosition() >= first && code->firstPosition() <= last;
            const QRect frame = near ? layout->frameBoundingRect(code).toAlignedRect() : QRect();
            QPushButton* button = m_copyButtons[i];
            // Examples that are out of view or have no size hide any button they already have;
            // slots without a button stay empty.
            if (frame.isEmpty() || !frame.intersects(visible)) {
                if (button) button->hide();
                continue;
            }
            if (!button) button = m_copyButtons[i] = CreateCopyButton(m_page.CodeBlocks[i].Code);
            // In the room kept right of the code's first line, level with it: the frame's
            // own rectangle starts above the box at its top margin.
            const QRectF line = layout->blockBoundingRect(document()->findBlock(code->firstPosition()));
            const int lineMiddle = qRound(line.center().y());
            // The block's right edge stops at the cell's right padding, which includes the
            // reserved button room, so the button ends 2 pixels past the start of that room.
            // Subtracting the scroll value turns document y into viewport y: a line middle of 412,
            // a button 24 high and top 300 give y 100.
            button->move(qRound(line.right()) + HelpCodeCopyButtonRoom - button->width() + 2,
                         lineMiddle - button->height() / 2 - top);
            button->show();
        }
    }

    // The button is parented to the viewport, so move() takes viewport coordinates. The copied
    // text is fixed when the button is made, with carriage returns removed.
    QPushButton* CreateCopyButton(const QString& code) {
        QPushButton* button = IconButton("HelpCopyCodeButton", "ContentCopy", QStringLiteral("Copy code"));
        button->setParent(viewport());
        button->setCursor(Qt::PointingHandCursor);
        button->resize(28, 24);
        const QString text = QString(code).remove(u'\r');
        connect(button, &QPushButton::clicked, button, [text] {
            if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
        });
        return button;
    }

    std::function<void(const QString&)> m_link;
    HelpPageDocument m_page;
    std::vector<QPushButton*> m_copyButtons;
    bool m_placePending = false;
};

HelpPageControl::HelpPageControl(std::vector<HelpControl> content, HelpPageControlOptions options, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)), m_options(std::move(options)) {
    setObjectName(QStringLiteral("HelpPageControl"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(BuildToolbar());
    m_view = new HelpPageView(m_options.LinkActivated);
    rows->addWidget(m_view, 1);
    // The first page is built before the scroll signal is connected, so setting it up reports no
    // position; the first report comes from the restore in showEvent.
    RebuildContent();
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Reports are never negative.
        if (m_options.ScrollChanged) m_options.ScrollChanged(std::max(0, value));
    });
    // Without an application the page keeps its first colours.
    if (App* app = App::Current()) connect(app, &App::ThemeFlavorChanged, this, [this] { RebuildContent(); });
}

QAbstractScrollArea* HelpPageControl::ScrollViewer() const { return m_view; }

QTextBrowser* HelpPageControl::TextView() const { return m_view; }

QWidget* HelpPageControl::BuildToolbar() {
    auto* toolbar = new ToolbarBand;
    toolbar->setObjectName(QStringLiteral("HelpPageToolbar"));
    auto* layout = new QHBoxLayout(toolbar);
    // One extra pixel at the bottom keeps the buttons clear of the band's line.
    layout->setContentsMargins(20, 8, 20, 8 + 1);
    layout->setSpacing(6);
    const HelpPageControlOptions& o = m_options;
    layout->addWidget(
        NavigationButton("HelpBackButton", "ArrowLeft", QStringLiteral("Back"), o.BackEnabled, o.Back, this));
    layout->addWidget(NavigationButton("HelpHomeButton", "Home", QStringLiteral("Home"), o.HomeEnabled, o.Home, this));
    layout->addWidget(NavigationButton("HelpForwardButton", "ArrowRight", QStringLiteral("Forward"), o.ForwardEnabled,
                                       o.Forward, this));
    layout->addStretch(1);
    // Placement buttons appear only when the options ask for them, and they are always enabled.
    if (o.ShowMoveToTab) {
        layout->addWidget(NavigationButton("HelpMoveToTabButton", "Tab", QStringLiteral("Move help viewer back to tab"),
                                           true, o.MoveToTab, this));
    }
    if (o.ShowDock) {
        layout->addWidget(NavigationButton("HelpDockButton", "DockLeft", QStringLiteral("Dock help viewer left"), true,
                                           o.Dock, this));
    }
    if (o.ShowDetach) {
        layout->addWidget(NavigationButton("HelpDetachButton", "OpenInNew", QStringLiteral("Detach help viewer"), true,
                                           o.Detach, this));
    }
    return toolbar;
}

void HelpPageControl::RebuildContent() {
    // The old position is read before the new document resets the scroll bar.
    const int position = m_view->verticalScrollBar()->value();
    m_view->SetPage(m_content);
    // The new document is laid out lazily, so its scroll range can start short and setValue would
    // clamp to it. Laying out to the old position first gives the bar room: with position 2000,
    // layout runs to 2000 plus one viewport height.
    if (position > 0) m_view->EnsureLaidOutTo(position);
    m_view->verticalScrollBar()->setValue(position);
}

void HelpPageControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing restores the offset; later showings keep whatever position the page
    // has then.
    if (m_restorePosted) return;
    m_restorePosted = true;
    // After layout, so the page is as tall as it will be; later showings keep the position.
    PostAtBackgroundPriority(this, [this] {
        // Negative offsets count as 0. The report gives the value the bar actually reached, which
        // is lower than the offset when the page is shorter.
        const double offset = std::max(0.0, m_options.InitialScrollOffset);
        if (offset > 0) m_view->EnsureLaidOutTo(offset);
        QScrollBar* bar = m_view->verticalScrollBar();
        bar->setValue(qRound(offset));
        if (m_options.ScrollChanged) m_options.ScrollChanged(std::max(0, bar->value()));
    });
}

}  // namespace ZavikBasic::Ide
