#pragma once
// Our client of the Copilot command-line agent: JSON-RPC 2.0 over the agent's standard
// streams (framed as in CopilotAgentFraming.h). The agent runs as a child process in a
// process group of its own, started without a shell; the access token reaches it in its
// environment only.
//
// The process lives on a thread of the client's own with its own event loop, so requests
// may be made from any other thread; they block until the reply, the agent's exit or
// cancellation. Handlers of what the agent sends run on that thread, one at a time and in
// the agent's order; they must not make requests of the client themselves.

#include "common/Cancellation.h"
#include "common/Errors.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QThread;

namespace ZavikBasic::Ide::Assistant {

using AgentJson = nlohmann::ordered_json;

// The agent answered a request with a JSON-RPC error; the message is the agent's.
class AgentRpcException : public InvalidOperationException {
public:
    AgentRpcException(long long code, QString message) : InvalidOperationException(std::move(message)), m_code(code) {}
    long long Code() const noexcept { return m_code; }

private:
    long long m_code;
};

// The agent is not running: it could not be started, it exited, or the client was disposed.
class AgentExitedException : public IOException {
public:
    using IOException::IOException;
};

// Where the agent is: COPILOT_CLI_PATH when set, else "copilot" in runtimes/<platform>/native
// beside the application. Throws IOException with a message that tells the user where to
// put it.
QString FindCopilotAgentExecutable();

class CopilotAgentClient {
public:
    struct Options {
        // Empty: found by FindCopilotAgentExecutable each time the agent starts.
        QString Executable;
        QStringList Arguments;
        QString WorkingDirectory;
        // Put into the agent's environment under this name (never into its arguments).
        QString TokenVariable;
        QString Token;
    };

    using NotificationHandler = std::function<void(const std::string& method, const AgentJson& params)>;
    // Answers a request of the agent; an exception becomes a JSON-RPC error reply.
    using RequestHandler = std::function<AgentJson(const std::string& method, const AgentJson& params)>;
    // Called once per agent process when it ends, with the reason as the pending requests see it.
    using ExitHandler = std::function<void(const QString& reason)>;

    explicit CopilotAgentClient(Options options);
    // Disposes: no agent process outlives the client.
    ~CopilotAgentClient();
    CopilotAgentClient(const CopilotAgentClient&) = delete;
    CopilotAgentClient& operator=(const CopilotAgentClient&) = delete;

    // Set before the agent starts.
    void SetNotificationHandler(NotificationHandler handler);
    void SetRequestHandler(RequestHandler handler);
    void SetExitHandler(ExitHandler handler);

    // Starts the agent unless it runs; after an exit a new agent is started. Throws
    // IOException when it cannot be found or started.
    void Start();
    bool IsRunning() const;
    qint64 ProcessId() const;

    // Sends a request and blocks for its result. Throws AgentRpcException for an error
    // reply, AgentExitedException when the agent is not running or exits first, and
    // OperationCanceledException when the token fires (a late reply is then dropped).
    AgentJson Request(const std::string& method, AgentJson params, const CancellationToken& cancellation);
    // Sends a request whose reply nobody waits for.
    void Post(const std::string& method, AgentJson params);
    void Notify(const std::string& method, AgentJson params);

    // Fails every pending request, stops the agent and every process of its group, and
    // ends the client's thread. Idempotent; never call it from a handler.
    void Dispose();

private:
    class Connection;
    struct PendingCall;

    void Send(const AgentJson& message);
    void OnMessage(const QByteArray& body);
    void OnExit(const QString& reason);

    Options m_options;
    NotificationHandler m_onNotification;
    RequestHandler m_onRequest;
    ExitHandler m_onExit;

    std::mutex m_startMutex;  // one start at a time
    mutable std::mutex m_mutex;
    bool m_running = false;
    bool m_disposed = false;
    QString m_exitReason;  // why the last agent ended, for requests made after it
    qint64 m_processId = 0;
    long long m_nextId = 1;
    std::map<long long, std::shared_ptr<PendingCall>> m_pending;

    std::unique_ptr<QThread> m_thread;
    Connection* m_connection = nullptr;  // lives on m_thread
};

}  // namespace ZavikBasic::Ide::Assistant
