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

// Names are hashed four units at a time, ASCII words apart from the others: equal names must
// hash alike whichever way each word is read, at every length around a word's end.
TEST(Names, HashAgreesWithEqualityAcrossWordsAndScripts) {
    const struct {
        const char16_t* a;
        const char16_t* b;
    } equal[] = {
        {u"a", u"A"},
        {u"abc", u"ABC"},
        {u"abcd", u"ABCD"},
        {u"abcde", u"aBcDe"},
        {u"enemyCount42%", u"ENEMYCOUNT42%"},
        {u"\u00e9tat", u"\u00c9TAT"},                                  // a non-ASCII unit in the first word
        {u"stat\u00e9", u"STAT\u00c9"},                                // alone in the last word
        {u"\u0131abc", u"IABC"},                                       // dotless i upper-cases to ASCII I
        {u"ma\u017fk", u"MASK"},                                       // long s upper-cases to ASCII S
        {u"\u03c3\u03c3\u03c3\u03c3x", u"\u03a3\u03a3\u03a3\u03a3X"},  // sigma
    };
    for (const auto& names : equal) {
        EXPECT_TRUE(NamesEqual(names.a, names.b)) << QString::fromUtf16(names.a).toStdString();
        EXPECT_EQ(CompareNames(names.a, names.b), 0) << QString::fromUtf16(names.a).toStdString();
        EXPECT_EQ(HashName(names.a), HashName(names.b)) << QString::fromUtf16(names.a).toStdString();
    }
    // Only letters fold, in whole words as in the tail: the units next to 'a'..'z' and 'A'..'Z'
    // stay apart.
    const struct {
        const char16_t* a;
        const char16_t* b;
    } unequal[] = {
        {u"@@@@", u"````"}, {u"[[[[", u"{{{{"},      {u"abcd@", u"ABCD`"},
        {u"ab[", u"AB{"},   {u"\u00e9tat", u"ETAT"}, {u"countX", u"countY"},
    };
    for (const auto& names : unequal) {
        EXPECT_FALSE(NamesEqual(names.a, names.b)) << QString::fromUtf16(names.a).toStdString();
        EXPECT_NE(CompareNames(names.a, names.b), 0) << QString::fromUtf16(names.a).toStdString();
    }
    // Only letters fold: the units next to 'a'..'z' and 'A'..'Z' keep their own hash.
    const char16_t* distinct[] = {u"@@@@", u"````", u"[[[[", u"{{{{", u"aaaa", u"AAAB", u"zzzz", u"ZZZ_"};
    for (const char16_t* a : distinct)
        for (const char16_t* b : distinct)
            if (a != b) {
                EXPECT_NE(HashName(a), HashName(b)) << QString::fromUtf16(a).toStdString();
            }
}

}  // namespace
}  // namespace ZavikBasic
