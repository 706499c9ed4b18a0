/*
 * Checks FormatDouble against a table of values and the exact text each must produce.
 */
#include "common/DoubleFormat.h"

#include <gtest/gtest.h>

namespace ZavikBasic {
namespace {

// 1e15 takes an exponent while 1234567890123456, just as large, prints plainly, so the switch
// depends on the digit count as well as the magnitude. The last literal cannot be held exactly and
// rounds to the neighbour ending in 992 before it is formatted.
TEST(DoubleFormat, UsesShortestDigitsAndTheExponentRule) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {10, "10"},
        {0.5, "0.5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {123456789012345678.0, "1.2345678901234568E+17"},
        {1234567890123456.0, "1234567890123456"},
        {12345678901234567.0, "12345678901234568"},
        {999999999999999.0, "999999999999999"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2.5, "-2.5"},
        {1.5e-10, "1.5E-10"},
        {1e100, "1E+100"},
        {0.001234, "0.001234"},
        {9007199254740993.0, "9007199254740992"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDouble(c.value).toStdString(), c.text) << c.text;
}

}  // namespace
}  // namespace ZavikBasic
