#pragma once
// What the native executable builder needs of the operating system: running a tool with
// its standard streams redirected, the folder of the running program, and a lock that
// builds in other processes respect.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace ZavikBasic::Compiler::NativeBuildPlatform {

struct ToolRun {
    bool Started = false;
    QString StartError;  // the system's reason when the tool could not be started
    int ExitCode = -1;   // -1 when the tool ended by a signal
    QString Output;
    QString Error;
};

// Starts the tool directly (no shell, every argument passed as it is, the environment and
// working folder inherited), reads its output and error streams to their ends at the same
// time, writes standardInput (when given) and closes it, and waits for the exit without a
// time-out.
ToolRun RunTool(const QString& program, const QStringList& arguments,
                const std::optional<QByteArray>& standardInput = std::nullopt);

// The folder of the running executable.
QString ApplicationDirectory();

// Whether the file begins like an executable of this platform.
bool LooksLikeExecutable(const QString& path);

// An exclusive lock on a file (created when missing), held while the object lives; the
// constructor waits until no other holder, in any process, has it. The system drops it
// when a holder dies, so no stale lock survives a crash. Throws IOException when the
// file cannot be opened.
class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_descriptor = -1;
};

}  // namespace ZavikBasic::Compiler::NativeBuildPlatform
