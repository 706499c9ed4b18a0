#include "EditorTestSupport.h"
#include "ide/editor/AutoCloseBlockAnalyzer.h"
#include "ide/editor/EditorTypingAids.h"
#include "ide/editor/ReservedWordCasing.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// Applies an edit as the editor would.
QString Apply(const QString& text, const EditorTextEdit& edit) {
    QString out = text;
    out.replace(edit.Offset, edit.Length, edit.Text);
    return out;
}

// Text with "|" marking the caret: the text without it and the caret offset.
std::pair<QString, std::int32_t> Caret(const char* marked) {
    QString text = Q(marked);
    const auto caret = std::int32_t(text.indexOf(u'|'));
    text.remove(caret, 1);
    return {text, caret};
}

// An aid's edit of text against the marked expected text ("|" is the caret after the edit;
// null: no edit).
void ExpectEdit(const std::optional<EditorTextEdit>& edit, const QString& text, const char* expected,
                const char* marked) {
    if (!expected) {
        EXPECT_FALSE(edit) << marked;
        return;
    }
    ASSERT_TRUE(edit) << marked;
    const auto [expectedText, expectedCaret] = Caret(expected);
    EXPECT_EQ(Apply(text, *edit), expectedText) << marked;
    EXPECT_EQ(edit->CaretOffset, expectedCaret) << marked;
}

}  // namespace

TEST(AutoCloseBlockAnalyzer, FindsTheCloserOfAnUnclosedOpener) {
    struct Case {
        const char* text;
        int line;
        const char* closer;  // null: none
    };
    const Case cases[] = {
        {"If ready Then\n", 1, "End If"},
        {"If ready Then x = 1\n", 1, nullptr},  // one-line If
        {"Enum Colors\n", 1, nullptr},
        {"For i = 1 To 10\n", 1, "Next i"},
        {"For each\n", 1, "Next"},  // no "=": no variable
        {"While x\n", 1, "Wend"},
        {"Repeat\n", 1, "Until"},
        {"Do\n", 1, "Loop"},
        {"Select k\n", 1, "End Select"},
        {"Function F()\n", 1, "End Function"},
        {"Sub S()\n", 1, "End Sub"},
        {"Type T\n", 1, "End Type"},
        {"If a Then\n\nEnd If\n", 1, nullptr},            // closed later
        {"If a Then\nIf b Then\nEnd If\n", 1, "End If"},  // the later If took the End If
        {"If a Then\nIf b Then\nEnd If\n", 2, nullptr},
        {"For i = 1 To 2\nFor j = 1 To 2\nNext i\n", 2, "Next j"},  // Next i matches its own For
        {"For i = 1 To 2\nFor j = 1 To 2\nNext i\n", 1, nullptr},
        {"For x\nNext i\n", 1, "Next"},                // a For without variable never matches Next i
        {"While a\nRem\nWend\nEnd Rem\n", 1, "Wend"},  // a closer inside a block comment does not count
        {"While a\n' Wend\n", 1, "Wend"},
        {"While a\nx = 1.5.5 @\nWend\n", 1, nullptr},               // a refused line is skipped, not fatal
        {"While a\nx = 99999999999999999999\nWend\n", 1, nullptr},  // literal overflow too
        {"If a Then\n", 0, nullptr},
        {"If a Then\n", 9, nullptr},
        {"", 1, nullptr},
    };
    for (const Case& c : cases) {
        QString closer = QStringLiteral("stale");
        const bool found = AutoCloseBlockAnalyzer::TryGetUnclosedBlockCloser(Q(c.text), c.line, closer);
        EXPECT_EQ(found, c.closer != nullptr) << c.text << " line " << c.line;
        EXPECT_EQ(closer, c.closer ? Q(c.closer) : QString()) << c.text << " line " << c.line;
    }
}

TEST(AutoClose, InsertsTheCloserBelowAtTheOpenerIndentationWithTheDocumentBreak) {
    struct Case {
        const char* marked;  // after Enter (and auto-indent), "|" is the caret
        const char* expected;
        bool crlf;
    };
    const Case cases[] = {
        {"  If ready Then\n    |", "  If ready Then\n    \n  End If", false},
        {"  If ready Then\n    |\nx = 1", "  If ready Then\n    \n  End If\nx = 1", false},
        {"For i = 1 To 10\n|", "For i = 1 To 10\n\nNext i", true},
        {"If ready Then\n|", "If ready Then\n\nEnd If", false},  // without auto-indent: the opener's indentation
    };
    for (const Case& c : cases) {
        auto [text, caret] = Caret(c.marked);
        if (c.crlf) text = Crlf(text);
        const auto edit = ComputeAutoCloseControlBlock(text, caret + (c.crlf ? 1 : 0));
        ASSERT_TRUE(edit) << c.marked;
        EXPECT_EQ(Apply(text, *edit), c.crlf ? Crlf(Q(c.expected)) : Q(c.expected)) << c.marked;
        EXPECT_EQ(edit->CaretOffset, caret + (c.crlf ? 1 : 0)) << "the caret stays on the new line";
    }
    EXPECT_FALSE(ComputeAutoCloseControlBlock(Q("If a Then x = 1\n"), 16));
    EXPECT_FALSE(ComputeAutoCloseControlBlock(Q("If a Then\n\nEnd If"), 10));
    EXPECT_FALSE(ComputeAutoCloseControlBlock(Q("If a Then"), 3));  // caret on line 1
}

TEST(AutoIndent, FollowsTheLineAboveAndGoesDeeperAfterAnOpener) {
    struct Case {
        const char* marked;
        const char* expected;  // null: no edit
        const char* unit;
    };
    const Case cases[] = {
        {"  x = 1\n|", "  x = 1\n  |", "    "},
        {"  If ready Then\n|", "  If ready Then\n      |", "    "},
        {"If ready Then\n|", "If ready Then\n\t|", "\t"},
        {"Select k\n  Case 1\n|", "Select k\n  Case 1\n    |", "  "},
        {"Enum Colors\n|", nullptr, "  "},          // Enum adds nothing
        {"If ready Then x = 1\n|", nullptr, "  "},  // one-line If
        {"x = 1\n|", nullptr, "  "},                // nothing wanted
        {"   \n|", nullptr, "  "},                  // blank line above
        {"  x = 1\n |y", "  x = 1\n  |y", "  "},    // the editor's partial indentation is completed
        {"  x = 1\n\t|y", "  x = 1\n  |y", "  "},   // a different one is replaced
        {"  x = 1\n      |y", nullptr, "  "},       // already deeper
        {"  For i = 1 To 99999999999999999999\n|", "  For i = 1 To 99999999999999999999\n  |",
         "  "},                     // refused: opens nothing
        {"x = 1|", nullptr, "  "},  // first line
    };
    for (const Case& c : cases) {
        const auto [text, caret] = Caret(c.marked);
        ExpectEdit(ComputeAutoIndent(text, caret, Q(c.unit)), text, c.expected, c.marked);
    }
}

TEST(ReservedWordCasing, TableHoldsEverySourceInItsCanonicalSpelling) {
    const auto& table = ReservedWordCasing();
    const std::pair<const char*, const char*> cases[] = {
        {"elseif", "ElseIf"},   {"appdir$", "AppDir$"}, {"KEYHIT", "KeyHit"}, {"keydown", "KeyDown"},
        {"key_esc", "KEY_ESC"}, {"TRUE", "True"},       {"false", "False"},
    };
    for (const auto& [typed, canonical] : cases) {
        const auto found = table.find(Q(typed));
        ASSERT_NE(found, table.end()) << typed;
        EXPECT_EQ(found->second, Q(canonical));
    }
    EXPECT_EQ(table.find(QStringLiteral("score")), table.end());
}

TEST(ReservedWordCasing, RecasesTheWordBeforeTheTypedText) {
    struct Case {
        const char* marked;  // "|" after the typed text
        int typed;
        const char* expected;  // null: no edit
    };
    const Case cases[] = {
        {"dim |", 1, "Dim |"},
        {"x = key_esc |", 1, "x = KEY_ESC |"},
        {"If true)|", 1, "If True)|"},
        {"p$ = appdir$ |", 1, "p$ = AppDir$ |"},
        {"a = 1\nwhile |", 1, "a = 1\nWhile |"},
        {"Dim |", 1, nullptr},          // already canonical
        {"s$ = \"dim |", 1, nullptr},   // inside a string literal
        {"x = 1 ' dim |", 1, nullptr},  // inside a comment
        {"s$ = \"a\" + \"b\"\ndim |", 1, "s$ = \"a\" + \"b\"\nDim |"},
        {"s$ = \"open\ndim |", 1, "s$ = \"open\nDim |"},  // a string left open above ends at its line
        {"score |", 1, nullptr},
        {" |", 1, nullptr},
        {"fOr, |", 2, "For, |"},
    };
    for (const Case& c : cases) {
        const auto [text, caret] = Caret(c.marked);
        ExpectEdit(ComputeReservedWordCasing(text, caret, c.typed), text, c.expected, c.marked);
    }
}

TEST(ReservedWordCasing, OnlyTextWithoutNameCharactersFinishesAWord) {
    for (const char* typed : {" ", ")", ",", "=", "\t", " ("}) EXPECT_TRUE(FinishesWord(Q(typed))) << typed;
    for (const char* typed : {"a", "1", "_", "!", "#", "$", "%", "", " a"})
        EXPECT_FALSE(FinishesWord(Q(typed))) << typed;
}
