// The translation unit's sections: prologue, enumerations, record types, object helpers, debug
// descriptors, external prototypes, globals, routines, the main function and entry point, and
// the C names of program entities.

#include "CEmitterTestSupport.h"

#include "common/Errors.h"
#include "compiler/codegen/CEmitterState.h"

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;
using ::testing::HasSubstr;

namespace {

const char* const LayoutSource = R"(Enum Color
    Red
    Green = 5
    Blue
End Enum
Type Enemy
    Field x#
End Type
Type Level
    Field grid%(10, 20)
    Field samples!()
    Field target As Enemy
    Field kind As Color
End Type
Dim lvl As Level
Sub Plot(points#(,))
    DebugPrint Str(ArrayLen(points, 0))
End Sub
lvl = New Level
Resize lvl.samples!, 4
)";

TEST(CEmitterArgumentsTest, NullAndBlankArgumentsAreRefusedBeforeAnythingIsWritten) {
    const auto program = BindSource(QStringLiteral("x = 1\n"));
    StringWriter writer;
    try {
        CEmitter::Emit(nullptr, program, EmitTestSourceFile());
        FAIL() << "no error for a null writer";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), QStringLiteral("writer"));
    }
    try {
        CEmitter::Emit(&writer, nullptr, EmitTestSourceFile());
        FAIL() << "no error for a null program";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), QStringLiteral("program"));
    }
    for (const QString& blank : {QString(), QStringLiteral(""), QStringLiteral("  \t")}) {
        try {
            CEmitter::Emit(&writer, program, blank);
            FAIL() << "no error for a blank source file";
        } catch (const ArgumentNullException&) {
            FAIL() << "a blank source file is an argument error, not a null one";
        } catch (const ArgumentException& e) {
            EXPECT_EQ(e.ParamName(), QStringLiteral("sourceFile"));
        }
    }
    EXPECT_TRUE(writer.ToString().isEmpty());
}

TEST(CEmitterLayoutTest, AProgramWithoutDeclarationsHasEverySection) {
    const QString c = EmitSource("x = 1\n");
    EXPECT_TRUE(
        c.startsWith(Lines({"#include \"ZavikBasicRuntime.h\"", "", "/* Generated from /work/game/main.zb */", ""})));
    // The five record types of the header are described, though no user type exists.
    for (const char* type : {"TiledProperty", "TiledObject", "TiledLayer", "TiledTileset", "TiledMap"})
        EXPECT_THAT(c, ContainsText(QStringLiteral("static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_") +
                                    QLatin1String(type) + QLatin1Char(';')));
    EXPECT_THAT(c, LacksText(QStringLiteral("typedef struct")));
    EXPECT_THAT(c, ContainsText(Lines({"static __attribute__((noinline)) int ZavikBasicProgram_Main(void)",
                                       "{",
                                       "    ZavikBasicRuntime_Initialize();",
                                       "    ZavikBasicRuntime_WatchDouble(\"x\", &x);",
                                       "    ZavikBasicRuntime_EnterFrame();",
                                       "    ZavikBasicRuntime_Statement(\"<editor>\", 1, 1);",
                                       "    x = 1;",
                                       "__zavik_basic_exit_1:",
                                       "    ZavikBasicRuntime_LeaveFrame();",
                                       "    ZavikBasicRuntime_Finalize();",
                                       "    return 0;",
                                       "}",
                                       "",
                                       "int main(int argc, char** argv)",
                                       "{",
                                       "    (void)argc;",
                                       "    (void)argv;",
                                       "    ZavikBasicRuntime_Initialize();",
                                       "    int exitCode = ZavikBasicProgram_Main();",
                                       "    ZavikBasicRuntime_Exit(exitCode);",
                                       "    return exitCode;",
                                       "}"})));
    // The entry point's closing brace at column 0 ends the text.
    EXPECT_TRUE(c.endsWith(QStringLiteral("\n    return exitCode;\n}\n")));
}

TEST(CEmitterLayoutTest, TheSourcePathInTheHeaderCommentCannotCloseIt) {
    const auto program = BindSource(QStringLiteral("x = 1\n"));
    StringWriter writer;
    CEmitter::Emit(&writer, program, QStringLiteral("/tmp/a*/b.zb"));
    EXPECT_THAT(writer.ToString(), ContainsText(QStringLiteral("/* Generated from /tmp/a*\\/b.zb */\n")));
}

TEST(CEmitterLayoutTest, EnumerationMembersAreMacrosWithTheirValues) {
    const QString c = EmitSource(LayoutSource);
    EXPECT_THAT(c,
                ContainsText(Lines({"/* Enum Color */", "#define Color_Red ((long long)0)",
                                    "#define Color_Green ((long long)5)", "#define Color_Blue ((long long)6)", ""})));
}

TEST(CEmitterLayoutTest, RecordTypesDeclareFixedResizableAndObjectFields) {
    const QString c = EmitSource(LayoutSource);
    EXPECT_THAT(
        c, ContainsText(Lines({"typedef struct Enemy Enemy;", "typedef struct Level Level;", "", "struct Enemy", "{",
                               "    double x_;", "};", "", "struct Level", "{", "    long long grid_[10][20];",
                               "    float* samples_;", "    long long __zavik_basic_len_samples_;",
                               "    Enemy* target;", "    long long kind;", "};", ""})));
}

TEST(CEmitterLayoutTest, ATypeWithAResizedFieldGetsItsInitialiserAndRelease) {
    const QString c = EmitSource(LayoutSource);
    EXPECT_THAT(
        c, ContainsText(Lines(
               {"static Level* ZavikBasicRuntime_InitializeObject_Level(Level* object)", "{", "    if (object == NULL)",
                "        return NULL;",
                "    ZavikBasicRuntime_ResizeArray((void**)&object->samples_, sizeof(float), "
                "&object->__zavik_basic_len_samples_, 0, \"samples!\", \"<editor>\", 11, 11);",
                "    return object;", "}", "static void ZavikBasicRuntime_FreeObjectArrays_Level(Level* object)", "{",
                "    if (object == NULL)", "        return;",
                "    ZavikBasicRuntime_FreeArray((void**)&object->samples_, &object->__zavik_basic_len_samples_);", "}",
                ""})));
    EXPECT_THAT(c, LacksText(QStringLiteral("ZavikBasicRuntime_InitializeObject_Enemy")));
    // New passes the object through the initialiser.
    EXPECT_THAT(
        c,
        ContainsText(QStringLiteral(
            "    lvl = "
            "ZavikBasicRuntime_InitializeObject_Level((Level*)ZavikBasicRuntime_AllocateObject(sizeof(Level)));\n")));
}

TEST(CEmitterLayoutTest, DebugDescriptorsDescribeEveryTypeAndField) {
    const QString c = EmitSource(LayoutSource);
    EXPECT_THAT(c,
                ContainsText(Lines({"static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Enemy;",
                                    "static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Level;",
                                    "static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_TiledProperty;"})));
    EXPECT_THAT(
        c,
        ContainsText(Lines(
            {"static const ZavikBasicDebugFieldDescriptor ZavikBasicDebugFields_Level[] =", "{",
             "    { \"grid%\", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(Level, grid_), NULL },",
             "    { \"samples!\", ZAVIK_BASIC_DEBUG_VALUE_FLOAT, offsetof(Level, samples_), NULL },",
             "    { \"target\", ZAVIK_BASIC_DEBUG_VALUE_OBJECT, offsetof(Level, target), &ZavikBasicDebugType_Enemy },",
             "    { \"kind\", ZAVIK_BASIC_DEBUG_VALUE_INTEGER, offsetof(Level, kind), NULL },", "};"})));
    EXPECT_THAT(c, ContainsText(Lines({"static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Level =", "{",
                                       "    \"Level\",", "    ZavikBasicDebugFields_Level,", "    4,",
                                       "    sizeof(Level)", "};", ""})));
    EXPECT_THAT(c, ContainsText(Lines({"static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_TiledMap =", "{",
                                       "    \"TiledMap\",", "    ZavikBasicDebugFields_TiledMap,", "    13,",
                                       "    sizeof(TiledMap)", "};"})));
}

TEST(CEmitterLayoutTest, ATypeWithoutFieldsHasNoFieldArray) {
    const QString c = EmitSource("Type Empty\nEnd Type\nDim e As Empty\n");
    EXPECT_THAT(c, LacksText(QStringLiteral("ZavikBasicDebugFields_Empty")));
    EXPECT_THAT(c, ContainsText(Lines({"static const ZavikBasicDebugTypeDescriptor ZavikBasicDebugType_Empty =", "{",
                                       "    \"Empty\",", "    NULL,", "    0,", "    sizeof(Empty)", "};"})));
}

TEST(CEmitterLayoutTest, RoutineSignaturesPassArraysAsStorageAndLengths) {
    const QString c = EmitSource(LayoutSource);
    const QString signature = QStringLiteral(
        "static void Plot(double* points_, long long __zavik_basic_len_points__0, long long "
        "__zavik_basic_len_points__1)");
    EXPECT_THAT(c, ContainsText(signature + QStringLiteral(";\n\n")));
    EXPECT_THAT(c, ContainsText(signature + QStringLiteral("\n{\n    ZavikBasicRuntime_EnterFrame();\n")));
}

// Only short routines may be inlined: clang would inline every routine called once, however
// long, into top-level code, and take minutes over a large program.
TEST(CEmitterLayoutTest, RoutinesOfMoreThanSixStatementsAreNeverInlined) {
    QString source = QStringLiteral("Sub Short()\n    For i% = 1 To 2\n");
    for (int n = 0; n < 5; ++n) source += QStringLiteral("        a% = %1\n").arg(n);
    source += QStringLiteral("    Next\nEnd Sub\nSub Long()\n    For i% = 1 To 2\n");
    for (int n = 0; n < 6; ++n) source += QStringLiteral("        a% = %1\n").arg(n);
    source += QStringLiteral("    Next\nEnd Sub\nShort\nLong\n");
    const QString c = EmitSource(source);
    EXPECT_THAT(c, ContainsText(QStringLiteral("static void Short(void);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("static void Short(void)\n{")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("static __attribute__((noinline)) void Long(void);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("static __attribute__((noinline)) void Long(void)\n{")));
}

TEST(CEmitterLayoutTest, AFunctionHasAResultVariableAndOneExit) {
    const QString c = EmitSource(R"(Function Twice%(n%)
    If n% < 0 Then
        Return 0
    End If
    Return n% * 2
End Function
x% = Twice%(4)
)");
    EXPECT_THAT(c, ContainsText(Lines({"static long long Twice_(long long n_)",
                                       "{",
                                       "    long long __zavik_basic_result_1 = 0;",
                                       "    ZavikBasicRuntime_EnterFrame();",
                                       "    ZavikBasicRuntime_WatchInteger(\"n%\", &n_);",
                                       "    ZavikBasicRuntime_Statement(\"<editor>\", 2, 5);",
                                       "    if (n_ < 0)",
                                       "    {",
                                       "        ZavikBasicRuntime_Statement(\"<editor>\", 3, 9);",
                                       "        __zavik_basic_result_1 = 0;",
                                       "        goto __zavik_basic_exit_1;",
                                       "    }",
                                       "    ZavikBasicRuntime_Statement(\"<editor>\", 5, 5);",
                                       "    __zavik_basic_result_1 = ((long long)((n_ * 2)));",
                                       "    goto __zavik_basic_exit_1;",
                                       "__zavik_basic_exit_1:",
                                       "    ZavikBasicRuntime_UnwatchVariables(1);",
                                       "    ZavikBasicRuntime_LeaveFrame();",
                                       "    return __zavik_basic_result_1;",
                                       "}",
                                       ""})));
    // The main function's label comes after the routines' labels.
    EXPECT_THAT(c,
                ContainsText(QStringLiteral(
                    "__zavik_basic_exit_2:\n    ZavikBasicRuntime_LeaveFrame();\n    ZavikBasicRuntime_Finalize();")));
}

// ---- Globals ----

TEST(CEmitterGlobalsTest, HexadecimalConstantsAreEnumsAndDecimalOnesStaticConstants) {
    const QString c =
        EmitSource("Const MAX_ITEMS = &H10\nConst LIMIT% = 10\nConst NAME$ = \"zb\"\nConst HALF# = 0.5\n");
    EXPECT_THAT(c, ContainsText(Lines({"enum { MAX_ITEMS = 16 };",
                                       "static const long long __zavik_basic_value_MAX_ITEMS = MAX_ITEMS;",
                                       "static const long long LIMIT_ = 10;", "static const char* NAME_ = \"zb\";",
                                       "static const double HALF_ = 0.5;", ""})));
    // An enum-form constant has no address: the debugger reads its copy.
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "    ZavikBasicRuntime_WatchInteger(\"MAX_ITEMS\", &__zavik_basic_value_MAX_ITEMS);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    ZavikBasicRuntime_WatchString(\"NAME$\", &NAME_);\n")));
}

TEST(CEmitterGlobalsTest, AConstantOfAnEnumFormConstantIsAnEnumToo) {
    const QString c = EmitSource("Const A% = &H10\nConst B% = A%\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("enum { A_ = 16 };\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("enum { B_ = A_ };\n")));
}

TEST(CEmitterGlobalsTest, ConstantsThatCCannotComputeAtFileScopeAreSetWhenTheProgramStarts) {
    const QString c = EmitSource("Const B$ = \"b\"\nConst G$ = \"a\" + B$\nConst R# = Sqrt(2)\nConst T# = R# * 2\n");
    EXPECT_THAT(c, ContainsText(Lines({"static const char* B_ = \"b\";", "static const char* G_;", "static double R_;",
                                       "static double T_;"})));
    EXPECT_THAT(
        c, ContainsText(Lines({"    ZavikBasicRuntime_Initialize();", "    G_ = ZavikBasicRuntime_Concat(\"a\", B_);",
                               "    R_ = ZavikBasicRuntime_Sqrt(2);", "    T_ = (R_ * 2);",
                               "    ZavikBasicRuntime_WatchString(\"B$\", &B_);"})));
}

TEST(CEmitterGlobalsTest, ArraysAreFixedUnlessTheRuntimeSizesThem) {
    const QString c = EmitSource("Dim a%(10)\nDim b%(10)\nResize b%, 20\nDim c%()\n");
    EXPECT_THAT(c, ContainsText(Lines({"static long long a_[10];", "static long long* b_ = NULL;",
                                       "static long long __zavik_basic_len_b_ = 0;", "static long long* c_ = NULL;",
                                       "static long long __zavik_basic_len_c_ = 0;"})));
    // The top-level Dim sizes a runtime-managed array; the main function releases it.
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_Statement(\"<editor>\", 2, 1);",
                                       "    ZavikBasicRuntime_ResizeArray((void**)&b_, sizeof(long long), "
                                       "&__zavik_basic_len_b_, 10, \"b%\", \"<editor>\", 2, 5);"})));
    EXPECT_THAT(c, ContainsText(Lines(
                       {"__zavik_basic_exit_1:", "    ZavikBasicRuntime_FreeArray((void**)&b_, &__zavik_basic_len_b_);",
                        "    ZavikBasicRuntime_FreeArray((void**)&c_, &__zavik_basic_len_c_);",
                        "    ZavikBasicRuntime_LeaveFrame();"})));
    // Arrays are not registered for the debugger.
    EXPECT_THAT(c, LacksText(QStringLiteral("WatchInteger(\"a%\"")));
}

TEST(CEmitterGlobalsTest, ArraySizesAreIntegersAndMustBeConstantAtTheTopLevel) {
    EXPECT_THAT(EmitSource("Const W = 10\nDim a%(W)\n"), ContainsText(QStringLiteral("static long long a_[10];\n")));
    const auto error = EmitError("n = 5\nDim a%(n)\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Text(), QStringLiteral("the size of array 'a%' must be a constant value at the top level; use "
                                            "Resize for a size computed at run time"));
    EXPECT_EQ(error->LineNumber(), 2);
    const auto negative = EmitError("Dim a%(2 - 5)\n");
    ASSERT_TRUE(negative.has_value());
    EXPECT_EQ(negative->Text(), QStringLiteral("the size of array 'a%' must not be negative"));
}

TEST(CEmitterGlobalsTest, ImplicitGlobalsAreDeclaredAndGlobalDebugSymbolsRegisteredByName) {
    const QString c = EmitSource("Dim zeta%\nConst ALPHA = 1\ncount = zeta% + 1\n");
    EXPECT_THAT(
        c, ContainsText(Lines({"static long long zeta_;", "static const double ALPHA = 1;", "static double count;"})));
    // Registered before the main frame, sorted by name: the top-level Const, the scalar Dim
    // and the variable first assigned at the top level, which the debugger shows too.
    EXPECT_THAT(
        c, ContainsText(Lines(
               {"    ZavikBasicRuntime_Initialize();", "    ZavikBasicRuntime_WatchDouble(\"ALPHA\", &ALPHA);",
                "    ZavikBasicRuntime_WatchDouble(\"count\", &count);",
                "    ZavikBasicRuntime_WatchInteger(\"zeta%\", &zeta_);", "    ZavikBasicRuntime_EnterFrame();"})));
}

// A Dim inside a top-level block declares a variable of that block: only the block
// registers it, so the debugger does not show a never-written global after the block.
TEST(CEmitterGlobalsTest, AVariableDimmedInATopLevelBlockIsRegisteredByTheBlockOnly) {
    const QString c = EmitSource("If 1 Then\n    Dim inner%\n    inner% = 9\n    later = 2\nEnd If\n");
    EXPECT_EQ(c.count(QStringLiteral("WatchInteger(\"inner%\"")), 1) << c.toStdString();
    EXPECT_THAT(c, ContainsText(Lines({"        long long inner_ = 0;",
                                       "        ZavikBasicRuntime_WatchInteger(\"inner%\", &inner_);"})));
    // A variable first assigned in the block is still a global.
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_WatchDouble(\"later\", &later);",
                                       "    ZavikBasicRuntime_EnterFrame();"})));
}

// ---- External routines ----

TEST(CEmitterExternalTest, RoutinesThatTheProgramDoesNotDefineGetPrototypesSortedByName) {
    const QString c = EmitSource("x$ = Lookup$(1)\nDim a%(3)\nzeta a%, \"s\"\nalpha\n");
    EXPECT_THAT(
        c,
        ContainsText(Lines({"void alpha(void);", "const char* Lookup_(double arg0);",
                            "void zeta(long long* arg0, long long __zavik_basic_len_arg0_0, const char* arg1);", ""})));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    x_ = Lookup_(1);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    zeta(a_, ((long long)(sizeof(a_) / sizeof(a_[0]))), \"s\");\n")));
}

// Declared for the C writer alone (a build refuses every undefined routine).
TEST(CEmitterExternalTest, AnUndefinedRoutineCannotHaveAReservedName) {
    std::optional<SemanticErrorException> error;
    try {
        ProgramCheck::Run(BindSource(QStringLiteral("x = 1\nmain(2)\n")), eUndefinedRoutines::Declare);
    } catch (const SemanticErrorException& e) {
        error = e;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(
        error->Text(),
        QStringLiteral("cannot call the undefined routine 'main': its name is reserved in the generated C program"));
    EXPECT_EQ(error->LineNumber(), 2);
    EXPECT_EQ(error->ColumnNumber(), 1);
}

// ---- Names ----

TEST(CEmitterNamesTest, SanitizedIdentifiers) {
    const std::pair<const char*, const char*> cases[] = {
        {"name$", "name_"}, {"count%", "count_"}, {"ratio!", "ratio_"},    {"total#", "total_"}, {"1st", "zb_1st"},
        {"_x", "_x"},       {"", "zb_generated"}, {"   ", "zb_generated"}, {"a-b c", "a_b_c"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CEmitter::State::SanitizeIdentifier(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    // Letters of any script stay; other characters do not.
    EXPECT_EQ(CEmitter::State::SanitizeIdentifier(QStringLiteral(u"größe€")), QStringLiteral(u"größe_"));
    EXPECT_EQ(CEmitter::State::SanitizeIdentifier(QStringLiteral(u"ŒUVRE")), QStringLiteral(u"ŒUVRE"));
    // Letters that C does not take in names (a vertical tilde, a zero-width joiner) do not stay.
    EXPECT_EQ(CEmitter::State::SanitizeIdentifier(QStringLiteral(u"a\u2E2Fb")), QStringLiteral(u"a_b"));
    EXPECT_EQ(CEmitter::State::SanitizeIdentifier(QStringLiteral(u"\u2E2Fb")), QStringLiteral(u"zb__b"));
    EXPECT_EQ(CEmitter::State::SanitizeIdentifier(QStringLiteral(u"a\u200Db")), QStringLiteral(u"a_b"));
}

TEST(CEmitterNamesTest, EscapedStringsAndComments) {
    EXPECT_EQ(CEmitter::State::EscapeString(QStringLiteral("a\\b\"c")), QStringLiteral("a\\\\b\\\"c"));
    // Line breaks (a lone CR too), other control characters and the second '?' of a pair.
    const std::pair<const char*, const char*> cases[] = {
        {"a\rb", "a\\015b"}, {"a\nb", "a\\012b"},  {"a\t1", "a\\0111"}, {"\x7f", "\\177"},
        {"??!", "?\\?!"},    {"???=", "?\\?\\?="}, {"a?b?", "a?b?"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CEmitter::State::EscapeString(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
    EXPECT_EQ(CEmitter::State::StringLiteral(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \\\"hi\\\"\""));
    EXPECT_EQ(CEmitter::State::EscapeComment(QStringLiteral("a*/b*/")), QStringLiteral("a*\\/b*\\/"));
}

TEST(CEmitterNamesTest, NamesThatSanitizeAlikeStayDistinctVariables) {
    const QString c = EmitSource("Dim a$\nDim a%\na$ = \"x\"\na% = 2\n");
    EXPECT_THAT(c, ContainsText(Lines({"static const char* a_;", "static long long a__1;"})));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    a_ = \"x\";\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    a__1 = 2;\n")));
}

TEST(CEmitterNamesTest, NamesOfCAndOfTheRuntimeAreNotTakenOver) {
    const QString c = EmitSource(R"(Sub main()
End Sub
Dim int
Dim NULL
Dim ZavikBasicRuntime_Cls
main
int = 1
)");
    EXPECT_THAT(c, ContainsText(QStringLiteral("static void main_1(void);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    main_1();\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("static double int_1;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("static double NULL_1;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("static double zb_ZavikBasicRuntime_Cls_1;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    int_1 = 1;\n")));
}

TEST(CEmitterNamesTest, NamesTheRuntimeHeaderDeclaresAreNotTakenOver) {
    const QString c =
        EmitSource("Const ZAVIK_BASIC_DEBUG_VALUE_STRING = 5\nDim ZAVIKBASIC_RUNTIME_H, ZavikBasicDebugValueType\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("static const double ZAVIK_BASIC_DEBUG_VALUE_STRING_1 = 5;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("static double ZAVIKBASIC_RUNTIME_H_1;\n")));
}

TEST(CEmitterNamesTest, NamesSpelledDifferentlyUseTheirDeclarationsSpelling) {
    const QString c = EmitSource(R"(Type Point
    Field X#
End Type
Sub Show(q As POINT)
    DebugPrint Str(q.x#)
End Sub
Dim p As point
p = New POINT
again:
SHOW p
Goto AGAIN
)");
    EXPECT_THAT(c, ContainsText(QStringLiteral("static void Show(Point* q);\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("static Point* p;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    p = (Point*)ZavikBasicRuntime_AllocateObject(sizeof(Point));\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("->X_)")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("\nagain:\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    goto again;\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    Show(p);\n")));
}

TEST(CEmitterNamesTest, AnEnumerationMacroKeepsItsNameAndOtherNamesYield) {
    const QString c = EmitSource("Enum Color\n    Red\nEnd Enum\nDim Color_Red\nColor_Red = Color.Red\n");
    EXPECT_THAT(c, ContainsText(QStringLiteral("#define Color_Red ((long long)0)\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    Color_Red_1 = Color_Red;\n")));
}

// ---- Routines ----

TEST(CEmitterRoutinesTest, ImplicitVariablesOfARoutineAreItsLocals) {
    const QString c = EmitSource(R"(Sub Count()
    total = total + 1
    Speed = 2
    DebugPrint Str(SPEED)
End Sub
Count
)");
    EXPECT_THAT(c, ContainsText(Lines({"static void Count(void)", "{", "    double Speed = 0.0;",
                                       "    double total = 0.0;", "    ZavikBasicRuntime_EnterFrame();",
                                       "    ZavikBasicRuntime_WatchDouble(\"Speed\", &Speed);",
                                       "    ZavikBasicRuntime_WatchDouble(\"total\", &total);"})));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    ZavikBasicRuntime_UnwatchVariables(2);\n")));
    EXPECT_THAT(c, LacksText(QStringLiteral("static double total;")));
}

TEST(CEmitterRoutinesTest, ResultIsALocalOfTheFunctionsType) {
    const QString c = EmitSource(R"(Function Name$(n%)
    Result = "n"
    Return Result + Str(n%)
End Function
DebugPrint Name$(1)
)");
    EXPECT_THAT(c, ContainsText(QStringLiteral("    const char* Result = \"\";\n")));
    EXPECT_THAT(c, ContainsText(QStringLiteral("    Result = \"n\";\n")));
    EXPECT_THAT(
        c, ContainsText(QStringLiteral(
               "    __zavik_basic_result_1 = ZavikBasicRuntime_Concat(Result, ZavikBasicRuntime_StrInteger(n_));\n")));
}

TEST(CEmitterRoutinesTest, AReturnBeforeAnArraySizedAtRunTimeStaysOutsideItsScope) {
    const QString c = EmitSource(R"(Sub Fill(n%)
    If n% < 1 Then
        Return
    End If
    Dim cells%(n%)
    cells%[0] = 1
End Sub
Fill 3
)");
    EXPECT_THAT(c, ContainsText(Lines({"    ZavikBasicRuntime_WatchInteger(\"n%\", &n_);", "    {",
                                       "        ZavikBasicRuntime_Statement(\"<editor>\", 2, 5);"})));
    EXPECT_THAT(c, ContainsText(QStringLiteral(
                       "        long long (*cells_)[__zavik_basic_len_cells_[0]] = __zavik_basic_storage_cells_;\n")));
    EXPECT_THAT(c, ContainsText(Lines({"    }", "__zavik_basic_exit_1:"})));
}

}  // namespace
