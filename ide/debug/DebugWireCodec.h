#pragma once
// The debug pipe's wire encoding, apart from any socket: int32 little-endian, strings as
// an int32 byte count and UTF-8, the IDE's commands and the program's stop message.

#include "DebugProtocol.h"
#include "PausedVariables.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ZavikBasic::Ide {

// Bounds on what the program may send: a longer string, more variables in one stop or a
// longer stop message fail the read as a broken pipe does.
inline constexpr std::int32_t MaxDebugStringBytes = 1 << 20;
inline constexpr std::int32_t MaxDebugVariableCount = 1 << 16;
inline constexpr std::int64_t MaxDebugStopMessageBytes = std::int64_t(16) << 20;

// Buffered reader of the encoding over a byte source. The end of the stream inside a
// message body raises IOException; before a message TryReadByte reports it quietly.
class DebugWireReader {
public:
    // Fills the buffer with up to the given count of bytes; 0 at the end of the stream.
    using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;

    explicit DebugWireReader(Source source) : m_source(std::move(source)) {}

    bool TryReadByte(std::uint8_t& value);
    std::uint8_t ReadByte();
    std::int32_t ReadInt32();
    // Up to count bytes; fewer when the stream ends first.
    QByteArray ReadBytes(std::int32_t count);
    // The empty string for a count of 0 or less; invalid UTF-8 becomes U+FFFD.
    QString ReadString();

    std::int64_t Consumed() const noexcept { return m_consumed; }

private:
    bool Fill();

    Source m_source;
    char m_buffer[64 * 1024];
    std::size_t m_position = 0;
    std::size_t m_length = 0;
    std::int64_t m_consumed = 0;
};

// The body of a stop message (after its first byte).
struct DebugStopMessage {
    DebugStopInfo Info;
    PausedVariables Variables;
};

namespace DebugWire {

void WriteInt32(QByteArray& writer, std::int32_t value);
// An empty text is the count 0 and no bytes.
void WriteString(QByteArray& writer, const QString& text);

QByteArray EncodeBreakpoints(const QList<DebugBreakpoint>& breakpoints);

// Reads a stop body within the bounds above. Names that are blank are skipped; a name
// sent twice keeps its first place and takes the later value.
DebugStopMessage ReadStopBody(DebugWireReader& reader);

}  // namespace DebugWire

}  // namespace ZavikBasic::Ide
