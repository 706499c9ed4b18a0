/*
 * Turns signals into two paths. Termination requests (SIGTERM, SIGHUP, SIGINT) go through a
 * self-pipe: the handler writes the signal number as one byte, a QSocketNotifier wakes the event
 * loop, and Deliver emits TerminationRequested once per byte. Crash signals go to a handler that
 * uses only static buffers filled earlier by InstallCrashSignalLog. It builds one record, appends
 * it to the log file and raises the signal again. InstallCrashSignalLog must run before a crash
 * can be logged, and s_crashLogged is shared with NoteCrashLogged so that only one record is
 * written per process.
 */
#include "ProcessSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZavikBasic::Ide {

namespace {

// --- Requests to end ---

int s_terminationWriteFd = -1;

void OnTerminationSignal(int signalNumber) {
    // write may change errno, and the code the signal interrupted may be about to read it, so the
    // value is put back before returning.
    const int saved = errno;
    // Signal numbers fit in one byte, so one byte per signal is enough for Deliver to tell
    // SIGTERM, SIGHUP and SIGINT apart.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    (void)!::write(s_terminationWriteFd, &byte, 1);
    errno = saved;
}

// --- Crashes: everything the handler needs is prepared beforehand ---

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Each path buffer holds MaxPath bytes including the terminator; CopyPath refuses anything that
// would not fit.
constexpr std::size_t MaxPath = 4096;
constexpr std::size_t MaxFolders = 64;

// The first crash handler to exchange this to true writes the record; later crash signals, and any
// crash after NoteCrashLogged, only re-raise.
std::atomic<bool> s_crashLogged{false};
char s_folders[MaxFolders][MaxPath];  // the log folder and its parents, outermost first
std::size_t s_folderCount = 0;
char s_logFile[MaxPath];
char s_version[128];
// Used through sigaltstack and SA_ONSTACK, so the handler does not need the overflowed thread
// stack.
char s_alternateStack[64 * 1024];  // the handler still runs when the stack overflowed

// The names match CrashSignals; any other number gives the plain word "signal".
const char* SignalName(int signalNumber) {
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// A small text builder on the stack: no allocation, no locale.
struct Line {
    // Text is not null-terminated; Size is the count of bytes that write sends.
    char Text[1024];
    std::size_t Size = 0;
    void Add(const char* text) {
        // Stops silently at 1024 bytes, so an over-long record is cut off rather than overrunning
        // the buffer.
        for (; *text && Size < sizeof Text; ++text) Text[Size++] = *text;
    }
    // Builds digits least significant first, pads with '0' up to width, then copies them out in
    // reverse: 7 with width 2 gives "07", 2024 with width 4 gives "2024".
    void AddNumber(long long value, int width) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 24);
        while (count < width && count < 24) digits[count++] = '0';
        while (count > 0 && Size < sizeof Text) Text[Size++] = digits[--count];
    }
};

// UTC in the crash log's round-trip form, from the days since the epoch by the civil
// calendar (gmtime is not async-signal-safe).
void AddUtcNow(Line& line) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = now.tv_sec;
    // Splits epoch seconds into whole days and the second within the day.
    long long days = seconds / 86400;
    const long long secondOfDay = seconds % 86400;
    // Shifts day 0 to 1 March of year 0, so each computed year ends with February and its leap
    // day; 146097 is the number of days in 400 Gregorian years.
    days += 719468;
    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    // Worked through for the epoch itself: days 719468 gives era 4, dayOfEra 135080, yearOfEra
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Continuing the epoch example: dayOfYear 306, monthIndex 1532 / 153 = 10, day 306 - 306 + 1 =
    // 1.
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // Month indexes 10 and 11 are January and February of the next civil year, hence the +1: 369 +
    // 1600 + 1 = 1970, month 1, so the result is 1970-01-01.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    line.AddNumber(year, 4);
    line.Add("-");
    line.AddNumber(month, 2);
    line.Add("-");
    line.AddNumber(day, 2);
    line.Add("T");
    line.AddNumber(secondOfDay / 3600, 2);
    line.Add(":");
    line.AddNumber(secondOfDay / 60 % 60, 2);
    line.Add(":");
    line.AddNumber(secondOfDay % 60, 2);
    line.Add(".");
    // Nanoseconds divided by 100 give seven digits of 100 ns ticks, padded with leading zeros.
    line.AddNumber(now.tv_nsec / 100, 7);
    line.Add("+00:00");
}

void OnCrashSignal(int signalNumber) {
    if (!s_crashLogged.exchange(true)) {
        // mkdir makes one level at a time, so the folders go outermost first; folders that already
        // exist just make mkdir fail, and that result is ignored.
        for (std::size_t i = 0; i < s_folderCount; ++i) ::mkdir(s_folders[i], 0700);
        // The whole record is built first and then sent in a single write with O_APPEND, so it
        // lands in one piece at the end of the log.
        Line record;
        record.Add("====\n");
        AddUtcNow(record);
        record.Add("\nSignal ");
        record.Add(SignalName(signalNumber));
        record.Add("\n");
        record.Add(SignalName(signalNumber));
        record.Add(" (signal ");
        record.AddNumber(signalNumber, 1);
        record.Add(") in ZavikBasic IDE ");
        record.Add(s_version);
        record.Add("\n");
        // 0600 and the 0700 folders keep the log readable by the user only.
        const int fd = ::open(s_logFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)!::write(fd, record.Text, record.Size);
            ::close(fd);
        }
    }
    // The handler was reset to the default on entry: the signal, raised again, ends the
    // process as it would have (with a core where the system keeps one) once this returns.
    ::raise(signalNumber);
}

// Refuses a path of MaxPath bytes or more so the terminator always fits; the copy includes the
// null byte that QByteArray keeps after its data.
bool CopyPath(char* to, const QByteArray& from) {
    if (std::size_t(from.size()) >= MaxPath) return false;
    std::memcpy(to, from.constData(), std::size_t(from.size()) + 1);
    return true;
}

}  // namespace

// The instance is never deleted, so the pipe's read end and its notifier stay open for as long as
// the installed handlers can fire.
TerminationSignals& TerminationSignals::Instance() {
    static auto* instance = new TerminationSignals;  // lives as long as the process
    return *instance;
}

TerminationSignals::TerminationSignals() {
    int fds[2];
    // O_NONBLOCK on both ends: the handler's write fails rather than blocks when the pipe is full,
    // and Deliver's read loop ends when the pipe is empty. When pipe2 fails, no handler is
    // installed and these signals keep their default action.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_readFd = fds[0];
    s_terminationWriteFd = fds[1];
    // The notifier is parented to this object and fires on the thread that created it, which is
    // why Instance must first be called on the UI thread.
    auto* notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::Deliver);
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signalNumber, &action, nullptr);
}

void TerminationSignals::Deliver() {
    unsigned char bytes[16];
    ssize_t count = 0;
    // Reads until read returns 0 or -1, so several signals queued before one wake-up give one emit
    // each, in the order they arrived.
    while ((count = ::read(m_readFd, bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i) Q_EMIT TerminationRequested(bytes[i]);
}

void InstallCrashSignalLog(const QString& logFolder, const QString& version) {
    // The path is made absolute and cleaned here, because the handler can do no path work of its
    // own.
    const QString folder = QDir::cleanPath(QDir(logFolder).absolutePath());
    QStringList chain;
    // Walks up with QFileInfo::path until "/" and prepends each level: "/home/u/Logs" gives
    // "/home", "/home/u", "/home/u/Logs".
    for (QString at = folder; !at.isEmpty() && at != QStringLiteral("/"); at = QFileInfo(at).path()) chain.prepend(at);
    s_folderCount = 0;
    for (const QString& path : chain) {
        // The chain stops at the 65th level or at the first path too long for a buffer.
        if (s_folderCount == MaxFolders || !CopyPath(s_folders[s_folderCount], QFile::encodeName(path))) break;
        ++s_folderCount;
    }
    // If the log file's path does not fit, no handler is installed and crashes keep their default
    // action.
    if (!CopyPath(s_logFile, QFile::encodeName(folder + QStringLiteral("/ide-crash.log")))) return;
    // The version is cut to 127 bytes so that the terminator copied next still fits.
    const QByteArray versionText = version.toUtf8().left(sizeof s_version - 1);
    std::memcpy(s_version, versionText.constData(), std::size_t(versionText.size()) + 1);

    // All static buffers are filled before any handler is installed, because a crash signal may
    // arrive as soon as sigaction returns.
    stack_t stack{};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = sizeof s_alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = &OnCrashSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry, which is what lets the handler's own
    // raise end the process.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int signalNumber : CrashSignals) ::sigaction(signalNumber, &action, nullptr);
}

void NoteCrashLogged() { s_crashLogged = true; }

// Gives the same text as the third line the handler writes, e.g. "Signal SIGABRT".
QString CrashSignalSource(int signalNumber) {
    return QStringLiteral("Signal ") + QString::fromLatin1(SignalName(signalNumber));
}

}  // namespace ZavikBasic::Ide

#include "moc_ProcessSignals.cpp"
