#pragma once
// Signals sent to the IDE. A request to end (SIGTERM, SIGHUP, SIGINT) reaches the event
// loop as a Qt signal, so the window closes the ordinary way and asks about unsaved work;
// the handler itself only writes a byte to a pipe. A crash (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) appends a record to the crash log with async-signal-safe calls only,
// then ends the process as the signal would. The platform calls live in
// ProcessSignals.Linux.cpp.

#include <QObject>
#include <QString>

namespace ZavikBasic::Ide {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // The one instance of the process, made on first use on the UI thread.
    static TerminationSignals& Instance();

Q_SIGNALS:
    // On the UI thread, from the event loop.
    void TerminationRequested(int signalNumber);

private:
    TerminationSignals();
    void Deliver();

    int m_readFd = -1;
};

// Installs the crash-signal handlers for the crash log in this folder (made when a record
// is written). The record is the crash log's four lines: "====", the UTC time, "Signal "
// and the signal's name, then the name, number and the IDE's version.
void InstallCrashSignalLog(const QString& logFolder, const QString& version);

// A crash already written to the log by other means (an uncaught exception): the abort
// that follows adds no second record.
void NoteCrashLogged();

// The record's third line for a signal: "Signal SIGSEGV".
QString CrashSignalSource(int signalNumber);

}  // namespace ZavikBasic::Ide
