/*
 * Gives the assistant's message types their debug text and their hashes. Each ToString goes
 * through Record and yields text of the form "Type { Member = value, ... }". An absent optional
 * prints as empty text, and a tool-call list prints only its count. The qHash overloads chain
 * member hashes from the seed; a tool-call list is hashed by the address its pointer holds, not by
 * the calls inside it.
 */
#include "AssistantMessages.h"

#include <QHash>
#include <QHashFunctions>
#include <QStringList>

namespace ZavikBasic::Ide::Assistant {

namespace {

QString Optional(const std::optional<QString>& value) { return value.value_or(QString()); }

QString ListText(const AssistantToolCallList& calls) {
    // A null list prints as empty text; a list of two calls prints "List<AssistantToolCall>[2]".
    return calls ? QStringLiteral("List<AssistantToolCall>[%1]").arg(calls->size()) : QString();
}

QString Record(const char* type, const QStringList& members) {
    return QString::fromLatin1(type) + QStringLiteral(" { ") + members.join(QStringLiteral(", ")) +
           QStringLiteral(" }");
}

size_t HashOptional(const std::optional<QString>& value, size_t seed) {
    // An absent value mixes in qHash(0, seed), so the chain of seeds goes on either way.
    return value ? ::qHash(*value, seed) : ::qHash(0, seed);
}

}  // namespace

// Both a null list and an empty one count as having no tool calls.
bool HasToolCalls(const AssistantToolCallList& calls) { return calls && !calls->isEmpty(); }

QString AssistantToolDefinition::ToString() const {
    return Record("AssistantToolDefinition",
                  {QStringLiteral("Name = ") + Name, QStringLiteral("Description = ") + Description,
                   QStringLiteral("ParametersJson = ") + ParametersJson});
}

QString AssistantToolCall::ToString() const {
    return Record("AssistantToolCall", {QStringLiteral("Id = ") + Id, QStringLiteral("FunctionName = ") + FunctionName,
                                        QStringLiteral("ArgumentsJson = ") + ArgumentsJson});
}

QString AssistantMessage::ToString() const {
    return Record("AssistantMessage", {QStringLiteral("Role = ") + Role, QStringLiteral("Content = ") + Content,
                                       QStringLiteral("Timestamp = ") + Timestamp.toString(Qt::ISODateWithMs),
                                       QStringLiteral("ToolCalls = ") + ListText(ToolCalls),
                                       QStringLiteral("ToolCallId = ") + Optional(ToolCallId)});
}

QString AssistantResponse::ToString() const {
    return Record("AssistantResponse",
                  {QStringLiteral("Content = ") + Content, QStringLiteral("ToolCalls = ") + ListText(ToolCalls)});
}

QString ToString(AssistantStreamUpdateKind kind) {
    switch (kind) {
    case AssistantStreamUpdateKind::Status: return QStringLiteral("Status");
    case AssistantStreamUpdateKind::ContentDelta: return QStringLiteral("ContentDelta");
    case AssistantStreamUpdateKind::FileChanged: return QStringLiteral("FileChanged");
    }
    // Reached only for a value outside the named kinds, which prints as its number.
    return QString::number(static_cast<qint32>(kind));
}

QString AssistantStreamUpdate::ToString() const {
    return Record("AssistantStreamUpdate",
                  {QStringLiteral("Kind = ") + Assistant::ToString(Kind), QStringLiteral("Text = ") + Text,
                   QStringLiteral("FilePath = ") + Optional(FilePath),
                   QStringLiteral("OriginalContent = ") + Optional(OriginalContent)});
}

size_t qHash(const AssistantToolDefinition& value, size_t seed) {
    return qHashMulti(seed, value.Name, value.Description, value.ParametersJson);
}

size_t qHash(const AssistantToolCall& value, size_t seed) {
    return qHashMulti(seed, value.Id, value.FunctionName, value.ArgumentsJson);
}

size_t qHash(const AssistantMessage& value, size_t seed) {
    // The list contributes its pointer value, so two messages with equal but separately made lists
    // hash differently.
    size_t hash = qHashMulti(seed, value.Role, value.Content, value.Timestamp, value.ToolCalls.get());
    // ToolCallId is hashed last, seeded with the hash of the other members.
    return HashOptional(value.ToolCallId, hash);
}

size_t qHash(const AssistantResponse& value, size_t seed) {
    return qHashMulti(seed, value.Content, value.ToolCalls.get());
}

size_t qHash(const AssistantStreamUpdate& value, size_t seed) {
    size_t hash = qHashMulti(seed, static_cast<qint32>(value.Kind), value.Text);
    // FilePath is folded in before OriginalContent, each using the previous hash as its seed.
    return HashOptional(value.OriginalContent, HashOptional(value.FilePath, hash));
}

}  // namespace ZavikBasic::Ide::Assistant
