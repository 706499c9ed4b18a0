// Pathological nesting ends in a result or a syntax error, never a stack overflow, also
// on a pool thread with a small stack; the deepest accepted trees dump, compare and hash.

#include "ParseTestSupport.h"

#include <QThread>
#include <exception>
#include <functional>

namespace ZavikBasic::Compiler {
namespace {

using namespace Testing;

constexpr int Limit = Parser::MaxNestingDepth;

// Runs work on a thread with the smallest stack the editor's workers may have.
void OnSmallStack(const std::function<void()>& work) {
    std::exception_ptr failure;
    QThread* thread = QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    thread->setStackSize(512 * 1024);
    thread->start();
    thread->wait();
    delete thread;
    if (failure) std::rethrow_exception(failure);
}

QString Repeated(const char* piece, int count) { return QString::fromLatin1(piece).repeated(count); }

// Parses, dumps, compares and hashes the program, all on a small stack. (Nested While
// loops are not dumped: each level prints its statements twice, so the dump doubles.)
void ExerciseOnSmallStack(const QString& source, bool dump = true) {
    OnSmallStack([&] {
        const auto program = ParseText(source);
        std::size_t lines = 0;
        if (dump) SyntaxDumper::Dump([&](const QString&) { ++lines; }, program);
        EXPECT_EQ(lines > 0, dump);
        for (const auto& statement : Statements(program)) {
            EXPECT_EQ(*statement, *statement);
            EXPECT_EQ(SyntaxHash(statement.get()), SyntaxHash(statement.get()));
        }
    });
}

struct NestingCase {
    const char* name;
    QString source;
    std::int32_t line;
    std::int32_t column;
    const char* message;
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

const char* const TooDeepExpression = "syntax error: expression is too deeply nested";
const char* const TooDeepStatement = "syntax error: statement is too deeply nested";

QString NestedIfs(int depth, const char* innermost) {
    QString text;
    for (int i = 0; i < depth; ++i) text += QStringLiteral("If a Then\n");
    text += QString::fromLatin1(innermost);
    for (int i = 0; i < depth; ++i) text += QStringLiteral("End If\n");
    return text;
}

class ParserNesting : public testing::TestWithParam<NestingCase> {};

TEST_P(ParserNesting, EndsWithTheNestingError) {
    const NestingCase& c = GetParam();
    OnSmallStack([&] {
        const ErrorPosition error = ParseError(c.source);
        EXPECT_EQ(error.text, c.message);
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
    });
}

// "x = " is four characters, so the k-th piece of a repeated prefix starts at 5 + (k-1)*width.
INSTANTIATE_TEST_SUITE_P(
    Pathological, ParserNesting,
    testing::Values(
        // The (Limit+1)-th parenthesis opens one level too many.
        NestingCase{"Parentheses",
                    QStringLiteral("x = ") + Repeated("(", 10000) + QStringLiteral("1") + Repeated(")", 10000), 1,
                    5 + Limit, TooDeepExpression},
        NestingCase{"UnaryMinus", QStringLiteral("x = ") + Repeated("-", 10000) + QStringLiteral("1"), 1, 5 + Limit,
                    TooDeepExpression},
        NestingCase{"UnaryNot", QStringLiteral("x = ") + Repeated("Not ", 5000) + QStringLiteral("a"), 1, 5 + 4 * Limit,
                    TooDeepExpression},
        NestingCase{"NestedCalls", QStringLiteral("x = ") + Repeated("f(", 5000) + Repeated(")", 5000), 1,
                    5 + 2 * Limit, TooDeepExpression},
        // Left-deep chains grow the tree without recursion: the operator that passes the
        // limit is reported ("x = 1" then " + 1" repeated: the k-th "+" is at 4k + 3).
        NestingCase{"AdditionChain", QStringLiteral("x = 1") + Repeated(" + 1", 5000), 1, 4 * Limit + 3,
                    TooDeepExpression},
        NestingCase{"PowerChain", QStringLiteral("x = 2") + Repeated(" ^ 2", 5000), 1, 4 * Limit + 3,
                    TooDeepExpression},
        NestingCase{"MemberChain", QStringLiteral("x = a") + Repeated(".b", 5000), 1, 2 * Limit + 4, TooDeepExpression},
        NestingCase{"IndexChain", QStringLiteral("x = a") + Repeated("[1]", 5000), 1, 3 * Limit + 3, TooDeepExpression},
        NestingCase{"AssignmentTargetChain", QStringLiteral("a") + Repeated(".b", 5000) + QStringLiteral(" = 1"), 1,
                    2 * Limit, TooDeepExpression},
        NestingCase{"CallStatementArguments", QStringLiteral("Foo ") + Repeated("(", 5000), 1, 5 + Limit,
                    TooDeepExpression},
        // Block statements: the header whose body would be one level too deep.
        NestingCase{"NestedIfs", NestedIfs(5000, ""), Limit + 1, 1, TooDeepStatement},
        NestingCase{"NestedWhiles", Repeated("While a\n", 5000), Limit + 1, 1, TooDeepStatement},
        NestingCase{"NestedFunctions", Repeated("Function F()\n", 5000), Limit + 1, 1, TooDeepStatement},
        // Blocks and expressions share the budget.
        NestingCase{"ExpressionInsideDeepBlocks", NestedIfs(Limit - 10, "x = ((((((((((((1))))))))))))\n"), Limit - 9,
                    15, TooDeepExpression}));

// The deepest programs the limit admits parse and then dump, compare and hash on a small stack.
TEST(ParserNestingLimits, DeepestAcceptedTreesAreSafe) {
    ExerciseOnSmallStack(QStringLiteral("x = ") + Repeated("(", Limit - 1) + QStringLiteral("1") +
                         Repeated(")", Limit - 1));
    ExerciseOnSmallStack(QStringLiteral("x = 1") + Repeated(" + 1", Limit - 1));
    ExerciseOnSmallStack(QStringLiteral("x = ") + Repeated("-", Limit - 1) + QStringLiteral("1"));
    ExerciseOnSmallStack(NestedIfs(Limit, ""));
    ExerciseOnSmallStack(Repeated("For i = 1 To 2\n", Limit) + Repeated("Next\n", Limit));
    ExerciseOnSmallStack(Repeated("While a\n", Limit) + Repeated("Wend\n", Limit), false);
    const QString half = Repeated("(", Limit / 2 - 1) + QStringLiteral("1") + Repeated(")", Limit / 2 - 1);
    ExerciseOnSmallStack(
        NestedIfs(Limit / 2, (QStringLiteral("x = ") + half + QStringLiteral("\n")).toLatin1().constData()));
}

TEST(ParserNestingLimits, JustPastTheLimitFails) {
    EXPECT_EQ(
        ParseError(QStringLiteral("x = ") + Repeated("(", Limit) + QStringLiteral("1") + Repeated(")", Limit)).text,
        TooDeepExpression);
    EXPECT_EQ(ParseError(QStringLiteral("x = 1") + Repeated(" + 1", Limit)).text, TooDeepExpression);
    EXPECT_EQ(ParseError(NestedIfs(Limit + 1, "")).text, TooDeepStatement);
}

// Long flat lists are not nesting: many arguments, declarators or statements parse.
TEST(ParserNestingLimits, WideIsNotDeep) {
    QString arguments = QStringLiteral("1");
    for (int i = 0; i < 5000; ++i) arguments += QStringLiteral(", ") + QString::number(i);
    EXPECT_EQ(ParseError(QStringLiteral("Foo ") + arguments).line, 0);
    EXPECT_EQ(ParseError(QStringLiteral("x = f(") + arguments + QStringLiteral(")")).line, 0);
    EXPECT_EQ(ParseError(Repeated("x = (((1)))\n", 5000)).line, 0);
    EXPECT_EQ(ParseError(QStringLiteral("Dim a") + Repeated(", a", 5000)).line, 0);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
