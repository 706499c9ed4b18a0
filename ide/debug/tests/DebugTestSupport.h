/*
 * Gives the debug session tests three tools: socket names unique per process and call, a blocking
 * client socket driven by plain system calls to act as the program, and a recorder that collects
 * the session's signals under a mutex so that a test thread can wait for them. The byte builders
 * write little-endian 32-bit integers and length-prefixed strings in the order of a stop message.
 * FinishesWithin polls a future for tests whose thread runs no event loop.
 */
#pragma once
// Helpers of the debug session tests: unique pipe names, a raw peer socket standing in
// for the program, and a recorder of the session's events.

#include "ide/debug/DebugSocket.h"
#include "ide/debug/NativeDebugSession.h"

#include <QByteArray>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace ZavikBasic::Ide::Testing {

using namespace std::chrono_literals;

// The process id and a shared counter keep names apart between test processes running at once and
// between tests of one process, e.g. "test-4321-0", then "test-4321-1".
inline QString UniquePipeName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("test-%1-%2").arg(getpid()).arg(counter.fetch_add(1));
}

// A connected client socket of this process, playing the program's part.
class RawPeer {
public:
    RawPeer() = default;
    explicit RawPeer(const QString& pipeName) { Connect(pipeName); }
    ~RawPeer() { Close(); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Connect(const QString& pipeName) {
        const QByteArray path = DebugSocket::ResolvePath(pipeName).toLocal8Bit();
        // SOCK_CLOEXEC keeps the socket from being inherited by child processes.
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address gives the path its terminating zero byte when the path is shorter
        // than sun_path.
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        // False when nothing listens at the path yet; the socket stays open either way, and Close
        // or the destructor frees it.
        return connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    int Fd() const { return m_fd; }

    void Send(const QByteArray& bytes) const {
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(bytes.size())) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE;
            // the loop then stops quietly, leaving the rest unsent.
            const ssize_t n = send(m_fd, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads exactly count bytes, or fewer when the stream ends or the time runs out.
    QByteArray Receive(std::size_t count, std::chrono::milliseconds timeout = 5s) const {
        QByteArray bytes;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (static_cast<std::size_t>(bytes.size()) < count) {
            // The time left is worked out again each round, so many small reads share one
            // deadline.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd fd{m_fd, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            // Never asks for more than is still missing, so the bytes of a later message stay in
            // the socket for the next call.
            const ssize_t n = recv(m_fd, buffer, std::min<std::size_t>(sizeof buffer, count - bytes.size()), 0);
            if (n <= 0) break;
            bytes.append(buffer, n);
        }
        return bytes;
    }

    // True when the other end has closed (a read gives the end of the stream).
    bool SeesEndOfStream(std::chrono::milliseconds timeout = 5s) const {
        pollfd fd{m_fd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
        char byte;
        // Peeking leaves a waiting byte unread; only a read of zero bytes, the end of the stream,
        // gives true, so data still waiting gives false.
        return recv(m_fd, &byte, 1, MSG_PEEK) == 0;
    }

    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Byte-level builders of the program's messages.
inline void AppendInt32(QByteArray& bytes, std::int32_t value) {
    // Little-endian, the low byte first: 7 becomes 07 00 00 00 and -1 becomes FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.append(char((bits >> (8 * i)) & 0xFF));
}

inline void AppendString(QByteArray& bytes, const QByteArray& utf8) {
    // A 32-bit byte count, then the UTF-8 bytes with no terminator.
    AppendInt32(bytes, static_cast<std::int32_t>(utf8.size()));
    bytes.append(utf8);
}

inline QByteArray StopMessage(std::uint8_t reason, std::int32_t line, std::int32_t column, std::int32_t depth,
                              const QByteArray& path,
                              const std::vector<std::pair<QByteArray, QByteArray>>& variables = {}) {
    QByteArray bytes;
    // A leading byte, then the reason byte, the three integers, the path and the count of
    // name-value pairs.
    bytes.append(char(0x41));
    bytes.append(char(reason));
    AppendInt32(bytes, line);
    AppendInt32(bytes, column);
    AppendInt32(bytes, depth);
    AppendString(bytes, path);
    // The count comes from the vector's size, so it always matches the pairs that follow.
    AppendInt32(bytes, static_cast<std::int32_t>(variables.size()));
    for (const auto& [name, value] : variables) {
        AppendString(bytes, name);
        AppendString(bytes, value);
    }
    return bytes;
}

// Records the session's events (connected directly, so they arrive on the listen thread).
class EventRecorder {
public:
    explicit EventRecorder(NativeDebugSession& session) {
        // Each handler changes the counts only through Record, under the mutex that the waits use.
        QObject::connect(
            &session, &NativeDebugSession::Ready, &session, [this] { Record([this] { ++m_ready; }); },
            Qt::DirectConnection);
        QObject::connect(
            &session, &NativeDebugSession::Stopped, &session,
            [this](const DebugStopInfo& info) { Record([&] { m_stops.push_back(info); }); }, Qt::DirectConnection);
        QObject::connect(
            &session, &NativeDebugSession::Disconnected, &session,
            [this](const QString& reason) { Record([&] { m_disconnects.push_back(reason); }); }, Qt::DirectConnection);
        QObject::connect(
            &session, &NativeDebugSession::Closed, &session, [this] { Record([this] { ++m_closed; }); },
            Qt::DirectConnection);
    }

    bool WaitForReady(int count = 1, std::chrono::milliseconds timeout = 5s) {
        // Counts are totals since construction, so WaitForReady(2) waits for the second Ready
        // ever, not for two more from now.
        return WaitUntil([&] { return m_ready >= count; }, timeout);
    }
    bool WaitForStops(std::size_t count, std::chrono::milliseconds timeout = 5s) {
        return WaitUntil([&] { return m_stops.size() >= count; }, timeout);
    }
    bool WaitForClosed(std::chrono::milliseconds timeout = 5s) {
        return WaitUntil([&] { return m_closed >= 1; }, timeout);
    }

    int ReadyCount() {
        std::lock_guard lock(m_mutex);
        return m_ready;
    }
    int ClosedCount() {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    std::vector<DebugStopInfo> Stops() {
        std::lock_guard lock(m_mutex);
        // A copy taken under the lock, so the test can read it while the session keeps recording.
        return m_stops;
    }
    // The reasons of Disconnected, in order.
    std::vector<QString> Disconnects() {
        std::lock_guard lock(m_mutex);
        return m_disconnects;
    }

private:
    template <typename F>
    void Record(F&& change) {
        // Notified under the lock: a waiter that returns may destroy the recorder at once.
        std::lock_guard lock(m_mutex);
        change();
        m_changed.notify_all();
    }

    template <typename P>
    bool WaitUntil(P predicate, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        // The predicate is checked again after every wake-up, and at the timeout wait_for returns
        // its value, so a condition that became true just in time still gives true.
        return m_changed.wait_for(lock, timeout, predicate);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ready = 0;
    int m_closed = 0;
    std::vector<DebugStopInfo> m_stops;
    std::vector<QString> m_disconnects;
};

// Waits for a future without an event loop; false when it did not finish in time.
template <typename Future>
bool FinishesWithin(const Future& future, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!future.isFinished()) {
        // Polls every 2 ms, so the answer can lag the future's finish by up to one sleep.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

}  // namespace ZavikBasic::Ide::Testing
