/*
 * Runs a small HTTP/1.1 server on its own thread so tests can script replies and inspect requests.
 * The constructor starts the thread and blocks until the listener is up, then keeps the port for
 * Url. Each connection buffers bytes until a whole request arrives and passes it to TakeReply
 * under the shared mutex. It then writes the popped reply, or nothing for a silent one. Tests
 * queue replies with Enqueue before the client runs and read Requests afterwards.
 */
#include "FakeHttpServer.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>

namespace ZavikBasic::Ide::Assistant::Testing {

void EnsureCoreApplication() {
    // QCoreApplication keeps references to argc and argv, so they are static to outlive it; an
    // object is made only when none exists.
    static int argc = 1;
    static char name[] = "ide_assistant_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

class FakeHttpServer::Thread : public QThread {
public:
    Thread(FakeHttpServer& owner, std::promise<quint16> ready) : m_owner(owner), m_ready(std::move(ready)) {}

protected:
    void run() override {
        // Created inside run so the listener lives on this thread and its signals are delivered by
        // exec below; port 0 lets the system pick a free port.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) Serve(socket);
        });
        // Set only after listening and connecting, so the constructor's port.get() returns a port
        // that already accepts connections.
        m_ready.set_value(server.serverPort());
        exec();
    }

private:
    void Serve(QTcpSocket* socket) {
        // Shared by the lambda's copies and kept across readyRead calls, since a request may
        // arrive in pieces.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            RecordedRequest request;
            // Splitting on LF leaves each CR in place, and trimmed removes it. A line whose colon
            // is missing or comes first is skipped.
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            request.Method = start.value(0);
            request.Path = start.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.Headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
            }
            // A missing Content-Length means no body. Example: headerEnd 100 and length 20 need
            // 124 buffered bytes, and the body is bytes 104 to 123.
            const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
            if (buffer->size() < headerEnd + 4 + length) return;
            request.Body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            const std::optional<FakeReply> reply = m_owner.TakeReply(std::move(request));
            // A silent reply writes nothing and leaves the socket open, so the client waits for
            // its own timeout or cancellation.
            if (!reply) return;
            QByteArray text = "HTTP/1.1 " + QByteArray::number(reply->Status) + " Scripted\r\n";
            for (const auto& [name, value] : reply->Headers) text += name + ": " + value + "\r\n";
            text += "Content-Length: " + QByteArray::number(reply->Body.size()) + "\r\nConnection: close\r\n\r\n";
            socket->write(text + reply->Body);
            socket->disconnectFromHost();
        });
    }

    FakeHttpServer& m_owner;
    std::promise<quint16> m_ready;
};

FakeHttpServer::FakeHttpServer() {
    EnsureCoreApplication();
    std::promise<quint16> ready;
    std::future<quint16> port = ready.get_future();
    m_thread = std::make_unique<Thread>(*this, std::move(ready));
    m_thread->start();
    m_port = port.get();
}

FakeHttpServer::~FakeHttpServer() {
    // quit ends exec in run; wait lets the listener be destroyed on its own thread first.
    m_thread->quit();
    m_thread->wait();
}

QString FakeHttpServer::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port) + path;
}

void FakeHttpServer::Enqueue(FakeReply reply) {
    std::lock_guard lock(m_mutex);
    m_replies.push_back(std::move(reply));
}

void FakeHttpServer::EnqueueJson(const QByteArray& json, int status) {
    Enqueue({status, json, {{"Content-Type", "application/json"}}});
}

std::vector<RecordedRequest> FakeHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::optional<FakeReply> FakeHttpServer::TakeReply(RecordedRequest request) {
    std::lock_guard lock(m_mutex);
    // Recorded before a reply is chosen, so unscripted and silent requests still appear in
    // Requests; an empty queue answers 500.
    m_requests.push_back(std::move(request));
    if (m_replies.empty()) return FakeReply{500, "unscripted request", {}};
    FakeReply reply = std::move(m_replies.front());
    m_replies.pop_front();
    if (reply.Silent) return std::nullopt;
    return reply;
}

}  // namespace ZavikBasic::Ide::Assistant::Testing
