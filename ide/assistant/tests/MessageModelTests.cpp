/*
 * Tests the value rules of the assistant message types: equality and hashing, timestamp
 * comparison, the tool-call check, the unauthorized error's text and the ToString forms.
 */
#include "AssistantTestSupport.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide::Assistant {
namespace {

using Testing::Calls;

TEST(AssistantMessageModelTests, ToolCallListsCompareByIdentity) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    const QList<AssistantToolCall> calls{{QStringLiteral("1"), QStringLiteral("read_file"), QStringLiteral("{}")}};
    // Equality compares this shared list by pointer, not by content, as the next lines show.
    const auto shared = Calls(calls);
    const AssistantMessage a{QStringLiteral("assistant"), QString(), time, shared, QStringLiteral("1")};
    AssistantMessage b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.ToolCalls = Calls(calls);  // equal calls, another list
    EXPECT_NE(a, b);
    // Two null lists compare equal.
    b.ToolCalls = nullptr;
    AssistantMessage c = a;
    c.ToolCalls = nullptr;
    EXPECT_EQ(b, c);
    EXPECT_EQ(AssistantResponse({QStringLiteral("x"), shared}), AssistantResponse({QStringLiteral("x"), shared}));
    EXPECT_NE(AssistantResponse({QStringLiteral("x"), shared}), AssistantResponse({QStringLiteral("x"), Calls(calls)}));
}

TEST(AssistantMessageModelTests, TimestampsCompareAsInstants) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(5000, Qt::UTC);
    AssistantMessage a{QStringLiteral("user"), QStringLiteral("hi"), utc, nullptr, std::nullopt};
    AssistantMessage b = a;
    b.Timestamp = utc.toOffsetFromUtc(3600);  // the same instant written with an offset
    EXPECT_EQ(a, b);
    // One millisecond apart is enough to differ.
    b.Timestamp = utc.addMSecs(1);
    EXPECT_NE(a, b);
}

TEST(AssistantMessageModelTests, EmptyCallListDoesNotAskForTools) {
    EXPECT_FALSE(HasToolCalls(nullptr));
    EXPECT_FALSE(HasToolCalls(Calls({})));
    // A list with one default-constructed call already counts as asking for tools.
    EXPECT_TRUE(HasToolCalls(Calls({{}})));
}

TEST(AssistantMessageModelTests, UnauthorizedAlwaysCarriesTheSameMessage) {
    try {
        throw AssistantUnauthorizedException();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Assistant authorization token is invalid or expired."));
        // what() carries the same text as Message().
        EXPECT_STREQ(error.what(), "Assistant authorization token is invalid or expired.");
    }
}

TEST(AssistantMessageModelTests, TextFormNamesTheTypeAndItsMembersInOrder) {
    const AssistantToolCall call{QStringLiteral("c1"), QStringLiteral("read_file"), QStringLiteral("{}")};
    EXPECT_EQ(call.ToString(),
              QStringLiteral("AssistantToolCall { Id = c1, FunctionName = read_file, ArgumentsJson = {} }"));
    // An absent OriginalContent prints as nothing after "= ".
    const AssistantStreamUpdate update{AssistantStreamUpdateKind::FileChanged, QStringLiteral("Changed a.zb"),
                                       QStringLiteral("/w/a.zb"), std::nullopt};
    EXPECT_EQ(update.ToString(), QStringLiteral("AssistantStreamUpdate { Kind = FileChanged, Text = Changed a.zb, "
                                                "FilePath = /w/a.zb, OriginalContent =  }"));
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
