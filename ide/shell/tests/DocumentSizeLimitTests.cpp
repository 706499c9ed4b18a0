/*
 * Checks the longest-line length, which counts no line-break character, and the message naming a
 * file too large to edit with its size in whole megabytes.
 */
#include "ide/shell/DocumentSizeLimit.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

TEST(DocumentSizeLimit, TheLongestLineIgnoresEveryKindOfLineBreak) {
    const struct {
        const char16_t* Text;
        qsizetype Longest;
    } cases[] = {{u"", 0}, {u"abc", 3}, {u"ab\ncdef\n", 4}, {u"abcd\r\nx", 4}, {u"a\rbcdefg", 6}, {u"\n\n\r\n", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LongestLineLength(QStringView(c.Text)), c.Longest) << QString::fromUtf16(c.Text).toStdString();
}

TEST(DocumentSizeLimit, TheMessageNamesTheFileAndItsRoundedSize) {
    // 70 MiB plus 400 KiB shows as 70 MB; 3000 bytes, far below a megabyte, still shows as 1 MB.
    EXPECT_EQ(TooLargeToEditMessage(QStringLiteral("big.zb"), 70LL * 1024 * 1024 + 400 * 1024),
              QStringLiteral("big.zb is too large to edit here (70 MB)."));
    EXPECT_EQ(TooLargeToEditMessage(QStringLiteral("a.txt"), 3000),
              QStringLiteral("a.txt is too large to edit here (1 MB)."));
}
