#pragma once
// Reads the built Help folder for the tests: every page parsed into what the tests look at
// (title, links, images, code blocks), and the viewer's own view of that folder.

#include "ide/help/HelpFolder.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ZavikBasic::HelpTesting {

// The Help folder that the build wrote beside the IDE.
QString HelpFolder();

// A <pre> block of a page. Class "syntax" is a signature, "output" what the example before it
// prints (or, after an "error" example, the error it reports); "error" is an example that the
// compiler refuses; data-file names a companion file that the page's later examples import.
struct CodeBlock {
    QString Class;
    QString DataFile;
    QString Text;
};

struct HelpPage {
    QString Path;        // full path of the file
    QString ParseError;  // empty when the page is well-formed XML
    bool DeclaresNamespace = false;
    QString RootName;
    QString Title;
    bool HasBody = false;
    QStringList Links;       // href values as written
    QStringList Images;      // src values as written
    QStringList InlineCode;  // texts of <code> elements
    QStringList Cells;       // texts of table cells
    QStringList Paragraphs;  // texts of p elements
    std::vector<CodeBlock> Blocks;
};

HelpPage ReadHelpPage(const QString& path);
// Every .html file below the Help folder, sorted.
QStringList AllPagePaths();

// The Help folder as the viewer resolves addresses, links and images in it.
const Ide::HelpFolder& ViewerHelpFolder();

// The page file of a help:// address as the viewer finds it; empty when it finds none.
QString FileOfHelpAddress(const QString& address);

}  // namespace ZavikBasic::HelpTesting
