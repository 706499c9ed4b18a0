/*
 * Checks the Content-Length framing used with the Copilot agent. EncodeAgentFrame writes a header
 * that holds the body's byte count. AgentFrameDecoder takes bytes through Append and hands back
 * whole bodies through Next. Next returns an empty optional while a frame is incomplete and a body
 * once it is whole. It throws AgentFrameException for a rejected or oversized header, and a
 * decoder that threw keeps throwing.
 */
#include "ide/assistant/CopilotAgentFraming.h"

#include <gtest/gtest.h>

#include <QList>

#include <vector>

using namespace ZavikBasic::Ide::Assistant;

namespace {

// Every complete body the decoder gives for the bytes fed in the given pieces.
std::vector<QByteArray> Decode(AgentFrameDecoder& decoder, const QList<QByteArray>& pieces) {
    std::vector<QByteArray> bodies;
    for (const QByteArray& piece : pieces) {
        // One piece may complete no frame or several, so after every Append the loop calls Next
        // until it returns an empty optional.
        decoder.Append(piece);
        while (std::optional<QByteArray> body = decoder.Next()) bodies.push_back(*body);
    }
    return bodies;
}

TEST(AgentFraming, EncodesTheBodyLengthInBytes) {
    const QByteArray body = QStringLiteral("{\"t\":\"é→😀\"}").toUtf8();
    EXPECT_EQ(EncodeAgentFrame(body), "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(body.size(), 17);  // 8 ASCII bytes + 2 + 3 + 4 for the three letters
}

TEST(AgentFraming, FramesJoinedInOneReadComeOutInOrder) {
    AgentFrameDecoder decoder;
    const QByteArray stream = EncodeAgentFrame("{\"a\":1}") + EncodeAgentFrame("") + EncodeAgentFrame("[2]");
    // The middle frame has length 0, so Next must give an empty body rather than an empty
    // optional; otherwise the third frame would never be drained.
    EXPECT_EQ(Decode(decoder, {stream}), (std::vector<QByteArray>{"{\"a\":1}", "", "[2]"}));
}

TEST(AgentFraming, AFrameSplitAtEveryByteIsReassembled) {
    // Multi-byte letters cut in the middle and the header's CR LF pairs cut apart.
    const QByteArray body = QStringLiteral("{\"text\":\"Grüße → 世界 😀\"}").toUtf8();
    const QByteArray stream = EncodeAgentFrame(body) + EncodeAgentFrame(body);
    // cut runs from 1 to size - 1, so neither piece is empty and every split point is tried once,
    // inside headers, bodies and multi-byte UTF-8 sequences alike.
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        AgentFrameDecoder decoder;
        EXPECT_EQ(Decode(decoder, {stream.left(cut), stream.mid(cut)}), (std::vector<QByteArray>{body, body}))
            << "cut at " << cut;
    }
    AgentFrameDecoder byteByByte;
    QList<QByteArray> bytes;
    for (const char c : stream) bytes.append(QByteArray(1, c));
    EXPECT_EQ(Decode(byteByByte, bytes), (std::vector<QByteArray>{body, body}));
}

TEST(AgentFraming, OtherHeadersAndTheNamesCaseAreAccepted) {
    AgentFrameDecoder decoder;
    const QByteArray stream =
        "content-length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}"
        "Content-Type: x\r\nCONTENT-LENGTH:3\r\n\r\n[1]";
    // The second frame puts Content-Length after another header and has no space after the colon.
    EXPECT_EQ(Decode(decoder, {stream}), (std::vector<QByteArray>{"{}", "[1]"}));
}

TEST(AgentFraming, MalformedHeadersBreakTheStream) {
    const struct {
        const char* name;
        QByteArray stream;
    } cases[] = {
        {"no length", "Content-Type: x\r\n\r\n{}"},
        {"empty header", "\r\n\r\n{}"},
        {"not a number", "Content-Length: twelve\r\n\r\n{}"},
        {"negative", "Content-Length: -2\r\n\r\n{}"},
        {"hex", "Content-Length: 0x10\r\n\r\n{}"},
        {"empty value", "Content-Length:\r\n\r\n{}"},
        {"line without colon", "Content-Length: 2\r\ngarbage\r\n\r\n{}"},
        {"length twice", "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}"},
        {"stray text before the header", "hello\r\nContent-Length: 2\r\n\r\n{}"},
    };
    for (const auto& c : cases) {
        AgentFrameDecoder decoder;
        decoder.Append(c.stream);
        EXPECT_THROW(decoder.Next(), AgentFrameException) << c.name;
        // Nothing after a broken header is handed out, whatever arrives.
        decoder.Append(EncodeAgentFrame("{}"));
        EXPECT_THROW(decoder.Next(), AgentFrameException) << c.name;
    }
}

TEST(AgentFraming, OversizedHeadersAndBodiesAreRefusedBeforeTheyArrive) {
    AgentFrameDecoder decoder(64, 1000);
    // A header that never ends is refused once it passes the bound, not buffered on.
    decoder.Append("Content-Length: 2\r\nX-P: " + QByteArray(20, 'x'));
    EXPECT_FALSE(decoder.Next().has_value());
    decoder.Append(QByteArray(40, 'x'));
    EXPECT_THROW(decoder.Next(), AgentFrameException);

    AgentFrameDecoder bodyBound(64, 1000);
    bodyBound.Append("Content-Length: 1001\r\n\r\n");
    // 1001 is over the 1000 body bound, so the frame is refused from its header alone, before any
    // body byte arrives.
    EXPECT_THROW(bodyBound.Next(), AgentFrameException);

    // A length that would overflow any integer is an oversized body, not a small one.
    AgentFrameDecoder overflow;
    // The value is 2^64 + 2, so a parse that wrapped would read 2 and accept the two-byte body
    // "{}".
    overflow.Append("Content-Length: 18446744073709551618\r\n\r\n{}");
    EXPECT_THROW(overflow.Next(), AgentFrameException);

    AgentFrameDecoder atBound(64, 3);
    atBound.Append("Content-Length: 3\r\n\r\n[1]");
    // A length equal to the body bound is still accepted.
    EXPECT_EQ(atBound.Next(), QByteArray("[1]"));
}

TEST(AgentFraming, AnIncompleteBodyWaitsForTheRest) {
    AgentFrameDecoder decoder;
    decoder.Append("Content-Length: 5\r\n\r\n[1,");
    EXPECT_FALSE(decoder.Next().has_value());
    // The body's last two bytes arrive together with the start of the next header, which must stay
    // buffered after the first body is returned.
    decoder.Append("2]Content-Length: 2\r\n");
    EXPECT_EQ(decoder.Next(), QByteArray("[1,2]"));
    EXPECT_FALSE(decoder.Next().has_value());
    decoder.Append("\r\n{}");
    EXPECT_EQ(decoder.Next(), QByteArray("{}"));
}

}  // namespace
