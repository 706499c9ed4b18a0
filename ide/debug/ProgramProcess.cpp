#include "ProgramProcess.h"

#include "common/Errors.h"

#include <QFileInfo>
#include <QProcess>
#include <QPromise>

namespace ZavikBasic::Ide {

ProgramProcess::ProgramProcess(const QString& executablePath, QObject* parent)
    : QObject(parent), m_executablePath(executablePath), m_process(new QProcess(this)) {
    m_process->setProgram(executablePath);
    const QString folder = QFileInfo(executablePath).path();
    if (!executablePath.contains(QLatin1Char('/')) || folder.isEmpty())
        m_process->setWorkingDirectory(QString());
    else
        m_process->setWorkingDirectory(folder);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    m_process->setChildProcessModifier([] { ProgramProcessGroup::EnterOwnGroup(); });
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] { ReadStream(false, false); });
    connect(m_process, &QProcess::readyReadStandardError, this, [this] { ReadStream(true, false); });
    connect(m_process, &QProcess::finished, this, [this] { Process_Finished(); });
}

ProgramProcess::~ProgramProcess() {
    m_process->disconnect(this);
    if (m_processId > 0 && !m_hasExited) {
        ProgramProcessGroup::Kill(m_processId);
        m_process->waitForFinished(5000);  // killed: it ends at once
    }
}

QString ProgramProcess::ExecutableName() const { return QFileInfo(m_executablePath).fileName(); }

void ProgramProcess::AttachOutputHandlers(LinesHandler output, LinesHandler error) {
    m_outputLines = std::move(output);
    m_errorLines = std::move(error);
}

void ProgramProcess::DetachOutputHandlers() {
    m_outputLines = nullptr;
    m_errorLines = nullptr;
}

void ProgramProcess::Start(const QProcessEnvironment& environment) {
    m_process->setProcessEnvironment(environment);
    m_process->start(QIODevice::ReadOnly);
    // Only the exec hand-over is waited for; a missing or refused file fails here.
    if (!m_process->waitForStarted(-1))
        throw InvalidOperationException(QStringLiteral("Failed to launch '") + m_executablePath + QStringLiteral("'."));
    m_processId = m_process->processId();
}

void ProgramProcess::ReadStream(bool error, bool atEnd) {
    m_process->setReadChannel(error ? QProcess::StandardError : QProcess::StandardOutput);
    QByteArray& pending = m_pending[error ? 1 : 0];
    pending += m_process->readAll();
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
        qsizetype stop = end;
        if (stop > start && pending[stop - 1] == '\r') --stop;
        lines << QString::fromUtf8(pending.constData() + start, stop - start);
        start = end + 1;
    }
    pending.remove(0, start);
    if (atEnd && !pending.isEmpty()) {
        if (pending.endsWith('\r')) pending.chop(1);
        lines << QString::fromUtf8(pending);
        pending.clear();
    }
    const LinesHandler& handler = error ? m_errorLines : m_outputLines;
    if (!lines.isEmpty() && handler) handler(lines);
}

void ProgramProcess::Process_Finished() {
    if (m_hasExited) return;
    ReadStream(false, true);
    ReadStream(true, true);
    m_hasExited = true;
    auto waits = std::move(m_exitWaits);
    for (const auto& wait : waits) wait->finish();
    if (m_exited) m_exited();
}

QFuture<void> ProgramProcess::WaitForExitAsync() {
    if (m_hasExited || m_processId <= 0) return QtFuture::makeReadyFuture();
    auto wait = std::make_shared<QPromise<void>>();
    wait->start();
    m_exitWaits.push_back(wait);
    return wait->future();
}

QFuture<void> ProgramProcess::KillTreeAsync() {
    QFuture<void> exited = WaitForExitAsync();
    if (!m_hasExited) ProgramProcessGroup::Kill(m_processId);
    return exited;
}

}  // namespace ZavikBasic::Ide
