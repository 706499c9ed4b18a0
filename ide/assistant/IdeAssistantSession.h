#pragma once
// Turns one prompt of the assistant panel into a reply: local slash commands first, else
// the prompt (with the active editor's context) goes to the provider; in agent mode the
// model may call tools for up to fifteen rounds. The session owns the conversation and
// touches the IDE only through the supplied operations.
//
// A prompt runs on one worker thread (ProcessPromptAsync), one prompt at a time; the
// provider, the operations and onStep are called on that thread.

#include "AssistantProvider.h"
#include "IdeAssistantOperations.h"

#include <QFuture>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace ZavikBasic::Ide::Assistant {

class IdeAssistantSession {
public:
    using StepHandler = std::function<void(const QString&)>;
    // Waits between agent rounds; ends early with OperationCanceledException on cancellation.
    using Waiter = std::function<void(std::chrono::milliseconds, const CancellationToken&)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int MaxAgentSteps = 15;
    static constexpr std::chrono::milliseconds AgentStepDelay{2000};
    static constexpr int MaxToolResultLength = 3000;

    // provider may be null: then only the slash commands answer.
    IdeAssistantSession(std::shared_ptr<IAssistantProvider> provider,
                        std::shared_ptr<IdeAssistantOperations> operations, Waiter waiter = {}, Clock clock = {});

    // Runs ProcessPrompt on the thread pool; errors (the provider's, cancellation) reach
    // the future's reader as themselves. The session must outlive the future.
    QFuture<QString> ProcessPromptAsync(const QString& prompt, bool allowEdits, bool allowCommands, bool agentMode,
                                        StepHandler onStep, AssistantUpdateHandler onUpdate,
                                        CancellationToken cancellation);
    QString ProcessPrompt(const QString& prompt, bool allowEdits, bool allowCommands, bool agentMode,
                          const StepHandler& onStep, const AssistantUpdateHandler& onUpdate,
                          const CancellationToken& cancellation);

    QFuture<void> DisposeAsync();

    // A copy, safe to take while a prompt runs.
    QList<AssistantMessage> Conversation() const;
    void ClearConversation();

    static QList<AssistantToolDefinition> BuildToolDefinitions(bool allowEdits, bool allowCommands);
    static QString FormatToolCallStep(const AssistantToolCall& call);
    static QString TruncateToolResult(const QString& result);

    std::optional<QString> TryProcessSlashCommand(const QString& trimmedPrompt, bool allowEdits, bool allowCommands);
    QString BuildPromptWithEditorContext(const QString& trimmedPrompt);
    QString ExecuteToolCall(const AssistantToolCall& call, bool allowEdits, bool allowCommands);
    QList<AssistantMessage> GetTrimmedConversation() const;
    // What is sent of a conversation: the first entry and a tail of at least ten entries.
    static QList<AssistantMessage> TrimConversation(const QList<AssistantMessage>& conversation);

private:
    AssistantResponse GetProviderResponse(const AssistantToolList& tools, const AssistantUpdateHandler& onUpdate,
                                          const CancellationToken& cancellation);
    QString RunAgentLoop(bool allowEdits, bool allowCommands, const StepHandler& onStep,
                         const AssistantUpdateHandler& onUpdate, const CancellationToken& cancellation);
    QString ExecuteSearch(const QString& includePattern, const QString& query);
    void Append(AssistantMessage message);

    std::shared_ptr<IAssistantProvider> m_provider;
    std::shared_ptr<IdeAssistantOperations> m_operations;
    Waiter m_waiter;
    Clock m_clock;
    mutable std::mutex m_conversationMutex;
    QList<AssistantMessage> m_conversation;
};

}  // namespace ZavikBasic::Ide::Assistant
