#pragma once
// The values exchanged by the agent session, the providers and the assistant panel.
// Records compare by value; lists of tool calls compare by identity (the same list
// object, or both absent), so two replies are never mistaken for one another.

#include "common/Errors.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ZavikBasic::Ide::Assistant {

struct AssistantToolDefinition {
    QString Name;
    QString Description;
    QString ParametersJson;

    bool operator==(const AssistantToolDefinition&) const = default;
    QString ToString() const;
};

struct AssistantToolCall {
    QString Id;
    QString FunctionName;
    QString ArgumentsJson;

    bool operator==(const AssistantToolCall&) const = default;
    QString ToString() const;
};

// Shared and never changed once made, so equality by identity is meaningful.
using AssistantToolCallList = std::shared_ptr<const QList<AssistantToolCall>>;

// True when the list is present and not empty: only then does a reply ask for tools.
bool HasToolCalls(const AssistantToolCallList& calls);

struct AssistantMessage {
    QString Role;
    QString Content;
    QDateTime Timestamp;
    AssistantToolCallList ToolCalls;
    std::optional<QString> ToolCallId;

    bool operator==(const AssistantMessage&) const = default;
    QString ToString() const;
};

struct AssistantResponse {
    QString Content;
    AssistantToolCallList ToolCalls;

    bool operator==(const AssistantResponse&) const = default;
    QString ToString() const;
};

enum class AssistantStreamUpdateKind : qint32 { Status = 0, ContentDelta = 1, FileChanged = 2 };

struct AssistantStreamUpdate {
    AssistantStreamUpdateKind Kind = AssistantStreamUpdateKind::Status;
    QString Text;
    std::optional<QString> FilePath;
    std::optional<QString> OriginalContent;

    bool operator==(const AssistantStreamUpdate&) const = default;
    QString ToString() const;
};

QString ToString(AssistantStreamUpdateKind kind);

// The endpoint or the agent refused the credentials.
class AssistantUnauthorizedException : public Exception {
public:
    AssistantUnauthorizedException()
        : Exception(QStringLiteral("Assistant authorization token is invalid or expired.")) {}
};

size_t qHash(const AssistantToolDefinition& value, size_t seed = 0);
size_t qHash(const AssistantToolCall& value, size_t seed = 0);
size_t qHash(const AssistantMessage& value, size_t seed = 0);
size_t qHash(const AssistantResponse& value, size_t seed = 0);
size_t qHash(const AssistantStreamUpdate& value, size_t seed = 0);

}  // namespace ZavikBasic::Ide::Assistant
