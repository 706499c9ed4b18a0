// Addresses to files, containment in the help folder, and link and asset targets.
#include "ide/help/HelpErrors.h"
#include "ide/help/HelpFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;

namespace {

// Root is the help folder inside Fixture; Fixture is the second HelpFolder argument, the base that
// relative asset paths fall back to.
const QString Fixture = QStringLiteral(ZB_SOURCE_DIR "/ide/help/tests/fixture");
const QString Root = Fixture + QStringLiteral("/Help");

HelpFolder Folder() { return HelpFolder(Root, Fixture); }

// The message of what resolving the address throws, or the resolved path relative to the folder.
QString Resolve(const HelpFolder& folder, const QString& address) {
    // Success becomes a path relative to the folder and any Exception becomes "error: " plus its
    // message, so both outcomes compare as one string.
    try {
        return QDir(folder.Root()).relativeFilePath(folder.ResolveHelpPagePath(address));
    } catch (const Exception& error) {
        return QStringLiteral("error: ") + error.Message();
    }
}

}  // namespace

// The table shows empty segments collapsing ("a//b/" to "a/b.html"), query and fragment dropped,
// escapes decoded, and ".html" appended unless the last segment has an extension; a trailing dot
// is none, so "a." gives "a..html".
TEST(HelpFolderTest, RelativePathsOfAddresses) {
    const struct {
        const char* address;
        const char* relative;
    } cases[] = {
        {"help://welcome", "welcome.html"},
        {"help://language-reference/enums", "language-reference/enums.html"},
        {"help://images/logo.png", "images/logo.png"},
        {"help://system-functions/load%20image", "system-functions/load image.html"},
        {"help://a//b/", "a/b.html"},
        {"help://welcome?x=1#top", "welcome.html"},
        {"help://", ""},
        {"help:///", ""},
        {"help://a.", "a..html"},
    };
    for (const auto& c : cases) {
        const auto uri = ParseAbsoluteUri(QString::fromUtf8(c.address));
        // A case whose address does not parse stops the test instead of dereferencing an empty
        // optional.
        ASSERT_TRUE(uri) << c.address;
        EXPECT_EQ(HelpFolder::BuildHelpRelativePath(*uri), QString::fromUtf8(c.relative)) << c.address;
    }
}

// The scheme's case is ignored, and "Welcome" finds welcome.html while the mixed-case
// "Language-Reference/Enums" is not found. ".." that stays inside resolves; climbing above the
// root, plain or percent-encoded, is invalid, whereas "%2F" stays inside one name and is merely
// not found. A folder name alone is not a page.
TEST(HelpFolderTest, ResolvesPagesAndRefusesWhatIsNotAPageOfTheFolder) {
    const struct {
        const char* address;
        const char* expected;
    } cases[] = {
        {"help://welcome", "welcome.html"},
        {"HELP://welcome", "welcome.html"},
        {"help://Welcome", "welcome.html"},
        {"help://Language-Reference/Enums", "error: Help page 'help://Language-Reference/Enums' was not found."},
        {"help://language-reference/load%20image", "language-reference/load image.html"},
        {"help://language-reference/images/a.png", "language-reference/images/a.png"},
        {"help://language-reference/../welcome", "welcome.html"},
        {"welcome", "error: Unsupported help page 'welcome'."},
        {"https://example.com/welcome", "error: Unsupported help page 'https://example.com/welcome'."},
        {"help://", "error: Help page 'help://' is invalid."},
        {"help://../Outside/secret", "error: Help page 'help://../Outside/secret' is invalid."},
        {"help://%2E%2E/Outside/secret", "error: Help page 'help://%2E%2E/Outside/secret' is invalid."},
        {"help://a/%2e%2e/%2e%2e/Outside/secret",
         "error: Help page 'help://a/%2e%2e/%2e%2e/Outside/secret' is invalid."},
        {"help://%2Fetc/passwd", "error: Help page 'help://%2Fetc/passwd' was not found."},
        {"help://missing", "error: Help page 'help://missing' was not found."},
        {"help://language-reference", "error: Help page 'help://language-reference' was not found."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(Folder(), QString::fromUtf8(c.address)), QString::fromUtf8(c.expected));
}

TEST(HelpFolderTest, NotFoundCarriesTheFileLookedFor) {
    try {
        Folder().ResolveHelpPagePath(QStringLiteral("help://missing"));
        FAIL();
    } catch (const HelpPageNotFoundException& error) {
        // The path is the full file tried, with ".html" added to the address's path.
        EXPECT_EQ(error.Path(), Root + QStringLiteral("/missing.html"));
    }
}

// Containment must compare whole path components: a plain string-prefix test against ".../Help"
// would accept ".../HelpExtra/page.html".
TEST(HelpFolderTest, ASiblingFolderSharingTheNamePrefixIsOutside) {
    // "Help" and "HelpExtra": the folder name alone is a prefix of both.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Help")) &&
                QDir(dir.path()).mkpath(QStringLiteral("HelpExtra")));
    // The page exists, so the answer shows a refusal ("invalid") rather than "not found".
    QFile page(dir.path() + QStringLiteral("/HelpExtra/page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    const HelpFolder folder(dir.path() + QStringLiteral("/Help"), dir.path());
    EXPECT_EQ(Resolve(folder, QStringLiteral("help://../HelpExtra/page")),
              QStringLiteral("error: Help page 'help://../HelpExtra/page' is invalid."));
}

// A file link and a folder link leading out of Help are both refused, while a link to a file
// inside resolves and keeps the link's own name, alias.html.
TEST(HelpFolderTest, SymbolicLinksOutOfTheFolderAreRefused) {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Help");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Help/inside")) &&
                QDir(dir.path()).mkpath(QStringLiteral("Outside")));
    for (const QString& name : {QStringLiteral("/Outside/secret.html"), QStringLiteral("/Help/inside/real.html")}) {
        QFile file(dir.path() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/Outside/secret.html"), root + QStringLiteral("/leak.html")));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/Outside"), root + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/inside/real.html"), root + QStringLiteral("/alias.html")));
    const HelpFolder folder(root, dir.path());
    EXPECT_EQ(Resolve(folder, QStringLiteral("help://leak")),
              QStringLiteral("error: Help page 'help://leak' is invalid."));
    EXPECT_EQ(Resolve(folder, QStringLiteral("help://linked/secret")),
              QStringLiteral("error: Help page 'help://linked/secret' is invalid."));
    EXPECT_EQ(Resolve(folder, QStringLiteral("help://alias")), QStringLiteral("alias.html"));  // stays inside
}

TEST(HelpFolderTest, LinkTargetsOfAPage) {
    const HelpFolder folder = Folder();
    const QString page = Root + QStringLiteral("/language-reference/expressions.html");
    const struct {
        const char* href;
        QString target;
    } cases[] = {
        {"enums.html", QStringLiteral("help://language-reference/enums")},
        {"../welcome.html", QStringLiteral("help://welcome")},
        {"ENUMS.HTML", QStringLiteral("help://language-reference/ENUMS")},
        {"images/a.png", Root + QStringLiteral("/language-reference/images/a.png")},
        {"enums.html#top", Root + QStringLiteral("/language-reference/enums.html#top")},
        {"help://welcome", QStringLiteral("help://welcome")},
        {"https://example.com/a.html", QStringLiteral("https://example.com/a.html")},
        {"mailto:someone@example.com", QStringLiteral("mailto:someone@example.com")},
        {"/usr/share/a.png", QStringLiteral("/usr/share/a.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folder.ResolveHelpHyperlink(page, QString::fromUtf8(c.href)), c.target) << c.href;
}

TEST(HelpFolderTest, AssetsBesideThePageOrTheApplication) {
    const HelpFolder folder = Folder();
    // The asset path is taken from the page's folder and normalised, so "images/../logo.png" lands
    // beside welcome.html.
    EXPECT_EQ(folder.ResolveHelpAssetPath(Root + QStringLiteral("/welcome.html"), QStringLiteral("images/../logo.png")),
              Root + QStringLiteral("/logo.png"));
    // A page path with no folder part leaves the asset relative to Fixture.
    EXPECT_EQ(folder.ResolveHelpAssetPath(QStringLiteral("page.html"), QStringLiteral("a.png")),
              Fixture + QStringLiteral("/a.png"));
}

TEST(HelpFolderTest, AddressOfAFile) {
    const HelpFolder folder = Folder();
    EXPECT_EQ(folder.BuildHelpUriFromPath(Root + QStringLiteral("/language-reference/enums.html")),
              QStringLiteral("help://language-reference/enums"));
    // A file elsewhere gives an address that then fails to resolve.
    const QString outside = folder.BuildHelpUriFromPath(Fixture + QStringLiteral("/Outside/secret.html"));
    // The file's path relative to Root is kept, ".." included, with ".html" dropped.
    EXPECT_EQ(outside, QStringLiteral("help://../Outside/secret"));
    EXPECT_TRUE(Resolve(folder, outside).startsWith(QStringLiteral("error: ")));
}
