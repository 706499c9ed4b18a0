/*
 * Tests the GitHub device-flow sign-in against a FakeHttpServer that serves both the login host
 * and the API host. The fixture replaces the service's browser opener, clock and wait with
 * recorders. Each wait appends its seconds and moves the fake clock forward, so polling intervals
 * and expiry are checked without real delays. Each test queues replies in the order the service
 * asks for them. It then checks the session or error text, the recorded requests, and what was
 * opened or reported.
 */
#include "CapturedLog.h"
#include "FakeHttpServer.h"

#include "ide/assistant/GitHubSignInService.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <thread>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide::Assistant;
using namespace ZavikBasic::Ide::Assistant::Testing;
using namespace std::chrono_literals;

namespace {

const QString ClientId = "Hq84neWx2KPZ5ajcDsRf"_q;
// The token value that the last test searches for in every message, log line and process argument.
const QByteArray Token = "gho_SENTINEL_7d2b9a";

const QByteArray DeviceCode =
    R"({"device_code":"dev-1","user_code":"WDJB-MJHT","verification_uri":"https://example.test/login/device",)"
    R"("verification_uri_complete":"https://example.test/login/device?user_code=WDJB-MJHT","interval":5,"expires_in":900})";

// Decodes a form-encoded body into name-value pairs in their order, so tests compare fields rather
// than raw bytes.
QList<std::pair<QString, QString>> Form(const QByteArray& body) {
    return QUrlQuery(QString::fromUtf8(body)).queryItems(QUrl::FullyDecoded);
}

class GitHubSignInTest : public ::testing::Test {
protected:
    GitHubSignInTest() { MakeService(10s); }

    void MakeService(std::chrono::milliseconds timeout) {
        // Both hosts point at the one server, so device-code, token and profile requests share one
        // reply queue and one request record.
        service = std::make_unique<GitHubSignInService>(HttpClientSettings{timeout},
                                                        GitHubHosts{QUrl(server.Url()), QUrl(server.Url())});
        service->SetBrowserOpener([this](const QString& address) { opened.append(address); });
        service->SetClock([this] { return now; });
        // The cancellation token is ignored; the wait returns at once after advancing now, so the
        // service's expiry checks follow the recorded waits.
        service->SetWait([this](std::chrono::seconds wait, const CancellationToken&) {
            waits.push_back(wait.count());
            now = now.addSecs(wait.count());
        });
    }

    GitHubAuthSession SignIn() {
        return service->SignIn(ClientId, {}, [this](const QString& text) { messages.append(text); });
    }

    // The message of the error the sign-in ends with.
    QString SignInFailure() {
        // Returns the message of any Exception the sign-in throws, or "(signed in)" on success, so
        // a wrong outcome shows up as a text mismatch.
        try {
            SignIn();
        } catch (const Exception& error) {
            return error.Message();
        }
        return "(signed in)"_q;
    }

    FakeHttpServer server;
    std::unique_ptr<GitHubSignInService> service;
    // Start of the fake clock; it is not reset between sign-ins within one test.
    QDateTime now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    std::vector<qint64> waits;
    QStringList opened;
    QStringList messages;
};

TEST_F(GitHubSignInTest, SignsInThroughDeviceCodePollingAndUserLookup) {
    server.EnqueueJson(DeviceCode);
    server.EnqueueJson(R"({"error":"authorization_pending"})");
    server.EnqueueJson(R"({"error":"slow_down"})");
    server.EnqueueJson(R"({"error":"AUTHORIZATION_PENDING"})");
    server.EnqueueJson(R"({"access_token":"  "})");
    server.EnqueueJson(R"({"error":"slow_down"})");
    server.EnqueueJson(R"({"access_token":")" + Token + R"(","token_type":"bearer"})");
    server.EnqueueJson(R"({"login":"octocat","id":1})");

    EXPECT_EQ(SignIn(), (GitHubAuthSession{QString::fromLatin1(Token), "octocat"_q}));
    // Traced: interval 5 gives a wait before poll 1 (pending) and before poll 2 (slow_down, which
    // adds 5). Polls 3 to 5 each wait 10, because the upper-case pending error and the blank token
    // both count as still pending. The second slow_down raises the interval to 15 before the token
    // arrives, so every poll is preceded by a wait.
    EXPECT_EQ(waits, (std::vector<qint64>{5, 5, 10, 10, 10, 15}));
    EXPECT_EQ(opened, QStringList{"https://example.test/login/device?user_code=WDJB-MJHT"_q});
    EXPECT_EQ(messages, QStringList{"GitHub device verification started.\nOpen: https://example.test/login/device\n"
                                    "Code: WDJB-MJHT\nAfter authorizing in the browser, return to the IDE and wait "
                                    "for sign-in to complete."_q});

    const std::vector<RecordedRequest> requests = server.Requests();
    // One device-code request, six token polls and one profile lookup.
    ASSERT_EQ(requests.size(), 8u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Path, "/login/device/code");
    EXPECT_EQ(Form(requests[0].Body),
              (QList<std::pair<QString, QString>>{{"client_id"_q, ClientId}, {"scope"_q, "read:user"_q}}));
    for (size_t i = 1; i < 7; ++i) {
        EXPECT_EQ(requests[i].Method, "POST");
        EXPECT_EQ(requests[i].Path, "/login/oauth/access_token");
        EXPECT_EQ(Form(requests[i].Body), (QList<std::pair<QString, QString>>{
                                              {"client_id"_q, ClientId},
                                              {"device_code"_q, "dev-1"_q},
                                              {"grant_type"_q, "urn:ietf:params:oauth:grant-type:device_code"_q}}));
    }
    // The seven login-host requests are forms and must carry neither a bearer token nor the API
    // version header; only the profile lookup sends those.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(requests[i].Headers.value("accept"), "application/json");
        EXPECT_EQ(requests[i].Headers.value("content-type"), "application/x-www-form-urlencoded");
        EXPECT_FALSE(requests[i].Headers.contains("authorization"));
        EXPECT_FALSE(requests[i].Headers.contains("x-github-api-version"));
    }
    const RecordedRequest& user = requests[7];
    EXPECT_EQ(user.Method, "GET");
    EXPECT_EQ(user.Path, "/user");
    EXPECT_EQ(user.Headers.value("authorization"), "Bearer " + Token);
    EXPECT_EQ(user.Headers.value("accept"), "application/vnd.github+json");
    EXPECT_EQ(user.Headers.value("x-github-api-version"), "2022-11-28");
    EXPECT_EQ(user.Headers.value("user-agent"), "ZavikBasic-IDE");
}

TEST_F(GitHubSignInTest, DeviceCodeFieldsAreNormalised) {
    server.EnqueueJson(
        R"({"device_code":null,"user_code":"U","verification_uri":"https://v","interval":0,"expires_in":10})");
    // Expected normalisation: a null device code becomes empty, a missing complete address stays
    // absent, interval 0 becomes 1 and expires_in 10 is raised to 30.
    EXPECT_EQ(service->RequestDeviceCode(ClientId, {}),
              (GitHubSignInService::DeviceCodeResponse{""_q, "U"_q, "https://v"_q, std::nullopt, 1, 30}));
    server.EnqueueJson(R"({"device_code":"d","user_code":"U","verification_uri":"https://v",)"
                       R"("verification_uri_complete":" ","interval":-4,"expires_in":45})");
    // A negative interval is raised to 1, expires_in 45 is kept, and a blank complete address is
    // kept as given; the next test shows it is not used for opening.
    EXPECT_EQ(service->RequestDeviceCode(ClientId, {}),
              (GitHubSignInService::DeviceCodeResponse{"d"_q, "U"_q, "https://v"_q, " "_q, 1, 45}));
}

TEST_F(GitHubSignInTest, BrowserOpensThePlainAddressWithoutAUsableCompleteOne) {
    // Runs once without the complete address and once with a blank one; both must open the plain
    // verification address.
    for (const QByteArray& complete : {QByteArray(), QByteArray(R"("verification_uri_complete":"  ",)")}) {
        opened.clear();
        server.EnqueueJson(R"({"device_code":"d","user_code":"U","verification_uri":"https://v/device",)" + complete +
                           R"("interval":1,"expires_in":60})");
        server.EnqueueJson(R"({"access_token":"t"})");
        server.EnqueueJson(R"({"id":3})");
        // The profile reply has no login, so the session takes the expected default login.
        EXPECT_EQ(SignIn().Login, "github-user"_q);
        EXPECT_EQ(opened, QStringList{"https://v/device"_q});
    }
}

// expires_in 10 is normalised to a 30 s window, with a 20 s interval.
TEST_F(GitHubSignInTest, ExpiryIsCheckedBeforeEachWaitSoOneLatePollStillCounts) {
    const QByteArray device =
        R"({"device_code":"d","user_code":"U","verification_uri":"https://v","interval":20,"expires_in":10})";
    // 30 s allowed: polls at 20 s and 40 s; a token at 40 s still signs in.
    server.EnqueueJson(device);
    server.EnqueueJson(R"({"error":"authorization_pending"})");
    server.EnqueueJson(R"({"access_token":"late"})");
    server.EnqueueJson(R"({"login":"l"})");
    EXPECT_EQ(SignIn(), (GitHubAuthSession{"late"_q, "l"_q}));

    // Two pending replies use up the window, so the sign-in must end with the expiry error instead
    // of sending a third poll.
    server.EnqueueJson(device);
    server.EnqueueJson(R"({"error":"authorization_pending"})");
    server.EnqueueJson(R"({"error":"authorization_pending"})");
    try {
        SignIn();
        ADD_FAILURE() << "no expiry";
    } catch (const OperationCanceledException& error) {
        EXPECT_EQ(error.Message(), "GitHub sign-in expired before authorization completed."_q);
    }
    // Four requests for the first run plus three for the second (device code and two polls); no
    // third poll was sent.
    EXPECT_EQ(server.Requests().size(), 7u);
}

TEST_F(GitHubSignInTest, FailuresCarryTheirTexts) {
    const QByteArray pending = R"({"error":"authorization_pending"})";
    struct Case {
        std::vector<FakeReply> replies;
        QString message;
    };
    // A 200 reply without headers; the body is still read as JSON.
    const auto json = [](const QByteArray& body) { return FakeReply{200, body, {}}; };
    // Each case queues exactly the replies its sign-in consumes. A leftover or missing reply would
    // shift every later case or hit the server's unscripted 500.
    const std::vector<Case> cases = {
        {{{400, "bad client", {}}}, "GitHub device authorization failed (400): bad client"_q},
        {{json(R"({"device_code":"d","user_code":"U","verification_uri":"https://v","expires_in":60})")},
         "GitHub device authorization failed: unexpected response payload."_q},
        {{json(R"([1])")}, "GitHub device authorization failed: unexpected response payload."_q},
        {{json(DeviceCode), {502, "gateway", {}}}, "GitHub token exchange failed (502): gateway"_q},
        {{json(DeviceCode), json(pending), json(R"({"error":"incorrect_client_credentials"})")},
         "GitHub token exchange failed: incorrect_client_credentials. Confirm this is an OAuth App client ID and "
         "enable Device Flow in the OAuth App settings."_q},
        {{json(DeviceCode), json(R"({"error":"access_denied","error_description":"The user said no."})")},
         "GitHub token exchange failed: access_denied (The user said no.)"_q},
        {{json(DeviceCode), json(R"({"error":"expired_token"})")},
         "GitHub token exchange failed: expired_token (Unknown OAuth error.)"_q},
        {{json(DeviceCode), json(R"({"access_token":"t"})"), {401, R"({"message":"Bad credentials"})", {}}},
         R"(GitHub profile request failed (401): {"message":"Bad credentials"})"_q},
    };
    // The second case lacks interval and the third is an array, so both are unexpected payloads.
    // An error without error_description reads "Unknown OAuth error.", and
    // incorrect_client_credentials adds a setup hint.
    for (const Case& c : cases) {
        for (const FakeReply& reply : c.replies) server.Enqueue(reply);
        EXPECT_EQ(SignInFailure(), c.message);
    }
}

TEST_F(GitHubSignInTest, UnreadableJsonFailsWithTheReadersError) {
    // An HTML page, a numeric device_code and a string interval all fail in the JSON reader rather
    // than as an unexpected payload, so each message starts with the reader's prefix.
    const std::vector<QByteArray> bodies = {
        "<html>",
        R"({"device_code":1,"user_code":"U","verification_uri":"https://v","interval":1,"expires_in":60})",
        R"({"device_code":"d","user_code":"U","verification_uri":"https://v","interval":"5","expires_in":60})",
    };
    for (const QByteArray& body : bodies) {
        server.EnqueueJson(body);
        EXPECT_TRUE(SignInFailure().startsWith("GitHub sent an unreadable reply: "_q)) << body.constData();
    }
    // None of them got as far as opening a browser.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(GitHubSignInTest, BlankClientIdIsRefusedBeforeAnyRequest) {
    // A null string and a whitespace-only one are both refused.
    for (const QString& id : {QString(), "  "_q}) {
        try {
            service->SignIn(id, {}, {});
            ADD_FAILURE() << "blank id accepted";
        } catch (const InvalidOperationException& error) {
            EXPECT_EQ(error.Message(), "GitHub OAuth client ID is required."_q);
        }
    }
    // The refusal comes before any network request.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(GitHubSignInTest, BrowserFailureEndsTheSignIn) {
    // An exception from the opener ends the sign-in with its own message; only the device-code
    // request was sent, so polling never began.
    service->SetBrowserOpener([](const QString&) { throw InvalidOperationException("no browser"_q); });
    server.EnqueueJson(DeviceCode);
    EXPECT_EQ(SignInFailure(), "no browser"_q);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(GitHubBrowser, OnlyWebAddressesReachTheDesktopHandler) {
    // Local files, option-like text, script addresses, a web address with no host and the empty
    // string must all throw.
    for (const char* address : {"file:///etc/passwd", "--help", "javascript:alert(1)", "https://", ""}) {
        EXPECT_THROW(GitHubSignInService::OpenBrowser(QString::fromLatin1(address)), InvalidOperationException)
            << address;
    }
}

TEST_F(GitHubSignInTest, CancellationEndsThePollingWaitAndSilentRequests) {
    // With a 3600 s interval, only cancellation can end round 0's polling wait within the test.
    service->SetWait(WaitOrCancel);
    server.EnqueueJson(
        R"({"device_code":"d","user_code":"U","verification_uri":"https://v","interval":3600,"expires_in":7200})");
    // Round 0 consumes the device code and is cancelled while waiting to poll. This silent reply
    // is for round 1, whose device-code request never gets an answer, so cancellation must end the
    // request itself.
    server.Enqueue({200, "", {}, true});
    for (int round = 0; round < 2; ++round) {
        CancellationSource source;
        // Cancels 200 ms after the call starts, well before the 10 s timeout, so the outcome comes
        // from cancellation and not from a timeout.
        std::thread canceler([&] {
            std::this_thread::sleep_for(200ms);
            source.Cancel();
        });
        try {
            if (round == 0) {
                service->SignIn(ClientId, source.Token(), {});
            } else {
                service->RequestDeviceCode(ClientId, source.Token());
            }
            ADD_FAILURE() << "not cancelled";
        } catch (const OperationCanceledException& error) {
            EXPECT_EQ(error.Message(), "The operation was canceled."_q);
        }
        canceler.join();
    }
}

TEST_F(GitHubSignInTest, SilentServerTimesOut) {
    // A 300 ms timeout against a silent reply makes the device-code request time out; the message
    // names only the host.
    MakeService(300ms);
    server.Enqueue({200, "", {}, true});
    EXPECT_EQ(SignInFailure(), "The request to 127.0.0.1 timed out."_q);
}

TEST_F(GitHubSignInTest, TokenNeverReachesLogsMessagesOrProcessArguments) {
    CapturedLog log;
    QStringList texts;
    server.EnqueueJson(DeviceCode);
    server.EnqueueJson(R"({"access_token":")" + Token + R"("})");
    // The first run fails at the profile lookup after the token has arrived, so its failure text
    // must still leave the token out.
    server.Enqueue({500, "profile down", {}});
    texts.append(SignInFailure());

    server.EnqueueJson(DeviceCode);
    server.EnqueueJson(R"({"access_token":")" + Token + R"("})");
    server.EnqueueJson(R"({"login":"octocat"})");
    const GitHubAuthSession session =
        service->SignInAsync(ClientId, {}, [&](const QString& text) { texts.append(text); }).result();
    EXPECT_EQ(session.AccessToken, QString::fromLatin1(Token));

    // Gathers every text a user or another process could see.
    texts += messages + opened + log.Messages() + ProcessArguments();
    for (const QString& text : texts) EXPECT_FALSE(text.contains(QString::fromLatin1(Token))) << text.toStdString();
}

}  // namespace
