/*
 * Turns JSON bodies into Content-Length frames and back. Next looks for the header's CR LF CR LF
 * from m_searchFrom and parses the header into m_bodyLength. It then waits until that many bytes
 * follow m_start and hands the body out, and Compact trims the bytes already handed out. Any
 * framing error is kept in m_broken and the buffer is dropped, so every later Next rethrows the
 * same message.
 */
#include "CopilotAgentFraming.h"

#include <QList>

namespace ZavikBasic::Ide::Assistant {

namespace {

const QByteArray HeaderEnd = QByteArrayLiteral("\r\n\r\n");

[[noreturn]] void Malformed(const QString& detail) {
    throw AgentFrameException(QStringLiteral("The Copilot agent sent a malformed message header: ") + detail);
}

// Decimal digits only; values beyond the limit are reported as oversized, not wrapped.
qsizetype ParseLength(const QByteArray& value, qsizetype limit) {
    if (value.isEmpty()) Malformed(QStringLiteral("empty Content-Length."));
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') Malformed(QStringLiteral("Content-Length is not a number."));
        // Checking after every digit keeps length at most limit*10+9 before it throws, so a long
        // run of digits cannot overflow; with a limit of 100, "1000" throws at its fourth digit.
        length = length * 10 + (c - '0');
        if (length > limit) {
            throw AgentFrameException(QStringLiteral("The Copilot agent sent a message larger than ") +
                                      QString::number(limit) + QStringLiteral(" bytes."));
        }
    }
    return qsizetype(length);
}

}  // namespace

QByteArray EncodeAgentFrame(const QByteArray& body) {
    // The length counts the body's bytes, not characters; a 12-byte body goes out as
    // "Content-Length: 12" CR LF CR LF followed by those 12 bytes.
    return QByteArrayLiteral("Content-Length: ") + QByteArray::number(body.size()) + HeaderEnd + body;
}

void AgentFrameDecoder::Append(const QByteArray& bytes) { m_buffer.append(bytes); }

std::optional<QByteArray> AgentFrameDecoder::Next() {
    if (m_broken) throw AgentFrameException(*m_broken);
    try {
        if (m_bodyLength < 0) {
            const qsizetype end = m_buffer.indexOf(HeaderEnd, m_searchFrom);
            if (end < 0) {
                // The header-size bound applies even before a terminator is seen, so a stream that
                // never sends CR LF CR LF cannot grow the buffer without limit.
                if (m_buffer.size() - m_start > m_maxHeaderBytes) {
                    Malformed(QStringLiteral("longer than ") + QString::number(m_maxHeaderBytes) +
                              QStringLiteral(" bytes."));
                }
                // The terminator may straddle the next chunk.
                m_searchFrom = std::max(m_start, m_buffer.size() - (HeaderEnd.size() - 1));
                // With 10 buffered bytes ending in CR LF CR, the next search starts at 7, so the
                // terminator is found once its last LF arrives.
                return std::nullopt;
            }
            if (end - m_start > m_maxHeaderBytes) {
                Malformed(QStringLiteral("longer than ") + QString::number(m_maxHeaderBytes) +
                          QStringLiteral(" bytes."));
            }
            ParseHeader(end);
        }
        // m_bodyLength stays set across calls while the body is still arriving, so the header is
        // parsed only once and later calls come straight to this check.
        if (m_buffer.size() - m_start < m_bodyLength) return std::nullopt;
        QByteArray body = m_buffer.mid(m_start, m_bodyLength);
        m_start += m_bodyLength;
        m_searchFrom = m_start;
        m_bodyLength = -1;
        Compact();
        return body;
    } catch (const AgentFrameException& error) {
        // Clearing the buffer drops bytes that can no longer be read; m_broken makes every later
        // Next throw this message before it touches the buffer.
        m_broken = error.Message();
        m_buffer.clear();
        throw;
    }
}

void AgentFrameDecoder::ParseHeader(qsizetype headerEnd) {
    // The block excludes the terminator; lines are split on LF and lose a trailing CR, so bare-LF
    // lines are accepted too.
    const QList<QByteArray> lines = m_buffer.mid(m_start, headerEnd - m_start).split('\n');
    std::optional<qsizetype> length;
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype colon = line.indexOf(':');
        // This also rejects a line that starts with a colon and an empty line inside the block,
        // since neither has a name before a colon.
        if (colon <= 0) Malformed(QStringLiteral("a line is not of the form name: value."));
        const QByteArray name = line.left(colon).trimmed();
        // Other headers are checked only for their form and then ignored; the name is compared
        // ignoring case.
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
        if (length) Malformed(QStringLiteral("Content-Length given twice."));
        length = ParseLength(line.mid(colon + 1).trimmed(), m_maxBodyBytes);
    }
    if (!length) Malformed(QStringLiteral("no Content-Length."));
    m_bodyLength = *length;
    m_start = headerEnd + HeaderEnd.size();
    m_searchFrom = m_start;
}

void AgentFrameDecoder::Compact() {
    // Drop handed-out bytes once they outweigh what is kept, so appends stay cheap.
    if (m_start > 0 && m_start * 2 >= m_buffer.size()) {
        // With m_start 60 in a 100-byte buffer, 120 >= 100, so those 60 bytes go and both
        // positions shift down by 60.
        m_buffer.remove(0, m_start);
        m_searchFrom -= m_start;
        m_start = 0;
    }
}

}  // namespace ZavikBasic::Ide::Assistant
