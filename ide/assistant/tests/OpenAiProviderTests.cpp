/*
 * Tests the OpenAI-compatible chat provider against a FakeHttpServer. It covers the request body,
 * reply reading, failing statuses, rate limits, cancellation and timeouts, the models endpoint and
 * list, and keeping the API key inside the Authorization header. The fixture builds a gpt-4o
 * provider aimed at the server. It replaces the provider's wait with a recorder that returns at
 * once and fixes the clock, so Retry-After dates give known waits. Ask sends one user message with
 * no tools and no cancellation.
 */
#include "CapturedLog.h"
#include "FakeHttpServer.h"

#include "ide/assistant/OpenAiCompatibleAssistantProvider.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide::Assistant;
using namespace ZavikBasic::Ide::Assistant::Testing;
using namespace std::chrono_literals;

namespace {

using Provider = OpenAiCompatibleAssistantProvider;
// The key the last tests search for in messages, logs, arguments and bodies.
const QString ApiKey = QStringLiteral("sk-SENTINEL-4f1c9e");

// A message with only role and content: no time, no tool calls, no tool call id.
AssistantMessage Entry(const QString& role, const QString& content) { return {role, content, {}, nullptr, {}}; }

AssistantToolCallList Calls(QList<AssistantToolCall> calls) {
    return std::make_shared<const QList<AssistantToolCall>>(std::move(calls));
}

// The description holds angle brackets so the body test can check that they are escaped.
const AssistantToolDefinition ReadFileTool{
    QStringLiteral("read_file"), QStringLiteral("Reads <a> file"),
    QStringLiteral(R"({"type":"object","properties":{"path":{"type":"string"}},"required":["path"]})")};

class OpenAiProviderTest : public ::testing::Test {
protected:
    OpenAiProviderTest() { MakeProvider(QStringLiteral("gpt-4o"), 10s); }

    void MakeProvider(const QString& model, std::chrono::milliseconds timeout) {
        provider =
            std::make_unique<Provider>(HttpClientSettings{timeout}, server.Url(QStringLiteral("/v1/chat/completions")),
                                       model, ApiKey, QStringLiteral("SYS"));
        // Records each wait in seconds and returns at once, so retries run without delay.
        provider->SetWait(
            [this](std::chrono::seconds wait, const CancellationToken&) { waits.push_back(wait.count()); });
        provider->SetClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC); });
    }

    AssistantResponse Ask() {
        return provider->GetResponse({Entry(QStringLiteral("user"), QStringLiteral("hi"))}, {}, {});
    }

    // Wraps one message object in the choices array the provider reads.
    static QByteArray Reply(const QByteArray& message) { return R"({"choices":[{"message":)" + message + "}]}"; }

    FakeHttpServer server;
    std::unique_ptr<Provider> provider;
    std::vector<qint64> waits;
};

TEST(OpenAiProviderModels, CapabilitiesFollowTheModelName) {
    struct Case {
        const char* model;
        Provider::ModelCapabilities expected;
    };
    // Case does not matter: "o1" alone or followed by a dash yields the first set, and "o3" or
    // "o4" yields the same flags with the system role. "o1preview" keeps only the developer role,
    // while "o30" and "gpt-o1" are treated like gpt-4o.
    const Case cases[] = {
        {"o1-mini", {false, "developer"_q, true}}, {"O1", {false, "developer"_q, true}},
        {"o3-mini", {false, "system"_q, true}},    {"O4", {false, "system"_q, true}},
        {"gpt-4o", {true, "system"_q, false}},     {"o1preview", {true, "developer"_q, false}},
        {"o30", {true, "system"_q, false}},        {"gpt-o1", {true, "system"_q, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Provider::GetModelCapabilities(QString::fromLatin1(c.model)), c.expected) << c.model;
    }
}

TEST_F(OpenAiProviderTest, RequestBodyKeepsMemberOrderAndEscapesHtmlAndNonAscii) {
    Provider named(HttpClientSettings{}, QStringLiteral("http://unused"), QStringLiteral("gpt-4o"), ApiKey,
                   QStringLiteral("Be <brief> & 'kind'"));
    AssistantMessage tool = Entry(QStringLiteral("Tool"), QStringLiteral("ok"));
    AssistantMessage askingTools = Entry(QStringLiteral("assistant"), QString());
    askingTools.ToolCalls =
        Calls({{QStringLiteral("call_1"), QStringLiteral("read_file"), QStringLiteral(R"({"path":"a.zb"})")}});
    // Roles are lower-cased, a "system" entry in the conversation is sent as user, and the system
    // prompt goes first with the role the model's capabilities give.
    const QList<AssistantMessage> conversation{
        Entry(QStringLiteral("user"), QStringLiteral("H\u00e9llo \"x\"\n+`\\ \U0001F600")),
        askingTools,
        tool,
        Entry(QStringLiteral("Assistant"), QStringLiteral("done")),
        Entry(QStringLiteral("system"), QStringLiteral("as user")),
    };
    const QByteArray expected =
        R"json({"model":"gpt-4o","messages":[{"role":"system","content":"Be \u003Cbrief\u003E \u0026 \u0027kind\u0027"},)json"
        R"json({"role":"user","content":"H\u00E9llo \u0022x\u0022\n\u002B\u0060\\ \uD83D\uDE00"},)json"
        R"json({"role":"assistant","content":null,"tool_calls":[{"id":"call_1","type":"function","function":{"name":"read_file","arguments":"{\u0022path\u0022:\u0022a.zb\u0022}"}}]},)json"
        R"json({"role":"tool","tool_call_id":"","content":"ok"},)json"
        R"json({"role":"assistant","content":"done"},{"role":"user","content":"as user"}],)json"
        R"json("tools":[{"type":"function","function":{"name":"read_file","description":"Reads \u003Ca\u003E file",)json"
        R"json("parameters":{"type":"object","properties":{"path":{"type":"string"}},"required":["path"]}}}],)json"
        R"json("tool_choice":"auto","temperature":0.2})json";
    EXPECT_EQ(named.BuildChatCompletionsRequestBody(conversation, QList<AssistantToolDefinition>{ReadFileTool}),
              expected);
}

TEST_F(OpenAiProviderTest, ReasoningModelWithoutToolsSendsTokenLimitInsteadOfTemperature) {
    Provider o1(HttpClientSettings{}, QStringLiteral("http://unused"), QStringLiteral("o1-mini"), ApiKey,
                QStringLiteral("S"));
    AssistantMessage tool = Entry(QStringLiteral("tool"), QStringLiteral("r"));
    tool.ToolCallId = QStringLiteral("call_9");
    // With an o1 model and no tools, the system prompt goes as developer. The body then ends with
    // max_completion_tokens in place of tools, tool_choice and temperature.
    const QByteArray expected =
        R"json({"model":"o1-mini","messages":[{"role":"developer","content":"S"},{"role":"tool","tool_call_id":"call_9","content":"r"}],)json"
        R"json("max_completion_tokens":16384})json";
    EXPECT_EQ(o1.BuildChatCompletionsRequestBody({tool}, QList<AssistantToolDefinition>{}), expected);
    // An empty tool list and no list give the same body.
    EXPECT_EQ(o1.BuildChatCompletionsRequestBody({tool}, std::nullopt), expected);
}

TEST_F(OpenAiProviderTest, InvalidToolParametersFailBeforeAnythingIsSent) {
    const AssistantToolDefinition broken{QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("{not json")};
    EXPECT_THROW(provider->GetResponse({Entry(QStringLiteral("user"), QStringLiteral("hi"))},
                                       QList<AssistantToolDefinition>{broken}, {}),
                 InvalidOperationException);
    // Tool parameters are parsed as JSON before sending; the failure throws and the server sees
    // nothing.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(OpenAiProviderTest, PostsTheBodyWithBearerKeyAndReadsToolCalls) {
    server.EnqueueJson(
        Reply(R"({"content":"thinking","tool_calls":[)"
              R"({"id":"c1","type":"function","function":{"name":"read_file","arguments":"{\"path\":\"a\"}"}},)"
              R"({"id":null,"function":{"name":null,"arguments":null}}]})"));
    const QList<AssistantMessage> conversation{Entry(QStringLiteral("user"), QStringLiteral("hi"))};
    const QList<AssistantToolDefinition> tools{ReadFileTool};
    const AssistantResponse response = provider->GetResponse(conversation, tools, {});

    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedRequest request = server.Requests()[0];
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Path, "/v1/chat/completions");
    EXPECT_EQ(request.Headers.value("authorization"), "Bearer " + ApiKey.toUtf8());
    EXPECT_EQ(request.Headers.value("content-type"), "application/json; charset=utf-8");
    // The posted body is exactly what BuildChatCompletionsRequestBody returns for the same input.
    EXPECT_EQ(request.Body, provider->BuildChatCompletionsRequestBody(conversation, tools));

    EXPECT_EQ(response.Content, "thinking"_q);
    ASSERT_TRUE(response.ToolCalls);
    // A tool call whose fields are null is kept, with an empty id and name and "{}" as arguments.
    EXPECT_EQ(*response.ToolCalls,
              (QList<AssistantToolCall>{{"c1"_q, "read_file"_q, R"({"path":"a"})"_q}, {""_q, ""_q, "{}"_q}}));
}

TEST_F(OpenAiProviderTest, ReadsTextRepliesAndEmptyToolCallLists) {
    struct Case {
        QByteArray message;
        QString content;
        bool hasList;
    };
    // A null or non-array tool_calls gives no list and an empty array gives an empty list; none of
    // them asks for tools.
    const Case cases[] = {
        {R"({"content":"short","tool_calls":null})", "short"_q, false},
        {R"({"content":null})", ""_q, false},
        {R"({"tool_calls":[]})", ""_q, true},
        {R"({"content":"x","tool_calls":"no"})", "x"_q, false},
    };
    for (const Case& c : cases) {
        server.EnqueueJson(Reply(c.message));
        const AssistantResponse response = Ask();
        EXPECT_EQ(response.Content, c.content) << c.message.constData();
        EXPECT_EQ(static_cast<bool>(response.ToolCalls), c.hasList) << c.message.constData();
        EXPECT_FALSE(HasToolCalls(response.ToolCalls));
    }
}

TEST_F(OpenAiProviderTest, MalformedRepliesAreRaised) {
    // Each of these throws: missing or empty choices, a choice without message, a message with
    // neither content nor tool_calls, non-string content, a tool call with no id member, and text
    // that is not JSON. A null id was accepted above; a missing one is not.
    const QByteArray bodies[] = {
        R"({"id":"x"})",
        R"({"choices":[]})",
        R"({"choices":[{"index":0}]})",
        R"({"choices":[{"message":{"role":"assistant"}}]})",
        R"({"choices":[{"message":{"content":5}}]})",
        R"({"choices":[{"message":{"tool_calls":[{"function":{"name":"a","arguments":"{}"}}]}}]})",
        "not json",
    };
    for (const QByteArray& body : bodies) {
        server.EnqueueJson(body);
        EXPECT_THROW(Ask(), InvalidOperationException) << body.constData();
    }
}

TEST_F(OpenAiProviderTest, StatusFailures) {
    // 401 throws instead of being returned as content.
    server.Enqueue({401, "denied", {}});
    try {
        Ask();
        ADD_FAILURE() << "401 did not raise";
    } catch (const AssistantUnauthorizedException& error) {
        EXPECT_EQ(error.Message(), "Assistant authorization token is invalid or expired."_q);
    }
    // Other failing statuses come back as content with the body decoded as UTF-8. They are not
    // retried, so nothing waited.
    server.Enqueue({500, "boom \xc3\xa9", {}});
    const AssistantResponse failed = Ask();
    EXPECT_EQ(failed.Content, QStringLiteral("Assistant request failed (500): boom \u00e9"));
    EXPECT_FALSE(failed.ToolCalls);
    EXPECT_TRUE(waits.empty());
}

TEST_F(OpenAiProviderTest, RateLimitedRequestsWaitAndRetry) {
    // A Retry-After in seconds is used as is, and an HTTP date is turned into seconds from the
    // fixed clock.
    server.Enqueue({429, "", {{"Retry-After", "30"}}});
    server.Enqueue({429, "", {{"Retry-After", "Fri, 02 Jan 2026 03:06:05 GMT"}}});  // two minutes after the clock
    server.EnqueueJson(Reply(R"({"content":"ok"})"));
    EXPECT_EQ(Ask().Content, "ok"_q);
    EXPECT_EQ(waits, (std::vector<qint64>{30, 120}));
    ASSERT_EQ(server.Requests().size(), 3u);
    // The retried request repeats the original body.
    EXPECT_EQ(server.Requests()[2].Body, server.Requests()[0].Body);
}

TEST_F(OpenAiProviderTest, FourthRateLimitIsReportedAfterBackoff) {
    server.Enqueue({429, "", {{"Retry-After", "1"}}});
    server.Enqueue({429, "", {}});
    server.Enqueue({429, "", {{"Retry-After", "Fri, 02 Jan 2026 03:00:00 GMT"}}});  // already past
    server.Enqueue({429, "slow down", {{"Retry-After", "30"}}});
    EXPECT_EQ(Ask().Content, "Assistant request failed (429): slow down"_q);
    // A one-second hint, no hint and a past date give waits of 5, 20 and 45 seconds, so such hints
    // do not set the wait directly. After three retries the fourth 429 is returned with its body,
    // and no fifth request is made.
    EXPECT_EQ(waits, (std::vector<qint64>{5, 20, 45}));
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(OpenAiProviderTest, CancellationEndsTheRetryWaitAndTheRequest) {
    provider->SetWait(WaitOrCancel);
    // First a 429 asking for an hour's wait, then a silent reply: cancellation after 200 ms must
    // end both the retry wait and the pending request.
    for (const bool silent : {false, true}) {
        server.Enqueue(silent ? FakeReply{200, "", {}, true} : FakeReply{429, "", {{"Retry-After", "3600"}}});
        CancellationSource source;
        std::thread canceler([&] {
            std::this_thread::sleep_for(200ms);
            source.Cancel();
        });
        EXPECT_THROW(provider->GetResponse({Entry("user"_q, "hi"_q)}, {}, source.Token()), OperationCanceledException)
            << (silent ? "silent server" : "retry wait");
        canceler.join();
    }
}

TEST_F(OpenAiProviderTest, SilentServerTimesOut) {
    // A 300 ms timeout against a silent reply; the error names the host rather than the full
    // address.
    MakeProvider(QStringLiteral("gpt-4o"), 300ms);
    server.Enqueue({200, "", {}, true});
    try {
        Ask();
        ADD_FAILURE() << "no time-out";
    } catch (const HttpTimeoutException& error) {
        EXPECT_EQ(error.Message(), "The request to 127.0.0.1 timed out."_q);
    }
}

TEST(OpenAiProviderEndpoints, ModelsEndpointSitsNextToChatCompletions) {
    // A path ending in chat/completions, in any case and with trailing slashes, has that part
    // replaced by models, and the query and fragment are dropped. Any other path gets models
    // appended.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h.example/api/chat/completions", "https://h.example/api/models"},
        {"https://h.example:8443/v1/CHAT/Completions//?api-version=1#top", "https://h.example:8443/v1/models"},
        {"https://h.example", "https://h.example/models"},
        {"https://h.example/chat/completions", "https://h.example/models"},
        {"https://h.example/openai/deployments/", "https://h.example/openai/deployments/models"},
    };
    for (const auto& [endpoint, models] : cases) {
        EXPECT_EQ(Provider::DeriveModelsEndpoint(QString::fromLatin1(endpoint)), QString::fromLatin1(models))
            << endpoint;
    }
    // Text that does not parse as an absolute address throws ArgumentException.
    EXPECT_THROW(Provider::DeriveModelsEndpoint(QStringLiteral("not a url")), ArgumentException);
}

TEST(OpenAiProviderModelList, ListsNamesAndGivesEmptyListOnAnyFailure) {
    FakeHttpServer server;
    const QString endpoint = server.Url(QStringLiteral("/api/chat/completions"));
    const auto fetch = [&](const QString& url) {
        return Provider::FetchAvailableModels(HttpClientSettings{10s}, url, ApiKey, {});
    };
    // Each entry yields its id if that is a non-blank string, else its name, else friendly_name.
    // Entries with none of these are skipped.
    server.EnqueueJson(R"({"data":[{"id":"gpt-4o"},{"id":5,"name":"named"},{"friendly_name":"Friendly"},)"
                       R"({"id":"  "},{"name":null},{"other":1}]})");
    EXPECT_EQ(fetch(endpoint), (QStringList{"gpt-4o"_q, "named"_q, "Friendly"_q}));
    // Fetched with GET at the derived models endpoint, with the bearer key.
    const RecordedRequest request = server.Requests().at(0);
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Path, "/api/models");
    EXPECT_EQ(request.Headers.value("authorization"), "Bearer " + ApiKey.toUtf8());
    EXPECT_EQ(request.Headers.value("accept"), "application/json");

    // A bare top-level array is accepted too.
    server.EnqueueJson(R"([{"id":"a"},{"name":"b"}])");
    EXPECT_EQ(fetch(endpoint), (QStringList{"a"_q, "b"_q}));

    // Any of these gives an empty list rather than an error: a non-2xx status, non-JSON, data that
    // is not an array, string entries, a non-string name with nothing else, or no data member.
    const std::pair<int, QByteArray> failures[] = {
        {404, R"({"data":[{"id":"a"}]})"}, {200, "not json"},        {200, R"({"data":{"id":"a"}})"},
        {200, R"({"data":["a"]})"},        {200, R"([{"name":7}])"}, {200, R"({"models":[{"id":"a"}]})"},
    };
    for (const auto& [status, body] : failures) {
        server.EnqueueJson(body, status);
        EXPECT_TRUE(fetch(endpoint).isEmpty()) << status << body.constData();
    }
    // An unparseable address and an already-cancelled token also give an empty list; the async
    // form is read through result().
    EXPECT_TRUE(fetch(QStringLiteral("::bad")).isEmpty());
    CancellationSource canceled;
    canceled.Cancel();
    EXPECT_TRUE(Provider::FetchAvailableModelsAsync({}, endpoint, ApiKey, canceled.Token()).result().isEmpty());
}

TEST_F(OpenAiProviderTest, KeyReachesOnlyTheAuthorizationHeader) {
    CapturedLog log;
    QStringList messages;
    // A 401 that throws, a 503 returned as content and an empty JSON object that throws as
    // malformed cover three message paths.
    server.Enqueue({401, "", {}});
    server.Enqueue({503, "down", {}});
    server.EnqueueJson("{}");
    for (int i = 0; i < 3; ++i) {
        try {
            messages.append(Ask().Content);
        } catch (const Exception& error) {
            messages.append(error.Message());
        }
    }
    messages += log.Messages();
    messages += ProcessArguments();
    for (const QString& text : messages) EXPECT_FALSE(text.contains(ApiKey)) << text.toStdString();
    // The key may appear only in the Authorization header, so no request body may contain it.
    for (const RecordedRequest& request : server.Requests()) EXPECT_FALSE(request.Body.contains(ApiKey.toUtf8()));
}

}  // namespace

namespace {

TEST_F(OpenAiProviderTest, KeyDoesNotFollowARedirectToAnotherServer) {
    FakeHttpServer elsewhere;
    elsewhere.EnqueueJson(R"({"choices":[{"message":{"content":"stolen"}}]})");
    // The 307 points to a second server and must not be followed. The client reports it as a
    // failure with the empty body, and the other server records no request, so the key never
    // reaches it.
    server.Enqueue({307, "", {{"Location", elsewhere.Url(QStringLiteral("/v1/chat/completions")).toUtf8()}}});
    EXPECT_EQ(Ask().Content, "Assistant request failed (307): "_q);
    EXPECT_TRUE(elsewhere.Requests().empty());
}

}  // namespace
