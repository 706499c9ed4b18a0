#pragma once
// The agent's message framing over its standard streams: each message is a header block
// ("Content-Length: <bytes>", optional further headers, each line ended by CR LF, then an
// empty line) followed by exactly that many bytes of UTF-8 JSON. Apart from any process,
// so it is tested on its own.

#include "common/Errors.h"

#include <QByteArray>

#include <optional>

namespace ZavikBasic::Ide::Assistant {

// Bounds on what the agent may send: a longer header block or a larger body breaks the
// stream, since nothing after it can be trusted.
inline constexpr qsizetype MaxAgentFrameHeaderBytes = 8 * 1024;
inline constexpr qsizetype MaxAgentFrameBodyBytes = qsizetype(64) << 20;

// The stream is not framed as it must be; it cannot be read any further.
class AgentFrameException : public IOException {
public:
    using IOException::IOException;
};

QByteArray EncodeAgentFrame(const QByteArray& body);

// Collects bytes as they arrive and hands out complete bodies in order.
class AgentFrameDecoder {
public:
    explicit AgentFrameDecoder(qsizetype maxHeaderBytes = MaxAgentFrameHeaderBytes,
                               qsizetype maxBodyBytes = MaxAgentFrameBodyBytes)
        : m_maxHeaderBytes(maxHeaderBytes), m_maxBodyBytes(maxBodyBytes) {}

    void Append(const QByteArray& bytes);
    // The next complete body, or nothing until more bytes arrive. Throws
    // AgentFrameException for a malformed or oversized header; the decoder stays broken.
    std::optional<QByteArray> Next();

private:
    void ParseHeader(qsizetype headerEnd);
    void Compact();

    qsizetype m_maxHeaderBytes;
    qsizetype m_maxBodyBytes;
    QByteArray m_buffer;
    qsizetype m_start = 0;            // first byte not yet handed out
    qsizetype m_searchFrom = 0;       // where the search for the header's end resumes
    qsizetype m_bodyLength = -1;      // known once the header is read
    std::optional<QString> m_broken;  // the error that broke the stream
};

}  // namespace ZavikBasic::Ide::Assistant
