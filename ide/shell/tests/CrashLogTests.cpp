/*
 * Checks the crash log under the data folder. Each record is four lines: a separator, a UTC
 * timestamp, the source name and the exception details, appended after what the file already
 * holds. Records come from direct calls to WriteExceptionLog and from a helper process that fails
 * in an event handler, a thread, a background task or a crash signal. XDG_DATA_HOME points at a
 * temporary folder in each case.
 */
#include "ShellTestSupport.h"
#include "ide/shell/App.h"
#include "ide/shell/AppVersion.h"
#include "ide/shell/ShellPaths.h"

#include <QDateTime>
#include <QTimeZone>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <csignal>
#include <stdexcept>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// m_env must follow m_data, because members are built in declaration order and m_env reads
// m_data's path.
class CrashLogTest : public ::testing::Test {
protected:
    QString LogPath() const { return m_data.File(QStringLiteral("ZavikBasic/Logs/ide-crash.log")); }
    QString LogText() const { return QString::fromUtf8(ReadAll(LogPath())); }

    TempFolder m_data;
    ScopedEnv m_env{"XDG_DATA_HOME", m_data.Path()};
};

// One record: the ==== line, then an ISO time with seven fraction digits and a +00:00 offset
// (capture 1). Then come the source (capture 2) and a single details line (capture 3).
const QString RecordPattern =
    QStringLiteral("====\n(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{7}\\+00:00)\n([^\n]*)\n([^\n]*)\n");

TEST_F(CrashLogTest, WritesTheFourLineRecord) {
    EXPECT_EQ(ShellPaths::CrashLogFilePath(), LogPath());
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    App::WriteExceptionLog(App::UnobservedTaskExceptionSource,
                           std::make_exception_ptr(std::runtime_error("disk on fire")));

    const QRegularExpressionMatch match =
        QRegularExpression(QLatin1Char('^') + RecordPattern + QLatin1Char('$')).match(LogText());
    ASSERT_TRUE(match.hasMatch()) << LogText().toStdString();
    // Only the first 19 characters, down to the seconds, are parsed. The checks below therefore
    // allow one second on either side.
    QDateTime written = QDateTime::fromString(match.captured(1).left(19), Qt::ISODate);
    written.setTimeZone(QTimeZone::utc());
    EXPECT_GE(written, before);
    EXPECT_LE(written, QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_EQ(match.captured(2), QStringLiteral("TaskScheduler.UnobservedTaskException"));
    EXPECT_EQ(match.captured(3), QStringLiteral("std::runtime_error: disk on fire"));
}

TEST_F(CrashLogTest, AppendsRecordsAfterEachOther) {
    WriteAll(LogPath(), "earlier content\n");
    // A null exception still writes a record, with a fixed details line.
    App::WriteExceptionLog(App::UnhandledExceptionSource, nullptr);
    try {
        try {
            throw std::out_of_range("inner cause");
        } catch (...) {
            // A nested exception: the single details line must carry both the outer message and
            // the inner cause.
            std::throw_with_nested(std::runtime_error("outer failure"));
        }
    } catch (...) {
        App::WriteExceptionLog(App::UiThreadExceptionSource, std::current_exception());
    }

    const QString text = LogText();
    // The earlier content must stay first, followed by both records in call order. Captures 4 to 6
    // belong to the second record.
    const QRegularExpression two(QStringLiteral("^earlier content\n") + RecordPattern + RecordPattern +
                                 QLatin1Char('$'));
    const QRegularExpressionMatch match = two.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    EXPECT_EQ(match.captured(2), QStringLiteral("AppDomain.CurrentDomain.UnhandledException"));
    EXPECT_EQ(match.captured(3), QStringLiteral("(no exception details)"));
    EXPECT_EQ(match.captured(5), QStringLiteral("Dispatcher.UIThread.UnhandledException"));
    EXPECT_TRUE(match.captured(6).contains(QStringLiteral("outer failure")));
    EXPECT_TRUE(match.captured(6).contains(QStringLiteral("inner cause")));
}

TEST_F(CrashLogTest, AnUnwritableLogFolderLosesTheRecordSilently) {
    // A plain file sits where the Logs folder belongs, so the folder cannot be created. The call
    // must not fail the test, and the file keeps its text.
    WriteAll(m_data.File(QStringLiteral("ZavikBasic/Logs")), "a file where the folder belongs");
    EXPECT_NO_FATAL_FAILURE(
        App::WriteExceptionLog(App::UnhandledExceptionSource, std::make_exception_ptr(std::runtime_error("lost"))));
    EXPECT_EQ(ReadAll(m_data.File(QStringLiteral("ZavikBasic/Logs"))), QByteArray("a file where the folder belongs"));
}

// The helper process fails in each way once; each failure writes one record under its
// source name.
TEST_F(CrashLogTest, EachHookWritesItsSourceName) {
    struct Case {
        const char* mode;
        const char* source;
        const char* message;
        // True only for the background-task case, which logs and then exits normally with code 0;
        // the other cases end in a crash.
        bool survives;
    };
    const Case cases[] = {
        {"event", "Dispatcher.UIThread.UnhandledException", "thrown from an event handler", false},
        {"terminate", "AppDomain.CurrentDomain.UnhandledException", "thrown from a thread", false},
        {"task", "TaskScheduler.UnobservedTaskException", "thrown from a background task", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A fresh data folder per case, so each log must hold exactly that case's one record.
        TempFolder data;
        QProcess helper;
        helper.setProcessEnvironment(ChildEnvironment(data.Path(), qEnvironmentVariable("XDG_RUNTIME_DIR")));
        helper.start(QStringLiteral(ZB_CRASH_HELPER), {QString::fromLatin1(c.mode)});
        ASSERT_TRUE(helper.waitForFinished(60000));
        if (c.survives) {
            EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(helper.exitCode(), 0);
        } else {
            EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        }
        const QString text = QString::fromUtf8(ReadAll(data.File(QStringLiteral("ZavikBasic/Logs/ide-crash.log"))));
        const QRegularExpressionMatch match =
            QRegularExpression(QLatin1Char('^') + RecordPattern + QLatin1Char('$')).match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_EQ(match.captured(2), QString::fromLatin1(c.source));
        EXPECT_TRUE(match.captured(3).contains(QString::fromLatin1(c.message))) << match.captured(3).toStdString();
    }
}

// Each crash signal leaves one record written from the handler, and the process still
// ends by that signal.
TEST_F(CrashLogTest, CrashSignalsAppendARecordAndEndTheProcessAsTheSignalWould) {
    const std::pair<int, const char*> signals[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"}};
    for (const auto& [number, name] : signals) {
        SCOPED_TRACE(name);
        TempFolder data;
        QProcess helper;
        helper.setProcessEnvironment(ChildEnvironment(data.Path(), qEnvironmentVariable("XDG_RUNTIME_DIR")));
        helper.start(QStringLiteral(ZB_CRASH_HELPER), {QStringLiteral("signal"), QString::number(number)});
        ASSERT_TRUE(helper.waitForFinished(60000));
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(helper.exitCode(), number);  // the signal that ended it
        const QString text = QString::fromUtf8(ReadAll(data.File(QStringLiteral("ZavikBasic/Logs/ide-crash.log"))));
        const QRegularExpressionMatch match =
            QRegularExpression(QLatin1Char('^') + RecordPattern + QLatin1Char('$')).match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_EQ(match.captured(2), QStringLiteral("Signal ") + QString::fromLatin1(name));
        // The details name the signal and its number, then the application and its version. For
        // example, SIGSEGV gives "SIGSEGV (signal 11) in ZavikBasic IDE" followed by the version
        // text.
        EXPECT_EQ(match.captured(3), QString::fromLatin1(name) + QStringLiteral(" (signal ") + QString::number(number) +
                                         QStringLiteral(") in ZavikBasic IDE ") + GetAppVersionText());
    }
}

}  // namespace
