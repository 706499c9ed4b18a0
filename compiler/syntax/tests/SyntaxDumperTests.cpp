/*
 * Tests SyntaxDumper, which walks a parsed tree and hands each output line to a SyntaxDumpWriter
 * callback. Most tests parse BASIC text with ParseText, collect the dump with DumpLines, and then
 * check exact text, single lines or the order of lines. In the dump, each node starts with "Label:
 * RecordName", and its properties follow, indented two more spaces per level. Lists print as "[n]"
 * followed by indexed entries, and absent nodes print as "null". Further tests pin the argument
 * checks, how writer exceptions pass through, and a whole-fixture comparison against a stored dump
 * file.
 */
#include "ParseTestSupport.h"

#include "common/Errors.h"

#include <QDir>
#include <QFile>

namespace ZavikBasic::Compiler {
namespace {

using namespace Testing;

// Ends every line with '\n', including the last, so the result matches both the expected literal
// and the stored dump file; for example, {"a","b"} gives "a\nb\n".
QString Joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

TEST(SyntaxDumper, AssignmentExampleIsByteForByte) {
    // Each node lists its own properties before its FileName/LineNumber/ColumnNumber triple, and
    // columns count from 1. In "x = 1 + 2", the literals stand at columns 5 and 9, and the binary
    // node takes column 7, where '+' stands.
    const char* expected =
        "ProgramSyntax: ProgramSyntax\n"
        "  Statements: [1]\n"
        "    [0]: AssignmentStatementSyntax\n"
        "      Target: IdentifierExpressionSyntax\n"
        "        Name: \"x\"\n"
        "        FileName: \"<editor>\"\n"
        "        LineNumber: 1\n"
        "        ColumnNumber: 1\n"
        "      Value: BinaryExpressionSyntax\n"
        "        Left: LiteralExpressionSyntax\n"
        "          Value: 1\n"
        "          FileName: \"<editor>\"\n"
        "          LineNumber: 1\n"
        "          ColumnNumber: 5\n"
        "        Operator: Add\n"
        "        Right: LiteralExpressionSyntax\n"
        "          Value: 2\n"
        "          FileName: \"<editor>\"\n"
        "          LineNumber: 1\n"
        "          ColumnNumber: 9\n"
        "        FileName: \"<editor>\"\n"
        "        LineNumber: 1\n"
        "        ColumnNumber: 7\n"
        "      FileName: \"<editor>\"\n"
        "      LineNumber: 1\n"
        "      ColumnNumber: 1\n";
    // Converting to std::string lets gtest print both full texts when they differ.
    EXPECT_EQ(Joined(DumpLines(ParseText("x = 1 + 2"))).toStdString(), expected);
}

TEST(SyntaxDumper, MissingArgumentsAreRejectedBeforeWriting) {
    // Counts writer calls, to show that neither failing check produced output, not even the second
    // one, which is given a working writer.
    int lines = 0;
    const SyntaxDumpWriter writer = [&](const QString&) { ++lines; };
    try {
        // An empty writer must be rejected with an ArgumentNullException naming "writer".
        SyntaxDumper::Dump(SyntaxDumpWriter(), ParseText("x = 1"));
        FAIL() << "no error for a missing writer";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), QStringLiteral("writer"));
    }
    try {
        // This time the writer is valid and the node is null, so the reported parameter must be
        // "node".
        SyntaxDumper::Dump(writer, SyntaxNodePtr());
        FAIL() << "no error for a missing node";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), QStringLiteral("node"));
    }
    EXPECT_EQ(lines, 0);
}

TEST(SyntaxDumper, WriterErrorsPassThroughAfterTheLinesWritten) {
    QStringList written;
    // Fails on the fourth call, after three lines have been stored.
    const SyntaxDumpWriter writer = [&](const QString& line) {
        if (written.size() == 3) throw IOException(QStringLiteral("disk full"));
        written.push_back(line);
    };
    // The writer's IOException must leave Dump as an IOException, so Dump does not wrap it in
    // another type.
    EXPECT_THROW(SyntaxDumper::Dump(writer, ParseText("x = 1")), IOException);
    // The three lines delivered before the failure remain, so lines reach the writer one at a time
    // rather than being held back until the end.
    EXPECT_EQ(written.size(), 3);
}

// A subtree dumps like a program: its record name stands twice on the first line.
TEST(SyntaxDumper, SubtreeStartsWithItsRecordNameTwice) {
    const auto value = AssignedValue(QStringLiteral("a"));
    // The five lines are the header, Name, and the FileName/LineNumber/ColumnNumber triple. With
    // no parent property to label it, the subtree's header uses the record name as its label.
    const QStringList lines = DumpLines(value);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("IdentifierExpressionSyntax: IdentifierExpressionSyntax"));
    EXPECT_EQ(lines[1], QStringLiteral("  Name: \"a\""));
    EXPECT_EQ(lines[4], QStringLiteral("  ColumnNumber: 5"));
}

// One parameter of SyntaxDumperValues: a source text and a line its dump must contain.
struct ValueCase {
    const char* source;
    const char* expectedLine;  // a line the dump must contain, indentation included
};

// Makes gtest show the source text in parameter descriptions and failure output.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.source; }

class SyntaxDumperValues : public testing::TestWithParam<ValueCase> {};

// Only checks that the line is present somewhere, not where it is; on failure the whole dump is
// printed.
TEST_P(SyntaxDumperValues, ContainsLine) {
    const QStringList lines = DumpLines(ParseText(GetParam().source));
    EXPECT_TRUE(lines.contains(QString::fromUtf8(GetParam().expectedLine)))
        << "dump of " << GetParam().source << ":\n"
        << lines.join(QLatin1Char('\n')).toStdString();
}

// Six spaces mark properties of the first statement. Eight spaces mark properties of the node
// under it, such as the literal on the right of an assignment. Ten spaces mark a declarator inside
// Dim's Variables list.
INSTANTIATE_TEST_SUITE_P(
    Scalars, SyntaxDumperValues,
    testing::Values(
        // &H10 and 16 print alike; Booleans and strings; a quote is not escaped.
        ValueCase{"x = &H10", "        Value: 16"}, ValueCase{"x = 16", "        Value: 16"},
        ValueCase{"x = True", "        Value: True"},
        ValueCase{"x = \"say \"\"hi\"\"\"", "        Value: \"say \"hi\"\""},
        ValueCase{"x = \"\"", "        Value: \"\""},
        // Doubles: shortest round trip, exponent only outside the plain range.
        ValueCase{"x = 0.5", "        Value: 0.5"}, ValueCase{"x = .0001", "        Value: 0.0001"},
        ValueCase{"x = .00001", "        Value: 1E-05"},
        ValueCase{"x = 100000000000000", "        Value: 100000000000000"},
        ValueCase{"x = 1000000000000000", "        Value: 1E+15"}, ValueCase{"x = 0", "        Value: 0"},
        // Enum members by name, system functions without their suffix.
        ValueCase{"Do While a\nLoop", "      ConditionPlacement: Top"},
        ValueCase{"Do While a\nLoop", "      ConditionKind: While"}, ValueCase{"x = -a", "        Operator: Negate"},
        ValueCase{"x = AppDir$()", "        Function: AppDir"},
        // Absent optional nodes and empty lists.
        ValueCase{"If a Then\nEnd If", "      ElseBlock: null"},
        ValueCase{"If a Then\nEnd If", "      ElseIfClauses: [0]"},
        ValueCase{"For i = 1 To 2\nNext", "      StepValue: null"}, ValueCase{"Do\nLoop", "      Condition: null"},
        ValueCase{"Return", "      Expression: null"}, ValueCase{"Sub S()\nEnd Sub", "      Parameters: [0]"},
        ValueCase{"Dim a", "          Dimensions: [0]"}, ValueCase{"Dim a()", "          IsExplicitArray: True"},
        ValueCase{"Dim a", "          IsExplicitArray: False"}));

// A While loop's statements appear under Statements and again under the computed Body.
TEST(SyntaxDumper, WhileBodyIsPrintedAfterStatements) {
    const QStringList lines = DumpLines(ParseText("While a\n  b = 1\nWend"));
    // Returns -1 when the exact line, indentation included, is missing.
    const auto at = [&](const char* line) { return lines.indexOf(QString::fromLatin1(line)); };
    // At six spaces, this is the loop's own Statements property, not the one nested under Body.
    const int statements = at("      Statements: [1]");
    const int body = at("      Body: BlockSyntax");
    // The program record prints no location, so the last six-space FileName line is the loop's
    // own.
    const int fileName = lines.lastIndexOf(QStringLiteral("      FileName: \"<editor>\""));
    ASSERT_GE(statements, 0);
    ASSERT_GT(body, statements);
    EXPECT_EQ(lines[body + 1], QStringLiteral("        Statements: [1]"));
    EXPECT_EQ(lines[body + 2], QStringLiteral("          [0]: AssignmentStatementSyntax"));
    // The location comes after Body, so the computed Body is printed among the loop's ordinary
    // properties, before its location triple.
    EXPECT_GT(fileName, body);
    // "b" appears at twelve spaces under Statements and at fourteen under Body, which sits one
    // level deeper; the sum of 2 shows the statement is printed twice.
    EXPECT_EQ(lines.count(QStringLiteral("            Name: \"b\"")) +
                  lines.count(QStringLiteral("              Name: \"b\"")),
              2);
}

// Declarators list their own properties first, then the declarator base's (location, Name).
TEST(SyntaxDumper, DeclaratorPropertyOrder) {
    const QStringList lines = DumpLines(ParseText("Const k As Integer = 1"));
    QStringList labels;
    // Keeps only lines with exactly ten leading spaces, the declarator's properties (program 0,
    // Statements 2, entry 4, Const properties 6, list entry 8), and takes the label before ':'.
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("          ")) && !line.startsWith(QStringLiteral("           ")))
            labels.push_back(line.trimmed().section(QLatin1Char(':'), 0, 0));
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("TypeClause"), QStringLiteral("Value"), QStringLiteral("FileName"),
                           QStringLiteral("LineNumber"), QStringLiteral("ColumnNumber"), QStringLiteral("Name")}));
}

// The fixture exercises every statement and expression form; its dump is kept beside it.
TEST(SyntaxDumper, FixtureGolden) {
    // ZB_SOURCE_DIR must expand to a string literal, because it is joined to the path by literal
    // concatenation.
    const QString folder = QStringLiteral(ZB_SOURCE_DIR "/compiler/syntax/tests/fixtures/");
    const QString source = folder + QStringLiteral("AllForms.zb");
    QFile goldenFile(folder + QStringLiteral("AllForms.dump"));
    ASSERT_TRUE(goldenFile.open(QIODevice::ReadOnly));
    QString golden = QString::fromUtf8(goldenFile.readAll());

    QStringList lines;
    // Loading from a file makes every FileName entry carry the full source path, which is then
    // rewritten below.
    SyntaxDumper::Dump([&](const QString& line) { lines.push_back(line); },
                       Parser::Parse(SourceLineLoader::LoadFromFile(source)));
    // The golden file names the source relative to the repository.
    const QString actual = Joined(lines).replace(QDir::cleanPath(QStringLiteral(ZB_SOURCE_DIR)) + QLatin1Char('/'),
                                                 QStringLiteral("$ROOT/"));
    // The stored dump is rewritten only when the output differs and ZB_UPDATE_GOLDEN is set.
    // Replacing golden afterwards lets that run pass against the newly written file.
    if (actual != golden && qEnvironmentVariableIsSet("ZB_UPDATE_GOLDEN")) {
        QFile out(goldenFile.fileName());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        golden = actual;
    }
    EXPECT_EQ(actual.toStdString(), golden.toStdString());
}

}  // namespace
}  // namespace ZavikBasic::Compiler
