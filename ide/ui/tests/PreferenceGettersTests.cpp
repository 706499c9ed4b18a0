/*
 * Checks the free getters that turn a UserPreferences record, or none, into the values the editor
 * uses, falling back to defaults for missing or out-of-range entries. Through the shared test
 * application it then checks that UpdatePreferences puts a new record in force, passes the
 * toolchain path on to the native builder and saves it. The App fixture's tests rely on UiTest
 * giving each test its own data folder, so saves and failed saves stay inside it.
 */
#include "ide/shell/App.h"
#include "ide/shell/CredentialStore.h"
#include "ide/shell/UserPreferencesStore.h"
#include "ide/shell/ConfiguredSettings.h"
#include "UiTestSupport.h"
#include "compiler/codegen/NativeExecutableBuilder.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;
using ZavikBasic::Compiler::NativeExecutableBuilder;

namespace {

// Starts from a default-constructed record and applies one change, so each case differs from the
// defaults only in the fields it sets.
UserPreferences With(std::function<void(UserPreferences&)> change) {
    UserPreferences p;
    change(p);
    return p;
}

TEST(PreferenceGettersTest, FontSizeIsUsedOnlyFrom6To72) {
    // Sizes below 6, above 72, absent or not finite all give 14; the bounds 6 and 72 themselves
    // and fractional sizes such as 13.5 pass through unchanged.
    const std::pair<std::optional<double>, double> cases[] = {
        {5.99, 14},         {6, 6},          {72, 72},    {72.5, 14}, {std::nullopt, 14},
        {std::nan(""), 14}, {-INFINITY, 14}, {13.5, 13.5}};
    for (const auto& [size, expected] : cases) {
        const UserPreferences p = With([&](UserPreferences& q) { q.EditorFontSize = size; });
        // The streamed value names the failing case; an absent size shows as -1.
        EXPECT_EQ(ConfiguredEditorFontSize(&p), expected) << (size ? *size : -1);
    }
    EXPECT_EQ(ConfiguredEditorFontSize(nullptr), 14);
}

TEST(PreferenceGettersTest, BlankFontFamilyMeansMenlo) {
    // Only an absent, empty or all-space family falls back to Menlo; a set family is returned
    // untrimmed, leading space included.
    const std::pair<std::optional<QString>, const char*> cases[] = {{std::nullopt, "Menlo"},
                                                                    {QStringLiteral(""), "Menlo"},
                                                                    {QStringLiteral("   "), "Menlo"},
                                                                    {QStringLiteral(" Monaco"), " Monaco"}};
    for (const auto& [family, expected] : cases) {
        const UserPreferences p = With([&](UserPreferences& q) { q.EditorFontFamily = family; });
        EXPECT_EQ(ConfiguredEditorFontFamily(&p), QString::fromLatin1(expected));
    }
    EXPECT_EQ(ConfiguredEditorFontFamily(nullptr), QStringLiteral("Menlo"));
}

TEST(PreferenceGettersTest, IndentSizeAndUnit) {
    struct Case {
        int size;
        bool tabs;
        int expectedSize;
        const char* expectedUnit;
    };
    // Sizes outside 1 to 16 give 4. The unit is that many spaces, or a single tab when UseTabs is
    // set, whatever the size; the size is still clamped, so 40 with tabs reports 4.
    const Case cases[] = {{0, false, 4, "    "},  {-3, false, 4, "    "}, {17, false, 4, "    "},
                          {40, false, 4, "    "}, {1, false, 1, " "},     {16, false, 16, "                "},
                          {2, false, 2, "  "},    {2, true, 2, "\t"},     {40, true, 4, "\t"}};
    for (const Case& c : cases) {
        const UserPreferences p = With([&](UserPreferences& q) {
            q.IndentSize = c.size;
            q.UseTabs = c.tabs;
        });
        EXPECT_EQ(ConfiguredIndentSize(&p), c.expectedSize) << c.size;
        EXPECT_EQ(ConfiguredIndentUnit(&p), QString::fromLatin1(c.expectedUnit)) << c.size << c.tabs;
    }
    EXPECT_EQ(ConfiguredIndentUnit(nullptr), QStringLiteral("    "));
}

// With an application: the getters read the preferences in force at each call.
class AppPreferencesTest : public ZavikBasic::Ide::Testing::UiTest {
protected:
    static App& TheApp() { return ZavikBasic::Ide::Testing::TestApp(); }
};

TEST_F(AppPreferencesTest, UpdatePreferencesInstallsAppliesAndSaves) {
    App& app = TheApp();
    app.UpdatePreferences(With([](UserPreferences& p) {
        p.IndentSize = 3;
        p.ShowScopeGuides = false;
        p.ToolchainPath = QStringLiteral(" /opt/tc ");
    }));
    // IndentSize 3 gives a three-space unit; ShowLineNumbers was left at its default and reads as
    // on.
    EXPECT_EQ(GetConfiguredIndentUnit(), QStringLiteral("   "));
    EXPECT_FALSE(GetConfiguredShowScopeGuides());
    EXPECT_TRUE(GetConfiguredShowLineNumbers());
    EXPECT_EQ(NativeExecutableBuilder::ToolchainRootOverride(), QStringLiteral(" /opt/tc "));  // untrimmed
    // The saved file reads back equal to the record now in force.
    EXPECT_EQ(UserPreferencesStore::Load(), app.Preferences());

    // A blank path, empty or all spaces, clears the override. These records are otherwise default,
    // so afterwards the indent unit is back to four spaces.
    for (const char* blank : {"", "   "}) {
        app.UpdatePreferences(With([&](UserPreferences& p) { p.ToolchainPath = QString::fromLatin1(blank); }));
        EXPECT_TRUE(NativeExecutableBuilder::ToolchainRootOverride().isEmpty());
    }
    EXPECT_EQ(GetConfiguredIndentUnit(), QStringLiteral("    "));
}

TEST_F(AppPreferencesTest, AFailedSaveLeavesTheNewRecordInForce) {
    App& app = TheApp();
    // A plain file where the ZavikBasic data folder would go makes the save throw.
    QFile blocker(m_data.filePath(QStringLiteral("ZavikBasic")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder belongs
    blocker.close();
    const UserPreferences changed = With([](UserPreferences& p) { p.UseTabs = true; });
    EXPECT_ANY_THROW(app.UpdatePreferences(changed));
    // The new record is installed before the save fails, so it stays in force.
    EXPECT_EQ(app.Preferences(), changed);
    EXPECT_TRUE(GetConfiguredUseTabs());
}

}  // namespace
