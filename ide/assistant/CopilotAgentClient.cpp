/*
 * Runs the Copilot agent as a child process and speaks JSON-RPC with it over its standard streams,
 * using the framing helpers. CopilotAgentClient may be called from any thread, but a private
 * QThread owns a Connection holding the QProcess, so every process call and write is marshalled
 * onto that thread with invokeMethod. Request registers a PendingCall under a fresh id in
 * m_pending and blocks until OnMessage completes it, OnExit fails it or cancellation wakes it.
 * m_mutex guards the running flag, ids, pending map and connection pointer. Start must succeed
 * before Request or Post do anything, and after Dispose, Start throws.
 */
#include "CopilotAgentClient.h"

#include "CopilotAgentFraming.h"
#include "CopilotAgentProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QThread>

#include <condition_variable>

namespace ZavikBasic::Ide::Assistant {

namespace {

#if defined(Q_PROCESSOR_ARM_64)
// Picks the runtimes subfolder searched for the bundled agent: ARM64 builds look under linux-arm64
// and all others under linux-x64.
const char* const AgentPlatformFolder = "linux-arm64";
#else
const char* const AgentPlatformFolder = "linux-x64";
#endif

// JSON-RPC's own error codes for requests of the agent that we cannot serve.
constexpr long long MethodNotFound = -32601;
constexpr long long InternalError = -32603;

// An agent that ignores the request to stop is killed after this.
constexpr int StopGraceMs = 1000;

// Compact output without ASCII escaping; invalid UTF-8 in a string is replaced with U+FFFD rather
// than throwing, so a bad string from a handler cannot abort a send.
std::string ToUtf8(const AgentJson& message) {
    return message.dump(-1, ' ', false, AgentJson::error_handler_t::replace);
}

}  // namespace

// A non-blank COPILOT_CLI_PATH wins and must name an existing file. Otherwise the agent is
// expected at runtimes/<platform>/native/copilot beside the application, or below the current
// directory when no application object exists.
QString FindCopilotAgentExecutable() {
    const QString fromEnvironment = qEnvironmentVariable("COPILOT_CLI_PATH");
    if (!fromEnvironment.trimmed().isEmpty()) {
        if (!QFileInfo(fromEnvironment).isFile()) {
            throw IOException(QStringLiteral("The Copilot agent was not found at ") + fromEnvironment +
                              QStringLiteral(" (COPILOT_CLI_PATH)."));
        }
        return fromEnvironment;
    }
    const QString applicationDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QStringLiteral(".");
    const QString besideApplication = applicationDir + QStringLiteral("/runtimes/") +
                                      QLatin1String(AgentPlatformFolder) + QStringLiteral("/native/copilot");
    if (QFileInfo(besideApplication).isFile()) return besideApplication;
    throw IOException(QStringLiteral("The Copilot agent was not found. Set COPILOT_CLI_PATH to the agent's executable, "
                                     "or install it as ") +
                      besideApplication + QLatin1Char('.'));
}

// A request waiting for its reply.
struct CopilotAgentClient::PendingCall {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool cancelled = false;
    AgentJson result;
    std::exception_ptr error;

    void Complete(AgentJson value, std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex);
            // The first completion wins, so a reply racing with OnExit cannot overwrite an outcome
            // already set.
            if (done) return;
            done = true;
            result = std::move(value);
            error = std::move(failure);
        }
        changed.notify_all();
    }
    void Cancel() {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        changed.notify_all();
    }
    // True once answered; false when cancelled first.
    bool Wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return done || cancelled; });
        // When both happened, done wins, so an answer that arrived before the wake-up is still
        // returned.
        return done;
    }
};

// The process and its byte streams, on the client's thread.
class CopilotAgentClient::Connection : public QObject {
public:
    explicit Connection(CopilotAgentClient& owner) : m_owner(owner) {}

    // Empty on success, else why the agent could not be started.
    QString StartProcess(const QString& executable) {
        // A restart after an exit replaces the old process and resets the decoder, so no half
        // frame from the old agent is joined to the new one's output.
        delete m_process;
        m_process = new QProcess(this);
        m_decoder = AgentFrameDecoder();
        m_stopping = false;
        m_brokenReason.clear();

        const Options& options = m_owner.m_options;
        m_process->setProgram(executable);
        m_process->setArguments(options.Arguments);
        if (!options.WorkingDirectory.isEmpty()) m_process->setWorkingDirectory(options.WorkingDirectory);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The token goes only into the child's environment, under the variable name the options
        // give.
        if (!options.TokenVariable.isEmpty()) environment.insert(options.TokenVariable, options.Token);
        m_process->setProcessEnvironment(environment);
        // The agent's diagnostics are not ours to keep: they could quote what it was given.
        m_process->setStandardErrorFile(QProcess::nullDevice());
        // The agent gets its own process group so Stop and OnFinished can end what it spawned by
        // group id.
        PlaceInOwnProcessGroup(*m_process);

        connect(m_process, &QProcess::readyReadStandardOutput, this, [this] { OnReadyRead(); });
        connect(m_process, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) { OnFinished(exitCode, status); });

        m_process->start(QIODevice::ReadWrite);
        // Waits up to 30 seconds; on failure the process is deleted here, and m_running stays
        // false.
        if (!m_process->waitForStarted(30000)) {
            const QString error = m_process->errorString();
            delete m_process;
            m_process = nullptr;
            return error.isEmpty() ? QStringLiteral("unknown error") : error;
        }
        m_processId = m_process->processId();
        // m_running is published only once the process has started, so Request never registers a
        // call for an agent that is not there.
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_running = true;
        m_owner.m_processId = m_processId;
        return {};
    }

    void Write(const QByteArray& frame) {
        // Frames for a process that is not running are dropped; any pending request is then failed
        // by OnExit.
        if (m_process && m_process->state() == QProcess::Running) m_process->write(frame);
    }

    // Ends the agent and its group; the pending requests fail with the reason.
    void Stop(const QString& reason) {
        if (!m_process) return;
        // Standard input is closed first, then the group is asked to terminate and given
        // StopGraceMs before it is killed.
        if (m_process->state() != QProcess::NotRunning) {
            m_stopping = true;
            // The first reason is kept, so the message of a broken frame is not replaced by a
            // later stop.
            if (m_brokenReason.isEmpty()) m_brokenReason = reason;
            m_process->closeWriteChannel();
            TerminateProcessGroup(m_processId);
            if (!m_process->waitForFinished(StopGraceMs)) {
                KillProcessGroup(m_processId);
                m_process->waitForFinished(30000);
            }
        }
        // Killed again even when the agent had already exited, for children that outlived it.
        KillProcessGroup(m_processId);
    }

    void DeleteProcess() {
        delete m_process;
        m_process = nullptr;
    }

private:
    void OnReadyRead() {
        if (!m_process) return;
        // Output may arrive split or merged; the decoder buffers the bytes and Next yields each
        // whole body in turn.
        m_decoder.Append(m_process->readAllStandardOutput());
        try {
            while (std::optional<QByteArray> body = m_decoder.Next()) {
                m_owner.OnMessage(*body);
                // A message may lead to Stop on this thread, after which nothing more from this
                // agent is handled.
                if (!m_process || m_stopping) return;
            }
        } catch (const AgentFrameException& error) {
            // Nothing after a broken frame can be trusted: end this agent.
            Stop(error.Message());
        }
    }

    void OnFinished(int exitCode, QProcess::ExitStatus status) {
        // Processes the agent started and left behind go with it.
        KillProcessGroup(m_processId);
        // A reason set by Stop takes priority over the exit code, so callers learn why the agent
        // was ended.
        QString reason = m_brokenReason;
        if (reason.isEmpty()) {
            reason = status == QProcess::CrashExit ? QStringLiteral("The Copilot agent stopped unexpectedly.")
                                                   : QStringLiteral("The Copilot agent exited with code ") +
                                                         QString::number(exitCode) + QLatin1Char('.');
        }
        m_owner.OnExit(reason);
    }

    CopilotAgentClient& m_owner;
    QProcess* m_process = nullptr;
    qint64 m_processId = 0;
    AgentFrameDecoder m_decoder;
    bool m_stopping = false;
    QString m_brokenReason;
};

CopilotAgentClient::CopilotAgentClient(Options options) : m_options(std::move(options)) {}

CopilotAgentClient::~CopilotAgentClient() { Dispose(); }

// Handlers are stored without locking and read on the agent thread in OnMessage and OnExit, so
// they are set before Start.
void CopilotAgentClient::SetNotificationHandler(NotificationHandler handler) { m_onNotification = std::move(handler); }
void CopilotAgentClient::SetRequestHandler(RequestHandler handler) { m_onRequest = std::move(handler); }
void CopilotAgentClient::SetExitHandler(ExitHandler handler) { m_onExit = std::move(handler); }

void CopilotAgentClient::Start() {
    // m_startMutex orders Start against other Start calls and against Dispose, so only one caller
    // creates the thread and Connection.
    std::lock_guard startLock(m_startMutex);
    {
        std::lock_guard lock(m_mutex);
        if (m_disposed) throw AgentExitedException(QStringLiteral("The Copilot agent client has been disposed."));
        if (m_running) return;
    }
    const QString executable = m_options.Executable.isEmpty() ? FindCopilotAgentExecutable() : m_options.Executable;
    // The thread and Connection are made once and reused when Start runs again after the agent
    // exited.
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("Copilot agent"));
        m_thread->start();
        auto* connection = new Connection(*this);
        // Moved before any use, so the QProcess that StartProcess creates with the Connection as
        // parent lives on the agent thread.
        connection->moveToThread(m_thread.get());
        std::lock_guard lock(m_mutex);
        m_connection = connection;
    }
    QString error;
    // Blocks until StartProcess has run on the agent thread, which is why capturing error and
    // executable by reference holds; calling this from that thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_connection, [this, &error, &executable] { error = m_connection->StartProcess(executable); },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        throw AgentExitedException(QStringLiteral("The Copilot agent could not be started: ") + error);
    }
}

bool CopilotAgentClient::IsRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

qint64 CopilotAgentClient::ProcessId() const {
    std::lock_guard lock(m_mutex);
    return m_processId;
}

AgentJson CopilotAgentClient::Request(const std::string& method, AgentJson params,
                                      const CancellationToken& cancellation) {
    // A token cancelled before sending throws without using an id.
    cancellation.ThrowIfCancellationRequested();
    auto call = std::make_shared<PendingCall>();
    long long id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running) {
            throw AgentExitedException(m_exitReason.isEmpty() ? QStringLiteral("The Copilot agent is not running.")
                                                              : m_exitReason);
        }
        id = m_nextId++;
        // Registered before the frame is queued, so even an immediate reply finds its call.
        m_pending[id] = call;
    }
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});

    // The callback holds its own shared_ptr, so the PendingCall outlives this frame if
    // cancellation fires late.
    CancellationRegistration registration = cancellation.Register([call] { call->Cancel(); });
    if (!call->Wait()) {
        std::lock_guard lock(m_mutex);
        // Removing the id makes a reply that arrives later find nothing in OnMessage and be
        // dropped.
        m_pending.erase(id);
        throw OperationCanceledException();
    }
    // Either an AgentRpcException from the agent's error reply or an AgentExitedException from
    // OnExit.
    if (call->error) std::rethrow_exception(call->error);
    return std::move(call->result);
}

// A request whose answer is not wanted: its id is used but never registered, so the reply is
// dropped in OnMessage. Nothing is sent while the agent is not running.
void CopilotAgentClient::Post(const std::string& method, AgentJson params) {
    long long id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running) return;
        id = m_nextId++;
    }
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}

void CopilotAgentClient::Notify(const std::string& method, AgentJson params) {
    // Without an id the agent sends no reply.
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void CopilotAgentClient::Send(const AgentJson& message) {
    // Encoded before taking the lock, which is held only to read m_connection and queue the write.
    const QByteArray frame = EncodeAgentFrame(QByteArray::fromStdString(ToUtf8(message)));
    std::lock_guard lock(m_mutex);
    if (!m_connection) return;
    // Queued even on the client's own thread, so frames leave in the order they were made.
    Connection* connection = m_connection;
    QMetaObject::invokeMethod(
        connection, [connection, frame] { connection->Write(frame); }, Qt::QueuedConnection);
}

void CopilotAgentClient::OnMessage(const QByteArray& body) {
    // A body that is not a JSON object answers nothing we wait for; it is dropped.
    const AgentJson message = AgentJson::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!message.is_object()) return;

    const auto method = message.find("method");
    // A method means the agent is calling us: without an id it is a notification, with one a
    // request that must be answered with the same id.
    if (method != message.end() && method->is_string()) {
        const std::string name = method->get<std::string>();
        const auto paramsIt = message.find("params");
        // Missing params are passed to handlers as an empty object.
        const AgentJson params = paramsIt != message.end() ? *paramsIt : AgentJson::object();
        const auto id = message.find("id");
        if (id == message.end()) {
            if (m_onNotification) {
                try {
                    m_onNotification(name, params);
                } catch (...) {
                    // A handler's fault must not break the stream.
                }
            }
            return;
        }
        // The id is echoed exactly as received, whatever its JSON type.
        AgentJson reply{{"jsonrpc", "2.0"}, {"id", *id}};
        if (!m_onRequest) {
            reply["error"] = {{"code", MethodNotFound}, {"message", "Method not found: " + name}};
        } else {
            try {
                reply["result"] = m_onRequest(name, params);
            } catch (const std::exception& error) {
                // Only std::exception is caught here; its message goes back to the agent under
                // InternalError.
                reply["error"] = {{"code", InternalError}, {"message", error.what()}};
            }
        }
        // Queued like any other frame, so the reply leaves after frames the handler itself sent.
        Send(reply);
        return;
    }

    const auto id = message.find("id");
    // Our own ids are integers, so any other id cannot match a waiting call.
    if (id == message.end() || !id->is_number_integer()) return;
    std::shared_ptr<PendingCall> call;
    {
        std::lock_guard lock(m_mutex);
        const auto pending = m_pending.find(id->get<long long>());
        if (pending == m_pending.end()) return;
        call = pending->second;
        // Removed under the lock before completion, so a duplicate reply with the same id finds
        // nothing.
        m_pending.erase(pending);
    }
    const auto error = message.find("error");
    if (error != message.end()) {
        long long code = 0;
        QString text = QStringLiteral("The Copilot agent reported an error.");
        if (error->is_object()) {
            const auto codeIt = error->find("code");
            if (codeIt != error->end() && codeIt->is_number_integer()) code = codeIt->get<long long>();
            const auto messageIt = error->find("message");
            if (messageIt != error->end() && messageIt->is_string() &&
                !messageIt->get_ref<const std::string&>().empty()) {
                text = QString::fromStdString(messageIt->get<std::string>());
            }
        }
        // Code 0 and a generic message stand in for fields that are missing or malformed.
        call->Complete({}, std::make_exception_ptr(AgentRpcException(code, text)));
        return;
    }
    const auto result = message.find("result");
    // A reply with no result completes with null JSON.
    call->Complete(result != message.end() ? *result : AgentJson(), nullptr);
}

void CopilotAgentClient::OnExit(const QString& reason) {
    std::map<long long, std::shared_ptr<PendingCall>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_exitReason = reason;
        // The map is emptied under the lock, so new requests fail at once with m_exitReason while
        // the old calls are completed outside the lock.
        pending.swap(m_pending);
    }
    if (m_onExit) {
        try {
            m_onExit(reason);
        } catch (...) {}
    }
    // Waiters are woken only after the exit handler has run.
    for (auto& [id, call] : pending) call->Complete({}, std::make_exception_ptr(AgentExitedException(reason)));
}

void CopilotAgentClient::Dispose() {
    {
        std::lock_guard lock(m_mutex);
        // A second call, including the destructor's after an explicit Dispose, does nothing. The
        // flag is set before waiting on m_startMutex, so a Start queued behind it throws once it
        // gets in.
        if (m_disposed) return;
        m_disposed = true;
    }
    std::lock_guard startLock(m_startMutex);
    // Never started: there is no thread or agent to stop.
    if (!m_thread) return;
    Connection* connection = m_connection;
    // Stop and delete run on the agent thread, where the process lives, before the thread is told
    // to quit.
    QMetaObject::invokeMethod(
        connection,
        [connection] {
            connection->Stop(QStringLiteral("The Copilot agent was stopped."));
            connection->DeleteProcess();
        },
        Qt::BlockingQueuedConnection);
    {
        std::lock_guard lock(m_mutex);
        // Cleared so that Send drops frames from now on.
        m_connection = nullptr;
    }
    m_thread->quit();
    m_thread->wait();
    // Deleted only after the thread has finished, so no queued Write can still run on it.
    delete connection;
    m_thread.reset();
}

}  // namespace ZavikBasic::Ide::Assistant
