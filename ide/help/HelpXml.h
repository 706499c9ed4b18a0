#pragma once
// A help page as a small XML tree: elements with their attributes, and text nodes (CDATA
// included). Text nodes that hold only white space are dropped, as the page is read
// without its insignificant white space.

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace ZavikBasic::Ide {

struct HelpXmlNode {
    bool IsElement = false;
    QString Name;          // an element's local name as written
    QString LowerName;     // the same, lower-cased: what the renderer compares
    QString NamespaceUri;  // empty for the plain names that pages use
    std::vector<std::pair<QString, QString>> Attributes;
    QString Text;  // a text node's value
    std::vector<HelpXmlNode> Children;

    bool IsText() const { return !IsElement; }
    // The attribute's value, or a null string when the element has none.
    QString Attribute(QStringView name) const;
    // Every text below this node, in document order.
    QString TextContent() const;
    // The first child element with exactly this plain name (no namespace), or null.
    const HelpXmlNode* ChildElement(QStringView name) const;
};

// The document's root element. Throws HelpPageXmlException when the data is not
// well-formed XML.
HelpXmlNode ParseHelpXml(const QByteArray& data);

}  // namespace ZavikBasic::Ide
