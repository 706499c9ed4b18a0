/*
 * Checks the test that marks a document as large, and how a text is cut into slices of a fixed
 * number of lines.
 */
#include "ide/editor/LargeDocument.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

TEST(LargeDocument, IsLargePastEitherTheLineOrTheCharacterCount) {
    EXPECT_FALSE(IsLargeDocument(QString(LargeDocumentLines - 1, u'\n')));  // exactly the line count
    EXPECT_TRUE(IsLargeDocument(QString(LargeDocumentLines, u'\n')));
    EXPECT_FALSE(IsLargeDocument(QString(LargeDocumentCharacters, u'x')));
    EXPECT_TRUE(IsLargeDocument(QString(LargeDocumentCharacters + 1, u'x')));
}

// With two lines per slice, each end falls just past every second break, plus the text's end if
// text follows it: "a\nb\nc" gives 4 and 5, and an empty text gives 0.
TEST(LargeDocument, SlicesEndAfterEveryNthLineBreakAndAtTheEnd) {
    const struct {
        const char16_t* Text;
        std::vector<qsizetype> Ends;
    } cases[] = {{u"", {0}},         {u"a", {1}}, {u"a\nb\n", {4}}, {u"a\nb\nc", {4, 5}}, {u"a\nb\nc\nd\n", {4, 8}},
                 {u"\n\n\n", {2, 3}}};
    for (const auto& c : cases)
        EXPECT_EQ(SliceEndsAtLineBreaks(QStringView(c.Text), 2), c.Ends) << QString::fromUtf16(c.Text).toStdString();
}
