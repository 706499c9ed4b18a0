#pragma once
// The help viewers of the main window: help tabs among the documents, and the surfaces of
// the docked viewer and the detached window. Each keeps the page it shows and its history.

#include "ide/help/HelpHistory.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace ZavikBasic::Ide {

// One loaded page for one viewer: the page control and the scroll position to restore.
struct HelpPageDefinition {
    QString Uri;
    QString Title;
    QWidget* Content = nullptr;
    double ScrollOffset = 0;
};

struct HelpPageTab : HelpViewerHistory {
    HelpPageTab(QWidget* tab, QString uri, QString title) : TabItem(tab), Title(std::move(title)) {
        Uri = std::move(uri);
    }

    QWidget* TabItem = nullptr;  // its page in the editor tabs; holds the page control
    QString Title;               // empty until the first page is loaded
};

class HelpViewerSurface : public HelpViewerHistory {
public:
    HelpViewerSurface(QString uri, std::function<void(const QString&)> applyTitle,
                      std::function<void(QWidget*)> applyContent, std::function<void()> reveal)
        : ApplyTitle(std::move(applyTitle)), ApplyContent(std::move(applyContent)), Reveal(std::move(reveal)) {
        Uri = std::move(uri);
    }

    void ApplyDefinition(const HelpPageDefinition& definition) {
        Uri = definition.Uri;
        ScrollOffset = definition.ScrollOffset;
        HasPage = true;
        ApplyTitle(definition.Title);
        ApplyContent(definition.Content);
    }

    std::function<void(const QString&)> ApplyTitle;
    std::function<void(QWidget*)> ApplyContent;
    std::function<void()> Reveal;
    bool HasPage = false;
};

struct DetachedHelpViewer {
    QWidget* Window = nullptr;
    std::shared_ptr<HelpViewerSurface> Surface;
};

}  // namespace ZavikBasic::Ide
