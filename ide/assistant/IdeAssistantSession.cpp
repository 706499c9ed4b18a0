/*
 * Turns a trimmed prompt into a reply by first trying slash commands, then sending the
 * conversation to the provider, either once or as an agent loop of tool rounds. Every provider
 * request goes through GetProviderResponse, which sends a trimmed copy of the conversation and
 * uses streaming when the provider supports it. Each user prompt, assistant reply, tool-call
 * request and tool result is appended with a timestamp under a mutex, so Conversation can copy the
 * list from another thread while a prompt runs. The injected waiter paces the agent rounds and the
 * injected clock stamps entries; when either is empty, a real default is used.
 */
#include "IdeAssistantSession.h"

#include "AssistantToolDefinitions.h"
#include "common/Async.h"

namespace ZavikBasic::Ide::Assistant {

namespace {

const QString UserRole = QStringLiteral("user");
const QString AssistantRole = QStringLiteral("assistant");
const QString ToolRole = QStringLiteral("tool");

// Default waiter: it blocks for up to the delay and throws OperationCanceledException when the
// wait reports cancellation, which unwinds the agent loop and ends the prompt.
void WaitOrThrow(std::chrono::milliseconds delay, const CancellationToken& cancellation) {
    if (cancellation.WaitForCancellation(delay)) throw OperationCanceledException();
}

}  // namespace

IdeAssistantSession::IdeAssistantSession(std::shared_ptr<IAssistantProvider> provider,
                                         std::shared_ptr<IdeAssistantOperations> operations, Waiter waiter, Clock clock)
    : m_provider(std::move(provider)), m_operations(std::move(operations)),
      m_waiter(waiter ? std::move(waiter) : Waiter(WaitOrThrow)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {
    // Null operations are rejected up front, since editor context, search and tool execution all
    // go through them.
    if (!m_operations) throw ArgumentNullException(QStringLiteral("operations"));
}

QFuture<QString> IdeAssistantSession::ProcessPromptAsync(const QString& prompt, bool allowEdits, bool allowCommands,
                                                         bool agentMode, StepHandler onStep,
                                                         AssistantUpdateHandler onUpdate,
                                                         CancellationToken cancellation) {
    // The prompt, the handlers and the token are copied into the task, so the caller's arguments
    // may go out of scope before the task runs.
    return Async::Run([=, this] {
        return ProcessPrompt(prompt, allowEdits, allowCommands, agentMode, onStep, onUpdate, cancellation);
    });
}

QString IdeAssistantSession::ProcessPrompt(const QString& prompt, bool allowEdits, bool allowCommands, bool agentMode,
                                           const StepHandler& onStep, const AssistantUpdateHandler& onUpdate,
                                           const CancellationToken& cancellation) {
    const QString trimmed = prompt.trimmed();
    // A blank prompt gets an empty reply and adds nothing to the conversation.
    if (trimmed.isEmpty()) return QString();

    // Slash commands are tried before the provider check, so they still answer when no provider is
    // configured.
    if (std::optional<QString> reply = TryProcessSlashCommand(trimmed, allowEdits, allowCommands)) return *reply;

    if (!m_provider) {
        return QStringLiteral(
            "Assistant provider is not configured. Sign in to GitHub Copilot, or set ASSISTANT_API_ENDPOINT, "
            "ASSISTANT_API_MODEL, and ASSISTANT_API_KEY.\n\nLocal tools are available with: /read <path>, /search "
            "<path-glob-or-*> <text>, /replace <path> <old> => <new>, /run <command>.");
    }

    // The stored user entry includes the editor context, so every later request in this session
    // resends that context along with the prompt.
    Append({UserRole, BuildPromptWithEditorContext(trimmed), {}, nullptr, std::nullopt});

    if (!agentMode) {
        // Tool calls of a reply to a request without tools are ignored.
        AssistantResponse response = GetProviderResponse(std::nullopt, onUpdate, cancellation);
        Append({AssistantRole, response.Content, {}, nullptr, std::nullopt});
        return response.Content;
    }
    return RunAgentLoop(allowEdits, allowCommands, onStep, onUpdate, cancellation);
}

QString IdeAssistantSession::RunAgentLoop(bool allowEdits, bool allowCommands, const StepHandler& onStep,
                                          const AssistantUpdateHandler& onUpdate,
                                          const CancellationToken& cancellation) {
    // The tool definitions are built once per prompt and sent unchanged in every round.
    const AssistantToolList tools = BuildToolDefinitions(allowEdits, allowCommands);
    for (int step = 0; step < MaxAgentSteps; ++step) {
        // The pause comes only between rounds, never before the first request.
        if (step > 0) m_waiter(AgentStepDelay, cancellation);

        AssistantResponse response = GetProviderResponse(tools, onUpdate, cancellation);
        // A reply without tool calls is the final answer; a failed HTTP request also arrives here
        // as plain content with no calls.
        if (!HasToolCalls(response.ToolCalls)) {
            Append({AssistantRole, response.Content, {}, nullptr, std::nullopt});
            return response.Content;
        }

        // The assistant entry holding the calls must come before the tool results that name them
        // by Id, and both the request body and TrimConversation depend on that order.
        Append({AssistantRole, response.Content, {}, response.ToolCalls, std::nullopt});
        for (const AssistantToolCall& call : *response.ToolCalls) {
            if (onStep) onStep(FormatToolCallStep(call));
            // Results are capped before they are stored, so every later request carries the
            // shortened text.
            QString result = TruncateToolResult(ExecuteToolCall(call, allowEdits, allowCommands));
            Append({ToolRole, result, {}, nullptr, call.Id});
        }
    }
    // Reached only after MaxAgentSteps rounds that all asked for tools; the last round's tool
    // results stay in the conversation with no reply after them.
    return QStringLiteral("Agent reached the maximum number of steps without completing.");
}

AssistantResponse IdeAssistantSession::GetProviderResponse(const AssistantToolList& tools,
                                                           const AssistantUpdateHandler& onUpdate,
                                                           const CancellationToken& cancellation) {
    // Each request takes a fresh trimmed copy, so it includes the entries the loop has just
    // appended.
    const QList<AssistantMessage> conversation = GetTrimmedConversation();
    // onUpdate reaches only streaming providers; a plain provider returns the whole reply at once.
    if (auto* streaming = dynamic_cast<IStreamingAssistantProvider*>(m_provider.get())) {
        return streaming->GetStreamingResponse(conversation, tools, onUpdate, cancellation);
    }
    return m_provider->GetResponse(conversation, tools, cancellation);
}

QString IdeAssistantSession::BuildPromptWithEditorContext(const QString& trimmedPrompt) {
    std::optional<QString> context = m_operations->GetEditorContext();
    // When the context is missing or whitespace only, the prompt is sent alone.
    if (!context || context->trimmed().isEmpty()) return trimmedPrompt;
    return *context + QStringLiteral("\n\nUser request:\n") + trimmedPrompt;
}

QList<AssistantMessage> IdeAssistantSession::GetTrimmedConversation() const { return TrimConversation(Conversation()); }

QList<AssistantMessage> IdeAssistantSession::TrimConversation(const QList<AssistantMessage>& conversation) {
    const qsizetype count = conversation.size();
    // Below twelve entries the whole list is sent; this guard also keeps start at one or more, so
    // the first entry is never sent twice.
    if (count < 12) return conversation;

    // Start the sent tail at a user prompt or a final reply, so the model never sees a
    // tool result without the call that asked for it.
    qsizetype start = count - 10;
    // Example: with 20 entries the tail starts at index 10; if that entry is a tool result or a
    // tool-calling reply, start moves back to 9 and so on, and stopping at 1 sends the whole list.
    while (start > 1) {
        const AssistantMessage& entry = conversation[start];
        if (entry.Role == UserRole || (entry.Role == AssistantRole && !HasToolCalls(entry.ToolCalls))) break;
        --start;
    }
    // The first entry is kept even when the tail skips past it.
    QList<AssistantMessage> sent{conversation.first()};
    sent.append(conversation.mid(start));
    return sent;
}

QString IdeAssistantSession::TruncateToolResult(const QString& result) {
    // Example: a 3500-character result keeps its first 3000 characters and ends with a note of 500
    // more chars; the counts are UTF-16 units.
    if (result.size() <= MaxToolResultLength) return result;
    return result.left(MaxToolResultLength) + QStringLiteral("\n... (truncated, ") +
           QString::number(result.size() - MaxToolResultLength) + QStringLiteral(" more chars)");
}

QList<AssistantToolDefinition> IdeAssistantSession::BuildToolDefinitions(bool allowEdits, bool allowCommands) {
    return BuildAssistantToolDefinitions(allowEdits, allowCommands);
}

QString IdeAssistantSession::ExecuteSearch(const QString& includePattern, const QString& query) {
    const QStringList lines = m_operations->SearchWorkspace(includePattern, query);
    // An empty match list becomes a readable message instead of an empty tool result.
    return lines.isEmpty() ? QStringLiteral("No matches found.") : lines.join(QLatin1Char('\n'));
}

QFuture<void> IdeAssistantSession::DisposeAsync() {
    // A null provider, or one without async disposal, gets an already finished future.
    if (auto* disposable = dynamic_cast<IAsyncDisposableAssistantProvider*>(m_provider.get())) {
        return disposable->DisposeAsync();
    }
    return Async::Ready();
}

QList<AssistantMessage> IdeAssistantSession::Conversation() const {
    std::lock_guard lock(m_conversationMutex);
    return m_conversation;
}

void IdeAssistantSession::ClearConversation() {
    std::lock_guard lock(m_conversationMutex);
    m_conversation.clear();
}

void IdeAssistantSession::Append(AssistantMessage message) {
    // The clock is read before the lock is taken, so the lock guards only the append.
    message.Timestamp = m_clock();
    std::lock_guard lock(m_conversationMutex);
    m_conversation.append(std::move(message));
}

}  // namespace ZavikBasic::Ide::Assistant
