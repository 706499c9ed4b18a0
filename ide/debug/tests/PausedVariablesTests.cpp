// The paused-variable store on its own: lookup and display, without a session.
#include "ide/debug/PausedVariables.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide {
namespace {

// Entries are added with Set in the order given.
PausedVariables Store(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    PausedVariables variables;
    for (const auto& [name, value] : pairs) variables.Set(QString::fromUtf8(name), QString::fromUtf8(value));
    return variables;
}

TEST(PausedVariables, LookupResolvesExpressionsToKeys) {
    const PausedVariables variables =
        Store({{"score%", "1"}, {"player", "Player"}, {"player.x#", "3"}, {"Name$", "\"a\""}});
    const struct {
        const char* expression;
        const char* key;  // nullptr: none
    } cases[] = {
        {"SCORE%", "SCORE%"},  // a key itself, ignoring case, as written
        {"score", "score%"},   // suffixes dropped on both sides
        {" Player . X ", "player.x#"},
        {"player..x$", "player.x#"},  // empty pieces dropped
        {"name", "Name$"},
        {"#", nullptr},
        {"   ", nullptr},
        {"player.y", nullptr},
    };
    for (const auto& item : cases) {
        // The key starts as "stale" to check that a failed lookup clears it to an empty string.
        QString key = QStringLiteral("stale");
        const bool found = variables.TryResolvePausedVariableKey(QString::fromUtf8(item.expression), key);
        EXPECT_EQ(found, item.key != nullptr) << item.expression;
        // An exact match ignoring case returns the key as the expression writes it ("SCORE%").
        // Other matches return the stored spelling, such as "player.x#".
        EXPECT_EQ(key, item.key ? QString::fromUtf8(item.key) : QString()) << item.expression;
    }
}

TEST(PausedVariables, DisplayShowsMembersSortedAndSkipsPathsWithoutAnEntry) {
    const PausedVariables variables =
        Store({{"player", "Player"}, {"player.y", "4"}, {"player.x", "3"}, {"player.pos.z", "1"}, {"playerTwo", "7"}});
    QString display;
    ASSERT_TRUE(variables.TryGetPausedVariableDisplay(QStringLiteral("player"), display));
    // "player.pos.z" is left out because "player.pos" has no entry of its own, and "playerTwo" is
    // not a member, since it has no dot after "player".
    EXPECT_EQ(display, QStringLiteral("player = Player\n  x = 3\n  y = 4"));
    EXPECT_FALSE(variables.TryGetPausedVariableDisplay(QStringLiteral("nobody"), display));
    EXPECT_EQ(display, QString());
}

TEST(PausedVariables, DisplayStopsAtTheDepthLimit) {
    PausedVariables variables;
    QString key = QStringLiteral("n");
    variables.Set(key, QStringLiteral("Node"));
    // This builds MaxDisplayDepth + 3 entries, n to n.n…, so the chain runs past the limit; only
    // MaxDisplayDepth member lines are displayed.
    for (int depth = 1; depth <= PausedVariables::MaxDisplayDepth + 2; ++depth) {
        key += QStringLiteral(".n");
        variables.Set(key, QStringLiteral("Node"));
    }
    QString display;
    ASSERT_TRUE(variables.TryGetPausedVariableDisplay(QStringLiteral("n"), display));
    EXPECT_EQ(display.count(QLatin1Char('\n')), PausedVariables::MaxDisplayDepth);
}

TEST(PausedVariables, ClearEmptiesTheStore) {
    PausedVariables variables = Store({{"a", "1"}});
    variables.Clear();
    EXPECT_TRUE(variables.IsEmpty());
    EXPECT_EQ(variables.Find(u"a"), nullptr);
    variables.Set(QStringLiteral("A"), QStringLiteral("2"));
    // Set after Clear works again, and Find ignores case: "A" is found as "a".
    EXPECT_EQ(*variables.Find(u"a"), QStringLiteral("2"));
}

}  // namespace
}  // namespace ZavikBasic::Ide
