// The crash log: App::WriteExceptionLog and the hooks that feed it.
#include "App.h"

#include "AppVersion.h"
#include "ProcessSignals.h"
#include "ShellPaths.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cxxabi.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace ZavikBasic::Ide {

const QString App::UnhandledExceptionSource = QStringLiteral("AppDomain.CurrentDomain.UnhandledException");
const QString App::UnobservedTaskExceptionSource = QStringLiteral("TaskScheduler.UnobservedTaskException");
const QString App::UiThreadExceptionSource = QStringLiteral("Dispatcher.UIThread.UnhandledException");

namespace {

std::terminate_handler s_previousTerminate = nullptr;
std::atomic<bool> s_registered{false};
// Set when a failure was logged under its own source just before the process ends.
std::atomic<bool> s_loggedBeforeTerminate{false};

QString Demangle(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
}

// The exception's type and message, then those of the exceptions nested in it.
QString DescribeException(std::exception_ptr exception) {
    QString text;
    while (exception) {
        std::exception_ptr inner;
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            text += Demangle(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
            try {
                std::rethrow_if_nested(e);
            } catch (...) {
                inner = std::current_exception();
            }
        } catch (...) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            text += (type ? Demangle(type->name()) : QStringLiteral("unknown exception")) +
                    QStringLiteral(": (no message)");
        }
        if (inner) text += QStringLiteral(" ---> ");
        exception = inner;
    }
    return text;
}

// UTC in the round-trip form with seven fraction digits: 2026-01-02T03:04:05.1234567+00:00.
QString RoundTripUtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto seconds = time_point_cast<std::chrono::seconds>(now);
    const long long ticks = duration_cast<nanoseconds>(now - seconds).count() / 100;
    const std::time_t time = system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld+00:00", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ticks);
    return QString::fromLatin1(buffer);
}

// One write with O_APPEND, so records of different threads never interleave.
void AppendWhole(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const ssize_t written = ::write(fd, bytes.constData(), std::size_t(bytes.size()));
    (void)written;
    ::close(fd);
}

void OnTerminate() {
    if (!s_loggedBeforeTerminate.exchange(true)) {
        App::WriteExceptionLog(App::UnhandledExceptionSource, std::current_exception());
    }
    NoteCrashLogged();  // the abort below adds no record of its own
    if (s_previousTerminate) s_previousTerminate();
    std::abort();
}

}  // namespace

void App::WriteExceptionLog(const QString& source, std::exception_ptr exception) noexcept {
    try {
        const QString folder = ShellPaths::CrashLogFolder();
        if (!QDir().mkpath(folder)) return;
        const QString details = exception ? DescribeException(exception) : QStringLiteral("(no exception details)");
        const QString record = QStringLiteral("====\n") + RoundTripUtcNow() + QLatin1Char('\n') + source +
                               QLatin1Char('\n') + details + QLatin1Char('\n');
        AppendWhole(ShellPaths::CrashLogFilePath(), record.toUtf8());
    } catch (...) {
        // The crash log never fails its caller.
    }
}

void App::RegisterGlobalExceptionLogging() {
    if (s_registered.exchange(true)) return;
    s_previousTerminate = std::set_terminate(&OnTerminate);
    InstallCrashSignalLog(ShellPaths::CrashLogFolder(), GetAppVersionText());
}

bool App::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The record names the event handler as the source; the process then ends as
        // for any uncaught failure, without a second record.
        if (!s_loggedBeforeTerminate.exchange(true))
            WriteExceptionLog(UiThreadExceptionSource, std::current_exception());
        NoteCrashLogged();
        std::terminate();
    }
}

}  // namespace ZavikBasic::Ide
