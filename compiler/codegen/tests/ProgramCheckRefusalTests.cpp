// The first error of the check, pinned: its text and position for a table of small programs
// (each refusal, and programs with several errors, which pin the order in which the check
// finds them), and for every program of the repository. The build, `zbfront check` and the
// editor all report this error.

#include "CEmitterTestSupport.h"

#include "compiler/codegen/ProgramCheck.h"
#include "compiler/syntax/SyntaxErrorException.h"

#include <QDir>
#include <map>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

// "line:column: text" of the check's first error, or "" when the check accepts the program.
QString CheckResult(const BoundPtr<BoundProgram>& program) {
    // ProgramCheck::Run stops at the first error it finds by throwing, so at most one error
    // reaches this function; a program with several faults is reported only by the one the check
    // meets first, which is what the "Several errors" rows pin.
    try {
        // It is called without a second argument, so undefined routines are refused here; the test
        // after the table shows that eUndefinedRoutines::Declare changes this.
        ProgramCheck::Run(program);
    } catch (const SemanticErrorException& e) {
        return QString::number(e.LineNumber()) + QLatin1Char(':') + QString::number(e.ColumnNumber()) +
               QStringLiteral(": ") + e.Text();
    } catch (const std::exception& e) {
        // Any other std::exception becomes text with an "internal: " prefix instead of leaving the
        // test, so a table row reports it as a plain mismatch, and the repository test can spot
        // such results by that prefix.
        return QStringLiteral("internal: ") + QString::fromUtf8(e.what());
    }
    // This is reached only when Run returns normally; the empty string is the expected result of
    // every row whose name ends in "IsAccepted".
    return QString();
}

// One program and the check's expected first error. The name becomes the test's name through the
// generator at INSTANTIATE_TEST_SUITE_P, so it must be unique in the table and made only of
// letters, digits and underscores, as gtest requires of test names.
struct RefusalCase {
    const char* name;
    // Source lines end in "\n", and the line numbers in result count these lines from 1, so a
    // program's fifth line is reported as "5:".
    const char* source;
    // This is either "line:column: text" or "" for a program the check accepts.
    const char* result;  // as CheckResult gives it
};

// gtest prints a parameter through this overload, found by argument-dependent lookup, so a failure
// names the case instead of dumping the struct's bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase RefusalCases[] = {
    // ---- Conversions, by target ----
    {"StringFromNumber", "s$ = 5\n", "1:6: cannot convert Integer to String; use Str()"},
    {"StringFromBoolean", "s$ = True\n", "1:6: cannot convert Boolean to String; use Str()"},
    {"StringFromObject", "Type T\n    Field n%\nEnd Type\nDim t As T\ns$ = t\n", "5:6: cannot convert T to String"},
    {"IntegerFromString", "n% = \"5\"\n", "1:6: cannot convert String to Integer; use ToInt()"},
    {"FloatFromObject", "Type T\n    Field n%\nEnd Type\nDim t As T\nf! = t\n", "5:6: cannot convert T to Float"},
    {"DoubleFromNull", "d# = Null\n", "1:6: cannot convert Null to Double"},
    {"ObjectFromString", "Type T\n    Field n%\nEnd Type\nDim t As T\nt = \"a\"\n", "5:5: cannot convert String to T"},
    {"ObjectNameAsDeclared", "Type Point\n    Field n%\nEnd Type\nDim p As point\nd# = p\n",
     "5:6: cannot convert Point to Double"},
    {"EnumFromString", "Enum Colour\n    Red\nEnd Enum\nDim c As Colour\nc = \"a\"\n",
     "5:5: cannot convert String to Colour; use ToInt()"},
    {"EnumToString", "Enum Colour\n    Red\nEnd Enum\nDim c As Colour\ns$ = c\n",
     "5:6: cannot convert Colour to String; use Str()"},
    {"RuntimeConstantToString", "s$ = KEY_TAB\n", "1:6: cannot convert Integer to String; use Str()"},
    {"UntypedVariableToString", "x = 1\ns$ = x\n",
     "2:6: cannot convert the untyped variable 'x' (a number) to String; use Str()"},
    {"ArgumentOfSystemFunction", "DebugPrint 5\n", "1:12: cannot convert Integer to String; use Str()"},
    {"ArgumentOfRoutine", "Sub S(n%)\nEnd Sub\nS \"a\"\n", "3:3: cannot convert String to Integer; use ToInt()"},
    {"ReturnValue", "Function F$()\n    Return 1\nEnd Function\nx$ = F$()\n",
     "2:12: cannot convert Integer to String; use Str()"},
    {"ConditionFromStringIsAccepted", "If \"a\" Then\nEnd If\n", ""},
    {"ForBoundsFromString", "For i% = \"a\" To 3\nNext\n", "1:10: cannot convert String to Integer; use ToInt()"},
    {"ArrayIndexFromString", "Dim a%(3)\na%[\"x\"] = 1\n", "2:4: cannot convert String to Integer; use ToInt()"},
    {"ArraySizeFromString", "Sub S()\n    Dim a%(\"x\")\nEnd Sub\nS\n",
     "2:12: cannot convert String to Integer; use ToInt()"},
    {"LocalConstFromNumber", "Sub S()\n    Const C$ = 1\nEnd Sub\nS\n",
     "2:16: cannot convert Integer to String; use Str()"},
    {"GlobalConstFromNumber", "Const C$ = 1\n", "1:12: cannot convert Integer to String; use Str()"},
    {"DeferredGlobalConstConversion", "Const C% = \"a\" + Str(1)\n",
     "1:16: cannot convert String to Integer; use ToInt()"},
    // ---- Untyped variables ----
    {"UntypedGetsString", "x = \"a\"\n",
     "1:5: cannot assign String to the untyped variable 'x', which holds a number; name it x$ or declare it As String"},
    {"UntypedGetsObject", "Type T\n    Field n%\nEnd Type\nx = New T\n",
     "4:5: cannot assign T to the untyped variable 'x', which holds a number; declare it As T"},
    {"UntypedGetsNull", "x = Null\n",
     "1:5: cannot assign Null to the untyped variable 'x', which holds a number; declare it As an object type"},
    // ---- Operands ----
    {"JoinWithNumber", "s$ = \"a\" + 1\n", "1:12: cannot join Integer and String; use Str()"},
    {"JoinWithObject", "Type T\n    Field n%\nEnd Type\nDim t As T\ns$ = t + \"a\"\n", "5:6: cannot join T and String"},
    {"JoinWithNullIsAccepted", "s$ = \"a\" + Null\n", ""},
    {"CompareStringWithNumber", "s$ = \"a\"\nIf s$ = 1 Then\nEnd If\n", "2:7: cannot compare String with Integer"},
    {"CompareObjectWithZeroIsAccepted", "Type T\n    Field n%\nEnd Type\nDim t As T\nIf t = 0 Then\nEnd If\n", ""},
    {"CompareObjectWithOne", "Type T\n    Field n%\nEnd Type\nDim t As T\nIf t = 1 Then\nEnd If\n",
     "5:6: cannot compare T with Integer"},
    {"CompareTwoTypes",
     "Type A\n    Field n%\nEnd Type\nType B\n    Field n%\nEnd Type\nDim x As A\nDim y As B\nf = x = y\n",
     "9:7: cannot compare A with B"},
    {"CompareTypeSpelledTwoWaysIsAccepted",
     "Type Point\n    Field n%\nEnd Type\nDim a As Point\nDim b As point\nIf a = b Then\nEnd If\n", ""},
    {"ArithmeticOnString", "s$ = \"a\"\nd# = s$ * 2\n",
     "2:6: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"ArithmeticOnObject", "Type T\n    Field n%\nEnd Type\nDim t As T\nd# = 2 - t\n",
     "5:10: operator '-' cannot be applied to T"},
    {"ArithmeticOnNull", "d# = Null * 2\n", "1:6: operator '*' cannot be applied to Null"},
    {"PowerOfString", "d# = 2 ^ \"a\"\n", "1:10: operator '^' cannot be applied to String; use ToDouble() or ToInt()"},
    {"ModOfString", "n% = \"a\" Mod 2\n", "1:6: operator 'Mod' cannot be applied to String; use ToDouble() or ToInt()"},
    {"NegatedString", "d# = -\"a\"\n", "1:7: operator '-' cannot be applied to String; use ToDouble() or ToInt()"},
    {"AndOfStringIsAccepted", "If \"a\" And 1 Then\nEnd If\n", ""},
    // ---- Arrays as values ----
    {"ArrayInArithmetic", "Dim a%(3)\nx = a% + 1\n", "2:5: cannot use the array 'a%' as a value; index it"},
    {"ArrayInComparison", "Dim a%(3)\nIf a% = 1 Then\nEnd If\n", "2:4: cannot use the array 'a%' as a value; index it"},
    {"ArrayInJoin", "Dim a$(3)\ns$ = a$ + \"x\"\n", "2:6: cannot use the array 'a$' as a value; index it"},
    {"ArrayUnderNot", "Dim a%(3)\nIf Not a% Then\nEnd If\n", "2:8: cannot use the array 'a%' as a value; index it"},
    {"ArrayAssigned", "Dim a%(3)\nDim b%(3)\na% = b%\n", "3:1: cannot use the array 'a%' as a value; index it"},
    {"FieldArrayAsValue", "Type T\n    Field v%(3)\nEnd Type\nDim t As T\nx = t.v% + 1\n",
     "5:5: cannot use the array 'v%' as a value; index it"},
    {"PartlyIndexedArrayAsValue", "Dim a%(3, 3)\nx = a%[1] + 1\n", "2:5: cannot use an array as a value; index it"},
    // ---- Indexing and members ----
    {"IndexOfUntypedScalar", "x = 1\ny = x[0]\n", "2:5: indexer requires an array reference"},
    {"MemberOfUntypedValue", "u = 1\nv = u.size\n", "2:5: cannot access member 'size' on a value of unknown type"},
    {"MemberOfIntegerResult", "Function F%()\n    Return 1\nEnd Function\nv = F%().size\n",
     "4:5: cannot access member 'size' of the result of 'F%', which is an Integer, not an object"},
    {"IndexOfCallResult", "Function F%()\n    Return 1\nEnd Function\nv = F%()[0]\n",
     "4:5: indexer requires an array reference; the result of 'F%' is not an array"},
    // ---- Array arguments ----
    {"ArrayArgumentElementType", "Sub S(items())\nEnd Sub\nDim a%(3)\nS a%\n",
     "4:3: argument array element type does not match expected parameter type 'Unknown'"},
    {"ArrayArgumentEnumForIntegerIsAccepted", "Enum E\n    A\nEnd Enum\nSub S(items%())\nEnd Sub\nDim a(3) As E\nS a\n",
     ""},
    {"ArrayArgumentRowOfTwoDimensions", "Sub S(items())\nEnd Sub\nDim a%(3, 3)\nS a%[1]\n",
     "4:3: argument array element type does not match expected parameter type 'Unknown'"},
    {"ArrayArgumentIndexFromString", "Sub S(items%())\nEnd Sub\nDim a%(3, 3)\nS a%[\"x\"]\n",
     "4:6: cannot convert String to Integer; use ToInt()"},
    {"ArrayLenDimensionFromString", "Dim a%(3)\nn% = ArrayLen(a%, \"x\")\n",
     "2:19: cannot convert String to Integer; use ToInt()"},
    {"LoadImagePixelsOfDoubles", "Dim px()\nLoadImagePixels 1, px\n",
     "2:1: system function 'LoadImagePixels' expects an array reference with element type 'Integer'"},
    {"ImagePixelsElementTypeBeforeImage", "Dim px()\nLoadImagePixels \"a\", px\n",
     "2:1: system function 'LoadImagePixels' expects an array reference with element type 'Integer'"},
    {"ResizeLengthFromString", "Dim a%()\nResize a%, \"x\"\n", "2:12: cannot convert String to Integer; use ToInt()"},
    // ---- Array sizes ----
    {"GlobalSizeNotConstant", "n = 5\nDim a%(n)\n",
     "2:8: the size of array 'a%' must be a constant value at the top level; use Resize for a size computed at run "
     "time"},
    {"GlobalSizeNegative", "Dim a%(2 - 5)\n", "1:10: the size of array 'a%' must not be negative"},
    {"GlobalSizeTooLarge", "Dim a%(1000000, 1000000)\n",
     "1:17: array 'a%' is too large; an array may hold at most 1099511627776 bytes"},
    {"GlobalSizeFromLaterConstant", "Dim a%(W)\nConst W = 4\n",
     "1:8: the size of array 'a%' must be a constant value at the top level; use Resize for a size computed at run "
     "time"},
    {"GlobalSizeFromDeferredConstant", "Const W = Sqrt(4)\nDim a%(W)\n",
     "2:8: the size of array 'a%' must be a constant value at the top level; use Resize for a size computed at run "
     "time"},
    {"LocalSizeNegative", "Sub S()\n    Dim a%(3, -1)\nEnd Sub\nS\n",
     "2:15: the size of array 'a%' must not be negative"},
    {"LocalSizeTooLarge", "Sub S()\n    Dim a%(1000000, 1000000)\nEnd Sub\nS\n",
     "2:21: array 'a%' is too large; an array may hold at most 1099511627776 bytes"},
    {"LocalSizeNegativeAfterTooLarge", "Sub S()\n    Dim a%(1000000000000, -1)\nEnd Sub\nS\n",
     "2:27: the size of array 'a%' must not be negative"},
    {"HoistedSizeTooLarge", "Sub S()\n    x% = 1\n    Goto later\n    Dim a%(1000000, 1000000)\nlater:\nEnd Sub\nS\n",
     "4:21: array 'a%' is too large; an array may hold at most 1099511627776 bytes"},
    {"FieldSizeTooLarge", "Type T\n    Field v%(1000000, 1000000)\nEnd Type\n",
     "2:23: field 'v%' is too large; an array may hold at most 1099511627776 bytes"},
    {"NestedTopLevelSizeNegative", "If 1 Then\n    Dim a%(-2)\nEnd If\n",
     "2:12: the size of array 'a%' must not be negative"},
    // ---- Statements ----
    {"ForStringVariable", "For s$ = 1 To 3\nNext\n", "1:1: 'For' loop variable 's$' must be numeric"},
    {"ForAfterABooleanDimIsAccepted", "Dim b As Boolean\nFor b = 1 To 3\nNext\n", ""},
    {"SelectCaseOfOtherType", "x% = 1\nSelect x%\n    Case 1, \"a\"\nEnd Select\n",
     "3:13: cannot compare Integer with String"},
    {"SelectCaseRange", "s$ = \"a\"\nSelect s$\n    Case \"a\" To 3\nEnd Select\n",
     "3:17: cannot compare String with Integer"},
    {"GotoPastRunTimeSizedDim",
     "Sub S(n%)\n    If n% > 0 Then\n        Goto later\n        Dim a%(n%)\nlater:\n        a%[0] = 1\n    End "
     "If\nEnd "
     "Sub\nS 1\n",
     "4:9: array 'a%' is sized at run time, so 'Goto later' cannot jump past its Dim"},
    {"RunTimeSizedUsedBeforeDim", "Sub U(n%)\n    a%[0] = 1\n    Dim a%(n%)\nEnd Sub\nU 1\n",
     "3:5: array 'a%' is sized at run time, so it cannot be used before its Dim"},
    {"GotoBackwardsIsAccepted", "Sub S(n%)\n    Dim a%(n%)\nagain:\n    Goto again\nEnd Sub\nS 1\n", ""},
    {"UndefinedRoutine", "x = 1\nLookup 2\n", "2:1: routine 'Lookup' is not defined"},
    {"UndefinedReservedRoutine", "x = 1\nmain(2)\n", "2:1: routine 'main' is not defined"},
    // ---- Several errors: which one comes first ----
    {"CheckerWalkBeforeConversions", "s$ = 5\nLookup 2\n", "2:1: routine 'Lookup' is not defined"},
    {"GlobalsBeforeRoutines", "Sub S()\n    s$ = 1\nEnd Sub\nS\nDim a%(2 - 5)\n",
     "5:10: the size of array 'a%' must not be negative"},
    {"RoutinesBeforeMain", "x$ = 1\nSub S()\n    s$ = 2\nEnd Sub\nS\n",
     "3:10: cannot convert Integer to String; use Str()"},
    {"RoutinesInOrder", "Sub A()\n    s$ = 1\nEnd Sub\nSub B()\n    t$ = 2\nEnd Sub\nB\nA\n",
     "2:10: cannot convert Integer to String; use Str()"},
    {"DeferredConstValueAfterRoutines", "Const G$ = \"a\" + 1\nSub S()\n    s$ = 2\nEnd Sub\nS\n",
     "3:10: cannot convert Integer to String; use Str()"},
    {"DeferredConstValueBeforeMain", "Const G$ = \"a\" + 1\nx$ = 2\n",
     "1:18: cannot join Integer and String; use Str()"},
    {"DeferredConstConversionAtItsDeclaration", "Sub S()\n    s$ = 2\nEnd Sub\nS\nConst G% = \"a\" + Str(1)\n",
     "5:16: cannot convert String to Integer; use ToInt()"},
    {"JumpBeforeStatements", "Sub S(n%)\n    s$ = 1\n    Goto later\n    Dim a%(n%)\nlater:\nEnd Sub\nS 1\n",
     "4:5: array 'a%' is sized at run time, so 'Goto later' cannot jump past its Dim"},
    {"HoistedBeforeEarlierStatement",
     "Sub S()\n    s$ = 1\n    Goto later\n    Dim a%(1000000, 1000000)\nlater:\nEnd Sub\nS\n",
     "4:21: array 'a%' is too large; an array may hold at most 1099511627776 bytes"},
    {"NegativeSizeBeforeSizeValue", "Sub S()\n    Dim a%(\"x\", -1)\nEnd Sub\nS\n",
     "2:17: the size of array 'a%' must not be negative"},
    {"ForVariableBeforeBounds", "For s$ = \"a\" * 2 To 3\nNext\n", "1:1: 'For' loop variable 's$' must be numeric"},
    {"AssignmentTargetBeforeValue", "Dim a%(3)\na% = \"x\" * 2\n",
     "2:1: cannot use the array 'a%' as a value; index it"},
    {"AssignmentValueBeforeConversion", "s$ = 1 + (\"a\" * 2)\n",
     "1:11: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"UntypedAssignmentAfterValueFaults", "x = \"a\" + 1\n", "1:11: cannot join Integer and String; use Str()"},
    {"OperatorBeforeItsOperands", "d# = -(\"a\" * 2)\n",
     "1:8: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    // The operands whose C text is built in one expression: the right one's faults first.
    {"ArithmeticRightOperandFirst", "d# = (\"a\" * 2) + (\"b\" * 3)\n",
     "1:19: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"PowerRightOperandFirst", "d# = Sqrt(\"a\" * 2) ^ Sqrt(\"b\" * 3)\n",
     "1:27: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"JoinRightOperandFirst", "s$ = Str(\"a\" * 2) + Str(\"b\" * 3)\n",
     "1:25: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"AndRightOperandFirst", "If Sqrt(\"a\" * 2) And Sqrt(\"b\" * 3) Then\nEnd If\n",
     "1:27: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"NumberComparisonRightOperandFirst", "If Sqrt(\"a\" * 2) < Sqrt(\"b\" * 3) Then\nEnd If\n",
     "1:25: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"StringComparisonLeftOperandFirst", "If Str(\"a\" * 2) < Str(\"b\" * 3) Then\nEnd If\n",
     "1:8: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"IntegerDivisionLeftOperandFirst", "n% = Floor(\"a\" * 2) / Floor(\"b\" * 3)\n",
     "1:12: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"DivisionRightOperandFirst", "d# = Sqrt(\"a\" * 2) / Sqrt(\"b\" * 3)\n",
     "1:27: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"ModLeftOperandFirst", "n% = Sqrt(\"a\" * 2) Mod Sqrt(\"b\" * 3)\n",
     "1:11: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"UpdateImagePixelsRowFirst", "Dim px%(2, 4)\nUpdateImagePixels 1 + \"a\", px%[\"b\"]\n",
     "2:32: cannot convert String to Integer; use ToInt()"},
    {"SystemFunctionArgumentsInOrder", "DrawText \"a\" * 1, 2, \"b\" * 3, 4\n",
     "1:10: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
    {"ComparisonBeforeOperands", "If (\"a\" * 2) = \"b\" Then\nEnd If\n", "1:14: cannot compare Double with String"},
    {"ArgumentsInOrder", "Sub S(a%, b%)\nEnd Sub\nS 1 + \"a\", \"b\"\n",
     "3:3: cannot join Integer and String; use Str()"},
    {"ElementTypeBeforeIndices", "Sub S(items())\nEnd Sub\nDim a%(3, 3)\nS a%[\"x\"]\n",
     "4:3: argument array element type does not match expected parameter type 'Unknown'"},
    {"ImageElementTypeAtTheStatement", "Dim px()\nIf 1 Then\n    LoadImagePixels 1, px\nEnd If\n",
     "3:1: system function 'LoadImagePixels' expects an array reference with element type 'Integer'"},
    {"SelectItemsInOrder", "x% = 1\nSelect x%\n    Case \"a\" To 3\n    Case \"b\"\nEnd Select\n",
     "3:10: cannot compare Integer with String"},
    {"RepeatBodyBeforeCondition", "Repeat\n    s$ = 1\nUntil \"a\" * 2\n",
     "2:10: cannot convert Integer to String; use Str()"},
    {"DoLoopBottomCondition", "Do\n    s$ = 1\nLoop Until \"a\" * 2\n",
     "2:10: cannot convert Integer to String; use Str()"},
    {"DoLoopTopCondition", "Do While \"a\" * 2\n    s$ = 1\nLoop\n",
     "1:10: operator '*' cannot be applied to String; use ToDouble() or ToInt()"},
};

// The fixture has no state of its own; each instance gets one RefusalCase through GetParam.
class ProgramCheckRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ProgramCheckRefusalTest, FirstErrorIsPinned) {
    const RefusalCase& c = GetParam();
    // The program is bound from the text as EmitSource binds it, with lines numbered from 1, so
    // the positions compare directly with the table.
    const BoundPtr<BoundProgram> program = BindSource(QString::fromUtf8(c.source));
    // On a mismatch the source is printed as well, since the row's name alone does not show the
    // program.
    EXPECT_EQ(CheckResult(program), QString::fromUtf8(c.result)) << c.source;
}

// The generator names each instance after its row; for example, the row "ArrayInJoin" runs as
// Cases/ProgramCheckRefusalTest.FirstErrorIsPinned/ArrayInJoin.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramCheckRefusalTest, ::testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The C writer alone declares the routines that a program calls without defining them; the
// rest of the check still refuses what C cannot express.
TEST(ProgramCheckRefusalTest, UndefinedRoutinesCanBeLeftToTheWriter) {
    const BoundPtr<BoundProgram> program = BindSource(QStringLiteral("x$ = Lookup$(1)\ns$ = 1\n"));
    // In the default mode the undefined routine is the first error found, at column 6 where the
    // call begins.
    EXPECT_EQ(CheckResult(program), QStringLiteral("1:6: routine 'Lookup$' is not defined"));
    try {
        ProgramCheck::Run(program, eUndefinedRoutines::Declare);
        FAIL() << "accepted";
    } catch (const SemanticErrorException& e) {
        // Only the line and the text are compared here; the column of this error is not pinned.
        EXPECT_EQ(e.LineNumber(), 2);
        EXPECT_EQ(e.Text(), QStringLiteral("cannot convert Integer to String; use Str()"));
    }
}

// Keys are paths relative to the repository root in the form that git ls-files prints, with "/"
// between folders, so each must match a TrackedPrograms entry exactly or its row is never used.
// Values are the CheckResult text that the file must keep giving. A tracked file missing from this
// map may be accepted or refused; only an "internal:" result fails it.
const std::map<QString, QString> RefusedRepositoryPrograms = {
    {QStringLiteral("compiler/codegen/tests/corpus/externals.zb"),
     QStringLiteral("4:10: routine 'Lookup%' is not defined")},
    {QStringLiteral("compiler/semantic/tests/fixtures/arena/main.zb"),
     QStringLiteral("149:22: cannot assign Entity to the untyped variable 'shotEntity', which holds a number; declare "
                    "it As Entity")},
    {QStringLiteral("fuzz/corpus/frontend/analyzer_arena.zb"),
     QStringLiteral("296:22: cannot assign Entity to the untyped variable 'shotEntity', which holds a number; declare "
                    "it As Entity")},
    {QStringLiteral("fuzz/corpus/frontend/basic.zb"), QStringLiteral("5:1: routine 'Print' is not defined")},
    {QStringLiteral("ide/editor/tests/fixtures/analysis/outsider.zb"),
     QStringLiteral("3:1: routine 'Lonely' is not defined")},
};

// This test binds every tracked .zb file from disk, so a change to those files, or to the check,
// that alters a listed file's first error fails here.
TEST(ProgramCheckRefusalTest, RepositoryProgramsKeepTheirFirstError) {
    const QStringList programs = TrackedPrograms();
    // TrackedPrograms gives an empty list when git cannot be run, fails, takes longer than its
    // minute or finds no .zb file; the test then skips instead of passing with nothing checked.
    if (programs.isEmpty()) GTEST_SKIP() << "not a git checkout";
    for (const QString& relative : programs) {
        // The relative path from git is joined to ZB_SOURCE_DIR for reading, while the relative
        // form stays the key into RefusedRepositoryPrograms.
        const QString path = QDir(QStringLiteral(ZB_SOURCE_DIR)).filePath(relative);
        BoundPtr<BoundProgram> bound;
        try {
            // BindFile parses, analyses and binds the file. A file that throws a std::exception on
            // the way is skipped, since the check never sees it and it has no first error to pin
            // here.
            bound = BindFile(path);
        } catch (const std::exception&) {
            continue;  // refused before the check
        }
        // CheckResult runs the check in the default mode, so an undefined routine counts as an
        // error; that is why listed files report routines such as 'Print' and 'Lonely'.
        const QString result = CheckResult(bound);
        const auto refused = RefusedRepositoryPrograms.find(relative);
        // A listed file must give exactly its pinned text; its path is printed on a mismatch.
        if (refused != RefusedRepositoryPrograms.end()) EXPECT_EQ(result, refused->second) << relative.toStdString();
        // This holds for each file, listed or not: "internal:" marks an exception other than
        // SemanticErrorException, which the check must never end with.
        EXPECT_FALSE(result.startsWith(QStringLiteral("internal:"))) << relative.toStdString();
    }
}

}  // namespace
