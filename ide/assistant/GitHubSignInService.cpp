/*
 * Runs the OAuth device flow against the web host and reads the account from the API host. SignIn
 * asks for a device code, hands the verification address to the browser opener and shows the user
 * code through onMessage. It then polls the token endpoint on the device's interval until a token
 * arrives, the deadline passes, an error ends it or the cancellation fires, and finally looks up
 * the login with that token. Every reply body goes through ReadJson, so malformed JSON surfaces as
 * InvalidOperationException.
 */
#include "GitHubSignInService.h"

#include "common/Async.h"

#include <nlohmann/json.hpp>

#include <QProcess>

namespace ZavikBasic::Ide::Assistant {

using Json = nlohmann::json;

namespace {

QString BodyText(const HttpResponse& response) { return QString::fromUtf8(response.Body); }

// Keeps the status and raw body in the message, e.g. "GitHub token exchange failed (400): ...".
QString StatusFailure(const QString& prefix, const HttpResponse& response) {
    return prefix + QStringLiteral(" (") + QString::number(response.Status) + QStringLiteral("): ") +
           BodyText(response);
}

// GitHub's JSON read strictly: a body that is not JSON or a field of the wrong type fails
// with the reader's own explanation.
template <typename F>
auto ReadJson(const HttpResponse& response, F read) {
    // Parsing and the read callback share one try block, so a wrong-typed field inside read is
    // converted just like a parse failure; exceptions that read throws itself are not Json
    // exceptions and pass through unchanged.
    try {
        return read(Json::parse(response.Body.toStdString()));
    } catch (const Json::exception& error) {
        throw InvalidOperationException(QStringLiteral("GitHub sent an unreadable reply: ") +
                                        QString::fromUtf8(error.what()));
    }
}

// A JSON null becomes an empty string; any other non-string makes get throw a Json type error,
// which ReadJson reports as an unreadable reply.
QString TextOrEmpty(const Json& value) {
    return value.is_null() ? QString() : QString::fromStdString(value.get<std::string>());
}

// Both name and value are percent-encoded, e.g. {client_id, abc}, {scope, read:user} gives
// client_id=abc&scope=read%3Auser.
QByteArray FormEncode(const QList<std::pair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// Only the path is replaced, so the configured host's scheme, host and port are kept.
QUrl OnHost(const QUrl& host, const QString& path) {
    QUrl url = host;
    url.setPath(path);
    return url;
}

}  // namespace

GitHubSignInService::GitHubSignInService(HttpClientSettings http, GitHubHosts hosts)
    : m_http(http), m_hosts(std::move(hosts)) {}

GitHubAuthSession GitHubSignInService::SignIn(const QString& clientId, const CancellationToken& cancellation,
                                              const MessageHandler& onMessage) {
    // Checked before any request, so a blank client ID never reaches the network.
    if (clientId.trimmed().isEmpty()) {
        throw InvalidOperationException(QStringLiteral("GitHub OAuth client ID is required."));
    }
    const DeviceCodeResponse device = RequestDeviceCode(clientId, cancellation);
    const QString complete = device.VerificationUriComplete.value_or(QString());
    // The complete address is used only when present and not blank. The default opener throws for
    // a non-web address, which ends the sign-in before any polling.
    m_openBrowser(complete.trimmed().isEmpty() ? device.VerificationUri : complete);
    if (onMessage) {
        onMessage(QStringLiteral("GitHub device verification started.\nOpen: ") + device.VerificationUri +
                  QStringLiteral("\nCode: ") + device.UserCode +
                  QStringLiteral("\nAfter authorizing in the browser, return to the IDE and wait for sign-in to "
                                 "complete."));
    }
    const QString token = PollForAccessToken(clientId, device, cancellation);
    return {token, ResolveUserLogin(token, cancellation)};
}

QFuture<GitHubAuthSession> GitHubSignInService::SignInAsync(const QString& clientId,
                                                            const CancellationToken& cancellation,
                                                            MessageHandler onMessage) {
    // The task captures this, so the service must outlive the returned future.
    return Async::Run([this, clientId, cancellation, onMessage = std::move(onMessage)] {
        return SignIn(clientId, cancellation, onMessage);
    });
}

HttpResponse GitHubSignInService::PostForm(const QString& path, const QList<std::pair<QString, QString>>& fields,
                                           const CancellationToken& cancellation) {
    const HttpRequest request{"POST",
                              OnHost(m_hosts.WebHost, path),
                              {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}},
                              FormEncode(fields)};
    return SendHttpRequest(request, m_http, cancellation);
}

GitHubSignInService::DeviceCodeResponse GitHubSignInService::RequestDeviceCode(const QString& clientId,
                                                                               const CancellationToken& cancellation) {
    const HttpResponse response =
        PostForm(QStringLiteral("/login/device/code"),
                 {{QStringLiteral("client_id"), clientId}, {QStringLiteral("scope"), QStringLiteral("read:user")}},
                 cancellation);
    if (!response.IsSuccess()) {
        throw InvalidOperationException(StatusFailure(QStringLiteral("GitHub device authorization failed"), response));
    }
    return ReadJson(response, [](const Json& root) {
        // Presence is checked, not type: a null field passes and later becomes an empty string; a
        // reply that is not an object fails here.
        for (const char* field : {"device_code", "user_code", "verification_uri", "interval", "expires_in"}) {
            if (!root.is_object() || !root.contains(field)) {
                throw InvalidOperationException(
                    QStringLiteral("GitHub device authorization failed: unexpected response payload."));
            }
        }
        DeviceCodeResponse device;
        device.DeviceCode = TextOrEmpty(root.at("device_code"));
        device.UserCode = TextOrEmpty(root.at("user_code"));
        device.VerificationUri = TextOrEmpty(root.at("verification_uri"));
        if (root.contains("verification_uri_complete")) {
            device.VerificationUriComplete = TextOrEmpty(root.at("verification_uri_complete"));
        }
        // Floors keep the poll at least one second apart and the deadline at least 30 seconds
        // away: an interval of 0 becomes 1, an expires_in of 5 becomes 30.
        device.IntervalSeconds = std::max(root.at("interval").get<qint32>(), 1);
        device.ExpiresInSeconds = std::max(root.at("expires_in").get<qint32>(), 30);
        return device;
    });
}

QString GitHubSignInService::PollForAccessToken(const QString& clientId, const DeviceCodeResponse& device,
                                                const CancellationToken& cancellation) {
    qint64 interval = device.IntervalSeconds;
    // The deadline is fixed once; slow_down lengthens the interval but never the deadline.
    const QDateTime deadline = m_clock().addSecs(device.ExpiresInSeconds);
    for (;;) {
        // Checked before each wait, so a request can still go out after the deadline: with expires
        // 30 and interval 20, polls go at 20 and 40 seconds, and the check at 40 then ends it.
        if (m_clock() >= deadline) {
            throw OperationCanceledException(QStringLiteral("GitHub sign-in expired before authorization completed."));
        }
        // The first request also waits a full interval; a cancellation during the wait throws
        // OperationCanceledException out of SignIn.
        m_wait(std::chrono::seconds(interval), cancellation);
        const HttpResponse response =
            PostForm(QStringLiteral("/login/oauth/access_token"),
                     {{QStringLiteral("client_id"), clientId},
                      {QStringLiteral("device_code"), device.DeviceCode},
                      {QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:device_code")}},
                     cancellation);
        // Only a success status reaches the error-field checks below; any other status ends the
        // sign-in.
        if (!response.IsSuccess()) {
            throw InvalidOperationException(StatusFailure(QStringLiteral("GitHub token exchange failed"), response));
        }
        const auto [token, error, description] = ReadJson(response, [](const Json& root) {
            QString token;
            std::optional<QString> error;
            std::optional<QString> description;
            const auto accessToken = root.find("access_token");
            // A non-string access_token is ignored, while a non-string, non-null error or
            // description still makes ReadJson throw.
            if (accessToken != root.end() && accessToken->is_string()) token = TextOrEmpty(*accessToken);
            if (root.contains("error")) error = TextOrEmpty(root.at("error"));
            if (root.contains("error_description")) description = TextOrEmpty(root.at("error_description"));
            return std::tuple{token, error, description};
        });
        // A whitespace-only token counts as none; a reply with neither token nor error simply
        // polls again.
        if (!token.trimmed().isEmpty()) return token;
        if (!error) continue;
        if (error->compare(QStringLiteral("authorization_pending"), Qt::CaseInsensitive) == 0) continue;
        // The increase applies to every later wait: from 5, one slow_down gives 10, a second gives
        // 15.
        if (error->compare(QStringLiteral("slow_down"), Qt::CaseInsensitive) == 0) {
            interval += 5;
            continue;
        }
        if (error->compare(QStringLiteral("incorrect_client_credentials"), Qt::CaseInsensitive) == 0) {
            throw InvalidOperationException(QStringLiteral(
                "GitHub token exchange failed: incorrect_client_credentials. Confirm this is an OAuth App client ID "
                "and enable Device Flow in the OAuth App settings."));
        }
        // Any other error ends polling with its description, or a generic one when none was sent.
        throw InvalidOperationException(
            QStringLiteral("GitHub token exchange failed: ") + *error + QStringLiteral(" (") +
            description.value_or(QStringLiteral("Unknown OAuth error.")) + QStringLiteral(")"));
    }
}

QString GitHubSignInService::ResolveUserLogin(const QString& accessToken, const CancellationToken& cancellation) {
    // The token travels only in this header; SendHttpRequest keeps redirects on the same origin.
    const HttpRequest request{"GET",
                              OnHost(m_hosts.ApiHost, QStringLiteral("/user")),
                              {{"Authorization", "Bearer " + accessToken.toUtf8()},
                               {"Accept", "application/vnd.github+json"},
                               {"X-GitHub-Api-Version", "2022-11-28"},
                               {"User-Agent", "ZavikBasic-IDE"}},
                              {}};
    const HttpResponse response = SendHttpRequest(request, m_http, cancellation);
    if (!response.IsSuccess()) {
        throw InvalidOperationException(StatusFailure(QStringLiteral("GitHub profile request failed"), response));
    }
    // A missing, non-string or blank login falls back to "github-user", so a valid token always
    // yields a session.
    return ReadJson(response, [](const Json& root) {
        const auto login = root.find("login");
        const QString text = login != root.end() && login->is_string() ? TextOrEmpty(*login) : QString();
        return text.trimmed().isEmpty() ? QStringLiteral("github-user") : text;
    });
}

void GitHubSignInService::OpenBrowser(const QString& address) {
    // The address comes from the network: only a web address may reach the desktop's
    // handler, so a reply cannot make it open a local file or pass it an option.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")) ||
        url.host().isEmpty()) {
        throw InvalidOperationException(
            QStringLiteral("GitHub sent a verification address that is not a web address: ") + address);
    }
    // The encoded address is one argument to a detached process, with no shell; only a failure to
    // start xdg-open is reported.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)})) {
        throw InvalidOperationException(QStringLiteral("Could not open the browser at ") + address +
                                        QStringLiteral("."));
    }
}

}  // namespace ZavikBasic::Ide::Assistant
