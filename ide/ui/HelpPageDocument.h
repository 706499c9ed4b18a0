#pragma once
// A help page's render model written into one rich-text document: headings, paragraphs,
// links, lists, tables, images and coloured code examples, in the theme's colours. One
// document lays out and paints a long page far faster than a control per paragraph.

#include "ide/help/HelpRenderModel.h"

#include <QColor>
#include <QStringList>
#include <functional>
#include <vector>

class QObject;
class QTextDocument;
class QTextFrame;

namespace ZavikBasic::Ide {

struct HelpPageDocument {
    QTextDocument* Document = nullptr;
    // A link's anchor is its index here.
    QStringList LinkTargets;
    // Each code example's frame, for its copy button, and its code.
    struct CodeBlock {
        QTextFrame* Frame = nullptr;
        QString Code;
    };
    std::vector<CodeBlock> CodeBlocks;
};

// The theme brush of a key, or the fallback.
using HelpBrushLookup = std::function<QColor(const QString& key, const QColor& fallback)>;

// The document is made with the given parent.
HelpPageDocument BuildHelpPageDocument(const std::vector<HelpControl>& controls, const QString& codeFontFamily,
                                       const HelpBrushLookup& brush, QObject* parent);

// Room kept free at the right of a code example for its copy button.
inline constexpr int HelpCodeCopyButtonRoom = 34;

}  // namespace ZavikBasic::Ide
