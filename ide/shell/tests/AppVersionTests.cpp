/*
 * Checks how a declared version becomes the shown text. Trailing zero parts are cut, and an empty
 * or absent version gives 0.0.0. The running text is the build's project version formatted the
 * same way.
 */
#include "ide/shell/AppVersion.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

TEST(AppVersionTest, ShowsTheVersionUpToItsLastNonZeroPart) {
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {QStringLiteral("1.2.0.0"), "1.2"},
        {QStringLiteral("1.0.0.0"), "1"},
        {QStringLiteral("0.0.0.0"), "0"},
        {QStringLiteral("2.0.1.0"), "2.0.1"},
        {QStringLiteral("1.2.3.4"), "1.2.3.4"},
        {QStringLiteral("0.1.0"), "0.1"},
        {QStringLiteral("3"), "3"},
        {QString(), "0.0.0"},
        {std::nullopt, "0.0.0"},
    };
    for (const auto& [declared, expected] : cases) {
        EXPECT_EQ(FormatAppVersionText(declared), QString::fromLatin1(expected)) << expected;
    }
}

TEST(AppVersionTest, TheRunningVersionIsTheBuildsProjectVersion) {
    EXPECT_EQ(GetAppVersionText(), FormatAppVersionText(QStringLiteral(ZB_PROJECT_VERSION)));
    // Since only an empty or absent version formats to 0.0.0, this shows the build declared a
    // project version.
    EXPECT_NE(GetAppVersionText(), QStringLiteral("0.0.0"));
}

}  // namespace
