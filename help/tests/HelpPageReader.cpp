/*
 * Parses each Help page as XML while keeping a stack of open element names, and collects its
 * title, links, images, table cells, paragraphs, inline code and pre blocks into a HelpPage.
 * AllPagePaths lists the pages, and FileOfHelpAddress resolves addresses through one shared viewer
 * folder. An element whose whole text is read is never pushed on the stack, because reading its
 * text also consumes its end tag.
 */
#include "HelpPageReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <exception>

namespace ZavikBasic::HelpTesting {

QString HelpFolder() { return QStringLiteral(ZB_HELP_FOLDER); }

HelpPage ReadHelpPage(const QString& path) {
    HelpPage page;
    page.Path = path;
    QFile file(path);
    // An unreadable file gives a page with only Path and ParseError set.
    if (!file.open(QIODevice::ReadOnly)) {
        page.ParseError = QStringLiteral("cannot read the file");
        return page;
    }
    QXmlStreamReader xml(&file);
    QStringList open;  // names of the open elements
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            // The first start element, met while the stack is empty, is the root.
            if (open.isEmpty()) page.RootName = name;
            if (!xml.namespaceDeclarations().isEmpty() || !xml.namespaceUri().isEmpty()) page.DeclaresNamespace = true;
            // A stack of size one means the body is a direct child of the root.
            if (name == QLatin1String("body") && open.size() == 1) page.HasBody = true;
            if (name == QLatin1String("a")) page.Links.append(attributes.value(QStringLiteral("href")).toString());
            if (name == QLatin1String("img")) page.Images.append(attributes.value(QStringLiteral("src")).toString());
            // A title counts only under html/head, and a paragraph only at depth two. A cell that
            // holds a child element raises an XML error, which ends up in ParseError.
            if (name == QLatin1String("title") && open == QStringList{QStringLiteral("html"), QStringLiteral("head")})
                page.Title = xml.readElementText().trimmed();
            else if (name == QLatin1String("td") || name == QLatin1String("th"))
                // The viewer shows an element inside a cell as a block of its own: cells hold text.
                page.Cells.append(xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed());
            else if (name == QLatin1String("p") && open.size() == 2)
                page.Paragraphs.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            else if (name == QLatin1String("code"))
                page.InlineCode.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            else if (name == QLatin1String("pre"))
                page.Blocks.push_back(CodeBlock{attributes.value(QStringLiteral("class")).toString(),
                                                attributes.value(QStringLiteral("data-file")).toString(),
                                                xml.readElementText(QXmlStreamReader::IncludeChildElements)});
            else
                open.append(name);
        } else if (xml.isEndElement() && !open.isEmpty()) {
            // Only names pushed by the last branch are popped here, since the branches that read
            // text consumed their own end tags.
            open.removeLast();
        }
    }
    // The line number is where the reader stopped on the error.
    if (xml.hasError()) page.ParseError = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return page;
}

QStringList AllPagePaths() {
    QStringList paths;
    QDirIterator it(HelpFolder(), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths.append(it.next());
    // Sorting gives the tests the same page order on every run, whatever order the iterator
    // yields.
    paths.sort();
    return paths;
}

const Ide::HelpFolder& ViewerHelpFolder() {
    // Built on the first call with the Help folder as both arguments; later calls share the same
    // object.
    static const Ide::HelpFolder folder(HelpFolder(), HelpFolder());
    return folder;
}

QString FileOfHelpAddress(const QString& address) {
    try {
        // Any std::exception from resolving becomes an empty string, which means no page was
        // found.
        return ViewerHelpFolder().ResolveHelpPagePath(address);
    } catch (const std::exception&) {
        return QString();
    }
}
}  // namespace ZavikBasic::HelpTesting
