/*
 * Implements the blocking exchange: SendHttpRequest starts the request on a local manager and
 * spins a local event loop until the reply finishes, while a shared AbortHook lets the
 * cancellation callback abort it from another thread. After the loop, cancellation wins over every
 * other outcome, and a reply with no HTTP status becomes a timeout or IOException.
 */
#include "HttpExchange.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <mutex>

namespace ZavikBasic::Ide::Assistant {

// Scans in arrival order, so the first of repeated headers wins; Header("content-type") matches
// Content-Type.
QByteArray HttpResponse::Header(const QByteArray& name) const {
    for (const auto& [key, value] : Headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

namespace {

// Lets a cancellation on another thread abort the reply only while the reply still exists.
struct AbortHook {
    // Guards reply and canceled, which the callback and the request thread both touch.
    std::mutex mutex;
    QNetworkReply* reply = nullptr;
    bool canceled = false;
};

}  // namespace

HttpResponse SendHttpRequest(const HttpRequest& request, const HttpClientSettings& settings,
                             const CancellationToken& cancellation) {
    cancellation.ThrowIfCancellationRequested();
    QNetworkAccessManager manager;
    QNetworkRequest networkRequest(request.Url);
    networkRequest.setTransferTimeout(static_cast<int>(settings.TransferTimeout.count()));
    // Redirects stay on the same scheme, host and port, so a bearer credential never
    // follows one to another server.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : request.Headers) networkRequest.setRawHeader(name, value);

    // Declared after the manager, so the reply is deleted before it.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(networkRequest, request.Method, request.Body));
    auto hook = std::make_shared<AbortHook>();
    hook->reply = reply.get();
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The abort is queued rather than called, since the callback may run on another thread; it
    // lands in the running loop and makes finished quit it.
    auto registration = cancellation.Register([hook] {
        std::lock_guard lock(hook->mutex);
        hook->canceled = true;
        if (hook->reply) QMetaObject::invokeMethod(hook->reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    // A reply that already finished would not signal again, so the loop is skipped.
    if (!reply->isFinished()) loop.exec();
    registration.Reset();
    {
        // Clearing the pointer under the lock stops any later callback from queuing an abort on a
        // reply about to be deleted.
        std::lock_guard lock(hook->mutex);
        hook->reply = nullptr;
        // A cancellation that fired at any point, even after the reply finished, discards the
        // reply.
        if (hook->canceled) throw OperationCanceledException();
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP reply arrived, as after a connection failure or an abort.
    if (!status.isValid()) {
        // The transfer time-out aborts the reply as a cancel does; ours was ruled out above.
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            throw HttpTimeoutException(QStringLiteral("The request to ") + request.Url.host() +
                                       QStringLiteral(" timed out."));
        }
        throw IOException(QStringLiteral("The request to ") + request.Url.host() + QStringLiteral(" failed: ") +
                          reply->errorString());
    }
    HttpResponse response;
    response.Status = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs()) response.Headers.append(pair);
    response.Body = reply->readAll();
    return response;
}

void WaitOrCancel(std::chrono::seconds duration, const CancellationToken& cancellation) {
    // True means the token fired before the duration ended.
    if (cancellation.WaitForCancellation(duration)) throw OperationCanceledException();
}

QDateTime SystemUtcNow() { return QDateTime::currentDateTimeUtc(); }

}  // namespace ZavikBasic::Ide::Assistant
