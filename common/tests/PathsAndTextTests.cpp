/*
 * Tests full-path resolution, directory names and path comparison, then the choice of decoding by
 * byte-order mark. It also covers the reading of source files, with the errors for missing files,
 * directories and device files. The link test creates a real symbolic link inside a temporary
 * directory, so the system must allow symlink.
 */
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/SourceText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <unistd.h>

namespace ZavikBasic {
namespace {

TEST(Paths, FullPathsResolveDotsAndRelativeParts) {
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("/a/b/../c/./d.zb")), QStringLiteral("/a/c/d.zb"));
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("lib.zb"), QStringLiteral("/a/b")), QStringLiteral("/a/b/lib.zb"));
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("../lib.zb"), QStringLiteral("/a/b")), QStringLiteral("/a/lib.zb"));
    // Leading '..' steps at the root are dropped, so the path cannot climb above '/'.
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("/../../x.zb")), QStringLiteral("/x.zb"));
    // With no base directory, the relative path is taken against the current directory.
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("x.zb")), QDir::currentPath() + QStringLiteral("/x.zb"));
    EXPECT_EQ(Paths::GetDirectoryName(QStringLiteral("/a/b/c.zb")), QStringLiteral("/a/b"));
    EXPECT_EQ(Paths::GetDirectoryName(QStringLiteral("/c.zb")), QStringLiteral("/"));
    // A name without a slash has no directory part, so the result is empty rather than '.'.
    EXPECT_EQ(Paths::GetDirectoryName(QStringLiteral("<editor>")), QString());
}

TEST(Paths, ParentStepsThroughALinkFollowTheLinkAsTheSystemDoes) {
    QTemporaryDir dir;
    // The canonical form of the temporary path is used because GetFullPath resolves links on '..'
    // steps; a link inside the temporary path itself would otherwise make the expected and actual
    // text differ.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("real/sub")));
    ASSERT_EQ(::symlink(qPrintable(root + QStringLiteral("/real/sub")), qPrintable(root + QStringLiteral("/link"))), 0);
    // link/.. is real, where the system opens the file, not the folder holding the link.
    EXPECT_EQ(Paths::GetFullPath(root + QStringLiteral("/link/../main.zb")), root + QStringLiteral("/real/main.zb"));
    // Relative to root, link/.. is root/real, and the second '..' climbs from there to root.
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("link/../../x.zb"), root), root + QStringLiteral("/x.zb"));
    // Without a parent step a link keeps its spelling, and missing folders still resolve as text.
    EXPECT_EQ(Paths::GetFullPath(root + QStringLiteral("/link/main.zb")), root + QStringLiteral("/link/main.zb"));
    // canonicalFilePath of a missing folder is empty, so the '..' step falls back to removing the
    // last part of the text.
    EXPECT_EQ(Paths::GetFullPath(root + QStringLiteral("/none/../a.zb")), root + QStringLiteral("/a.zb"));
}

TEST(Paths, CompareCaseSensitively) {
    EXPECT_TRUE(Paths::Equal(QStringLiteral("/a/Main.zb"), QStringLiteral("/a/Main.zb")));
    EXPECT_FALSE(Paths::Equal(QStringLiteral("/a/Main.zb"), QStringLiteral("/a/main.zb")));
}

QString Decode(const QByteArray& bytes) { return DecodeSourceBytes(bytes); }

TEST(SourceText, ByteOrderMarksSelectTheEncoding) {
    const QString expected = QStringLiteral("x = \"\u00e9\U0001F600\"");
    const QByteArray utf8 = expected.toUtf8();
    EXPECT_EQ(Decode(utf8), expected);
    // The UTF-8 mark is skipped rather than decoded into a leading U+FEFF.
    EXPECT_EQ(Decode("\xEF\xBB\xBF" + utf8), expected);

    auto encode = [&](QStringConverter::Encoding encoding) {
        // WriteBom makes each encoding begin with its mark, and the mark is all that
        // DecodeSourceBytes uses to choose the encoding.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        QByteArray bytes = encoder.encode(expected);
        return bytes;
    };
    EXPECT_EQ(Decode(encode(QStringConverter::Utf16LE)), expected);
    EXPECT_EQ(Decode(encode(QStringConverter::Utf16BE)), expected);
    // The UTF-32 LE mark begins with the UTF-16 LE mark, so this case depends on the order of the
    // tests in DecodeSourceBytes.
    EXPECT_EQ(Decode(encode(QStringConverter::Utf32LE)), expected);
    EXPECT_EQ(Decode(encode(QStringConverter::Utf32BE)), expected);
    // Empty input is shorter than every mark, so it decodes as UTF-8 to an empty string.
    EXPECT_EQ(Decode(QByteArray()), QString());
}

TEST(SourceText, InvalidBytesBecomeReplacementCharacters) {
    // The literal is split so that b is not read as a further hex digit of the escape \xFF.
    EXPECT_EQ(Decode(QByteArray("a\xFF"
                                "b")),
              QStringLiteral("a\uFFFDb"));
    // A lead byte cut off at the end also becomes one replacement character, because the stateless
    // decoder holds back no partial sequence.
    EXPECT_EQ(Decode(QByteArray("\xC3")), QStringLiteral("\uFFFD"));
}

TEST(SourceText, ReadsFilesAndReportsMissingOnes) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.zb");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two-byte mark selects UTF-16 LE. The length 6 is passed explicitly because the data
    // contains zero bytes that would end a C string.
    file.write(
        "\xFF\xFE"
        "a\0b\0",
        6);
    file.close();
    EXPECT_EQ(ReadSourceText(path), QStringLiteral("ab"));
    EXPECT_THROW(ReadSourceText(dir.path() + QStringLiteral("/missing.zb")), FileNotFoundException);
    // The directory exists but is not a file, so the error is IOException rather than
    // FileNotFoundException.
    EXPECT_THROW(ReadSourceText(dir.path()), IOException);
}

TEST(SourceText, ADeviceOrPipeIsNotAFileAndIsNotRead) {
    // /dev/zero would never end; a pipe could block for ever.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        try {
            ReadSourceText(QString::fromLatin1(device));
            ADD_FAILURE() << device << " was read";
        } catch (const FileNotFoundException&) {
            ADD_FAILURE() << device << " was reported as missing";
        } catch (const IOException& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("'") + QString::fromLatin1(device) + QStringLiteral("' is not a regular file."));
        }
    }
}

}  // namespace
}  // namespace ZavikBasic
