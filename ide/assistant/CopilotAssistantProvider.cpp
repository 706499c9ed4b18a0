/*
 * Answers assistant requests through one Copilot agent session per request. RunRequest creates a
 * session, sends the conversation flattened into one prompt, then blocks on a Turn until the agent
 * reports idle or an error, exits, or the token fires. Handlers set up in the constructor run on
 * the client's thread and reach the current Turn through Shared, matched by session id, to stream
 * updates and decide permissions. A RequestSlot admits one request at a time, so Shared holds at
 * most one active Turn. Approved writes record each file's prior contents by tool call id, and a
 * successful tool completion turns them into FileChanged updates.
 */
#include "CopilotAssistantProvider.h"

#include "CopilotAgentClient.h"
#include "common/Async.h"
#include "common/SourceText.h"

#include <QDir>
#include <QFileInfo>

#include <condition_variable>

// The conversation with the agent (our side of it; params and results are JSON objects):
//   session.create  {model?, workingDirectory, availableTools?, infiniteSessions{enabled},
//                    streaming, requestPermission, systemMessage?{mode, content}} -> {sessionId}
//   session.send    {sessionId, prompt}
//   session.destroy {sessionId}
//   models.list     {} -> {models: [{id}]}
// The agent notifies "session.event" {sessionId, event{type, data}} and asks
// "permission.request" {sessionId, permissionRequest{kind, toolCallId?, fileName?}}, which is
// answered {kind: "approve-once"} or {kind: "reject", feedback}.

namespace ZavikBasic::Ide::Assistant {

namespace {

const QString ConnectingStatus = QStringLiteral("Connecting to Copilot…");
const QString ThinkingStatus = QStringLiteral("Thinking…");
// Sent back as the reason for every rejection that has no more specific message, including
// requests for a session with no active turn.
const QString NotEnabledFeedback = QStringLiteral("This operation is not enabled in the ZavikBasic assistant.");

// How the agent is started: over its standard streams, authenticated by the given token
// only (never a user logged in on the machine).
const QStringList AgentArguments{QStringLiteral("--stdio"), QStringLiteral("--no-auto-login")};
// Only the variable's name lives here; ClientOptions pairs it with the token, so the token travels
// in the agent's environment.
const QString TokenVariable = QStringLiteral("GITHUB_TOKEN");

// Own exceptions carry a QString message and others fall back to what(), read as UTF-8; the
// authorization and model checks both read messages through this.
QString MessageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
    return QString::fromUtf8(error.what());
}

// Gives empty for a non-object, a missing member or a non-string member, so callers cannot tell an
// absent string from an empty one; OptionalStringMember keeps that difference.
QString StringMember(const AgentJson& object, const char* name) {
    if (!object.is_object()) return {};
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> OptionalStringMember(const AgentJson& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::string Utf8(const QString& text) { return text.toStdString(); }

// The executable is left empty, so the client looks the agent up each time it starts.
CopilotAgentClient::Options ClientOptions(const QString& githubToken, const QString& workingDirectory) {
    return {QString(), AgentArguments, workingDirectory, TokenVariable, githubToken};
}

}  // namespace

// A missing original prints the same as an empty one.
QString CopilotAssistantProvider::PendingFileChange::ToString() const {
    return QStringLiteral("PendingFileChange { Path = ") + Path + QStringLiteral(", OriginalContent = ") +
           OriginalContent.value_or(QString()) + QStringLiteral(" }");
}

// Several writes under one tool call id queue in approval order; the empty id is a key like any
// other.
void CopilotAssistantProvider::PendingFileChanges::Append(const QString& toolCallId, PendingFileChange change) {
    std::lock_guard lock(m_mutex);
    m_queues[toolCallId].push_back(std::move(change));
}

// Removes the queue as it hands it out, so each change is reported at most once; an unknown id
// gives an empty queue.
std::deque<CopilotAssistantProvider::PendingFileChange> CopilotAssistantProvider::PendingFileChanges::Take(
    const QString& toolCallId) {
    std::lock_guard lock(m_mutex);
    const auto it = m_queues.find(toolCallId);
    if (it == m_queues.end()) return {};
    std::deque<PendingFileChange> queue = std::move(it->second);
    m_queues.erase(it);
    return queue;
}

// One request's state, shared with the handlers that run on the agent client's thread.
struct CopilotAssistantProvider::Turn {
    std::string SessionId;
    bool AllowEdits = false;
    bool AllowCommands = false;
    QString WorkingDirectory;
    AssistantUpdateHandler OnUpdate;
    // Filled by permission approvals and drained by tool completions, both on the client's thread;
    // it locks its own mutex.
    PendingFileChanges Pending;

    // Guards FinalAnswer, Streamed, Done, Cancelled and Error; the fields above are set before the
    // turn becomes active and are only read afterwards.
    std::mutex Mutex;
    std::condition_variable Changed;
    QString FinalAnswer;
    // Set once any delta arrives, so the closing assistant.message is not shown a second time.
    bool Streamed = false;
    bool Done = false;
    bool Cancelled = false;
    std::exception_ptr Error;

    // Runs without holding Mutex, so the handler's work does not hold up Finish, Cancel or Wait.
    void Update(AssistantStreamUpdateKind kind, const QString& text, std::optional<QString> path = std::nullopt,
                std::optional<QString> original = std::nullopt) const {
        if (OnUpdate) OnUpdate({kind, text, std::move(path), std::move(original)});
    }

    // Only the first outcome counts: after a session.error, a later session.idle or agent exit
    // changes nothing.
    void Finish(std::exception_ptr error) {
        {
            std::lock_guard lock(Mutex);
            if (Done) return;
            Done = true;
            Error = std::move(error);
        }
        Changed.notify_all();
    }

    // Does not set Done, so a later Finish still records its outcome; Wait wakes and throws
    // cancellation only if the turn is not yet done.
    void Cancel() {
        {
            std::lock_guard lock(Mutex);
            Cancelled = true;
        }
        Changed.notify_all();
    }

    // The final answer once the turn is idle; its error or a cancellation otherwise.
    QString Wait() {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [this] { return Done || Cancelled; });
        // Done takes precedence over Cancelled: a turn that finished before the wake still returns
        // its answer or error.
        if (!Done) throw OperationCanceledException();
        if (Error) std::rethrow_exception(Error);
        return FinalAnswer;
    }

    void OnEvent(const AgentJson& event);
};

// A non-object event is ignored and missing or non-object data is read as empty; only
// session.error and session.idle end the turn, and unknown types do nothing.
void CopilotAssistantProvider::Turn::OnEvent(const AgentJson& event) {
    if (!event.is_object()) return;
    const QString type = StringMember(event, "type");
    const auto dataIt = event.find("data");
    const AgentJson data = dataIt != event.end() && dataIt->is_object() ? *dataIt : AgentJson::object();

    if (type == QLatin1String("assistant.message_delta")) {
        const QString delta = StringMember(data, "deltaContent");
        // An empty delta neither marks the turn as streamed nor reaches the handler.
        if (delta.isEmpty()) return;
        {
            std::lock_guard lock(Mutex);
            Streamed = true;
        }
        Update(AssistantStreamUpdateKind::ContentDelta, delta);
    } else if (type == QLatin1String("assistant.reasoning_delta")) {
        // The reasoning text itself is not passed on; only the status changes.
        Update(AssistantStreamUpdateKind::Status, ThinkingStatus);
    } else if (type == QLatin1String("tool.execution_start")) {
        const QString name = StringMember(data, "toolName");
        Update(AssistantStreamUpdateKind::Status,
               name.trimmed().isEmpty() ? QStringLiteral("Working…") : QStringLiteral("Working: ") + name);
    } else if (type == QLatin1String("tool.execution_progress")) {
        const QString progress = StringMember(data, "progressMessage");
        if (!progress.trimmed().isEmpty()) Update(AssistantStreamUpdateKind::Status, progress);
    } else if (type == QLatin1String("tool.execution_complete")) {
        // Only an explicit boolean success of true reports the queued changes; on failure or a
        // missing flag they are not reported.
        const auto success = data.find("success");
        if (success != data.end() && success->is_boolean() && success->get<bool>()) {
            for (const PendingFileChange& change : Pending.Take(StringMember(data, "toolCallId"))) {
                Update(AssistantStreamUpdateKind::FileChanged,
                       QStringLiteral("Changed ") + QFileInfo(change.Path).fileName(), change.Path,
                       change.OriginalContent);
            }
        }
        // Status returns to thinking after every completion, successful or not.
        Update(AssistantStreamUpdateKind::Status, ThinkingStatus);
    } else if (type == QLatin1String("assistant.message")) {
        const QString content = StringMember(data, "content");
        bool showWhole = false;
        {
            std::lock_guard lock(Mutex);
            // Each assistant.message replaces the answer, so the last one before idle is what Wait
            // returns.
            FinalAnswer = content;
            // When no delta came, the whole message goes to the handler once as content so it is
            // still shown.
            showWhole = !Streamed && !content.isEmpty();
        }
        if (showWhole) Update(AssistantStreamUpdateKind::ContentDelta, content);
    } else if (type == QLatin1String("session.error")) {
        QString message = StringMember(data, "message");
        if (message.isEmpty()) message = QStringLiteral("The Copilot agent reported a session error.");
        // The error reaches the caller through Wait on the requesting thread; nothing is thrown on
        // the client's thread.
        Finish(std::make_exception_ptr(InvalidOperationException(message)));
    } else if (type == QLatin1String("session.idle")) {
        Finish(nullptr);
    }
}

// What the provider shares with the agent client's handlers, which may outlive it.
struct CopilotAssistantProvider::Shared {
    std::mutex Mutex;
    // Set only between session creation and SessionEnd in RunRequest; outside that span the
    // handlers find no turn.
    std::shared_ptr<Turn> ActiveTurn;

    // Request slot: one request at a time.
    std::mutex SlotMutex;
    std::condition_variable SlotChanged;
    bool SlotTaken = false;

    // Handlers use this to drop notifications and permission requests for any session but the
    // active one, such as events arriving after a session was destroyed.
    std::shared_ptr<Turn> TurnOf(const AgentJson& params) {
        const QString sessionId = StringMember(params, "sessionId");
        std::lock_guard lock(Mutex);
        if (!ActiveTurn || QString::fromStdString(ActiveTurn->SessionId) != sessionId) return nullptr;
        return ActiveTurn;
    }
};

// Takes the request slot for the lifetime of the guard.
class CopilotAssistantProvider::RequestSlot {
public:
    RequestSlot(Shared& shared, const CancellationToken& cancellation) : m_shared(shared) {
        auto cancelled = std::make_shared<bool>(false);
        CancellationRegistration registration = cancellation.Register([&shared, cancelled] {
            {
                // Setting the flag under SlotMutex makes the wait predicate below see it.
                std::lock_guard lock(shared.SlotMutex);
                *cancelled = true;
            }
            shared.SlotChanged.notify_all();
        });
        std::unique_lock lock(shared.SlotMutex);
        // Wakes when the slot is free or the token fires; if both hold, the slot is still taken.
        shared.SlotChanged.wait(lock, [&] { return !shared.SlotTaken || *cancelled; });
        // A slot still taken here means the wake came from cancellation alone.
        if (shared.SlotTaken) throw OperationCanceledException();
        shared.SlotTaken = true;
    }
    // Frees the slot even when the request threw and wakes every waiter; the first one to relock
    // takes it.
    ~RequestSlot() {
        {
            std::lock_guard lock(m_shared.SlotMutex);
            m_shared.SlotTaken = false;
        }
        m_shared.SlotChanged.notify_all();
    }
    RequestSlot(const RequestSlot&) = delete;
    RequestSlot& operator=(const RequestSlot&) = delete;

private:
    Shared& m_shared;
};

CopilotAssistantProvider::CopilotAssistantProvider(QString githubToken, std::optional<QString> model,
                                                   QString workingDirectory, QString systemMessage)
    : m_workingDirectory(std::move(workingDirectory)), m_systemMessage(std::move(systemMessage)),
      m_shared(std::make_shared<Shared>()),
      m_client(std::make_shared<CopilotAgentClient>(ClientOptions(githubToken, m_workingDirectory))) {
    // An empty, blank or "auto" model leaves m_model unset, so session.create is sent without a
    // model.
    if (model && !model->trimmed().isEmpty() && model->compare(QStringLiteral("auto"), Qt::CaseInsensitive) != 0) {
        m_model = std::move(model);
    }

    // The handlers capture Shared rather than this, so they stay valid if the client calls them
    // after the provider is gone.
    std::shared_ptr<Shared> shared = m_shared;
    m_client->SetNotificationHandler([shared](const std::string& method, const AgentJson& params) {
        // Every other notification is ignored.
        if (method != "session.event") return;
        if (std::shared_ptr<Turn> turn = shared->TurnOf(params)) {
            const auto event = params.find("event");
            if (event != params.end()) turn->OnEvent(*event);
        }
    });
    m_client->SetRequestHandler([shared](const std::string& method, const AgentJson& params) -> AgentJson {
        // Per the client's RequestHandler contract, the exception becomes a JSON-RPC error reply
        // to the agent.
        if (method != "permission.request") throw InvalidOperationException(QStringLiteral("Method not found."));
        // Rejection is the default, which covers a session with no active turn and a
        // permissionRequest that is missing or not an object.
        PermissionDecision decision{PermissionDecisionKind::Reject, NotEnabledFeedback};
        if (std::shared_ptr<Turn> turn = shared->TurnOf(params)) {
            std::optional<PermissionRequest> request;
            const auto body = params.find("permissionRequest");
            if (body != params.end() && body->is_object()) {
                const QString kind = StringMember(*body, "kind");
                // Any unrecognised kind maps to Other, which GetPermissionDecision rejects.
                request = PermissionRequest{kind == QLatin1String("write")   ? PermissionRequestKind::Write
                                            : kind == QLatin1String("read")  ? PermissionRequestKind::Read
                                            : kind == QLatin1String("url")   ? PermissionRequestKind::Url
                                            : kind == QLatin1String("shell") ? PermissionRequestKind::Shell
                                                                             : PermissionRequestKind::Other,
                                            OptionalStringMember(*body, "toolCallId"),
                                            OptionalStringMember(*body, "fileName")};
            }
            decision = GetPermissionDecision(request, turn->AllowEdits, turn->AllowCommands, turn->Pending,
                                             turn->WorkingDirectory);
        }
        if (decision.Kind == PermissionDecisionKind::ApproveOnce) return {{"kind", "approve-once"}};
        return {{"kind", "reject"}, {"feedback", Utf8(decision.Feedback)}};
    });
    // An agent exit ends the active turn with AgentExitedException carrying the client's reason,
    // so a Wait blocked on it wakes.
    m_client->SetExitHandler([shared](const QString& reason) {
        std::shared_ptr<Turn> turn;
        {
            std::lock_guard lock(shared->Mutex);
            turn = shared->ActiveTurn;
        }
        if (turn) turn->Finish(std::make_exception_ptr(AgentExitedException(reason)));
    });
}

CopilotAssistantProvider::~CopilotAssistantProvider() = default;

// Takes the streaming path with an empty update handler, which Turn::Update skips.
AssistantResponse CopilotAssistantProvider::GetResponse(const QList<AssistantMessage>& conversation,
                                                        const AssistantToolList& tools,
                                                        const CancellationToken& cancellation) {
    return GetStreamingResponse(conversation, tools, {}, cancellation);
}

AssistantResponse CopilotAssistantProvider::GetStreamingResponse(const QList<AssistantMessage>& conversation,
                                                                 const AssistantToolList& tools,
                                                                 const AssistantUpdateHandler& onUpdate,
                                                                 const CancellationToken& cancellation) {
    // The slot is held for the whole request: session creation, any retry without a model, and the
    // wait for idle.
    RequestSlot slot(*m_shared, cancellation);
    try {
        return RunRequest(conversation, tools, onUpdate, cancellation);
    } catch (const AssistantUnauthorizedException&) {
        // An unauthorized exception passes through as it is.
        throw;
    } catch (const std::exception& error) {
        // Any other failure whose message reads as an authorization failure becomes
        // AssistantUnauthorizedException; the rest propagate unchanged.
        if (IsAuthorizationFailure(error)) throw AssistantUnauthorizedException();
        throw;
    }
}

AssistantResponse CopilotAssistantProvider::RunRequest(const QList<AssistantMessage>& conversation,
                                                       const AssistantToolList& tools,
                                                       const AssistantUpdateHandler& onUpdate,
                                                       const CancellationToken& cancellation) {
    auto turn = std::make_shared<Turn>();
    turn->OnUpdate = onUpdate;
    turn->WorkingDirectory = m_workingDirectory;
    turn->Update(AssistantStreamUpdateKind::Status, ConnectingStatus);

    // A null tool list means plain chat; edits and commands are allowed only when the matching
    // tools are offered.
    if (tools) {
        for (const AssistantToolDefinition& tool : *tools) {
            if (tool.Name == QLatin1String("replace_in_file") || tool.Name == QLatin1String("create_file")) {
                turn->AllowEdits = true;
            }
            if (tool.Name == QLatin1String("run_command")) turn->AllowCommands = true;
        }
    }

    AgentJson config = AgentJson::object();
    if (m_model) config["model"] = Utf8(*m_model);
    config["workingDirectory"] = Utf8(m_workingDirectory);
    // Without tools (the plain chat mode) the agent may use none of its own.
    if (!tools) config["availableTools"] = AgentJson::array();
    config["infiniteSessions"] = {{"enabled", false}};
    config["streaming"] = true;
    // Makes the agent ask before acting; each such question reaches the request handler as
    // permission.request.
    config["requestPermission"] = true;
    if (!m_systemMessage.trimmed().isEmpty()) {
        config["systemMessage"] = {{"mode", "append"}, {"content", Utf8(m_systemMessage)}};
    }

    // Start runs on every attempt, so an agent that has exited is started again.
    auto createSession = [&] {
        m_client->Start();
        const AgentJson result = m_client->Request("session.create", config, cancellation);
        const QString sessionId = StringMember(result, "sessionId");
        if (sessionId.isEmpty()) {
            throw InvalidOperationException(QStringLiteral("The Copilot agent did not name the new session."));
        }
        return Utf8(sessionId);
    };
    try {
        turn->SessionId = createSession();
    } catch (const std::exception& error) {
        // Retries only when a model was chosen, the failure was not a cancellation, and its
        // message reads as an unavailable model; for example "Model x is not available" retries,
        // while any other message is rethrown.
        if (!m_model || dynamic_cast<const OperationCanceledException*>(&error) || !IsModelUnavailable(error)) throw;
        // The retry runs with the model removed, and a failure of that retry propagates from here.
        config.erase("model");
        turn->SessionId = createSession();
    }

    turn->Update(AssistantStreamUpdateKind::Status, ThinkingStatus);
    {
        std::lock_guard lock(m_shared->Mutex);
        // The turn becomes visible to the handlers only now that SessionId is set, so TurnOf can
        // match it; events that came earlier were dropped.
        m_shared->ActiveTurn = turn;
    }
    // Cancellation only wakes Wait; the session itself is ended by SessionEnd.
    CancellationRegistration registration = cancellation.Register([turn] { turn->Cancel(); });

    // Ends the agent session however the turn ends. Its reply is not awaited, so neither a
    // reply nor a cancellation waits on it; the agent handles it before the next request.
    struct SessionEnd {
        // It holds references, which stay valid because it is declared after registration and turn
        // and is therefore destroyed before them.
        CopilotAssistantProvider& provider;
        CancellationRegistration& registration;
        const std::string& sessionId;
        // Runs on every way out of RunRequest, including a throw from session.send or Wait: it
        // unregisters the callback, detaches the turn so handlers drop further events, then posts
        // session.destroy.
        ~SessionEnd() {
            registration.Reset();
            {
                std::lock_guard lock(provider.m_shared->Mutex);
                provider.m_shared->ActiveTurn.reset();
            }
            provider.m_client->Post("session.destroy", {{"sessionId", sessionId}});
        }
    } sessionEnd{*this, registration, turn->SessionId};

    // Sent only after the turn is active, so the events this prompt causes find it.
    m_client->Request("session.send", {{"sessionId", turn->SessionId}, {"prompt", Utf8(BuildPrompt(conversation))}},
                      cancellation);
    // The reply to session.send is discarded; the answer comes from the events through Wait.
    return {turn->Wait(), nullptr};
}

QFuture<void> CopilotAssistantProvider::DisposeAsync() {
    // The client is captured by shared_ptr, so it stays alive until Dispose returns even if the
    // provider is destroyed first.
    return Async::Run([client = m_client] { client->Dispose(); });
}

// Uses a separate agent started only for this listing, apart from the provider's own client.
QStringList CopilotAssistantProvider::FetchAvailableModels(const QString& githubToken, const QString& workingDirectory,
                                                           const CancellationToken& cancellation) {
    AgentJson result;
    {
        // Disposed on leaving the scope, whether or not the listing succeeded.
        CopilotAgentClient client(ClientOptions(githubToken, workingDirectory));
        client.Start();
        result = client.Request("models.list", AgentJson::object(), cancellation);
    }
    QStringList models;
    // A reply that is not an object, or has no models array, gives an empty list.
    const auto list = result.is_object() ? result.find("models") : result.end();
    if (list == result.end() || !list->is_array()) return models;
    for (const AgentJson& model : *list) {
        const QString id = StringMember(model, "id");
        // Blank ids and "auto" are skipped, and ids that differ only in case count once, the first
        // spelling kept.
        if (id.trimmed().isEmpty() || id.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) continue;
        if (models.contains(id, Qt::CaseInsensitive)) continue;
        models.append(id);
    }
    // Sorted ignoring case; for example "b", "A", "c" becomes "A", "b", "c".
    std::stable_sort(models.begin(), models.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return models;
}

QFuture<QStringList> CopilotAssistantProvider::FetchAvailableModelsAsync(const QString& githubToken,
                                                                         const QString& workingDirectory,
                                                                         const CancellationToken& cancellation) {
    // The token, directory and cancellation token are captured by value for the background thread.
    return Async::Run([=] { return FetchAvailableModels(githubToken, workingDirectory, cancellation); });
}

// Flattens the conversation into role-labelled blocks each followed by a blank line, skipping tool
// replies and messages that carry tool calls; any role other than assistant is labelled User, so
// user "hi" then assistant "hello" gives "User: hi", a blank line, "Assistant: hello", a blank
// line.
QString CopilotAssistantProvider::BuildPrompt(const QList<AssistantMessage>& conversation) {
    QString prompt;
    for (const AssistantMessage& entry : conversation) {
        if (entry.Role == QLatin1String("tool") || HasToolCalls(entry.ToolCalls)) continue;
        prompt += entry.Role.compare(QStringLiteral("assistant"), Qt::CaseInsensitive) == 0
                      ? QStringLiteral("Assistant")
                      : QStringLiteral("User");
        prompt += QStringLiteral(": ") + entry.Content + QStringLiteral("\n\n");
    }
    return prompt;
}

CopilotAssistantProvider::PermissionDecision CopilotAssistantProvider::GetPermissionDecision(
    const std::optional<PermissionRequest>& request, bool allowEdits, bool allowCommands, PendingFileChanges& pending,
    const QString& workingDirectory) {
    // Reads and URL fetches are always approved, shell commands only when allowed, and writes only
    // when allowed and the file's prior contents could be recorded; everything else is rejected
    // with feedback the agent receives.
    const PermissionDecision approve{PermissionDecisionKind::ApproveOnce, QString()};
    if (!request) return {PermissionDecisionKind::Reject, NotEnabledFeedback};
    switch (request->Kind) {
    case PermissionRequestKind::Write: {
        if (!allowEdits) {
            return {PermissionDecisionKind::Reject,
                    QStringLiteral("File edits are disabled in the ZavikBasic assistant options.")};
        }
        try {
            const QString fileName = request->FileName.value_or(QString());
            if (fileName.isEmpty()) throw InvalidOperationException(QStringLiteral("The request names no file."));
            // A relative name is resolved against the working directory and cleaned, so
            // "src/../a.bas" under /w becomes /w/a.bas; a name starting with a slash is taken as
            // it is.
            const QString path = fileName.startsWith(QLatin1Char('/'))
                                     ? fileName
                                     : QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(fileName));
            std::optional<QString> original;
            // A file that does not exist yet gets no original, so its change carries none.
            if (QFileInfo::exists(path)) original = ReadSourceText(path);
            // A request without a tool call id is queued under the empty id.
            pending.Append(request->ToolCallId.value_or(QString()), {path, original});
        } catch (const std::exception& error) {
            // A file that cannot be read rejects the write, so no approved edit lacks its
            // snapshot.
            return {PermissionDecisionKind::Reject,
                    QStringLiteral("The editor could not preserve an undo snapshot: ") + MessageOf(error)};
        }
        return approve;
    }
    case PermissionRequestKind::Read:
    case PermissionRequestKind::Url: return approve;
    case PermissionRequestKind::Shell:
        if (allowCommands) return approve;
        return {PermissionDecisionKind::Reject,
                QStringLiteral("Commands are disabled in the ZavikBasic assistant options.")};
    case PermissionRequestKind::Other: break;
    }
    return {PermissionDecisionKind::Reject, NotEnabledFeedback};
}

// Judged from the message text alone: "401" anywhere, or "unauthorized" or "not authenticated" in
// any case, counts.
bool CopilotAssistantProvider::IsAuthorizationFailure(const std::exception& error) {
    const QString message = MessageOf(error);
    return message.contains(QStringLiteral("401")) ||
           message.contains(QStringLiteral("unauthorized"), Qt::CaseInsensitive) ||
           message.contains(QStringLiteral("not authenticated"), Qt::CaseInsensitive);
}

// Both phrases must appear, in any case, as in "Model x is not available".
bool CopilotAssistantProvider::IsModelUnavailable(const std::exception& error) {
    const QString message = MessageOf(error);
    return message.contains(QStringLiteral("model"), Qt::CaseInsensitive) &&
           message.contains(QStringLiteral("not available"), Qt::CaseInsensitive);
}

}  // namespace ZavikBasic::Ide::Assistant
