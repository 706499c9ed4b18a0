/*
 * Checks the parameter-hint steps from raw text and a caret. TryGetInvocationContext finds the
 * call around the caret and the index of the argument being typed. TryGetParameterHintSignatures
 * looks up a name's signatures in the built-in catalogue and in the analysed routines.
 * TryComputeParameterHint joins the two, and FormatParameterHint turns signatures into plain and
 * bold runs. Carets are written into texts as "|" and removed before each call.
 */
#include "EditorTestSupport.h"
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/editor/ParameterHints.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Compiler;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// The text before a caret written as "|" (the rest after it is dropped with the marker).
std::pair<QString, qsizetype> Caret(const char* textWithCaret) {
    QString text = Q(textWithCaret);
    // The offset is a QString position, so once the marker is removed it points at the character
    // that followed it: "x = Foo(|" gives the text "x = Foo(" and caret 8.
    const qsizetype caret = text.indexOf(u'|');
    text.remove(caret, 1);
    return {text, caret};
}

std::optional<InvocationContext> ContextAt(const char* textWithCaret) {
    const auto [text, caret] = Caret(textWithCaret);
    return TryGetInvocationContext(text, caret);
}

}  // namespace

TEST(ParameterHints, InvocationContextOfTheCallAroundTheCaret) {
    // The index counts only top-level commas between the call's opener and the caret, from 0:
    // "Foo(1, |" has one comma, so its index is 1.
    struct Case {
        const char* text;
        const char* name;  // null: no call
        int index;
    } cases[] = {
        {"x = Foo(1, |", "Foo", 1},
        {"x = Foo (a, Bar(1, 2), |", "Foo", 2},  // commas of a nested call do not count
        {"x = Foo(a(1, |", "a", 1},              // inside the nested call itself
        {"x = Foo(arr[1, 2], |", "Foo", 1},      // nor commas of an index
        {"x = Foo(\"a, b\", |", "Foo", 1},       // nor commas in strings
        {"x = Foo(1, (2 + |", "Foo", 1},         // a grouping parenthesis keeps the call
        {"x = Foo(1,\n  2, |", "Foo", 2},        // across lines
        {"x = Foo(1) + |", nullptr, 0},
        {"x = Foo(\"ab|", nullptr, 0},          // inside an open string
        {"x = Foo(1, 2) ' (a, |", nullptr, 0},  // in a comment
        {"x = 3(|", nullptr, 0},
        {"|", nullptr, 0},
        {"x = Mid$(s$, |", "Mid$", 1},
        {"DrawText 0, 10, |", "DrawText", 2},  // a system function without parentheses
        {"drawtext 0, Foo2[1, 2], \"a,b\", |", "DrawText", 3},
        {"DrawText (1), |", nullptr, 0},  // parentheses after the name: not this rule
        {"Dim a = 1, |", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<InvocationContext> context = ContextAt(c.text);
        if (!c.name) {
            EXPECT_FALSE(context.has_value());
            continue;
        }
        ASSERT_TRUE(context.has_value());
        // A system function's name comes back in catalogue spelling ("drawtext" is reported as
        // "DrawText"), while the other names here keep the spelling typed.
        EXPECT_EQ(context->Name, Q(c.name));
        EXPECT_EQ(context->ParameterIndex, c.index);
    }
    // Without parentheses the offset is where the arguments begin: the eight letters of DrawText
    // plus three blanks give 11; with them it is the "(" itself, at 7 in "x = Foo(".
    const auto [text, caret] = Caret("DrawText   1, |");
    EXPECT_EQ(TryGetInvocationContext(text, caret)->OpenParenthesisOffset, 11);
    EXPECT_EQ(ContextAt("x = Foo(|")->OpenParenthesisOffset, 7);
}

TEST(ParameterHints, SignaturesFromCatalogueHelpersAndRoutines) {
    const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(
        Q("Type T\n Field a%\nEnd Type\nFunction Mix#(a%, b$, c As T, d#())\n Return 1\nEnd Function\n"), {}, {},
        nullptr);
    ASSERT_NE(analysis.SemanticModel, nullptr);
    // Lookup ignores case, and each catalogue overload is a signature of its own, named in
    // catalogue spelling.
    const auto openFile = TryGetParameterHintSignatures(analysis, Q("openfile"));
    ASSERT_TRUE(openFile.has_value());
    EXPECT_EQ(*openFile, (std::vector<ParameterHintSignature>{
                             {Q("OpenFile"), {Q("fileName As String")}},
                             {Q("OpenFile"), {Q("fileName As String"), Q("writeable As Boolean")}}}));
    EXPECT_EQ(TryGetParameterHintSignatures(analysis, Q("keydown"))->size(), 1u);
    const auto mix = TryGetParameterHintSignatures(analysis, Q("MIX#"));
    ASSERT_TRUE(mix.has_value());
    EXPECT_EQ(mix->front().Name, Q("Mix#"));
    // Routine parameters take their type from the suffix or As clause: a Type shows as
    // UserDefined, and the array d#() shows as its element type without brackets.
    EXPECT_EQ(mix->front().Parameters,
              (QStringList{Q("a% As Integer"), Q("b$ As String"), Q("c As UserDefined"), Q("d# As Double")}));
    // An unknown name gives no value rather than an empty list, and an empty analysis has no user
    // routine to find.
    EXPECT_FALSE(TryGetParameterHintSignatures(analysis, Q("Nowhere")).has_value());
    EXPECT_FALSE(TryGetParameterHintSignatures(EditorAnalysis(), Q("Mix#")).has_value());
}

TEST(ParameterHints, ComputedHintAndItsText) {
    const auto [text, caret] = Caret("h = OpenFile(\"a\", |");
    // An empty analysis is enough here, since OpenFile comes from the catalogue.
    const std::optional<ParameterHint> hint = TryComputeParameterHint(text, caret, EditorAnalysis());
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->ParameterIndex, 1);
    // Overloads are joined by "   |   "; only the second overload has a parameter at index 1, so
    // the first stays plain and merges with the plain text before the bold parameter.
    const std::vector<ParameterHintRun> runs = FormatParameterHint(hint->Signatures, hint->ParameterIndex);
    EXPECT_EQ(runs, (std::vector<ParameterHintRun>{
                        {Q("OpenFile(fileName As String)   |   OpenFile(fileName As String, "), false},
                        {Q("writeable As Boolean"), true},
                        {Q(")"), false}}));
    // Beyond the last parameter nothing is bold; no parameters show as "Name()".
    EXPECT_EQ(FormatParameterHint({{Q("Cls"), {}}, {Q("F"), {Q("a As Integer")}}}, 5),
              (std::vector<ParameterHintRun>{{Q("Cls()   |   F(a As Integer)"), false}}));
    // A call is found at the end of this 15-character text, but the name has no signature, so
    // there is no hint.
    EXPECT_FALSE(TryComputeParameterHint(Q("x = Unknown(1, "), 15, EditorAnalysis()).has_value());
}

TEST(ParameterHints, ScanningHelpers) {
    EXPECT_TRUE(IsInsideOpenStringLiteral(u"a = \"x", 6));
    // A doubled quote stays inside the string: here the string closes after the escaped pair,
    // while the next case ends right after the pair and stays open.
    EXPECT_FALSE(IsInsideOpenStringLiteral(u"a = \"x\"\"\"", 9));
    EXPECT_TRUE(IsInsideOpenStringLiteral(u"a = \"x\"\"", 8));
    EXPECT_FALSE(IsInsideOpenStringLiteral(u"' \"\nb", 5));
    // Commas inside parentheses, brackets and strings are skipped, leaving the four after a, "(b,
    // c)", "[d, e]" and the string.
    EXPECT_EQ(CountTopLevelCommas(u"a, (b, c), [d, e], \"f, g\", h", 0, 29), 4);
    EXPECT_EQ(CountTopLevelCommas(u")), a, b", 0, 8), 2);  // depth never below 0
    // The range stops before its end offset: positions 1 and 2 of "a  (" are blanks, an empty
    // range counts as blank, and " x" does not.
    EXPECT_TRUE(HasOnlyWhitespace(u"a  (", 1, 3));
    EXPECT_TRUE(HasOnlyWhitespace(u"a(", 1, 1));
    EXPECT_FALSE(HasOnlyWhitespace(u"a x(", 1, 3));
    // A refresh follows typed text that holds a parenthesis, comma, blank or tab anywhere, as in
    // "ab("; letters, ")" and empty text do not.
    for (const char* typed : {"(", ",", " ", "\t", "ab("}) EXPECT_TRUE(ShouldRefreshParameterHintOnTextInput(Q(typed)));
    for (const char* typed : {"a", ")", ""}) EXPECT_FALSE(ShouldRefreshParameterHintOnTextInput(Q(typed)));
}
