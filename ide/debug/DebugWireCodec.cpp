/*
 * Decodes the program's messages from a buffered byte source and encodes the IDE's commands into
 * byte arrays, with int32 little-endian and strings as a count followed by UTF-8. DebugWireReader
 * refills its 64 KiB buffer from the source only once it is drained, and it counts every byte it
 * hands out so that ReadStopBody can bound a whole stop message. TryReadByte reports the end
 * quietly at a message boundary, ReadByte and ReadInt32 raise on it, and ReadBytes returns short.
 */
#include "DebugWireCodec.h"

#include "common/Errors.h"

#include <algorithm>

namespace ZavikBasic::Ide {

bool DebugWireReader::TryReadByte(std::uint8_t& value) {
    // The source is asked for more only once the buffer is drained; a source that returns 0 ends
    // the stream.
    if (m_position == m_length && !Fill()) return false;
    value = static_cast<std::uint8_t>(m_buffer[m_position++]);
    ++m_consumed;
    return true;
}

std::uint8_t DebugWireReader::ReadByte() {
    std::uint8_t value = 0;
    if (!TryReadByte(value)) throw IOException(QStringLiteral("The debug pipe ended in the middle of a message."));
    return value;
}

std::int32_t DebugWireReader::ReadInt32() {
    std::uint32_t value = 0;
    // Least significant byte first: the bytes 0x0C 0x00 0x00 0x00 give 12, and four 0xFF bytes
    // give -1 through the cast.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(ReadByte()) << (8 * i);
    return static_cast<std::int32_t>(value);
}

QByteArray DebugWireReader::ReadBytes(std::int32_t count) {
    QByteArray bytes;
    bytes.reserve(count);
    while (bytes.size() < count) {
        // A stream that ends here leaves the result short, and ReadString passes the short bytes
        // on without raising.
        if (m_position == m_length && !Fill()) break;
        // Takes what is buffered, capped by what is still missing, so one call can span several
        // refills.
        const std::size_t take = std::min<std::size_t>(m_length - m_position, std::size_t(count - bytes.size()));
        bytes.append(m_buffer + m_position, static_cast<qsizetype>(take));
        m_position += take;
        m_consumed += static_cast<std::int64_t>(take);
    }
    return bytes;
}

QString DebugWireReader::ReadString() {
    const std::int32_t count = ReadInt32();
    // A negative count reads no bytes, so the stream stays positioned just after the count.
    if (count <= 0) return QString();
    // The bound is checked before any byte is reserved or read, so an oversized count never
    // allocates.
    if (count > MaxDebugStringBytes)
        throw IOException(
            QStringLiteral("The debugged program sent a string of %1 bytes, more than allowed.").arg(count));
    return QString::fromUtf8(ReadBytes(count));
}

bool DebugWireReader::Fill() {
    m_position = 0;
    m_length = m_source(m_buffer, sizeof m_buffer);
    return m_length > 0;
}

namespace DebugWire {

void WriteInt32(QByteArray& writer, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Each shifted byte is masked, so 12 is written as 0x0C 0x00 0x00 0x00, the order ReadInt32
    // expects.
    for (int i = 0; i < 4; ++i) writer.append(char((bits >> (8 * i)) & 0xFF));
}

void WriteString(QByteArray& writer, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    WriteInt32(writer, static_cast<std::int32_t>(bytes.size()));
    writer.append(bytes);
}

QByteArray EncodeBreakpoints(const QList<DebugBreakpoint>& breakpoints) {
    QByteArray message;
    // The command byte leads, then the count, then one path and one line per breakpoint, in list
    // order.
    message.append(char(Compiler::ZavikBasicDebugCommandKind::SetBreakpoints));
    WriteInt32(message, static_cast<std::int32_t>(breakpoints.size()));
    for (const DebugBreakpoint& breakpoint : breakpoints) {
        WriteString(message, breakpoint.FilePath);
        WriteInt32(message, breakpoint.LineNumber);
    }
    return message;
}

DebugStopMessage ReadStopBody(DebugWireReader& reader) {
    // Taken before the first field so that the bound below measures only this stop's bytes.
    const std::int64_t start = reader.Consumed();
    DebugStopMessage message;
    DebugStopInfo& info = message.Info;
    info.Reason = static_cast<Compiler::ZavikBasicDebugStopReason>(reader.ReadByte());
    info.LineNumber = reader.ReadInt32();
    info.ColumnNumber = reader.ReadInt32();
    info.CallDepth = reader.ReadInt32();
    info.FilePath = reader.ReadString();
    const std::int32_t count = reader.ReadInt32();
    // A negative count passes this check and the loop below then runs zero times.
    if (count > MaxDebugVariableCount)
        throw IOException(QStringLiteral("The debugged program sent %1 variables, more than allowed.").arg(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const QString name = reader.ReadString();
        const QString value = reader.ReadString();
        // Checked after each pair, so an oversized message fails once its bytes pass the bound,
        // after those bytes were read.
        if (reader.Consumed() - start > MaxDebugStopMessageBytes)
            throw IOException(QStringLiteral("The debugged program sent a stop message larger than allowed."));
        // A blank name has already been read with its value, so skipping it keeps the stream
        // aligned.
        if (name.trimmed().isEmpty()) continue;
        message.Variables.Set(name, value);
    }
    return message;
}

}  // namespace DebugWire

}  // namespace ZavikBasic::Ide
