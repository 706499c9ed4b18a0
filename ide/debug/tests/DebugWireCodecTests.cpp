// The wire codec on byte buffers, without a socket.
#include "ide/debug/DebugWireCodec.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace ZavikBasic::Ide {
namespace {

using Compiler::ZavikBasicDebugStopReason;

// A reader over fixed bytes that hands out at most `chunk` bytes per fill, so that values
// straddle buffer refills.
DebugWireReader ReaderOver(const QByteArray& bytes, std::size_t chunk) {
    // A shared pointer because the lambda is not mutable; copies of the fill function also share
    // the one position.
    auto position = std::make_shared<qsizetype>(0);
    return DebugWireReader([bytes, chunk, position](char* buffer, std::size_t capacity) {
        // Returns 0 once the bytes run out, which the reader takes as the end of the stream; with
        // a chunk of 3 and 7 bytes, fills give 3, 3, 1, then 0.
        const std::size_t take = std::min({chunk, capacity, std::size_t(bytes.size() - *position)});
        std::memcpy(buffer, bytes.constData() + *position, take);
        *position += qsizetype(take);
        return take;
    });
}

QByteArray StopBody(std::int32_t count, const QList<std::pair<QString, QString>>& pairs) {
    QByteArray body;
    body.append(char(ZavikBasicDebugStopReason::Step));
    DebugWire::WriteInt32(body, 12);
    DebugWire::WriteInt32(body, -3);
    DebugWire::WriteInt32(body, 2);
    DebugWire::WriteString(body, QStringLiteral("/src/main.zb"));
    DebugWire::WriteInt32(body, count);
    for (const auto& [name, value] : pairs) {
        DebugWire::WriteString(body, name);
        DebugWire::WriteString(body, value);
    }
    return body;
}

TEST(DebugWireCodec, BreakpointsAreEncodedByteForByte) {
    const QByteArray message =
        DebugWire::EncodeBreakpoints({DebugBreakpoint{QStringLiteral("/a.zb"), 7}, DebugBreakpoint{QString(), -1}});
    EXPECT_EQ(message, QByteArray("\x01\x02\x00\x00\x00"
                                  "\x05\x00\x00\x00/a.zb\x07\x00\x00\x00"
                                  "\x00\x00\x00\x00\xff\xff\xff\xff",
                                  26));
}

TEST(DebugWireCodec, AStopBodyReadsTheSameInAnyChunking) {
    const QByteArray body = StopBody(4, {{QStringLiteral("score%"), QStringLiteral("1")},
                                         {QStringLiteral("  "), QStringLiteral("blank names are skipped")},
                                         {QStringLiteral("name$"), QStringLiteral("\"\u00e9\"")},
                                         {QStringLiteral("SCORE%"), QStringLiteral("2")}});
    // Chunks of 1 and 3 split every integer and string across fills; 1 << 20 reads the whole body
    // in one fill.
    for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(1 << 20)}) {
        DebugWireReader reader = ReaderOver(body, chunk);
        const DebugStopMessage stop = DebugWire::ReadStopBody(reader);
        EXPECT_EQ(stop.Info,
                  (DebugStopInfo{ZavikBasicDebugStopReason::Step, QStringLiteral("/src/main.zb"), 12, -3, 2}));
        // Four pairs give two entries: the blank name is skipped and "SCORE%" matches "score%"
        // ignoring case.
        ASSERT_EQ(stop.Variables.Entries().size(), 2u) << chunk;
        // A repeated name keeps its first place and takes the later value.
        EXPECT_EQ(stop.Variables.Entries()[0], std::make_pair(QStringLiteral("score%"), QStringLiteral("2")));
        EXPECT_EQ(stop.Variables.Entries()[1].second, QStringLiteral("\"\u00e9\""));
        // Every byte is consumed, the skipped pair's too, in each chunking.
        EXPECT_EQ(reader.Consumed(), body.size());
    }
}

TEST(DebugWireCodec, StringsOfCountZeroOrLessReadNoBytes) {
    QByteArray bytes;
    // Negative and zero lengths both read as the empty string and consume no further bytes, so the
    // third read still gives "x".
    DebugWire::WriteInt32(bytes, -5);
    DebugWire::WriteInt32(bytes, 0);
    DebugWire::WriteString(bytes, QStringLiteral("x"));
    DebugWireReader reader = ReaderOver(bytes, 64);
    EXPECT_EQ(reader.ReadString(), QString());
    EXPECT_EQ(reader.ReadString(), QString());
    EXPECT_EQ(reader.ReadString(), QStringLiteral("x"));
}

TEST(DebugWireCodec, BrokenOrOversizedBodiesRaise) {
    // Of this body, left(10) keeps the reason byte, the 4-byte line and one byte of the column, so
    // the read ends inside a number.
    const QByteArray whole = StopBody(1, {{QStringLiteral("a"), QStringLiteral("1")}});
    QByteArray longString;
    // Only the length prefix is written, one past MaxDebugStringBytes.
    DebugWire::WriteInt32(longString, MaxDebugStringBytes + 1);
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"ends inside a number", whole.left(10)},
        {"too many variables", StopBody(MaxDebugVariableCount + 1, {})},
        {"a string over the limit", StopBody(1, {}) + longString},
    };
    for (const auto& item : cases) {
        DebugWireReader reader = ReaderOver(item.body, 4096);
        EXPECT_THROW(DebugWire::ReadStopBody(reader), IOException) << item.what;
    }
}

TEST(DebugWireCodec, TheEndOfTheStreamBeforeAMessageIsQuiet) {
    DebugWireReader reader = ReaderOver(QByteArray(), 16);
    std::uint8_t type = 0;
    // On an empty stream TryReadByte reports false, while ReadByte at the same end raises
    // IOException.
    EXPECT_FALSE(reader.TryReadByte(type));
    EXPECT_THROW(reader.ReadByte(), IOException);
}

}  // namespace
}  // namespace ZavikBasic::Ide
