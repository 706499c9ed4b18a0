// A viewer's back and forward stacks with the scroll position of every page.
#include "ide/help/HelpHistory.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

// RecordCurrent pushes the current address and offset onto BackStack; TakeBack pops it and pushes
// the current state onto ForwardStack. The caller then copies the returned state into Uri and
// ScrollOffset, as TakeForward expects.
TEST(HelpHistoryTest, BackAndForwardCarryScrollOffsets) {
    HelpViewerHistory history{QStringLiteral("help://a"), 10, {}, {}};
    history.RecordCurrent();
    history.Uri = QStringLiteral("help://b");
    history.ScrollOffset = 20;
    EXPECT_EQ(history.BackStack, (std::vector<HelpNavigationState>{{QStringLiteral("help://a"), 10}}));

    const auto back = history.TakeBack();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (HelpNavigationState{QStringLiteral("help://a"), 10}));
    EXPECT_EQ(history.ForwardStack, (std::vector<HelpNavigationState>{{QStringLiteral("help://b"), 20}}));
    history.Uri = back->Uri;
    history.ScrollOffset = back->ScrollOffset;

    const auto forward = history.TakeForward();
    ASSERT_TRUE(forward);
    EXPECT_EQ(*forward, (HelpNavigationState{QStringLiteral("help://b"), 20}));
    EXPECT_EQ(history.BackStack, (std::vector<HelpNavigationState>{{QStringLiteral("help://a"), 10}}));
    EXPECT_TRUE(history.ForwardStack.empty());
    // An empty ForwardStack gives an empty optional.
    EXPECT_FALSE(history.TakeForward());
}

// With a blank Uri, RecordCurrent pushes nothing and leaves ForwardStack as it was; with a real
// address it pushes and clears ForwardStack.
TEST(HelpHistoryTest, RecordingClearsForwardButNotForABlankPage) {
    HelpViewerHistory history{QString(), 0, {}, {{QStringLiteral("help://f"), 0}}};
    history.RecordCurrent();
    EXPECT_TRUE(history.BackStack.empty());
    EXPECT_EQ(history.ForwardStack.size(), 1u);
    history.Uri = QStringLiteral("help://x");
    history.RecordCurrent();
    EXPECT_EQ(history.BackStack.size(), 1u);
    EXPECT_TRUE(history.ForwardStack.empty());
    EXPECT_FALSE(HelpViewerHistory{}.TakeBack());
}

// Negative offsets and a missing offset both start at 0; fractional offsets are kept.
TEST(HelpHistoryTest, StartOffsetIsNeverNegative) {
    HelpViewerHistory history;
    history.StartAt(-5);
    EXPECT_EQ(history.ScrollOffset, 0);
    history.StartAt(std::nullopt);
    EXPECT_EQ(history.ScrollOffset, 0);
    history.StartAt(42.5);
    EXPECT_EQ(history.ScrollOffset, 42.5);
}
