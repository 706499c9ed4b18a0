#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for the network clients' tests. It runs on a
// thread of its own (the clients block the test thread in their own event loop), records
// every request and answers each with the next scripted reply.

#include "ide/assistant/HttpExchange.h"

#include <QMap>
#include <QThread>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide::Assistant::Testing {

// The network clients need an application object for their event loops.
void EnsureCoreApplication();

// "text"_q: a QString from UTF-8, for the many texts of requests and replies.
inline QString operator""_q(const char* text, size_t size) { return QString::fromUtf8(text, qsizetype(size)); }

struct FakeReply {
    int Status = 200;
    QByteArray Body;
    HttpHeaderList Headers;
    // Reads the request and never answers.
    bool Silent = false;
};

struct RecordedRequest {
    QByteArray Method;
    QByteArray Path;
    QMap<QByteArray, QByteArray> Headers;  // names in lower case
    QByteArray Body;
};

class FakeHttpServer {
public:
    FakeHttpServer();
    ~FakeHttpServer();

    QString Url(const QString& path = QString()) const;
    void Enqueue(FakeReply reply);
    void EnqueueJson(const QByteArray& json, int status = 200);
    std::vector<RecordedRequest> Requests() const;

private:
    class Thread;
    friend class Thread;
    std::optional<FakeReply> TakeReply(RecordedRequest request);

    mutable std::mutex m_mutex;
    std::deque<FakeReply> m_replies;
    std::vector<RecordedRequest> m_requests;
    std::unique_ptr<Thread> m_thread;
    quint16 m_port = 0;
};

}  // namespace ZavikBasic::Ide::Assistant::Testing
