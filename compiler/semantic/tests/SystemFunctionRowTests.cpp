/*
 * Tests ParseSystemFunctionRow, which turns a row's result text and its " or "-separated parameter
 * lists into a SystemFunctionRow holding the result type, an optional record name, one parameter
 * vector per overload and one optional default per parameter of the longest list. The first test
 * reads well-formed rows; the second feeds rows that each break one rule and checks the exact
 * message thrown.
 */
#include "compiler/semantic/SystemFunctionRow.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;

namespace {

using T = eSemanticType;

// Every row is parsed under the name Sample, which therefore appears in each expected error
// message.
SystemFunctionRow Parse(const char* result, const char* parameterLists) {
    return ParseSystemFunctionRow(QStringLiteral("Sample"), QString::fromLatin1(result),
                                  QString::fromLatin1(parameterLists));
}

// Defaults line up by position with the longest list, so c, which has none, leaves an empty slot
// at index 2.
TEST(SystemFunctionRow, ReadsOverloadsArraysRecordsAndTheKindOfEachDefault) {
    const SystemFunctionRow row =
        Parse("UserDefined TiledMap",
              "(b Double) or (a Integer = 255, b Double = 1.0, c Integer (array of rank 2), d Boolean = False)");
    EXPECT_EQ(row.ResultType, T::UserDefined);
    EXPECT_EQ(row.ResultUserDefinedTypeName, QStringLiteral("TiledMap"));
    ASSERT_EQ(row.Overloads.size(), 2u);
    EXPECT_EQ(row.Overloads[0], (std::vector<SystemFunctionParameter>{{QStringLiteral("b"), T::Double, 0}}));
    ASSERT_EQ(row.Overloads[1].size(), 4u);
    EXPECT_EQ(row.Overloads[1][2], (SystemFunctionParameter{QStringLiteral("c"), T::Integer, 2}));
    // The literal's own kind, not the parameter's type: a default of 255 for a Double is an Integer.
    ASSERT_EQ(row.Defaults.size(), 4u);
    EXPECT_EQ(row.Defaults[0], LiteralValue(qint64(255)));
    EXPECT_EQ(row.Defaults[1], LiteralValue(1.0));
    EXPECT_FALSE(row.Defaults[2].has_value());
    EXPECT_EQ(row.Defaults[3], LiteralValue(false));

    // The smallest row: a Void result, no record name and a single empty overload.
    const SystemFunctionRow none = Parse("Void", "()");
    EXPECT_EQ(none.ResultType, T::Void);
    EXPECT_FALSE(none.ResultUserDefinedTypeName);
    ASSERT_EQ(none.Overloads.size(), 1u);
    EXPECT_TRUE(none.Overloads[0].empty());
}

// Each case breaks one rule: a known result type, with a record name only after UserDefined;
// parentheses round every list; a known, non-Void parameter type; exactly ", " between parameters;
// literal defaults, and only in the longest list; strictly ascending counts; and each shorter list
// being the leading part of the longest, with the same names, types and order.
TEST(SystemFunctionRow, RefusesRowsNotOfTheListsForm) {
    const struct {
        const char* result;
        const char* lists;
        const char* detail;
    } cases[] = {
        {"Number", "()", "unknown result type 'Number'"},
        {"Integer TiledMap", "()", "result 'Integer TiledMap'"},
        {"Void", "", "parameter list '' is not in parentheses"},
        {"Void", "(x Integer", "parameter list '(x Integer' is not in parentheses"},
        {"Void", "(x Integr)", "unknown parameter type in 'x Integr'"},
        {"Void", "(x Void)", "unknown parameter type in 'x Void'"},
        {"Void", "(x Integer,y Integer)", "parameter 'x Integer,y Integer'"},
        {"Void", "(x Integer = one)", "default is not a literal in 'x Integer = one'"},
        {"Void", "(x Integer = 1) or (x Integer, y Integer)", "a default outside the longest parameter list"},
        {"Void", "(x Integer, y Integer) or (x Integer)", "parameter counts do not ascend"},
        {"Void", "(x Integer) or (y Integer)", "parameter counts do not ascend"},
        {"Void", "(z Integer) or (x Integer, y Integer)", "a shorter parameter list is not part of the longest"},
        {"Void", "(y Integer, x Integer) or (x Integer, y Integer, z Integer)",
         "a shorter parameter list is not part of the longest"},
        {"Void", "(x Double) or (x Integer, y Integer)", "a shorter parameter list is not part of the longest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lists);
        try {
            Parse(c.result, c.lists);
            // Reached only when the row was accepted, which no case here may be.
            ADD_FAILURE() << "accepted";
        } catch (const InvalidOperationException& e) {
            // The message is the fixed prefix naming the row, followed by the case's detail.
            EXPECT_EQ(e.Message().toStdString(), std::string("Malformed system function row 'Sample': ") + c.detail);
        }
    }
}

}  // namespace
