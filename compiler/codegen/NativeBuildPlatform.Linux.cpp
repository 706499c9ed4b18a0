/*
 * Linux versions of the platform services. RunTool wraps QProcess, and ApplicationDirectory falls
 * back to /proc when no Qt application exists. LooksLikeExecutable compares the first four bytes
 * with the ELF magic, and FileLock holds a flock on an opened descriptor.
 */
#include "NativeBuildPlatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "common/Errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ZavikBasic::Compiler::NativeBuildPlatform {

ToolRun RunTool(const QString& program, const QStringList& arguments, const std::optional<QByteArray>& standardInput) {
    ToolRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Without input the tool reads end-of-file at once.
    if (!standardInput) process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadWrite);
    // Waits without a time-out. On failure, Started stays false and ExitCode stays -1.
    if (!process.waitForStarted(-1)) {
        run.StartError = process.errorString();
        return run;
    }
    run.Started = true;
    if (standardInput) {
        // QProcess feeds the input while it drains both output pipes, so a tool that
        // writes a lot before reading everything cannot block the build.
        process.write(*standardInput);
        process.closeWriteChannel();
    }
    // Both streams are buffered during the wait and decoded as UTF-8 after the exit.
    process.waitForFinished(-1);
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    run.Error = QString::fromUtf8(process.readAllStandardError());
    // A crash or signal gives -1 in place of an exit code that has no meaning.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString ApplicationDirectory() {
    // Without a QCoreApplication, it uses the folder of the resolved /proc/self/exe link.
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

bool LooksLikeExecutable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return file.read(4) == QByteArrayLiteral(
                               "\x7f"
                               "ELF");
}

FileLock::FileLock(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps tools started by RunTool from inheriting the descriptor, which would keep
    // the lock held after this object is gone. A newly created file gets mode 0600.
    m_descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_descriptor < 0)
        throw IOException(QStringLiteral("Could not open the lock file '") + path + QStringLiteral("': ") +
                          QString::fromLocal8Bit(std::strerror(errno)));
    // A wait interrupted by a signal is retried. Any other failure closes the descriptor before
    // throwing.
    while (::flock(m_descriptor, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(m_descriptor);
        throw IOException(QStringLiteral("Could not lock '") + path + QStringLiteral("': ") +
                          QString::fromLocal8Bit(std::strerror(error)));
    }
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    ::close(m_descriptor);
}

}  // namespace ZavikBasic::Compiler::NativeBuildPlatform
