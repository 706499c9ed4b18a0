// The records and locations that the statement parser builds.

#include "ParseTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ZavikBasic::Compiler {
namespace {

using namespace Testing;

TEST(ParserStatements, EmptyProgram) {
    // An empty line vector and text of only a comment and a blank line both give a program with no
    // statements.
    EXPECT_TRUE(Statements(Parser::Parse(std::vector<SourceLine>{})).empty());
    EXPECT_TRUE(Statements(ParseText("' only a comment\n\n")).empty());
}

TEST(ParserStatements, DimDeclarators) {
    // Three declarators. The As clause belongs to c alone, so a has no type clause.
    const auto dim = Only<DimStatementSyntax>(ParseText("Dim a, b(), c(10, 20) As Integer"));
    const auto& vars = *dim->Variables();
    ASSERT_EQ(vars.size(), 3u);
    EXPECT_EQ(vars[0]->Name(), QStringLiteral("a"));
    EXPECT_TRUE(vars[0]->Dimensions()->empty());
    EXPECT_FALSE(vars[0]->IsExplicitArray());
    EXPECT_TRUE(vars[1]->Dimensions()->empty());
    // "b()" with empty parentheses marks an explicit array without dimensions. "c(10, 20)" has
    // dimensions yet IsExplicitArray stays false, so the flag covers only the empty-parentheses
    // form.
    EXPECT_TRUE(vars[1]->IsExplicitArray());
    EXPECT_EQ(ShapeList(vars[2]->Dimensions()), "10, 20");
    EXPECT_FALSE(vars[2]->IsExplicitArray());
    ASSERT_TRUE(vars[2]->TypeClause());
    EXPECT_EQ(vars[2]->TypeClause()->Name(), QStringLiteral("Integer"));
    // Columns in "Dim a, b(), c(10, 20) As Integer": c is the 13th character and Integer starts at
    // the 26th.
    EXPECT_EQ(vars[2]->TypeClause()->ColumnNumber(), 26);  // the type name, not As
    EXPECT_EQ(vars[2]->ColumnNumber(), 13);
    EXPECT_FALSE(vars[0]->TypeClause());
}

TEST(ParserStatements, ParameterArrayRanks) {
    // Rank is the number of commas inside the parentheses plus one, and zero without parentheses:
    // p 0, q() 1, r(,) 2, s(,,) 3. As Float attaches only to s, which begins at column 21.
    const auto sub = Only<SubDeclarationStatementSyntax>(ParseText("Sub S(p, q(), r(,), s(,,) As Float)\nEnd Sub"));
    const auto& parameters = *sub->Parameters();
    ASSERT_EQ(parameters.size(), 4u);
    std::vector<std::int32_t> ranks;
    for (const auto& p : parameters) ranks.push_back(p->ArrayRank());
    EXPECT_EQ(ranks, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(parameters[3]->Name(), QStringLiteral("s"));
    EXPECT_EQ(parameters[3]->ColumnNumber(), 21);
    EXPECT_EQ(parameters[3]->TypeClause()->Name(), QStringLiteral("Float"));
    // "Sub S()" gives an empty parameter list rather than a null one.
    EXPECT_TRUE(Only<SubDeclarationStatementSyntax>(ParseText("Sub S()\nEnd Sub"))->Parameters()->empty());
}

// Expected placement and kind of the Do condition, plus the condition's Shape; "null" is the shape
// when no condition exists.
struct DoCase {
    const char* source;
    eDoLoopConditionPlacement placement;
    eDoLoopConditionKind kind;
    const char* condition;
};

void PrintTo(const DoCase& c, std::ostream* os) { *os << c.source; }

class ParserDoLoops : public testing::TestWithParam<DoCase> {};

TEST_P(ParserDoLoops, PlacementAndKind) {
    const auto loop = Only<DoLoopStatementSyntax>(ParseText(GetParam().source));
    EXPECT_EQ(loop->ConditionPlacement(), GetParam().placement);
    EXPECT_EQ(loop->ConditionKind(), GetParam().kind);
    EXPECT_EQ(Shape(loop->Condition()), GetParam().condition);
    // Each case writes exactly one body line, x = 1, so the body count is 1 whatever form the
    // condition takes.
    EXPECT_EQ(Statements(loop->Body()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    AllCombinations, ParserDoLoops,
    testing::Values(
        DoCase{"Do\n  x = 1\nLoop", eDoLoopConditionPlacement::None, eDoLoopConditionKind::None, "null"},
        DoCase{"Do While a\n  x = 1\nLoop", eDoLoopConditionPlacement::Top, eDoLoopConditionKind::While, "a"},
        DoCase{"Do Until a\n  x = 1\nLoop", eDoLoopConditionPlacement::Top, eDoLoopConditionKind::Until, "a"},
        DoCase{"Do\n  x = 1\nLoop While a > 1", eDoLoopConditionPlacement::Bottom, eDoLoopConditionKind::While,
               "Greater(a, 1)"},
        DoCase{"Do\n  x = 1\nLoop Until a", eDoLoopConditionPlacement::Bottom, eDoLoopConditionKind::Until, "a"}));

TEST(ParserStatements, IndentedCallStatementLocations) {
    const auto statement = Only<ExpressionStatementSyntax>(ParseText("    Foo 1, 2"));
    // An expression statement reports column 1 even when indented, while the invocation and the
    // called name report the name's column, 5.
    EXPECT_EQ(statement->ColumnNumber(), 1);
    const auto* call = statement->Expression()->As<InvocationExpressionSyntax>();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->ColumnNumber(), 5);
    EXPECT_EQ(call->Target()->ColumnNumber(), 5);
    EXPECT_EQ(Shape(statement->Expression()), "Call(Foo; 1, 2)");
}

struct CallCase {
    const char* source;
    const char* shape;
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.source; }

class ParserCallStatements : public testing::TestWithParam<CallCase> {};

TEST_P(ParserCallStatements, Shape) {
    EXPECT_EQ(Shape(Only<ExpressionStatementSyntax>(ParseText(GetParam().source))->Expression()), GetParam().shape);
}

// "Foo (1)" with a space still gives argument 1 with no Paren node, yet "(2)" as a later
// DebugPrint argument keeps Paren(2). "=" inside call parentheses is the comparison Equal. "Foo
// -1" passes Negate(1) instead of subtracting. Cls and Sqrt become SysCall nodes, while user names
// and New give Call.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParserCallStatements,
    testing::Values(
        CallCase{"Foo", "Call(Foo; )"}, CallCase{"Foo()", "Call(Foo; )"}, CallCase{"Foo (1)", "Call(Foo; 1)"},
        CallCase{"Foo(a = b)", "Call(Foo; Equal(a, b))"}, CallCase{"Foo -1", "Call(Foo; Negate(1))"},
        CallCase{"Foo(1).x(2)", "Call(Member(Call(Foo; 1).x); 2)"},
        // The list ends at the first token that is not a comma; a trailing comma ends it too.
        CallCase{"Foo 1,", "Call(Foo; 1)"}, CallCase{"Cls", "SysCall(Cls; )"},
        CallCase{"SetDrawColor 1, 2, 3", "SysCall(SetDrawColor; 1, 2, 3)"}, CallCase{"Sqrt(4)", "SysCall(Sqrt; 4)"},
        CallCase{"DebugPrint -1, (2)", "SysCall(DebugPrint; Negate(1), Paren(2))"},
        CallCase{"New T()", "Call(New(T); )"}, CallCase{"(Foo)(1)", "Call(Paren(Foo); 1)"},
        CallCase{"f(1)(2)", "Call(Call(f; 1); 2)"},
        // A bare base name of a suffixed system function is an identifier.
        CallCase{"Rnd", "Call(Rnd; )"}, CallCase{"Trim s", "Call(Trim; s)"}, CallCase{"EndIf", "Call(EndIf; )"}));

TEST(ParserStatements, SystemFunctionStatementLocation) {
    const auto statement = Only<ExpressionStatementSyntax>(ParseText("  SetDrawColor 1, 2, 3"));
    EXPECT_EQ(statement->ColumnNumber(), 1);
    // System-function statements follow the same rule: statement at column 1, SysCall at column 3
    // after two spaces.
    EXPECT_EQ(statement->Expression()->ColumnNumber(), 3);
}

TEST(ParserStatements, AssignmentTargets) {
    const auto a = Only<AssignmentStatementSyntax>(ParseText("  p.pos\\x[i, j].y = 1"));
    // Both "." and the backslash build Member nodes, and the index takes two subscripts. Unlike
    // expression statements, the assignment and its target both report the target's first
    // character, column 3.
    EXPECT_EQ(Shape(a->Target()), "Member(Index(Member(Member(p.pos).x); i, j).y)");
    EXPECT_EQ(a->ColumnNumber(), 3);
    EXPECT_EQ(a->Target()->ColumnNumber(), 3);
    // A label is a name and a colon; with "=" anywhere at depth zero it is an assignment.
    EXPECT_EQ(Only<LabelStatementSyntax>(ParseText("  again:"))->Name(), QStringLiteral("again"));
    EXPECT_EQ(Only<LabelStatementSyntax>(ParseText("  again:"))->ColumnNumber(), 3);
    // The comma inside f(1) does not split the index list: the index has two subscripts, Call(f;
    // 1) and 2.
    EXPECT_EQ(Shape(Only<AssignmentStatementSyntax>(ParseText("a[f(1), 2] = 3"))->Target()), "Index(a; Call(f; 1), 2)");
}

TEST(ParserStatements, BinaryAndParenthesizedColumns) {
    const auto a = Only<AssignmentStatementSyntax>(ParseText("x = a + b"));
    // A binary expression takes its operator's column: "+" at 7, while the left operand a sits at
    // 5.
    EXPECT_EQ(a->Value()->ColumnNumber(), 7);
    EXPECT_EQ(a->Value()->As<BinaryExpressionSyntax>()->Left()->ColumnNumber(), 5);
    EXPECT_EQ(AssignedValue(QStringLiteral("(a + b)"))->ColumnNumber(), 8);
}

TEST(ParserStatements, LiteralValueKinds) {
    const auto hex = AssignedValue(QStringLiteral("&H10"));
    const auto dec = AssignedValue(QStringLiteral("16"));
    // Hex literals are stored as qint64 and decimal ones as double, even without a written point.
    EXPECT_EQ(hex->As<LiteralExpressionSyntax>()->Value(), LiteralValue(qint64(16)));
    EXPECT_EQ(dec->As<LiteralExpressionSyntax>()->Value(), LiteralValue(16.0));
    EXPECT_NE(*hex, *dec);  // same place, different value types
    EXPECT_EQ(AssignedValue(QStringLiteral("False"))->As<LiteralExpressionSyntax>()->Value(), LiteralValue(false));
    // A doubled quote inside a string literal stands for one quote character.
    EXPECT_EQ(AssignedValue(QStringLiteral("\"a\"\"b\""))->As<LiteralExpressionSyntax>()->Value(),
              LiteralValue(QStringLiteral("a\"b")));
}

TEST(ParserStatements, ADecimalLiteralRemembersAWrittenPoint) {
    // HasDecimalPoint records the written point: 16.0, "16." and .5 keep it, while 16 and &H10 do
    // not, although 16 and 16.0 hold the same double.
    for (const char* text : {"16.0", "16.", ".5"})
        EXPECT_TRUE(AssignedValue(QString::fromLatin1(text))->As<LiteralExpressionSyntax>()->HasDecimalPoint()) << text;
    EXPECT_FALSE(AssignedValue(QStringLiteral("16"))->As<LiteralExpressionSyntax>()->HasDecimalPoint());
    EXPECT_FALSE(AssignedValue(QStringLiteral("&H10"))->As<LiteralExpressionSyntax>()->HasDecimalPoint());
}

TEST(ParserStatements, OptionalPartsAreNull) {
    // Absent single parts are null pointers. Absent lists, such as the ElseIf clauses or an empty
    // Then block, are empty containers instead.
    EXPECT_FALSE(Only<ReturnStatementSyntax>(ParseText("Return"))->Expression());
    EXPECT_EQ(Shape(Only<ReturnStatementSyntax>(ParseText("Return a"))->Expression()), "a");
    const auto ifStatement = Only<IfStatementSyntax>(ParseText("If a Then\nEnd If"));
    EXPECT_FALSE(ifStatement->ElseBlock());
    EXPECT_TRUE(ifStatement->ElseIfClauses()->empty());
    EXPECT_TRUE(Statements(ifStatement->ThenBlock()).empty());
    EXPECT_FALSE(Only<SelectStatementSyntax>(ParseText("Select a\nCase 1\nEnd Select"))->DefaultCase());
    EXPECT_FALSE(Only<ForStatementSyntax>(ParseText("For i = 1 To 2\nNext"))->StepValue());
    EXPECT_FALSE(Only<FunctionDeclarationStatementSyntax>(ParseText("Function F()\nEnd Function"))->ReturnType());
}

TEST(ParserStatements, IfClauses) {
    // ElseIf lines may be indented like body lines and still close the preceding block. The second
    // ElseIf is followed directly by Else, so its body is empty.
    const auto program =
        ParseText("If a Then\n  x = 1\n  ElseIf b Then\n  x = 2\nElseIf c Then\nElse\n  x = 3\n  x = 4\nEnd If");
    const auto ifStatement = Only<IfStatementSyntax>(program);
    EXPECT_EQ(Shape(ifStatement->Condition()), "a");
    EXPECT_EQ(Statements(ifStatement->ThenBlock()).size(), 1u);
    const auto& clauses = *ifStatement->ElseIfClauses();
    ASSERT_EQ(clauses.size(), 2u);
    EXPECT_EQ(clauses[0]->LineNumber(), 3);
    EXPECT_EQ(clauses[0]->ColumnNumber(), 3);
    EXPECT_EQ(Shape(clauses[0]->Condition()), "b");
    EXPECT_EQ(Statements(clauses[0]->Body()).size(), 1u);
    EXPECT_TRUE(Statements(clauses[1]->Body()).empty());
    ASSERT_TRUE(ifStatement->ElseBlock());
    EXPECT_EQ(Statements(ifStatement->ElseBlock()).size(), 2u);
    EXPECT_EQ(ifStatement->LineNumber(), 1);
    // End If followed by a comment is fine.
    EXPECT_NO_THROW(ParseText("If a Then\nEnd If ' done"));
}

TEST(ParserStatements, SelectClauses) {
    // Case Else goes to DefaultCase, not into Cases, so Cases holds only the two explicit clauses.
    const auto select = Only<SelectStatementSyntax>(
        ParseText("Select x + 1\n  Case 1, 3 To 5\n    y = 1\n  Case \"a\"\nCase Else\n  y = 2\nEnd Select"));
    EXPECT_EQ(Shape(select->Expression()), "Add(x, 1)");
    const auto& cases = *select->Cases();
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0]->ColumnNumber(), 3);
    const auto& items = *cases[0]->Items();
    ASSERT_EQ(items.size(), 2u);
    const auto* value = items[0]->As<CaseValueSyntax>();
    const auto* range = items[1]->As<CaseRangeSyntax>();
    ASSERT_TRUE(value && range);
    EXPECT_EQ(Shape(value->Value()), "1");
    // Case items report their first token: the value 1 at column 8, and the range at its start
    // value 3, column 11.
    EXPECT_EQ(value->ColumnNumber(), 8);
    EXPECT_EQ(Shape(range->Start()), "3");
    EXPECT_EQ(Shape(range->End()), "5");
    EXPECT_EQ(range->ColumnNumber(), 11);
    EXPECT_TRUE(Statements(cases[1]->Body()).empty());
    ASSERT_TRUE(select->DefaultCase());
    EXPECT_EQ(Statements(select->DefaultCase()).size(), 1u);
    // A Select without Case lines is accepted and gives an empty Cases list.
    EXPECT_TRUE(Only<SelectStatementSyntax>(ParseText("Select a\nEnd Select"))->Cases()->empty());
}

TEST(ParserStatements, ForLoop) {
    // Two spaces after For put Count at column 6. "Next COUNT" is accepted although spelled
    // differently, while "Next cnt" fails in the error cases, so only a case difference is
    // tolerated there.
    const auto loop = Only<ForStatementSyntax>(ParseText("For  Count = 1 To n * 2 Step -1\n  x = Count\nNext COUNT"));
    EXPECT_EQ(loop->Variable()->Name(), QStringLiteral("Count"));
    EXPECT_EQ(loop->Variable()->ColumnNumber(), 6);
    EXPECT_EQ(loop->Variable()->LineNumber(), 1);
    EXPECT_EQ(Shape(loop->StartValue()), "1");
    EXPECT_EQ(Shape(loop->EndValue()), "Multiply(n, 2)");
    EXPECT_EQ(Shape(loop->StepValue()), "Negate(1)");
    EXPECT_EQ(Statements(loop->Body()).size(), 1u);
}

TEST(ParserStatements, WhileAndRepeat) {
    const auto loop = Only<WhileStatementSyntax>(ParseText("While a\n  x = 1\n  y = 2\nWend"));
    // A While node exposes its body through Statements() rather than Body().
    EXPECT_EQ(loop->Statements()->size(), 2u);
    const auto repeat = Only<RepeatStatementSyntax>(ParseText("Repeat\n  x = 1\nUntil x > 3"));
    EXPECT_EQ(Shape(repeat->UntilCondition()), "Greater(x, 3)");
    EXPECT_EQ(Statements(repeat->Body()).size(), 1u);
}

TEST(ParserStatements, TypeAndEnumDeclarations) {
    const auto program =
        ParseText("Type T\n  Field a, b As Integer\n  Field c#()\nEnd Type\nEnum E\n  A\n  B = 1 + 1\nEnd Enum");
    const auto& type = *Statements(program)[0]->As<TypeDeclarationStatementSyntax>();
    EXPECT_EQ(type.Name(), QStringLiteral("T"));
    QStringList names;
    for (const auto& field : *type.Fields()) names.push_back(field->Name());
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c#")}));
    // c#() with empty parentheses is an explicit array, as the same form is in Dim.
    EXPECT_TRUE(type.Fields()->at(2)->IsExplicitArray());
    const auto& enumeration = *Statements(program)[1]->As<EnumDeclarationStatementSyntax>();
    ASSERT_EQ(enumeration.Members()->size(), 2u);
    // A member written without "=" has a null Value.
    EXPECT_FALSE(enumeration.Members()->at(0)->Value());
    EXPECT_EQ(enumeration.Members()->at(0)->ColumnNumber(), 3);
    EXPECT_EQ(Shape(enumeration.Members()->at(1)->Value()), "Add(1, 1)");
    EXPECT_TRUE(Only<TypeDeclarationStatementSyntax>(ParseText("Type T\nEnd Type"))->Fields()->empty());
}

TEST(ParserStatements, ConstDeclarators) {
    const auto statement = Only<ConstStatementSyntax>(ParseText("Const a = 1, b As String = \"x\""));
    const auto& constants = *statement->Constants();
    ASSERT_EQ(constants.size(), 2u);
    EXPECT_EQ(constants[0]->Name(), QStringLiteral("a"));
    EXPECT_FALSE(constants[0]->TypeClause());
    EXPECT_EQ(constants[1]->TypeClause()->Name(), QStringLiteral("String"));
    EXPECT_EQ(Shape(constants[1]->Value()), "\"x\"");
    EXPECT_EQ(constants[1]->ColumnNumber(), 14);
}

// The parser accepts every statement inside any block; the analyzer restricts them.
TEST(ParserStatements, DeclarationsNestInsideBlocks) {
    // Function, Type and Const parse inside an If body, and a Type parses inside the Function
    // body.
    const auto outer = Only<IfStatementSyntax>(
        ParseText("If a Then\n  Function F()\n    Type T\n    End Type\n  End Function\n  Const k = 1\nEnd If"));
    const auto& function = *Statements(outer->ThenBlock())[0]->As<FunctionDeclarationStatementSyntax>();
    EXPECT_EQ(function.Name(), QStringLiteral("F"));
    EXPECT_TRUE(Statements(function.Body())[0]->Is<TypeDeclarationStatementSyntax>());
}

TEST(ParserStatements, NamesKeepTheirSpelling) {
    // Names keep their suffix and case exactly as written: Area#, W% and MyType.
    const auto function =
        Only<FunctionDeclarationStatementSyntax>(ParseText("Function Area#(W%) As MyType\nEnd Function"));
    EXPECT_EQ(function->Name(), QStringLiteral("Area#"));
    EXPECT_EQ(function->Parameters()->at(0)->Name(), QStringLiteral("W%"));
    EXPECT_EQ(function->ReturnType()->Name(), QStringLiteral("MyType"));
    // The Goto keeps "DONE" although the label is spelled "Done"; the parser does not fold case in
    // names.
    const auto labels = ParseText("Done:\nGoto DONE");
    EXPECT_EQ(Statements(labels)[1]->As<GotoStatementSyntax>()->LabelName(), QStringLiteral("DONE"));
}

TEST(ParserStatements, ContinuedStatementReportsItsFirstLine) {
    const auto program = ParseText("x = 1\ny = 1 + _\n  2");
    const auto& second = *Statements(program)[1]->As<AssignmentStatementSyntax>();
    EXPECT_EQ(second.LineNumber(), 2);
    // The "2" written on the continued line is located at column 9 of the joined text, while the
    // statement's line stays 2.
    EXPECT_EQ(second.Value()->As<BinaryExpressionSyntax>()->Right()->ColumnNumber(), 9);  // "y = 1 + 2"
}

TEST(ParserStatements, ImportedStatementsCarryTheirFile) {
    // The files live in a temporary directory that is removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString main = dir.filePath(QStringLiteral("main.zb"));
    const QString lib = dir.filePath(QStringLiteral("lib.zb"));
    // ASSERT_TRUE inside the lambda returns only from the lambda on failure; the test body itself
    // goes on.
    const auto write = [](const QString& path, const char* text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(main, "x = 1\nImport \"lib.zb\"\ny = 2\n");
    write(lib, "' library\nz = 3\n");
    // The Import line is replaced by the library's statements. The comment line in lib.zb yields
    // no statement, so three statements remain: x, z and y.
    const auto program = Parser::Parse(SourceLineLoader::LoadFromFile(main));
    const auto& statements = Statements(program);
    ASSERT_EQ(statements.size(), 3u);
    const auto& imported = *statements[1]->As<AssignmentStatementSyntax>();
    EXPECT_EQ(imported.FileName(), QDir::cleanPath(lib));
    EXPECT_EQ(imported.LineNumber(), 2);
    EXPECT_EQ(imported.Value()->FileName(), QDir::cleanPath(lib));
    EXPECT_EQ(statements[2]->As<AssignmentStatementSyntax>()->LineNumber(), 3);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
