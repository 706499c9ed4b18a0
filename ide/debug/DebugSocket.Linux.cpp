/*
 * Carries the debug pipe over a Unix-domain stream socket and turns every system failure into an
 * IOException that carries the strerror text. A pipe name becomes a path, Listen binds a user-only
 * socket there, and Accept then waits for a connection from the same user. Accept also watches an
 * eventfd from CreateWakeup, so another thread can end the wait through Signal. ReadSome and
 * WriteAll move bytes, and WriteAll gives up after two seconds. Shutdown, ShutdownRead, Close and
 * Remove undo the setup, and each ignores a negative descriptor where it takes one.
 */
#include "DebugSocket.h"

#include "common/Errors.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ZavikBasic::Ide::DebugSocket {
namespace {

// A peer that stops reading must not hold a writer (and the session's lock) forever.
constexpr std::chrono::milliseconds WriteTimeout{2000};

[[noreturn]] void RaiseSystemError(const QString& what, int error) {
    throw IOException(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

sockaddr_un MakeAddress(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zero-initialised address keeps a terminating NUL only when the encoded path is strictly
    // shorter than sun_path.
    if (encoded.isEmpty() || static_cast<std::size_t>(encoded.size()) >= sizeof(address.sun_path))
        throw IOException(QStringLiteral("The debug pipe path is not usable: '") + path + QStringLiteral("'"));
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return address;
}

bool PeerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A failed credentials query counts as a foreign peer.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == geteuid();
}

}  // namespace

QString ResolvePath(const QString& pipeName) {
    // An absolute name is used as given. Otherwise, with TMPDIR "/var/tmp/", the name "1a2b3c4d"
    // becomes "/var/tmp/zb-dbg-1a2b3c4d".
    if (pipeName.startsWith(QLatin1Char('/'))) return pipeName;
    QString folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty()) folder = QStringLiteral("/tmp");
    while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder + QStringLiteral("/zb-dbg-") + pipeName;
}

int Listen(const QString& path) {
    const sockaddr_un address = MakeAddress(path);
    // With close-on-exec, programs launched later do not inherit the listening socket.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) RaiseSystemError(QStringLiteral("Cannot create the debug pipe"), errno);
    // bind() refuses an existing file, so nothing of another user is ever replaced. The
    // file is made user-only before listen(), so nobody else can connect in between.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved because close() may overwrite it.
        const int error = errno;
        close(fd);
        RaiseSystemError(QStringLiteral("Cannot create the debug pipe '") + path + QStringLiteral("'"), error);
    }
    // A backlog of one is enough for the single program. On failure the file that bind() created
    // is unlinked.
    if (chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || listen(fd, 1) != 0) {
        const int error = errno;
        close(fd);
        unlink(address.sun_path);
        RaiseSystemError(QStringLiteral("Cannot create the debug pipe '") + path + QStringLiteral("'"), error);
    }
    return fd;
}

int Accept(int listenFd, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            RaiseSystemError(QStringLiteral("Waiting for the debugged program failed"), errno);
        }
        // The wakeup is checked first, so a Signal wins even over a pending connection.
        if (fds[1].revents != 0) return -1;
        if (fds[0].revents & (POLLERR | POLLNVAL))
            throw IOException(QStringLiteral("Waiting for the debugged program failed: the debug pipe is closed"));
        if (!(fds[0].revents & POLLIN)) continue;
        // A connection aborted before it is accepted is skipped, and waiting goes on.
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            RaiseSystemError(QStringLiteral("Waiting for the debugged program failed"), errno);
        }
        if (!PeerIsThisUser(fd)) {
            close(fd);
            continue;
        }
        return fd;
    }
}

int CreateWakeup() {
    // Accept never reads the counter, so once signalled the eventfd stays readable and every later
    // Accept on it returns -1 at once.
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) RaiseSystemError(QStringLiteral("Cannot create the debug session"), errno);
    return fd;
}

void Signal(int wakeFd) {
    const std::uint64_t one = 1;
    // Only EINTR is retried. EAGAIN means the counter is already non-zero, so the eventfd is
    // readable anyway.
    while (write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {}
}

std::size_t ReadSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = recv(fd, buffer, size, 0);
        // Zero means the peer closed its end, or that size was zero.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        RaiseSystemError(QStringLiteral("Reading from the debug pipe failed"), errno);
    }
}

void WriteAll(int fd, const char* data, std::size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + WriteTimeout;
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE. MSG_DONTWAIT lets poll
        // bound the wait.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseSystemError(QStringLiteral("Writing to the debug pipe failed"), errno);
        // The time left is recomputed each round, so all partial sends together stay within two
        // seconds. An interrupted poll just retries the send.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLOUT, 0};
        if (left.count() <= 0 || (poll(&wait, 1, static_cast<int>(left.count())) == 0))
            throw IOException(QStringLiteral("Writing to the debug pipe failed: the program does not read it"));
    }
}

void Shutdown(int fd) {
    // Shutting down both directions makes a reader blocked in ReadSome on this descriptor return
    // 0.
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void ShutdownRead(int fd) {
    // Only reading stops, so writes can still go out.
    if (fd >= 0) shutdown(fd, SHUT_RD);
}

void Close(int fd) {
    if (fd >= 0) close(fd);
}

// A failure, such as the file already being gone, is ignored.
void Remove(const QString& path) { unlink(QFile::encodeName(path).constData()); }

}  // namespace ZavikBasic::Ide::DebugSocket
