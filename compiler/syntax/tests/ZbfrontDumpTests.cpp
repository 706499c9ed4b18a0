// The development driver's dump command: the syntax dump of a file, or the syntax error's
// message and exit code 1.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The exit code stays -1 until Dump fills it in. The out field holds only standard output, so
// argument errors written to standard error are not seen here.
struct DumpRun {
    int exitCode = -1;
    QString out;
};

// A null input writes nothing, but the write channel is still closed. That way a "-" file, which
// reads standard input, gets end of input instead of waiting.
DumpRun Dump(const QString& file, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral(ZB_ZBFRONT), {QStringLiteral("dump"), file});
    if (!input.isNull()) process.write(input);
    process.closeWriteChannel();
    // A timeout only records a failure; whatever exit code and output the process has are still
    // returned.
    EXPECT_TRUE(process.waitForFinished(30000));
    return DumpRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(ZbfrontDump, PrintsTheDumpOfAFile) {
    const QString folder = QStringLiteral(ZB_SOURCE_DIR "/compiler/syntax/tests/fixtures/");
    const DumpRun run = Dump(folder + QStringLiteral("AllForms.zb"));
    QFile golden(folder + QStringLiteral("AllForms.dump"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(run.exitCode, 0);
    // The golden file writes the source root as $ROOT/, so that text is replaced with the cleaned
    // source directory before the file names are compared.
    const QString expected =
        QString::fromUtf8(golden.readAll())
            .replace(QStringLiteral("$ROOT/"), QDir::cleanPath(QStringLiteral(ZB_SOURCE_DIR)) + QLatin1Char('/'));
    EXPECT_EQ(run.out.toStdString(), expected.toStdString());
}

TEST(ZbfrontDump, ReadsAnEditorTextFromStandardInput) {
    // The "-" argument makes the driver read standard input, and the dump gives that text the file
    // name "<editor>".
    const DumpRun run = Dump(QStringLiteral("-"), QByteArray("Cls\n"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(
        run.out.startsWith(QStringLiteral("ProgramSyntax: ProgramSyntax\n  Statements: [1]\n"
                                          "    [0]: ExpressionStatementSyntax\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("        FileName: \"<editor>\"\n")));
}

TEST(ZbfrontDump, SyntaxErrorPrintsItsMessageAndExits1) {
    const DumpRun run = Dump(QStringLiteral("-"), QByteArray("Goto Nowhere\n"));
    EXPECT_EQ(run.exitCode, 1);
    // A syntax error goes to standard output with a file:line:column prefix, while a bad file
    // argument goes to standard error.
    EXPECT_EQ(run.out,
              QStringLiteral("<editor>:1:1: syntax error: label 'Nowhere' is not accessible from the current scope\n"));
}

TEST(ZbfrontDump, SaysWhatIsWrongWithTheFileArgument) {
    struct Case {
        QString file;
        QString message;
    };
    // Each bad file argument ends with exit code 2 and exactly this message on standard error.
    const Case cases[] = {
        {QString(), QStringLiteral("zbfront: no source file given: the file argument is empty\n")},
        {QStringLiteral("/dev/null"), QStringLiteral("zbfront: '/dev/null' is not a regular file.\n")},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(QStringLiteral(ZB_ZBFRONT), {QStringLiteral("dump"), c.file});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 2) << c.file.toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).toStdString(), c.message.toStdString());
    }
}

}  // namespace
