// Precedence, associativity, postfix forms and locations of the expression parser.

#include "ParseTestSupport.h"

namespace ZavikBasic::Compiler {
namespace {

using namespace Testing;

// One parameterized case: the text that follows "x = " in the parsed line, and the outline Shape
// must produce for the assigned value.
struct ShapeCase {
    const char* expression;
    const char* shape;
};

// Lets gtest name a failing case by its expression text rather than by the struct's raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.expression; }

class ExpressionShapes : public testing::TestWithParam<ShapeCase> {};

// AssignedValue parses the whole statement "x = <expression>", so the first "=" is the assignment
// and any later "=" is a comparison inside the value.
TEST_P(ExpressionShapes, Parses) {
    EXPECT_EQ(Shape(AssignedValue(QString::fromUtf8(GetParam().expression))), GetParam().shape);
}

// A decimal literal prints without "&", so it reaches Shape as a double. Also, "a = b = c" shows
// that "=" inside a value compares and groups from the left.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionShapes,
    testing::Values(ShapeCase{"1 + 2 * 3", "Add(1, Multiply(2, 3))"},
                    ShapeCase{"(1 + 2) * 3", "Multiply(Paren(Add(1, 2)), 3)"},
                    ShapeCase{"a = b = c", "Equal(Equal(a, b), c)"},
                    ShapeCase{"x Mod 2 = 0 And y > 1 Or z", "Or(And(Equal(Mod(x, 2), 0), Greater(y, 1)), z)"},
                    ShapeCase{"a Or b And c", "Or(a, And(b, c))"}, ShapeCase{"a <> b + 1", "NotEqual(a, Add(b, 1))"},
                    ShapeCase{"a <= b", "LessOrEqual(a, b)"}, ShapeCase{"a >= b", "GreaterOrEqual(a, b)"},
                    ShapeCase{"a / b ^ 2", "Divide(a, Power(b, 2))"},
                    ShapeCase{"a - b * c Mod d", "Subtract(a, Mod(Multiply(b, c), d))"}));

// Every binary level here groups from the left, including "^": "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2 = 64,
// not 2 ^ 9.
INSTANTIATE_TEST_SUITE_P(Associativity, ExpressionShapes,
                         testing::Values(ShapeCase{"2 ^ 3 ^ 2", "Power(Power(2, 3), 2)"},
                                         ShapeCase{"a - b - c", "Subtract(Subtract(a, b), c)"},
                                         ShapeCase{"a / b / c", "Divide(Divide(a, b), c)"},
                                         ShapeCase{"a < b < c", "Less(Less(a, b), c)"}));

// Prefix operators bind tighter than "^" and the comparisons: "-2 ^ 2" is (-2) ^ 2 = 4. Postfix
// forms bind tighter still, so "-a.b" negates the member.
INSTANTIATE_TEST_SUITE_P(
    Unary, ExpressionShapes,
    testing::Values(ShapeCase{"-2 ^ 2", "Power(Negate(2), 2)"}, ShapeCase{"2 ^ -1", "Power(2, Negate(1))"},
                    ShapeCase{"-a ^ 2", "Power(Negate(a), 2)"}, ShapeCase{"Not a = b", "Equal(Not(a), b)"},
                    ShapeCase{"Not a And b", "And(Not(a), b)"}, ShapeCase{"--x", "Negate(Negate(x))"},
                    ShapeCase{"a * -b", "Multiply(a, Negate(b))"}, ShapeCase{"b = Not y", "Equal(b, Not(y))"},
                    ShapeCase{"+a", "Plus(a)"}, ShapeCase{"-a.b", "Negate(Member(a.b))"},
                    ShapeCase{"Not -+a", "Not(Negate(Plus(a)))"}));

// A system function name alone becomes a Ref and with arguments a SysCall. A second argument list
// wraps that in a plain Call. Hex literals reach Shape as qint64, "&" marked, up to the largest
// qint64. The C string "a\\b" is the source text a\b.
INSTANTIATE_TEST_SUITE_P(
    PrimariesAndPostfix, ExpressionShapes,
    testing::Values(
        ShapeCase{"a\\b", "Member(a.b)"}, ShapeCase{"a.b", "Member(a.b)"}, ShapeCase{"a[1, 2]", "Index(a; 1, 2)"},
        ShapeCase{"Sqrt(x)", "SysCall(Sqrt; x)"}, ShapeCase{"Sqrt", "Ref(Sqrt)"}, ShapeCase{"AppDir$", "Ref(AppDir)"},
        ShapeCase{"Sqrt(1)(2)", "Call(SysCall(Sqrt; 1); 2)"}, ShapeCase{"(Sqrt)(2)", "Call(Paren(Ref(Sqrt)); 2)"},
        ShapeCase{"Min(1, 2).x", "Member(SysCall(Min; 1, 2).x)"}, ShapeCase{"New Foo", "New(Foo)"},
        ShapeCase{"New T()", "Call(New(T); )"}, ShapeCase{"New T.x", "Member(New(T).x)"},
        ShapeCase{"a.b[1].c(2)", "Call(Member(Index(Member(a.b); 1).c); 2)"}, ShapeCase{"f()", "Call(f; )"},
        ShapeCase{"f(g(1), -2)", "Call(f; Call(g; 1), Negate(2))"}, ShapeCase{"(a)[0]", "Index(Paren(a); 0)"},
        ShapeCase{"&H10", "&16"}, ShapeCase{"&H7FFFFFFFFFFFFFFF", "&9223372036854775807"}, ShapeCase{".5", "0.5"},
        ShapeCase{"True", "True"}, ShapeCase{"false", "False"}, ShapeCase{"\"s\"", "\"s\""}));

// After "." a keyword is a member name, in the spelling written (records of the runtime have
// a field named Type).
INSTANTIATE_TEST_SUITE_P(
    KeywordMembers, ExpressionShapes,
    testing::Values(ShapeCase{"obj.Type", "Member(obj.Type)"}, ShapeCase{"obj.type", "Member(obj.type)"},
                    ShapeCase{"level.Layers[l%].Type", "Member(Index(Member(level.Layers); l%).Type)"},
                    ShapeCase{"a\\Next + 1", "Add(Member(a.Next), 1)"}, ShapeCase{"f().End", "Member(Call(f; ).End)"}));

// Columns of "x = -a.b + f(1)[2] * New T": operators at their token, postfix forms at their target.
TEST(ExpressionLocations, FollowTheirTokens) {
    // The "x = " prefix takes columns 1 to 4, so the value starts at column 5: "-" is 5, "a" 6,
    // "+" 10, "f" 12, "*" 20 and "New" 22.
    const auto value = AssignedValue(QStringLiteral("-a.b + f(1)[2] * New T"));
    const auto* add = value->As<BinaryExpressionSyntax>();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->ColumnNumber(), 10);  // the operator
    const auto* negate = add->Left()->As<UnaryExpressionSyntax>();
    EXPECT_EQ(negate->ColumnNumber(), 5);             // the operator
    EXPECT_EQ(negate->Operand()->ColumnNumber(), 6);  // member access: its target
    const auto* multiply = add->Right()->As<BinaryExpressionSyntax>();
    EXPECT_EQ(multiply->ColumnNumber(), 20);
    const auto* index = multiply->Left()->As<IndexExpressionSyntax>();
    // The index wraps the call f(1), and both report column 12 of the name f, not 16 of "[".
    EXPECT_EQ(index->ColumnNumber(), 12);  // copied from the call, from f
    EXPECT_EQ(index->Target()->ColumnNumber(), 12);
    EXPECT_EQ(multiply->Right()->ColumnNumber(), 22);  // New
    EXPECT_EQ(multiply->Right()->LineNumber(), 1);
    // A text loaded without a file name gets this name on every node.
    EXPECT_EQ(multiply->Right()->FileName(), QStringLiteral("<editor>"));
}

// "x = 1 + Max(2, 3)": "M" is at column 9, and the call node takes that column rather than the "("
// at 12.
TEST(ExpressionLocations, SystemFunctionCallTakesTheNamesPlace) {
    const auto value = AssignedValue(QStringLiteral("1 + Max(2, 3)"));
    const auto& call = *value->As<BinaryExpressionSyntax>()->Right();
    EXPECT_TRUE(call.Is<SystemFunctionCallExpressionSyntax>());
    EXPECT_EQ(call.ColumnNumber(), 9);
}

// In "x = ((a))" the parentheses are at columns 5 and 6 and "a" is at 7; both parenthesized nodes
// report 7.
TEST(ExpressionLocations, ParenthesesTakeTheInnerLocation) {
    const auto value = AssignedValue(QStringLiteral("((a))"));
    EXPECT_EQ(value->ColumnNumber(), 7);
    EXPECT_EQ(value->As<ParenthesizedExpressionSyntax>()->Expression()->ColumnNumber(), 7);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
