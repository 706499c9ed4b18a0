/*
 * Checks that UserPreferences equality compares every value strictly, and that its text forms
 * never reveal the cached token. An empty string differs from an unset value, and letter case
 * counts. A font size of NaN equals NaN, and 14 equals 14.0. WithAccount gives each test the same
 * token and login to work from.
 */
#include "ide/shell/UserPreferences.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace ZavikBasic::Ide;

namespace {

UserPreferences WithAccount() {
    UserPreferences p;
    p.AssistantCachedToken = QStringLiteral("gho_top-secret");
    p.AssistantCachedLogin = QStringLiteral("octocat");
    return p;
}

TEST(UserPreferencesTest, EqualityComparesEveryValue) {
    // Two separately built copies must compare equal, so equality compares values and not
    // identity.
    EXPECT_EQ(WithAccount(), WithAccount());

    UserPreferences otherLogin = WithAccount();
    otherLogin.AssistantCachedLogin = QStringLiteral("Octocat");  // case counts
    EXPECT_NE(otherLogin, WithAccount());

    UserPreferences emptyPath;
    emptyPath.ToolchainPath = QStringLiteral("");
    EXPECT_NE(emptyPath, UserPreferences());  // "" is not null

    UserPreferences classic;
    classic.ThemeFlavor = CatppuccinThemeFlavor::Classic;
    EXPECT_NE(classic, UserPreferences());  // Classic is not "none"
}

TEST(UserPreferencesTest, FontSizesCompareAsNumbersWithNaNEqualToItself) {
    UserPreferences a, b;
    a.EditorFontSize = std::nan("");
    b.EditorFontSize = std::nan("");
    // Unlike the built-in == on doubles, where NaN never equals NaN.
    EXPECT_EQ(a, b);
    b.EditorFontSize = 14;
    EXPECT_NE(a, b);
    a.EditorFontSize = 14.0;
    EXPECT_EQ(a, b);
    a.EditorFontSize = std::nullopt;
    b.EditorFontSize = 0;
    EXPECT_NE(a, b);  // absent equals only absent
}

TEST(UserPreferencesTest, NoTextFormShowsTheToken) {
    const UserPreferences p = WithAccount();
    std::ostringstream stream;
    stream << p;
    // The three routes to text are ToString, operator<< and GoogleTest's printer. Each must hide
    // the token but still show the login.
    for (const QString& text :
         {p.ToString(), QString::fromStdString(stream.str()), QString::fromStdString(::testing::PrintToString(p))}) {
        EXPECT_FALSE(text.contains(QStringLiteral("gho_top-secret"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("octocat")));
    }
}

}  // namespace
