// BuilderTestSupport.h also prints QStrings readably in failures.
#include "compiler/codegen/TextWriter.h"
#include "compiler/codegen/ZavikBasicBuildPipeline.h"
#include "compiler/codegen/tests/BuilderTestSupport.h"
#include "ide/editor/DocumentFormatter.h"
#include "ide/editor/EditorText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

using namespace ZavikBasic::Ide;

namespace {

// Converts UTF-8 test literals to QString.
QString Q(const char* s) { return QString::fromUtf8(s); }

// ZB_SOURCE_DIR is a string macro given at build time, so fixtures are found whatever folder the
// tests run in.
QString SourceDir() { return QStringLiteral(ZB_SOURCE_DIR); }

// Every .zb file the repository holds (git's list; a walk of the tree without git).
QStringList RepositoryPrograms() {
    QStringList files;
    QProcess git;
    git.setWorkingDirectory(SourceDir());
    // git lists tracked files matching either case of the extension, with paths relative to the
    // working directory, which are then joined to the source folder.
    git.start(QStringLiteral("git"), {QStringLiteral("ls-files"), QStringLiteral("*.zb"), QStringLiteral("*.ZB")});
    // If git is missing, times out after 60 s or fails, the code falls through to walking the
    // folder tree.
    if (git.waitForFinished(60000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0) {
        for (const QString& line : QString::fromUtf8(git.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            files.append(SourceDir() + u'/' + line);
        }
        return files;
    }
    QDirIterator it(SourceDir(), {QStringLiteral("*.zb")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // contains("/build") also drops any path with a segment merely beginning with "build";
        // "/.git/" keeps git's own folder out.
        if (!path.contains(QLatin1String("/build")) && !path.contains(QLatin1String("/.git/"))) files.append(path);
    }
    return files;
}

QString ReadText(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty string, which is formatted as an empty document instead of
    // failing the test.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

TEST(FormatDocumentText, IndentsByBlockKeywords) {
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    // Arguments are (text, use tabs, indent width). The cases show: Case and ElseIf/Else lines at
    // their block's level, a one-line If opens no block, Enum members stay where they are, surplus
    // closers stop at column 0, unclosed openers keep indenting, lines the lexer would refuse
    // still get their level, Rem block text is indented with its blank line keeping the
    // indentation, other blank lines are emptied, and CR and CRLF become LF.
    const Case cases[] = {
        {"select", "Select k\nCase 1\nx = 1\nCase 2\nx = 2\nCase Else\nx = 3\nEnd Select",
         "Select k\nCase 1\n  x = 1\nCase 2\n  x = 2\nCase Else\n  x = 3\nEnd Select"},  // Case at the level of Select
        {"if-else", "If a Then\nx = 1\n   ElseIf b Then\ny = 2\nElse\nz = 3\nEnd If",
         "If a Then\n  x = 1\nElseIf b Then\n  y = 2\nElse\n  z = 3\nEnd If"},
        {"one-line if", "If a Then x = 1\ny = 2", "If a Then x = 1\ny = 2"},
        {"nested loops", "Function F()\nFor i = 1 To 2\nWhile x\nRepeat\nDo\nLoop\nUntil y\nWend\nNext\nEnd Function",
         "Function F()\n  For i = 1 To 2\n    While x\n      Repeat\n        Do\n        Loop\n      Until y\n    "
         "Wend\n  Next\nEnd Function"},
        {"comment line", "Sub S()\n' note\nEnd Sub", "Sub S()\n  ' note\nEnd Sub"},
        {"block comment", "Sub S()\n  rem\nfree text\n\n   END REM\nx = 1\nEnd Sub",
         "Sub S()\n  rem\n  free text\n  \n  END REM\n  x = 1\nEnd Sub"},
        {"blank lines emptied", "Type T\n   \nField a\nEnd Type\n", "Type T\n\n  Field a\nEnd Type\n"},
        {"enum and lone End", "Enum E\nA\nEnd Enum\nEnd", "Enum E\nA\nEnd Enum\nEnd"},
        {"unbalanced closers", "Next\nWend\nx = 1", "Next\nWend\nx = 1"},
        {"unbalanced openers", "While a\nIf b Then\nx", "While a\n  If b Then\n    x"},
        {"refused line keeps its level", "While a\nx = 1.2.3 @ \"\nWend", "While a\n  x = 1.2.3 @ \"\nWend"},
        {"overflowing literal", "While a\nx = 99999999999999999999\nWend", "While a\n  x = 99999999999999999999\nWend"},
        {"trailing blanks", "x = 1   \n", "x = 1\n"},
        {"crlf and lone cr", "While a\r\nx\ry\r\nWend", "While a\n  x\n  y\nWend"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDocumentText(Q(c.input), false, 2), Q(c.expected)) << c.name;
    }
    // With tabs each level is one tab, whatever the width says.
    EXPECT_EQ(FormatDocumentText(Q("If a Then\nx\nEnd If"), true, 2), Q("If a Then\n\tx\nEnd If"));
    EXPECT_EQ(FormatDocumentText(Q("If a Then\nx\nEnd If"), false, 4), Q("If a Then\n    x\nEnd If"));
}

TEST(DetectDocumentNewLine, CrlfAnywhereWins) {
    // A single "\r\n" anywhere chooses CRLF; a lone "\r" does not count, and an empty text gets
    // "\n".
    EXPECT_EQ(DetectDocumentNewLine(Q("a\nb\r\nc")), Q("\r\n"));
    EXPECT_EQ(DetectDocumentNewLine(Q("a\nb\rc")), Q("\n"));
    EXPECT_EQ(DetectDocumentNewLine(QString()), Q("\n"));
}

// "|" marks the caret before and after formatting.
TEST(MapCaretAfterFormat, KeepsTheCaretAtItsPlaceInTheLinesCode) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"If a Then\nPrint |x\nEnd If", "If a Then\n    Print |x\nEnd If"},   // deeper
        {"        Print |x", "Print |x"},                                     // shallower
        {"If a Then\n  |   x = 1\nEnd If", "If a Then\n    |x = 1\nEnd If"},  // in the old indentation
        {"x = 1   |\ny = 2", "x = 1|\ny = 2"},                                // in trailing blanks cut away
        {"If a Then\n\n|", "If a Then\n\n|"},                                 // on an empty last line
    };
    // Each case strips the marker from both texts, checks the formatted text, then checks the
    // mapped caret. For example "        Print |x" has the caret at 14; eight spaces go, so it
    // maps to 6.
    for (const auto& c : cases) {
        QString before = Q(c.before);
        const qsizetype caret = before.indexOf(u'|');
        before.remove(caret, 1);
        const QString formatted = FormatDocumentText(before, false, 4);
        QString expected = Q(c.after);
        const qsizetype wanted = expected.indexOf(u'|');
        expected.remove(wanted, 1);
        ASSERT_EQ(formatted, expected) << c.before;
        EXPECT_EQ(MapCaretAfterFormat(before, formatted, caret), wanted) << c.before;
    }
}

TEST(FormatDocumentText, IsIdempotentOnEveryRepositoryProgram) {
    const QStringList files = RepositoryPrograms();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& path : files) {
        const QString text = ReadText(path);
        for (const bool tabs : {false, true}) {
            // Run both with spaces and with tabs at width 4: a second pass must change nothing.
            const QString once = FormatDocumentText(text, tabs, 4);
            EXPECT_EQ(FormatDocumentText(once, tabs, 4), once) << path.toStdString() << (tabs ? " (tabs)" : "");
            // Formatting must never add or remove a line.
            EXPECT_EQ(SplitEditorLines(once).size(), SplitEditorLines(text).size()) << path.toStdString();
        }
    }
}

// Formatting only moves white space at line ends: a formatted program builds and prints
// what the original prints. One test, a few programs, one clang build each.
TEST(FormatDocumentText, FormattedProgramsBuildAndPrintTheSameOutput) {
    using namespace ZavikBasic::Compiler;
    using namespace ZavikBasic::Compiler::Testing;
    // The runtime may be unavailable; the returned text says why, and the test is skipped instead
    // of failing.
    if (const QString missing = RepositoryRuntimeMissing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const QString programs = SourceDir() + QStringLiteral("/compiler/codegen/tests/programs");
    TempFolder folder;
    int changed = 0;
    // The whole folder is copied with its relative paths so imports and the .expected files
    // resolve in the copy; only .zb files are reformatted, the rest is copied byte for byte.
    QDirIterator it(programs, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes = ReadBytes(path);
        if (path.endsWith(QLatin1String(".zb"))) {
            const QString formatted = FormatDocumentText(QString::fromUtf8(bytes), true, 4);
            if (formatted != QString::fromUtf8(bytes)) ++changed;
            bytes = formatted.toUtf8();
        }
        folder.Write(QDir(programs).relativeFilePath(path), bytes);
    }
    // Guards against a vacuous pass in which no program's text changed.
    ASSERT_GT(changed, 0) << "formatting with tabs changes nothing: the test would prove nothing";
    for (const char* name : {"control", "routines", "records"}) {
        const QString main = folder.Path(QString::fromLatin1(name) + QStringLiteral(".zb"));
        RepositoryRuntimeBuilder builder;
        ASSERT_TRUE(builder.Locked());
        StringWriter writer;
        const auto result = ZavikBasicBuildPipeline::Build(main, &writer, &builder, false);
        // Unlocked right after the build and before any assertion, so a failed build does not
        // leave the builder locked.
        builder.Unlock();
        ASSERT_TRUE(result.Succeeded && result.ExecutableFile) << name << ": " << writer.ToString().toStdString();
        const ProgramRun run = RunProgram(*result.ExecutableFile);
        EXPECT_EQ(run.ExitCode, 0) << name << ": " << run.Error.toStdString();
        // The formatted program's output must match the stored expected output, which was written
        // for the unformatted source.
        EXPECT_EQ(run.Output,
                  QString::fromUtf8(ReadBytes(folder.Path(QString::fromLatin1(name) + QStringLiteral(".expected")))))
            << name;
    }
}
