// Loading one page: the version token, titles, the body, and the errors that pass on.
#include "ide/help/HelpErrors.h"
#include "ide/help/HelpPageLoader.h"

#include <gtest/gtest.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;

namespace {

const QString Fixture = QStringLiteral(ZB_SOURCE_DIR "/ide/help/tests/fixture");

// Every load passes "1.2" as the version that replaces the token.
LoadedHelpPage Load(const char* address) {
    return LoadHelpPageFile(HelpFolder(Fixture + QStringLiteral("/Help"), Fixture), QString::fromUtf8(address),
                            QStringLiteral("1.2"));
}

// The message of any Exception thrown while loading, or a null string when the page loads.
QString LoadError(const char* address) {
    try {
        Load(address);
    } catch (const Exception& error) {
        return error.Message();
    }
    return QString();
}

}  // namespace

// Only the exact upper-case {{APP_VERSION}} is replaced, every occurrence; other tokens and other
// casing stay as written, and a null input stays null.
TEST(HelpPageLoaderTest, ReplacesOnlyTheVersionToken) {
    EXPECT_EQ(ReplaceHelpTokens(QStringLiteral("v{{APP_VERSION}} and {{APP_VERSION}}"), QStringLiteral("1.2")),
              QStringLiteral("v1.2 and 1.2"));
    EXPECT_EQ(ReplaceHelpTokens(QStringLiteral("{{app_version}} {{OTHER}}"), QStringLiteral("1.2")),
              QStringLiteral("{{app_version}} {{OTHER}}"));
    EXPECT_TRUE(ReplaceHelpTokens(QString(), QStringLiteral("1.2")).isNull());

    // Replacement reaches the root's and a nested element's attributes, plain text and CDATA;
    // TextContent joins "t 9" and "c 9" with nothing between.
    HelpXmlNode root = ParseHelpXml(
        "<r a='{{APP_VERSION}}'><c b='x{{APP_VERSION}}'>t {{APP_VERSION}}<![CDATA[c {{APP_VERSION}}]]></c></r>");
    ApplyHelpDocumentTokens(root, QStringLiteral("9"));
    EXPECT_EQ(root.Attribute(u"a"), QStringLiteral("9"));
    EXPECT_EQ(root.Children[0].Attribute(u"b"), QStringLiteral("x9"));
    EXPECT_EQ(root.TextContent(), QStringLiteral("t 9c 9"));
}

TEST(HelpPageLoaderTest, TitlesAndContent) {
    const LoadedHelpPage versioned = Load("help://versioned");
    EXPECT_EQ(versioned.Uri, QStringLiteral("help://versioned"));
    // The title's version token is replaced while {{OTHER}} stays.
    EXPECT_EQ(versioned.Title, QStringLiteral("Guide 1.2 {{OTHER}}"));
    ASSERT_EQ(versioned.Content.size(), 2u);
    EXPECT_EQ(versioned.Content[0].Text, QStringLiteral("Built with 1.2."));
    EXPECT_EQ(versioned.Content[1].Text, QStringLiteral("Print \"1.2\""));  // CDATA too

    const LoadedHelpPage untitled = Load("help://untitled");
    // A page with no title, or a blank one, falls back to "Help".
    EXPECT_EQ(untitled.Title, QStringLiteral("Help"));
    EXPECT_EQ(untitled.Content.size(), 1u);
    EXPECT_EQ(Load("help://blank-title").Title, QStringLiteral("Help"));

    // A default namespace hides head and body: pages use plain names.
    const LoadedHelpPage namespaced = Load("help://namespaced");
    // The lookups compare plain names only, so namespaced head and body are not found.
    EXPECT_EQ(namespaced.Title, QStringLiteral("Help"));
    EXPECT_FALSE(namespaced.HasBody);
    EXPECT_TRUE(namespaced.Content.empty());
}

TEST(HelpPageLoaderTest, ErrorsPassToTheCaller) {
    EXPECT_EQ(LoadError("help://missing"), QStringLiteral("Help page 'help://missing' was not found."));
    EXPECT_EQ(LoadError("welcome"), QStringLiteral("Unsupported help page 'welcome'."));
    // The parser's message carries the line and position of the XML error.
    EXPECT_TRUE(LoadError("help://broken").contains(QStringLiteral("Line 1")));
    // An address with an extension keeps it: an image is found, then fails as XML.
    EXPECT_FALSE(LoadError("help://language-reference/images/a.png").isEmpty());
    // The type shows the image was found and then failed as XML rather than as a missing page.
    EXPECT_THROW(Load("help://language-reference/images/a.png"), HelpPageXmlException);
}
