// The built Help folder: every page is XHTML that the viewer reads, every address that the
// IDE opens has its page, and every link and image of a page leads somewhere.

#include "HelpPageReader.h"
#include "ide/help/HelpPageLoader.h"
#include "compiler/semantic/BuiltInRecordTypes.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace ZavikBasic::HelpTesting {
namespace {

using Compiler::eSystemFunction;
using Compiler::SystemFunctionFacts;

// The welcome page and the topics that the Help menu and the assistant's help tool name.
const QStringList TopicAddresses{
    QStringLiteral("help://welcome"),
    QStringLiteral("help://getting-started"),
    QStringLiteral("help://language-reference"),
    QStringLiteral("help://language-reference/enums"),
    QStringLiteral("help://language-reference/source-files-and-comments"),
    QStringLiteral("help://language-reference/names-and-values"),
    QStringLiteral("help://language-reference/variables-constants-and-assignment"),
    QStringLiteral("help://language-reference/operators-and-keywords"),
    QStringLiteral("help://language-reference/expressions"),
    QStringLiteral("help://language-reference/program-shape-and-statements"),
    QStringLiteral("help://language-reference/functions-subs-and-return"),
    QStringLiteral("help://language-reference/types-and-objects"),
    QStringLiteral("help://language-reference/labels-and-goto"),
    QStringLiteral("help://language-reference/imports-and-system-functions"),
    QStringLiteral("help://system-functions"),
};

// Gives a path relative to the Help folder, so that trace lines name pages briefly.
QString Relative(const QString& path) { return QDir(HelpFolder()).relativeFilePath(path); }

// Checks each page in the folder in two ways: it must parse with an "html" root, no namespace, a
// title and a body, and it must also load through the IDE's own loader.
TEST(HelpPages, EveryPageIsXhtmlThatTheViewerReads) {
    const QStringList paths = AllPagePaths();
    // The floor of more than 200 pages makes an empty or misplaced folder fail instead of passing
    // with nothing checked.
    ASSERT_GT(paths.size(), 200);
    // The viewer knows XML's five entities and nothing else.
    const QRegularExpression namedEntity(QStringLiteral("&(?!(amp|lt|gt|quot|apos);|#)[A-Za-z0-9]+;"));
    for (const QString& path : paths) {
        SCOPED_TRACE(Relative(path).toStdString());
        const HelpPage page = ReadHelpPage(path);
        EXPECT_EQ(page.ParseError, QString());
        EXPECT_EQ(page.RootName, QStringLiteral("html"));
        EXPECT_FALSE(page.DeclaresNamespace) << "the viewer finds no head or body in a namespace";
        EXPECT_FALSE(page.Title.isEmpty());
        EXPECT_TRUE(page.HasBody);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The scan runs on the file's raw text decoded as UTF-8, so an entity is caught as written
        // in the file.
        EXPECT_FALSE(namedEntity.match(QString::fromUtf8(file.readAll())).hasMatch());

        // The viewer loads it under its address, with its title and something to show.
        const QString address = ViewerHelpFolder().BuildHelpUriFromPath(path);
        const Ide::LoadedHelpPage loaded = Ide::LoadHelpPageFile(ViewerHelpFolder(), address, QStringLiteral("1.2"));
        // The expected title is the parsed one with {{APP_VERSION}} replaced by the version string
        // passed to the loader.
        EXPECT_EQ(loaded.Title, QString(page.Title).replace(QStringLiteral("{{APP_VERSION}}"), QStringLiteral("1.2")));
        EXPECT_TRUE(loaded.HasBody);
        EXPECT_FALSE(loaded.Content.empty());
    }
}

// Each fixed topic address must map, through FileOfHelpAddress, to a file that exists.
TEST(HelpPages, EveryTopicHasItsPage) {
    for (const QString& address : TopicAddresses) {
        SCOPED_TRACE(address.toStdString());
        const QString path = FileOfHelpAddress(address);
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}

TEST(HelpPages, EverySystemFunctionHasAPageWithEveryOverload) {
    const HelpPage index = ReadHelpPage(FileOfHelpAddress(QStringLiteral("help://system-functions")));
    for (int i = 0; i < Compiler::SystemFunctionCount; ++i) {
        const auto function = eSystemFunction(i);
        const QString address = QStringLiteral("help://system-functions/") + SystemFunctionFacts::GetHelpSlug(function);
        SCOPED_TRACE(address.toStdString());
        const HelpPage page = ReadHelpPage(FileOfHelpAddress(address));
        ASSERT_EQ(page.ParseError, QString());
        EXPECT_EQ(page.Title, SystemFunctionFacts::GetDisplayName(function));
        EXPECT_TRUE(index.Links.contains(address)) << "missing from the index";

        // Takes the text of the block whose class is "syntax"; if there are several, the last one
        // counts.
        QString syntax;
        for (const CodeBlock& block : page.Blocks)
            if (block.Class == QLatin1String("syntax")) syntax = block.Text;
        const auto& signatures = *SystemFunctionFacts::GetSignatures(function);
        // One line per signature: a function with two overloads needs syntax text with exactly one
        // line break.
        ASSERT_EQ(syntax.split(QLatin1Char('\n')).size(), qsizetype(signatures.size()));
        for (const auto& signature : signatures)
            for (const auto& parameter : *signature.Parameters) {
                // A substring test, so the name only has to appear somewhere in the syntax text.
                EXPECT_TRUE(syntax.contains(parameter.Name)) << parameter.Name.toStdString();
                EXPECT_TRUE(page.Cells.contains(parameter.Name)) << "no row for " << parameter.Name.toStdString();
            }
        // A code block without a class counts as an example.
        const bool hasExample =
            std::any_of(page.Blocks.begin(), page.Blocks.end(), [](const CodeBlock& b) { return b.Class.isEmpty(); });
        EXPECT_TRUE(hasExample);
    }
}

// Every paragraph starting "Arguments left out" is collected and compared with the expected list.
// The list is empty when the case gives no defaults, so a page with none, or with two such
// paragraphs, fails where one is expected.
TEST(HelpPages, FunctionPagesGiveTheValuesOfArgumentsLeftOut) {
    const struct {
        const char* slug;
        const char* defaults;  // empty: the page names no defaults
    } cases[] = {
        {"set-draw-color", "Arguments left out take these values: alpha = 255."},
        {"rand", "Arguments left out take these values: minValue = 1."},
        {"play-bgm", "Arguments left out take these values: loop = True."},
        {"array-len", ""},  // no default: the dimension left out counts every element
        {"left", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slug);
        const HelpPage page =
            ReadHelpPage(FileOfHelpAddress(QStringLiteral("help://system-functions/") + QLatin1String(c.slug)));
        QStringList found;
        for (const QString& paragraph : page.Paragraphs)
            if (paragraph.startsWith(QLatin1String("Arguments left out"))) found.append(paragraph);
        EXPECT_EQ(found,
                  QString::fromUtf8(c.defaults).isEmpty() ? QStringList() : QStringList{QString::fromUtf8(c.defaults)});
    }
}

// Sorts each runtime constant under the page of its prefix, matching the prefix
// case-insensitively, and requires the name in one of that page's table cells.
TEST(HelpPages, EveryRuntimeConstantIsListedOnThePageOfItsPrefix) {
    const std::pair<const char*, const char*> prefixes[] = {{"KEY_", "keyboard-constants"},
                                                            {"JOY_", "controller-constants"},
                                                            {"BLEND_", "blend-mode-constants"},
                                                            {"SCALE_", "scale-mode-constants"}};
    int listed = 0;
    for (const auto& [prefix, slug] : prefixes) {
        const HelpPage page =
            ReadHelpPage(FileOfHelpAddress(QStringLiteral("help://system-functions/") + QLatin1String(slug)));
        ASSERT_EQ(page.ParseError, QString()) << slug;
        for (const QString& name : Compiler::RuntimeConstants::Names()) {
            if (!name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) continue;
            EXPECT_TRUE(page.Cells.contains(name)) << name.toStdString() << " is not on " << slug;
            ++listed;
        }
    }
    // The count of constants found under a prefix must equal the number of all constants. A
    // constant whose name starts with none of the prefixes leaves the count short.
    EXPECT_EQ(std::size_t(listed), Compiler::RuntimeConstants::Names().size()) << "a constant without a page";
}

// The records the catalogue gives, and the records they hold, each with a page that lists
// every field with its type; the page of a function that gives one links to it.
TEST(HelpPages, EveryRecordTheCatalogueGivesHasAPageWithEveryField) {
    // Keys are titles ending in " record" with those seven characters removed, e.g. "TiledMap
    // record" gives "TiledMap".
    std::map<QString, QString> recordPages;  // "TiledMap" -> its page
    for (const QString& path : AllPagePaths()) {
        const QString title = ReadHelpPage(path).Title;
        if (title.endsWith(QLatin1String(" record"))) recordPages[title.chopped(7)] = path;
    }
    QStringList pending;
    // When several functions give the same record, the last one by index is the one whose page is
    // checked for a link.
    std::map<QString, QString> givenBy;  // record -> the page of a function that gives it
    for (int i = 0; i < Compiler::SystemFunctionCount; ++i) {
        const auto function = eSystemFunction(i);
        if (const auto record = SystemFunctionFacts::GetResultUserDefinedTypeName(function)) {
            pending << *record;
            givenBy[*record] = FileOfHelpAddress(QStringLiteral("help://system-functions/") +
                                                 SystemFunctionFacts::GetHelpSlug(function));
        }
    }
    // The walk needs at least one function that gives a record.
    ASSERT_FALSE(pending.isEmpty());
    QStringList checked;
    // A worklist: the records that functions give come first, and the field types of each checked
    // record are queued after it. The checked list skips repeats, so records that hold each other
    // do not loop.
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (checked.contains(name)) continue;
        checked << name;
        SCOPED_TRACE(name.toStdString());
        // Each queued name must be a built-in record type, so the walk can read its fields.
        const Compiler::TypeSymbol* type = Compiler::FindBuiltInRecordType(name);
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(recordPages.count(name)) << "no page";
        const HelpPage page = ReadHelpPage(recordPages[name]);
        for (const Compiler::FieldSymbol& field : *type->Fields) {
            // Treats Cells as a flat list of three cells per row (name, type, meaning): the search
            // starts at 3 to skip the header, and the type and meaning sit one and two cells after
            // the name.
            const qsizetype row = page.Cells.indexOf(field.Name, 3);  // after the header row
            ASSERT_GE(row, 0) << "no row for " << field.Name.toStdString();
            // The expected type text is the record name for a record field, otherwise Integer,
            // String or, for any other type, Boolean. An Integer field of rank 1 must read "Array
            // of Integer".
            const QString element = field.UserDefinedTypeName                        ? *field.UserDefinedTypeName
                                    : field.Type == Compiler::eSemanticType::Integer ? QStringLiteral("Integer")
                                    : field.Type == Compiler::eSemanticType::String  ? QStringLiteral("String")
                                                                                     : QStringLiteral("Boolean");
            EXPECT_EQ(page.Cells.value(row + 1), field.ArrayRank > 0 ? QStringLiteral("Array of ") + element : element);
            EXPECT_FALSE(page.Cells.value(row + 2).isEmpty()) << "no meaning for " << field.Name.toStdString();
            if (field.UserDefinedTypeName) pending << *field.UserDefinedTypeName;
        }
        if (givenBy.count(name)) {
            const QString function = givenBy[name];
            QStringList targets;
            for (const QString& href : ReadHelpPage(function).Links)
                targets << FileOfHelpAddress(ViewerHelpFolder().ResolveHelpHyperlink(function, href));
            EXPECT_TRUE(targets.contains(recordPages[name])) << Relative(function).toStdString() << " has no link";
        }
    }
    // Every built-in record must be reached from some function's result, directly or through
    // fields.
    EXPECT_EQ(checked.size(), qsizetype(Compiler::BuiltInRecordTypes().size()));
}

// An example that loads a file by name says where the file comes from; the fonts it names
// by full path are installed.
TEST(HelpPages, ExamplesThatLoadAFileSayWhereItComesFrom) {
    // Matches a word starting with "Load", or PlayBGM or PlayVideo, in any case, then an optional
    // parenthesis and a quoted string. The second capture is the file, e.g. LoadImage("hero.png")
    // gives hero.png.
    static const QRegularExpression load(QStringLiteral(R"re(\b(Load\w*|PlayBGM|PlayVideo)\s*\(?\s*"([^"]+)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    int loading = 0;
    for (const QString& path : AllPagePaths()) {
        const HelpPage page = ReadHelpPage(path);
        for (const CodeBlock& block : page.Blocks) {
            // Only example blocks count, i.e. blocks without a class, and examples that carry a
            // DataFile are skipped.
            if (!block.Class.isEmpty() || !block.DataFile.isEmpty()) continue;
            for (auto it = load.globalMatch(block.Text); it.hasNext();) {
                const QString file = it.next().captured(2);
                SCOPED_TRACE(Relative(path).toStdString() + ": " + file.toStdString());
                ++loading;
                // A file named by absolute path must exist on the machine running the test.
                if (file.startsWith(QLatin1Char('/'))) EXPECT_TRUE(QFileInfo(file).isFile()) << "not installed";
                // Some paragraph of the same page has to name the file and also contain either the
                // source-folder phrase or the font package name.
                const bool told = std::any_of(page.Paragraphs.begin(), page.Paragraphs.end(), [&](const QString& p) {
                    return p.contains(file) && (p.contains(QLatin1String("folder of the program's source file")) ||
                                                p.contains(QLatin1String("fonts-dejavu-core")));
                });
                EXPECT_TRUE(told);
            }
        }
    }
    // More than 40 loads must be found in all, so a pattern that matched nothing would fail.
    EXPECT_GT(loading, 40);
}

// For every page, each link must resolve to an existing file, and each image must open and begin
// with the PNG signature.
TEST(HelpPages, EveryLinkAndImageLeadsToAFile) {
    for (const QString& path : AllPagePaths()) {
        SCOPED_TRACE(Relative(path).toStdString());
        const HelpPage page = ReadHelpPage(path);
        for (const QString& href : page.Links) {
            // An empty or white-space-only link stops the checks of this page at once.
            ASSERT_FALSE(href.trimmed().isEmpty());
            const QString target = ViewerHelpFolder().ResolveHelpHyperlink(path, href.trimmed());
            // External https and mailto targets are not checked.
            if (target.startsWith(QLatin1String("https://")) || target.startsWith(QLatin1String("mailto:"))) continue;
            const QString file = Ide::IsHelpAddress(target) ? FileOfHelpAddress(target) : target;
            EXPECT_TRUE(QFileInfo(file).isFile()) << href.toStdString();
        }
        for (const QString& src : page.Images) {
            QFile image(ViewerHelpFolder().ResolveHelpAssetPath(path, src.trimmed()));
            ASSERT_TRUE(image.open(QIODevice::ReadOnly)) << src.toStdString();
            // Reads the first 8 bytes and checks that they start with 0x89 followed by "PNG", the
            // start of the PNG signature.
            EXPECT_TRUE(image.read(8).startsWith("\x89PNG")) << src.toStdString();
        }
    }
}

TEST(HelpPages, TheLogoLiesWhereTheAboutWindowLooks) {
    // The logo is looked up at images/ZBLogo.png under the Help folder and must be a PNG.
    QFile logo(HelpFolder() + QStringLiteral("/images/ZBLogo.png"));
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logo.read(8).startsWith("\x89PNG"));
}

}  // namespace
}  // namespace ZavikBasic::HelpTesting
