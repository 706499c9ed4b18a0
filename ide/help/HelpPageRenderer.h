#pragma once
// Walks a page's body into the render model. Element names compare lower-cased; unknown
// elements are skipped with their content; text directly in a container is not shown.

#include "HelpFolder.h"
#include "HelpRenderModel.h"
#include "HelpXml.h"

#include <QStringView>

namespace ZavikBasic::Ide {

class HelpPageRenderer {
public:
    HelpPageRenderer(const HelpFolder& folder, QString pagePath) : m_folder(folder), m_pagePath(std::move(pagePath)) {}

    // The page's column (nothing for a missing body).
    std::vector<HelpControl> RenderBody(const HelpXmlNode* body) const;

    // White-space runs become one blank, trimmed.
    static QString NormalizeHelpText(QStringView text);
    // The same, keeping one blank at either end where the text had white space.
    static QString NormalizeInlineHelpText(QStringView text);
    static bool IsCenteredHelpElement(const HelpXmlNode& element);
    static bool IsInlineHelpElement(QStringView name);
    // A width or height attribute: a number above 0 in the invariant format, else none.
    static std::optional<double> ParseImageDimension(const QString& text);

    // A code example as written, coloured line by line as the editor colours it.
    static std::vector<HelpCodeRun> ColorHelpCode(const QString& code);
    // The apostrophe that starts the line's comment (outside strings), or -1.
    static qsizetype FindHelpCodeCommentStart(QStringView line);

private:
    using Column = std::vector<HelpControl>;
    struct InlineStyle {
        bool Italic = false;
        int Weight = 0;  // 0: normal
        bool Underline = false;
    };
    struct InlineRows;

    void RenderElements(const std::vector<HelpXmlNode>& nodes, Column& target, bool centered) const;
    void RenderElement(const HelpXmlNode& element, Column& target, bool centered) const;
    void RenderParagraph(const HelpXmlNode& element, Column& target, bool centered) const;
    void RenderList(const HelpXmlNode& element, Column& target, bool centered, bool numbered) const;
    void RenderListItem(const HelpXmlNode& item, Column& target, bool centered, const QString& marker) const;
    void RenderTable(const HelpXmlNode& element, Column& target, bool centered) const;
    void RenderImage(const HelpXmlNode& element, Column& target, bool centered, HelpThickness margin) const;
    void RenderInlineNodes(const std::vector<HelpXmlNode>& nodes, Column& target, bool centered,
                           HelpThickness firstLineMargin, InlineStyle style) const;
    void AppendInlineNodes(const std::vector<HelpXmlNode>& nodes, InlineRows& rows, bool centered,
                           InlineStyle style) const;
    std::optional<HelpControl> CreateHyperlink(const HelpXmlNode& element, bool centered, InlineStyle style,
                                               HelpThickness margin) const;
    static std::optional<HelpControl> CreateInlineCode(const HelpXmlNode& element, bool centered);
    static HelpControl CreateTextBlock(QString text, double size, int weight, bool italic, bool underline,
                                       HelpThickness margin, bool centered);

    const HelpFolder& m_folder;
    QString m_pagePath;
};

}  // namespace ZavikBasic::Ide
