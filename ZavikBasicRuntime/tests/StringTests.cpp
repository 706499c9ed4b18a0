/*
 * Tests for the runtime's C string functions. Each result goes through S, so a null pointer and an
 * empty string compare alike. Positions and lengths count UTF-8 characters, not bytes, and they
 * are one-based and held to the string's bounds instead of failing. Most tests are tables of cases
 * run in a loop, with SCOPED_TRACE naming the failing row. The number tests check that Str,
 * StrInteger and the To* readers agree with each other.
 */
#include "RuntimeTestSupport.h"

#include <climits>

#include <cmath>
#include <limits>
#include <cstring>
#include <random>

using namespace ZavikBasicRuntimeTests;

namespace {

// Characters are UTF-8 sequences. "h\xC3\xA9llo" is 6 bytes but 5 characters, and the emoji plus
// "!" is 5 bytes but 2 characters.
TEST(RuntimeStrings, LengthCountsCharactersNotBytes) {
    EXPECT_EQ(ZavikBasicRuntime_StringLen("hello"), 5);
    EXPECT_EQ(ZavikBasicRuntime_StringLen("h\xC3\xA9llo"), 5);             // é
    EXPECT_EQ(ZavikBasicRuntime_StringLen("\xF0\x9F\x98\x80!"), 2);        // emoji, four bytes
    EXPECT_EQ(ZavikBasicRuntime_StringLen(""), 0);
    EXPECT_EQ(ZavikBasicRuntime_StringLen(nullptr), 0);
    // Bytes that are not valid UTF-8 count one each.
    EXPECT_EQ(ZavikBasicRuntime_StringLen("a\xFF\xC3z"), 4);
}

// One row drives Left, Right and Mid together, and all three share the length.
struct PartCase {
    const char* text;
    long long offset;  // Mid only
    long long length;
    const char* left;
    const char* right;
    const char* mid;
};

// Worked example: Mid("Hello", 4, 10) starts at the 4th character 'l' and only "lo" remains. With
// offset LLONG_MIN the start is held at 1 and LLONG_MAX is held to the 5 characters, so the whole
// text comes back without overflow.
TEST(RuntimeStrings, LeftRightMidUseOneBasedPositionsAndClamp) {
    const PartCase cases[] = {
        {"Hello", 2, 3, "Hel", "llo", "ell"},
        {"Hello", 1, 5, "Hello", "Hello", "Hello"},
        {"Hello", 4, 10, "Hello", "Hello", "lo"},    // longer than the text: what there is
        {"Hello", 6, 2, "He", "lo", ""},             // starts just after the end
        {"Hello", 99, 2, "He", "lo", ""},            // far beyond the end
        {"Hello", 0, 2, "He", "lo", "He"},           // a position below 1 counts as 1
        {"Hello", -5, 2, "He", "lo", "He"},
        {"Hello", 2, 0, "", "", ""},                 // no characters
        {"Hello", 2, -3, "", "", ""},                // negative lengths give nothing
        {"", 1, 3, "", "", ""},
        {"h\xC3\xA9llo", 2, 2, "h\xC3\xA9", "lo", "\xC3\xA9l"},
        // The ends of the Integer range are held to the string, never wrapped.
        {"Hello", LLONG_MAX, LLONG_MAX, "Hello", "Hello", ""},
        {"Hello", LLONG_MIN, LLONG_MAX, "Hello", "Hello", "Hello"},
        {"Hello", LLONG_MIN, 2, "He", "lo", "He"},
        {"Hello", 2, LLONG_MIN, "", "", ""},
        {"Hello", LLONG_MAX - 1, LLONG_MAX - 1, "Hello", "Hello", ""},
    };
    // Left and Right take no offset, so rows that differ only in offset expect the same left and
    // right.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " offset " + std::to_string(c.offset) + " length " + std::to_string(c.length));
        EXPECT_EQ(S(ZavikBasicRuntime_Left(c.text, c.length)), c.left);
        EXPECT_EQ(S(ZavikBasicRuntime_Right(c.text, c.length)), c.right);
        EXPECT_EQ(S(ZavikBasicRuntime_Mid(c.text, c.offset, c.length)), c.mid);
    }
    // A null text gives an empty result, not a null that would fail.
    EXPECT_EQ(S(ZavikBasicRuntime_Mid(nullptr, 1, 3)), "");
    EXPECT_EQ(S(ZavikBasicRuntime_Left(nullptr, 3)), "");
}

// Below 1, Asc gives 0 while Instr starts at 1 and still finds the first 'l' at 3. Far past the
// end, both give 0. 4294967296 is 2^32, beyond any 32-bit position.
TEST(RuntimeStrings, PositionsAtTheEndsOfTheIntegerRangeFindNothingOrStartAtOne) {
    for (long long position : {LLONG_MIN, LLONG_MIN + 1, -1LL}) {
        EXPECT_EQ(ZavikBasicRuntime_Asc("Hello", position), 0);
        EXPECT_EQ(ZavikBasicRuntime_Instr("Hello", "l", position), 3);
    }
    for (long long position : {LLONG_MAX, LLONG_MAX - 1, 4294967296LL}) {
        EXPECT_EQ(ZavikBasicRuntime_Asc("Hello", position), 0);
        EXPECT_EQ(ZavikBasicRuntime_Instr("Hello", "l", position), 0);
    }
}

// Asc gives the Unicode code point of the character at the position. In "x€" the 3-byte € is
// character 2. Positions outside 1..length give 0.
TEST(RuntimeStrings, AscGivesTheCodeAtAOneBasedPositionOrZero) {
    EXPECT_EQ(ZavikBasicRuntime_Asc("ABC", 1), 65);
    EXPECT_EQ(ZavikBasicRuntime_Asc("ABC", 3), 67);
    EXPECT_EQ(ZavikBasicRuntime_Asc("ABC", 4), 0);
    EXPECT_EQ(ZavikBasicRuntime_Asc("ABC", 0), 0);
    EXPECT_EQ(ZavikBasicRuntime_Asc("ABC", -1), 0);
    EXPECT_EQ(ZavikBasicRuntime_Asc("", 1), 0);
    EXPECT_EQ(ZavikBasicRuntime_Asc("x\xE2\x82\xAC", 2), 0x20AC);  // €
    EXPECT_EQ(ZavikBasicRuntime_Asc("\xFF", 1), 0xFF);               // a stray byte reads as itself
}

// Each row is checked three ways: Instr from an offset with case, and StrPos from the start with
// and without case.
struct FindCase {
    const char* text;
    const char* search;
    long long offset;
    long long instr;        // Instr(text, search, offset), with case
    long long strPos;       // StrPos(text, search, False)
    long long strPosCased;  // StrPos(text, search, True)
};

// Worked example: Instr("banana", "an", 3) starts at the 'n' in position 3 and finds the next "an"
// at 4. From 5 nothing is left, so the result is 0. StrPos has no offset and always reports 2.
TEST(RuntimeStrings, SearchesGiveOneBasedPositionsOrZero) {
    const FindCase cases[] = {
        {"banana", "an", 1, 2, 2, 2},
        {"banana", "an", 3, 4, 2, 2},
        {"banana", "an", 5, 0, 2, 2},
        {"banana", "an", 0, 2, 2, 2},      // offsets below 1 search from the start
        {"banana", "an", 99, 0, 2, 2},
        {"banana", "AN", 1, 0, 2, 0},      // StrPos ignores case unless told otherwise
        {"banana", "", 1, 0, 0, 0},        // an empty search text is never found
        {"", "a", 1, 0, 0, 0},
        {"h\xC3\xA9llo w\xC3\xB6rld", "w", 1, 7, 7, 7},  // positions count characters
        {"CAF\xC3\x89", "caf\xC3\xA9", 1, 0, 1, 0},      // letter case beyond ASCII
    };
    // In the "héllo wörld" row, 'w' is byte 8 but character 7, so all three searches count
    // characters.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.search);
        EXPECT_EQ(ZavikBasicRuntime_Instr(c.text, c.search, c.offset), c.instr);
        EXPECT_EQ(ZavikBasicRuntime_StrPos(c.text, c.search, false), c.strPos);
        EXPECT_EQ(ZavikBasicRuntime_StrPos(c.text, c.search, true), c.strPosCased);
    }
    // A null text or search text finds nothing, giving 0.
    EXPECT_EQ(ZavikBasicRuntime_Instr(nullptr, "a", 1), 0);
    EXPECT_EQ(ZavikBasicRuntime_StrPos("abc", nullptr, false), 0);
}

// Only the first character of the second argument is searched for. Without case, both 'L' and É
// match their lower-case forms.
TEST(RuntimeStrings, ChrPosFindsTheFirstCharacterOfItsArgument) {
    EXPECT_EQ(ZavikBasicRuntime_ChrPos("a,b;c", ";", false), 4);
    EXPECT_EQ(ZavikBasicRuntime_ChrPos("a,b;c", ";,", false), 4);  // only the first character counts
    EXPECT_EQ(ZavikBasicRuntime_ChrPos("Hello", "L", false), 3);
    EXPECT_EQ(ZavikBasicRuntime_ChrPos("Hello", "L", true), 0);
    EXPECT_EQ(ZavikBasicRuntime_ChrPos("Hello", "", false), 0);
    EXPECT_EQ(ZavikBasicRuntime_ChrPos("x\xC3\xA9y", "\xC3\x89", false), 2);  // É finds é
}

// Matches do not overlap and are taken from the left. "aaaa" with "aa" becomes "bb", not "ba" or
// "bbb". An empty search text leaves the text as it was.
TEST(RuntimeStrings, ReplaceReplacesEveryOccurrenceFromTheLeft) {
    EXPECT_EQ(S(ZavikBasicRuntime_Replace("a-b-c", "-", "+")), "a+b+c");
    EXPECT_EQ(S(ZavikBasicRuntime_Replace("aaaa", "aa", "b")), "bb");
    EXPECT_EQ(S(ZavikBasicRuntime_Replace("abc", "b", "")), "ac");
    EXPECT_EQ(S(ZavikBasicRuntime_Replace("abc", "", "x")), "abc");
    EXPECT_EQ(S(ZavikBasicRuntime_Replace("abc", "B", "x")), "abc");  // with letter case
    EXPECT_EQ(S(ZavikBasicRuntime_Replace("abc", "abc", "longer text")), "longer text");
    EXPECT_EQ(S(ZavikBasicRuntime_Replace(nullptr, "a", "b")), "");
}

// Case mapping covers letters beyond ASCII, but ß has no single capital and stays as it is. Trim
// removes spaces, tabs, CR and LF from both ends.
TEST(RuntimeStrings, UpperLowerAndTrim) {
    EXPECT_EQ(S(ZavikBasicRuntime_Upper("Hello, World 1")), "HELLO, WORLD 1");
    EXPECT_EQ(S(ZavikBasicRuntime_Lower("Hello, World 1")), "hello, world 1");
    EXPECT_EQ(S(ZavikBasicRuntime_Upper("stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9")), "STRA\xC3\x9F" "E \xC3\x89T\xC3\x89");
    EXPECT_EQ(S(ZavikBasicRuntime_Lower("\xD0\x9F\xD0\xA0\xD0\x98")), "\xD0\xBF\xD1\x80\xD0\xB8");  // Cyrillic
    EXPECT_EQ(S(ZavikBasicRuntime_Upper("a\xFF" "b")), "A\xFF" "B");  // stray bytes pass through
    EXPECT_EQ(S(ZavikBasicRuntime_Upper(nullptr)), "");
    EXPECT_EQ(S(ZavikBasicRuntime_Trim("  \t hi there \r\n")), "hi there");
    EXPECT_EQ(S(ZavikBasicRuntime_Trim("   ")), "");
    EXPECT_EQ(S(ZavikBasicRuntime_Trim("x")), "x");
    EXPECT_EQ(S(ZavikBasicRuntime_Trim(nullptr)), "");
}

// The fewest digits that still read back to the same double. 1e14 prints in full but 1e15 switches
// to an exponent, while the 16-digit 1234567890123456 stays plain. Exponents carry a sign and at
// least two digits, and -0 prints as "0".
TEST(RuntimeStrings, StrWritesTheShortestRoundTripText) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {-42.0, "-42"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1234567890123456"},
        {999999999999999.0, "999999999999999"},
        {123456789012345678.0, "1.2345678901234568E+17"},
        {-1.5e-7, "-1.5E-07"},
        {1e300, "1E+300"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    // The streamed value names the failing case.
    for (const auto& [value, text] : cases) EXPECT_EQ(S(ZavikBasicRuntime_Str(value)), text) << value;
}

// StrInteger formats the 64-bit value directly. A double would lose 2^53 + 1 and would print 1e15
// in exponent form.
TEST(RuntimeStrings, StrOfAnIntegerKeepsEveryDigit) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},
        {-7, "-7"},
        {1000000000000000LL, "1000000000000000"},  // a Double would print 1E+15
        {9007199254740993LL, "9007199254740993"},  // 2^53 + 1 has no double
        {LLONG_MAX, "9223372036854775807"},
        {LLONG_MIN, "-9223372036854775808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(S(ZavikBasicRuntime_StrInteger(value)), text) << value;
}

// Random bit patterns from a fixed seed repeat the same values on every run. Non-finite values are
// skipped, since NaN never equals itself. ASSERT stops at the first failing text.
TEST(RuntimeStrings, StrThenToDoubleGivesTheSameValue) {
    std::mt19937_64 generator(12345);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t raw = bits(generator);
        double value;
        std::memcpy(&value, &raw, sizeof value);
        if (!std::isfinite(value)) continue;
        const char* text = ZavikBasicRuntime_Str(value);
        ASSERT_EQ(ZavikBasicRuntime_ToDouble(text), value) << text;
    }
}

// Only the leading number counts, and the rest is ignored. ToInt cuts toward zero and holds values
// beyond the 64-bit range at its ends. "&hffffffffffffffff" sets all 64 bits and reads as -1.
TEST(RuntimeStrings, ToNumberReadsTheLeadingNumberLikeVal) {
    const std::tuple<const char*, double, long long> cases[] = {
        {"42", 42, 42},
        {"  -17  ", -17, -17},
        {"+8", 8, 8},
        {"3.75", 3.75, 3},
        {"-3.75", -3.75, -3},     // cut towards zero
        {".5", 0.5, 0},
        {"5.", 5, 5},
        {"1e3", 1000, 1000},
        {"2.5E-1", 0.25, 0},
        {"12abc", 12, 12},
        {"1e", 1, 1},             // an exponent without digits is not part of the number
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"&HFF", 255, 255},
        {"&hffffffffffffffff", -1, -1},
        {"0x10", 0, 0},           // C's hexadecimal is not a BASIC number
        {"9223372036854775807", 9223372036854775807.0, 9223372036854775807LL},
        {"99999999999999999999", 1e20, std::numeric_limits<long long>::max()},
        {"-1e300", -1e300, std::numeric_limits<long long>::min()},
    };
    // Each text is read three ways. ToFloat is compared with the double rounded to float, so
    // single-precision rounding matches.
    for (const auto& [text, number, integer] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ZavikBasicRuntime_ToDouble(text), number);
        EXPECT_EQ(ZavikBasicRuntime_ToFloat(text), float(number));
        EXPECT_EQ(ZavikBasicRuntime_ToInt(text), integer);
    }
    EXPECT_TRUE(std::isnan(ZavikBasicRuntime_ToDouble("NaN")));
    EXPECT_EQ(ZavikBasicRuntime_ToDouble("-Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ZavikBasicRuntime_ToInt("NaN"), 0);
    EXPECT_EQ(ZavikBasicRuntime_ToInt(nullptr), 0);
}

// "3 apples" is true because its leading number 3 is not zero. "truely" and "yes" are false, so
// "true" must be the whole trimmed word, in any case.
TEST(RuntimeStrings, ToBooleanAcceptsTrueAndNonZeroNumbers) {
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"True", true}, {" TRUE ", true}, {"1", true}, {"-2.5", true}, {"3 apples", true},
        {"false", false}, {"0", false}, {"0.0", false}, {"", false}, {"yes", false}, {"truely", false},
        {nullptr, false},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ZavikBasicRuntime_ToBoolean(text), value) << S(text);
}

// Null counts as the empty string in all three.
TEST(RuntimeStrings, ConcatEqualsAndCompareTreatNullAsEmpty) {
    EXPECT_EQ(S(ZavikBasicRuntime_Concat("ab", "cd")), "abcd");
    EXPECT_EQ(S(ZavikBasicRuntime_Concat(nullptr, "cd")), "cd");
    EXPECT_EQ(S(ZavikBasicRuntime_Concat("ab", nullptr)), "ab");
    EXPECT_EQ(S(ZavikBasicRuntime_Concat(nullptr, nullptr)), "");

    // The std::string copy gives a different pointer with the same bytes.
    EXPECT_TRUE(ZavikBasicRuntime_StringEquals("abc", std::string("abc").c_str()));  // contents, not pointers
    EXPECT_FALSE(ZavikBasicRuntime_StringEquals("abc", "ABC"));
    EXPECT_TRUE(ZavikBasicRuntime_StringEquals(nullptr, ""));

    // Ordinal order by code point: 'Z' (90) sorts before 'a' (97), "z" (U+007A) before é (U+00E9),
    // and a prefix before the longer text.
    EXPECT_LT(ZavikBasicRuntime_StringCompare("apple", "banana"), 0);
    EXPECT_GT(ZavikBasicRuntime_StringCompare("b", "a"), 0);
    EXPECT_EQ(ZavikBasicRuntime_StringCompare("same", "same"), 0);
    EXPECT_LT(ZavikBasicRuntime_StringCompare("Zebra", "apple"), 0);  // ordinal: capitals first
    EXPECT_LT(ZavikBasicRuntime_StringCompare("a", "ab"), 0);
    EXPECT_LT(ZavikBasicRuntime_StringCompare("z", "\xC3\xA9"), 0);   // by code point
    EXPECT_EQ(ZavikBasicRuntime_StringCompare(nullptr, ""), 0);
}

// Each call gets a const view of text and returns its result separately, so the buffer must stay
// byte for byte the same.
TEST(RuntimeStrings, ResultsNeverChangeTheArguments) {
    std::string text = "  Mixed Case  ";
    const std::string before = text;
    ZavikBasicRuntime_Upper(text.c_str());
    ZavikBasicRuntime_Trim(text.c_str());
    ZavikBasicRuntime_Replace(text.c_str(), "Mixed", "M");
    ZavikBasicRuntime_Mid(text.c_str(), 3, 4);
    EXPECT_EQ(text, before);
}

}  // namespace
