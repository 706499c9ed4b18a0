#pragma once
// Signs the user in to GitHub with the OAuth device flow: the user authorizes in the
// browser and the IDE receives an access token and the account's login. The token is a
// credential: nothing here writes it to a log, a message or a file.

#include "HttpExchange.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace ZavikBasic::Ide::Assistant {

struct GitHubAuthSession {
    QString AccessToken;
    QString Login;
    bool operator==(const GitHubAuthSession&) const = default;
};

// Where the service finds GitHub; tests point both at a local server.
struct GitHubHosts {
    QUrl WebHost = QUrl(QStringLiteral("https://github.com"));
    QUrl ApiHost = QUrl(QStringLiteral("https://api.github.com"));
};

class GitHubSignInService {
public:
    struct DeviceCodeResponse {
        QString DeviceCode;
        QString UserCode;
        QString VerificationUri;
        std::optional<QString> VerificationUriComplete;
        qint32 IntervalSeconds = 5;
        qint32 ExpiresInSeconds = 900;
        bool operator==(const DeviceCodeResponse&) const = default;
    };

    using MessageHandler = std::function<void(const QString&)>;
    using BrowserOpener = std::function<void(const QString&)>;

    explicit GitHubSignInService(HttpClientSettings http = {}, GitHubHosts hosts = {});

    // Blocks until the user has authorized, the device code expires or the token fires;
    // call it off the UI thread. onMessage (may be empty) runs on the calling thread.
    GitHubAuthSession SignIn(const QString& clientId, const CancellationToken& cancellation,
                             const MessageHandler& onMessage);
    // SignIn on the thread pool; onMessage then runs on a pool thread.
    QFuture<GitHubAuthSession> SignInAsync(const QString& clientId, const CancellationToken& cancellation,
                                           MessageHandler onMessage);

    DeviceCodeResponse RequestDeviceCode(const QString& clientId, const CancellationToken& cancellation);
    QString PollForAccessToken(const QString& clientId, const DeviceCodeResponse& device,
                               const CancellationToken& cancellation);
    QString ResolveUserLogin(const QString& accessToken, const CancellationToken& cancellation);

    // Opens a web address with the desktop's default handler.
    static void OpenBrowser(const QString& address);

    // Tests replace the browser, the waits between polls and the clock of the deadline.
    void SetBrowserOpener(BrowserOpener opener) { m_openBrowser = std::move(opener); }
    void SetWait(WaitFunction wait) { m_wait = std::move(wait); }
    void SetClock(UtcClock clock) { m_clock = std::move(clock); }

private:
    HttpResponse PostForm(const QString& path, const QList<std::pair<QString, QString>>& fields,
                          const CancellationToken& cancellation);

    HttpClientSettings m_http;
    GitHubHosts m_hosts;
    BrowserOpener m_openBrowser = OpenBrowser;
    WaitFunction m_wait = WaitOrCancel;
    UtcClock m_clock = SystemUtcNow;
};

}  // namespace ZavikBasic::Ide::Assistant
