/*
 * Implements the Linux side of single-instance running. An flock on a lock file decides which
 * process is first, and SO_PEERCRED tells which user is at the far end of the local socket.
 * SendMessage lets a later launch connect to the first process's socket and push its message with
 * non-blocking writes bounded by a time-out. The lock descriptor is never closed here, so the lock
 * lasts as long as the process.
 */
#include "InstancePlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ZavikBasic::Ide::InstancePlatform {

QString RuntimeFolder() { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); }

// /proc/self/exe links to the running executable, so its folder is found even when it was started
// through a symbolic link or a relative path.
QString ApplicationFolder() { return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath(); }

std::optional<int> TryTakeLock(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    // O_CLOEXEC keeps child processes from inheriting the descriptor and, with it, the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    // LOCK_NB makes a held lock fail at once instead of blocking. The descriptor is then closed,
    // so only the holder keeps one open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

std::optional<unsigned> PeerUserId(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED reports the credentials the peer had when it connected.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
    return unsigned(credentials.uid);
}

bool IsPeerOfThisUser(qintptr socketDescriptor) {
    const std::optional<unsigned> uid = PeerUserId(socketDescriptor);
    // The peer is compared with the effective user id, and a failed lookup counts as another user.
    return uid && *uid == unsigned(::geteuid());
}

namespace {

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        // An error or hang-up also ends the wait with true, so the next call on the descriptor
        // reports the actual failure.
        if (ready > 0) return (entry.revents & (events | POLLERR | POLLHUP)) != 0;
        if (ready == 0) return false;
        // A signal that interrupts poll restarts the wait with the full time-out.
        if (errno != EINTR) return false;
    }
}

bool ConnectWithin(int fd, const QString& path, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // The path must leave room in sun_path for its terminating NUL, which the zeroed address
    // supplies.
    if (encoded.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    // On this non-blocking socket, EINPROGRESS or EAGAIN means the connection is not complete yet,
    // so the code waits for it.
    if (errno != EINPROGRESS && errno != EAGAIN) return false;
    if (!WaitFor(fd, POLLOUT, timeoutMs)) return false;
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR gives the outcome of the pending connect once the socket turns writable.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

bool SendMessage(const QString& path, const QByteArray& bytes, int timeoutMs) {
    if (path.isEmpty()) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool sent = ConnectWithin(fd, path, timeoutMs);
    qsizetype offset = 0;
    while (sent && offset < bytes.size()) {
        const ssize_t written =
            ::send(fd, bytes.constData() + offset, std::size_t(bytes.size() - offset), MSG_NOSIGNAL);
        if (written > 0) {
            offset += written;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Each wait for buffer room gets the full time-out, so a long message can take longer
            // than timeoutMs in total.
            sent = WaitFor(fd, POLLOUT, timeoutMs);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            // A zero-byte write or any other error ends the send as failed.
            sent = false;
        }
    }
    ::close(fd);
    return sent;
}

}  // namespace ZavikBasic::Ide::InstancePlatform
