// Expressions: literals, conversions, operators, system-function and routine calls, objects,
// runtime constants and Null, and the conversions that the emitter refuses.

#include "CEmitterTestSupport.h"

#include "compiler/codegen/CEmitterState.h"

#include <limits>

using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

TEST(CEmitterLiteralTest, DoublesAreWrittenWithTheShortestRoundTripText) {
    const std::pair<double, const char*> cases[] = {
        {7.0, "7"},
        {2.5, "2.5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1e15, "1E+15"},
        {1e14, "100000000000000"},
        {-0.0, "-0"},
        {0.0, "0"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1234567890123456"},
        {1e16, "1E+16"},
        {0.1, "0.1"},
        {-2.5e-7, "-2.5E-07"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CEmitter::State::FormatDoubleLiteral(value), QString::fromLatin1(text)) << text;
}

TEST(CEmitterLiteralTest, OtherLiteralKinds) {
    EXPECT_EQ(CEmitter::State::EmitLiteral(LiteralValue(true)), QStringLiteral("true"));
    EXPECT_EQ(CEmitter::State::EmitLiteral(LiteralValue(false)), QStringLiteral("false"));
    EXPECT_EQ(CEmitter::State::EmitLiteral(LiteralValue(qint64(-42))), QStringLiteral("-42"));
    EXPECT_EQ(CEmitter::State::EmitLiteral(LiteralValue(QStringLiteral("a \"q\" \\"))),
              QStringLiteral("\"a \\\"q\\\" \\\\\""));
    // The one long long whose digits C reads as too large a constant.
    EXPECT_EQ(CEmitter::State::EmitLiteral(LiteralValue(std::numeric_limits<qint64>::min())),
              QStringLiteral("(-9223372036854775807LL - 1)"));
}

TEST(CEmitterLiteralTest, StringsKeepQuestionMarksAsWritten) {
    // The native builder compiles without trigraphs, so "??!" needs no escape.
    // The second '?' of a pair is escaped, so no trigraph forms (and clang has nothing to warn about).
    EXPECT_THAT(EmitSource("DebugPrint \"What?\?!?\?=\"\n"),
                ContainsText(QStringLiteral("    ZavikBasicRuntime_DebugPrint(\"What?\\?!?\\?=\");\n")));
}

TEST(CEmitterLiteralTest, APointWrittenInALiteralMakesTheDivisionFloating) {
    const QString c = EmitSource(
        "n% = 3\nd# = 7 / 2\ne# = 7.5 / 2\nf# = 1.0 / 120\ng# = 1 / 60.0\nh# = n% / 2.0\n"
        "i# = n% / 2\nDim a%(4.0)\nj% = n% Mod 2.0\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    d_ = 3;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    e_ = (7.5 / 2);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    f_ = (1.0 / 120);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    g_ = (1 / 60.0);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    h_ = (n_ / 2.0);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    i_ = (n_ / 2);\n")));
    // Where C needs an integer, a pointed literal is still written as one.
    EXPECT_THAT(c, ContainsText(QStringLiteral("static long long a_[4];\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    j_ = ((long long)((n_ % 2)));\n")));
}

TEST(CEmitterCoercionTest, ArgumentsAndAssignmentsAreConvertedToTheTargetsType) {
    const QString c = EmitSource(R"(Sub TakeInt(v%)
End Sub
Sub TakeObject(p As Thing)
End Sub
Type Thing
    Field n%
End Type
Dim d#, f!, n%, flag As Boolean, t As Thing
TakeInt 3.0
TakeInt 3.5
TakeInt KEY_ESC
TakeInt d#
f! = n%
f! = d#
flag = n%
TakeObject Null
n% = Color.Red
Enum Color
    Red
End Enum
)");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    TakeInt(3);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    TakeInt(3);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    TakeInt(KEY_ESC);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    TakeInt(ZavikBasicRuntime_ToInteger(d_));\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    f_ = n_;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    f_ = ((float)(d_));\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    flag = ((bool)(n_));\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    TakeObject(((Thing*)(NULL)));\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    n_ = Color_Red;\n")));
}

TEST(CEmitterCoercionTest, RuntimeConstantsAreWrittenAsTheHeaderSpellsThem) {
    const QString c = EmitSource("If KeyDown(key_esc) Then\n    x% = joy_axis_left_x\nEnd If\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    if (ZavikBasicRuntime_KeyDown(KEY_ESC))\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("        x_ = JOY_AXIS_LEFT_X;\n")));
}

TEST(CEmitterOperatorTest, ComparisonsInsideLargerExpressionsKeepTheirMeaning) {
    const QString c =
        EmitSource("d# = 2\nb = (d# > 1) * 5\nb = -(d# < 1)\nb = (d# = 1) = (d# = 2)\nb = Not (d# > 1)\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = ((d_ > 1) * 5);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (-(d_ < 1));\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (d_ == 1) == (d_ == 2);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (!(d_ > 1));\n")));
}

TEST(CEmitterOperatorTest, LogicalOperatorsShortCircuitOnBooleans) {
    const QString c = EmitSource("n% = 1\nd# = 2\nb = n% > 1 And d# < 2 Or n%\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (((n_ > 1) && (d_ < 2)) || ((bool)(n_)));\n")));
}

TEST(CEmitterOperatorTest, StringsCompareAndJoinThroughTheRuntime) {
    const QString c = EmitSource(
        "s$ = \"a\"\nt$ = \"b\"\nb = s$ = t$\nb = s$ <> t$\nb = s$ < t$\nb = s$ <= t$\nb = s$ > t$\nb = s$ >= t$\ns$ = "
        "s$ + t$ + Str(1)\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = ZavikBasicRuntime_StringEquals(s_, t_);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = !ZavikBasicRuntime_StringEquals(s_, t_);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (ZavikBasicRuntime_StringCompare(s_, t_) < 0);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (ZavikBasicRuntime_StringCompare(s_, t_) <= 0);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (ZavikBasicRuntime_StringCompare(s_, t_) > 0);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (ZavikBasicRuntime_StringCompare(s_, t_) >= 0);\n")));
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    s_ = ZavikBasicRuntime_Concat(ZavikBasicRuntime_Concat(s_, t_), ZavikBasicRuntime_Str(1));\n")));
}

TEST(CEmitterOperatorTest, ModIsAnIntegerRemainderAndPowerARuntimeCall) {
    const QString c = EmitSource("n% = 7\nm% = 2\nd# = 7.5\nb = n% Mod m%\nb = d# Mod 2\nb = 2 ^ n%\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = ZavikBasicRuntime_ModInteger(n_, m_, \"<editor>\", 4, 1);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (ZavikBasicRuntime_ToInteger(d_) % 2);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = ZavikBasicRuntime_Pow(2, n_);\n")));
}

TEST(CEmitterCallTest, SystemFunctionsTakeTheOverloadOfTheirArgumentCount) {
    const QString c = EmitSource(
        "n% = Rand(1.5, 6)\nd# = Rnd!(6)\nSetDrawColor 1, 0.5, 0\nDrawText 1, 2.5, 3, \"x\"\ns$ = Trim$(\" a \")\nd# = "
        "JoyAxis#(0, JOY_AXIS_LEFT_X)\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    n_ = ZavikBasicRuntime_Rand(1, 6);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    d_ = ZavikBasicRuntime_Rnd(0, 6);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    ZavikBasicRuntime_SetDrawColor(1, 0.5, 0, 255);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    ZavikBasicRuntime_DrawText(1, 2, 3, \"x\");\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    s_ = ZavikBasicRuntime_Trim(\" a \");\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    d_ = ZavikBasicRuntime_JoyAxis(0, JOY_AXIS_LEFT_X);\n")));
}

TEST(CEmitterObjectTest, MembersAreReachedThroughTheRequiredObject) {
    const QString c = EmitSource(R"(Type Vec
    Field x#
End Type
Type Body
    Field pos As Vec
End Type
Dim b As Body
b = New Body
b.pos = New Vec
b.pos.x# = 1.5
If b = Null Then
End If
)");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    b = (Body*)ZavikBasicRuntime_AllocateObject(sizeof(Body));\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "    ((Vec*)ZavikBasicRuntime_NotNull(((Body*)ZavikBasicRuntime_NotNull(b, \"Body\", "
                       "\"<editor>\", 10, 1))->pos, \"Vec\", \"<editor>\", 10, 1))->x_ = 1.5;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    if (b == NULL)\n")));
}

// ---- Conversions that the emitter refuses ----

struct RefusedCase {
    const char* name;
    const char* source;
    const char* message;
    int line;
    int column;  // of the expression that causes the error (a comparison's operator)
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class CEmitterRefusedConversionTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CEmitterRefusedConversionTest, FailsWithASemanticErrorAtTheExpression) {
    const RefusedCase& c = GetParam();
    const auto error = EmitError(c.source);
    ASSERT_TRUE(error.has_value()) << "emitted: " << c.source;
    EXPECT_EQ(error->Text(), QString::fromUtf8(c.message));
    EXPECT_EQ(error->LineNumber(), c.line);
    EXPECT_EQ(error->ColumnNumber(), c.column);
    EXPECT_EQ(error->FileName(), QStringLiteral("<editor>"));
}

const RefusedCase RefusedCases[] = {
    {"NumberToString", "s$ = 5\n", "cannot convert Integer to String; use Str()", 1, 6},
    {"IntegerToString", "n% = 1\ns$ = n%\n", "cannot convert Integer to String; use Str()", 2, 6},
    {"StringToInteger", "n% = \"5\"\n", "cannot convert String to Integer; use ToInt()", 1, 6},
    {"StringToFloat", "f! = \"5\"\n", "cannot convert String to Float; use ToFloat()", 1, 6},
    {"StringToDouble", "d# = \"5\"\n", "cannot convert String to Double; use ToDouble()", 1, 6},
    {"NumberArgumentForString", "DebugPrint 5\n", "cannot convert Integer to String; use Str()", 1, 12},
    {"StringArgumentForNumber", "Sub S(n%)\nEnd Sub\nS \"a\"\n", "cannot convert String to Integer; use ToInt()", 3, 3},
    {"ConcatWithNumber", "s$ = \"a\" + 1\n", "cannot join Integer and String; use Str()", 1, 12},
    {"ConcatWithFraction", "s$ = \"a\" + 1.5\n", "cannot join Double and String; use Str()", 1, 12},
    {"ConcatWithUntypedVariable", "score = 1\ns$ = \"Score: \" + score\n",
     "cannot join the untyped variable 'score' (a number) and String; use Str()", 2, 18},
    {"CompareStringWithNumber", "s$ = \"a\"\nIf s$ = 1 Then\nEnd If\n", "cannot compare String with Integer", 2, 7},
    {"ReturnNumberFromString", "Function F$()\n    Return 1\nEnd Function\nx$ = F$()\n",
     "cannot convert Integer to String; use Str()", 2, 12},
    {"ObjectToNumber", "Type T\n    Field n%\nEnd Type\nDim t As T\nd# = t\n", "cannot convert T to Double", 5, 6},
    {"NumberToObject", "Type T\n    Field n%\nEnd Type\nDim t As T\nt = 2.5\n", "cannot convert Double to T", 5, 5},
    {"ArithmeticOnString", "s$ = \"a\"\nd# = s$ * 2\n",
     "operator '*' cannot be applied to String; use ToDouble() or ToInt()", 2, 6},
    {"ObjectAndDoubleCompared", "Type T\n    Field n%\nEnd Type\nDim t As T\nIf t = 1.5 Then\nEnd If\n",
     "cannot compare T with Double", 5, 6},
    {"BooleanComparedWithNull", "Type T\n    Field n%\nEnd Type\nDim t As T\nIf Not t = Null Then\nEnd If\n",
     "cannot compare Boolean with Null", 5, 10},
    {"ObjectsOfTwoTypesCompared",
     "Type A\n    Field n%\nEnd Type\nType B\n    Field n%\nEnd Type\nDim x As A\nDim y As B\nf = x = y\n",
     "cannot compare A with B", 9, 7},
    {"IndexOfUntypedScalar", "x = 1\ny = x[0]\n", "indexer requires an array reference", 2, 5},
    {"MemberOfUntypedValue", "u = 1\nv = u.size\n", "cannot access member 'size' on a value of unknown type", 2, 5},
    {"WholeArrayAsValue", "Dim a%(3)\nx = a% + 1\n", "cannot use the array 'a%' as a value; index it", 2, 5},
};

INSTANTIATE_TEST_SUITE_P(Cases, CEmitterRefusedConversionTest, ::testing::ValuesIn(RefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CEmitterConversionTest, ConversionsBetweenNumbersBooleansAndObjectsStay) {
    const char* const accepted[] = {
        "Type T\n    Field n%\nEnd Type\nDim t As T\nn% = t\n",
        "Type T\n    Field n%\nEnd Type\nDim t As T\nIf t Then\nEnd If\n",
        "s$ = Null\nIf s$ = Null Then\nEnd If\n",
        "Type T\n    Field n%\nEnd Type\nDim t As T\nIf t = 0 Or Null = t Or t <> t Then\nEnd If\n",
        "flag = True\nn% = flag + 1\n",
    };
    for (const char* source : accepted) EXPECT_FALSE(EmitError(source).has_value()) << source;
}

}  // namespace
