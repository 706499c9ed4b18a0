#include "NativeDebugSession.h"

#include "DebugSocket.h"
#include "common/Errors.h"

#include <QStringList>

#include <algorithm>
#include <unordered_set>

namespace ZavikBasic::Ide {

using Compiler::ZavikBasicDebugCommandKind;
using Compiler::ZavikBasicDebugStopReason;

namespace {

bool StartsWithName(const QString& text, const QString& prefix) {
    return text.size() >= prefix.size() && NamesEqual(QStringView(text).left(prefix.size()), prefix);
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

QString LastSegment(const QString& key) {
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? key : key.mid(dot + 1);
}

template <typename T>
QFuture<void> FailedFuture(const T& error) {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return future;
}

}  // namespace

// Buffered reader of the wire encoding over the connected socket. The end of the
// stream inside a message body is an error; before a message it ends the loop quietly.
class NativeDebugSession::Reader {
public:
    explicit Reader(int fd) : m_fd(fd) {}

    bool TryReadByte(std::uint8_t& value) {
        if (m_position == m_length && !Fill()) return false;
        value = static_cast<std::uint8_t>(m_buffer[m_position++]);
        ++m_consumed;
        return true;
    }

    std::uint8_t ReadByte() {
        std::uint8_t value = 0;
        if (!TryReadByte(value)) RaiseEnd();
        return value;
    }

    std::int32_t ReadInt32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t(ReadByte()) << (8 * i);
        return static_cast<std::int32_t>(value);
    }

    // Up to count bytes; fewer when the stream ends first.
    QByteArray ReadBytes(std::int32_t count) {
        QByteArray bytes;
        bytes.reserve(count);
        while (bytes.size() < count) {
            if (m_position == m_length && !Fill()) break;
            const std::size_t take = std::min<std::size_t>(m_length - m_position, std::size_t(count - bytes.size()));
            bytes.append(m_buffer + m_position, static_cast<qsizetype>(take));
            m_position += take;
            m_consumed += static_cast<std::int64_t>(take);
        }
        return bytes;
    }

    std::int64_t Consumed() const noexcept { return m_consumed; }

private:
    bool Fill() {
        m_position = 0;
        m_length = DebugSocket::ReadSome(m_fd, m_buffer, sizeof m_buffer);
        return m_length > 0;
    }

    [[noreturn]] static void RaiseEnd() {
        throw IOException(QStringLiteral("The debug pipe ended in the middle of a message."));
    }

    int m_fd;
    char m_buffer[64 * 1024];
    std::size_t m_position = 0;
    std::size_t m_length = 0;
    std::int64_t m_consumed = 0;
};

// ---------------------------------------------------------------------------------------
// Variable map

void NativeDebugSession::VariableMap::Clear() {
    m_entries.clear();
    m_index.clear();
}

void NativeDebugSession::VariableMap::Set(const QString& name, const QString& value) {
    const auto found = m_index.find(name);
    if (found != m_index.end()) {
        m_entries[found->second].second = value;
        return;
    }
    m_index.emplace(name, m_entries.size());
    m_entries.emplace_back(name, value);
}

const QString* NativeDebugSession::VariableMap::Find(QStringView name) const {
    const auto found = m_index.find(name.toString());
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
}

// ---------------------------------------------------------------------------------------
// Construction and commands

NativeDebugSession::NativeDebugSession(const QString& pipeName, QObject* parent)
    : QObject(parent), m_pipeName(pipeName) {
    const QString path = DebugSocket::ResolvePath(pipeName);
    m_listenFd = DebugSocket::Listen(path);
    m_socketPath = path;
    try {
        m_wakeFd = DebugSocket::CreateWakeup();
    } catch (...) {
        DebugSocket::Close(m_listenFd);
        DebugSocket::Remove(m_socketPath);
        throw;
    }
}

NativeDebugSession::~NativeDebugSession() {
    bool disposeHere = false;
    {
        std::lock_guard lock(m_lifecycle);
        if (!m_disposeStarted) {
            m_disposeStarted = true;
            disposeHere = true;
        }
    }
    if (disposeHere) {
        try {
            Dispose();
        } catch (...) {
        }
    }
    if (m_disposeThread.joinable()) m_disposeThread.join();
}

QFuture<void> NativeDebugSession::WaitForConnectionAsync() {
    std::lock_guard lock(m_lifecycle);
    if (m_disposeStarted)
        return FailedFuture(InvalidOperationException(QStringLiteral("The debug session has been disposed.")));
    if (m_waitStarted)
        return FailedFuture(InvalidOperationException(QStringLiteral("The debug session is already waiting for its program.")));
    m_waitStarted = true;
    auto connected = std::make_shared<QPromise<void>>();
    QFuture<void> future = connected->future();
    connected->start();
    m_connectionThread = std::thread([this, connected] { RunConnection(connected); });
    return future;
}

void NativeDebugSession::SetBreakpointsAsync(const QList<DebugBreakpoint>& breakpoints) {
    QByteArray message;
    message.append(char(ZavikBasicDebugCommandKind::SetBreakpoints));
    WriteInt32(message, static_cast<std::int32_t>(breakpoints.size()));
    for (const DebugBreakpoint& breakpoint : breakpoints) {
        WriteString(message, breakpoint.FilePath);
        WriteInt32(message, breakpoint.LineNumber);
    }
    WriteMessage(message);
}

void NativeDebugSession::SendSimpleCommandAsync(ZavikBasicDebugCommandKind kind, bool clearPausedState) {
    // Any other byte would be read by the program as the start of a longer message.
    switch (kind) {
    case ZavikBasicDebugCommandKind::Continue:
    case ZavikBasicDebugCommandKind::StepInto:
    case ZavikBasicDebugCommandKind::StepOver:
    case ZavikBasicDebugCommandKind::StepOut:
        break;
    default:
        throw ArgumentOutOfRangeException(QStringLiteral("kind"),
                                          QStringLiteral("Only continue and step commands are simple commands."));
    }
    std::lock_guard lock(m_gate);
    if (m_writerFd < 0) return;
    const char byte = char(kind);
    DebugSocket::WriteAll(m_writerFd, &byte, 1);
    if (clearPausedState) {
        m_isPaused = false;
        m_pausedVariables.Clear();
    }
}

void NativeDebugSession::WriteMessage(const QByteArray& message) {
    std::lock_guard lock(m_gate);
    if (m_writerFd < 0) return;
    DebugSocket::WriteAll(m_writerFd, message.constData(), static_cast<std::size_t>(message.size()));
}

void NativeDebugSession::WriteInt32(QByteArray& writer, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) writer.append(char((bits >> (8 * i)) & 0xFF));
}

void NativeDebugSession::WriteString(QByteArray& writer, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    WriteInt32(writer, static_cast<std::int32_t>(bytes.size()));
    writer.append(bytes);
}

QString NativeDebugSession::ReadString(Reader& reader) {
    const std::int32_t count = reader.ReadInt32();
    if (count <= 0) return QString();
    if (count > MaxStringBytes)
        throw IOException(QStringLiteral("The debugged program sent a string of %1 bytes, more than allowed.").arg(count));
    return QString::fromUtf8(reader.ReadBytes(count));
}

// ---------------------------------------------------------------------------------------
// Connection and listen loop

void NativeDebugSession::RunConnection(std::shared_ptr<QPromise<void>> connected) {
    int fd = -1;
    try {
        fd = DebugSocket::Accept(m_listenFd, m_wakeFd);
    } catch (...) {
        connected->setException(std::current_exception());
        connected->finish();
        return;
    }
    auto listenTask = std::make_shared<QPromise<void>>();
    {
        std::lock_guard lock(m_lifecycle);
        if (fd < 0 || m_cancelRequested) {
            DebugSocket::Close(fd);
            connected->setException(std::make_exception_ptr(OperationCanceledException()));
            connected->finish();
            return;
        }
        // One program connects: nobody else may reach the session from now on.
        DebugSocket::Close(m_listenFd);
        m_listenFd = -1;
        DebugSocket::Remove(m_socketPath);
        m_connectionFd = fd;
        m_loopStarted = true;
        m_listenTask = listenTask->future();
        listenTask->start();
    }
    {
        std::lock_guard lock(m_gate);
        m_writerFd = fd;
    }
    connected->finish();

    try {
        ListenLoop(fd);
    } catch (...) {
        listenTask->setException(std::current_exception());
    }
    listenTask->finish();
    {
        std::lock_guard lock(m_lifecycle);
        m_loopEnded = true;
    }
    m_loopEndedSignal.notify_all();
}

void NativeDebugSession::ListenLoop(int fd) {
    Reader reader(fd);
    std::exception_ptr failure;
    try {
        while (!m_cancelRequested) {
            std::uint8_t type = 0;
            if (!reader.TryReadByte(type)) break;
            if (type == DebugMessageType::Ready) {
                Q_EMIT Ready();
                continue;
            }
            if (type != DebugMessageType::Stopped) {
                // The end message and any unknown byte end the loop.
                if (type == DebugMessageType::End) ClearPausedState();
                break;
            }
            const std::int64_t start = reader.Consumed();
            DebugStopInfo info;
            info.Reason = static_cast<ZavikBasicDebugStopReason>(reader.ReadByte());
            info.LineNumber = reader.ReadInt32();
            info.ColumnNumber = reader.ReadInt32();
            info.CallDepth = reader.ReadInt32();
            info.FilePath = ReadString(reader);
            const std::int32_t count = reader.ReadInt32();
            if (count > MaxVariableCount)
                throw IOException(QStringLiteral("The debugged program sent %1 variables, more than allowed.").arg(count));
            VariableMap variables;
            for (std::int32_t i = 0; i < count; ++i) {
                const QString name = ReadString(reader);
                const QString value = ReadString(reader);
                if (reader.Consumed() - start > MaxStopMessageBytes)
                    throw IOException(QStringLiteral("The debugged program sent a stop message larger than allowed."));
                if (IsBlank(name)) continue;
                variables.Set(name, value);
            }
            {
                std::lock_guard lock(m_gate);
                m_pausedVariables = std::move(variables);
                m_isPaused = true;
            }
            Q_EMIT Stopped(info);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Nobody reads the pipe any more: a program that still writes must fail, not block.
    DebugSocket::ShutdownRead(fd);
    ClearPausedState();
    std::this_thread::yield();
    Q_EMIT Closed();
    if (failure) std::rethrow_exception(failure);
}

void NativeDebugSession::ClearPausedState() {
    std::lock_guard lock(m_gate);
    m_isPaused = false;
    m_pausedVariables.Clear();
}

// ---------------------------------------------------------------------------------------
// Disposal

QFuture<void> NativeDebugSession::DisposeAsync() {
    std::lock_guard lock(m_lifecycle);
    if (m_disposeStarted) return m_disposeTask;
    m_disposeStarted = true;
    auto disposed = std::make_shared<QPromise<void>>();
    m_disposeTask = disposed->future();
    disposed->start();
    m_disposeThread = std::thread([this, disposed] {
        try {
            Dispose();
        } catch (...) {
            disposed->setException(std::current_exception());
        }
        disposed->finish();
    });
    return m_disposeTask;
}

void NativeDebugSession::Dispose() {
    {
        std::lock_guard lock(m_gate);
        if (m_writerFd >= 0) {
            const char byte = char(ZavikBasicDebugCommandKind::EndSession);
            try {
                DebugSocket::WriteAll(m_writerFd, &byte, 1);
            } catch (...) {
            }
        }
    }
    m_cancelRequested = true;
    if (m_wakeFd >= 0) DebugSocket::Signal(m_wakeFd);
    {
        // The program should close its end on the end message; one that does not is cut
        // off, which wakes the loop's pending read.
        std::unique_lock lock(m_lifecycle);
        if (m_loopStarted &&
            !m_loopEndedSignal.wait_for(lock, DisposeGracePeriod, [this] { return m_loopEnded; }))
            DebugSocket::Shutdown(m_connectionFd);
    }
    if (m_connectionThread.joinable()) {
        if (m_connectionThread.get_id() == std::this_thread::get_id())
            m_connectionThread.detach();
        else
            m_connectionThread.join();
    }
    ClearPausedState();
    {
        std::lock_guard lock(m_gate);
        m_writerFd = -1;
    }
    std::lock_guard lock(m_lifecycle);
    DebugSocket::Close(m_connectionFd);
    m_connectionFd = -1;
    if (m_listenFd >= 0) {
        DebugSocket::Close(m_listenFd);
        m_listenFd = -1;
        DebugSocket::Remove(m_socketPath);
    }
    DebugSocket::Close(m_wakeFd);
    m_wakeFd = -1;
}

// ---------------------------------------------------------------------------------------
// Paused variables

bool NativeDebugSession::TryGetPausedVariableDisplay(const QString& expression, QString& display) const {
    std::lock_guard lock(m_gate);
    QString key;
    if (!TryResolvePausedVariableKey(expression, key)) {
        display.clear();
        return false;
    }
    std::vector<const QString*> keys;
    keys.reserve(m_pausedVariables.Entries().size());
    for (const auto& entry : m_pausedVariables.Entries()) keys.push_back(&entry.first);
    QString builder;
    AppendPausedVariableDisplay(builder, m_pausedVariables, keys, key, *m_pausedVariables.Find(key), 0);
    display = builder;
    return true;
}

bool NativeDebugSession::TryResolvePausedVariableKey(const QString& expression, QString& key) const {
    key.clear();
    if (IsBlank(expression)) return false;
    if (m_pausedVariables.Find(expression) != nullptr) {
        key = expression;
        return true;
    }
    const QString normalized = NormalizeDebugLookupPath(expression);
    if (normalized.isEmpty()) return false;
    for (const auto& entry : m_pausedVariables.Entries()) {
        if (NamesEqual(NormalizeDebugLookupPath(entry.first), normalized)) {
            key = entry.first;
            return true;
        }
    }
    return false;
}

QString NativeDebugSession::NormalizeDebugLookupPath(const QString& path) {
    if (IsBlank(path)) return QString();
    QStringList kept;
    for (const QString& piece : path.split(QLatin1Char('.'), Qt::KeepEmptyParts)) {
        QString trimmed = piece.trimmed();
        while (!trimmed.isEmpty()) {
            const QChar last = trimmed.back();
            if (last != QLatin1Char('!') && last != QLatin1Char('#') && last != QLatin1Char('$') &&
                last != QLatin1Char('%'))
                break;
            trimmed.chop(1);
        }
        if (!trimmed.isEmpty()) kept.append(trimmed);
    }
    return kept.join(QLatin1Char('.'));
}

void NativeDebugSession::AppendPausedVariableDisplay(QString& builder, const VariableMap& variables,
                                                     const std::vector<const QString*>& descendants,
                                                     const QString& key, const QString& value, int depth) {
    builder += QString(2 * depth, QLatin1Char(' '));
    builder += LastSegment(key);
    builder += QStringLiteral(" = ");
    builder += value;
    if (depth >= MaxDisplayDepth) return;

    // The children are the next path segments below the key; each keeps the keys below
    // it, so that deeper levels look only at their own part of the map.
    struct Child {
        QString name;
        std::vector<const QString*> below;
    };
    std::vector<Child> children;
    std::unordered_map<QString, std::size_t, NameHash, NameEqual> childIndex;
    const QString prefix = key + QLatin1Char('.');
    for (const QString* candidate : descendants) {
        if (!StartsWithName(*candidate, prefix)) continue;
        const QString rest = candidate->mid(prefix.size());
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? rest : rest.left(dot);
        auto found = childIndex.find(name);
        if (found == childIndex.end()) {
            found = childIndex.emplace(name, children.size()).first;
            children.push_back(Child{name, {}});
        }
        if (dot >= 0) children[found->second].below.push_back(candidate);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const Child& a, const Child& b) { return CompareNames(a.name, b.name) < 0; });
    for (const Child& child : children) {
        const QString childKey = prefix + child.name;
        const QString* childValue = variables.Find(childKey);
        if (childValue == nullptr) continue;
        builder += QLatin1Char('\n');
        AppendPausedVariableDisplay(builder, variables, child.below, childKey, *childValue, depth + 1);
    }
}

}  // namespace ZavikBasic::Ide
