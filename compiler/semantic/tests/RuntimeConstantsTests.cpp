/*
 * Checks three lookups against fixed expectations: the set of runtime constant names, the type
 * implied by an identifier's last character, and case-insensitive parsing of scalar type names.
 * The constant set is both counted and queried, so adding or dropping a name breaks the totals
 * here.
 */
#include "compiler/semantic/IdentifierTypeFacts.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SemanticType.h"

#include <gtest/gtest.h>

#include <set>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;

namespace {

// The loop count and the count of distinct uppercased names must both equal size(), so a duplicate
// entry, or two names that differ only in case, would leave one of them short of 132.
TEST(RuntimeConstantsTest, Holds132DistinctNames) {
    const auto& names = RuntimeConstants::Names();
    EXPECT_EQ(names.size(), 132u);
    std::set<QString> upper;
    std::size_t enumerated = 0;
    for (const QString& name : names) {
        upper.insert(name.toUpper());
        ++enumerated;
        EXPECT_EQ(name, name.toUpper());
        EXPECT_TRUE(names.Contains(name));
    }
    EXPECT_EQ(enumerated, 132u);
    EXPECT_EQ(upper.size(), 132u);
}

// The groups add up to 132 (107 + 15 + 6 + 2 + 2), so every name must carry one of these five
// prefixes.
TEST(RuntimeConstantsTest, CountsPerHeaderGroup) {
    int keys = 0, joyButtons = 0, joyAxes = 0, blend = 0, scale = 0;
    for (const QString& name : RuntimeConstants::Names()) {
        if (name.startsWith(QStringLiteral("KEY_")))
            ++keys;
        else if (name.startsWith(QStringLiteral("JOY_BUTTON_")))
            ++joyButtons;
        else if (name.startsWith(QStringLiteral("JOY_AXIS_")))
            ++joyAxes;
        else if (name.startsWith(QStringLiteral("BLEND_")))
            ++blend;
        else if (name.startsWith(QStringLiteral("SCALE_")))
            ++scale;
    }
    EXPECT_EQ(keys, 107);
    EXPECT_EQ(joyButtons, 15);
    EXPECT_EQ(joyAxes, 6);
    EXPECT_EQ(blend, 2);
    EXPECT_EQ(scale, 2);
}

// Contains ignores case but not padding, and it matches whole names only: key_escape, KEY_F13 and
// KEY_NUMPAD_10 fail even though members share their start.
TEST(RuntimeConstantsTest, Membership) {
    const auto& names = RuntimeConstants::Names();
    for (const char* name : {"KEY_ESC", "key_esc", "Key_Esc", "KEY_A", "key_a", "KEY_Z", "KEY_0", "KEY_9",
                             "KEY_NUMPAD_0", "KEY_NUMPAD_9", "KEY_F1", "KEY_F12", "KEY_APOSTROPHE", "BLEND_ALPHA",
                             "SCALE_NEAREST", "JOY_BUTTON_DPAD_RIGHT", "JOY_AXIS_RIGHT_TRIGGER"})
        EXPECT_TRUE(names.Contains(QString::fromLatin1(name))) << name;
    for (const char* name : {"key_escape", "KEY_F13", "KEY_F0", " KEY_ESC", "KEY_ESC ", "",
                             "ZAVIK_BASIC_DEBUG_VALUE_BOOLEAN", "ZAVIK_BASIC_DEBUG_VALUE_OBJECT", "KEY_NUMPAD_10"})
        EXPECT_FALSE(names.Contains(QString::fromLatin1(name))) << name;
}

// Only the last character counts: x%$ is String, a$b gives Unknown, and empty, blank or null names
// also give Unknown.
TEST(IdentifierTypeFactsTest, SuffixGivesType) {
    const std::pair<const char*, eSemanticType> cases[] = {
        {"Score%", eSemanticType::Integer},   {"Name$", eSemanticType::String},  {"Speed!", eSemanticType::Float},
        {"Distance#", eSemanticType::Double}, {"Count", eSemanticType::Unknown}, {"$", eSemanticType::String},
        {"", eSemanticType::Unknown},         {"   ", eSemanticType::Unknown},   {"a$b", eSemanticType::Unknown},
        {"x%$", eSemanticType::String},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(IdentifierTypeFacts::GetTypeFromIdentifierSuffix(QString::fromLatin1(name)), type) << name;
    EXPECT_EQ(IdentifierTypeFacts::GetTypeFromIdentifierSuffix(QString()), eSemanticType::Unknown);
}

// Only full names match, so Int and Point give Unknown; SemanticTypeName also covers kinds that
// are not scalars.
TEST(SemanticTypeTest, ToSemanticTypeIgnoresCaseForScalarNames) {
    using SemanticTypeExtensions::ToSemanticType;
    EXPECT_EQ(ToSemanticType(u"integer"), eSemanticType::Integer);
    EXPECT_EQ(ToSemanticType(u"STRING"), eSemanticType::String);
    EXPECT_EQ(ToSemanticType(u"Boolean"), eSemanticType::Boolean);
    EXPECT_EQ(ToSemanticType(u"dOUBLE"), eSemanticType::Double);
    EXPECT_EQ(ToSemanticType(u"Float"), eSemanticType::Float);
    EXPECT_EQ(ToSemanticType(u"Point"), eSemanticType::Unknown);
    EXPECT_EQ(ToSemanticType(u"Int"), eSemanticType::Unknown);
    EXPECT_EQ(SemanticTypeName(eSemanticType::UserDefined), QStringLiteral("UserDefined"));
    EXPECT_EQ(SemanticTypeName(eSemanticType::Void), QStringLiteral("Void"));
}

}  // namespace
