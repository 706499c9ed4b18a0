/*
 * Checks the binder's output for small programs. Each test analyzes source text, binds the model
 * and inspects the bound statements. ExpressionOf, ArgumentsText and AssignedSymbol reduce a bound
 * statement to the part under test: an expression, a printed system-function call, or the symbol
 * an assignment targets. The tests cover default arguments of shorter overloads, name lookup
 * through suffix variants and scope levels, implicit variables, member access, result types and
 * the errors for a model that does not match its tree. They also cover bound-tree record equality
 * and a sweep that binds every accepted .zb fixture.
 */
#include "AnalyzerTestSupport.h"
#include "compiler/semantic/Binder.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <algorithm>
#include <QStringList>

namespace ZavikBasic::Compiler {
namespace {

using Testing::Analyze;

// Binder::Bind takes the model through a shared pointer, which later tests reach again through
// program->SemanticModel.
BoundPtr<BoundProgram> Bind(const char* source) {
    return Binder::Bind(std::make_shared<const SemanticModel>(Analyze(source)));
}

// The statements of a program, and of its routines' bodies, as expressions of one kind.
const BoundExpression& ExpressionOf(const BoundStatementPtr& statement) {
    // An expression statement gives its expression and an assignment gives its value, so "x# =
    // Rnd!()" yields the Rnd call.
    if (auto e = statement->As<BoundExpressionStatement>()) return *e->Expression;
    if (auto a = statement->As<BoundAssignmentStatement>()) return *a->Value;
    ADD_FAILURE() << "not an expression or assignment: " << statement->RecordName().toStdString();
    // The static fallback lets the function still return a reference after recording a failure, so
    // the following comparison fails instead of dereferencing nothing.
    static const BoundLiteralExpression none{LiteralValue(false)};
    return none;
}

// "Double 0, Integer 1, ..." for the literal arguments of a system-function call.
QString ArgumentsText(const BoundExpression& expression) {
    const auto* call = expression.As<BoundSystemFunctionCallExpression>();
    if (!call) return QStringLiteral("<not a system-function call: ") + expression.RecordName() + QLatin1Char('>');
    QStringList parts;
    for (const auto& argument : *call->Arguments) {
        if (auto literal = argument->As<BoundLiteralExpression>()) {
            QString value = BoundText(*literal);
            // Each literal prints as its LiteralType and its value; QString::number writes a whole
            // double 6.0 as "6", which gives "Double 6".
            parts << SemanticTypeName(literal->LiteralType) + QLatin1Char(' ') +
                         std::visit(
                             [](const auto& v) -> QString {
                                 using T = std::decay_t<decltype(v)>;
                                 if constexpr (std::is_same_v<T, bool>)
                                     return v ? QStringLiteral("True") : QStringLiteral("False");
                                 else if constexpr (std::is_same_v<T, QString>)
                                     return v;
                                 else
                                     return QString::number(v);
                             },
                             literal->Value);
        } else {
            // Non-literal arguments print only their record name.
            parts << argument->RecordName();
        }
    }
    // Prints the member name (Rnd), not the display name (Rnd!), so the expectations use member
    // names.
    return SystemFunctionName(call->Function) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The binder fills each call up to the longest overload. Written arguments show as Double, while
// defaults keep their literal type. "Rand(6)" traces to Integer 1 from a default, with the written
// 6 placed second, so the one-argument overload's parameter is the longest overload's second.
TEST(Binder, AddsTheDefaultArgumentsOfTheShorterOverloads) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"x# = Rnd!()", "Rnd(Double 0, Double 1)"},
        {"x# = Rnd!(6)", "Rnd(Double 0, Double 6)"},
        {"x# = Rnd!(2, 6)", "Rnd(Double 2, Double 6)"},
        {"x% = Rand(6)", "Rand(Integer 1, Double 6)"},
        {"x% = Rand(2, 6)", "Rand(Double 2, Double 6)"},
        {"SetDrawColor 1, 0.5, 0", "SetDrawColor(Double 1, Double 0.5, Double 0, Integer 255)"},
        {"SetDrawColor 1, 0.5, 0, 9", "SetDrawColor(Double 1, Double 0.5, Double 0, Double 9)"},
        {"Terminate", "Terminate(Integer 0)"},
        {"Terminate 3", "Terminate(Double 3)"},
        {"Graphics 640, 480", "Graphics(Double 640, Double 480, Boolean False)"},
        {"PlayBGM \"a.ogg\"", "PlayBGM(String a.ogg, Boolean True)"},
        {"f% = OpenFile(\"a.txt\")", "OpenFile(String a.txt, Boolean False)"},
        {"PlayVideo \"v.mp4\"", "PlayVideo(String v.mp4, Boolean False)"},
        {"p% = StrPos(\"ab\", \"b\")", "StrPos(String ab, String b, Boolean False)"},
        {"p% = ChrPos(\"ab\", \"b\")", "ChrPos(String ab, String b, Boolean False)"},
        {"DrawImageEx 1, 2, 3, 4", "DrawImageEx(Double 1, Double 2, Double 3, Double 4, Double 1)"},
        {"DrawSpriteEx 1, 2, 3, 4, 5", "DrawSpriteEx(Double 1, Double 2, Double 3, Double 4, Double 5, Double 1)"},
        {"DrawNineSlice 1, 2, 3, 4, 5, 6, 7, 8, 9",
         "DrawNineSlice(Double 1, Double 2, Double 3, Double 4, Double 5, Double 6, Double 7, Double 8, Double 9, "
         "Boolean False)"},
        {"Cls", "Cls()"},
    };
    // Each case is one statement, so the program's single top-level statement holds the call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto program = Bind(c.line);
        ASSERT_EQ(program->Statements->size(), 1u);
        EXPECT_EQ(ArgumentsText(ExpressionOf(program->Statements->front())).toStdString(), c.expected);
    }
}

// A bare statement name without arguments or suffix still binds as a system-function call, and it
// gets its defaults too.
TEST(Binder, StatementCallsOfBareBaseNamesAreSystemFunctionCalls) {
    const auto program = Bind("Rnd\nTrim \"a\"");
    EXPECT_EQ(ArgumentsText(ExpressionOf((*program->Statements)[0])), QStringLiteral("Rnd(Double 0, Double 1)"));
    EXPECT_EQ(ArgumentsText(ExpressionOf((*program->Statements)[1])), QStringLiteral("Trim(String a)"));
}

// The same routine called as a statement yields Void, while its reference keeps the Integer return
// type. Lookup$ is never declared, yet it binds as a Function whose String type comes from its
// suffix.
TEST(Binder, InvocationResultTypes) {
    const auto program = Bind(
        "Function Twice%(n%)\n    Return n * 2\nEnd Function\n"
        "Twice% 3\n"
        "y% = Twice%(4)\n"
        "s$ = Lookup$(1)\n"
        "Lookup$ 1\n");
    ASSERT_EQ(program->Routines->size(), 1u);
    ASSERT_EQ(program->Statements->size(), 4u);
    // static_cast assumes an invocation here; unlike As, it does not check the kind.
    const auto& statementCall = static_cast<const BoundInvocationExpression&>(ExpressionOf((*program->Statements)[0]));
    EXPECT_EQ(statementCall.Type, eSemanticType::Void);
    EXPECT_EQ(statementCall.Target->Type, eSemanticType::Integer);  // the routine keeps its return type
    // The routine reference shares the model's symbol.
    EXPECT_EQ(statementCall.Target->As<BoundRoutineReferenceExpression>()->Symbol.get(),
              &program->SemanticModel->Routines->front());
    EXPECT_EQ(ExpressionOf((*program->Statements)[1]).Type, eSemanticType::Integer);

    const auto& external = static_cast<const BoundInvocationExpression&>(ExpressionOf((*program->Statements)[2]));
    EXPECT_EQ(external.Type, eSemanticType::String);
    const auto& externalRoutine = *external.Target->As<BoundRoutineReferenceExpression>()->Symbol;
    EXPECT_EQ(externalRoutine.Name, QStringLiteral("Lookup$"));
    EXPECT_EQ(externalRoutine.Kind, eRoutineKind::Function);
    EXPECT_EQ(externalRoutine.ReturnType, eSemanticType::String);
    EXPECT_EQ(ExpressionOf((*program->Statements)[3]).Type, eSemanticType::Void);
}

const DeclaredSymbol& AssignedSymbol(const BoundStatementPtr& statement) {
    const auto* assignment = statement->As<BoundAssignmentStatement>();
    EXPECT_NE(assignment, nullptr);
    return *assignment->Target->As<BoundVariableExpression>()->Symbol;
}

// "total" finds total% as a suffix variant. With both total% and total$ declared, the expectation
// fixes total$ as the symbol chosen.
TEST(Binder, ResolvesNamesWithTheirSuffixVariants) {
    const auto one = Bind("Dim total%\ntotal = 1");
    EXPECT_EQ(AssignedSymbol((*one->Statements)[1]).Name, QStringLiteral("total%"));
    const auto both = Bind("Dim total%\nDim total$\ntotal = \"a\"");
    EXPECT_EQ(AssignedSymbol((*both->Statements)[2]).Name, QStringLiteral("total$"));
}

// A routine's own names are a level nearer than the globals, as in the analyzer: a local or
// parameter found by its suffix variant hides a global of the exact name.
TEST(Binder, ARoutinesSuffixedNameHidesAGlobalOfTheExactName) {
    // Inside S, x finds the local x% and y finds the parameter y$ before the globals x and y. The
    // top-level x = 2 still finds the global x.
    const auto program = Bind(
        "Dim x\nDim y\n"
        "Sub S(y$)\n    Dim x%\n    x = 1\n    y = \"a\"\nEnd Sub\n"
        "x = 2\n");
    const auto& body = *program->Routines->front()->Body->Statements;
    EXPECT_EQ(AssignedSymbol(body[1]).Name, QStringLiteral("x%"));
    EXPECT_EQ(AssignedSymbol(body[2]).Name, QStringLiteral("y$"));
    EXPECT_EQ(AssignedSymbol(program->Statements->back()).Name, QStringLiteral("x"));
}

// Every routine sees the globals besides its own names, and an implicit variable belongs to
// the routine that uses it.
TEST(Binder, RoutinesSeeTheGlobalsAndKeepTheirOwnImplicitVariables) {
    const auto program = Bind(
        "Dim n%, g%\n"
        "Sub A(p%)\n    p = 1\n    g = 2\n    fresh = 3\nEnd Sub\n"
        "Sub B()\n    Dim h%\n    h = 4\n    fresh = 5\n    n = 6\nEnd Sub\n");
    const auto& a = *(*program->Routines)[0]->Body->Statements;
    const auto& b = *(*program->Routines)[1]->Body->Statements;
    const auto& globals = *program->SemanticModel->GlobalSymbols;
    const auto isGlobal = [&](const DeclaredSymbol& symbol) {
        return std::any_of(globals.begin(), globals.end(), [&](const DeclaredSymbol& g) { return &g == &symbol; });
    };
    EXPECT_EQ(AssignedSymbol(a[0]).Kind, eDeclaredSymbolKind::Parameter);
    EXPECT_TRUE(isGlobal(AssignedSymbol(a[1])));
    EXPECT_FALSE(isGlobal(AssignedSymbol(b[1])));  // B's own h%
    EXPECT_TRUE(isGlobal(AssignedSymbol(b[3])));
    EXPECT_EQ(AssignedSymbol(a[2]).LineNumber, 0);
    EXPECT_NE(&AssignedSymbol(a[2]), &AssignedSymbol(b[2]));  // each routine's own implicit
}

TEST(Binder, ImplicitVariablesOfARoutineKeepTheirFirstSpelling) {
    const auto program = Bind("Sub S()\n    Speed = 1\n    SPEED = 2\nEnd Sub");
    const auto& body = *program->Routines->front()->Body->Statements;
    const auto& first = AssignedSymbol(body[0]);
    const auto& second = AssignedSymbol(body[1]);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.Name, QStringLiteral("Speed"));
    EXPECT_EQ(first.Type, eSemanticType::Unknown);
    EXPECT_EQ(first.FileName, QString());
    EXPECT_EQ(first.LineNumber, 0);
}

// FLAG in the ElseIf is bound first, so the implicit symbol takes that spelling, and the If
// condition's flag refers to it.
TEST(Binder, ElseIfConditionsAreBoundBeforeTheIfCondition) {
    const auto program =
        Bind("Sub S()\n    If flag = 1 Then\n    ElseIf FLAG = 2 Then\n    End If\n    Flag = 3\nEnd Sub");
    const auto& statement = *program->Routines->front()->Body->Statements->front()->As<BoundIfStatement>();
    const auto& condition = *statement.Condition->As<BoundBinaryExpression>();
    EXPECT_EQ(condition.Left->As<BoundVariableExpression>()->Symbol->Name, QStringLiteral("FLAG"));
}

TEST(Binder, TopLevelForLoopGetsItsOwnVariable) {
    const auto program = Bind("Dim i As Integer\nFor i = 1 To 3\n    i = i + 1\nNext\ni = 0");
    const auto& loop = *(*program->Statements)[1]->As<BoundForStatement>();
    EXPECT_EQ(loop.Variable->Type, eSemanticType::Unknown);
    EXPECT_EQ(loop.Variable->LineNumber, 2);
    EXPECT_EQ(loop.Variable->ColumnNumber, 5);
    EXPECT_EQ(&AssignedSymbol(loop.Body->Statements->front()), loop.Variable.get());
    const auto& after = AssignedSymbol((*program->Statements)[2]);
    EXPECT_EQ(after.Type, eSemanticType::Integer);  // outside the loop: the Dim's symbol
}

TEST(Binder, MemberAccessToEnumsFieldsAndUnknownTargets) {
    const auto program = Bind(
        "Enum Color\n    RED\n    Green = 5\nEnd Enum\n"
        "Type Point\n    Field X#\nEnd Type\n"
        "c = Color.Red\n"
        "Dim p As point\n"
        "v# = p.x#\n"
        "Dim q\n"
        "w = q.Size\n");
    const auto& member = *ExpressionOf((*program->Statements)[0]).As<BoundEnumMemberExpression>();
    EXPECT_EQ(member.Type, eSemanticType::Enum);
    EXPECT_EQ(member.UserDefinedTypeName, QStringLiteral("Color"));
    EXPECT_EQ(member.Member->Name, QStringLiteral("RED"));

    const auto& field = *ExpressionOf((*program->Statements)[2]).As<BoundMemberAccessExpression>();
    EXPECT_EQ(field.MemberName(), QStringLiteral("X#"));
    EXPECT_EQ(field.Type, eSemanticType::Double);

    const auto& placeholder = *ExpressionOf((*program->Statements)[4]).As<BoundMemberAccessExpression>();
    EXPECT_EQ(placeholder.MemberName(), QStringLiteral("Size"));
    EXPECT_EQ(placeholder.Type, eSemanticType::Unknown);
    EXPECT_EQ(placeholder.Field->LineNumber, 12);
}

// Dim and Const inside a top-level If block still get symbols built from their declarators, and a
// later assignment in the block binds to the Dim's symbol.
TEST(Binder, DeclarationsInsideTopLevelBlocksGetSymbolsFromTheirDeclarators) {
    const auto program = Bind("If 1 Then\n    Dim n%\n    Const K$ = \"k\"\n    n = 2\nEnd If");
    const auto& block = *(*program->Statements)[0]->As<BoundIfStatement>()->ThenBlock->Statements;
    const auto& dim = *block[0]->As<BoundDimStatement>()->Variables->front();
    EXPECT_EQ(dim.Symbol->Name, QStringLiteral("n%"));
    EXPECT_EQ(dim.Symbol->Type, eSemanticType::Integer);
    EXPECT_EQ(dim.Symbol->LineNumber, 2);
    const auto& constant = *block[1]->As<BoundConstStatement>()->Constants->front();
    EXPECT_EQ(constant.Symbol->Kind, eDeclaredSymbolKind::Constant);
    EXPECT_EQ(constant.Symbol->Type, eSemanticType::String);
    EXPECT_EQ(&AssignedSymbol(block[2]), dim.Symbol.get());
}

// Inside the String function Name$, Result is its own symbol of the function's type, shared by the
// assignment and the Return.
TEST(Binder, ResultOfATypedFunctionIsItsOwnVariable) {
    const auto program = Bind("Function Name$()\n    Result = \"a\"\n    Return Result\nEnd Function");
    const auto& body = *program->Routines->front()->Body->Statements;
    const auto& result = AssignedSymbol(body[0]);
    EXPECT_EQ(result.Name, QStringLiteral("Result"));
    EXPECT_EQ(result.Type, eSemanticType::String);
    EXPECT_EQ(body[1]->As<BoundReturnStatement>()->Expression->As<BoundVariableExpression>()->Symbol.get(), &result);
}

TEST(Binder, ProgramShapeAndBinaryResultTypes) {
    const auto program = Bind(
        "Type T\n    Field a\nEnd Type\n"
        "Sub A()\nEnd Sub\n"
        "x% = 7 / 2\n"
        "Function B#()\n    Return 1\nEnd Function\n"
        "y = 1.5 * 2\n"
        "s$ = \"a\" + 1\n"
        "b = Not 1\n");
    ASSERT_EQ(program->Routines->size(), 2u);
    EXPECT_EQ((*program->Routines)[0]->Symbol->Name, QStringLiteral("A"));
    EXPECT_EQ((*program->Routines)[1]->Symbol->Name, QStringLiteral("B#"));
    EXPECT_EQ((*program->Routines)[0]->Body->Location, BoundSourceLocation::Empty());
    ASSERT_EQ(program->Statements->size(), 4u);
    // Decimal literals are Double; Double wins over everything but String.
    EXPECT_EQ(ExpressionOf((*program->Statements)[0]).Type, eSemanticType::Double);
    EXPECT_EQ(ExpressionOf((*program->Statements)[1]).Type, eSemanticType::Double);
    EXPECT_EQ(ExpressionOf((*program->Statements)[2]).Type, eSemanticType::String);
    EXPECT_EQ(ExpressionOf((*program->Statements)[3]).Type, eSemanticType::Boolean);
    EXPECT_EQ((*program->Statements)[0]->Location, (BoundSourceLocation{QStringLiteral("<editor>"), 6, 1}));
}

// A null model throws ArgumentNullException. A model with its globals or routines emptied makes
// the binder throw and name the missing symbol or routine.
TEST(Binder, ReportsModelsThatDoNotMatchTheTree) {
    EXPECT_THROW(Binder::Bind(nullptr), ArgumentNullException);
    SemanticModel model = Analyze("Dim x\nx = 1");
    model.GlobalSymbols = std::make_shared<const std::vector<DeclaredSymbol>>();
    try {
        Binder::Bind(std::make_shared<const SemanticModel>(model));
        FAIL() << "no error";
    } catch (const InvalidOperationException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Missing symbol 'x' in semantic model"));
    }
    SemanticModel noRoutines = Analyze("Sub S()\nEnd Sub");
    noRoutines.Routines = std::make_shared<const std::vector<RoutineSymbol>>();
    try {
        Binder::Bind(std::make_shared<const SemanticModel>(noRoutines));
        FAIL() << "no error";
    } catch (const InvalidOperationException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Missing routine 'S' in semantic model"));
    }
}

TEST(BoundTree, EqualityFollowsTheRecordRules) {
    const BoundSourceLocation made{QLatin1String(""), 0, 0};
    EXPECT_EQ(made, BoundSourceLocation::Empty());
    const BoundSourceLocation at{QStringLiteral("f"), 1, 1};
    // Records of different kinds differ even when their fields match.
    EXPECT_NE(BoundLabelStatement(at, QStringLiteral("a")), BoundGotoStatement(at, QStringLiteral("a")));
    EXPECT_EQ(BoundLabelStatement(at, QStringLiteral("a")), BoundLabelStatement(at, QStringLiteral("a")));

    auto label = std::make_shared<const BoundLabelStatement>(at, QStringLiteral("a"));
    auto list = MakeBoundList<BoundStatement>({label});
    EXPECT_EQ(BoundBlockStatement(at, list), BoundBlockStatement(at, list));
    // Blocks compare their lists by identity, so a new list with the same statement makes the
    // blocks unequal.
    EXPECT_NE(BoundBlockStatement(at, list), BoundBlockStatement(at, MakeBoundList<BoundStatement>({label})));

    const BoundLiteralExpression integer{LiteralValue(qint64(1))};
    const BoundLiteralExpression floating{LiteralValue(1.0)};
    // 1 as Integer and 1.0 as Double differ because the literal type is part of the record.
    EXPECT_NE(integer, floating);
    EXPECT_EQ(integer.LiteralType, eSemanticType::Integer);
    EXPECT_EQ(floating.LiteralType, eSemanticType::Double);
    EXPECT_EQ(BoundHash(integer), BoundHash(BoundLiteralExpression{LiteralValue(qint64(1))}));
    EXPECT_EQ(BoundText(integer), QStringLiteral("BoundLiteralExpression { Type = Integer, UserDefinedTypeName = , "
                                                 "Value = 1, LiteralType = Integer }"));
}

// Every program of the project's fixtures that the analyzer accepts binds without an
// internal error.
TEST(Binder, BindsEveryAcceptedFixture) {
    int bound = 0;
    // ZB_SOURCE_DIR is supplied by the build. Files under build and fuzz directories are skipped.
    QDirIterator it(QStringLiteral(ZB_SOURCE_DIR), {QStringLiteral("*.zb")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/build")) || path.contains(QLatin1String("/fuzz/"))) continue;
        std::shared_ptr<const SemanticModel> model;
        try {
            model = std::make_shared<const SemanticModel>(
                SemanticAnalyzer::Build(Parser::Parse(SourceLineLoader::LoadFromFile(path))));
        } catch (const Exception&) {
            continue;  // rejected programs are the analyzer's and parser's business
        }
        SCOPED_TRACE(path.toStdString());
        EXPECT_NO_THROW(Binder::Bind(model));
        ++bound;
    }
    // Fails when no fixture was found or accepted, so the sweep cannot pass without binding
    // anything.
    EXPECT_GT(bound, 0);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
