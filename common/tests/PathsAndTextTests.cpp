#include "common/Errors.h"
#include "common/Paths.h"
#include "common/SourceText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace ZavikBasic {
namespace {

TEST(Paths, FullPathsResolveDotsAndRelativeParts) {
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("/a/b/../c/./d.zb")), QStringLiteral("/a/c/d.zb"));
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("lib.zb"), QStringLiteral("/a/b")), QStringLiteral("/a/b/lib.zb"));
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("../lib.zb"), QStringLiteral("/a/b")), QStringLiteral("/a/lib.zb"));
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("/../../x.zb")), QStringLiteral("/x.zb"));
    EXPECT_EQ(Paths::GetFullPath(QStringLiteral("x.zb")), QDir::currentPath() + QStringLiteral("/x.zb"));
    EXPECT_EQ(Paths::GetDirectoryName(QStringLiteral("/a/b/c.zb")), QStringLiteral("/a/b"));
    EXPECT_EQ(Paths::GetDirectoryName(QStringLiteral("/c.zb")), QStringLiteral("/"));
    EXPECT_EQ(Paths::GetDirectoryName(QStringLiteral("<editor>")), QString());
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
    EXPECT_EQ(Decode("\xEF\xBB\xBF" + utf8), expected);

    auto encode = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        QByteArray bytes = encoder.encode(expected);
        return bytes;
    };
    EXPECT_EQ(Decode(encode(QStringConverter::Utf16LE)), expected);
    EXPECT_EQ(Decode(encode(QStringConverter::Utf16BE)), expected);
    EXPECT_EQ(Decode(encode(QStringConverter::Utf32LE)), expected);
    EXPECT_EQ(Decode(encode(QStringConverter::Utf32BE)), expected);
    EXPECT_EQ(Decode(QByteArray()), QString());
}

TEST(SourceText, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Decode(QByteArray("a\xFF" "b")), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(Decode(QByteArray("\xC3")), QStringLiteral("\uFFFD"));
}

TEST(SourceText, ReadsFilesAndReportsMissingOnes) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.zb");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xFE" "a\0b\0", 6);
    file.close();
    EXPECT_EQ(ReadSourceText(path), QStringLiteral("ab"));
    EXPECT_THROW(ReadSourceText(dir.path() + QStringLiteral("/missing.zb")), FileNotFoundException);
    EXPECT_THROW(ReadSourceText(dir.path()), IOException);
}

}  // namespace
}  // namespace ZavikBasic
