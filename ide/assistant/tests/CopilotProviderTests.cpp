/*
 * Tests CopilotAssistantProvider against a scripted agent process, plus its static helpers on
 * their own. Each agent test writes a scenario of one-line JSON steps with agent.Play and builds a
 * provider with MakeProvider. It then runs a turn through Ask or GetResponse and compares two
 * things: the stream updates gathered by Updates, and the requests, responses and process starts
 * that the agent logged. A scenario is read by the next agent started, so Play must come before
 * the request that starts one. A test that replays within itself removes the log first, so that
 * Requests and Entries count only the new run.
 */
#include "CapturedLog.h"
#include "FakeCopilotAgent.h"

#include "ide/assistant/CopilotAgentClient.h"
#include "ide/assistant/CopilotAssistantProvider.h"

#include <gtest/gtest.h>

#include <QDir>

#include <future>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide::Assistant;
using namespace ZavikBasic::Ide::Assistant::Testing;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Provider = CopilotAssistantProvider;

namespace {

// A distinctive value, so that searching command lines, agent messages and logs for it finds any
// copy that leaked.
const QString Token = QStringLiteral("ghu_SENTINEL_5b8c0a");

// dump() without an indent gives a single line, which Play needs because it writes one step per
// line.
std::string Step(const Json& step) { return step.dump(); }
// Makes the agent emit a session event; Event("session.idle") becomes
// {"event":{"type":"session.idle","data":{}},"session":"s1"}. The default session matches
// Created's default, so passing another session name tests that foreign events are ignored.
std::string Event(const char* type, Json data = Json::object(), const char* session = "s1") {
    return Step({{"event", {{"type", type}, {"data", std::move(data)}}}, {"session", session}});
}
// The agent expects session.create next and answers with this session id.
std::string Created(const char* session = "s1") {
    return Step({{"expect", "session.create"}, {"result", {{"sessionId", session}}}});
}
// The agent expects session.send next and answers with an empty result; it takes no parameters, so
// a literal is enough.
const std::string Sent = R"({"expect":"session.send","result":{}})";
// Makes the agent ask the client for permission; the client's answer is logged under "response",
// which the permission test reads back in order.
std::string Permission(Json request, const char* session = "s1") {
    return Step({{"request", "permission.request"},
                 {"params", {{"sessionId", session}, {"permissionRequest", std::move(request)}}}});
}

// Role is read as Latin-1 and content as UTF-8, so text such as "é" survives; the other fields
// stay empty.
AssistantMessage Entry(const char* role, const char* content, AssistantToolCallList calls = nullptr) {
    return {QString::fromLatin1(role), QString::fromUtf8(content), {}, std::move(calls), std::nullopt};
}

// Each tool gets an empty description and an empty "{}" schema, because only the names matter to
// these tests.
AssistantToolList Tools(std::initializer_list<const char*> names) {
    QList<AssistantToolDefinition> tools;
    for (const char* name : names) tools.append({QString::fromLatin1(name), QString(), QStringLiteral("{}")});
    return tools;
}

// Collects updates from the agent client's thread.
class Updates {
public:
    // The handler captures this, so the Updates object must outlive every request that uses it;
    // the lock is there because calls arrive on the agent client's thread while the test thread
    // reads.
    AssistantUpdateHandler Handler() {
        return [this](const AssistantStreamUpdate& update) {
            std::lock_guard lock(m_mutex);
            m_updates.push_back(update);
        };
    }
    // Returns a copy taken under the lock, so a test can compare it with Status and Delta strings
    // while a request on another thread is still adding updates.
    std::vector<std::string> Texts() {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> texts;
        for (const auto& update : m_updates) texts.push_back(update.ToString().toStdString());
        return texts;
    }
    // Filters by kind, again from a copy taken under the lock; FileChanged updates carry a path
    // and original text that Texts alone would not compare.
    std::vector<AssistantStreamUpdate> OfKind(AssistantStreamUpdateKind kind) {
        std::lock_guard lock(m_mutex);
        std::vector<AssistantStreamUpdate> found;
        for (const auto& update : m_updates) {
            if (update.Kind == kind) found.push_back(update);
        }
        return found;
    }

private:
    std::mutex m_mutex;
    std::vector<AssistantStreamUpdate> m_updates;
};

// Builds the same ToString form a real update has, with the optional fields empty, so expected
// lists compare with Texts() string for string.
std::string Text(AssistantStreamUpdateKind kind, const char* text) {
    return AssistantStreamUpdate{kind, QString::fromUtf8(text), std::nullopt, std::nullopt}.ToString().toStdString();
}
std::string Status(const char* text) { return Text(AssistantStreamUpdateKind::Status, text); }
std::string Delta(const char* text) { return Text(AssistantStreamUpdateKind::ContentDelta, text); }

class CopilotProviderTest : public ::testing::Test {
protected:
    // The provider's working folder is the agent's temporary folder, where the scenario and log
    // also live; building a provider contacts nothing, as the token test checks.
    void MakeProvider(std::optional<QString> model = QStringLiteral("gpt-5"),
                      QString systemMessage = QStringLiteral("SYS")) {
        provider = std::make_unique<Provider>(Token, std::move(model), agent.Folder(), std::move(systemMessage));
    }

    // Uses the fixture's conversation and sends every update to the fixture's Updates.
    AssistantResponse Ask(const AssistantToolList& tools = Tools({"read_file"}),
                          const CancellationToken& cancellation = {}) {
        return provider->GetStreamingResponse(conversation, tools, updates.Handler(), cancellation);
    }

    // Runs the request on a thread of its own, with a generous limit against a hang.
    template <typename F>
    static auto OffThread(F work) {
        // launch::async forces a new thread, and a future from std::async blocks in its
        // destructor, so a test that fails early still waits for the request to end.
        return std::async(std::launch::async, std::move(work));
    }

    // Disposing and waiting here stops the agent before the FakeCopilotAgent member unsets its
    // environment variables and removes its folder.
    void TearDown() override {
        if (provider) provider->DisposeAsync().waitForFinished();
    }

    // Its constructor sets the environment through which the provider finds and drives the agent,
    // so it must exist before any provider is made.
    FakeCopilotAgent agent;
    Updates updates;
    std::unique_ptr<Provider> provider;
    // Starts with one user message; tests may append to it before asking.
    QList<AssistantMessage> conversation{Entry("user", "Explain main.zb")};
};

// Tool-role entries and assistant entries that carry calls are dropped, and the rest become
// labelled paragraphs, each ending in a blank line.
TEST(CopilotProviderPrompt, TheConversationIsFlattenedToLabelledParagraphs) {
    const AssistantToolCallList calls = std::make_shared<const QList<AssistantToolCall>>(
        QList<AssistantToolCall>{{QStringLiteral("c1"), QStringLiteral("read_file"), QStringLiteral("{}")}});
    // Present but empty, unlike a null list.
    const AssistantToolCallList none = std::make_shared<const QList<AssistantToolCall>>();
    // An empty conversation yields an empty string, not a lone separator.
    EXPECT_EQ(Provider::BuildPrompt({}), QString());
    // Trace: Q1 becomes "User: Q1\n\n", the assistant entry with a call is dropped, r1 and r2 are
    // tool results and are dropped, and A1 becomes "Assistant: A1\n\n".
    EXPECT_EQ(Provider::BuildPrompt({Entry("user", "Q1"), Entry("assistant", "", calls), Entry("tool", "r1"),
                                     Entry("tool", "r2"), Entry("assistant", "A1")}),
              QStringLiteral("User: Q1\n\nAssistant: A1\n\n"));
    // Roles are read as the model would: "Tool" is not the tool role, a present but empty
    // call list is no call, and every role but the assistant's is the user's.
    EXPECT_EQ(Provider::BuildPrompt({Entry("ASSISTANT", "a", none), Entry("Tool", "t"), Entry("system", "")}),
              QStringLiteral("Assistant: a\n\nUser: t\n\nUser: \n\n"));
}

// Both checks look only at the message text. 401, "unauthorized" and "not authenticated" in any
// case mean a refused token. A model is unavailable only when "model" and "not available" both
// appear; "status 403" counts as neither.
TEST(CopilotProviderErrors, RefusedTokensAndUnavailableModelsAreRecognisedByTheirMessage) {
    const struct {
        const char* message;
        bool unauthorized;
        bool modelUnavailable;
    } cases[] = {
        {"Request failed with status 401", true, false},
        {"UNAUTHORIZED", true, false},
        {"User is Not Authenticated.", true, false},
        {"Model \"gpt-9\" is not available for your plan", false, true},
        {"MODEL gpt-9 NOT AVAILABLE", false, true},
        {"not available", false, false},
        {"model missing", false, false},
        {"status 403", false, false},
    };
    // Each message is wrapped in an InvalidOperationException and streamed into the failure
    // output, so a failing case names itself.
    for (const auto& c : cases) {
        const InvalidOperationException error(QString::fromUtf8(c.message));
        EXPECT_EQ(Provider::IsAuthorizationFailure(error), c.unauthorized) << c.message;
        EXPECT_EQ(Provider::IsModelUnavailable(error), c.modelUnavailable) << c.message;
    }
}

// Builds a permission request of the given kind, with an optional tool call id and file name.
Provider::PermissionRequest Asking(Provider::PermissionRequestKind kind,
                                   std::optional<QString> toolCallId = std::nullopt,
                                   std::optional<QString> fileName = std::nullopt) {
    return {kind, std::move(toolCallId), std::move(fileName)};
}

TEST(CopilotProviderPermissions, DecisionsFollowTheOptionsAndWritesAreSnapshotted) {
    using Kind = Provider::PermissionRequestKind;
    using Decision = Provider::PermissionDecision;
    const Decision approve{Provider::PermissionDecisionKind::ApproveOnce, QString()};
    auto reject = [](const char* feedback) {
        return Decision{Provider::PermissionDecisionKind::Reject, QString::fromUtf8(feedback)};
    };
    // The feedback for kinds the assistant never allows, and for a missing request.
    const char* const notEnabled = "This operation is not enabled in the ZavikBasic assistant.";

    QTemporaryDir folder;
    QFile existing(folder.filePath(QStringLiteral("main.zb")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // The file starts with the UTF-8 byte-order mark and ends in CRLF; the snapshot expected later
    // drops the mark but keeps the é and the CRLF.
    existing.write("\xEF\xBB\xBFPrint \"é\"\r\n");
    existing.close();
    // The folder lets "sub/../main.zb" resolve, and it is also a write target that cannot be
    // snapshotted.
    QDir(folder.path()).mkdir(QStringLiteral("sub"));

    const struct {
        const char* name;
        std::optional<Provider::PermissionRequest> request;
        // Read and url requests are approved under any options, shell follows allowCommands, and a
        // write with allowEdits off is refused even when commands are allowed.
        bool allowEdits, allowCommands;
        Decision expected;
    } cases[] = {
        {"read", Asking(Kind::Read), false, false, approve},
        {"url", Asking(Kind::Url), false, false, approve},
        {"shell allowed", Asking(Kind::Shell), false, true, approve},
        {"shell refused", Asking(Kind::Shell), true, false,
         reject("Commands are disabled in the ZavikBasic assistant options.")},
        {"write refused", Asking(Kind::Write, QStringLiteral("t"), QStringLiteral("main.zb")), false, true,
         reject("File edits are disabled in the ZavikBasic assistant options.")},
        {"other kind", Asking(Kind::Other), true, true, reject(notEnabled)},
        {"no request", std::nullopt, true, true, reject(notEnabled)},
    };
    for (const auto& c : cases) {
        // A fresh queue for each case shows that refused or non-write requests queue nothing.
        Provider::PendingFileChanges pending;
        EXPECT_EQ(Provider::GetPermissionDecision(c.request, c.allowEdits, c.allowCommands, pending, folder.path()),
                  c.expected)
            << c.name;
        EXPECT_TRUE(pending.Take(QStringLiteral("t")).empty()) << c.name;
    }

    // Allowed writes: relative names under the working folder, absolute ones as given,
    // new files without original text, queued per tool call in order.
    Provider::PendingFileChanges pending;
    const QString newFile = folder.filePath(QStringLiteral("new.zb"));
    // Two writes under t1: a relative name with ".." that cleans to folder/main.zb, and an
    // absolute name of a file that does not exist yet.
    for (const QString& name : {QStringLiteral("sub/../main.zb"), newFile}) {
        EXPECT_EQ(Provider::GetPermissionDecision(Asking(Kind::Write, QStringLiteral("t1"), name), true, false, pending,
                                                  folder.path()),
                  approve);
    }
    // A write without a tool call id is still approved and queued under the empty string.
    EXPECT_EQ(Provider::GetPermissionDecision(Asking(Kind::Write, std::nullopt, QStringLiteral("x.zb")), true, false,
                                              pending, folder.path()),
              approve);
    // Take hands over the queue and removes it, which is why a second Take of t1 comes back empty.
    const auto queue = pending.Take(QStringLiteral("t1"));
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0], (Provider::PendingFileChange{folder.filePath(QStringLiteral("main.zb")),
                                                     QStringLiteral("Print \"é\"\r\n")}));
    // A new file has no original text, so the snapshot records nullopt rather than an empty
    // string.
    EXPECT_EQ(queue[1], (Provider::PendingFileChange{newFile, std::nullopt}));
    // Take of the empty string returns the one change queued by the request that had no tool call
    // id.
    EXPECT_EQ(pending.Take(QString()).size(), 1u);  // a request without tool call files under ""
    EXPECT_TRUE(pending.Take(QStringLiteral("t1")).empty());

    // A snapshot that cannot be taken refuses the write.
    for (const auto& name : {std::optional<QString>(QStringLiteral("sub")), std::optional<QString>()}) {
        const Decision decision = Provider::GetPermissionDecision(Asking(Kind::Write, QStringLiteral("t2"), name), true,
                                                                  false, pending, folder.path());
        EXPECT_EQ(decision.Kind, Provider::PermissionDecisionKind::Reject);
        EXPECT_TRUE(decision.Feedback.startsWith(QStringLiteral("The editor could not preserve an undo snapshot: ")))
            << decision.Feedback.toStdString();
        EXPECT_TRUE(pending.Take(QStringLiteral("t2")).empty());
    }
}

// Walks one turn through every event kind the provider reports, and through the events it ignores.
TEST_F(CopilotProviderTest, ATurnReportsItsStatusStreamsTheReplyAndEndsItsSession) {
    // Ignored events are a blank progress message, an empty delta, a delta for another session and
    // an unknown event type. A blank tool name shows as "Working…", and the final
    // assistant.message adds no delta because its text was already streamed.
    agent.Play({Created(), Sent, Event("assistant.reasoning_delta"),
                Event("tool.execution_start", {{"toolCallId", "t1"}, {"toolName", "view"}}),
                Event("tool.execution_progress", {{"toolCallId", "t1"}, {"progressMessage", "Reading main.zb"}}),
                Event("tool.execution_progress", {{"toolCallId", "t1"}, {"progressMessage", "  "}}),
                Event("tool.execution_complete", {{"toolCallId", "t1"}, {"success", true}}),
                Event("tool.execution_start", {{"toolCallId", "t2"}, {"toolName", " "}}),
                Event("assistant.message_delta", {{"deltaContent", "Hel"}}),
                Event("assistant.message_delta", {{"deltaContent", ""}}),
                Event("assistant.message_delta", {{"deltaContent", "lo é"}}, "another-session"),
                Event("assistant.message_delta", {{"deltaContent", "lo é"}}), Event("some.future_event", {{"x", 1}}),
                Event("assistant.message", {{"content", "Hello é"}}), Event("session.idle")});
    MakeProvider();
    // Adding an assistant entry makes the prompt checked below carry both labels.
    conversation.append(Entry("assistant", "Earlier answer"));

    const AssistantResponse response = Ask(Tools({"read_file", "search_workspace"}));
    // The content comes from the final assistant.message, not from joining the deltas.
    EXPECT_EQ(response.Content, QStringLiteral("Hello é"));
    EXPECT_EQ(response.ToolCalls, nullptr);
    EXPECT_EQ(updates.Texts(),
              (std::vector<std::string>{Status("Connecting to Copilot…"), Status("Thinking…"), Status("Thinking…"),
                                        Status("Working: view"), Status("Reading main.zb"), Status("Thinking…"),
                                        Status("Working…"), Delta("Hel"), Delta("lo é")}));

    const auto creates = agent.Requests("session.create");
    ASSERT_EQ(creates.size(), 1u);
    // With tools given, no availableTools key is sent, unlike the empty array sent when there are
    // none.
    EXPECT_EQ(creates[0], (Json{{"model", "gpt-5"},
                                {"workingDirectory", agent.Folder().toStdString()},
                                {"infiniteSessions", {{"enabled", false}}},
                                {"streaming", true},
                                {"requestPermission", true},
                                {"systemMessage", {{"mode", "append"}, {"content", "SYS"}}}}));
    const auto sends = agent.Requests("session.send");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0],
              (Json{{"sessionId", "s1"}, {"prompt", "User: Explain main.zb\n\nAssistant: Earlier answer\n\n"}}));
    // Destroy follows the returned response, so the test polls for it rather than checking at
    // once.
    EXPECT_TRUE(FakeCopilotAgent::Eventually([&] { return agent.Requests("session.destroy").size() == 1; }));
    EXPECT_EQ(agent.Requests("session.destroy")[0], (Json{{"sessionId", "s1"}}));
}

// Two whole messages arrive without deltas; each is shown once as a delta, and the response keeps
// the last one.
TEST_F(CopilotProviderTest, WithoutToolsTheAgentGetsNoneAndAnUnstreamedAnswerIsShownOnce) {
    agent.Play({Created(), Sent, Event("assistant.message", {{"content", "First"}}),
                Event("assistant.message", {{"content", "Whole answer"}}), Event("session.idle")});
    // "AUTO" leaves the provider with no model, and a blank system message is left out of
    // session.create.
    MakeProvider(QStringLiteral("AUTO"), QStringLiteral("  "));
    EXPECT_EQ(provider->Model(), std::nullopt);

    // No tool list at all, which the create request turns into an empty availableTools array.
    EXPECT_EQ(Ask(std::nullopt).Content, QStringLiteral("Whole answer"));
    EXPECT_EQ(updates.Texts(), (std::vector<std::string>{Status("Connecting to Copilot…"), Status("Thinking…"),
                                                         Delta("First"), Delta("Whole answer")}));
    const auto creates = agent.Requests("session.create");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_FALSE(creates[0].contains("model"));
    EXPECT_FALSE(creates[0].contains("systemMessage"));
    EXPECT_EQ(creates[0]["availableTools"], Json::array());
}

// Seven permission requests, answered in order. None of these tool names enables edits or
// commands, so the write and shell requests are refused. A request with no permissionRequest, and
// one naming another session, get the not-enabled feedback.
TEST_F(CopilotProviderTest, TheAgentReceivesEachPermissionDecisionWithItsFeedback) {
    agent.Play({Created(), Sent, Permission({{"kind", "read"}, {"toolCallId", "t1"}}),
                Permission({{"kind", "url"}, {"toolCallId", "t2"}}),
                Permission({{"kind", "write"}, {"toolCallId", "t3"}, {"fileName", "main.zb"}}),
                Permission({{"kind", "shell"}, {"toolCallId", "t4"}}),
                Permission({{"kind", "mcp"}, {"toolCallId", "t5"}}),
                Step({{"request", "permission.request"}, {"params", {{"sessionId", "s1"}}}}),
                Permission({{"kind", "read"}}, "another-session"), Event("session.idle")});
    MakeProvider();
    Ask(Tools({"read_file", "search_workspace", "open_file"}));

    std::vector<Json> results;
    for (const Json& response : agent.Entries("response")) results.push_back(response["result"]);
    const Json approve{{"kind", "approve-once"}};
    auto reject = [](const char* feedback) { return Json{{"kind", "reject"}, {"feedback", feedback}}; };
    const char* const notEnabled = "This operation is not enabled in the ZavikBasic assistant.";
    EXPECT_EQ(results, (std::vector<Json>{approve, approve,
                                          reject("File edits are disabled in the ZavikBasic assistant options."),
                                          reject("Commands are disabled in the ZavikBasic assistant options."),
                                          reject(notEnabled), reject(notEnabled), reject(notEnabled)}));
    // No write was approved, so no file change is reported.
    EXPECT_TRUE(updates.OfKind(AssistantStreamUpdateKind::FileChanged).empty());
}

// Tool t1 writes two files and succeeds, so both are reported; t2 gets permission for main.zb but
// fails, so its queued change is dropped unreported.
TEST_F(CopilotProviderTest, WritesOfASuccessfulToolAreReportedWithTheirOriginalText) {
    QFile main(QDir(agent.Folder()).filePath(QStringLiteral("main.zb")));
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("Print 1\n");
    main.close();
    const std::string newFile = QDir(agent.Folder()).filePath(QStringLiteral("new.zb")).toStdString();
    agent.Play({Created(), Sent, Event("tool.execution_start", {{"toolCallId", "t1"}, {"toolName", "edit"}}),
                Permission({{"kind", "write"}, {"toolCallId", "t1"}, {"fileName", "main.zb"}}),
                Step({{"write", {{"path", "main.zb"}, {"content", "Print 2\n"}}}}),
                Permission({{"kind", "write"}, {"toolCallId", "t1"}, {"fileName", newFile}}),
                Step({{"write", {{"path", newFile}, {"content", "New\n"}}}}),
                Event("tool.execution_complete", {{"toolCallId", "t1"}, {"success", true}}),
                Event("tool.execution_start", {{"toolCallId", "t2"}, {"toolName", "edit"}}),
                Permission({{"kind", "write"}, {"toolCallId", "t2"}, {"fileName", "main.zb"}}),
                Event("tool.execution_complete", {{"toolCallId", "t2"}, {"success", false}}),
                Event("assistant.message", {{"content", "Done."}}), Event("session.idle")});
    MakeProvider();
    EXPECT_EQ(Ask(Tools({"read_file", "create_file"})).Content, QStringLiteral("Done."));

    const auto changes = updates.OfKind(AssistantStreamUpdateKind::FileChanged);
    ASSERT_EQ(changes.size(), 2u);
    // The report names the file, gives its full path and carries the text it had before the write,
    // here "Print 1\n".
    EXPECT_EQ(changes[0], (AssistantStreamUpdate{
                              AssistantStreamUpdateKind::FileChanged, QStringLiteral("Changed main.zb"),
                              QDir(agent.Folder()).filePath(QStringLiteral("main.zb")), QStringLiteral("Print 1\n")}));
    EXPECT_EQ(changes[1],
              (AssistantStreamUpdate{AssistantStreamUpdateKind::FileChanged, QStringLiteral("Changed new.zb"),
                                     QString::fromStdString(newFile), std::nullopt}));
    // Each change comes before the status that follows its tool.
    const auto texts = updates.Texts();
    const auto firstChange = std::find(texts.begin(), texts.end(), changes[0].ToString().toStdString());
    ASSERT_NE(firstChange, texts.end());
    // The two changes come first, then the "Thinking…" status that follows t1's completion; that
    // status is two entries after the first change.
    EXPECT_EQ(*(firstChange + 2), Status("Thinking…"));
}

TEST_F(CopilotProviderTest, AnUnavailableModelIsRetriedOnceWithTheAgentsDefault) {
    // Only the message text marks the model as unavailable; the code is just a JSON-RPC error
    // number.
    const std::string unavailable =
        Step({{"expect", "session.create"},
              {"error", {{"code", -32000}, {"message", "Model \"gpt-9\" is not available."}}}});
    // The first create fails, and the retry succeeds without a model, consuming the remaining
    // steps.
    agent.Play({unavailable, Created(), Sent, Event("assistant.message", {{"content", "ok"}}), Event("session.idle")});
    MakeProvider(QStringLiteral("gpt-9"));
    EXPECT_EQ(Ask().Content, QStringLiteral("ok"));
    const auto creates = agent.Requests("session.create");
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(creates[0]["model"], "gpt-9");
    EXPECT_FALSE(creates[1].contains("model"));

    // Without a model of our own there is nothing to drop: the error stands.
    provider->DisposeAsync().waitForFinished();
    // Removing the log makes the create count below cover only this second run.
    QFile::remove(agent.LogPath());
    agent.Play({unavailable});
    // With no model configured there is nothing to drop, so there is one create and no retry.
    MakeProvider(std::nullopt);
    try {
        Ask();
        ADD_FAILURE() << "the error must reach the caller";
    } catch (const InvalidOperationException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Model \"gpt-9\" is not available."));
    }
    EXPECT_EQ(agent.Requests("session.create").size(), 1u);
}

// A refused token at create, at send, or in a session.error event becomes the fixed unauthorized
// error; any other session error keeps its own message.
TEST_F(CopilotProviderTest, RefusedTokensBecomeTheUnauthorizedErrorAndSessionErrorsFailTheRequest) {
    const struct {
        const char* name;
        std::vector<std::string> steps;
        bool unauthorized;
    } cases[] = {
        {"session refused",
         {Step({{"expect", "session.create"}, {"error", {{"code", 1}, {"message", "HTTP 401 from the service"}}}})},
         true},
        {"send refused",
         {Created(), Step({{"expect", "session.send"}, {"error", {{"code", 1}, {"message", "Unauthorized"}}}})},
         true},
        {"session error event", {Created(), Sent, Event("session.error", {{"message", "Not authenticated"}})}, true},
        {"other session error", {Created(), Sent, Event("session.error", {{"message", "Quota exhausted"}})}, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh log, so the earlier cases' requests do not show.
        QFile::remove(agent.LogPath());
        agent.Play(c.steps);
        MakeProvider();
        try {
            Ask();
            ADD_FAILURE() << c.name;
        } catch (const AssistantUnauthorizedException& error) {
            EXPECT_TRUE(c.unauthorized) << c.name;
            EXPECT_EQ(error.Message(), QStringLiteral("Assistant authorization token is invalid or expired."));
        } catch (const InvalidOperationException& error) {
            EXPECT_FALSE(c.unauthorized) << c.name;
            EXPECT_EQ(error.Message(), QStringLiteral("Quota exhausted")) << c.name;
        }
        // Disposing here, before MakeProvider replaces the provider, stops that case's agent
        // before the next case starts one.
        provider->DisposeAsync().waitForFinished();
    }
}

TEST_F(CopilotProviderTest, CancellationEndsTheTurnAndItsSessionAndFreesTheProvider) {
    // The scenario never reaches idle, so only the cancellation can end this turn.
    agent.Play({Created(), Sent, Event("assistant.message_delta", {{"deltaContent", "partial"}})});
    MakeProvider();
    CancellationSource source;
    auto request = OffThread([&] { return Ask(Tools({"read_file"}), source.Token()); });
    // Three updates (connecting, thinking and the "partial" delta) show that the turn is streaming
    // before it is cancelled.
    ASSERT_TRUE(FakeCopilotAgent::Eventually([&] { return updates.Texts().size() == 3; }));
    source.Cancel();
    ASSERT_EQ(request.wait_for(60s), std::future_status::ready);
    // The cancelled request throws OperationCanceledException rather than returning the partial
    // text.
    EXPECT_THROW(request.get(), OperationCanceledException);
    EXPECT_TRUE(FakeCopilotAgent::Eventually([&] { return agent.Requests("session.destroy").size() == 1; }));

    // The slot is free again: the next request reaches the agent (which now names no session).
    auto next = OffThread([&] { return Ask(); });
    ASSERT_EQ(next.wait_for(60s), std::future_status::ready);
    EXPECT_THROW(next.get(), InvalidOperationException);
    // A second create shows that the cancelled turn released the provider for the next request.
    EXPECT_EQ(agent.Requests("session.create").size(), 2u);
}

TEST_F(CopilotProviderTest, AnAgentThatDiesMidTurnFailsTheRequestAndTheNextStartsAnother) {
    // The crash step ends the agent mid-turn, after one delta.
    agent.Play({Created(), Sent, Event("assistant.message_delta", {{"deltaContent", "Hal"}}), Step({{"crash", true}})});
    MakeProvider();
    auto request = OffThread([&] { return Ask(); });
    ASSERT_EQ(request.wait_for(60s), std::future_status::ready) << "the request outlived the agent";
    try {
        request.get();
        ADD_FAILURE() << "the request must fail";
    } catch (const IOException& error) {
        // The failure carries the agent's exit code.
        EXPECT_EQ(error.Message(), QStringLiteral("The Copilot agent exited with code 3."));
    }

    // The next request starts a new agent, which plays this scenario under session s2.
    agent.Play({Created("s2"), Sent, Event("assistant.message", {{"content", "Back"}}, "s2"),
                Event("session.idle", {}, "s2")});
    EXPECT_EQ(Ask().Content, QStringLiteral("Back"));
    const auto starts = agent.Entries("start");
    ASSERT_EQ(starts.size(), 2u);
    // Different pids in the two start entries prove a second process was started.
    EXPECT_NE(starts[0]["pid"], starts[1]["pid"]);
}

TEST_F(CopilotProviderTest, RequestsRunOneAtATime) {
    // The sleep keeps the first turn in flight while the second request is already waiting.
    agent.Play({Created(), Sent, Step({{"sleep_ms", 300}}), Event("assistant.message", {{"content", "one"}}),
                Event("session.idle"), Created("s2"), Sent, Event("assistant.message", {{"content", "two"}}, "s2"),
                Event("session.idle", {}, "s2")});
    MakeProvider();
    auto first = OffThread([&] { return provider->GetResponse(conversation, Tools({"read_file"}), {}).Content; });
    auto second = OffThread([&] { return provider->GetResponse(conversation, Tools({"read_file"}), {}).Content; });
    ASSERT_EQ(first.wait_for(60s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
    // Either thread may win the race, so the replies are sorted before comparing.
    QStringList replies{first.get(), second.get()};
    replies.sort();
    EXPECT_EQ(replies, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    ASSERT_TRUE(FakeCopilotAgent::Eventually([&] { return agent.Requests("session.destroy").size() == 2; }));
    std::vector<std::string> methods;
    for (const Json& message : agent.Entries("received")) methods.push_back(message["method"].get<std::string>());
    // Each create, send, destroy triple ends before the next begins, which shows the turns never
    // overlapped.
    EXPECT_EQ(methods, (std::vector<std::string>{"session.create", "session.send", "session.destroy", "session.create",
                                                 "session.send", "session.destroy"}));
}

TEST_F(CopilotProviderTest, TheTokenReachesTheAgentOnlyThroughItsEnvironment) {
    // Collects log messages for the whole test, including those written during disposal at the
    // end.
    CapturedLog log;
    agent.Play({Created(), Sent, Event("session.idle")});
    MakeProvider();
    EXPECT_TRUE(agent.Entries("start").empty()) << "construction contacts nothing";
    Ask();

    const auto starts = agent.Entries("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["token"], Token.toStdString());
    // The agent runs in the canonical path of the folder, so symbolic links are resolved.
    EXPECT_EQ(starts[0]["folder"], QDir(agent.Folder()).canonicalPath().toStdString());
    EXPECT_EQ(starts[0]["arguments"].dump().find(Token.toStdString()), std::string::npos);
    // Checks every command line that ProcessArguments returns, not only the agent's own logged
    // arguments.
    for (const QString& commandLine : ProcessArguments()) EXPECT_FALSE(commandLine.contains(Token));
    for (const Json& message : agent.Entries("received"))
        EXPECT_EQ(message.dump().find(Token.toStdString()), std::string::npos);
    provider->DisposeAsync().waitForFinished();
    // Checked after disposal, so shutdown messages are covered too.
    for (const QString& message : log.Messages()) EXPECT_FALSE(message.contains(Token));
}

TEST_F(CopilotProviderTest, DisposalStopsTheAgentAndWhatItStarted) {
    // The spawn step makes the agent start a child process, whose pid it logs under "child".
    agent.Play({Created(), Sent, Step({{"spawn", true}}), Event("session.idle")});
    MakeProvider();
    Ask();
    const long long leader = agent.Entries("start")[0]["pid"].get<long long>();
    const long long child = agent.Entries("child")[0].get<long long>();
    EXPECT_FALSE(FakeCopilotAgent::ProcessGone(leader));

    provider->DisposeAsync().waitForFinished();
    // The leader is checked right after disposal without polling, while the child is allowed time
    // to go.
    EXPECT_TRUE(FakeCopilotAgent::ProcessGone(leader));
    EXPECT_TRUE(FakeCopilotAgent::Eventually([&] { return FakeCopilotAgent::ProcessGone(child); }));
}

TEST_F(CopilotProviderTest, TheModelListComesFromAnAgentOfItsOwnThatIsStoppedAfterwards) {
    // The list mixes a blank id, an entry without an id, "auto" in two cases and "gpt-5" in two
    // cases.
    agent.Play({Step({{"expect", "models.list"},
                      {"result",
                       {{"models",
                         {{{"id", "gpt-5"}},
                          {{"id", "auto"}},
                          {{"id", " "}},
                          {{"name", "no id"}},
                          {{"id", "Claude-Sonnet"}},
                          {{"id", "GPT-5"}},
                          {{"id", "AUTO"}},
                          {{"id", "claude-haiku"}}}}}}})});
    // The result drops the blank, the id-less and the auto entries, keeps the first spelling of
    // the case-insensitive duplicate, and sorts ignoring case.
    const QStringList models = Provider::FetchAvailableModelsAsync(Token, agent.Folder(), {}).result();
    EXPECT_EQ(models,
              (QStringList{QStringLiteral("claude-haiku"), QStringLiteral("Claude-Sonnet"), QStringLiteral("gpt-5")}));
    const auto starts = agent.Entries("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["token"], Token.toStdString());
    // The listing agent is already gone when the call returns.
    EXPECT_TRUE(FakeCopilotAgent::ProcessGone(starts[0]["pid"].get<long long>()));

    // A refused listing reaches the caller, and its agent is stopped all the same.
    QFile::remove(agent.LogPath());
    agent.Play({Step({{"expect", "models.list"}, {"error", {{"code", 1}, {"message", "401"}}}})});
    // The blocking variant throws the agent's RPC error itself, not the unauthorized error that
    // turns get.
    EXPECT_THROW(Provider::FetchAvailableModels(Token, agent.Folder(), {}), AgentRpcException);
    EXPECT_TRUE(FakeCopilotAgent::ProcessGone(agent.Entries("start")[0]["pid"].get<long long>()));
}

}  // namespace
