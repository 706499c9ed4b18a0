// The development driver's check command: OK for an accepted program, the error's message and
// exit code 1 for a rejected one.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// What one driver run produced: its exit code and its standard output, which carries both the OK
// line and error messages.
struct CheckRun {
    int exitCode = -1;
    QString out;
};

// Runs the driver whose path the build supplies in ZB_ZBFRONT, with check and the file; the file
// "-" makes the program text come from input, reported under the name <editor>.
CheckRun Check(const QString& file, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral(ZB_ZBFRONT), {QStringLiteral("check"), file});
    // A null input writes nothing; closing the write channel either way gives the driver end of
    // input, so a run reading "-" does not wait for more.
    if (!input.isNull()) process.write(input);
    process.closeWriteChannel();
    // Waits up to 30 seconds; a run still going by then fails the test, and the exit code and
    // output read afterwards are from an unfinished run.
    EXPECT_TRUE(process.waitForFinished(30000));
    return CheckRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(ZbfrontCheckTest, AcceptedProgramPrintsOK) {
    // The program returns a new record from a function, reads a field straight off the call's
    // result and joins it to a string through Str().
    const CheckRun run =
        Check(QStringLiteral("-"), QByteArray("Type Cell\n    Field v%\nEnd Type\n"
                                              "Function MakeCell() As Cell\n    Return New Cell\nEnd Function\n"
                                              "n% = MakeCell().v%\nDebugPrint \"n: \" + Str(n%)\n"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("OK\n"));
}

// The analyzer accepts what only the build used to refuse; check now says what the build says.
TEST(ZbfrontCheckTest, ProgramTheBuildRefusesIsRefusedByCheck) {
    // ZB_SOURCE_DIR comes from the build; only the end of the output is compared because the
    // message starts with the fixture's full path, which depends on where the sources lie.
    const CheckRun run = Check(QStringLiteral(ZB_SOURCE_DIR "/compiler/semantic/tests/fixtures/arena/main.zb"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.endsWith(QStringLiteral(
        "/arena/main.zb:149:22: semantic error: cannot assign Entity to the untyped variable 'shotEntity', which "
        "holds a number; declare it As Entity\n")))
        << run.out.toStdString();
}

// Errors users met only when building, each at the expression that causes it.
struct RefusedProgram {
    const char* name;
    const char* source;
    const char* output;
};

// Runs each RefusedProgram entry below as its own test.
class ZbfrontCheckRefusesTest : public ::testing::TestWithParam<RefusedProgram> {};

TEST_P(ZbfrontCheckRefusesTest, AtTheExpressionThatCausesIt) {
    const RefusedProgram& c = GetParam();
    const CheckRun run = Check(QStringLiteral("-"), QByteArray(c.source));
    EXPECT_EQ(run.exitCode, 1);
    // The output must be exactly one message line; the trailing newline is added here rather than
    // written into each entry.
    EXPECT_EQ(run.out, QString::fromUtf8(c.output) + QLatin1Char('\n'));
}

// Each entry gives a test name, the program fed as input and the one message check must print,
// whose line:column points into that program.
const RefusedProgram RefusedPrograms[] = {
    // Conversions between strings and numbers
    {"StringToUntypedVariable", "Dim s%\nname = \"Bob\"\n",
     "<editor>:2:8: semantic error: cannot assign String to the untyped variable 'name', which holds a number; name it "
     "name$ or declare it As String"},
    {"StringToNumberVariable", "name# = \"Bob\"\n",
     "<editor>:1:9: semantic error: cannot convert String to Double; use ToDouble()"},
    {"JoinIntegerToString", "score% = 3\nDebugPrint \"Score: \" + score%\n",
     "<editor>:2:24: semantic error: cannot join Integer and String; use Str()"},
    {"JoinUntypedVariable", "score = 3\nDebugPrint \"Score: \" + score\n",
     "<editor>:2:24: semantic error: cannot join the untyped variable 'score' (a number) and String; use Str()"},
    {"NumberLiteralForString", "DebugPrint 5\n",
     "<editor>:1:12: semantic error: cannot convert Integer to String; use Str()"},
    {"StringCaseOfNumberSelect", "x% = 2\nSelect x%\n    Case 1\n    Case \"three\"\nEnd Select\n",
     "<editor>:4:10: semantic error: cannot compare Integer with String"},
    {"NumberForStringArgument", "f% = 1\nDrawText f%, 10, 10, 42\n",
     "<editor>:2:22: semantic error: cannot convert Integer to String; use Str()"},
    {"StringForNumberArgument", "DrawText \"a\", \"b\", 10, \"c\"\n",
     "<editor>:1:10: semantic error: cannot convert String to Integer; use ToInt()"},
    // Routines the program does not define: nothing but the runtime is linked
    {"UndefinedFunction", "x = 1\ny = Abs(x)\n", "<editor>:2:5: semantic error: routine 'Abs' is not defined"},
    {"UndefinedSub", "Print \"a\"\n", "<editor>:1:1: semantic error: routine 'Print' is not defined"},
    {"UndefinedWithTwoArities", "n = Len(\"a\")\nm = Len(\"a\", 2)\n",
     "<editor>:1:5: semantic error: routine 'Len' is not defined"},
    {"UndefinedInRoutine", "Sub S()\n    Foo 1\nEnd Sub\nS\n",
     "<editor>:2:5: semantic error: routine 'Foo' is not defined"},
    // Members and indexing of a routine's result
    {"NoSuchFieldOfResult",
     "Type Cell\n    Field v%\nEnd Type\nFunction MakeCell() As Cell\n    Return New Cell\nEnd Function\n"
     "x = MakeCell().nosuch\n",
     "<editor>:7:5: semantic error: type 'Cell' has no field 'nosuch'"},
    {"MemberOfIntegerResult", "Function F%()\n    Return 1\nEnd Function\ny = F%().a\n",
     "<editor>:4:5: semantic error: cannot access member 'a' of the result of 'F%', which is an Integer, not an "
     "object"},
    {"IndexOfIntegerResult", "Function F%()\n    Return 1\nEnd Function\ny = F%()[0]\n",
     "<editor>:4:5: semantic error: indexer requires an array reference; the result of 'F%' is not an array"},
    // Fixed array sizes C cannot lay out
    {"HugeArray", "Dim a%(&H0FFFFFFFFFFFFFFF)\n",
     "<editor>:1:8: semantic error: array 'a%' is too large; an array may hold at most 1099511627776 bytes"},
    {"HugeProductOfSizes", "Dim a%(4294967296, 4294967296)\n",
     "<editor>:1:20: semantic error: array 'a%' is too large; an array may hold at most 1099511627776 bytes"},
    {"HugeConstantSize", "Const N = &H7FFFFFFFFFFFFFFF\nDim a%(N)\n",
     "<editor>:2:8: semantic error: array 'a%' is too large; an array may hold at most 1099511627776 bytes"},
    {"HugeLocalArray", "Sub S()\n    Dim b!(2, &H100000000000)\nEnd Sub\nS\n",
     "<editor>:2:15: semantic error: array 'b!' is too large; an array may hold at most 1099511627776 bytes"},
    {"HugeFieldArray", "Type T\n    Field a%(4294967296, 4294967296)\nEnd Type\n",
     "<editor>:2:26: semantic error: field 'a%' is too large; an array may hold at most 1099511627776 bytes"},
    {"NegativeConstantSize", "Const N = 2\nDim a%(N - 5)\n",
     "<editor>:2:10: semantic error: the size of array 'a%' must not be negative"},
    // A literal that does not fit an Integer
    {"OverflowingLiteral", "x = 1\ny = 99999999999999999999\n",
     "<editor>:2:5: Value was either too large or too small for an Int64: '99999999999999999999'."},
};

// The name generator makes each entry's name its test name, so names must stay unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Programs, ZbfrontCheckRefusesTest, ::testing::ValuesIn(RefusedPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// Sizes up to the limit pass: large arrays live on the heap.
TEST(ZbfrontCheckTest, ArrayJustBelowTheSizeLimitIsAccepted) {
    // Both a one-dimensional and a two-dimensional array close to the limit named in the refusals
    // above are accepted.
    const CheckRun run = Check(QStringLiteral("-"), QByteArray("Dim a%(&H2000000000)\nDim f!(2, &H2000000000)\n"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("OK\n"));
}

TEST(ZbfrontCheckTest, SemanticErrorPrintsItsMessageAndExits1) {
    // a is declared by Dim, so only b is undefined; column 9 is where b starts in "x = a + b".
    const CheckRun run = Check(QStringLiteral("-"), QByteArray("Dim a\nx = a + b\n"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QStringLiteral("<editor>:2:9: semantic error: undefined variable 'b'\n"));
}

TEST(ZbfrontCheckTest, SyntaxErrorPrintsItsMessageAndExits1) {
    const CheckRun run = Check(QStringLiteral("-"), QByteArray("x = (\n"));
    EXPECT_EQ(run.exitCode, 1);
    // Only the position and the kind of error are fixed; the rest of the syntax message may vary.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("<editor>:1:6: syntax error: "))) << run.out.toStdString();
}

TEST(ZbfrontCheckTest, MissingFileExits2) {
    // A file that cannot be read gives exit code 2, apart from the 1 of a rejected program; the
    // output is not checked.
    const CheckRun run = Check(QStringLiteral(ZB_SOURCE_DIR "/no/such/file.zb"));
    EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
