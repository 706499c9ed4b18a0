#include "NativeBuildPlatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace ZavikBasic::Compiler::NativeBuildPlatform {

ToolRun RunTool(const QString& program, const QStringList& arguments,
                const std::optional<QByteArray>& standardInput) {
    ToolRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Without input the tool reads end-of-file at once.
    if (!standardInput) process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadWrite);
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
    process.waitForFinished(-1);
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    run.Error = QString::fromUtf8(process.readAllStandardError());
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString ApplicationDirectory() {
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

bool LooksLikeExecutable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return file.read(4) == QByteArrayLiteral("\x7f" "ELF");
}

}  // namespace ZavikBasic::Compiler::NativeBuildPlatform
