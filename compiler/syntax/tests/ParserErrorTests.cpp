// Syntax errors of the statement and expression parsers: exact message, line and column.

#include "ParseTestSupport.h"

#include "compiler/syntax/Tokenizer.h"

namespace ZavikBasic::Compiler {
namespace {

using namespace Testing;

// One expected syntax error: the program handed to ParseError plus the exact message, line and
// column the parser must report for it.
struct ErrorCase {
    // Whole program text. "\n" separates lines, so a case can open a block on one line and fail on
    // a later one.
    const char* source;
    // Line of the reported token, counted from 1. For a continued statement it is the statement's
    // first line, as ContinuedLineUsesJoinedColumns below checks.
    std::int32_t line;
    // Column counted from 1, leading spaces included: "  Loop While a" reports 3. When the line
    // ends where something is still needed, the column is one past the last character, e.g. "Dim"
    // reports 4.
    std::int32_t column;
    // Compared whole, including the "syntax error: " prefix. The cases show "expected expression,
    // found 'X'" when a token stands there, and plain "expected expression" when the line has
    // ended.
    const char* message;
};

// GoogleTest prints a parameter through this overload, so a failing case is named by its source
// text instead of raw struct bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.source; }

// Value-parameterized fixture: each INSTANTIATE_TEST_SUITE_P below runs Raises once per listed
// ErrorCase, under the prefix named there.
class ParserErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParserErrors, Raises) {
    const ErrorCase& c = GetParam();
    // ParseError parses the source and returns the error's text, line and column. The three are
    // checked separately, so a failure shows exactly which one differs.
    const ErrorPosition error = ParseError(c.source);
    EXPECT_EQ(error.text, c.message);
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
}

// Closing and clause lines where no open block expects them: the line's first token.
INSTANTIATE_TEST_SUITE_P(
    UnexpectedClosingLines, ParserErrors,
    testing::Values(ErrorCase{"Wend", 1, 1, "syntax error: unexpected 'Wend'"},
                    ErrorCase{"  Loop While a", 1, 3, "syntax error: unexpected 'Loop'"},
                    ErrorCase{"ElseIf a Then", 1, 1, "syntax error: unexpected 'ElseIf'"},
                    ErrorCase{"Else", 1, 1, "syntax error: unexpected 'Else'"},
                    ErrorCase{"x = 1\n    End If", 2, 5, "syntax error: unexpected 'End If'"},
                    ErrorCase{"Case 1", 1, 1, "syntax error: unexpected 'Case'"},
                    ErrorCase{"End Select", 1, 1, "syntax error: unexpected 'End Select'"},
                    ErrorCase{"End Function", 1, 1, "syntax error: unexpected 'End Function'"},
                    ErrorCase{"End Sub", 1, 1, "syntax error: unexpected 'End Sub'"},
                    ErrorCase{"End Type", 1, 1, "syntax error: unexpected 'End Type'"},
                    ErrorCase{"End Enum", 1, 1, "syntax error: unexpected 'End Enum'"},
                    ErrorCase{"Field x", 1, 1, "syntax error: unexpected 'Field'"},
                    ErrorCase{"Next", 1, 1, "syntax error: unexpected 'Next'"},
                    ErrorCase{"Until a", 1, 1, "syntax error: unexpected 'Until'"},
                    // A While body ends only at Wend: End If inside it is a stray closing line.
                    ErrorCase{"If a Then\n  While b\nEnd If", 3, 1, "syntax error: unexpected 'End If'"},
                    // Inside Case Else no further clause may follow.
                    ErrorCase{"Select x\nCase Else\nCase 1\nEnd Select", 3, 1, "syntax error: unexpected 'Case'"},
                    // An ElseIf after the Else block is a statement of that block.
                    ErrorCase{"If a Then\nElse\nElseIf b Then\nEnd If", 3, 1, "syntax error: unexpected 'ElseIf'"}));

// Lines running out inside a block: the header line's first token.
INSTANTIATE_TEST_SUITE_P(
    MissingClosingLines, ParserErrors,
    testing::Values(ErrorCase{"  While a\n  x = 1", 1, 3, "syntax error: expected 'Wend'"},
                    ErrorCase{"If a Then", 1, 1, "syntax error: expected 'End If'"},
                    ErrorCase{"If a Then\nElseIf b Then\nx = 1", 1, 1, "syntax error: expected 'End If'"},
                    ErrorCase{"If a Then\nElse", 1, 1, "syntax error: expected 'End If'"},
                    // EndIf in one word is a call statement, so the block stays open.
                    ErrorCase{"If a Then\nEndIf", 1, 1, "syntax error: expected 'End If'"},
                    ErrorCase{"Select a", 1, 1, "syntax error: expected 'End Select'"},
                    ErrorCase{"x = 0\nSelect a\nCase 1\nx = 1", 2, 1, "syntax error: expected 'End Select'"},
                    ErrorCase{"Select a\nCase Else", 1, 1, "syntax error: expected 'End Select'"},
                    ErrorCase{"Do", 1, 1, "syntax error: expected 'Loop'"},
                    ErrorCase{"For i = 1 To 2", 1, 1, "syntax error: expected 'Next'"},
                    ErrorCase{"Repeat", 1, 1, "syntax error: expected 'Until'"},
                    ErrorCase{"Function F()", 1, 1, "syntax error: expected 'End Function'"},
                    ErrorCase{"Sub S()\nEnd Function", 2, 1, "syntax error: unexpected 'End Function'"},
                    ErrorCase{"Sub S()", 1, 1, "syntax error: expected 'End Sub'"},
                    ErrorCase{"Type T\nField a", 1, 1, "syntax error: expected 'End Type'"},
                    ErrorCase{"Enum E\nA", 1, 1, "syntax error: expected 'End Enum'"}));

// Errors inside block bodies and on closing lines. A Select body takes only Case lines, a Type
// body only Field lines, and an Enum one name per line with an optional "= expression". Anything
// written after Wend, End If, Else, Repeat or End Function is an unexpected token. "Do While a"
// with "Loop Until b" fails at the Loop line because a Do loop takes its condition at the top or
// the bottom, not both.
INSTANTIATE_TEST_SUITE_P(
    BlockLines, ParserErrors,
    testing::Values(ErrorCase{"Select a\nx = 1\nEnd Select", 2, 1, "syntax error: expected 'Case' or 'End Select'"},
                    ErrorCase{"Type T\n  x As Integer\nEnd Type", 2, 3, "syntax error: expected 'Field' or 'End Type'"},
                    ErrorCase{"Enum E\n  1\nEnd Enum", 2, 3, "syntax error: expected enum member name or 'End Enum'"},
                    ErrorCase{"Enum E\nA, B\nEnd Enum", 2, 2, "syntax error: unexpected token ','"},
                    ErrorCase{"Enum E\nA =\nEnd Enum", 2, 4, "syntax error: expected expression"},
                    ErrorCase{"Do While a\nLoop Until b", 2, 1,
                              "syntax error: condition already specified for 'Do' loop"},
                    ErrorCase{"Do\nLoop Until", 2, 11, "syntax error: expected expression"},
                    ErrorCase{"While a\nWend x", 2, 6, "syntax error: unexpected token 'x'"},
                    ErrorCase{"If a Then\nEnd If x", 2, 8, "syntax error: unexpected token 'x'"},
                    ErrorCase{"If a Then\nElse x\nEnd If", 2, 6, "syntax error: unexpected token 'x'"},
                    ErrorCase{"Repeat x\nUntil a", 1, 8, "syntax error: unexpected token 'x'"},
                    ErrorCase{"Repeat\nUntil", 2, 6, "syntax error: expected expression"},
                    ErrorCase{"Function F()\nEnd Function F", 2, 14, "syntax error: unexpected token 'F'"}));

// Header lines of blocks and declarations. Traced columns: in "If x Then y = 1" the ten characters
// "If x Then " put y at 11; in "Function F As Integer" the "(" is wanted where As stands, at 12.
// Next must repeat the For variable, and the message quotes the For line's spelling ('Count', not
// 'cnt').
INSTANTIATE_TEST_SUITE_P(Headers, ParserErrors,
                         testing::Values(
                             // No single-line If: whatever follows Then is an unexpected token.
                             ErrorCase{"If x Then y = 1", 1, 11, "syntax error: unexpected token 'y'"},
                             ErrorCase{"If", 1, 3, "syntax error: expected condition"},
                             ErrorCase{"If a", 1, 5, "syntax error: expected 'Then'"},
                             ErrorCase{"If Then", 1, 4, "syntax error: expected expression, found 'Then'"},
                             ErrorCase{"If a Then\nElseIf\nEnd If", 2, 7, "syntax error: expected condition"},
                             ErrorCase{"If a Then\nElseIf b\nEnd If", 2, 9, "syntax error: expected 'Then'"},
                             ErrorCase{"While", 1, 6, "syntax error: expected condition"},
                             ErrorCase{"While a b\nWend", 1, 9, "syntax error: unexpected token 'b'"},
                             // Select is followed directly by the expression; there is no Case after it.
                             ErrorCase{"Select Case x", 1, 8, "syntax error: expected expression, found 'Case'"},
                             ErrorCase{"Select", 1, 7, "syntax error: expected expression"},
                             ErrorCase{"Select a\nCase\nEnd Select", 2, 5, "syntax error: expected expression"},
                             ErrorCase{"Select a\nCase 1,\nEnd Select", 2, 8, "syntax error: expected expression"},
                             ErrorCase{"Select a\nCase 1 To\nEnd Select", 2, 10, "syntax error: expected expression"},
                             ErrorCase{"For = 1 To 2", 1, 5, "syntax error: expected identifier"},
                             ErrorCase{"For i 1 To 2", 1, 7, "syntax error: expected '='"},
                             ErrorCase{"For i = 1 2", 1, 11, "syntax error: expected 'To'"},
                             ErrorCase{"For i = 1 To 2 Step", 1, 20, "syntax error: expected expression"},
                             ErrorCase{"For i = 1 To 2\nNext j", 2, 6, "syntax error: expected 'i'"},
                             ErrorCase{"For Count = 1 To 2\nNext cnt", 2, 6, "syntax error: expected 'Count'"},
                             ErrorCase{"For i = 1 To 2\nNext 5", 2, 6, "syntax error: expected identifier"},
                             ErrorCase{"For i = 1 To 2\nNext i, j", 2, 7, "syntax error: unexpected token ','"},
                             ErrorCase{"Do Loop\nLoop", 1, 4, "syntax error: unexpected token 'Loop'"},
                             ErrorCase{"Function F As Integer", 1, 12, "syntax error: expected '('"},
                             ErrorCase{"Function F() As\nEnd Function", 1, 16, "syntax error: expected identifier"},
                             ErrorCase{"Function 5()", 1, 10, "syntax error: expected identifier"},
                             ErrorCase{"Sub S() As Integer", 1, 9, "syntax error: unexpected token 'As'"},
                             ErrorCase{"Sub S(a\nEnd Sub", 1, 8, "syntax error: expected ')'"},
                             ErrorCase{"Sub S(a,)\nEnd Sub", 1, 9, "syntax error: expected identifier"},
                             ErrorCase{"Sub S(a(1))\nEnd Sub", 1, 9, "syntax error: expected ')'"},
                             ErrorCase{"Sub S(a b)\nEnd Sub", 1, 9, "syntax error: expected ')'"},
                             // System-function names are reserved: they are not identifiers.
                             ErrorCase{"Sub S(Str)\nEnd Sub", 1, 7, "syntax error: expected identifier"},
                             ErrorCase{"Dim Min", 1, 5, "syntax error: expected identifier"},
                             // A keyword is a name only after "."
                             ErrorCase{"Type T\nField Next\nEnd Type", 2, 7, "syntax error: expected identifier"},
                             ErrorCase{"Dim Type", 1, 5, "syntax error: expected identifier"},
                             ErrorCase{"Type T\nField x = 0\nEnd Type", 2, 9, "syntax error: unexpected token '='"},
                             ErrorCase{"Type 1\nEnd Type", 1, 6, "syntax error: expected identifier"},
                             ErrorCase{"Enum E F\nEnd Enum", 1, 8, "syntax error: unexpected token 'F'"}));

// Simple statements. In "Foo a = b" the "=" makes an assignment whose target ends at Foo, so 'a'
// at column 5 stands where "=" was expected; in "a(1) = 2" that place is the "(" at column 2. The
// last cases show the message quoting a token's value, not its spelling: "t" loses its quotes,
// AppDir$ its suffix, and &HFF appears as 255.
INSTANTIATE_TEST_SUITE_P(
    SimpleStatements, ParserErrors,
    testing::Values(ErrorCase{"Dim", 1, 4, "syntax error: expected identifier"},
                    ErrorCase{"Dim a(1", 1, 8, "syntax error: expected ')'"},
                    ErrorCase{"Dim a(1,)", 1, 9, "syntax error: expected expression, found ')'"},
                    ErrorCase{"Dim a = 1", 1, 7, "syntax error: unexpected token '='"},
                    ErrorCase{"Dim a As", 1, 9, "syntax error: expected identifier"},
                    ErrorCase{"Dim a,", 1, 7, "syntax error: expected identifier"},
                    ErrorCase{"Const k", 1, 8, "syntax error: expected '='"},
                    ErrorCase{"Const k As = 1", 1, 12, "syntax error: expected identifier"},
                    ErrorCase{"Const k = 1 2", 1, 13, "syntax error: unexpected token '2'"},
                    ErrorCase{"Return 1 2", 1, 10, "syntax error: unexpected token '2'"},
                    ErrorCase{"Goto", 1, 5, "syntax error: expected identifier"},
                    ErrorCase{"Goto 5", 1, 6, "syntax error: expected identifier"},
                    ErrorCase{"Goto a b", 1, 8, "syntax error: unexpected token 'b'"},
                    ErrorCase{"done: x = 1", 1, 7, "syntax error: unexpected token 'x'"},
                    // An "=" at bracket depth zero makes an assignment, wherever it stands.
                    ErrorCase{"Foo a = b", 1, 5, "syntax error: expected '='"},
                    ErrorCase{"a(1) = 2", 1, 2, "syntax error: expected '='"},
                    ErrorCase{"a[1 = 2", 1, 2, "syntax error: expected expression, found '['"},  // "=" inside [: a call
                    ErrorCase{"a.b. = 2", 1, 6, "syntax error: expected identifier"},
                    ErrorCase{"a = ", 1, 5, "syntax error: expected expression"},
                    ErrorCase{"a = 1 2", 1, 7, "syntax error: unexpected token '2'"},
                    ErrorCase{"a = 1 Then", 1, 7, "syntax error: unexpected token 'Then'"},
                    ErrorCase{"a = \"s\" \"t\"", 1, 9, "syntax error: unexpected token 't'"},
                    ErrorCase{"a = 1 2.5", 1, 7, "syntax error: unexpected token '2.5'"},
                    ErrorCase{"a = 1 True", 1, 7, "syntax error: unexpected token 'True'"},
                    ErrorCase{"a = 1 AppDir$", 1, 7, "syntax error: unexpected token 'AppDir'"},
                    ErrorCase{"a = 1 &HFF", 1, 7, "syntax error: unexpected token '255'"}));

// Lines without a depth-zero "=" are call statements and must begin with a routine or
// system-function name. A line starting with a literal, Not, New or a parenthesis fails at its
// first expression token; "(a)" reports the inner a at column 2. A name followed by "[" or "."
// fails at that token, where an argument expression was expected. Rem, End and Then at line start
// are reported as found where an expression was wanted.
INSTANTIATE_TEST_SUITE_P(CallStatements, ParserErrors,
                         testing::Values(
                             // A name whose next token is "(" makes the whole line one expression.
                             ErrorCase{"Foo (1), 2", 1, 8, "syntax error: unexpected token ','"},
                             ErrorCase{"42", 1, 1, "syntax error: expected routine or system function call"},
                             ErrorCase{"    \"text\"", 1, 5, "syntax error: expected routine or system function call"},
                             ErrorCase{"Not f(1)", 1, 1, "syntax error: expected routine or system function call"},
                             ErrorCase{"New Foo", 1, 1, "syntax error: expected routine or system function call"},
                             ErrorCase{"(a)", 1, 2, "syntax error: expected routine or system function call"},
                             ErrorCase{"a[1]", 1, 2, "syntax error: expected expression, found '['"},
                             ErrorCase{"Rem something", 1, 1, "syntax error: expected expression, found 'Rem'"},
                             ErrorCase{"End", 1, 1, "syntax error: expected expression, found 'End'"},
                             ErrorCase{"End Rem", 1, 1, "syntax error: expected expression, found 'End'"},
                             ErrorCase{"Then", 1, 1, "syntax error: expected expression, found 'Then'"},
                             ErrorCase{"* 2", 1, 1, "syntax error: expected expression, found '*'"},
                             ErrorCase{"Foo 1 2", 1, 7, "syntax error: unexpected token '2'"},
                             ErrorCase{"Cls 1 2", 1, 7, "syntax error: unexpected token '2'"},
                             ErrorCase{"Foo(1) 2", 1, 8, "syntax error: unexpected token '2'"},
                             ErrorCase{"a.b(1)", 1, 2, "syntax error: expected expression, found '.'"}));

// Errors in the value after "=". A backslash acts like "." and both need an identifier after them;
// a system-function name such as Sqrt does not count as one. An operand missing at line end is
// reported one past the last character: "x = 1 +" has seven characters, hence column 8.
INSTANTIATE_TEST_SUITE_P(Expressions, ParserErrors,
                         testing::Values(ErrorCase{"x = a[]", 1, 7, "syntax error: expected expression, found ']'"},
                                         ErrorCase{"x = a[1", 1, 8, "syntax error: expected ']'"},
                                         ErrorCase{"x = a[1,]", 1, 9, "syntax error: expected expression, found ']'"},
                                         ErrorCase{"x = New 5", 1, 9, "syntax error: expected identifier"},
                                         ErrorCase{"x = New", 1, 8, "syntax error: expected identifier"},
                                         ErrorCase{"x = f(1,)", 1, 9, "syntax error: expected expression, found ')'"},
                                         ErrorCase{"x = f(,1)", 1, 7, "syntax error: expected expression, found ','"},
                                         ErrorCase{"x = f(1", 1, 8, "syntax error: expected ')'"},
                                         ErrorCase{"x = (1", 1, 7, "syntax error: expected ')'"},
                                         ErrorCase{"x = (1 2)", 1, 8, "syntax error: expected ')'"},
                                         ErrorCase{"x = ()", 1, 6, "syntax error: expected expression, found ')'"},
                                         ErrorCase{"x = a.", 1, 7, "syntax error: expected identifier"},
                                         ErrorCase{"x = a\\5", 1, 7, "syntax error: expected identifier"},
                                         ErrorCase{"x = a.Sqrt", 1, 7, "syntax error: expected identifier"},
                                         ErrorCase{"x = a b", 1, 7, "syntax error: unexpected token 'b'"},
                                         ErrorCase{"x = *", 1, 5, "syntax error: expected expression, found '*'"},
                                         ErrorCase{"x = 1 +", 1, 8, "syntax error: expected expression"},
                                         ErrorCase{"x = 1 * / 2", 1, 9, "syntax error: expected expression, found '/'"},
                                         ErrorCase{"x = -", 1, 6, "syntax error: expected expression"},
                                         ErrorCase{"x = Not", 1, 8, "syntax error: expected expression"},
                                         ErrorCase{"x = Then", 1, 5, "syntax error: expected expression, found 'Then'"},
                                         ErrorCase{"x = \\", 1, 5, "syntax error: expected expression, found '\\'"},
                                         ErrorCase{"x = :", 1, 5, "syntax error: expected expression, found ':'"}));

// Continued lines count columns in the joined text and report their first line.
TEST(ParserErrorPositions, ContinuedLineUsesJoinedColumns) {
    // The blank second line does not end the continuation: '3', written on the third physical
    // line, is still located in the joined text.
    const ErrorPosition error = ParseError("x = 1 + _\n\n    2 3");
    EXPECT_EQ(error.text, "syntax error: unexpected token '3'");
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.column, 11);  // "x = 1 + 2 3"
}

TEST(ParserErrorPositions, ErrorsCarryTheFileOfTheirLine) {
    try {
        // ParseText names its source "<editor>". FAIL() is reached only if parsing throws nothing.
        ParseText(QStringLiteral("x = 1\ny = "));
        FAIL();
    } catch (const SyntaxErrorException& e) {
        // Message() prefixes the error text with "file:line:column: ". The position here is 2:5
        // because "y = " fills four columns.
        EXPECT_EQ(e.Message(), QStringLiteral("<editor>:2:5: syntax error: expected expression"));
        EXPECT_EQ(e.FileName(), QStringLiteral("<editor>"));
    }
}

// Lines the loader never produces: built by hand.
SourceLine Line(const QString& text, std::int32_t number = 1) {
    // Tokenizes the text directly with the given path and line number, bypassing the loader. The
    // token vector is held through a shared_ptr to const inside the SourceLine.
    auto tokens = std::make_shared<const std::vector<Token>>(
        Tokenizer::Tokenize(text, QStringLiteral("/src/main.zb"), number).ToVector());
    // SourceLine bundles file name, line number, raw text and tokens; the fixed path reappears in
    // the messages below.
    return SourceLine{QStringLiteral("/src/main.zb"), number, text, tokens};
}

TEST(ParserErrorPositions, LineWithoutTokensIsNoStatement) {
    try {
        Parser::Parse(std::vector<SourceLine>{Line(QStringLiteral("x = 1")), Line(QStringLiteral("   "), 2)});
        FAIL();
    } catch (const SyntaxErrorException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("/src/main.zb:2:1: syntax error: expected statement"));
    }
}

TEST(ParserErrorPositions, ImportLineReachingTheParser) {
    try {
        Parser::Parse(std::vector<SourceLine>{Line(QStringLiteral("  Import \"lib.zb\""), 7)});
        FAIL();
    } catch (const SyntaxErrorException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("/src/main.zb:7:3: syntax error: unexpected 'Import'"));
    }
}

// Lines without tokens are skipped inside Type and Enum blocks.
TEST(ParserErrorPositions, EmptyLinesInsideTypeAndEnum) {
    const auto program = Parser::Parse(std::vector<SourceLine>{
        Line(QStringLiteral("Type T"), 1), Line(QStringLiteral(""), 2), Line(QStringLiteral("Field a"), 3),
        Line(QStringLiteral("End Type"), 4), Line(QStringLiteral("Enum E"), 5), Line(QStringLiteral(" "), 6),
        Line(QStringLiteral("End Enum"), 7)});
    EXPECT_EQ(Statements(program).size(), 2u);
}

// Loading errors of a lazily loaded sequence surface from Parse.
TEST(ParserErrorPositions, LoadingErrorsSurfaceFromParse) {
    try {
        Parser::Parse(SourceLineLoader::LoadFromSource(QStringLiteral("x = 1\ny = \"open")));
        FAIL();
    } catch (const SyntaxErrorException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("<editor>:2:5: syntax error: unterminated string literal"));
    }
}

}  // namespace
}  // namespace ZavikBasic::Compiler
