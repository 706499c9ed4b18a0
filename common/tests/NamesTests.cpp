#include "common/Names.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace ZavikBasic {
namespace {

TEST(Names, CompareOrdinallyIgnoringCase) {
    EXPECT_TRUE(NamesEqual(u"Count", u"COUNT"));
    EXPECT_TRUE(NamesEqual(u"\u00e4bc", u"\u00c4BC"));     // a-umlaut
    EXPECT_TRUE(NamesEqual(u"\u03c3", u"\u03a3"));         // sigma
    EXPECT_FALSE(NamesEqual(u"stra\u00dfe", u"STRASSE"));  // no full case folding
    EXPECT_FALSE(NamesEqual(u"a$", u"a%"));
    EXPECT_FALSE(NamesEqual(u"ab", u"abc"));
    EXPECT_LT(CompareNames(u"apple", u"Banana"), 0);
    EXPECT_GT(CompareNames(u"b", u"A"), 0);
    EXPECT_LT(CompareNames(u"ab", u"ABC"), 0);
    EXPECT_EQ(CompareNames(u"_x", u"_X"), 0);
    // Ordinal after upper-casing: '_' (0x5F) sorts after the upper-case letters.
    EXPECT_LT(CompareNames(u"z", u"_"), 0);
}

TEST(Names, HashAgreesWithEquality) {
    EXPECT_EQ(HashName(u"Sprite"), HashName(u"SPRITE"));
    EXPECT_EQ(HashName(u"\u00e9t\u00e9"), HashName(u"\u00c9T\u00c9"));
    std::unordered_map<QString, int, NameHash, NameEqual> table;
    table.emplace(QStringLiteral("Player"), 1);
    EXPECT_EQ(table.count(QStringLiteral("player")), 1u);
    EXPECT_NE(table.find(QStringView(u"PLAYER")), table.end());
}

}  // namespace
}  // namespace ZavikBasic
