#include "ide/editor/EditorText.h"

#include <gtest/gtest.h>

namespace {

using namespace ZavikBasic::Ide;

TEST(EditorText, AStringLiteralEndsAtItsFirstSingleQuote) {
    struct Case {
        const char* line;
        qsizetype open;
        qsizetype end;
    };
    const Case cases[] = {
        {R"(x$ = "ab" + "c")", 5, 8},
        {R"("say ""hi""" ' note)", 0, 11},  // doubled quotes stay inside
        {R"("""")", 0, 3},                  // a string of one quote
        {R"("open)", 0, 5},                 // not closed on the line
        {R"("ends with "")", 0, 13},        // a doubled quote at the end leaves it open
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(FindStringLiteralEnd(line, c.open), c.end) << c.line;
    }
}

TEST(EditorText, InsideAStringOrCommentLooksOnlyAtTheOffsetsLine) {
    struct Case {
        const char* text;
        qsizetype offset;
        bool inside;
    };
    const Case cases[] = {
        {R"(a = "x)", 6, true},           {R"(a = "x" + b)", 9, false},
        {R"(a = "it's" + b)", 12, false},  // an apostrophe inside a string starts no comment
        {R"(a = "say ""x)", 12, true},    {R"(a = "say ""x"" now" + b)", 20, false},
        {"b = 1 ' note", 10, true},       {"s = \"open\nx = 1", 13, false},  // strings never run on to the next line
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsInsideStringLiteralOrComment(text, c.offset), c.inside) << c.text << " @" << c.offset;
    }
}

}  // namespace
