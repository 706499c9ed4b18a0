#pragma once
// The platform side of the single instance: the instance mutex is an flock on a lock
// file, the pipe a user-only local socket, both in the per-user runtime folder.

#include <QByteArray>
#include <QString>
#include <optional>

namespace ZavikBasic::Ide::InstancePlatform {

// The per-user runtime folder ($XDG_RUNTIME_DIR, else a private folder that Qt makes).
QString RuntimeFolder();

// The folder that holds this executable.
QString ApplicationFolder();

// Takes the lock on the file at path (created user-only when missing) without waiting.
// Returns the descriptor that holds it until the process ends, or none when another
// process holds it or the file cannot be opened.
std::optional<int> TryTakeLock(const QString& path);

// The user id of the process at the other end of a connected local socket, or none.
std::optional<unsigned> PeerUserId(qintptr socketDescriptor);

// True when the peer runs as this process's user.
bool IsPeerOfThisUser(qintptr socketDescriptor);

}  // namespace ZavikBasic::Ide::InstancePlatform

namespace ZavikBasic::Ide::InstancePlatform {

// Connects to the local socket at path, waiting at most timeoutMs for the connection and
// again for the writes, sends bytes and closes (closing ends the message). False on any
// failure; never raises SIGPIPE.
bool SendMessage(const QString& path, const QByteArray& bytes, int timeoutMs);

}  // namespace ZavikBasic::Ide::InstancePlatform
