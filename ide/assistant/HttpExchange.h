#pragma once
// One blocking HTTP exchange for the assistant's network clients. Providers are called on
// worker threads, so each exchange runs its own network manager and event loop on the
// calling thread. TLS peers are verified with Qt's defaults, which are never relaxed here.

#include "common/Cancellation.h"
#include "common/Errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>

namespace ZavikBasic::Ide::Assistant {

using HttpHeaderList = QList<std::pair<QByteArray, QByteArray>>;

// What stands for "the HTTP client" of a provider: its settings, shared by its requests.
struct HttpClientSettings {
    // A reply that makes no progress for this long fails the request.
    std::chrono::milliseconds TransferTimeout = std::chrono::seconds(100);
};

struct HttpRequest {
    QByteArray Method;
    QUrl Url;
    HttpHeaderList Headers;
    QByteArray Body;
};

struct HttpResponse {
    int Status = 0;
    HttpHeaderList Headers;
    QByteArray Body;

    bool IsSuccess() const { return Status >= 200 && Status <= 299; }
    // The first header of that name (ignoring case), or an empty value.
    QByteArray Header(const QByteArray& name) const;
};

// The server sent nothing for longer than the transfer time-out.
class HttpTimeoutException : public IOException {
public:
    using IOException::IOException;
};

// Sends the request and reads the whole reply, whatever its status. Transport failures
// raise IOException (HttpTimeoutException for a silent server); cancellation raises
// OperationCanceledException.
HttpResponse SendHttpRequest(const HttpRequest& request, const HttpClientSettings& settings,
                             const CancellationToken& cancellation);

// Waits that retries and polling make; tests replace them to record the waits.
using WaitFunction = std::function<void(std::chrono::seconds, const CancellationToken&)>;
// Sleeps, ending early with OperationCanceledException when the token fires.
void WaitOrCancel(std::chrono::seconds duration, const CancellationToken& cancellation);

using UtcClock = std::function<QDateTime()>;
QDateTime SystemUtcNow();

}  // namespace ZavikBasic::Ide::Assistant
