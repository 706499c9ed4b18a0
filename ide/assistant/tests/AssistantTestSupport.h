/*
 * Supplies test doubles for IdeAssistantSession. FakeOperations answers for the IDE and logs each
 * operation as text. FakeProvider hands out scripted AssistantResponse values and keeps every
 * request it receives. FakeStreamingProvider does the same through the streaming interface and
 * sends each reply as an update. Tests fill the public fields before a prompt and read them
 * afterwards, and Calls, ToolReply and Entry build tool call lists, responses and conversation
 * entries in one expression.
 */
#pragma once
// Fakes of the IDE operations and of providers for the session tests.

#include "ide/assistant/IdeAssistantSession.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace ZavikBasic::Ide::Assistant::Testing {

// Records every operation as "Name(arg|arg)" and answers with "Name result".
class FakeOperations : public IdeAssistantOperations {
public:
    // Every recorded operation in call order, such as "ReplaceInFile(p|old|new)"; GetEditorContext
    // is not recorded.
    QStringList calls;
    // Returned as is by GetEditorContext; empty unless a test sets it.
    std::optional<QString> editorContext;
    // SearchWorkspace records its call and returns these lines instead of a "result" text.
    QStringList searchLines{QStringLiteral("a.zb:1: hit")};
    // When set, every operation raises it.
    std::function<void()> fail;

    QString ReadFile(const QString& path) override { return Record(QStringLiteral("ReadFile"), {path}); }
    QStringList SearchWorkspace(const QString& includePattern, const QString& query) override {
        Record(QStringLiteral("SearchWorkspace"), {includePattern, query});
        return searchLines;
    }
    QString ReplaceInFile(const QString& path, const QString& oldText, const QString& newText) override {
        return Record(QStringLiteral("ReplaceInFile"), {path, oldText, newText});
    }
    QString RunCommand(const QString& commandLine) override {
        return Record(QStringLiteral("RunCommand"), {commandLine});
    }
    std::optional<QString> GetEditorContext() override { return editorContext; }
    QString OpenFile(const QString& path) override { return Record(QStringLiteral("OpenFile"), {path}); }
    QString CreateFile(const QString& path, const QString& content) override {
        return Record(QStringLiteral("CreateFile"), {path, content});
    }
    QString ReadHelp(const QString& topic) override { return Record(QStringLiteral("ReadHelp"), {topic}); }
    QString IdeAction(const QString& action, const QString& argument) override {
        return Record(QStringLiteral("IdeAction"), {action, argument});
    }

private:
    // The call is recorded before fail runs, so an operation that throws still appears in calls.
    QString Record(const QString& name, const QStringList& arguments) {
        calls.append(name + QLatin1Char('(') + arguments.join(QLatin1Char('|')) + QLatin1Char(')'));
        if (fail) fail();
        return name + QStringLiteral(" result");
    }
};

// One provider call as received; the conversation is held by value, so entries the session adds
// later do not show up here.
struct ProviderRequest {
    QList<AssistantMessage> conversation;
    AssistantToolList tools;
    bool streamed = false;
};

// Answers with scripted replies in turn; the last one repeats.
class FakeProvider : public IAssistantProvider {
public:
    std::deque<AssistantResponse> replies;
    std::vector<ProviderRequest> requests;

    AssistantResponse GetResponse(const QList<AssistantMessage>& conversation, const AssistantToolList& tools,
                                  const CancellationToken& cancellation) override {
        // A cancelled request throws before it is recorded.
        cancellation.ThrowIfCancellationRequested();
        requests.push_back({conversation, tools, false});
        return Next();
    }

protected:
    AssistantResponse Next() {
        // With an empty script every request throws, which the tests use as a failing provider.
        if (replies.empty()) throw std::runtime_error("no scripted reply");
        AssistantResponse reply = replies.front();
        if (replies.size() > 1) replies.pop_front();
        return reply;
    }
};

class FakeStreamingProvider : public FakeProvider, public IStreamingAssistantProvider {
public:
    AssistantResponse GetStreamingResponse(const QList<AssistantMessage>& conversation, const AssistantToolList& tools,
                                           const AssistantUpdateHandler& onUpdate, const CancellationToken&) override {
        // Marked as streamed so tests can tell which provider method the session called.
        requests.push_back({conversation, tools, true});
        AssistantResponse reply = Next();
        // The whole content goes out as one ContentDelta update, and only when a handler was
        // given.
        if (onUpdate) onUpdate({AssistantStreamUpdateKind::ContentDelta, reply.Content, std::nullopt, std::nullopt});
        return reply;
    }
};

// Calls({}) gives an empty list rather than a null pointer; the session still treats it as a final
// reply.
inline AssistantToolCallList Calls(QList<AssistantToolCall> calls) {
    return std::make_shared<const QList<AssistantToolCall>>(std::move(calls));
}

inline AssistantResponse ToolReply(QList<AssistantToolCall> calls, QString content = QString()) {
    return {std::move(content), Calls(std::move(calls))};
}

// The role doubles as the content, the timestamp is a null QDateTime and the last field is left
// empty.
inline AssistantMessage Entry(const char* role, AssistantToolCallList calls = nullptr) {
    return {QString::fromLatin1(role), QString::fromLatin1(role), QDateTime(), std::move(calls), std::nullopt};
}

}  // namespace ZavikBasic::Ide::Assistant::Testing
