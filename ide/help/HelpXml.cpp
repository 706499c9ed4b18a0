/*
 * Builds a HelpXmlNode tree from XML bytes with Qt's stream reader, keeping a stack of open
 * elements; each finished element is moved into its parent's children, or into the roots list once
 * the stack is empty. Character data gathers in a pending buffer and becomes one text node when
 * the next element starts or the current one ends, so a blank-only run is dropped as a whole.
 * CDATA sections become separate nodes and are kept even when blank. Attribute, TextContent and
 * ChildElement then only read the finished tree.
 */
#include "HelpXml.h"

#include "HelpErrors.h"

#include <QXmlStreamReader>

namespace ZavikBasic::Ide {

namespace {

// Depth-first, so nested text joins in document order with nothing between pieces:
// <p>a<b>b</b>c</p> gives "abc".
void AppendText(const HelpXmlNode& node, QString& out) {
    if (node.IsText()) {
        out += node.Text;
        return;
    }
    for (const HelpXmlNode& child : node.Children) AppendText(child, out);
}

bool IsAllWhiteSpace(const QString& text) {
    for (const QChar c : text) {
        if (!c.isSpace()) return false;
    }
    return true;
}

// Adjacent character data arrives in pieces (around entity references); a blank-only
// node is judged on the whole run.
void FlushText(std::vector<HelpXmlNode>& children, QString& pending) {
    if (!pending.isEmpty() && !IsAllWhiteSpace(pending)) {
        HelpXmlNode text;
        text.Text = pending;
        children.push_back(std::move(text));
    }
    pending.clear();
}

}  // namespace

// Matches the stored qualified name (prefix included) case-sensitively; with duplicates the first
// wins, and a missing attribute gives a null string that isNull tells apart from an empty value.
QString HelpXmlNode::Attribute(QStringView name) const {
    for (const auto& [key, value] : Attributes) {
        if (key == name) return value;
    }
    return QString();
}

QString HelpXmlNode::TextContent() const {
    QString out;
    AppendText(*this, out);
    return out;
}

// Compares Name as written, not LowerName, so "Body" does not match "body"; text nodes and
// namespaced elements are skipped.
const HelpXmlNode* HelpXmlNode::ChildElement(QStringView name) const {
    for (const HelpXmlNode& child : Children) {
        if (child.IsElement && child.NamespaceUri.isEmpty() && child.Name == name) return &child;
    }
    return nullptr;
}

HelpXmlNode ParseHelpXml(const QByteArray& data) {
    QXmlStreamReader reader(data);
    std::vector<HelpXmlNode> open;  // the elements being read, innermost last
    std::vector<HelpXmlNode> roots;
    QString pending;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Flushing before the child opens keeps the parent's earlier text ahead of the child
            // in Children.
            if (!open.empty()) FlushText(open.back().Children, pending);
            HelpXmlNode element;
            element.IsElement = true;
            element.Name = reader.name().toString();
            element.LowerName = element.Name.toLower();
            element.NamespaceUri = reader.namespaceUri().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                element.Attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            open.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement: {
            FlushText(open.back().Children, pending);
            HelpXmlNode done = std::move(open.back());
            open.pop_back();
            (open.empty() ? roots : open.back().Children).push_back(std::move(done));
            break;
        }
        case QXmlStreamReader::Characters:
            // Character data outside any element has no node to belong to.
            if (open.empty()) break;
            if (reader.isCDATA()) {
                // Pending text is flushed first so the order stays as written; the CDATA node
                // itself skips the blank-only check.
                FlushText(open.back().Children, pending);
                HelpXmlNode text;
                text.Text = reader.text().toString();
                open.back().Children.push_back(std::move(text));
            } else {
                pending += reader.text();
            }
            break;
        default: break;
        }
    }
    // Reading stops at the first error, so one message reports where it happened.
    if (reader.hasError()) {
        throw HelpPageXmlException(reader.errorString() + QStringLiteral(" Line ") +
                                   QString::number(reader.lineNumber()) + QStringLiteral(", position ") +
                                   QString::number(reader.columnNumber()) + QStringLiteral("."));
    }
    if (roots.empty()) throw HelpPageXmlException(QStringLiteral("Root element is missing."));
    // Only the first closed top-level element is returned.
    return std::move(roots.front());
}

}  // namespace ZavikBasic::Ide
