#include "HelpPageControl.h"

#include "BackgroundPriority.h"
#include "HelpPageWidgets.h"
#include "MainWindow.h"
#include "MaterialIcon.h"
#include "ide/shell/App.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace ZavikBasic::Ide {

namespace {

QPushButton* NavigationButton(const char* name, const char* icon, const QString& toolTip, bool enabled,
                              const std::function<void()>& action, QWidget* owner) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("class", QStringList{QStringLiteral("toolbar-icon")});
    button->setIcon(ButtonForegroundIcon(QString::fromLatin1(icon), button));
    button->setIconSize(QSize(16, 16));
    button->setMinimumWidth(28);
    button->setFixedHeight(24);
    button->setToolTip(toolTip);
    button->setEnabled(enabled);
    // Queued: the action may replace this page, button included.
    QObject::connect(button, &QPushButton::clicked, owner, [action] { if (action) action(); }, Qt::QueuedConnection);
    return button;
}

}  // namespace

HelpPageControl::HelpPageControl(std::vector<HelpControl> content, HelpPageControlOptions options, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)), m_options(std::move(options)) {
    setObjectName(QStringLiteral("HelpPageControl"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(BuildToolbar());

    m_scrollViewer = new QScrollArea;
    m_scrollViewer->setObjectName(QStringLiteral("HelpScrollViewer"));
    m_scrollViewer->setFrameShape(QFrame::NoFrame);
    m_scrollViewer->setWidgetResizable(true);
    m_scrollViewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->addWidget(m_scrollViewer, 1);
    RebuildContent();
    connect(m_scrollViewer->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_options.ScrollChanged) m_options.ScrollChanged(std::max(0, value));
    });
    if (App* app = App::Current()) connect(app, &App::ThemeFlavorChanged, this, [this] { RebuildContent(); });
}

QWidget* HelpPageControl::BuildToolbar() {
    const QColor border = MainWindow::GetThemeBrush(QStringLiteral("ButtonShadowBrush"), QColor(0xFF808080));
    auto* toolbar = new HelpBox(Qt::transparent, border, QMargins(0, 0, 0, 1), QMargins());
    toolbar->setObjectName(QStringLiteral("HelpPageToolbar"));
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(20, 8, 20, 8 + 1);
    layout->setSpacing(6);
    const HelpPageControlOptions& o = m_options;
    layout->addWidget(NavigationButton("HelpBackButton", "ArrowLeft", QStringLiteral("Back"), o.BackEnabled, o.Back, this));
    layout->addWidget(NavigationButton("HelpHomeButton", "Home", QStringLiteral("Home"), o.HomeEnabled, o.Home, this));
    layout->addWidget(
        NavigationButton("HelpForwardButton", "ArrowRight", QStringLiteral("Forward"), o.ForwardEnabled, o.Forward, this));
    layout->addStretch(1);
    if (o.ShowMoveToTab) {
        layout->addWidget(NavigationButton("HelpMoveToTabButton", "Tab", QStringLiteral("Move help viewer back to tab"),
                                           true, o.MoveToTab, this));
    }
    if (o.ShowDock) {
        layout->addWidget(
            NavigationButton("HelpDockButton", "DockLeft", QStringLiteral("Dock help viewer left"), true, o.Dock, this));
    }
    if (o.ShowDetach) {
        layout->addWidget(
            NavigationButton("HelpDetachButton", "OpenInNew", QStringLiteral("Detach help viewer"), true, o.Detach, this));
    }
    return toolbar;
}

void HelpPageControl::RebuildContent() {
    const int position = m_scrollViewer->verticalScrollBar()->value();
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("HelpPageContent"));
    column->setAutoFillBackground(true);
    QPalette palette = column->palette();
    palette.setColor(QPalette::Window,
                     MainWindow::GetThemeBrush(QStringLiteral("WindowBackgroundBrush"), palette.color(QPalette::Window)));
    column->setPalette(palette);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    AddHelpControls(m_content, layout, m_options.LinkActivated);
    layout->addStretch(1);
    QWidget* old = m_scrollViewer->takeWidget();
    m_scrollViewer->setWidget(column);
    if (old) old->deleteLater();
    m_scrollViewer->verticalScrollBar()->setValue(position);
}

void HelpPageControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_restorePosted) return;
    m_restorePosted = true;
    // After layout, so the page is as tall as it will be; later showings keep the position.
    PostAtBackgroundPriority(this, [this] {
        QScrollBar* bar = m_scrollViewer->verticalScrollBar();
        bar->setValue(qRound(std::max(0.0, m_options.InitialScrollOffset)));
        if (m_options.ScrollChanged) m_options.ScrollChanged(std::max(0, bar->value()));
    });
}

}  // namespace ZavikBasic::Ide
