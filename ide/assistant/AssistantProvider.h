#pragma once
// What a model provider offers the agent session. Requests block until the reply is
// complete, so the session calls them off the UI thread (see IdeAssistantSession).

#include "AssistantMessages.h"
#include "common/Cancellation.h"

#include <QFuture>

#include <functional>
#include <optional>

namespace ZavikBasic::Ide::Assistant {

using AssistantToolList = std::optional<QList<AssistantToolDefinition>>;
// Receives progress while a reply is produced; may be called on any thread.
using AssistantUpdateHandler = std::function<void(const AssistantStreamUpdate&)>;

class IAssistantProvider {
public:
    virtual ~IAssistantProvider() = default;
    // The conversation already holds the newest entries; the provider puts its own system
    // instructions in front and never changes the list. Absent or empty tools offer none.
    // Cancelling the token ends the request with OperationCanceledException; refused
    // credentials raise AssistantUnauthorizedException.
    virtual AssistantResponse GetResponse(const QList<AssistantMessage>& conversation, const AssistantToolList& tools,
                                          const CancellationToken& cancellation) = 0;
};

class IStreamingAssistantProvider {
public:
    virtual ~IStreamingAssistantProvider() = default;
    // As GetResponse, and reports progress to onUpdate (which may be empty) meanwhile.
    virtual AssistantResponse GetStreamingResponse(const QList<AssistantMessage>& conversation,
                                                   const AssistantToolList& tools,
                                                   const AssistantUpdateHandler& onUpdate,
                                                   const CancellationToken& cancellation) = 0;
};

// A provider that holds resources needing an asynchronous shut-down (a child process).
class IAsyncDisposableAssistantProvider {
public:
    virtual ~IAsyncDisposableAssistantProvider() = default;
    virtual QFuture<void> DisposeAsync() = 0;
};

}  // namespace ZavikBasic::Ide::Assistant
