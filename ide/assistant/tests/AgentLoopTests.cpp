/*
 * Exercises IdeAssistantSession's prompt loop against scripted fake providers and recorded IDE
 * operations. ProcessPrompt stores the user entry and asks the provider. In agent mode it runs
 * each returned tool call, appends its result and asks again, until a reply carries no calls or
 * fifteen requests have been made. LoopFixture replaces the wait between rounds and the clock, so
 * delays and timestamps can be checked without sleeping. The cancellation and async tests use the
 * two-argument constructor with its real wait, and further tests cover provider disposal and
 * TrimConversation, which picks the stored entries that are sent.
 */
#include "AssistantTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace ZavikBasic::Ide::Assistant {
namespace {

using namespace std::chrono_literals;
using Testing::Calls;
using Testing::FakeOperations;
using Testing::FakeProvider;
using Testing::FakeStreamingProvider;
using Testing::ToolReply;

// A session whose waits are recorded instead of slept and whose clock ticks per entry.
struct LoopFixture {
    std::shared_ptr<FakeOperations> operations = std::make_shared<FakeOperations>();
    // Each delay the session asks for, recorded in order instead of slept.
    std::vector<std::chrono::milliseconds> waits;
    // Incremented before each read, so the n-th timestamp taken is n ms after the epoch.
    qint64 tick = 0;
    std::shared_ptr<FakeProvider> provider;
    // Declared last, so operations, waits and tick already exist when the session constructor
    // receives them.
    IdeAssistantSession session;

    // The provider member and the session share one fake, so tests script replies and read
    // requests through provider; the lambdas hold this, so the recorded waits and ticks belong to
    // this fixture object.
    explicit LoopFixture(std::shared_ptr<FakeProvider> fake = std::make_shared<FakeProvider>())
        : provider(fake),
          session(
              fake, operations,
              [this](std::chrono::milliseconds delay, const CancellationToken&) { waits.push_back(delay); },
              [this] { return QDateTime::fromMSecsSinceEpoch(++tick, Qt::UTC); }) {}
};

// Builds a tool call from id, tool name and the raw JSON argument text as the model would send it.
AssistantToolCall Call(const char* id, const char* name, const char* arguments) {
    return {QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(arguments)};
}

TEST(AssistantAgentLoopTests, ToolCallsRunInOrderAndTheirResultsGoBackToTheModel) {
    LoopFixture f;
    // A non-blank editor context is put before the prompt in the stored user entry, as checked
    // below.
    f.operations->editorContext = QStringLiteral("Active editor file: a.zb");
    f.provider->replies = {
        ToolReply({Call("c1", "read_file", R"({"path":"a.zb"})"), Call("c2", "check_syntax", "{}"),
                   Call("c3", "run_command", R"({"command":"ls"})")},
                  QStringLiteral("Looking.")),
        {QStringLiteral("Done."), Calls({})},  // an empty list is a final reply
    };
    QStringList steps;
    // The third flag turns agent mode on; the two leading flags are false, the same pair passed to
    // BuildToolDefinitions below, and the prompt's surrounding spaces are trimmed before storing.
    const QString reply = f.session.ProcessPrompt(QStringLiteral("  fix it "), false, false, true,
                                                  [&](const QString& step) { steps.append(step); }, {}, {});

    EXPECT_EQ(reply, QStringLiteral("Done."));
    // Each call is reported before it runs, as its tool name with its main argument in
    // parentheses.
    EXPECT_EQ(steps, QStringList({QStringLiteral("read_file(a.zb)"), QStringLiteral("check_syntax()"),
                                  QStringLiteral("run_command(ls)")}));
    // One wait of 2000 ms separates the two requests; no wait follows the final reply.
    EXPECT_EQ(f.waits, std::vector<std::chrono::milliseconds>{2000ms});

    const QList<AssistantMessage> conversation = f.session.Conversation();
    ASSERT_EQ(conversation.size(), 6);
    EXPECT_EQ(conversation[0].Role, QStringLiteral("user"));
    EXPECT_EQ(conversation[0].Content, QStringLiteral("Active editor file: a.zb\n\nUser request:\nfix it"));
    EXPECT_EQ(conversation[1].Role, QStringLiteral("assistant"));
    EXPECT_EQ(conversation[1].Content, QStringLiteral("Looking."));
    EXPECT_EQ(conversation[1].ToolCalls->size(), 3);
    // check_syntax is carried out through IdeAction, and with these flags run_command is answered
    // with the permission text instead of running.
    const char* results[] = {"ReadFile result", "IdeAction result",
                             "Command permission is disabled. Enable 'Cmd' in the assistant options."};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(conversation[2 + i].Role, QStringLiteral("tool"));
        EXPECT_EQ(conversation[2 + i].Content.toStdString(), results[i]);
        EXPECT_EQ(conversation[2 + i].ToolCallId, (*conversation[1].ToolCalls)[i].Id);
    }
    EXPECT_EQ(conversation[5].Content, QStringLiteral("Done."));
    EXPECT_EQ(conversation[5].ToolCalls, nullptr);
    // The six entries read the clock once each, in order, so their timestamps are 1 to 6.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(conversation[i].Timestamp.toMSecsSinceEpoch(), i + 1);

    // The second request carries the tool results; both offer the same tool table.
    ASSERT_EQ(f.provider->requests.size(), 2u);
    EXPECT_EQ(f.provider->requests[0].conversation.size(), 1);
    // The user entry, the assistant entry with three calls and the three results make 5.
    EXPECT_EQ(f.provider->requests[1].conversation.size(), 5);
    EXPECT_EQ(f.provider->requests[1].tools, IdeAssistantSession::BuildToolDefinitions(false, false));
}

TEST(AssistantAgentLoopTests, MalformedArgumentsFromTheModelBecomeToolErrorsAndTheLoopGoesOn) {
    LoopFixture f;
    // Truncated JSON, an empty string and a JSON array are each turned into a tool error result
    // rather than ending the prompt.
    f.provider->replies = {
        ToolReply(
            {Call("c1", "read_file", "{\"path\":"), Call("c2", "run_command", ""), Call("c3", "read_file", "[1]")}),
        {QStringLiteral("Recovered."), nullptr},
    };
    QStringList steps;
    EXPECT_EQ(f.session.ProcessPrompt(QStringLiteral("go"), false, false, true,
                                      [&](const QString& step) { steps.append(step); }, {}, {}),
              QStringLiteral("Recovered."));
    // When the arguments are unusable, a step is reported by the tool name alone.
    EXPECT_EQ(steps,
              QStringList({QStringLiteral("read_file"), QStringLiteral("run_command"), QStringLiteral("read_file")}));
    const QList<AssistantMessage> conversation = f.session.Conversation();
    ASSERT_EQ(conversation.size(), 6);
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(conversation[i].Content.startsWith(QStringLiteral("Tool error: ")))
            << conversation[i].Content.toStdString();
    }
    // No operation runs for a call whose arguments failed.
    EXPECT_TRUE(f.operations->calls.isEmpty());
}

TEST(AssistantAgentLoopTests, FifteenRoundsOfToolsEndWithTheMaximumStepsText) {
    LoopFixture f;
    // FakeProvider repeats its last reply, so every round asks for another tool call.
    f.provider->replies = {ToolReply({Call("c", "stop_program", "{}")})};
    const QString reply = f.session.ProcessPrompt(QStringLiteral("loop"), false, false, true, {}, {}, {});

    EXPECT_EQ(reply, QStringLiteral("Agent reached the maximum number of steps without completing."));
    // Fifteen requests with fourteen waits between them; 1 user entry plus 15 pairs of call and
    // result gives the 31 entries below.
    EXPECT_EQ(f.provider->requests.size(), 15u);
    EXPECT_EQ(f.waits, std::vector<std::chrono::milliseconds>(14, 2000ms));
    // The user entry, then 15 rounds of one call and one result; no closing entry.
    const QList<AssistantMessage> conversation = f.session.Conversation();
    ASSERT_EQ(conversation.size(), 31);
    EXPECT_EQ(conversation.last().Role, QStringLiteral("tool"));
}

TEST(AssistantAgentLoopTests, WithoutAgentModeOneRequestWithoutToolsAndToolCallsIgnored) {
    LoopFixture f;
    f.provider->replies = {ToolReply({Call("c", "read_file", R"({"path":"a"})")}, QStringLiteral("Plain answer"))};
    // Whitespace only counts as blank context.
    f.operations->editorContext = QStringLiteral(" \n ");
    // The third flag is false, so agent mode is off.
    EXPECT_EQ(f.session.ProcessPrompt(QStringLiteral("hi"), true, true, false, {}, {}, {}),
              QStringLiteral("Plain answer"));
    ASSERT_EQ(f.provider->requests.size(), 1u);
    // With agent mode off no tool table is offered, and the returned call is neither run nor
    // stored.
    EXPECT_FALSE(f.provider->requests[0].tools.has_value());
    EXPECT_TRUE(f.operations->calls.isEmpty());
    const QList<AssistantMessage> conversation = f.session.Conversation();
    ASSERT_EQ(conversation.size(), 2);
    EXPECT_EQ(conversation[0].Content, QStringLiteral("hi"));  // blank context is left out
    EXPECT_EQ(conversation[1].ToolCalls, nullptr);
}

TEST(AssistantAgentLoopTests, StreamingProviderGetsTheUpdateHandler) {
    // A provider that also implements IStreamingAssistantProvider is asked through
    // GetStreamingResponse, which receives the update handler.
    auto provider = std::make_shared<FakeStreamingProvider>();
    provider->replies = {{QStringLiteral("streamed"), nullptr}};
    LoopFixture f(provider);
    QStringList updates;
    f.session.ProcessPrompt(QStringLiteral("hi"), false, false, true, {},
                            [&](const AssistantStreamUpdate& update) { updates.append(update.Text); }, {});
    ASSERT_EQ(provider->requests.size(), 1u);
    EXPECT_TRUE(provider->requests[0].streamed);
    EXPECT_EQ(updates, QStringList{QStringLiteral("streamed")});
}

TEST(AssistantAgentLoopTests, ProviderErrorEndsThePromptAndKeepsTheUserEntry) {
    LoopFixture f;  // no scripted replies: the provider fails
    // FakeProvider throws runtime_error when it has no reply, and ProcessPrompt lets it through.
    EXPECT_THROW(f.session.ProcessPrompt(QStringLiteral("hi"), false, false, true, {}, {}, {}), std::runtime_error);
    ASSERT_EQ(f.session.Conversation().size(), 1);
    EXPECT_EQ(f.session.Conversation()[0].Role, QStringLiteral("user"));
}

TEST(AssistantAgentLoopTests, CancellingDuringTheWaitEndsThePromptAtOnce) {
    auto operations = std::make_shared<FakeOperations>();
    auto provider = std::make_shared<FakeProvider>();
    provider->replies = {ToolReply({Call("c", "check_syntax", "{}")})};
    // The two-argument constructor keeps the real wait, so this test measures elapsed time.
    IdeAssistantSession session(provider, operations);  // the real 2000 ms wait
    CancellationSource source;

    // The step handler cancels as soon as the first tool call is reported, so the cancellation is
    // already set when the wait begins.
    QFuture<QString> reply = session.ProcessPromptAsync(
        QStringLiteral("go"), false, false, true, [&](const QString&) { source.Cancel(); }, {}, source.Token());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(reply.waitForFinished(), OperationCanceledException);
    // Well under the 28 s that fifteen rounds of waiting take.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    // No second request is made after the cancellation.
    EXPECT_EQ(provider->requests.size(), 1u);
    EXPECT_EQ(session.Conversation().size(), 3);  // user, assistant with the call, tool result
}

TEST(AssistantAgentLoopTests, AsyncPromptDeliversTheReply) {
    auto operations = std::make_shared<FakeOperations>();
    auto provider = std::make_shared<FakeProvider>();
    provider->replies = {{QStringLiteral("async reply"), nullptr}};
    IdeAssistantSession session(provider, operations);
    QFuture<QString> reply = session.ProcessPromptAsync(QStringLiteral("hi"), false, false, false, {}, {}, {});
    EXPECT_EQ(reply.result(), QStringLiteral("async reply"));
}

class DisposableProvider : public FakeProvider, public IAsyncDisposableAssistantProvider {
public:
    // Counts calls so the test can see the session forwarded disposal exactly once.
    int disposals = 0;
    QFuture<void> DisposeAsync() override {
        ++disposals;
        return QFuture<void>();
    }
};

TEST(AssistantSessionTests, DisposingDisposesAProviderThatCanBeDisposed) {
    auto provider = std::make_shared<DisposableProvider>();
    IdeAssistantSession session(provider, std::make_shared<FakeOperations>());
    session.DisposeAsync();
    EXPECT_EQ(provider->disposals, 1);
    IdeAssistantSession plain(std::make_shared<FakeProvider>(), std::make_shared<FakeOperations>());
    // For a provider that cannot be disposed, the returned future is expected to be finished at
    // once.
    EXPECT_TRUE(plain.DisposeAsync().isFinished());
}

TEST(AssistantConversationTrimmingTests, SendsTheTailFromAPromptOrFinalReplyAndKeepsTheFirstEntry) {
    using Testing::Entry;
    const auto asking = Calls({Call("c", "check_syntax", "{}")});
    const struct {
        const char* name;
        QList<AssistantMessage> conversation;
        QList<int> sent;
    } cases[] = {
        {"eleven entries are sent whole",
         QList<AssistantMessage>(11, Entry("user")),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"twelve entries drop entry 1",
         QList<AssistantMessage>(12, Entry("user")),
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"tail may not begin with a tool result or a call",
         {Entry("user"), Entry("assistant"), Entry("user"), Entry("assistant", asking), Entry("tool"),
          Entry("assistant", asking), Entry("tool"), Entry("tool"), Entry("assistant"), Entry("user"),
          Entry("assistant"), Entry("user"), Entry("assistant")},
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"an empty call list counts as a final reply",
         {Entry("user"), Entry("user"), Entry("assistant", Calls({})), Entry("tool"), Entry("tool"), Entry("tool"),
          Entry("tool"), Entry("tool"), Entry("tool"), Entry("tool"), Entry("tool"), Entry("tool")},
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"roles compare with case",
         {Entry("user"), Entry("tool"), Entry("User"), Entry("tool"), Entry("tool"), Entry("tool"), Entry("tool"),
          Entry("tool"), Entry("tool"), Entry("tool"), Entry("tool"), Entry("tool")},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"search down to entry 1 sends everything",
         QList<AssistantMessage>{Entry("user")} + QList<AssistantMessage>(13, Entry("tool")),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each entry's content is replaced by its index, so the sent list reads back as indexes.
        QList<AssistantMessage> numbered = c.conversation;
        for (qsizetype i = 0; i < numbered.size(); ++i) numbered[i].Content = QString::number(i);
        // Per the cases above, up to 11 entries go whole. Beyond that, entry 0 is kept and the
        // last 10 follow. If the tail would begin with a tool result, an assistant call or a role
        // other than exactly "user", its start moves back one entry at a time until it reaches a
        // prompt or a final reply. Reaching entry 1 sends everything. With 13 entries the tail
        // would start at index 3, a call, so it starts at 2.
        QList<AssistantMessage> sent = IdeAssistantSession::TrimConversation(numbered);
        QList<int> indexes;
        for (const AssistantMessage& message : sent) indexes.append(message.Content.toInt());
        EXPECT_EQ(indexes, c.sent);
    }
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
