// The stops the window shows of a program that reports them faster than it can show them.

#include "ide/debug/LatestDebugStop.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide {
namespace {

using Compiler::ZavikBasicDebugStopReason;

DebugStopInfo StopAt(int line) {
    return DebugStopInfo{ZavikBasicDebugStopReason::Breakpoint, QStringLiteral("/a.zb"), line, 1, 1};
}

TEST(LatestDebugStopTest, AFloodOfStopsShowsOnlyTheLatest) {
    LatestDebugStop stops;
    EXPECT_TRUE(stops.Offer(StopAt(1)));  // the window plans a frame for it
    for (int line = 2; line <= 5000; ++line) EXPECT_FALSE(stops.Offer(StopAt(line)));
    EXPECT_TRUE(stops.IsWaiting());
    EXPECT_EQ(stops.Take(), StopAt(5000));
    EXPECT_FALSE(stops.IsWaiting());
    EXPECT_EQ(stops.Take(), std::nullopt);
}

TEST(LatestDebugStopTest, ARepeatIsShownAgainOnlyAfterACommand) {
    LatestDebugStop stops;
    stops.Offer(StopAt(3));
    EXPECT_EQ(stops.Take(), StopAt(3));
    EXPECT_TRUE(stops.Offer(StopAt(3)));
    EXPECT_EQ(stops.Take(), std::nullopt);  // the same stop again: nothing new to show
    stops.CommandSent();
    stops.Offer(StopAt(3));
    EXPECT_EQ(stops.Take(), StopAt(3));  // the loop came back to its breakpoint
    stops.Offer(StopAt(4));
    EXPECT_EQ(stops.Take(), StopAt(4));
    stops.Offer(StopAt(5));
    stops.Reset();  // a new session
    EXPECT_FALSE(stops.IsWaiting());
    stops.Offer(StopAt(4));
    EXPECT_EQ(stops.Take(), StopAt(4));
}

}  // namespace
}  // namespace ZavikBasic::Ide
