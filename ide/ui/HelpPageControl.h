#pragma once
// The page control of a help viewer: a toolbar with the viewer's navigation and placement
// buttons over the page's text, written from its render model into one scrolling document
// with a copy button on each code example. The page reports its scroll position, and
// restores the one it was opened with once, after layout.

#include "ide/help/HelpRenderModel.h"

#include <QWidget>
#include <functional>

class QAbstractScrollArea;
class QTextBrowser;

namespace ZavikBasic::Ide {

struct HelpPageControlOptions {
    bool BackEnabled = false;
    bool HomeEnabled = true;
    bool ForwardEnabled = false;
    bool ShowDock = false;
    bool ShowDetach = false;
    bool ShowMoveToTab = false;
    double InitialScrollOffset = 0;
    std::function<void(double)> ScrollChanged;
    std::function<void()> Back;
    std::function<void()> Home;
    std::function<void()> Forward;
    std::function<void()> Dock;
    std::function<void()> Detach;
    std::function<void()> MoveToTab;
    std::function<void(const QString&)> LinkActivated;
};

class HelpPageControl : public QWidget {
public:
    HelpPageControl(std::vector<HelpControl> content, HelpPageControlOptions options, QWidget* parent = nullptr);

    // The scrolling text of the page.
    QAbstractScrollArea* ScrollViewer() const;
    QTextBrowser* TextView() const;
    const std::vector<HelpControl>& Content() const { return m_content; }
    // Rebuilds the column in the current theme's colours, keeping the scroll position.
    void RebuildContent();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildToolbar();

    std::vector<HelpControl> m_content;
    HelpPageControlOptions m_options;
    class HelpPageView* m_view = nullptr;
    bool m_restorePosted = false;
};

}  // namespace ZavikBasic::Ide
