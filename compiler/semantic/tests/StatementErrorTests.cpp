// Every message of the statement, expression and call checks, each with its location, and
// the programs at their edges that must pass.

#include "AnalyzerTestSupport.h"

using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

const ErrorCase StatementErrors[] = {
    // Where declarations may stand.
    {"TypeInBlock", "If 1 Then\nType T\nEnd Type\nEnd If", "type declarations are only allowed at top level", 2, 1},
    {"TypeInRoutine", "Sub S()\n  Type T\n  End Type\nEnd Sub", "type declarations are only allowed at top level", 2,
     3},
    {"EnumInBlock", "While 1\nEnum E\nA\nEnd Enum\nWend", "enum declarations are only allowed at top level", 2, 1},
    {"SubInBlock", "If 1 Then\nSub S()\nEnd Sub\nEnd If", "routine declarations are only allowed at top level", 2, 1},
    {"FunctionInRoutine", "Sub S()\nFunction F()\nReturn 1\nEnd Function\nEnd Sub",
     "routine declarations are only allowed at top level", 2, 1},

    // Return and the result of a Function.
    {"MissingReturnPath", "Function F() As Integer\nIf 1 Then\nReturn 1\nEnd If\nEnd Function",
     "function 'F' must return a value on all paths", 1, 1},
    {"ParameterNamedResult", "Function F(result) As Integer\nReturn 1\nEnd Function",
     "duplicate symbol 'Result' in the same scope", 1, 1},
    {"DimNamedResult", "Function F%()\nDim RESULT\nReturn 1\nEnd Function",
     "duplicate symbol 'RESULT' in the same scope", 2, 5},
    {"ReturnAtTopLevel", "x = 1\nReturn", "'Return' is only valid inside a Function or Sub", 2, 1},
    {"ReturnInTopLevelBlock", "If 1 Then\n  Return 1\nEnd If", "'Return' is only valid inside a Function or Sub", 2, 3},
    {"BareReturnInFunction", "Function F()\nReturn\nEnd Function", "'Function' must return a value", 2, 1},
    {"BareReturnInNestedBlock", "Function F()\nIf 1 Then\nReturn\nEnd If\nReturn 1\nEnd Function",
     "'Function' must return a value", 3, 1},
    {"ReturnValueInSub", "Sub S()\nWhile 1\nReturn 1\nWend\nEnd Sub", "'Sub' cannot return a value", 3, 1},

    // Assignments.
    {"AssignToConstant", "Const x$ = \"a\"\nx = \"b\"", "cannot assign to constant 'x'", 2, 1},
    {"AssignToOuterConstant", "Const k = 1\nSub S()\n  If 1 Then\n    K = 2\n  End If\nEnd Sub",
     "cannot assign to constant 'K'", 4, 5},
    {"AssignToRuntimeConstant", "KEY_ESC = 1", "cannot assign to runtime constant 'KEY_ESC'", 1, 1},
    {"AssignToRuntimeConstantInRoutine", "Sub S()\nKey_A = 1\nEnd Sub", "cannot assign to runtime constant 'Key_A'", 2,
     1},
    {"AssignToNull", "null = 1", "cannot assign to 'null'", 1, 1},

    // Names.
    {"SystemFunctionAsValue", "x = MilliSecs", "cannot use system function 'MilliSecs' without invoking it", 1, 5},
    {"SuffixedSystemFunctionAsValue", "x = 1 + AppDir$", "cannot use system function 'AppDir$' without invoking it", 1,
     9},
    {"RoutineAsValue", "Function F() As Integer\nReturn 1\nEnd Function\nx = F",
     "cannot use routine 'F' without invoking it", 4, 5},
    {"RoutineAsAssignmentTarget", "Sub S()\nEnd Sub\ns = 1", "cannot use routine 's' without invoking it", 3, 1},
    {"NewOfBuiltInType", "p = New TiledMap", "unknown type 'TiledMap'", 1, 5},
    {"NewOfUnknownType", "Enum Color\nRed\nEnd Enum\np = New Color", "unknown type 'Color'", 4, 5},
    {"EnumAsValue", "Enum Color\nRed\nEnd Enum\nx = Color",
     "cannot use enum type 'Color' as a value; use 'Color.MemberName'", 4, 5},
    {"UndefinedName", "x = y", "undefined variable 'y'", 1, 5},
    {"UndefinedNameInCall", "Foo 1, bar$", "undefined variable 'bar$'", 1, 8},
    {"RndWithoutParentheses", "x = Rnd", "undefined variable 'Rnd'", 1, 5},
    {"DimInRepeatInvisibleToUntil", "Repeat\n  Dim done\nUntil done", "undefined variable 'done'", 3, 7},
    {"DimInBlockInvisibleAfter", "If 1 Then\nDim t\nEnd If\nx = t", "undefined variable 't'", 4, 5},
    {"LocalInvisibleToOtherRoutine", "Sub A()\nDim v\nEnd Sub\nSub B()\nx = v\nEnd Sub", "undefined variable 'v'", 5,
     5},

    // Member access.
    {"UnknownEnumMember", "Enum Color\nRed\nEnd Enum\nx = Color.Purple", "enum 'Color' has no member 'Purple'", 4, 5},
    {"MemberOfEnumVariable", "Enum Color\nRed\nEnd Enum\nDim c As Color\nx = c.Red",
     "cannot access members on an enum-typed variable; use the enum type name directly (e.g., 'Color.Red')", 5, 5},
    {"MemberOfEnumVariableKeepsClauseSpelling", "Enum Color\nRed\nEnd Enum\nDim c As COLOR\nx = c.red",
     "cannot access members on an enum-typed variable; use the enum type name directly (e.g., 'COLOR.red')", 5, 5},
    {"MemberOfString", "Dim s$\nx = s.x", "cannot access member 'x' on non-object value", 2, 5},
    {"MemberOfEnumMember", "Enum Color\nRed\nEnd Enum\nx = Color.Red.Value",
     "cannot access member 'Value' on non-object value", 4, 5},
    {"MemberOfArithmetic", "Dim a%, b%\nx = (a + b).z", "cannot access member 'z' on non-object value", 2, 8},

    // Comparisons with routines and system functions.
    {"CompareRoutine", "Function F() As Integer\nReturn 1\nEnd Function\nIf F = 1 Then\nEnd If",
     "cannot compare routine 'F' without invoking it", 4, 4},
    {"CompareParenthesizedRoutine", "Sub S()\nEnd Sub\nx = 1 < ((S))", "cannot compare routine 'S' without invoking it",
     3, 11},
    {"CompareSystemFunction", "If MilliSecs > 1 Then\nEnd If",
     "cannot compare system function 'MilliSecs' without invoking it", 1, 4},
    {"CompareSuffixedSystemFunction", "While \"\" <> GetTextInput$\nWend",
     "cannot compare system function 'GetTextInput$' without invoking it", 1, 13},

    // Calls of routines.
    {"RoutineArgumentCount", "Sub S(a)\nEnd Sub\nS 1, 2", "routine 'S' expects 1 argument(s)", 3, 1},
    {"RoutineArgumentCountInExpression", "Function F(a, b)\nReturn a\nEnd Function\nx = 2 * f(1)",
     "routine 'f' expects 2 argument(s)", 4, 9},
    {"SubAsValue", "Sub S(a)\nEnd Sub\nx = S(1)", "cannot use Sub 'S' as a value", 3, 5},
    {"SubAsValueCountFirst", "Sub S(a)\nEnd Sub\nx = S(1, 2)", "routine 'S' expects 1 argument(s)", 3, 5},
    {"InvokeVariable", "Dim v\nv(1)", "cannot invoke non-routine 'v'", 2, 1},
    {"InvokeParameter", "Sub S(p)\n  p 1\nEnd Sub", "cannot invoke non-routine 'p'", 2, 3},
    // A routine is found by its exact name, so its base name names no routine.
    {"SuffixedFunctionByBaseName", "Function D#(a#)\nReturn a\nEnd Function\nv# = D(1)", "routine 'D' is not defined",
     4, 6},
    {"SuffixedFunctionByBaseNameAsStatement", "Function Dist$()\nReturn \"a\"\nEnd Function\nSub S()\n  DIST\nEnd Sub",
     "routine 'DIST' is not defined", 5, 3},
    {"InvokeExpression", "x = (1)(2)", "cannot invoke non-routine expression", 1, 6},
    {"InvokeNew", "Type P\nField x\nEnd Type\nx = New P()", "cannot invoke non-routine expression", 4, 5},
    {"ScalarForArrayParameter", "Sub S(arr() As Integer)\nEnd Sub\nDim n%\nS n%",
     "argument expects an array reference of rank 1", 4, 3},
    {"IndexedElementForArrayParameter", "Sub S(arr())\nEnd Sub\nDim a(3)\nS a[1]",
     "argument expects an array reference of rank 1", 4, 3},
    {"ArrayRankMismatch", "Sub S(arr() As Integer)\nEnd Sub\nDim g%(2, 2)\nS g%",
     "argument array rank 2 does not match expected rank 1", 4, 3},
    {"ArrayElementTypeMismatch", "Sub S(arr() As Integer)\nEnd Sub\nDim d#(3)\nS d#",
     "argument array element type does not match expected parameter type 'Integer'", 4, 3},
    {"ArrayRecordTypeMismatch",
     "Type A\nField x\nEnd Type\nType B\nField x\nEnd Type\nSub S(items() As A)\nEnd Sub\nDim bs(3) As B\nS bs",
     "argument array element type does not match expected parameter type 'A'", 10, 3},
    {"ArrayEnumParameterDisplaysEnum",
     "Enum Color\nRed\nEnd Enum\nSub S(items(,) As Color)\nEnd Sub\nDim names$(2, 2)\nS names$",
     "argument array element type does not match expected parameter type 'Color'", 7, 3},
    {"ArrayForScalarParameter", "Sub S(a)\nEnd Sub\nDim arr(3)\nS arr",
     "cannot pass an array reference to a scalar parameter", 4, 3},
    {"ArrayFieldForScalarParameter", "Function F(a)\nReturn a\nEnd Function\nDim m As TiledMap\nx = F(m.Layers)",
     "cannot pass an array reference to a scalar parameter", 5, 7},

    // Indexes.
    {"TooManyIndices", "Dim a(10, 20)\nx = a[1, 2, 3]", "indexer provides 3 dimension(s) for array rank 2", 2, 5},
    {"TooManyChainedIndices", "Dim a%(10, 20)\nx = a%[1][2][3]", "indexer requires an array reference", 2, 5},
    {"IndexOfScalar", "Dim n%\nx = n[1]", "indexer requires an array reference", 2, 5},
    {"IndexOfLiteral", "x = \"abc\"[1]", "indexer requires an array reference", 1, 5},
    {"IndexAsAssignmentTarget", "Dim s$\ns[0] = 1", "indexer requires an array reference", 2, 1},

    // System functions.
    {"SystemFunctionArgumentCount", "x = AppDir$(1)", "system function 'AppDir' expects 0 argument(s)", 1, 5},
    {"SystemFunctionArgumentCountStatement", "  Cls 1", "system function 'Cls' expects 0 argument(s)", 1, 3},
    {"SystemFunctionArgumentCountLongest", "x = Rnd!(1, 2, 3)", "system function 'Rnd' expects 2 argument(s)", 1, 5},
    {"BareBaseNameStatementIsSystemFunction", "AppDir 1", "system function 'AppDir' expects 0 argument(s)", 1, 1},
    {"KeyHitWithoutArgument", "If KeyHit() Then\nEnd If", "system function 'KeyHit' expects 1 argument(s)", 1, 4},
    {"VoidSystemFunctionAsValue", "x = Cls()", "cannot use system function 'Cls' as a value", 1, 5},
    {"VoidSystemFunctionAsArgument", "Print1(Flip())", "cannot use system function 'Flip' as a value", 1, 8},
    {"ResizeAsValue", "Dim a(2)\nx = Resize(a, 2)", "cannot use system function 'Resize' as a value", 2, 5},
    {"FreeOfNumber", "Free(5)", "system function 'Free' expects a user-defined object value", 1, 1},
    {"FreeOfUnknown", "Dim u\nFree u", "system function 'Free' expects a user-defined object value", 2, 1},
    {"FreeOfNew", "Type Point\nField x\nEnd Type\nFree(New Point)",
     "system function 'Free' requires a variable, field, or indexed object reference", 4, 1},
    {"FreeOfCallResult", "Free LoadTiledMap(\"m.json\")",
     "system function 'Free' requires a variable, field, or indexed object reference", 1, 1},
    {"ArrayLenOfScalar", "Dim x\nn = ArrayLen(x)", "system function 'ArrayLen' expects an array reference", 2, 5},
    {"ArrayLenOfElement", "Dim a(3)\nn = ArrayLen(a[1])", "system function 'ArrayLen' expects an array reference", 2,
     5},
    {"ArrayLenDimensionOutOfRange", "Dim a(2, 3)\nn = ArrayLen(a, 2)",
     "system function 'ArrayLen' dimension 2 is out of range for array rank 2", 2, 5},
    {"ArrayLenHexDimensionOutOfRange", "Dim a(2)\nn = ArrayLen(a, &H7)",
     "system function 'ArrayLen' dimension 7 is out of range for array rank 1", 2, 5},
    {"ResizeOfElement", "Dim rows(3, 3)\nResize(rows[1], 2)", "system function 'Resize' expects an array reference", 2,
     1},
    {"ResizeTwoDimensional", "Dim g(2, 2)\nResize g, 4",
     "system function 'Resize' currently supports only one-dimensional arrays", 2, 1},
    {"ResizeOfCallField", "Resize(LoadTiledMap(\"m.json\").Layers, 2)",
     "system function 'Resize' requires an array variable or field reference", 1, 1},
    {"ResizeOfParameter", "Sub S(arr())\nResize(arr, 2)\nEnd Sub",
     "system function 'Resize' cannot target an array parameter", 2, 1},
    {"ResizeOfParenthesizedParameter", "Sub S(arr())\nResize((arr), 2)\nEnd Sub",
     "system function 'Resize' cannot target an array parameter", 2, 1},
    {"LoadImagePixelsElementType", "Dim d#(10)\nLoadImagePixels(1, d#)",
     "system function 'LoadImagePixels' expects an array reference with element type 'Integer'", 2, 1},
    {"LoadImagePixelsRank", "Dim n%\nLoadImagePixels 1, n%",
     "system function 'LoadImagePixels' expects an array reference of rank 1", 2, 1},
    {"LoadImagePixelsTarget", "LoadImagePixels(1, LoadTiledMap(\"m\").Layers[0].Tiles)",
     "system function 'LoadImagePixels' requires an array variable or field reference", 1, 1},
    {"LoadImagePixelsParameter", "Sub S(px%())\nLoadImagePixels(1, px%)\nEnd Sub",
     "system function 'LoadImagePixels' cannot target an array parameter", 2, 1},
    {"UpdateImagePixelsElementType", "Dim s$(4)\nUpdateImagePixels(1, s$)",
     "system function 'UpdateImagePixels' expects an array reference with element type 'Integer'", 2, 1},
    {"UpdateImagePixelsRank", "Dim g%(4, 4)\nUpdateImagePixels(1, g%)",
     "system function 'UpdateImagePixels' expects an array reference of rank 1", 2, 1},

    // Arguments are analysed before the call's own checks.
    {"ArgumentsBeforeCount", "x = Sqrt(1, y)", "undefined variable 'y'", 1, 13},
    {"ArgumentsBeforeRoutineCount", "Sub S()\nEnd Sub\nS q", "undefined variable 'q'", 3, 3},
};

// Has no fixture state of its own; TestWithParam only supplies the current ErrorCase through
// GetParam.
class StatementErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Every table entry goes through the same ExpectError check that the plain tests below call
// directly, so the table and the inline cases follow one rule.
TEST_P(StatementErrorTest, ReportsMessageAtLocation) { ExpectError(GetParam()); }

// The lambda turns each entry's name into the instance name, so names in StatementErrors must be
// unique and made only of letters, digits and underscores, or GoogleTest rejects the
// instantiation.
INSTANTIATE_TEST_SUITE_P(Statements, StatementErrorTest, ::testing::ValuesIn(StatementErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins down which endings count as returning on every path. An If needs an Else, and every branch,
// ElseIf included, must return; a Select needs a Case Else and a return in each Case. Loops tested
// at the bottom or not at all (Repeat...Until, Do...Loop While, bare Do...Loop) count as
// returning, while While, For and a top-tested Do While do not. A Goto placed before the Return
// makes the body fail even when its label sits directly before that Return.
TEST(StatementTest, ReturnPaths) {
    // The Goto case here passes because the Return comes first, and the statements after it do not
    // undo the ended path. A Function with neither an As clause nor a suffix still accepts a plain
    // Return 1.
    const char* accepted[] = {
        "Function F() As Integer\nIf 1 Then\nReturn 1\nElse\nReturn 2\nEnd If\nEnd Function",
        "Function F() As Integer\nIf 1 Then\nReturn 1\nElseIf 2 Then\nReturn 3\nElse\nReturn 2\nEnd If\nEnd Function",
        "Function F() As Integer\nRepeat\nReturn 1\nUntil 1\nEnd Function",
        "Function F() As Integer\nDo\nReturn 1\nLoop While 1\nEnd Function",
        "Function F() As Integer\nDo\nReturn 1\nLoop\nEnd Function",
        "Function F() As Integer\nReturn 1\nx = 2\nGoto L\nL:\nEnd Function",
        "Function F(v) As Integer\nSelect v\nCase 1\nReturn 1\nCase 2 To 3\nReturn 2\nCase Else\nReturn 3\nEnd Select\n"
        "End Function",
        "Function F()\nReturn 1\nEnd Function",
        // A statement after the returning one does not matter unless it cannot fall through.
        "Function F() As Integer\nx = 1\nReturn x\nEnd Function",
    };
    // Each source must analyse with no reported error.
    for (const char* source : accepted) ExpectAccepted(source);

    const ErrorCase rejected[] = {
        {"NoElse", "Function F() As Integer\nIf 1 Then\nReturn 1\nEnd If\nEnd Function",
         "function 'F' must return a value on all paths", 1, 1},
        {"ElseIfWithoutReturn",
         "Function F() As Integer\nIf 1 Then\nReturn 1\nElseIf 2 Then\nx = 1\nElse\nReturn 2\nEnd If\nEnd Function",
         "function 'F' must return a value on all paths", 1, 1},
        {"While", "Function F() As Integer\nWhile 1\nReturn 1\nWend\nEnd Function",
         "function 'F' must return a value on all paths", 1, 1},
        {"For", "Function F() As Integer\nFor i = 1 To 2\nReturn 1\nNext\nEnd Function",
         "function 'F' must return a value on all paths", 1, 1},
        {"DoWhileTop", "Function F() As Integer\nDo While 1\nReturn 1\nLoop\nEnd Function",
         "function 'F' must return a value on all paths", 1, 1},
        {"GotoFirst", "Function F() As Integer\nGoto L\nL:\nReturn 1\nEnd Function",
         "function 'F' must return a value on all paths", 1, 1},
        {"SelectWithoutElse", "Function F(v) As Integer\nSelect v\nCase 1\nReturn 1\nEnd Select\nEnd Function",
         "function 'F' must return a value on all paths", 1, 1},
        {"SelectCaseWithoutReturn",
         "Function F(v) As Integer\nSelect v\nCase 1\nx = 1\nCase Else\nReturn 3\nEnd Select\nEnd Function",
         "function 'F' must return a value on all paths", 1, 1},
        {"Empty", "Function F$()\nEnd Function", "function 'F$' must return a value on all paths", 1, 1},
        {"NoAsNoSuffix", "Function F()\nx = 1\nEnd Function", "function 'F' must return a value on all paths", 1, 1},
        {"BodyErrorFirst", "Function F() As Integer\nx = y\nEnd Function", "undefined variable 'y'", 2, 5},
    };
    // These rejected programs run inside the single ReturnPaths test rather than as separate
    // parameterised instances.
    for (const ErrorCase& c : rejected) ExpectError(c);
}

// Collects programs close to an error rule that must still pass, so a check made stricter that
// breaks one of them shows up here.
TEST(StatementTest, AcceptedEdges) {
    // Type, enum and member names match regardless of case. A variable with no declared type (u)
    // accepts any member or index, and Foo, Bar$ and Baz, which name no routine here, are accepted
    // as calls. A name assigned anywhere may be read earlier, and value types are not compared, so
    // 1 + True or Return "text" from an Integer Function pass. A top-level Result and a Const used
    // as a For counter are accepted too, unlike Dim RESULT inside a Function or assigning to a
    // constant.
    const char* accepted[] = {
        // Types of names and New.
        "Type Point\nField x\nEnd Type\nDim p As Point\np = New Point\nDim q As point\nq = New point\nFree(p)\nFree q",
        "Enum Color\nRed\nGreen\nEnd Enum\nx = Color.Red\ny = color.GREEN",
        "Dim u\nx = u.x\ny = u[1, 2, 3]",
        "Foo(1, 2)\nx = Foo(1) + Bar$(2)\nBaz",
        "Dim p\nIf KEY_ESC = 1 Then\nEnd If\nIf p = Null Then\nEnd If\nx = KEY_A + JOY_AXIS_LEFT_X",
        // A name assigned anywhere in the list may be read before its assignment.
        "x = y\ny = 1",
        "Repeat\n  Dim done\n  done = 1\nUntil done",
        "Const N = 3\nFor N = 1 To 3\nNext",
        "Sub S()\nFor i = 1 To 3\ni = i + 1\nNext\nEnd Sub",
        "Result = 1",
        "score = 0\nSub S()\nscore = score + 1\nEnd Sub",
        "Sub S()\nscore = score + 1\nEnd Sub\nscore = 0",
        // Arrays and indexes.
        "Dim a(10, 20)\nx = a[1]\ny = a[1, 2]",
        "Sub S(row())\nEnd Sub\nDim a(10, 20)\nS a[1]\nS (a[2])",
        "Enum Color\nRed\nEnd Enum\nSub S(arr() As Integer)\nEnd Sub\nDim c(3) As Color\nS c",
        "Sub S(arr() As Integer)\nEnd Sub\nDim u(3)\nS u",
        "Type P\nField x\nEnd Type\nSub S(arr() As p)\nEnd Sub\nDim ps(3) As P\nS ps",
        "Dim a(2, 3)\nn = ArrayLen(a, 1) + ArrayLen(a) + ArrayLen(a, -1) + ArrayLen(a, n)",
        "Type Row\nField items()\nEnd Type\nDim list(3) As Row\nResize(list[0].items, 5)\nDim r As Row\nResize "
        "r.items, 2",
        "Dim v(3)\nResize(v, 10)\nResize v, 1",
        "Dim px%(100)\nLoadImagePixels(1, px%)\nUpdateImagePixels(1, px%)",
        "Sub S(px%())\nUpdateImagePixels(1, px%)\nEnd Sub",
        "Type Img\nField px%()\nEnd Type\nDim list(3) As Img\nLoadImagePixels(1, list[0].px%)",
        "Dim m As TiledMap\nm = LoadTiledMap(\"a.json\")\nt = m.Layers[0].Tiles[2]\nn = ArrayLen(m.Layers[0].Objects)",
        "Sub S(p As TiledObject)\nFree p\nEnd Sub",
        "Type Node\nField child As Node\nEnd Type\nDim list(3) As Node\nFree(list[1].child)\nFree (list[2])",
        // Calls whose results are discarded, and the three forms of a system-function statement.
        "Function F(a)\nReturn a\nEnd Function\nF 1\nF(2)",
        "Cls\nMaxFps 60\nSetDrawColor(1, 1, 1)\nx = Rnd!() + Rnd!(2) + Rnd!(1, 2)",
        "Rnd\nTrim \"a\"\nJoyAxis 0, 1",
        // The analyzer compares no other types.
        "Dim s$\ns = 1 + True\nIf \"a\" Then\nEnd If\nSelect s\nCase 1 To \"z\"\nEnd Select",
        "Function F() As Integer\nReturn \"text\"\nEnd Function",
        "Sub S(a As Integer)\nEnd Sub\nS \"x\"",
    };
    // The array entries show the lenient side of the array checks: an element of a rank-2 array
    // passes to a rank-1 parameter, an enum array passes to an Integer array parameter, and an
    // untyped array passes to a typed one.
    for (const char* source : accepted) ExpectAccepted(source);
}

// Shows how a bare name picks among its suffixed variants. In one scope count resolves to count$
// ahead of count%, so count[1] indexes a string and fails. A count$ in a nearer block hides an
// outer count array in the same way. Lookup never goes the other way: count$ does not find a bare
// count.
TEST(StatementTest, SuffixVariantsAndNearerScopes) {
    // count finds count$ before count% in one scope; a nearer level wins over an exact name.
    ExpectError(
        {"DollarFirst", "Dim count%(3)\nDim count$\nx = count[1]", "indexer requires an array reference", 3, 5});
    ExpectError({"NearerWins", "Dim count(3)\nIf 1 Then\nDim count$\nx = count[1]\nEnd If",
                 "indexer requires an array reference", 4, 5});
    // With only count% declared, the bare count reaches that array and the index is accepted.
    ExpectAccepted("Dim count%(3)\nx = count[1]");
    // A suffixed name never finds the bare one.
    ExpectError({"SuffixNeverFindsBare", "Dim count\nx = count$", "undefined variable 'count$'", 2, 5});
    // A constant reached through its bare name is still a constant.
    ExpectError({"ConstantViaVariant", "Const limit% = 3\nlimit = 4", "cannot assign to constant 'limit'", 2, 1});
}

// Each case builds a value whose analyzer type is known and then takes a member or an index of it,
// so the error reveals the type it got. Integer division, an enum member plus 1, concatenation,
// Not, comparison and negation all give values that are neither objects nor arrays. For an
// operator the column is the operator's own: in "x = (E.A + 1)[0]" column 10 is the '+', and in "x
// = (-s).y" column 6 is the '-'.
TEST(StatementTest, ExpressionTypesDriveMemberChecks) {
    // The analyzer's type of an expression shows where it decides a member or index check.
    const ErrorCase cases[] = {
        {"IntegerDivision", "Dim a%, b%\nx = (a / b).f", "cannot access member 'f' on non-object value", 2, 8},
        {"EnumMemberIsInteger", "Enum E\nA\nEnd Enum\nx = (E.A + 1)[0]", "indexer requires an array reference", 4, 10},
        {"ConcatenationIsString", "x = (1 + \"a\")[0]", "indexer requires an array reference", 1, 8},
        {"NotIsBoolean", "Dim u\nx = (Not u)[0]", "indexer requires an array reference", 2, 6},
        {"ComparisonIsBoolean", "Dim u\nx = (u = 1)[0]", "indexer requires an array reference", 2, 8},
        {"NegateKeepsType", "Dim s$\nx = (-s).y", "cannot access member 'y' on non-object value", 2, 6},
        {"SystemFunctionResult", "x = Sqrt(2).y", "cannot access member 'y' on non-object value", 1, 5},
        {"ExternalSuffixResult", "x = Ext$(1).y", "cannot access member 'y' on non-object value", 1, 5},
        {"TiledMapResult", "x = LoadTiledMap(\"m\").Nope", "type 'TiledMap' has no field 'Nope'", 1, 5},
        {"FieldType", "Type P\nField n%\nEnd Type\nDim p As P\nx = p.N%.z",
         "cannot access member 'z' on non-object value", 5, 5},
        {"ElementType", "Dim ps(3) As TiledProperty\nx = ps[0].Nme", "type 'TiledProperty' has no field 'Nme'", 2, 5},
        {"HexLiteralSum", "x = (&H1 + &H2)[0]", "indexer requires an array reference", 1, 10},
    };
    // Field errors on built-in record results name the record type, as 'TiledMap' for the result
    // of the LoadTiledMap call and 'TiledProperty' for an element of a TiledProperty array.
    for (const ErrorCase& c : cases) ExpectError(c);
    // A user Function's call and an operation on Unknown operands are not typed.
    ExpectAccepted("Function F() As TiledMap\nReturn New P\nEnd Function\nType P\nField x\nEnd Type\nx = F().anything");
    // u and v are read before their assignments, which list-wide visibility allows, and their sum
    // stays untyped, so indexing it raises nothing.
    ExpectAccepted("x = (u + v)[0]\nu = 1\nv = 2");
}

}  // namespace
