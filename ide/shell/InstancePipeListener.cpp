/*
 * Listens on a user-only local socket and collects each client's bytes in a per-socket buffer
 * until the client disconnects, then parses them and emits the paths. AcceptPending filters peers
 * by user and arms a read time-out. Receive grows the buffer, Finish parses it and Drop aborts the
 * client. The buffer map is the shared state: a socket counts as live only while it has an entry,
 * so every handler looks it up first and ignores late signals or time-outs.
 */
#include "InstancePipeListener.h"

#include "InstanceMessage.h"
#include "InstancePlatform.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace ZavikBasic::Ide {

InstancePipeListener::InstancePipeListener(QString serverPath, QObject* parent)
    : InstancePipeListener(std::move(serverPath), Limits(), parent) {}

InstancePipeListener::InstancePipeListener(QString serverPath, Limits limits, QObject* parent)
    : QObject(parent), m_serverPath(std::move(serverPath)), m_limits(limits) {}

InstancePipeListener::~InstancePipeListener() = default;

bool InstancePipeListener::Listen() {
    // Deleting the previous server also cuts its newConnection connection, so a retry never leaves
    // two servers feeding AcceptPending.
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Removes a leftover socket file that would otherwise make listen fail.
    QLocalServer::removeServer(m_serverPath);
    if (!m_server->listen(m_serverPath)) {
        // Each failed attempt schedules another one, so retries continue until one succeeds.
        QTimer::singleShot(m_limits.RetryDelayMs, this, [this] { Listen(); });
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstancePipeListener::AcceptPending);
    return true;
}

void InstancePipeListener::AcceptPending() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The peer's user is checked before any byte is read from it.
        if (!InstancePlatform::IsPeerOfThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.emplace(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Receive(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Finish(socket); });
        // The timer is tied to the socket, so it goes away when the socket is deleted. If it fires
        // after Finish, Drop finds no entry and does nothing.
        QTimer::singleShot(m_limits.ReadTimeoutMs, socket, [this, socket] { Drop(socket); });
        // The client may have written and closed before we got here.
        Receive(socket);
        // A client that disconnected before the handlers were connected would otherwise never
        // reach Finish.
        if (socket->state() != QLocalSocket::ConnectedState) Finish(socket);
    }
}

void InstancePipeListener::Receive(QLocalSocket* socket) {
    const auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) return;
    it->second += socket->readAll();
    // The limit is checked as data arrives, so an endless writer is cut off instead of filling
    // memory.
    if (it->second.size() > m_limits.MaxMessageBytes) Drop(socket);
}

void InstancePipeListener::Finish(QLocalSocket* socket) {
    const auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) return;
    QByteArray message = std::move(it->second);
    // Picks up the bytes still queued at disconnection before parsing.
    message += socket->readAll();
    m_buffers.erase(it);
    socket->deleteLater();
    // The limit is checked again because this last read may have pushed the message over it.
    if (message.size() > m_limits.MaxMessageBytes) return;
    const std::optional<QStringList> paths = InstanceMessage::Parse(message);
    // An empty array or JSON null parses to no paths and emits nothing.
    if (paths && !paths->isEmpty()) Q_EMIT PathsReceived(*paths);
}

void InstancePipeListener::Drop(QLocalSocket* socket) {
    // A socket already finished or dropped has no entry, so a second Drop or a late time-out does
    // nothing.
    if (m_buffers.erase(socket) == 0) return;
    socket->abort();
    socket->deleteLater();
}

}  // namespace ZavikBasic::Ide
