// The development driver's check command: OK for an accepted program, the error's message and
// exit code 1 for a rejected one.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct CheckRun {
    int exitCode = -1;
    QString out;
};

CheckRun Check(const QString& file, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral(ZB_ZBFRONT), {QStringLiteral("check"), file});
    if (!input.isNull()) process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return CheckRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(ZbfrontCheckTest, AcceptedProgramPrintsOK) {
    const CheckRun run = Check(QStringLiteral(ZB_SOURCE_DIR "/compiler/semantic/tests/fixtures/arena/main.zb"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("OK\n"));
}

TEST(ZbfrontCheckTest, SemanticErrorPrintsItsMessageAndExits1) {
    const CheckRun run = Check(QStringLiteral("-"), QByteArray("Dim a\nx = a + b\n"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QStringLiteral("<editor>:2:9: semantic error: undefined variable 'b'\n"));
}

TEST(ZbfrontCheckTest, SyntaxErrorPrintsItsMessageAndExits1) {
    const CheckRun run = Check(QStringLiteral("-"), QByteArray("x = (\n"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("<editor>:1:6: syntax error: "))) << run.out.toStdString();
}

TEST(ZbfrontCheckTest, MissingFileExits2) {
    const CheckRun run = Check(QStringLiteral(ZB_SOURCE_DIR "/no/such/file.zb"));
    EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
