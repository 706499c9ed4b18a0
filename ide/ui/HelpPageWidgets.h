#pragma once
// Widgets for the controls of a help page's render model, coloured by the theme brushes.

#include "ide/help/HelpRenderModel.h"

#include <QColor>
#include <QMargins>
#include <QWidget>
#include <functional>

class QBoxLayout;

namespace ZavikBasic::Ide {

using HelpLinkAction = std::function<void(const QString&)>;

// A background with border lines of one colour, painted directly: cheaper than a style
// sheet for the many cells and code blocks of a long page. The margin stays unpainted.
class HelpBox : public QWidget {
public:
    HelpBox(QColor background, QColor border, QMargins lines, QMargins margin, int radius = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
    QColor m_border;
    QMargins m_lines;
    QMargins m_margin;
    int m_radius;
};

// Adds the widgets of the controls to the layout, in order, with the given spacing.
void AddHelpControls(const std::vector<HelpControl>& controls, QBoxLayout* layout, const HelpLinkAction& link);

// The code example's rich text: one coloured span per run.
QString HelpCodeHtml(const std::vector<HelpCodeRun>& runs);

}  // namespace ZavikBasic::Ide
