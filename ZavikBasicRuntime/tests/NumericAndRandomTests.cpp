/*
 * Checks the runtime's numeric and random helpers with table-driven cases. Rounding and Integer
 * conversion saturate at the long long limits and map NaN to 0. Integer division truncates toward
 * zero, and Slerp interpolates angles along the shorter arc. The random functions keep to their
 * bounds and repeat for one seed. Each random test calls ZavikBasicRuntime_SeedRnd first, so its
 * sequence is fixed by its own seed and not by whatever ran before.
 */
#include "RuntimeTestSupport.h"

#include <cmath>
#include <limits>
#include <set>

using namespace ZavikBasicRuntimeTests;

namespace {

TEST(RuntimeNumeric, FloorCeilRoundGiveIntegers) {
    // Each row gives the expected floor, ceiling and rounding of one Double. Out-of-range values
    // saturate: 1e300 gives the long long maximum for all three, and NaN gives 0.
    struct Case { double value; long long floor, ceil, round; };
    const Case cases[] = {
        {2.5, 2, 3, 3},
        {-2.5, -3, -2, -3},   // halves go away from zero
        {2.4999, 2, 3, 2},
        {-0.5, -1, 0, -1},
        {7.0, 7, 7, 7},
        {1e300, std::numeric_limits<long long>::max(), std::numeric_limits<long long>::max(), std::numeric_limits<long long>::max()},
        {-1e300, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::min(), std::numeric_limits<long long>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE prints the input value beside any failing EXPECT, since every row shares
        // the same three assertions.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZavikBasicRuntime_Floor(c.value), c.floor);
        EXPECT_EQ(ZavikBasicRuntime_Ceil(c.value), c.ceil);
        EXPECT_EQ(ZavikBasicRuntime_Round(c.value), c.round);
    }
}

// The header's inline conversion and division take the fast path up to the edges of the
// Integer range; the edges themselves go out of line.
TEST(RuntimeNumeric, IntegerConversionAndDivisionAtTheRangeEdges) {
    constexpr long long max = std::numeric_limits<long long>::max();
    constexpr long long min = std::numeric_limits<long long>::min();
    // ToInteger truncates and clamps. 2^63 is one past the long long maximum, so it clamps to that
    // maximum, while -2^63 is exactly representable and maps to the minimum unchanged.
    struct Conversion { double value; long long expected; };
    const Conversion conversions[] = {
        {-2.9, -2},  // toward zero
        {2.9, 2},
        {9223372036854774784.0, 9223372036854774784LL},  // the largest Double below 2^63
        {9223372036854775808.0, max},                    // 2^63
        {-9223372036854775808.0, min},                   // -2^63 exactly
        {-1e300, min},
        {std::numeric_limits<double>::infinity(), max},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : conversions) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZavikBasicRuntime_ToInteger(c.value), c.expected);
    }
    struct Division { long long left, right, quotient, remainder; };
    // Quotients truncate toward zero and the remainder takes the sign of the left operand: -7 / 2
    // is -3 remainder -1, and 7 / -2 is -3 remainder 1. min + 1 divided by -1 gives max, the
    // largest negation that fits.
    const Division divisions[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {min, 1, min, 0}, {min + 1, -1, max, 0}, {max, -1, -max, 0},
    };
    for (const auto& d : divisions) {
        SCOPED_TRACE(testing::Message() << d.left << " / " << d.right);
        // The trailing file, line and column are the source position a runtime error would report;
        // none of these rows triggers one.
        EXPECT_EQ(ZavikBasicRuntime_DivideInteger(d.left, d.right, "t.zb", 1, 1), d.quotient);
        EXPECT_EQ(ZavikBasicRuntime_ModInteger(d.left, d.right, "t.zb", 1, 1), d.remainder);
    }
}

TEST(RuntimeNumeric, MinMaxLerpSqrtPow) {
    EXPECT_EQ(ZavikBasicRuntime_Min(3, -2), -2);
    EXPECT_EQ(ZavikBasicRuntime_Max(3, -2), 3);
    // 10 + (20 - 10) * 0.25 = 12.5.
    EXPECT_EQ(ZavikBasicRuntime_Lerp(10, 20, 0.25), 12.5);
    EXPECT_EQ(ZavikBasicRuntime_Lerp(10, 20, 1.5), 25);  // no clamping
    EXPECT_EQ(ZavikBasicRuntime_Sqrt(16), 4);
    EXPECT_TRUE(std::isnan(ZavikBasicRuntime_Sqrt(-1)));
    EXPECT_EQ(ZavikBasicRuntime_Pow(2, 10), 1024);
    EXPECT_EQ(ZavikBasicRuntime_Pow(9, 0.5), 3);
}

TEST(RuntimeNumeric, SlerpTurnsTheShortWayRound) {
    // EXPECT_DOUBLE_EQ allows a few units of rounding in the last place, since the angle
    // arithmetic is floating point.
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_Slerp(0, 90, 0.5), 45);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_Slerp(350, 10, 0.5), 360);   // through 0, not back through 180
    // From 10 to 350 the short way is -20 degrees, so halfway is 10 - 10 = 0. Results are not
    // wrapped into a fixed range, as the 360 above shows.
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_Slerp(10, 350, 0.5), 0);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_Slerp(0, 720 + 90, 1), 90);  // whole turns do not count
    // t = 0 returns the start angle unchanged.
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_Slerp(30, 60, 0), 30);
}

TEST(RuntimeRandom, RandIncludesBothBoundsAndNothingElse) {
    ZavikBasicRuntime_SeedRnd(1);
    std::set<long long> seen;
    // With seed 1 and 2000 draws, every value from 1 to 3 is expected at least once, so both
    // inclusive bounds are reached.
    for (int i = 0; i < 2000; ++i) {
        long long value = ZavikBasicRuntime_Rand(1, 3);
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 3);
        seen.insert(value);
    }
    EXPECT_EQ(seen, (std::set<long long>{1, 2, 3}));

    seen.clear();
    for (int i = 0; i < 2000; ++i) seen.insert(ZavikBasicRuntime_Rand(5, -1));  // bounds in either order
    EXPECT_EQ(*seen.begin(), -1);
    EXPECT_EQ(*seen.rbegin(), 5);
    // The reversed bounds 5 and -1 span the seven values -1 through 5.
    EXPECT_EQ(seen.size(), 7u);

    EXPECT_EQ(ZavikBasicRuntime_Rand(4, 4), 4);
    const long long lowest = std::numeric_limits<long long>::min(), highest = std::numeric_limits<long long>::max();
    for (int i = 0; i < 100; ++i) {
        // Bounds at the top of the long long range must still give only the two inclusive values.
        long long value = ZavikBasicRuntime_Rand(highest - 1, highest);
        ASSERT_TRUE(value == highest - 1 || value == highest);
        ZavikBasicRuntime_Rand(lowest, highest);  // the whole range must not hang or fail
    }
}

TEST(RuntimeRandom, RndStaysBelowItsUpperBound) {
    ZavikBasicRuntime_SeedRnd(2);
    for (int i = 0; i < 5000; ++i) {
        // Rnd is half-open: the lower bound can occur but the upper never does, for the unit
        // interval and for a shifted one. RndFloat and RndDouble likewise stay in [0, 1).
        double unit = ZavikBasicRuntime_Rnd(0, 1);
        ASSERT_GE(unit, 0);
        ASSERT_LT(unit, 1);
        double ranged = ZavikBasicRuntime_Rnd(-2, 3);
        ASSERT_GE(ranged, -2);
        ASSERT_LT(ranged, 3);
        float single = ZavikBasicRuntime_RndFloat();
        ASSERT_GE(single, 0.0f);
        ASSERT_LT(single, 1.0f);
        double dbl = ZavikBasicRuntime_RndDouble();
        ASSERT_GE(dbl, 0.0);
        ASSERT_LT(dbl, 1.0);
    }
    // Equal bounds return that bound.
    EXPECT_EQ(ZavikBasicRuntime_Rnd(7, 7), 7);
    // A tiny interval where rounding would land on the upper bound.
    const double low = 1.0, high = std::nextafter(1.0, 2.0);
    // high is the next Double above 1.0, so 1.0 is the only value in [low, high).
    for (int i = 0; i < 100; ++i) ASSERT_EQ(ZavikBasicRuntime_Rnd(low, high), low);
}

TEST(RuntimeRandom, OneSeedGivesOneSequence) {
    ZavikBasicRuntime_SeedRnd(424242);
    // RndSeed reports the seed last passed to SeedRnd.
    EXPECT_EQ(ZavikBasicRuntime_RndSeed(), 424242);
    std::vector<long long> first;
    for (int i = 0; i < 20; ++i) first.push_back(ZavikBasicRuntime_Rand(1, 1000000));
    ZavikBasicRuntime_SeedRnd(424242);
    std::vector<long long> second;
    for (int i = 0; i < 20; ++i) second.push_back(ZavikBasicRuntime_Rand(1, 1000000));
    // Reseeding with the same value restarts the identical sequence of 20 draws.
    EXPECT_EQ(first, second);
    ZavikBasicRuntime_SeedRnd(424243);
    std::vector<long long> other;
    for (int i = 0; i < 20; ++i) other.push_back(ZavikBasicRuntime_Rand(1, 1000000));
    // A neighbouring seed must give a different sequence.
    EXPECT_NE(first, other);
}

}  // namespace
