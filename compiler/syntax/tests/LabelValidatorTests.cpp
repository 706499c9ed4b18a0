// Label uniqueness and Goto reach, raised by Parser::Parse after a successful parse.

#include "ParseTestSupport.h"

#include "common/Errors.h"

namespace ZavikBasic::Compiler {
namespace {

using namespace Testing;

struct LabelCase {
    const char* source;
    std::int32_t line;  // 0: the program is valid
    std::int32_t column;
    const char* message;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.source; }

class LabelRules : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelRules, Validate) {
    const LabelCase& c = GetParam();
    const ErrorPosition error = ParseError(c.source);
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_EQ(error.text, c.message);
}

const char* const Inaccessible = "syntax error: label 'Done' is not accessible from the current scope";

INSTANTIATE_TEST_SUITE_P(
    Reach, LabelRules,
    testing::Values(
        LabelCase{"x = 1\ny = 2", 0, 0, ""},
        // Forward and backward jumps within one scope.
        LabelCase{"Goto Done\nDone:", 0, 0, ""}, LabelCase{"Done:\nGoto Done", 0, 0, ""},
        LabelCase{"Goto done\nDONE:", 0, 0, ""},
        // Leaving blocks is allowed, entering them is not.
        LabelCase{"Sub S()\n  For i = 1 To 2\n    If a Then\n      Goto Done\n    End If\n  Next\n  Done:\nEnd Sub", 0,
                  0, ""},
        LabelCase{"While a\n  Done:\nWend\n  Goto Done", 4, 3, Inaccessible},
        LabelCase{"Sub S()\n  Goto Done\n  For i = 1 To 2\n    Done:\n  Next\nEnd Sub", 2, 3, Inaccessible},
        // Sibling blocks do not see each other.
        LabelCase{"If a Then\n  Done:\nElse\n  Goto Done\nEnd If", 4, 3, Inaccessible},
        LabelCase{"If a Then\n  Done:\nElseIf b Then\n  Goto Done\nEnd If", 4, 3, Inaccessible},
        LabelCase{"Select a\nCase 1\n  Done:\nCase Else\n  Goto Done\nEnd Select", 5, 3, Inaccessible},
        LabelCase{"Do\n  Done:\nLoop\nRepeat\n  Goto Done\nUntil a", 5, 3, Inaccessible},
        // Routine boundaries are closed in both directions.
        LabelCase{"Sub S()\n  Done:\nEnd Sub\nGoto Done", 4, 1, Inaccessible},
        LabelCase{"Done:\nFunction F()\n  Goto Done\nEnd Function", 3, 3, Inaccessible},
        LabelCase{"If a Then\n  Sub S()\n    Done:\n  End Sub\n  Goto Done\nEnd If", 5, 3, Inaccessible},
        // A label that no statement carries gets the same message.
        LabelCase{"Goto Nowhere", 1, 1, "syntax error: label 'Nowhere' is not accessible from the current scope"}));

INSTANTIATE_TEST_SUITE_P(
    Duplicates, LabelRules,
    testing::Values(LabelCase{"Top:\n  top:", 2, 3,
                              "syntax error: duplicate label 'top' in the same function, sub, or top-level scope"},
                    // Nested blocks share their root's table.
                    LabelCase{"Select a\nCase 1\n  L:\nCase 2\n  L:\nEnd Select", 5, 3,
                              "syntax error: duplicate label 'L' in the same function, sub, or top-level scope"},
                    LabelCase{"For i = 1 To 2\n  L:\nNext\nWhile a\n  L:\nWend", 5, 3,
                              "syntax error: duplicate label 'L' in the same function, sub, or top-level scope"},
                    // Different roots may reuse a name.
                    LabelCase{"L:\nSub A()\n  L:\nEnd Sub\nFunction B()\n  L:\nEnd Function", 0, 0, ""}));

// A routine's faults are raised when the walk reaches it, before later top-level
// duplicates; the top level's Goto checks come last.
INSTANTIATE_TEST_SUITE_P(
    Order, LabelRules,
    testing::Values(LabelCase{"Sub S()\n  Goto Missing\nEnd Sub\nL:\nL:", 2, 3,
                              "syntax error: label 'Missing' is not accessible from the current scope"},
                    LabelCase{"Goto Missing\nL:\nL:", 3, 1,
                              "syntax error: duplicate label 'L' in the same function, sub, or top-level scope"},
                    LabelCase{"Goto First\nGoto Second", 1, 1,
                              "syntax error: label 'First' is not accessible from the current scope"},
                    // Parse errors come before any label check.
                    LabelCase{"Goto Missing\nx = ", 2, 5, "syntax error: expected expression"}));

TEST(LabelValidator, NullProgramIsAnArgumentError) {
    try {
        Parser::LabelValidator::Validate(nullptr);
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), QStringLiteral("program"));
    }
}

}  // namespace
}  // namespace ZavikBasic::Compiler
