#pragma once
// A horizontal bar that trades height between the rows above and below it: dragging it
// reports how far the pointer moved, and the owner decides the new heights.

#include <QWidget>
#include <functional>

namespace ZavikBasic::Ide {

class GridSplitter : public QWidget {
public:
    GridSplitter(std::function<void(int deltaY)> dragged, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(int)> m_dragged;
    int m_lastY = 0;
    bool m_dragging = false;
};

}  // namespace ZavikBasic::Ide
