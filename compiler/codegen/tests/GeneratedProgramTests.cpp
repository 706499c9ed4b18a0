// Small programs that the check accepts, built through the whole pipeline against the
// repository's runtime and run: the build says nothing but its own progress (no compiler or
// linker text, warnings included), and each program prints what the language says it
// prints, or stops with its runtime error. One test builds them all, one after the other, so
// that the clang runs stay few.

#include "BuilderTestSupport.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Compiler {
namespace {

struct ProgramCase {
    const char* name;
    const char* source;
    const char* output;  // standard output
    int exitCode;
    const char* error;  // standard error after "<main file>:", or "" for none
};

const ProgramCase kPrograms[] = {
    {"division",
     "DebugPrint Str(1.0 / 4)\n"
     "DebugPrint Str(1 / 4.0)\n"
     "n% = 3\n"
     "DebugPrint Str(n% / 2.0)\n"
     "DebugPrint Str(n% / 2)\n"
     "DebugPrint Str(7 / 2)\n"
     "s# = 2.345\n"
     "DebugPrint Str(Round(s# * 10) / 10.0)\n"
     "DebugPrint Str(7 Mod 2.0)\n",
     "0.25\n0.25\n1.5\n1\n3\n2.3\n1\n", 0, ""},
    {"integer_range",
     "m% = &H7FFFFFFFFFFFFFFF\n"
     "k% = 9223372036854775807\n"
     "If k% = m% Then\n    DebugPrint \"the largest literal is the largest Integer\"\nEnd If\n"
     "q% = 30000000000000000000.0\n"
     "If q% = m% Then\n    DebugPrint \"a large Double clamps\"\nEnd If\n"
     "d# = -4.0 * m%\n"
     "r% = d#\n"
     "If r% = -m% - 1 Then\n    DebugPrint \"a large negative Double clamps\"\nEnd If\n"
     "c% = 0\n"
     "For i% = m% - 3 To m%\n"
     "    c% = c% + 1\n"
     "Next\n"
     "lo% = -m% - 1\n"
     "For i% = lo% + 3 To lo% Step -1\n"
     "    c% = c% + 1\n"
     "Next\n"
     "DebugPrint Str(c%)\n",
     "the largest literal is the largest Integer\na large Double clamps\na large negative Double clamps\n8\n", 0, ""},
    {"arrays",
     "If True Then\n"
     "    Dim a%(3000000)\n"
     "    a[5] = 1\n"
     "    DebugPrint Str(a[5] + a[2999999])\n"
     "End If\n"
     "Dim g%(2000000)\n"
     "g[1999999] = 4\n"
     "Function Flags%(n%)\n"
     "    Dim flags%(5000001)\n"
     "    Dim sized%(n%), names$(n%), on(n%) As Boolean\n"
     "    flags[5000000] = 2\n"
     "    Return flags[5000000] + sized[n% - 1] + StringLen(names[0]) + on[1]\n"
     "End Function\n"
     "Sub Big()\n"
     "    Dim cells#(1500, 1500)\n"
     "    cells[1499, 1499] = 0.5\n"
     "    DebugPrint Str(cells[1499, 1499] + cells[0, 0])\n"
     "End Sub\n"
     "DebugPrint Str(Flags%(3) + g[1999999])\n"
     "Big\n",
     "1\n6\n0.5\n", 0, ""},
    {"names and strings",
     "Const ZAVIK_BASIC_DEBUG_VALUE_STRING = 5\n"
     "ZAVIKBASIC_RUNTIME_H% = 2\n"
     "a\u2E2Fb% = 4\n"
     "DebugPrint \"What??! ??= ??/\"\n"
     "DebugPrint Str(ZAVIK_BASIC_DEBUG_VALUE_STRING + ZAVIKBASIC_RUNTIME_H% + a\u2E2Fb%)\n",
     "What??! ??= ??/\n11\n", 0, ""},
    {"division by zero", "x% = 5\nz% = 0\nDebugPrint Str(x% / z%)\n", "", 1,
     "3:1: runtime error: integer division by zero\n"},
    {"mod by a constant zero", "Const Z = 2 - 2\nx% = 7\nDebugPrint \"before\"\ny% = x% Mod Z\n", "before\n", 1,
     "4:1: runtime error: integer division by zero\n"},
    {"smallest divided by -1", "lo% = -&H7FFFFFFFFFFFFFFF - 1\nm% = -1\nDebugPrint Str(lo% / m%)\n", "", 1,
     "3:1: runtime error: integer overflow\n"},
    {"negative size", "Sub S(n%)\n    Dim a%(n%)\nEnd Sub\nS -2\n", "", 1,
     "2:9: runtime error: array 'a%' cannot have the negative length -2\n"},
    {"largest index", "Dim a%(3)\nDebugPrint Str(a[9223372036854775807])\n", "", 1,
     "2:1: runtime error: index 9223372036854775807 is out of range in array 'a%': dimension 0 goes from 0 to 2\n"},
};

// Lines that only the C compiler or the linker writes.
bool IsToolText(const QString& line) {
    static const char* const marks[] = {"warning:", "error:", "note:", "stdin:", "undefined reference", "ld:"};
    for (const char* mark : marks)
        if (line.contains(QLatin1String(mark))) return true;
    return false;
}

TEST(GeneratedProgramTest, ProgramsBuildWithoutCompilerTextAndRunAsWritten) {
    using namespace Testing;
    if (const QString missing = RepositoryRuntimeMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    TempFolder folder;
    // A folder name with a line feed, a quote and a backslash ends up in the C text.
    const QString programFolder = QStringLiteral("odd \"name\\\nfolder");
    for (const ProgramCase& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const QString main = folder.Write(
            programFolder + QLatin1Char('/') +
                QString::fromUtf8(program.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".zb"),
            QByteArray(program.source));
        RepositoryRuntimeBuilder builder;
        ASSERT_TRUE(builder.Locked());
        StringWriter writer;
        const auto result = ZavikBasicBuildPipeline::Build(main, &writer, &builder, false);
        builder.Unlock();
        ASSERT_TRUE(result.Succeeded) << writer.ToString().toStdString();
        for (const QString& line : Lines(writer)) EXPECT_FALSE(IsToolText(line)) << line.toStdString();
        ASSERT_TRUE(result.ExecutableFile.has_value());

        const ProgramRun run = RunProgram(*result.ExecutableFile);
        EXPECT_EQ(run.Output, QString::fromUtf8(program.output));
        EXPECT_EQ(run.ExitCode, program.exitCode) << run.Error.toStdString();
        const QString error = QString::fromUtf8(program.error);
        EXPECT_EQ(run.Error, error.isEmpty() ? QString() : main + QLatin1Char(':') + error);
    }
}

}  // namespace
}  // namespace ZavikBasic::Compiler
