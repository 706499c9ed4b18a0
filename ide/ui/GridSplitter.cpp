/*
 * Turns left-button drags into vertical steps for the owner's callback. A press starts tracking
 * the pointer, each move reports the change in y since the previous event, and the release ends
 * tracking. The widget only reports deltas and never resizes anything itself.
 */
#include "GridSplitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace ZavikBasic::Ide {

GridSplitter::GridSplitter(std::function<void(int)> dragged, QWidget* parent)
    : QWidget(parent), m_dragged(std::move(dragged)) {
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_StyledBackground);
}

void GridSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragging = true;
    // Screen coordinates stay put when the owner moves this bar in answer to a delta; widget
    // coordinates would shift under the pointer.
    m_lastY = event->globalPosition().toPoint().y();
}

void GridSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    const int y = event->globalPosition().toPoint().y();
    // A zero change is not reported, and an empty callback is never called.
    if (y != m_lastY && m_dragged) m_dragged(y - m_lastY);
    m_lastY = y;
}

void GridSplitter::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

void GridSplitter::paintEvent(QPaintEvent*) {
    // Lets the style sheet paint its background.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace ZavikBasic::Ide
