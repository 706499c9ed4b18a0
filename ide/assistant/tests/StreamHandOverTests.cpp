#include "ide/assistant/AssistantStreamHandOver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ZavikBasic::Ide::Assistant {
namespace {

AssistantStreamUpdate Piece(const QString& text) {
    return {AssistantStreamUpdateKind::ContentDelta, text, std::nullopt, std::nullopt};
}
AssistantStreamUpdate Status(const QString& text) {
    return {AssistantStreamUpdateKind::Status, text, std::nullopt, std::nullopt};
}

TEST(AssistantStreamHandOverTests, UpdatesBeforeAFlushMergeIntoIt) {
    AssistantStreamHandOver stream;
    stream.Begin();
    EXPECT_TRUE(stream.Queue(Status(QStringLiteral("Thinking…"))));  // the caller posts one flush
    EXPECT_FALSE(stream.Queue(Piece(QStringLiteral("Hel"))));
    EXPECT_FALSE(stream.Queue(Status(QStringLiteral("Working: read_file"))));
    EXPECT_FALSE(stream.Queue(Piece(QStringLiteral("lo"))));
    // A file change without a path is shown as a status.
    EXPECT_FALSE(stream.Queue(
        {AssistantStreamUpdateKind::FileChanged, QStringLiteral("Changed a.zb"), std::nullopt, std::nullopt}));

    std::optional<AssistantStreamHandOver::Pending> pending = stream.TakePending();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->Text, QStringLiteral("Hello"));
    EXPECT_EQ(pending->Status, QStringLiteral("Changed a.zb"));

    EXPECT_TRUE(stream.Queue(Piece(QStringLiteral("!"))));  // after the flush a new one is needed
    pending = stream.TakePending();
    EXPECT_EQ(pending->Text, QStringLiteral("!"));
    EXPECT_FALSE(pending->Status);
}

TEST(AssistantStreamHandOverTests, NothingIsGatheredOutsideAStreamingMessage) {
    AssistantStreamHandOver stream;
    EXPECT_FALSE(stream.Queue(Piece(QStringLiteral("early"))));
    stream.Begin();
    EXPECT_TRUE(stream.Queue(Piece(QStringLiteral("late"))));
    stream.End();  // the flush posted above finds nothing
    EXPECT_FALSE(stream.TakePending());
    EXPECT_FALSE(stream.Queue(Piece(QStringLiteral("after"))));
    stream.Begin();  // leftovers of an earlier message are gone
    EXPECT_TRUE(stream.Queue(Piece(QStringLiteral("new"))));
    EXPECT_EQ(stream.TakePending()->Text, QStringLiteral("new"));
}

TEST(AssistantStreamHandOverTests, PiecesFromManyThreadsArriveWholeWithOneFlushPostedAtATime) {
    AssistantStreamHandOver stream;
    stream.Begin();
    std::atomic<int> posts = 0;
    std::atomic<bool> done = false;
    qsizetype received = 0;
    std::thread flusher([&] {
        // Plays the UI thread: one posted flush at a time.
        while (!done || posts > 0) {
            if (posts > 0) {
                --posts;  // the flush has started: a new piece needs a new one
                received += stream.TakePending()->Text.size();
            }
        }
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (stream.Queue(Piece(QStringLiteral("x")))) EXPECT_EQ(++posts, 1);
            }
        });
    }
    for (std::thread& producer : producers) producer.join();
    done = true;
    flusher.join();
    EXPECT_EQ(received, 8000);
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
