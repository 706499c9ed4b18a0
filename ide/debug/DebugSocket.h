#pragma once
// The platform transport of the debug pipe: an AF_UNIX stream socket whose path both
// ends derive from the pipe name. The socket file is user-only, a peer of another user
// is refused, descriptors are close-on-exec, and writes never raise SIGPIPE.
// Failures are raised as IOException with the system's message.

#include <QString>
#include <cstddef>

namespace ZavikBasic::Ide::DebugSocket {

// A name beginning with "/" is the path itself; otherwise $TMPDIR (or /tmp) +
// "/zb-dbg-" + name.
QString ResolvePath(const QString& pipeName);

// Creates, binds (mode 0600) and listens on the socket file at path; returns the
// listening descriptor.
int Listen(const QString& path);

// Waits without time limit for a peer of this user on the listening socket. Peers of
// another user are dropped and the wait goes on. Returns the connected descriptor, or
// -1 when wakeFd became readable first (see CreateWakeup).
int Accept(int listenFd, int wakeFd);

// An event descriptor that ends a pending Accept once Signal has been called.
int CreateWakeup();
void Signal(int wakeFd);

// Reads at most size bytes; 0 at the end of the stream. Raises on errors.
std::size_t ReadSome(int fd, char* buffer, std::size_t size);

// Writes all bytes; raises on errors (a closed peer gives EPIPE, never a signal).
// A peer that stops reading makes the write fail after a bounded wait.
void WriteAll(int fd, const char* data, std::size_t size);

// Ends both directions, waking any reader of fd; errors are ignored.
void Shutdown(int fd);

// Stops receiving: the peer's further writes fail instead of filling the socket's
// buffer and blocking. Writing on fd still works. Errors are ignored.
void ShutdownRead(int fd);

void Close(int fd);

// Removes the socket file; errors are ignored.
void Remove(const QString& path);

}  // namespace ZavikBasic::Ide::DebugSocket
