// Statements: loops, conditions, Select, labels and Goto, declarations inside bodies with
// their debug registrations, blocks, Return, Free and the debug hooks.

#include "CEmitterTestSupport.h"

#include "compiler/codegen/CEmitterState.h"

using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

// The sign of Step is tested in the emitted condition on every pass: with Step -1, ((-1)) >= 0 is
// false, so the loop runs while i >= 1 and counts 10 down to 1. The Integer loop carries a done
// flag that is set by __builtin_add_overflow, so an increment that would overflow long long ends
// the loop instead of wrapping. The Double loop has no such flag and simply adds the step.
TEST(CEmitterForTest, TheStepsSignChoosesTheDirectionOfTheTest) {
    const QString c = EmitSource("For i = 10 To 1 Step -1\nNext\nFor k% = 1 To 10\nNext\n");
    EXPECT_THAT(c, ContainsText(Lines({"        double i = 10;", "        ZavikBasicRuntime_WatchDouble(\"i\", &i);",
                                       "        for (; (((-1)) >= 0 ? i <= 1 : i >= 1); i += (-1))", "        {"})));
    EXPECT_THAT(c, ContainsText(Lines({"        long long k_ = 1, __zavik_basic_done_k_ = 0;",
                                       "        ZavikBasicRuntime_WatchInteger(\"k%\", &k_);",
                                       "        for (; !__zavik_basic_done_k_ && ((1) >= 0 ? k_ <= 10 : k_ >= 10); "
                                       "__zavik_basic_done_k_ = __builtin_add_overflow(k_, 1, &k_))"})));
}

// The loop variable lives in a scope around the loop: it is registered for the debugger once
// before the loop and unregistered after it; the body registers only its own variables.
TEST(CEmitterForTest, TheLoopVariableIsRegisteredOnceAroundTheLoop) {
    // Count's body declares twice%, so both the loop scope and the body scope have something to
    // release. The untyped k in top-level code keeps its plain name in C, with no trailing
    // underscore.
    const QString c = EmitSource(
        "Sub Count(n%)\n    For i% = 1 To n%\n        Dim twice%\n        twice% = i% * 2\n    Next\nEnd Sub\n"
        "For k = 1 To 2\nNext\n");
    EXPECT_THAT(c, ContainsText(Lines({"    {", "        long long i_ = 1, __zavik_basic_done_i_ = 0;",
                                       "        ZavikBasicRuntime_WatchInteger(\"i%\", &i_);",
                                       "        for (; !__zavik_basic_done_i_ && ((1) >= 0 ? i_ <= n_ : i_ >= n_); "
                                       "__zavik_basic_done_i_ = __builtin_add_overflow(i_, 1, &i_))",
                                       "        {", "            long long twice_ = 0;",
                                       "            ZavikBasicRuntime_WatchInteger(\"twice%\", &twice_);",
                                       "            ZavikBasicRuntime_Statement(\"<editor>\", 3, 9);"})));
    // The more deeply indented release closes the body and drops twice% on each pass. The outer
    // release runs once after the loop and drops i%.
    EXPECT_THAT(c, ContainsText(Lines({"            ZavikBasicRuntime_UnwatchVariables(1);", "        }",
                                       "        ZavikBasicRuntime_UnwatchVariables(1);", "    }"})));
    // Top-level loops too, also with an empty body.
    EXPECT_THAT(c, ContainsText(Lines({"        ZavikBasicRuntime_WatchDouble(\"k\", &k);",
                                       "        for (; ((1) >= 0 ? k <= 2 : k >= 2); k += 1)", "        {", "        }",
                                       "        ZavikBasicRuntime_UnwatchVariables(1);", "    }"})));
}

// Start, end and step are each wrapped in ZavikBasicRuntime_ToInteger, so n# = 2.5 is converted
// the way the runtime converts it. The end expression appears in both arms of the ternary, but
// only one arm runs. The step expression is written twice, in the sign test and in the increment,
// so both are evaluated on every pass.
TEST(CEmitterForTest, StartEndAndStepAreConvertedToTheLoopVariablesType) {
    const QString c = EmitSource("n# = 2.5\nFor k% = n# To n# * 2 Step n#\nNext\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "        long long k_ = ZavikBasicRuntime_ToInteger(n_), __zavik_basic_done_k_ = 0;\n"
                       "        ZavikBasicRuntime_WatchInteger(\"k%\", &k_);\n"
                       "        for (; !__zavik_basic_done_k_ && "
                       "((ZavikBasicRuntime_ToInteger(n_)) >= 0 ? k_ <= ZavikBasicRuntime_ToInteger((n_ * 2)) : "
                       "k_ >= ZavikBasicRuntime_ToInteger((n_ * 2))); "
                       "__zavik_basic_done_k_ = __builtin_add_overflow(k_, ZavikBasicRuntime_ToInteger(n_), &k_))\n")));
}

// Only numeric loop variables are accepted, and the error is reported on the For line.
TEST(CEmitterForTest, AStringLoopVariableIsRefused) {
    const auto error = EmitError("For s$ = 1 To 3\nNext\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Text(), QStringLiteral("'For' loop variable 's$' must be numeric"));
    EXPECT_EQ(error->LineNumber(), 1);
}

// Five forms are shown. Loop Until c becomes do { } while (!(c)), and Do While c becomes a plain
// while. Do Until c becomes while (!(c)), and Loop While c becomes do { } while (c). A bare
// Do...Loop becomes while (true), which this source leaves only through Goto done.
TEST(CEmitterLoopTest, DoLoopForms) {
    const QString c = EmitSource(R"(n% = 3
Do
    n% = n% - 1
Loop Until n% < 0
Do While n% > 0
Loop
Do Until n% = 5
Loop
Do
Loop While n% <> 1
Do
    Goto done
Loop
done:
)");
    // The subtraction is cast back to long long because n% is an Integer. The hook inside the body
    // belongs to the assignment, not to the loop.
    EXPECT_THAT(c, ContainsText(Lines({"    do", "    {", "        ZavikBasicRuntime_Statement(\"<editor>\", 3, 5);",
                                       "        n_ = ((long long)((n_ - 1)));", "    }", "    while (!(n_ < 0));"})));
    EXPECT_THAT(c, ContainsText(Lines({"    while (n_ > 0)", "    {", "    }"})));
    EXPECT_THAT(c, ContainsText(Lines({"    while (!(n_ == 5))", "    {", "    }"})));
    EXPECT_THAT(c, ContainsText(Lines({"    do", "    {", "    }", "    while (n_ != 1);"})));
    // Nothing in the condition can end this loop, so the Goto inside it is the only exit.
    EXPECT_THAT(c, ContainsText(Lines({"    while (true)", "    {"})));
    // Do loops have no hook of their own.
    EXPECT_THAT(c, LacksText(QStringLiteral("ZavikBasicRuntime_Statement(\"<editor>\", 2, 1)")));
}

// Unlike Do, both While and Repeat emit a hook at column 1 of their own line before the loop
// keyword. Repeat ... Until c is emitted as do ... while (!(c)).
TEST(CEmitterLoopTest, WhileAndRepeatHaveHooksAndConditions) {
    const QString c =
        EmitSource("n% = 0\nWhile n% < 3\n    n% = n% + 1\nWend\nRepeat\n    n% = n% - 1\nUntil n% <= 0\n");
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_Statement(\"<editor>\", 2, 1);", "    while (n_ < 3)"})));
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_Statement(\"<editor>\", 5, 1);", "    do", "    {"})));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    }\n    while (!(n_ <= 0));\n")));
}

// An Integer used as a condition is cast to bool, while the comparison n% = 2 becomes n_ == 2 and
// needs no cast. ElseIf gets no hook of its own: the else if follows the closing brace directly.
// An empty Else still emits its braces.
TEST(CEmitterIfTest, ElseIfAndElseBlocksAndNonBooleanConditions) {
    const QString c = EmitSource("n% = 1\nIf n% Then\n    n% = 2\nElseIf n% = 2 Then\n    n% = 3\nElse\nEnd If\n");
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_Statement(\"<editor>\", 2, 1);", "    if (((bool)(n_)))",
                                       "    {", "        ZavikBasicRuntime_Statement(\"<editor>\", 3, 5);",
                                       "        n_ = 2;", "    }", "    else if (n_ == 2)", "    {",
                                       "        ZavikBasicRuntime_Statement(\"<editor>\", 5, 5);", "        n_ = 3;",
                                       "    }", "    else", "    {", "    }"})));
}

// A value list and a range join into one condition. Because && binds tighter than || in C, x_ == 1
// || x_ >= 3 && x_ <= 5 needs no extra parentheses. A Case whose value is the selector variable
// itself comes out as the constant true, and Case Else becomes a plain else.
TEST(CEmitterSelectTest, ValuesAndRangesBecomeOneCondition) {
    const QString c = EmitSource(R"(x% = 4
Select x%
    Case 1, 3 To 5
        x% = 0
    Case x%
        x% = 1
    Case Else
        x% = 2
End Select
)");
    EXPECT_THAT(c, ContainsText(
                       Lines({"    if (x_ == 1 || x_ >= 3 && x_ <= 5)", "    {",
                              "        ZavikBasicRuntime_Statement(\"<editor>\", 4, 9);", "        x_ = 0;", "    }",
                              "    else if (true)", "    {", "        ZavikBasicRuntime_Statement(\"<editor>\", 6, 9);",
                              "        x_ = 1;", "    }", "    else", "    {"})));
    // Select emits no hook for its own line; only the statements inside each Case have hooks.
    EXPECT_THAT(c, LacksText(QStringLiteral("ZavikBasicRuntime_Statement(\"<editor>\", 2, 1)")));
}

// String cases never use C operators. Equality goes through StringEquals, and each end of a range
// goes through StringCompare tested against zero, with each comparison in its own parentheses.
TEST(CEmitterSelectTest, StringsCompareThroughTheRuntime) {
    const QString c =
        EmitSource("s$ = \"b\"\nSelect s$\n    Case \"a\", \"b\" To \"d\"\n        s$ = \"\"\nEnd Select\n");
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    if (ZavikBasicRuntime_StringEquals(s_, \"a\") || (ZavikBasicRuntime_StringCompare(s_, \"b\") >= 0) "
               "&& (ZavikBasicRuntime_StringCompare(s_, \"d\") <= 0))\n")));
}

// A Select with only Case Else becomes if (true) around the default block. The exit label follows
// the default block's closing brace directly, with nothing emitted in between.
TEST(CEmitterSelectTest, OnlyADefaultCaseOrNothing) {
    const QString c =
        EmitSource("x% = 1\nSelect x%\n    Case Else\n        x% = 2\nEnd Select\nSelect x%\nEnd Select\n");
    EXPECT_THAT(
        c, ContainsText(Lines({"    if (true)", "    {", "        ZavikBasicRuntime_Statement(\"<editor>\", 4, 9);"})));
    EXPECT_THAT(c, ContainsText(Lines({"        x_ = 2;", "    }", "__zavik_basic_exit_1:"})));
}

// The Case comparison stays parenthesised, so true == (x_ > 0) compares against the result of x_ >
// 0 rather than being read as (true == x_) > 0.
TEST(CEmitterSelectTest, AComparisonAsSelectorOrCaseKeepsItsMeaning) {
    const QString c = EmitSource("x% = 1\nSelect True\n    Case x% > 0\n        x% = 2\nEnd Select\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    if (true == (x_ > 0))\n")));
}

// The error points at the offending value, not at Select. In "    Case 1, \"a\"", the quote
// opening "a" sits at column 13, counting columns from 1.
TEST(CEmitterSelectTest, AStringCaseForANumberIsRefusedAtTheCase) {
    const auto error = EmitError("x% = 1\nSelect x%\n    Case 1, \"a\"\nEnd Select\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Text(), QStringLiteral("cannot compare Integer with String"));
    EXPECT_EQ(error->LineNumber(), 3);
    EXPECT_EQ(error->ColumnNumber(), 13);
}

// The label is written at column 0 just after the frame entry. Its own hook comes after it, so a
// goto to the label still passes through that hook.
TEST(CEmitterLabelTest, LabelsStandAtColumnZeroWithTheirHookAfterThem) {
    const QString c = EmitSource("Sub S()\nagain:\n    Goto again\nEnd Sub\nS\n");
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_EnterFrame();",
                                       "again:", "    ZavikBasicRuntime_Statement(\"<editor>\", 2, 1);",
                                       "    ZavikBasicRuntime_Statement(\"<editor>\", 3, 5);", "    goto again;"})));
}

// Scalars are registered right after they are declared, and a declaration's hook comes after its
// code rather than before it. The array grid% is declared zero-filled with the sizes as written
// but is never registered. So the release at the end of the block counts three: a%, b$ and K.
TEST(CEmitterDeclarationTest, ScalarsInABlockAreRegisteredAndUnregisteredAtItsEnd) {
    const QString c = EmitSource(R"(Sub S()
    If True Then
        Dim a%, b$
        Dim grid%(3, 4)
        Const K = 2
        a% = K
    End If
End Sub
S
)");
    EXPECT_THAT(
        c,
        ContainsText(Lines(
            {"    if (true)", "    {", "        long long a_ = 0;",
             "        ZavikBasicRuntime_WatchInteger(\"a%\", &a_);", "        const char* b_ = \"\";",
             "        ZavikBasicRuntime_WatchString(\"b$\", &b_);",
             "        ZavikBasicRuntime_Statement(\"<editor>\", 3, 9);", "        long long grid_[3][4] = {0};",
             "        ZavikBasicRuntime_Statement(\"<editor>\", 4, 9);", "        const double K = 2;",
             "        ZavikBasicRuntime_WatchDouble(\"K\", &K);",
             "        ZavikBasicRuntime_Statement(\"<editor>\", 5, 9);",
             "        ZavikBasicRuntime_Statement(\"<editor>\", 6, 9);", "        a_ = ZavikBasicRuntime_ToInteger(K);",
             "        ZavikBasicRuntime_UnwatchVariables(3);", "    }"})));
}

// Names with a type suffix get a trailing underscore in C, and names without one keep their
// spelling. The untyped u defaults to a Double. The object o starts as NULL and is registered
// together with the debug descriptor for its type T.
TEST(CEmitterDeclarationTest, LocalsStartWithTheirTypesDefaults) {
    const QString c = EmitSource(R"(Type T
    Field n%
End Type
Sub S()
    Dim flag As Boolean, f!, d#, u, o As T
End Sub
S
)");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    bool flag = false;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    float f_ = 0.0f;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    double d_ = 0.0;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    double u = 0.0;\n")));
    EXPECT_THAT(c, ContainsText(
                       Lines({"    T* o = NULL;",
                              "    ZavikBasicRuntime_WatchObject(\"o\", (void* const*)&o, &ZavikBasicDebugType_T);"})));
}

// In top-level code, a Dim inside a block becomes a local of that C block. Const C% becomes a
// const long long.
TEST(CEmitterDeclarationTest, DimAndConstInTopLevelBlocksAreLocalsOfTheMainFunction) {
    const QString c = EmitSource("If True Then\n    Dim a$\n    a$ = \"x\"\n    Const C% = 3\nEnd If\n");
    EXPECT_THAT(c, ContainsText(Lines({"    if (true)", "    {", "        const char* a_ = \"\";",
                                       "        ZavikBasicRuntime_WatchString(\"a$\", &a_);"})));
    EXPECT_THAT(c, ContainsText(QStringLiteral("        const long long C_ = 3;\n")));
}

// Each kind of target uses its own release call. A type with array fields first releases those
// arrays in a comma expression and then the object itself.
TEST(CEmitterFreeTest, FreeFormsByTargetAndType) {
    const QString c = EmitSource(R"(Type Bag
    Field items%()
End Type
Type Box
    Field n%
End Type
Dim bag As Bag
Dim boxes(3) As Box
Dim m As TiledMap
bag = New Bag
Resize bag.items%, 2
Free bag
Free boxes[1]
Free m
)");
    // The arrays' release takes the plain object, which may be Null: Free of Null is no error.
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    (ZavikBasicRuntime_FreeObjectArrays_Bag(bag), ZavikBasicRuntime_FreeObject((void**)&bag, \"Bag\", "
               "\"<editor>\", 12, 1));\n")));
    // The element index is range-checked against the element count, which is computed as
    // sizeof(boxes) / sizeof(boxes[0]) for the fixed-size array. The address of that element is
    // then passed to FreeObject.
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "    ZavikBasicRuntime_FreeObject((void**)&boxes[ZavikBasicRuntime_IndexInRange(1, ((long "
                       "long)(sizeof(boxes) "
                       "/ sizeof(boxes[0]))), \"boxes\", 0, \"<editor>\", 13, 1)], \"Box\", \"<editor>\", 13, 1);\n")));
    // A TiledMap is released through its own runtime call, which takes no type name or source
    // position.
    EXPECT_THAT(c, ContainsText(QStringLiteral("    ZavikBasicRuntime_FreeLoadedTiledMap((TiledMap**)&m);\n")));
}

// The owner n passes through ZavikBasicRuntime_NotNull, with its type name and position, before
// ->link is taken. Only the field's address goes to FreeObject, and the owner itself is not freed.
TEST(CEmitterFreeTest, AFieldIsFreedThroughItsObject) {
    const QString c = EmitSource("Type Node\n    Field link As Node\nEnd Type\nDim n As Node\nFree n.link\n");
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    ZavikBasicRuntime_FreeObject((void**)&((Node*)ZavikBasicRuntime_NotNull(n, \"Node\", \"<editor>\", "
               "5, 1))->link, \"Node\", \"<editor>\", 5, 1);\n")));
}

// An untyped variable can hold only numbers. Each message names the refused type and how to
// declare the variable instead. The << source on the assertion shows which case failed.
TEST(CEmitterAssignmentTest, AnUntypedVariableHoldsOnlyNumbers) {
    const char* const cases[][2] = {
        {"Type T\n    Field n%\nEnd Type\nx = New T\n",
         "cannot assign T to the untyped variable 'x', which holds a number; declare it As T"},
        {"x = \"a\"\n",
         "cannot assign String to the untyped variable 'x', which holds a number; name it x$ or declare it As String"},
        {"x = Null\n",
         "cannot assign Null to the untyped variable 'x', which holds a number; declare it As an object type"},
    };
    for (const auto& [source, message] : cases) {
        const auto error = EmitError(source);
        ASSERT_TRUE(error.has_value()) << source;
        EXPECT_EQ(error->Text(), QString::fromUtf8(message));
    }
}

TEST(CEmitterGotoTest, AJumpIntoTheScopeOfAnArraySizedAtRunTimeIsRefusedAtItsDim) {
    const auto error = EmitError(R"(Sub S(n%)
    If n% > 0 Then
        Goto later
        Dim a%(n%)
later:
        a%[0] = 1
    End If
End Sub
S 1
)");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Text(),
              QStringLiteral("array 'a%' is sized at run time, so 'Goto later' cannot jump past its Dim"));
    EXPECT_EQ(error->LineNumber(), 4);
    // Backwards, or past an array of constant size, a jump is fine.
    EXPECT_FALSE(EmitError("Sub S(n%)\n    Dim a%(n%)\nagain:\n    Goto again\nEnd Sub\nS 1\n").has_value());
    EXPECT_FALSE(EmitError("Sub S()\n    Goto later\n    Dim a%(4)\nlater:\nEnd Sub\nS\n").has_value());
}

}  // namespace

namespace {

// Goto later skips both Dims, so both declarations are moved to the start of the body, after the
// parameter is registered and before the first hook. The array starts as NULL with length 0. Only
// n% and label$ are registered, because the array is never watched, which gives the 2 in the final
// release.
TEST(CEmitterHoistTest, ADeclarationThatAGotoJumpsPastIsDeclaredAtTheBlocksStart) {
    const QString c = EmitSource(R"(Sub S(n%)
    If n% > 0 Then
        Goto later
    End If
    Dim items%()
    Dim label$
    Resize items%, 3
later:
    label$ = label$ + "x"
End Sub
S 1
)");
    // Declared, initialised and registered before anything can jump; the release at the end
    // of the body then always meets a valid array.
    EXPECT_THAT(c,
                ContainsText(Lines({"    ZavikBasicRuntime_WatchInteger(\"n%\", &n_);", "    long long* items_ = NULL;",
                                    "    long long __zavik_basic_len_items_ = 0;", "    const char* label_ = \"\";",
                                    "    ZavikBasicRuntime_WatchString(\"label$\", &label_);",
                                    "    ZavikBasicRuntime_Statement(\"<editor>\", 2, 5);"})));
    // The Dims set them up again where they stand.
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_ResizeArray((void**)&items_, sizeof(long long), "
                                       "&__zavik_basic_len_items_, 0, \"items%\", \"<editor>\", 5, 9);",
                                       "    ZavikBasicRuntime_Statement(\"<editor>\", 5, 5);", "    label_ = \"\";",
                                       "    ZavikBasicRuntime_Statement(\"<editor>\", 6, 5);"})));
    // The count of two covers n% and label$; items% adds nothing because it was never registered.
    EXPECT_THAT(c, ContainsText(QStringLiteral("    ZavikBasicRuntime_UnwatchVariables(2);\n")));
}

TEST(CEmitterHoistTest, ALocalUsedBeforeItsDimIsDeclaredFirst) {
    const QString c = EmitSource("Sub U()\n    x% = 5\n    Dim x%\nEnd Sub\nU\n");
    EXPECT_THAT(
        c, ContainsText(Lines({"    ZavikBasicRuntime_EnterFrame();", "    long long x_ = 0;",
                               "    ZavikBasicRuntime_WatchInteger(\"x%\", &x_);",
                               "    ZavikBasicRuntime_Statement(\"<editor>\", 2, 5);", "    x_ = 5;", "    x_ = 0;"})));
    const auto error = EmitError("Sub U(n%)\n    a%[0] = 1\n    Dim a%(n%)\nEnd Sub\nU 1\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Text(), QStringLiteral("array 'a%' is sized at run time, so it cannot be used before its Dim"));
}

// The use sits inside an earlier loop of the block, in top-level code without any Goto.
TEST(CEmitterHoistTest, AUseNestedInAnEarlierStatementOfTheBlockHoistsTheDeclaration) {
    // No Goto is involved here. The read of y% inside the While, before the Dim, is enough to move
    // the declaration to the start of the If block. As with other Dims, the reset y_ = 0 comes
    // before the hook for its own line.
    const QString c = EmitSource("If True Then\n    While y% < 1\n        y% = y% + 1\n    Wend\n    Dim y%\nEnd If\n");
    EXPECT_THAT(c, ContainsText(Lines(
                       {"    {", "        long long y_ = 0;", "        ZavikBasicRuntime_WatchInteger(\"y%\", &y_);",
                        "        ZavikBasicRuntime_Statement(\"<editor>\", 2, 5);", "        while (y_ < 1)"})));
    EXPECT_THAT(c,
                ContainsText(Lines({"        y_ = 0;", "        ZavikBasicRuntime_Statement(\"<editor>\", 5, 5);"})));
}

// Here the Goto jumps backwards to a label after the Dim, and there is no use before the Dim. So
// the declaration stays in place and no separate reset line is emitted.
TEST(CEmitterHoistTest, DeclarationsWithoutHazardsStayWhereTheyAre) {
    const QString c = EmitSource(
        "Sub U()\n    Dim x%\n    x% = 5\nagain:\n    x% = x% - 1\n    If x% > 0 Then\n        Goto again\n    End "
        "If\nEnd Sub\nU\n");
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_EnterFrame();", "    long long x_ = 0;",
                                       "    ZavikBasicRuntime_WatchInteger(\"x%\", &x_);",
                                       "    ZavikBasicRuntime_Statement(\"<editor>\", 2, 5);"})));
    EXPECT_THAT(c, LacksText(QStringLiteral("\n    x_ = 0;\n")));
}

}  // namespace
