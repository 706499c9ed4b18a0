/*
 * Reads one help page. It resolves the address to a file, parses that file as XML, replaces the
 * version token across the whole tree, takes the title from head/title and renders the body.
 * Errors from resolving, opening and parsing pass to the caller.
 */
#include "HelpPageLoader.h"

#include "HelpPageRenderer.h"
#include "common/Errors.h"

#include <QFile>

namespace ZavikBasic::Ide {

QString ReplaceHelpTokens(const QString& text, const QString& versionText) {
    // When the token is absent, the text is returned as it came.
    if (text.isEmpty() || !text.contains(HelpVersionToken)) return text;
    return QString(text).replace(HelpVersionToken.toString(), versionText);
}

void ApplyHelpDocumentTokens(HelpXmlNode& root, const QString& versionText) {
    root.Text = ReplaceHelpTokens(root.Text, versionText);
    for (auto& [name, value] : root.Attributes) value = ReplaceHelpTokens(value, versionText);
    for (HelpXmlNode& child : root.Children) ApplyHelpDocumentTokens(child, versionText);
}

LoadedHelpPage LoadHelpPageFile(const HelpFolder& folder, const QString& address, const QString& versionText) {
    LoadedHelpPage page;
    page.Uri = address;
    page.PagePath = folder.ResolveHelpPagePath(address);
    QFile file(page.PagePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw IOException(QStringLiteral("Could not read help page '") + address + QStringLiteral("': ") +
                          file.errorString());
    }
    HelpXmlNode root = ParseHelpXml(file.readAll());
    ApplyHelpDocumentTokens(root, versionText);
    // head and body are looked up only as direct children of the root element.
    const HelpXmlNode* head = root.ChildElement(u"head");
    const HelpXmlNode* title = head ? head->ChildElement(u"title") : nullptr;
    page.Title = title ? title->TextContent().trimmed() : QString();
    // A missing or blank title gives "Help".
    if (page.Title.isEmpty()) page.Title = QStringLiteral("Help");
    const HelpXmlNode* body = root.ChildElement(u"body");
    // When there is no body, RenderBody gets null and the page has no content.
    page.HasBody = body != nullptr;
    page.Content = HelpPageRenderer(folder, page.PagePath).RenderBody(body);
    return page;
}

}  // namespace ZavikBasic::Ide
