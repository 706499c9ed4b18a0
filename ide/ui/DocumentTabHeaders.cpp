// Document tab headers (main-file star, name with its unsaved mark, close button), their
// context menu, the main-file toggle, and reordering by dragging and middle-click closing.
#include "DocumentWorkspace.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace ZavikBasic::Ide {

// Rebuilds the whole header widget on every call and puts it in the tab's left button slot in
// place of the tab text. It runs on creation, on dirty changes and when the main file changes.
void DocumentWorkspace::UpdateDocumentTabHeader(const DocumentPtr& document) {
    const int index = m_tabs->indexOf(document->Tab);
    // A tab that is no longer in the tab widget gets no header.
    if (index < 0) return;
    QTabBar* bar = m_tabs->tabBar();

    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("DocumentTabHeader"));
    auto* outerLayout = new QHBoxLayout(outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setSpacing(4);
    // The inner widget keeps the star and the name together as one unit beside the close button.
    auto* inner = new QWidget(outer);
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(4);
    if (document == m_mainDocument) {
        auto* star = new QLabel(QStringLiteral("★"), inner);
        star->setObjectName(QStringLiteral("MainFileMark"));
        // The host may not supply a brush lookup, in which case the star is black.
        const QColor color = m_host.GetThemeBrush ? m_host.GetThemeBrush(QStringLiteral("RunAccentBrush"), Qt::black)
                                                  : QColor(Qt::black);
        star->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
        innerLayout->addWidget(star, 0, Qt::AlignVCenter);
    }
    auto* name = new QLabel(GetDisplayDocumentName(*document), inner);
    name->setObjectName(QStringLiteral("DocumentName"));
    // Plain text, so a file name that looks like markup shows as typed.
    name->setTextFormat(Qt::PlainText);
    innerLayout->addWidget(name, 0, Qt::AlignVCenter);
    outerLayout->addWidget(inner, 0, Qt::AlignVCenter);

    auto* close = new QToolButton(outer);
    close->setText(QStringLiteral("×"));
    close->setObjectName(QStringLiteral("TabCloseButton"));
    close->setProperty("class", QStringList{QStringLiteral("tab-close-button")});
    close->setAutoRaise(true);
    // The tab page is captured rather than the document. A click after removal finds no document,
    // and the tab is no longer in the widget, so nothing closes.
    QWidget* tab = document->Tab;
    connect(close, &QToolButton::clicked, this,
            [this, tab] { RunGuarded([this, tab] { return CloseTabAsync(tab); }); });
    outerLayout->addWidget(close, 0, Qt::AlignVCenter);

    // The header's actions are its context menu, rebuilt with it.
    outer->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu is parented to the header and is deleted with it. Only its actions are put on the
    // header.
    QMenu* menu = BuildDocumentTabContextMenu(document, outer);
    outer->addActions(menu->actions());

    // The old header is deleted later, not at once, because this call can come from the old
    // header's own menu action.
    QWidget* old = bar->tabButton(index, QTabBar::LeftSide);
    // Emptied so that only the header widget shows the name.
    m_tabs->setTabText(index, QString());
    // Unsaved documents show their display name as the tooltip, and saved ones their path.
    m_tabs->setTabToolTip(index, document->FilePath.isEmpty() ? document->DisplayName : document->FilePath);
    bar->setTabButton(index, QTabBar::LeftSide, outer);
    if (old) old->deleteLater();
}

QMenu* DocumentWorkspace::BuildDocumentTabContextMenu(const DocumentPtr& document, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const QString text =
        document == m_mainDocument ? QStringLiteral("Unset main file") : QStringLiteral("Mark as main file");
    // A weak pointer, so the menu does not keep a closed document alive. RemoveDocument nulls Tab,
    // which the check below also rejects.
    const std::weak_ptr<DocumentTab> weak = document;
    QAction* toggle = menu->addAction(text);
    connect(toggle, &QAction::triggered, this, [this, weak] {
        if (const DocumentPtr d = weak.lock(); d && d->Tab) ToggleMainDocument(d);
    });
    return menu;
}

void DocumentWorkspace::ToggleMainDocument(const DocumentPtr& document) {
    // Only documents whose path, or display name when unsaved, counts as source can be main.
    if (!IsCodeDocument(*document)) {
        SetStatus(QStringLiteral("Only ZavikBasic source files can be marked as main."));
        return;
    }
    const DocumentPtr old = m_mainDocument;
    // Toggling the current main file unsets it. Any other document takes the star.
    m_mainDocument = old == document ? nullptr : document;
    // The old header is rebuilt so that its star goes.
    if (old) UpdateDocumentTabHeader(old);
    UpdateDocumentTabHeader(document);
    Notify(m_host.RefreshDocumentState);
    Notify(m_host.UpdateProgramCommandState);
    // All analyses are queued again, since they depend on which file is main.
    Notify(m_host.QueueAllDocumentAnalyses);
    SetStatus(m_mainDocument ? QStringLiteral("Main file set to ") + m_mainDocument->DisplayName + QStringLiteral(".")
                             : QStringLiteral("Main file unset."));
}

void DocumentWorkspace::MoveDocumentTab(const DocumentPtr& dragged, const DocumentPtr& target) {
    const int from = m_tabs->indexOf(dragged->Tab);
    const int to = m_tabs->indexOf(target->Tab);
    if (from < 0 || to < 0 || from == to) return;
    // The dragged tab always lands directly before the tab the pointer entered.
    m_tabs->tabBar()->moveTab(from, from < to ? to - 1 : to);
    m_tabs->setCurrentWidget(dragged->Tab);
}

bool DocumentWorkspace::eventFilter(QObject* watched, QEvent* event) {
    QTabBar* bar = m_tabs->tabBar();
    if (watched != bar) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Off any tab, tabAt gives -1, and widget(-1) gives null.
        QWidget* tab = m_tabs->widget(bar->tabAt(mouse->position().toPoint()));
        if (mouse->button() == Qt::MiddleButton) {
            // A middle click also ends any drag that was tracked.
            m_draggedDocument = nullptr;
            m_isTabDragActive = false;
            if (tab) RunGuarded([this, tab] { return CloseTabAsync(tab); });
            // Consumed, so the tab bar does not select the tab being closed.
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            m_draggedDocument = FindDocumentByTab(tab);
            m_lastEnteredDocument = m_draggedDocument;
            // Global coordinates keep the drag threshold steady while tabs move under the pointer.
            m_tabDragStartPoint = mouse->globalPosition().toPoint();
            m_isTabDragActive = false;
        }
        return false;  // the tab bar still selects the tab
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_draggedDocument || !(mouse->buttons() & Qt::LeftButton)) return false;
        if (!m_isTabDragActive) {
            const QPoint moved = mouse->globalPosition().toPoint() - m_tabDragStartPoint;
            // A drag starts once the pointer moves 4px or more on either axis.
            if (std::abs(moved.x()) < 4 && std::abs(moved.y()) < 4) return false;
            m_isTabDragActive = true;
        }
        // Entering another document's header moves the dragged tab before it.
        const DocumentPtr entered = FindDocumentByTab(m_tabs->widget(bar->tabAt(mouse->position().toPoint())));
        // A move happens only on entering a different header, so staying over one header moves the
        // tab at most once.
        if (entered != m_lastEnteredDocument) {
            m_lastEnteredDocument = entered;
            if (entered && entered != m_draggedDocument) MoveDocumentTab(m_draggedDocument, entered);
        }
        // Consumed while a button is held over a known tab, so the tab bar's own handling does not
        // act on the move as well.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Release ends any drag. The event still goes on to the tab bar.
        m_draggedDocument = nullptr;
        m_lastEnteredDocument = nullptr;
        m_isTabDragActive = false;
        return false;
    default: return false;
    }
}

}  // namespace ZavikBasic::Ide
