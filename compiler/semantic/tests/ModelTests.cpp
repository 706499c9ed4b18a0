// The symbols of the model: globals, routines with parameters and locals, types and enums,
// and the records' value equality.

#include "AnalyzerTestSupport.h"

#include <QStringList>

using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

using T = eSemanticType;
using K = eDeclaredSymbolKind;

// "name:Kind:Type[:TypeName][:rankN]@line:column" for each symbol, to compare lists at a glance.
QString Describe(const DeclaredSymbol& s) {
    // Same rendering as in the fixture tests but ending in line:column instead of the file, since
    // the sources here all carry "<editor>".
    QString text =
        s.Name + QLatin1Char(':') + DeclaredSymbolKindName(s.Kind) + QLatin1Char(':') + SemanticTypeName(s.Type);
    if (s.UserDefinedTypeName) text += QLatin1Char(':') + *s.UserDefinedTypeName;
    if (s.ArrayRank) text += QStringLiteral(":rank") + QString::number(s.ArrayRank);
    return text + QLatin1Char('@') + QString::number(s.LineNumber) + QLatin1Char(':') + QString::number(s.ColumnNumber);
}

// Joins the renderings with ", "; an empty list gives an empty string, which the tests use to
// assert that there are no locals.
QString Describe(const SymbolList<DeclaredSymbol>& list) {
    QStringList parts;
    for (const DeclaredSymbol& s : *list) parts.push_back(Describe(s));
    return parts.join(QStringLiteral(", "));
}

// Exact, case-sensitive match on the stored name, suffix included; a missing routine throws and
// fails the test.
const RoutineSymbol& RoutineNamed(const SemanticModel& model, const QString& name) {
    for (const RoutineSymbol& r : *model.Routines)
        if (r.Name == name) return r;
    throw std::runtime_error("no routine " + name.toStdString());
}

#define EXPECT_SYMBOLS(list, text) EXPECT_EQ(Describe(list).toStdString(), std::string(text))

TEST(ModelTest, GlobalSymbolsInDeclarationThenAssignmentOrder) {
    const SemanticModel model = Analyze("D = 2\nConst A = 1\nDim B%\nDim C(10)\nConst H = &H10\nE$ = \"e\"\nD = 3");
    EXPECT_SYMBOLS(model.GlobalSymbols,
                   "A:Constant:Double@2:7, B%:Variable:Integer@3:5, C:Variable:Unknown:rank1@4:5, "
                   "H:Constant:Integer@5:7, D:Variable:Unknown@1:1, E$:Variable:String@6:1");
    for (const DeclaredSymbol& s : *model.GlobalSymbols) EXPECT_EQ(s.FileName, QStringLiteral("<editor>"));
}

// A suffix decides a constant's type when present, so c% = 1.5 is Integer and k$ = 1 String;
// otherwise a literal, a New, a built-in call (Sqrt gives Double, LoadTiledMap TiledMap) or an As
// clause does. An arithmetic expression (g) and a runtime constant (j) leave it Unknown, and As p
// keeps the lower-case name as written.
TEST(ModelTest, ConstantTypes) {
    const SemanticModel model = Analyze(
        "Type P\nField x\nEnd Type\nEnum Color\nRed\nEnd Enum\n"
        "Const a = \"s\", b = True, c% = 1.5, d = New P, e = LoadTiledMap(\"m\"), f = Sqrt(2), g = 1 + 2\n"
        "Const h As Color = 1, i As p = Null, j = KEY_ESC, k$ = 1");
    EXPECT_SYMBOLS(model.GlobalSymbols,
                   "a:Constant:String@7:7, b:Constant:Boolean@7:16, c%:Constant:Integer@7:26, "
                   "d:Constant:UserDefined:P@7:36, e:Constant:UserDefined:TiledMap@7:47, f:Constant:Double@7:70, "
                   "g:Constant:Unknown@7:83, h:Constant:Enum:Color@8:7, i:Constant:UserDefined:p@8:23, "
                   "j:Constant:Unknown@8:38, k$:Constant:String@8:51");
}

// As clauses resolve type, enum and built-in names without regard to case but store them as
// written (point, COLOR). Rank is the number of dimensions, empty parentheses counting as one:
// list() is rank 1, cube(1, 2, 3) rank 3.
TEST(ModelTest, DimTypesAndRanks) {
    const SemanticModel model = Analyze(
        "Type Point\nField x\nEnd Type\nEnum Color\nRed\nEnd Enum\n"
        "Dim p As point, c As COLOR, n As integer, list() As Point, grid#(3, 4), plain, s$, cube(1, 2, 3) As String");
    EXPECT_SYMBOLS(model.GlobalSymbols,
                   "p:Variable:UserDefined:point@7:5, c:Variable:Enum:COLOR@7:17, n:Variable:Integer@7:29, "
                   "list:Variable:UserDefined:Point:rank1@7:43, grid#:Variable:Double:rank2@7:60, "
                   "plain:Variable:Unknown@7:73, s$:Variable:String@7:80, cube:Variable:String:rank3@7:84");
}

TEST(ModelTest, OnlyDirectTopLevelDeclarationsAreDeclaredGlobals) {
    // A Dim inside a top-level block is no global, but an assignment to its name is one.
    const SemanticModel model =
        Analyze("If 1 Then\n  Dim a$\n  a$ = \"x\"\nEnd If\nFor i = 1 To 3\nNext\nWhile 0\n  w = 1\nWend");
    // a$ takes the location of its assignment, 3:3, not of the Dim; the top-level For adds no i,
    // while the assignment in the While adds w at 8:3.
    EXPECT_SYMBOLS(model.GlobalSymbols, "a$:Variable:String@3:3, w:Variable:Unknown@8:3");
}

// Every kind of top-level block is walked, each branch included, so a to h all become globals. obj
// leads because it is declared; the field assignment obj.y, the For variable i and localOnly
// inside the Sub add none.
TEST(ModelTest, ImplicitGlobalsWalkEveryBlockButNoRoutine) {
    const SemanticModel model = Analyze(
        "If 1 Then\na = 1\nElseIf 2 Then\nb = 1\nElse\nc = 1\nEnd If\n"
        "Select a\nCase 1\nd = 1\nCase Else\ne = 1\nEnd Select\n"
        "Do\nf = 1\nLoop Until 1\nRepeat\ng = 1\nUntil 1\nFor i = 1 To 2\nh = 1\nNext\n"
        "Sub S()\nlocalOnly = 1\nEnd Sub\n"
        "Dim obj\nobj.y = 1\n");
    QStringList names;
    for (const DeclaredSymbol& s : *model.GlobalSymbols) names.push_back(s.Name);
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("obj,a,b,c,d,e,f,g,h"));
}

// count = 5 and COUNT% = 6 both find the declared count%, since lookup ignores case and a bare
// name finds the suffixed one. Sub S adds no global, and total is located at its first assignment,
// 6:1, with Total finding it.
TEST(ModelTest, NoGlobalForAssignmentsToDeclaredNamesOrRoutines) {
    const SemanticModel model = Analyze("Dim count%\ncount = 5\nCOUNT% = 6\nSub S()\nEnd Sub\ntotal = 1\nTotal = 2");
    EXPECT_SYMBOLS(model.GlobalSymbols, "count%:Variable:Integer@1:5, total:Variable:Unknown@6:1");
}

TEST(ModelTest, SuffixVariantsFollowTheAnalyzersLookup) {
    // count = 5 assigns count%, so no stray count appears; a suffixed name never finds the bare one.
    const SemanticModel model = Analyze("Dim count%\ncount = 5\nname$ = \"a\"\nname = \"b\"\nlevel = 1\nlevel# = 2");
    // name = "b" finds name$ and adds nothing, so only four globals appear.
    EXPECT_SYMBOLS(model.GlobalSymbols,
                   "count%:Variable:Integer@1:5, name$:Variable:String@3:1, level:Variable:Unknown@5:1, "
                   "level#:Variable:Double@6:1");

    // Inside a routine the same lookup reaches parameters and block locals: total finds total#, n
    // the parameter n%, t the t$ declared in the If, and score the global score% even though that
    // is assigned after the Sub. Only other becomes a new local.
    const SemanticModel routine = Analyze(
        "Sub S(n%)\n  Dim total#\n  total = 1\n  n = 2\n  If 1 Then\n    Dim t$\n    t = \"x\"\n  End If\n"
        "  score = 3\n  other = 4\nEnd Sub\nscore% = 0");
    EXPECT_SYMBOLS(RoutineNamed(routine, QStringLiteral("S")).Locals,
                   "total#:Variable:Double@2:7, t$:Variable:String@6:9, other:Variable:Unknown@10:3");
}

// Return types come from a suffix (F$ is String), an As clause (G, and K keeping "color" as
// written) or neither (H is Unknown), and a Sub is Void. d(,) has one comma and so rank 2; G's
// column is 3 because its header is indented by two spaces.
TEST(ModelTest, RoutineSymbols) {
    const SemanticModel model = Analyze(
        "Type Point\nField x\nEnd Type\nEnum Color\nRed\nEnd Enum\n"
        "Function F$(a, b As Integer, c() As point, d(,) As Color)\nReturn \"\"\nEnd Function\n"
        "  Function G() As Point\n  Return New Point\n  End Function\n"
        "Function H()\nReturn 1\nEnd Function\n"
        "Function K() As color\nReturn Color.Red\nEnd Function\n"
        "Sub S(p As Point)\nEnd Sub");
    ASSERT_EQ(model.Routines->size(), 5u);
    const RoutineSymbol& f = (*model.Routines)[0];
    EXPECT_EQ(f.Name, QStringLiteral("F$"));
    EXPECT_EQ(f.Kind, eRoutineKind::Function);
    EXPECT_EQ(f.ReturnType, T::String);
    EXPECT_FALSE(f.ReturnUserDefinedTypeName);
    EXPECT_EQ(f.LineNumber, 7);
    EXPECT_EQ(f.ColumnNumber, 1);
    EXPECT_SYMBOLS(f.Parameters,
                   "a:Parameter:Unknown@7:13, b:Parameter:Integer@7:16, c:Parameter:UserDefined:point:rank1@7:30, "
                   "d:Parameter:Enum:Color:rank2@7:44");
    EXPECT_TRUE(f.Locals->empty());

    const RoutineSymbol& g = (*model.Routines)[1];
    EXPECT_EQ(g.ReturnType, T::UserDefined);
    EXPECT_EQ(g.ReturnUserDefinedTypeName, QStringLiteral("Point"));
    EXPECT_EQ(g.ColumnNumber, 3);
    EXPECT_EQ((*model.Routines)[2].ReturnType, T::Unknown);
    EXPECT_EQ((*model.Routines)[3].ReturnType, T::Enum);
    EXPECT_EQ((*model.Routines)[3].ReturnUserDefinedTypeName, QStringLiteral("color"));
    const RoutineSymbol& s = (*model.Routines)[4];
    EXPECT_EQ(s.Kind, eRoutineKind::Sub);
    EXPECT_EQ(s.ReturnType, T::Void);
    EXPECT_FALSE(s.ReturnUserDefinedTypeName);
    EXPECT_SYMBOLS(s.Parameters, "p:Parameter:UserDefined:Point@19:7");
}

// The explicit locals list Dim i, both For loops over i and the Const in walk order, repeats of i
// included, since each For adds its own local. The implicit ones follow, each at its first
// assignment: y at 2:3 although that precedes the Dim, then z and w. a = a + 1 assigns the
// parameter and adds nothing.
TEST(ModelTest, LocalsExplicitInWalkOrderThenImplicit) {
    const SemanticModel model = Analyze(
        "Sub S(a)\n"
        "  y = 1\n"
        "  Dim i\n"
        "  For i = 1 To 2\n"
        "    Const k$ = \"k\"\n"
        "    y = 2\n"
        "    z = 3\n"
        "  Next\n"
        "  For i = 1 To 2\n"
        "  Next\n"
        "  a = a + 1\n"
        "  Select a\n"
        "  Case 1\n"
        "    Dim inCase%\n"
        "    w = 1\n"
        "  End Select\n"
        "End Sub");
    EXPECT_SYMBOLS(
        RoutineNamed(model, QStringLiteral("S")).Locals,
        "i:Variable:Unknown@3:7, i:Variable:Unknown@4:7, k$:Constant:String@5:11, i:Variable:Unknown@9:7, "
        "inCase%:Variable:Integer@14:9, y:Variable:Unknown@2:3, z:Variable:Unknown@7:5, w:Variable:Unknown@15:5");
}

// A top-level For declares no global, while inside a routine it adds a local typed by its suffix.
TEST(ModelTest, TopLevelForAddsNoGlobalButRoutineForAddsALocal) {
    const SemanticModel model = Analyze("For i = 1 To 3\nNext\nSub S()\nFor j% = 1 To 3\nNext\nEnd Sub");
    EXPECT_TRUE(model.GlobalSymbols->empty());
    EXPECT_SYMBOLS(RoutineNamed(model, QStringLiteral("S")).Locals, "j%:Variable:Integer@4:5");
}

// F has As Integer, so Result is its result variable and adds no local. H$ has its String return
// from the suffix alone, and there result$ is recorded as an ordinary local.
TEST(ModelTest, ResultVariableIsNoLocal) {
    const SemanticModel model = Analyze(
        "Function F() As Integer\nResult = 5\nReturn Result\nEnd Function\n"
        "Function G()\nResult = 1\nReturn Result\nEnd Function\n"
        "Function H$()\nresult$ = \"a\"\nReturn result$\nEnd Function\n"
        "Result = 0");
    EXPECT_SYMBOLS(RoutineNamed(model, QStringLiteral("F")).Locals, "");
    // Without a return type there is no result variable: the assignment declares an ordinary one,
    // except that a global of that name is found first.
    EXPECT_SYMBOLS(RoutineNamed(model, QStringLiteral("G")).Locals, "");
    EXPECT_SYMBOLS(RoutineNamed(model, QStringLiteral("H$")).Locals, "result$:Variable:String@10:1");
    EXPECT_SYMBOLS(model.GlobalSymbols, "Result:Variable:Unknown@13:1");

    // With no global Result, the same body of G declares Result as a local at its assignment.
    const SemanticModel noGlobal = Analyze("Function G()\nResult = 1\nReturn Result\nEnd Function");
    EXPECT_SYMBOLS(RoutineNamed(noGlobal, QStringLiteral("G")).Locals, "Result:Variable:Unknown@2:1");
}

// The assignment inside the If, at 3:5, locates the local; y = 2 and Y = 3 then find it, so only
// one y appears.
TEST(ModelTest, FirstAssignmentLocatesAnImplicitLocal) {
    const SemanticModel model = Analyze("Sub S()\n  If 1 Then\n    y = 1\n  End If\n  y = 2\n  Y = 3\nEnd Sub");
    EXPECT_SYMBOLS(RoutineNamed(model, QStringLiteral("S")).Locals, "y:Variable:Unknown@3:5");
}

// score = 0 at top level comes after the Sub, yet S finds it: implicit globals are gathered before
// routine locals, so S gets no local.
TEST(ModelTest, ImplicitGlobalsAreFoundFromRoutines) {
    const SemanticModel model = Analyze("Sub S()\nscore = score + 1\nEnd Sub\nscore = 0");
    EXPECT_SYMBOLS(model.GlobalSymbols, "score:Variable:Unknown@4:1");
    EXPECT_SYMBOLS(RoutineNamed(model, QStringLiteral("S")).Locals, "");
}

TEST(ModelTest, RoutineNamesAreNoGlobalNames) {
    // A parameter or local may bear a routine's name as long as no expression uses it.
    const SemanticModel model = Analyze("Sub S(t)\nDim u\nEnd Sub\nSub T()\nEnd Sub\nSub U()\nEnd Sub");
    EXPECT_SYMBOLS(RoutineNamed(model, QStringLiteral("S")).Parameters, "t:Parameter:Unknown@1:7");
    EXPECT_SYMBOLS(RoutineNamed(model, QStringLiteral("S")).Locals, "u:Variable:Unknown@2:5");
}

// A parameter, local constant, local variable or For variable may not share a name, ignoring case,
// with a declared or implicit global, even one made inside a block. The last four rows fix the
// report order: parameters before locals, routines in source order, the enum clash at 7:5 before
// any masking, and an undefined variable in the statement pass before the mask of a. Column 8 in
// the first row is where color starts in "Dim x, color".
const ErrorCase ModelErrors[] = {
    {"GlobalNamedLikeEnum", "Enum Color\nRed\nEnd Enum\nDim x, color", "'color' is already defined as an enum", 4, 8},
    {"GlobalConstantNamedLikeEnum", "Const Color = 1\nEnum Color\nRed\nEnd Enum",
     "'Color' is already defined as an enum", 1, 7},
    {"ParameterMasksDeclaredGlobal", "Sub S(x)\nEnd Sub\nDim X", "parameter 'x' masks a global variable or routine", 1,
     7},
    {"ParameterMasksImplicitGlobal", "Sub S(a, x)\nEnd Sub\nIf 1 Then\nx = 1\nEnd If",
     "parameter 'x' masks a global variable or routine", 1, 10},
    {"LocalConstantMasksGlobal", "Dim g\nSub S()\nIf 1 Then\nConst g = 1\nEnd If\nEnd Sub",
     "local constant 'g' masks a global variable or routine", 4, 7},
    {"LocalVariableMasksImplicitGlobal", "n = 0\nSub S()\nDim n\nEnd Sub",
     "local variable 'n' masks a global variable or routine", 3, 5},
    {"ForVariableMasksGlobal", "Dim i\nSub S()\nFor i = 1 To 2\nNext\nEnd Sub",
     "for loop variable 'i' masks a global variable or routine", 3, 5},
    {"ParametersBeforeLocals", "Dim a, b\nSub S(a)\nDim b\nEnd Sub", "parameter 'a' masks a global variable or routine",
     2, 7},
    {"RoutinesInSourceOrder", "Dim a\nSub S()\nDim a\nEnd Sub\nSub T(a)\nEnd Sub",
     "local variable 'a' masks a global variable or routine", 3, 5},
    {"EnumClashBeforeMasking", "Dim a\nSub S(a)\nEnd Sub\nEnum E\nX\nEnd Enum\nDim e",
     "'e' is already defined as an enum", 7, 5},
    {"StatementPassFirst", "Dim a\nSub S(a)\nx = y\nEnd Sub", "undefined variable 'y'", 3, 5},
};

class ModelErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ModelErrorTest, ReportsMessageAtLocation) { ExpectError(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Model, ModelErrorTest, ::testing::ValuesIn(ModelErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// User types come in source order, then the five built-ins marked *. A field may name a type
// declared later (single As A). items() is runtime managed with rank 1 and a recorded dimension of
// 0, while grid(3, 4) keeps its literal sizes and is not runtime managed.
TEST(ModelTest, TypesAreUserTypesThenBuiltIns) {
    const SemanticModel model = Analyze(
        "Type B\nField items()\nField grid(3, 4) As Integer\nField single As A\nField s$\nEnd Type\n"
        "Type A\nEnd Type");
    QStringList names;
    for (const TypeSymbol& t : *model.Types) names.push_back(t.Name + (t.IsBuiltIn ? QStringLiteral("*") : QString()));
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("B,A,TiledProperty*,TiledObject*,TiledLayer*,TiledTileset*,TiledMap*"));

    const TypeSymbol& b = (*model.Types)[0];
    EXPECT_EQ(b.LineNumber, 1);
    EXPECT_EQ(b.ColumnNumber, 1);
    EXPECT_EQ(b.FileName, QStringLiteral("<editor>"));
    ASSERT_EQ(b.Fields->size(), 4u);
    const FieldSymbol& items = (*b.Fields)[0];
    EXPECT_EQ(items.ArrayRank, 1);
    EXPECT_EQ(*items.ArrayDimensions, std::vector<std::int64_t>{0});
    EXPECT_TRUE(items.IsRuntimeManagedArray);
    EXPECT_EQ(items.Type, T::Unknown);
    EXPECT_EQ(items.LineNumber, 2);
    EXPECT_EQ(items.ColumnNumber, 7);
    const FieldSymbol& grid = (*b.Fields)[1];
    EXPECT_EQ(grid.ArrayRank, 2);
    EXPECT_EQ(*grid.ArrayDimensions, (std::vector<std::int64_t>{3, 4}));
    EXPECT_FALSE(grid.IsRuntimeManagedArray);
    EXPECT_EQ(grid.Type, T::Integer);
    const FieldSymbol& single = (*b.Fields)[2];
    EXPECT_EQ(single.ArrayRank, 0);
    EXPECT_TRUE(single.ArrayDimensions->empty());
    EXPECT_EQ(single.Type, T::UserDefined);
    EXPECT_EQ(single.UserDefinedTypeName, QStringLiteral("A"));
    EXPECT_EQ((*b.Fields)[3].Type, T::String);
}

TEST(ModelTest, BuiltInTypes) {
    const SemanticModel model = Analyze("");
    ASSERT_EQ(model.Types->size(), 5u);
    const TypeSymbol& map = (*model.Types)[4];
    EXPECT_EQ(map.Name, QStringLiteral("TiledMap"));
    EXPECT_TRUE(map.IsBuiltIn);
    EXPECT_EQ(map.FileName, QString());
    EXPECT_EQ(map.LineNumber, 0);
    QStringList fields;
    for (const FieldSymbol& f : *map.Fields) {
        QString text = f.Name + QLatin1Char(':') + SemanticTypeName(f.Type);
        if (f.UserDefinedTypeName) text += QLatin1Char(':') + *f.UserDefinedTypeName;
        if (f.IsRuntimeManagedArray) text += QStringLiteral("[]");
        fields.push_back(text);
        EXPECT_EQ(f.LineNumber, 0);
        EXPECT_EQ(f.ArrayRank, f.IsRuntimeManagedArray ? 1 : 0);
        EXPECT_EQ(f.ArrayDimensions->size(), f.IsRuntimeManagedArray ? 1u : 0u);
    }
    EXPECT_EQ(
        fields.join(QStringLiteral(", ")),
        QStringLiteral("Width:Integer, Height:Integer, TileWidth:Integer, TileHeight:Integer, Type:String, "
                       "Orientation:String, Infinite:Boolean, Layers:UserDefined:TiledLayer[], LayerCount:Integer, "
                       "Tilesets:UserDefined:TiledTileset[], TilesetCount:Integer, "
                       "Properties:UserDefined:TiledProperty[], PropertyCount:Integer"));
    const TypeSymbol& layer = (*model.Types)[2];
    EXPECT_EQ(layer.Name, QStringLiteral("TiledLayer"));
    const FieldSymbol& tiles = (*layer.Fields)[4];
    EXPECT_EQ(tiles.Name, QStringLiteral("Tiles"));
    EXPECT_EQ(tiles.Type, T::Integer);
    EXPECT_FALSE(tiles.UserDefinedTypeName);
    EXPECT_TRUE(tiles.IsRuntimeManagedArray);
    // Indexes 0, 1 and 3 are TiledProperty, TiledObject and TiledTileset, with 3, 10 and 8 fields.
    EXPECT_EQ((*model.Types)[0].Fields->size(), 3u);
    EXPECT_EQ((*model.Types)[1].Fields->size(), 10u);
    EXPECT_EQ((*model.Types)[3].Fields->size(), 8u);
}

// A member without a value takes the previous value plus one, starting at 0: A=0, B=5, C=6, and D
// = 1 may repeat an earlier value. &H10 gives 16 and 2.0 gives 2, so Z is 3; an empty enum has no
// members.
TEST(ModelTest, EnumMemberValues) {
    const SemanticModel model = Analyze(
        "Enum E\nA\nB = 5\nC\nD = 1\nEnd Enum\nEnum F\nX = &H10\nY = 2.0\nZ\nEnd Enum\nEnum G\nEnd Enum\n"
        "Enum H\nBig = 9223372036854775807\nAfter\nEnd Enum");
    ASSERT_EQ(model.Enums->size(), 4u);
    auto values = [&](int i) {
        QStringList parts;
        for (const EnumMemberSymbol& m : *(*model.Enums)[i].Members)
            parts.push_back(m.Name + QLatin1Char('=') + QString::number(m.Value));
        return parts.join(QLatin1Char(','));
    };
    EXPECT_EQ(values(0), QStringLiteral("A=0,B=5,C=6,D=1"));
    EXPECT_EQ(values(1), QStringLiteral("X=16,Y=2,Z=3"));
    EXPECT_EQ(values(2), QString());
    // The decimal literal 9223372036854775807 is the floating-point 2^63, which saturates.
    EXPECT_EQ(values(3), QStringLiteral("Big=9223372036854775807,After=-9223372036854775808"));
    const EnumSymbol& f = (*model.Enums)[1];
    EXPECT_EQ(f.Name, QStringLiteral("F"));
    EXPECT_EQ(f.LineNumber, 7);
    EXPECT_EQ(f.ColumnNumber, 1);
}

// The model holds the very ProgramPtr it was built from, and names keep the case they were written
// in: the type PoInt and the As clause's POINT.
TEST(ModelTest, ModelKeepsTheProgramAndNamesAsWritten) {
    const ProgramPtr program = ParseSource(QStringLiteral("Type PoInt\nField X\nEnd Type\nDim p As POINT"));
    const SemanticModel model = SemanticAnalyzer::Build(program);
    EXPECT_EQ(model.Program, program);
    EXPECT_EQ((*model.Types)[0].Name, QStringLiteral("PoInt"));
    EXPECT_EQ((*model.GlobalSymbols)[0].UserDefinedTypeName, QStringLiteral("POINT"));
}

// DeclaredSymbol fields are, in order, name, kind, type, file name, line, column, optional type
// name and rank. Equality compares each of them, the name with case ("x" differs from "X"), and
// equal records hash alike; an empty optional prints as nothing after "UserDefinedTypeName = ".
TEST(ModelTest, RecordEquality) {
    const DeclaredSymbol made{QStringLiteral("x"), K::Variable, T::Unknown, QString(), 0, 0, std::nullopt, 0};
    const DeclaredSymbol declared{
        QStringLiteral("x"), K::Variable, T::Unknown, QStringLiteral("a.zb"), 1, 1, std::nullopt, 0};
    EXPECT_NE(made, declared);
    EXPECT_EQ(declared, (DeclaredSymbol{QStringLiteral("x"), K::Variable, T::Unknown, QStringLiteral("a.zb"), 1, 1,
                                        std::nullopt, 0}));
    EXPECT_NE(declared, (DeclaredSymbol{QStringLiteral("X"), K::Variable, T::Unknown, QStringLiteral("a.zb"), 1, 1,
                                        std::nullopt, 0}));
    EXPECT_EQ(declared.Hash(), (DeclaredSymbol{QStringLiteral("x"), K::Variable, T::Unknown, QStringLiteral("a.zb"), 1,
                                               1, std::nullopt, 0})
                                   .Hash());

    auto list = std::make_shared<const std::vector<DeclaredSymbol>>(std::vector<DeclaredSymbol>{declared});
    auto sameContent = std::make_shared<const std::vector<DeclaredSymbol>>(*list);
    // RoutineSymbol compares its symbol lists by pointer: once b holds a vector of equal content
    // in a different allocation, it no longer equals a.
    const RoutineSymbol a{QStringLiteral("R"), eRoutineKind::Sub, T::Void, list, list, QStringLiteral("a.zb"), 1, 1,
                          std::nullopt};
    RoutineSymbol b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Hash(), b.Hash());
    b.Parameters = sameContent;
    EXPECT_NE(a, b);

    // 4294967297 is 2^32 + 1, so the two values differ only above the low 32 bits and the
    // comparison must see all 64.
    EXPECT_NE((EnumMemberSymbol{QStringLiteral("A"), 1}), (EnumMemberSymbol{QStringLiteral("A"), 4294967297}));
    EXPECT_EQ((EnumMemberSymbol{QStringLiteral("A"), 1}).ToString(),
              QStringLiteral("EnumMemberSymbol { Name = A, Value = 1 }"));
    EXPECT_EQ(
        declared.ToString(),
        QStringLiteral("DeclaredSymbol { Name = x, Kind = Variable, Type = Unknown, FileName = a.zb, LineNumber = 1, "
                       "ColumnNumber = 1, UserDefinedTypeName = , ArrayRank = 0 }"));
}

// A copy shares every list and so compares and hashes equal; swapping in a GlobalSymbols vector of
// equal content breaks that equality.
TEST(ModelTest, ModelEqualityComparesTheProgramByValueAndListsByIdentity) {
    const SemanticModel model = Analyze("Dim x");
    SemanticModel copy = model;
    EXPECT_EQ(model, copy);
    EXPECT_EQ(model.Hash(), copy.Hash());
    copy.GlobalSymbols = std::make_shared<const std::vector<DeclaredSymbol>>(*model.GlobalSymbols);
    EXPECT_NE(model, copy);
    // Two analyses of one tree make new lists, so their models differ.
    EXPECT_NE(SemanticAnalyzer::Build(model.Program), model);
    // Built-in types are shared between analyses.
    EXPECT_EQ((*SemanticAnalyzer::Build(model.Program).Types)[0], (*model.Types)[0]);
}

}  // namespace
