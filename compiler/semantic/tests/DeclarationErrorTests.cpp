// Every message of the declaration and scope checks, each with its location.

#include "AnalyzerTestSupport.h"

using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

const ErrorCase DeclarationErrors[] = {
    // Reserved names, as written, at the declaration.
    {"ReservedDim", "Dim KEY_ESC", "name 'KEY_ESC' is reserved", 1, 5},
    {"ReservedDimLowerCase", "Dim key_esc", "name 'key_esc' is reserved", 1, 5},
    {"ReservedConst", "Const x = 1, SCALE_LINEAR = 2", "name 'SCALE_LINEAR' is reserved", 1, 14},
    {"ReservedEnum", "Enum BLEND_ALPHA\nA\nEnd Enum", "name 'BLEND_ALPHA' is reserved", 1, 1},
    {"ReservedType", "Type ZavikBasicRuntime_Initialize\nEnd Type", "name 'ZavikBasicRuntime_Initialize' is reserved",
     1, 1},
    {"ReservedSub", "Sub zavikbasicruntime_finalize()\nEnd Sub", "name 'zavikbasicruntime_finalize' is reserved", 1, 1},
    {"ReservedFunction", "Function Blend_Additive()\nReturn 1\nEnd Function", "name 'Blend_Additive' is reserved", 1,
     1},
    {"ReservedParameter", "Sub S(a, KEY_A)\nEnd Sub", "name 'KEY_A' is reserved", 1, 10},
    {"ReservedForVariable", "For KEY_Q = 1 To 2\nNext", "name 'KEY_Q' is reserved", 1, 5},
    {"ReservedDimInBlock", "If 1 Then\n  Dim JOY_AXIS_LEFT_X\nEnd If", "name 'JOY_AXIS_LEFT_X' is reserved", 2, 7},

    // Enums.
    {"DuplicateEnum", "Enum E\nA\nEnd Enum\nEnum e\nB\nEnd Enum", "duplicate enum 'e'", 4, 1},
    {"DuplicateEnumMember", "Enum Color\n  Red\n  RED\nEnd Enum", "duplicate member 'RED' in enum 'Color'", 3, 3},
    {"EnumMemberFraction", "Enum E\nA\nB = 2.5\nEnd Enum", "enum member 'B' must have an integer literal value", 3, 1},
    {"EnumMemberNegative", "Enum E\nA\nB = -1\nEnd Enum", "enum member 'B' must have an integer literal value", 3, 1},
    {"EnumMemberParenthesized", "Enum E\nB = (3)\nEnd Enum", "enum member 'B' must have an integer literal value", 2,
     1},
    {"EnumMemberName", "Enum E\nB = X\nEnd Enum", "enum member 'B' must have an integer literal value", 2, 1},
    {"EnumMemberString", "Enum E\nB = \"1\"\nEnd Enum", "enum member 'B' must have an integer literal value", 2, 1},
    {"EnumMemberTooLarge", "Enum E\nB = 99999999999999999999.0\nEnd Enum",
     "enum member 'B' must have an integer literal value", 2, 1},

    // User types.
    {"TypeNamedLikeBuiltIn", "Type tiledmap\nField a\nEnd Type", "'tiledmap' is a built-in type", 1, 1},
    {"TypeNamedLikeLaterEnum", "Type Color\nField a\nEnd Type\nEnum color\nRed\nEnd Enum",
     "'Color' is already defined as an enum", 1, 1},
    {"DuplicateType", "Type P\nEnd Type\nType p\nEnd Type", "duplicate type 'p'", 3, 1},
    {"UnknownFieldType", "Type P\nField a As Foo\nEnd Type", "unknown type 'Foo'", 2, 12},
    {"FieldSuffixConflict", "Type P\nField s$ As Integer\nEnd Type",
     "identifier 's$' uses a type suffix that conflicts with 'As Integer'", 2, 7},
    {"DuplicateField", "Type P\nField x\nField y, X\nEnd Type", "duplicate field 'X' in type 'P'", 3, 10},
    {"FieldDimensionZero", "Type P\nField c(0)\nEnd Type",
     "field 'c' in type 'P' requires positive integer literal dimensions", 2, 7},
    {"FieldDimensionName", "Type P\nField c(n)\nEnd Type",
     "field 'c' in type 'P' requires positive integer literal dimensions", 2, 7},
    {"FieldDimensionNegative", "Type P\nField c(2, -1)\nEnd Type",
     "field 'c' in type 'P' requires positive integer literal dimensions", 2, 7},

    // Routines.
    {"DuplicateRoutine", "Sub S()\nEnd Sub\nFunction s()\nReturn 1\nEnd Function", "duplicate routine 's'", 3, 1},

    // Declared types and As clauses, reported when the statement is analysed.
    {"UnknownDimType", "Dim x As Foo", "unknown type 'Foo'", 1, 10},
    {"UnknownConstType", "Const c As Foo = 1", "unknown type 'Foo'", 1, 12},
    {"UnknownParameterType", "Sub S(p As Pointt)\nEnd Sub", "unknown type 'Pointt'", 1, 12},
    {"UnknownReturnType", "Function F() As Nothing\nReturn 1\nEnd Function", "unknown type 'Nothing'", 1, 17},
    {"UnknownTypeNearBuiltInName", "Dim m As TiledMapX", "unknown type 'TiledMapX'", 1, 10},
    {"DimSuffixAgainstEnum", "Enum Color\nRed\nEnd Enum\nDim n% As Color",
     "identifier 'n%' uses a type suffix that conflicts with 'As Color'", 4, 5},
    {"ConstSuffixConflict", "Const c# As Float = 1",
     "identifier 'c#' uses a type suffix that conflicts with 'As Float'", 1, 7},
    {"ParameterSuffixConflict", "Sub S(a$ As Integer)\nEnd Sub",
     "identifier 'a$' uses a type suffix that conflicts with 'As Integer'", 1, 7},
    {"ReturnSuffixConflict", "Function F$() As Integer\nReturn 1\nEnd Function",
     "identifier 'F$' uses a type suffix that conflicts with 'As Integer'", 1, 1},

    // Scopes.
    {"DuplicateDim", "Dim a\nDim A", "duplicate symbol 'A' in the same scope", 2, 5},
    {"DuplicateConstAndDim", "Const k = 1\nDim K", "duplicate symbol 'K' in the same scope", 2, 5},
    {"DuplicateParameter", "Sub S(a, A)\nEnd Sub", "duplicate symbol 'A' in the same scope", 1, 10},
    {"DimLikeParameter", "Sub S(a)\nDim a\nEnd Sub", "duplicate symbol 'a' in the same scope", 2, 5},
    {"DimLikeForVariable", "For i = 1 To 2\nDim I\nNext", "duplicate symbol 'I' in the same scope", 2, 5},
    {"DuplicateInBlock", "While 1\nDim a\nDim a\nWend", "duplicate symbol 'a' in the same scope", 3, 5},

    // Fields.
    {"NoSuchField", "Type P\nField x\nEnd Type\nDim p As P\np.y = 1", "type 'P' has no field 'y'", 5, 1},
    {"NoSuchBuiltInField", "Dim m As TiledMap\nx = m.Foo", "type 'TiledMap' has no field 'Foo'", 2, 5},
    {"NoSuchNestedField", "Dim m As TiledMap\nx = m.Layers[0].Tiles[1].Foo",
     "cannot access member 'Foo' on non-object value", 2, 5},
    {"NoSuchFieldOfFieldType", "Type A\nField b As B\nEnd Type\nType B\nField c\nEnd Type\nDim a As A\nx = a.b.d",
     "type 'B' has no field 'd'", 8, 5},

    // Passes run in order: the enums before the types, the types before the routines, all
    // of them before the statements.
    {"EnumsBeforeTypes", "Type T\nField a As Nope\nEnd Type\nEnum E\nA\nA\nEnd Enum",
     "duplicate member 'A' in enum 'E'", 6, 1},
    {"TypesBeforeRoutines", "Sub S()\nEnd Sub\nSub S()\nEnd Sub\nType T\nField a As Nope\nEnd Type",
     "unknown type 'Nope'", 6, 12},
    {"RoutinesBeforeStatements", "Dim x As Nope\nSub S()\nEnd Sub\nSub s()\nEnd Sub", "duplicate routine 's'", 4, 1},
};

// Empty fixture whose only role is to make each ErrorCase row a separate googletest case.
class DeclarationErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The whole row, message and position included, goes to ExpectError from the shared test support.
TEST_P(DeclarationErrorTest, ReportsMessageAtLocation) { ExpectError(GetParam()); }

// The generator turns each row's name into the test's suffix, such as
// Declarations/DeclarationErrorTest.ReportsMessageAtLocation/ReservedDim; googletest requires
// these names to be unique and made of letters, digits and underscores, so new rows must follow
// that.
INSTANTIATE_TEST_SUITE_P(Declarations, DeclarationErrorTest, ::testing::ValuesIn(DeclarationErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the error table: sources close to rejected ones that must be accepted without any
// error.
TEST(DeclarationTest, AcceptedDeclarations) {
    // Among these, "Dim a\nDim a$" shows that a bare name and its suffixed form are separate
    // symbols, an enum may have a member with its own name (E in Enum E), and &H10, 2.0 and the
    // largest 64-bit integer count as integer literal values, unlike 2.5 or 99999999999999999999.0
    // in the error table.
    const char* accepted[] = {
        // An As clause may name a type or enum declared further down, in any letter case.
        "Dim p As point\nType Point\nField x\nEnd Type",
        "Type Node\nField link As Node\nField items()\nField grid(3, 4) As Integer\nEnd Type",
        "Type P\nField s$ As String\nField t As String\nEnd Type",
        "Enum E\nA\nB = 5\nC = &H10\nD = 2.0\nE = 9223372036854775807\nEnd Enum",
        // Declarations come before implicit ones, and both before the checks.
        "x = 1\nDim x",
        "Dim a\nDim a$",
        "Dim m As TiledMap\nDim l As tiledlayer\nn = m.Layers[0].Tiles[3]",
        // Names of the catalogue that are not in the reserved list may be declared.
        "Dim MilliSecs_\nSub CreateParticleSystems()\nEnd Sub",
    };
    for (const char* source : accepted) ExpectAccepted(source);
}

// Pins the exact size of the reserved list and its first and last entries; reading end() - 1
// relies on NameSet keeping a fixed iteration order, so adding or removing a name means updating
// 142 and, at the ends, these two strings.
TEST(DeclarationTest, ReservedNamesHold142Names) {
    const NameSet& names = SemanticAnalyzer::ReservedNames();
    EXPECT_EQ(names.size(), 142u);
    EXPECT_EQ(*names.begin(), QStringLiteral("Cls"));
    EXPECT_EQ(*(names.end() - 1), QStringLiteral("ZavikBasicRuntime_Finalize"));
    // Lookups ignore letter case ("appdir$", "zavikbasicruntime_initialize") but not the type
    // suffix: "AppDir$" is present while bare "AppDir" is not. Streaming name into the expectation
    // labels the entry that failed.
    for (const char* name :
         {"AppDir$", "appdir$", "JoyAxis#", "Trim$", "KEY_ESC", "zavikbasicruntime_initialize", "Str"})
        EXPECT_TRUE(names.Contains(QString::fromLatin1(name))) << name;
    // KEY_A and Null are absent here, yet ReservedParameter rejects KEY_A: the definition check
    // consults more than this list, as the next test shows with Joy_Button_A. Both "Rnd" and
    // "Rnd!" lie outside the list.
    for (const char* name : {"AppDir", "MilliSecs", "Rnd", "Rnd!", "CreateParticleSystem", "KEY_A", "Null"})
        EXPECT_FALSE(names.Contains(QString::fromLatin1(name))) << name;
}

// Null passes ValidateDefinitionName, while the runtime constant Joy_Button_A, written in mixed
// case, throws. The exception text is "file:line:column: semantic error: message", built from the
// file name, line and column passed in.
TEST(DeclarationTest, ValidateDefinitionNameCoversRuntimeConstants) {
    EXPECT_NO_THROW(SemanticAnalyzer::ValidateDefinitionName(QStringLiteral("Null"), QStringLiteral("f"), 1, 1));
    try {
        SemanticAnalyzer::ValidateDefinitionName(QStringLiteral("Joy_Button_A"), QStringLiteral("f.zb"), 3, 9);
        // Reached only if nothing was thrown; FAIL ends the test at once.
        FAIL();
    } catch (const SemanticErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "f.zb:3:9: semantic error: name 'Joy_Button_A' is reserved");
    }
}

// EXPECT_THROW does not hand back the exception, so the call is repeated inside try to inspect the
// parameter name it reports.
TEST(DeclarationTest, BuildRejectsANullProgram) {
    EXPECT_THROW(SemanticAnalyzer::Build(nullptr), ZavikBasic::ArgumentNullException);
    try {
        SemanticAnalyzer::Build(nullptr);
    } catch (const ZavikBasic::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), QStringLiteral("program"));
    }
}

// An empty file name leaves nothing before the first colon, so the prefix still starts with
// ":2:7:" rather than being dropped.
TEST(DeclarationTest, ErrorMessageWithEmptyFileName) {
    const SemanticErrorException e(QString(), 2, 7, QStringLiteral("x"));
    EXPECT_EQ(std::string(e.what()), ":2:7: semantic error: x");
}

}  // namespace
