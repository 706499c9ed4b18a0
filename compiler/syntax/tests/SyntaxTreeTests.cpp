// Equality, hashing, type tests and the computed While body of the syntax records.

#include "ParseTestSupport.h"

#include <thread>
#include <unordered_set>

namespace ZavikBasic::Compiler {
namespace {

using namespace Testing;

ExpressionSyntax::Init At(std::int32_t column) { return {QStringLiteral("f.zb"), 1, column}; }

// The LiteralValue alternative chosen by the caller is kept: 16.0 holds a double, and qint64(16)
// holds an integer.
SyntaxPtr<LiteralExpressionSyntax> Literal(LiteralValue value, std::int32_t column = 1) {
    return std::make_shared<const LiteralExpressionSyntax>(At(column), std::move(value));
}
SyntaxPtr<IdentifierExpressionSyntax> Name(const char* name, std::int32_t column = 1) {
    return std::make_shared<const IdentifierExpressionSyntax>(At(column), QString::fromLatin1(name));
}

TEST(SyntaxTree, LeafEqualityComparesEveryProperty) {
    EXPECT_EQ(*Name("count"), *Name("count"));
    // The identical column keeps case as the only difference between the two names.
    EXPECT_NE(*Name("count"), *Name("Count"));  // names compare with case
    EXPECT_NE(*Name("a", 1), *Name("a", 2));
    // The two values are numerically the same, but the held LiteralValue alternative also takes
    // part in equality.
    EXPECT_NE(*Literal(16.0), *Literal(qint64(16)));
    EXPECT_EQ(*Literal(16.0), *Literal(16.0));
    EXPECT_NE(*Literal(QStringLiteral("1")), *Literal(1.0));
    EXPECT_NE(*Literal(true), *Literal(false));
    // A LabelStatementSyntax and a GotoStatementSyntax share this location and the text "x", so
    // only their record types differ.
    const StatementSyntax::Init location{QStringLiteral("f.zb"), 1, 1};
    const auto a = std::make_shared<const LabelStatementSyntax>(location, QStringLiteral("x"));
    const auto b = std::make_shared<const GotoStatementSyntax>(location, QStringLiteral("x"));
    EXPECT_NE(*a, *b);  // same values, different record types
}

TEST(SyntaxTree, NodePropertiesCompareRecursively) {
    // Builds Add(a, right) at column 3, with the right operand at column 5, so calls differ only
    // in the right name.
    const auto make = [](const char* right) {
        return std::make_shared<const BinaryExpressionSyntax>(At(3), Name("a"), eBinaryOperator::Add, Name(right, 5));
    };
    EXPECT_EQ(*make("b"), *make("b"));
    EXPECT_NE(*make("b"), *make("c"));
    // Separately built but equal trees must hash alike, so the hash follows child node contents,
    // not child pointers.
    EXPECT_EQ(SyntaxHash(make("b").get()), SyntaxHash(make("b").get()));
    const auto withNull =
        std::make_shared<const ReturnStatementSyntax>(StatementSyntax::Init{QStringLiteral("f"), 1, 1}, nullptr);
    const auto withValue =
        std::make_shared<const ReturnStatementSyntax>(StatementSyntax::Init{QStringLiteral("f"), 1, 1}, Name("a"));
    // A null child against a non-null one compares unequal in both orders, so either side may be
    // null.
    EXPECT_NE(*withNull, *withValue);
    EXPECT_NE(*withValue, *withNull);
}

TEST(SyntaxTree, ListsCompareByIdentity) {
    // Two lists with equal contents, kept as separate list objects.
    const ExpressionList shared = MakeSyntaxList<ExpressionSyntax>({Name("x")});
    const ExpressionList copy = MakeSyntaxList<ExpressionSyntax>({Name("x")});
    const auto call = [](const ExpressionList& arguments) {
        return std::make_shared<const InvocationExpressionSyntax>(At(1), Name("f"), arguments);
    };
    EXPECT_EQ(*call(shared), *call(shared));
    // Passing the same list object gives equal records and equal hashes.
    EXPECT_EQ(SyntaxHash(call(shared).get()), SyntaxHash(call(shared).get()));
    // The lists have equal contents but are different objects, and that alone makes the calls
    // unequal.
    EXPECT_NE(*call(shared), *call(copy));
    // Two programs parsed from one text differ: each has its own statement list.
    EXPECT_NE(*ParseText("x = 1"), *ParseText("x = 1"));
    const auto program = ParseText("x = 1");
    EXPECT_EQ(*program, *program);
}

TEST(SyntaxTree, HashesWorkInContainers) {
    // SyntaxNodeHash and SyntaxNodeEqual compare the pointed-to nodes. The two Literal(1.0)
    // entries collapse into one, and qint64(1) stays apart, leaving three entries.
    std::unordered_set<SyntaxNodePtr, SyntaxNodeHash, SyntaxNodeEqual> set;
    set.insert(Literal(1.0));
    set.insert(Literal(1.0));
    set.insert(Literal(qint64(1)));
    set.insert(Name("a"));
    EXPECT_EQ(set.size(), 3u);
    // Lookup with a freshly built pointer still finds the stored entry, because matching goes by
    // value.
    EXPECT_EQ(set.count(Literal(qint64(1))), 1u);
}

TEST(SyntaxTree, WhileBodyIsANewBlockOverTheSameList) {
    const auto loop = Only<WhileStatementSyntax>(ParseText("While a\n  x = 1\nWend"));
    // Each call to Body() creates a new BlockSyntax.
    const BlockPtr first = loop->Body();
    const BlockPtr second = loop->Body();
    EXPECT_NE(first, second);
    // The two blocks hold the same statement list object, and that is what makes them equal under
    // identity comparison of lists.
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(first->Statements(), loop->Statements());
}

// The computed body takes no part in equality: two loops over one list are equal.
TEST(SyntaxTree, WhileEqualityIgnoresTheComputedBody) {
    // Both loops must share this one list object, because lists compare by identity.
    const StatementList statements = MakeSyntaxList<StatementSyntax>({});
    const StatementSyntax::Init location{QStringLiteral("f.zb"), 1, 1};
    const auto a = std::make_shared<const WhileStatementSyntax>(location, Name("c"), statements);
    const auto b = std::make_shared<const WhileStatementSyntax>(location, Name("c"), statements);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(SyntaxHash(a.get()), SyntaxHash(b.get()));
}

TEST(SyntaxTree, TypeTestsCoverBasesAndRecords) {
    // Each statement is chosen so that a different record can be reached: a Dim declarator, an
    // invocation value, and a Case range item.
    const auto program = ParseText("Dim a\nx = f(1)\nSelect x\nCase 1 To 2\nEnd Select");
    const auto& statements = Statements(program);
    EXPECT_TRUE(statements[0]->Is<StatementSyntax>());
    EXPECT_TRUE(statements[0]->Is<DimStatementSyntax>());
    EXPECT_FALSE(statements[0]->Is<ExpressionSyntax>());
    // As<> returns nullptr, not an error, when the record type does not match.
    EXPECT_EQ(statements[0]->As<AssignmentStatementSyntax>(), nullptr);
    const auto& declarator = *statements[0]->As<DimStatementSyntax>()->Variables()->at(0);
    EXPECT_TRUE(declarator.Is<DeclaratorSyntax>());
    EXPECT_FALSE(declarator.Is<StatementSyntax>());
    const auto value = statements[1]->As<AssignmentStatementSyntax>()->Value();
    EXPECT_TRUE(value->Is<ExpressionSyntax>());
    EXPECT_TRUE(SyntaxCast<InvocationExpressionSyntax>(value));
    EXPECT_FALSE(SyntaxCast<BinaryExpressionSyntax>(value));
    // The item for "Case 1 To 2" is a CaseRangeSyntax and therefore a CaseItemSyntax, but not a
    // CaseValueSyntax.
    const auto& item = *statements[2]->As<SelectStatementSyntax>()->Cases()->at(0)->Items()->at(0);
    EXPECT_TRUE(item.Is<CaseItemSyntax>());
    EXPECT_TRUE(item.Is<CaseRangeSyntax>());
    EXPECT_FALSE(item.Is<CaseValueSyntax>());
    // The program record is a SyntaxNode without being a StatementSyntax.
    EXPECT_TRUE(program->Is<SyntaxNode>());
    EXPECT_FALSE(program->Is<StatementSyntax>());
}

// Nodes are shared: one may outlive its program and be released on another thread.
TEST(SyntaxTree, NodesOutliveTheirProgram) {
    StatementPtr kept;
    ExpressionPtr value;
    {
        const auto program = ParseText("x = 1\ny = a + \"text\"");
        // kept and value take shared ownership, so both stay valid after program goes out of
        // scope.
        kept = Statements(program)[1];
        value = kept->As<AssignmentStatementSyntax>()->Value();
    }
    EXPECT_EQ(Shape(value), "Add(a, \"text\")");
    // The statement is moved into the thread and reset there, so this thread's last reference to
    // it is released on the other thread.
    std::thread([statement = std::move(kept)]() mutable {
        EXPECT_EQ(statement->As<AssignmentStatementSyntax>()->Target()->As<IdentifierExpressionSyntax>()->Name(),
                  QStringLiteral("y"));
        statement.reset();
    }).join();
    // The value node is still readable after its parent statement was released, because value
    // holds its own reference.
    EXPECT_EQ(value->LineNumber(), 2);
}

TEST(SyntaxTree, RecordNames) {
    EXPECT_EQ(ParseText("x = 1")->RecordName(), QStringLiteral("ProgramSyntax"));
    EXPECT_EQ(Name("a")->RecordName(), QStringLiteral("IdentifierExpressionSyntax"));
    EXPECT_EQ(SyntaxRecordCount, 39);  // 44 records less the five abstract bases
}

TEST(SyntaxTree, EnumMemberNames) {
    EXPECT_EQ(EnumMemberName(eBinaryOperator::GreaterOrEqual), QStringLiteral("GreaterOrEqual"));
    EXPECT_EQ(EnumMemberName(eBinaryOperator::Power), QStringLiteral("Power"));
    EXPECT_EQ(EnumMemberName(eUnaryOperator::Not), QStringLiteral("Not"));
    EXPECT_EQ(EnumMemberName(eDoLoopConditionKind::Until), QStringLiteral("Until"));
    EXPECT_EQ(EnumMemberName(eDoLoopConditionPlacement::Bottom), QStringLiteral("Bottom"));
    EXPECT_EQ(EnumMemberName(eSystemFunction::RndFloat), QStringLiteral("RndFloat"));
    // Pins the numeric values of these members, so reordering the enums makes this fail.
    EXPECT_EQ(int(eBinaryOperator::Power), 13);
    EXPECT_EQ(int(eUnaryOperator::Not), 2);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
