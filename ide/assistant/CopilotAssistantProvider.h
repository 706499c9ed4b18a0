#pragma once
// The assistant through GitHub Copilot: the command-line agent does the work with its own
// tools, each gated by our permission decisions; its session events become stream updates
// for the panel, and every file it is allowed to write is snapshotted first so the panel
// can undo the change. One request at a time; each request has an agent session of its own.

#include "AssistantProvider.h"

#include <QFuture>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace ZavikBasic::Ide::Assistant {

class CopilotAgentClient;

class CopilotAssistantProvider final : public IAssistantProvider,
                                       public IStreamingAssistantProvider,
                                       public IAsyncDisposableAssistantProvider {
public:
    // A file the agent was allowed to write, as it was just before.
    struct PendingFileChange {
        QString Path;
        std::optional<QString> OriginalContent;  // absent: the file did not exist
        bool operator==(const PendingFileChange&) const = default;
        QString ToString() const;
    };

    // Snapshots by tool-call identifier, written by the permission handler and drained when
    // the tool completes.
    class PendingFileChanges {
    public:
        void Append(const QString& toolCallId, PendingFileChange change);
        // Removes and returns the queue of that call (empty when there is none).
        std::deque<PendingFileChange> Take(const QString& toolCallId);

    private:
        std::mutex m_mutex;
        std::map<QString, std::deque<PendingFileChange>> m_queues;
    };

    enum class PermissionRequestKind { Write, Read, Url, Shell, Other };
    struct PermissionRequest {
        PermissionRequestKind Kind = PermissionRequestKind::Other;
        std::optional<QString> ToolCallId;
        std::optional<QString> FileName;
    };
    enum class PermissionDecisionKind { ApproveOnce, Reject };
    struct PermissionDecision {
        PermissionDecisionKind Kind = PermissionDecisionKind::Reject;
        QString Feedback;  // to the agent, with a rejection
        bool operator==(const PermissionDecision&) const = default;
    };

    // A model of "auto" (any case) or blank asks for the agent's default. Contacts nothing.
    CopilotAssistantProvider(QString githubToken, std::optional<QString> model, QString workingDirectory,
                             QString systemMessage);
    ~CopilotAssistantProvider() override;

    AssistantResponse GetResponse(const QList<AssistantMessage>& conversation, const AssistantToolList& tools,
                                  const CancellationToken& cancellation) override;
    // The reply never asks for tools: the agent runs its own. Refused credentials raise
    // AssistantUnauthorizedException; a session error event InvalidOperationException; an
    // agent that stops mid-turn IOException.
    AssistantResponse GetStreamingResponse(const QList<AssistantMessage>& conversation, const AssistantToolList& tools,
                                           const AssistantUpdateHandler& onUpdate,
                                           const CancellationToken& cancellation) override;
    // Stops the agent process and everything it started.
    QFuture<void> DisposeAsync() override;

    // The agent's models through an agent of its own, stopped afterwards: without "auto",
    // blanks and case-only duplicates, sorted ignoring case. Errors reach the caller.
    static QStringList FetchAvailableModels(const QString& githubToken, const QString& workingDirectory,
                                            const CancellationToken& cancellation);
    static QFuture<QStringList> FetchAvailableModelsAsync(const QString& githubToken, const QString& workingDirectory,
                                                          const CancellationToken& cancellation);

    static QString BuildPrompt(const QList<AssistantMessage>& conversation);
    static PermissionDecision GetPermissionDecision(const std::optional<PermissionRequest>& request, bool allowEdits,
                                                    bool allowCommands, PendingFileChanges& pending,
                                                    const QString& workingDirectory);
    static bool IsAuthorizationFailure(const std::exception& error);
    static bool IsModelUnavailable(const std::exception& error);

    const std::optional<QString>& Model() const { return m_model; }

private:
    struct Turn;
    struct Shared;
    class RequestSlot;

    AssistantResponse RunRequest(const QList<AssistantMessage>& conversation, const AssistantToolList& tools,
                                 const AssistantUpdateHandler& onUpdate, const CancellationToken& cancellation);

    std::optional<QString> m_model;
    QString m_workingDirectory;
    QString m_systemMessage;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<CopilotAgentClient> m_client;
};

}  // namespace ZavikBasic::Ide::Assistant
