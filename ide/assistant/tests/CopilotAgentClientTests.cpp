/*
 * Runs CopilotAgentClient against FakeCopilotAgent, a scripted fake agent process. Play sets the
 * steps it follows, and Entries reads back what it logged under keys such as "start", "received",
 * "response" or "child". Tests start the client and send Request calls, often on other threads
 * since a request blocks until it ends. The checks cover results and error replies, traffic from
 * the agent, where the token appears, failure of pending requests on exit or a broken frame,
 * cancellation, process cleanup on Dispose, and the report for a missing agent.
 */
#include "CapturedLog.h"
#include "FakeCopilotAgent.h"

#include "ide/assistant/CopilotAgentClient.h"

#include <gtest/gtest.h>

#include <future>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide::Assistant;
using namespace ZavikBasic::Ide::Assistant::Testing;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// A distinctive token value that tests search for in the log and in process command lines.
const QString Token = QStringLiteral("ghu_SENTINEL_7d2e91");

class CopilotAgentClientTest : public ::testing::Test {
protected:
    // The options leave the first field empty and pass "--stdio", the fixture folder, the variable
    // name GITHUB_TOKEN and the token; the start entry checked later shows what the agent
    // received.
    std::unique_ptr<CopilotAgentClient> MakeClient(QString token = Token) {
        return std::make_unique<CopilotAgentClient>(CopilotAgentClient::Options{
            QString(), {QStringLiteral("--stdio")}, agent.Folder(), QStringLiteral("GITHUB_TOKEN"), std::move(token)});
    }

    long long StartedPid(size_t index = 0) const {
        const auto starts = agent.Entries("start");
        return starts.size() > index ? starts[index]["pid"].get<long long>() : 0;
    }

    FakeCopilotAgent agent;
};

TEST_F(CopilotAgentClientTest, RequestsNotificationsAndRequestsOfTheAgentTravelBothWays) {
    // Expect steps answer a request of that method with a result or an error; notify and request
    // steps send a notification or a request to the client.
    agent.Play({R"({"expect":"echo","result":{"text":"héllo 😀"}})",
                R"({"expect":"refuse","error":{"code":-32042,"message":"nope"}})",
                R"({"notify":"hello","params":{"n":1}})", R"({"request":"ask","params":{"q":"?"}})",
                R"({"request":"unknown","params":{}})"});
    std::mutex mutex;
    std::vector<std::string> notifications;
    auto client = MakeClient();
    // The vector is guarded by a mutex because the test reads it from its own thread.
    client->SetNotificationHandler([&](const std::string& method, const Json& params) {
        std::lock_guard lock(mutex);
        notifications.push_back(method + params.dump());
    });
    client->SetRequestHandler([](const std::string& method, const Json& params) -> Json {
        // A throwing request handler must become an error reply carrying the exception's message,
        // as responses[1] shows.
        if (method != "ask") throw InvalidOperationException(QStringLiteral("no such method"));
        return {{"answer", params["q"]}};
    });
    client->Start();

    EXPECT_EQ(client->Request("echo", {{"a", 1}}, {}), (Json{{"text", "héllo 😀"}}));
    try {
        client->Request("refuse", Json::object(), {});
        ADD_FAILURE() << "an error reply must raise";
    } catch (const AgentRpcException& error) {
        EXPECT_EQ(error.Code(), -32042);
        EXPECT_EQ(error.Message(), QStringLiteral("nope"));
    }

    // Replies to the agent's requests arrive asynchronously, so the test polls the agent's log
    // until both are there.
    ASSERT_TRUE(FakeCopilotAgent::Eventually([&] { return agent.Entries("response").size() == 2; }));
    const auto responses = agent.Entries("response");
    EXPECT_EQ(responses[0]["result"], (Json{{"answer", "?"}}));
    EXPECT_EQ(responses[1]["error"]["message"], "no such method");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(notifications, (std::vector<std::string>{R"(hello{"n":1})"}));
    }
    // Requests carry JSON-RPC 2.0 and distinct ids.
    const auto received = agent.Entries("received");
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0]["jsonrpc"], "2.0");
    EXPECT_EQ(received[0]["params"], (Json{{"a", 1}}));
    EXPECT_NE(received[0]["id"], received[1]["id"]);
}

TEST_F(CopilotAgentClientTest, TheTokenIsInTheAgentsEnvironmentAndNowhereElse) {
    // Installed before the client exists, so every message from start to disposal is captured.
    CapturedLog log;
    agent.Play({R"({"expect":"ping","result":{}})"});
    auto client = MakeClient();
    client->Start();
    client->Request("ping", Json::object(), {});

    const auto starts = agent.Entries("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["token"], Token.toStdString());
    EXPECT_EQ(starts[0]["arguments"], (Json{"--stdio"}));
    EXPECT_EQ(starts[0]["folder"], QDir(agent.Folder()).canonicalPath().toStdString());
    // Scans the command line of every readable process under /proc, so the token must not travel
    // as an argument.
    for (const QString& commandLine : ProcessArguments())
        EXPECT_FALSE(commandLine.contains(Token)) << commandLine.toStdString();
    client->Dispose();
    for (const QString& message : log.Messages()) EXPECT_FALSE(message.contains(Token));
}

TEST_F(CopilotAgentClientTest, AnAgentThatExitsFailsEveryPendingRequestAndCanBeStartedAgain) {
    // The agent leaves two requests unanswered and then crashes; the message below gives its exit
    // code 3.
    agent.Play({R"({"await":"never"})", R"({"await":"unanswered"})", R"({"crash":true})"});
    // Declared before the client: its disposal reports the exit of the second agent.
    std::mutex mutex;
    QStringList exits;
    auto client = MakeClient();
    client->SetExitHandler([&](const QString& reason) {
        std::lock_guard lock(mutex);
        exits.append(reason);
    });
    client->Start();
    const long long firstPid = client->ProcessId();

    auto first = std::async(std::launch::async, [&] { return client->Request("never", Json::object(), {}); });
    // Waiting until the first request is received fixes the order in which the agent sees the two
    // requests.
    ASSERT_TRUE(FakeCopilotAgent::Eventually([&] { return agent.Entries("received").size() == 1; }));
    auto second = std::async(std::launch::async, [&] { return client->Request("unanswered", Json::object(), {}); });
    for (auto* pending : {&first, &second}) {
        // Both pending requests must end with AgentExitedException instead of waiting forever.
        ASSERT_EQ(pending->wait_for(60s), std::future_status::ready) << "a pending request outlived the agent";
        try {
            pending->get();
            ADD_FAILURE() << "the request must fail";
        } catch (const AgentExitedException& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("The Copilot agent exited with code 3."));
        }
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(exits, QStringList{QStringLiteral("The Copilot agent exited with code 3.")});
    }
    EXPECT_FALSE(client->IsRunning());
    // After the exit a new request fails at once.
    EXPECT_THROW(client->Request("late", Json::object(), {}), AgentExitedException);

    agent.Play({R"({"expect":"again","result":{"ok":true}})"});
    client->Start();
    // Starting again launches a new process, seen through its different pid.
    EXPECT_NE(client->ProcessId(), firstPid);
    EXPECT_EQ(client->Request("again", Json::object(), {}), (Json{{"ok", true}}));
}

TEST_F(CopilotAgentClientTest, DisposalLeavesNoProcessOfTheAgentsGroup) {
    const struct {
        const char* name;
        std::vector<std::string> steps;
    } cases[] = {
        {"stops when asked", {R"({"spawn":true})"}},
        {"ignores the request to stop", {R"({"ignore_term":true})", R"({"spawn":true})", R"({"hang":true})"}},
    };
    for (const auto& c : cases) {
        // The log is removed so the child entry read below comes from this case's agent.
        QFile::remove(agent.LogPath());
        agent.Play(c.steps);
        auto client = MakeClient();
        client->Start();
        ASSERT_TRUE(FakeCopilotAgent::Eventually([&] { return !agent.Entries("child").empty(); })) << c.name;
        const long long child = agent.Entries("child")[0].get<long long>();
        const long long leader = client->ProcessId();
        client->Dispose();
        // The leader is gone as soon as Dispose returns; its child is given time through
        // Eventually.
        EXPECT_TRUE(FakeCopilotAgent::ProcessGone(leader)) << c.name;
        EXPECT_TRUE(FakeCopilotAgent::Eventually([&] { return FakeCopilotAgent::ProcessGone(child); })) << c.name;
        // Unlike after a crash, a disposed client refuses to start again.
        EXPECT_THROW(client->Start(), AgentExitedException) << c.name;
    }
}

TEST_F(CopilotAgentClientTest, ACancelledRequestEndsAndTheClientGoesOn) {
    agent.Play({R"({"await":"stalls"})", R"({"expect":"slow","result":{}})", R"({"expect":"fast","result":{"n":2}})"});
    auto client = MakeClient();
    client->Start();
    CancellationSource source;
    auto slow =
        std::async(std::launch::async, [&] { return client->Request("stalls", Json::object(), source.Token()); });
    ASSERT_TRUE(FakeCopilotAgent::Eventually([&] { return agent.Entries("received").size() == 1; }));
    // Cancelled only after the agent has received the request, so the cancellation ends a request
    // that is really pending.
    source.Cancel();
    ASSERT_EQ(slow.wait_for(60s), std::future_status::ready);
    EXPECT_THROW(slow.get(), OperationCanceledException);
    client->Request("slow", Json::object(), {});
    // The client goes on answering later requests with their own replies.
    EXPECT_EQ(client->Request("fast", Json::object(), {}), (Json{{"n", 2}}));
}

TEST_F(CopilotAgentClientTest, ABrokenFrameStopsTheAgentAndFailsTheRequests) {
    // The garbage step writes bytes that are no valid header, and the hang step would keep the
    // agent alive.
    agent.Play({R"({"expect":"go","result":{}})", R"({"garbage":"no header here\r\n\r\n"})", R"({"hang":true})"});
    auto client = MakeClient();
    client->Start();
    const long long leader = client->ProcessId();
    client->Request("go", Json::object(), {});
    ASSERT_TRUE(FakeCopilotAgent::Eventually([&] { return !client->IsRunning(); }));
    try {
        client->Request("next", Json::object(), {});
        ADD_FAILURE() << "a broken stream must fail the request";
    } catch (const AgentExitedException& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("The Copilot agent sent a malformed message header")))
            << error.what();
    }
    // The process is gone even though its script hangs, so the client ended it after the broken
    // frame.
    EXPECT_TRUE(FakeCopilotAgent::ProcessGone(leader));
}

TEST_F(CopilotAgentClientTest, AMissingAgentIsReportedWithWhereToPutIt) {
    // The variable points at a file that does not exist, and the error must name that path and the
    // variable.
    qputenv("COPILOT_CLI_PATH", (agent.Folder() + QStringLiteral("/no-agent")).toLocal8Bit());
    auto client = MakeClient();
    try {
        client->Start();
        ADD_FAILURE() << "a missing agent must be reported";
    } catch (const IOException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The Copilot agent was not found at ") + agent.Folder() +
                                       QStringLiteral("/no-agent (COPILOT_CLI_PATH)."));
    }

    // Unset so later tests in this process are unaffected and the default search is tried.
    qunsetenv("COPILOT_CLI_PATH");
    try {
        FindCopilotAgentExecutable();
        ADD_FAILURE() << "no agent lies beside the test";
    } catch (const IOException& error) {
        EXPECT_TRUE(
            error.Message().startsWith(QStringLiteral("The Copilot agent was not found. Set COPILOT_CLI_PATH")));
        EXPECT_TRUE(error.Message().endsWith(QStringLiteral("/runtimes/linux-x64/native/copilot.")));
    }
}

}  // namespace
