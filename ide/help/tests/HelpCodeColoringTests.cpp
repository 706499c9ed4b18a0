// Code examples coloured with the tokenizer: comments, block comments, strings,
// numbers as written, and lines the tokenizer rejects.
#include "ide/help/HelpPageRenderer.h"

#include "HelpTestPrinting.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

QStringList L(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* line : lines) out << QString::fromUtf8(line);
    return out;
}

// "kind:text" per run, the kind as one letter (. none, c comment, k keyword, s string,
// n number, b boolean, f system function, r runtime constant).
QStringList Runs(const char* code) {
    QStringList out;
    for (const HelpCodeRun& run : HelpPageRenderer::ColorHelpCode(QString::fromUtf8(code))) {
        out << QString(QChar(u".ckSnbfr"[static_cast<int>(run.Kind)])) + u':' + run.Text;
    }
    return out;
}

}  // namespace

TEST(HelpCodeColoringTest, TokensTakeTheirKinds) {
    EXPECT_EQ(Runs("Dim x% = &H1F + 2.5 ' note"),
              L({"k:Dim", ".: x% = ", "n:&H1F", ".: + ", "n:2.5", ".: ", "c:' note"}));
    EXPECT_EQ(Runs("If KeyHit(KEY_ESC) Then Print True"),
              L({"k:If", ".: ", "f:KeyHit", ".:(", "r:KEY_ESC", ".:) ", "k:Then", ".: Print ", "b:True"}));
    // Null is a value like True and False; a name that only starts with it is not.
    EXPECT_EQ(Runs("If e = Null Or nulls = 0"), L({"k:If", ".: e = ", "b:Null", ".: ", "k:Or", ".: nulls = ", "n:0"}));
}

// The text stays as written, so an example about letter case or a refused name shows that
// case and that name; a system function is coloured with its suffix, as in the editor.
TEST(HelpCodeColoringTest, CodeIsShownAsWritten) {
    EXPECT_EQ(Runs("debugprint str(x%)"), L({"f:debugprint", ".: ", "f:str", ".:(x%)"}));
    EXPECT_EQ(Runs("a$ = appdir$ + 0.50"), L({".:a$ = ", "f:appdir$", ".: + ", "n:0.50"}));
    EXPECT_EQ(Runs("LoopSfx sfxReference, loop"), L({"f:LoopSfx", ".: sfxReference, ", "k:loop"}));
    EXPECT_EQ(Runs("wend"), L({"k:wend"}));
}

TEST(HelpCodeColoringTest, AnApostropheInAStringIsNoComment) {
    EXPECT_EQ(Runs("Print \"it's \"\"ok\"\"\" 'done"), L({".:Print ", "S:\"it's \"\"ok\"\"\"", ".: ", "c:'done"}));
    EXPECT_EQ(HelpPageRenderer::FindHelpCodeCommentStart(u"a = \"'\" ' c"), 8);
    EXPECT_EQ(HelpPageRenderer::FindHelpCodeCommentStart(u"a = \"''"), -1);
}

TEST(HelpCodeColoringTest, BlockComments) {
    EXPECT_EQ(Runs("  rem\nx = 1\n  END REM\ny"),
              L({"c:  rem", ".:\n", "c:x = 1", ".:\n", "c:  END REM", ".:\n", ".:y"}));
    // Trailing blanks after the word: not a block comment, just the keyword.
    EXPECT_EQ(Runs("Rem  \ny"), L({"k:Rem", ".:  ", ".:\n", ".:y"}));
}

TEST(HelpCodeColoringTest, RejectedLinesStayPlainOnce) {
    EXPECT_EQ(Runs("x = 1 ? 2 ' still a comment\n\nPrint"),
              L({".:x = 1 ? 2 ", "c:' still a comment", ".:\n", ".:\n", ".:Print"}));
}
