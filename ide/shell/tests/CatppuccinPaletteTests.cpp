/*
 * Checks the theme tables. Each flavour's brush colours must list exactly the application's brush
 * keys in their order, text must contrast with its background, and accents must come from the
 * flavour's palette. A few exact colours are pinned. It also checks that an out-of-range flavour
 * falls back to Mocha, that WithAlpha touches only alpha, and that flavour names and numbers parse
 * back.
 */
#include "ide/shell/CatppuccinPalette.h"
#include "ide/shell/App.h"
#include "ide/shell/ThemeBrushes.h"

#include <QSet>
#include <QStringList>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

// All five flavours in enum order; the checks below loop over each of them.
const CatppuccinThemeFlavor Flavors[] = {CatppuccinThemeFlavor::Classic, CatppuccinThemeFlavor::Latte,
                                         CatppuccinThemeFlavor::Frappe, CatppuccinThemeFlavor::Macchiato,
                                         CatppuccinThemeFlavor::Mocha};

// Returns the first entry with the key, or an invalid QColor when none has it. An invalid colour
// compares unequal to any valid palette colour.
QColor ColorOf(const std::vector<ThemeBrushColor>& table, const char* key) {
    for (const ThemeBrushColor& entry : table)
        if (entry.Key == QString::fromLatin1(key)) return entry.Color;
    return QColor();
}

// Applying a flavour recolours the application's brushes key by key: a flavour that missed
// a key would leave the previous flavour's colour behind.
TEST(ThemeBrushTableTest, EveryFlavourDefinesEveryKeyOnceInTheBrushOrder) {
    QStringList brushKeys;
    const ThemeBrushes brushes;
    for (const auto& [key, color] : brushes.Entries()) brushKeys << key;
    // Fixes the count at 36, and the set check proves no key repeats. Each flavour's key list must
    // then equal this list in this order.
    ASSERT_EQ(brushKeys.size(), 36);
    EXPECT_EQ(QSet<QString>(brushKeys.begin(), brushKeys.end()).size(), brushKeys.size());
    for (const CatppuccinThemeFlavor flavor : Flavors) {
        SCOPED_TRACE(ThemeFlavorName(flavor).toStdString());
        QStringList keys;
        for (const ThemeBrushColor& entry : ThemeBrushColors(flavor)) {
            keys << entry.Key;
            EXPECT_TRUE(entry.Color.isValid()) << entry.Key.toStdString();
        }
        EXPECT_EQ(keys, brushKeys);
    }
}

// Text is readable on its own background in every flavour: light text on dark flavours,
// dark text on the light one.
TEST(ThemeBrushTableTest, TextStandsOutFromItsBackground) {
    const std::pair<const char*, const char*> pairs[] = {
        {"WindowForegroundBrush", "WindowBackgroundBrush"},
        {"ControlForegroundBrush", "ControlBackgroundBrush"},
        {"EditorForegroundBrush", "EditorBackgroundBrush"},
        {"OutputForegroundBrush", "OutputBackgroundBrush"},
        {"CompletionSelectedForegroundBrush", "CompletionSelectedBackgroundBrush"},
        {"HelpHeadingForegroundBrush", "HelpHeadingBackgroundBrush"},
    };
    for (const CatppuccinThemeFlavor flavor : Flavors) {
        SCOPED_TRACE(ThemeFlavorName(flavor).toStdString());
        const std::vector<ThemeBrushColor> table = ThemeBrushColors(flavor);
        for (const auto& [foreground, background] : pairs) {
            // Lightness runs 0 to 255, and text must differ from its background by at least 60.
            // For example, text at 200 passes on a ground of 130 and fails on 150.
            const int text = ColorOf(table, foreground).lightness(), ground = ColorOf(table, background).lightness();
            EXPECT_GE(std::abs(text - ground), 60) << foreground;
        }
        // The editor pair decides whether a flavour has dark text, and that must agree with
        // IsLightFlavor for every flavour.
        const bool darkText =
            ColorOf(table, "EditorForegroundBrush").lightness() < ColorOf(table, "EditorBackgroundBrush").lightness();
        EXPECT_EQ(darkText, IsLightFlavor(flavor));
    }
}

// The accents of the toolbar and the diagnostics are the flavour's own colours.
TEST(ThemeBrushTableTest, AccentsComeFromTheFlavoursPalette) {
    for (const CatppuccinThemeFlavor flavor : Flavors) {
        if (flavor == CatppuccinThemeFlavor::Classic) continue;  // its own colours
        SCOPED_TRACE(ThemeFlavorName(flavor).toStdString());
        const CatppuccinPalette palette = GetPalette(flavor);
        const std::vector<ThemeBrushColor> table = ThemeBrushColors(flavor);
        EXPECT_EQ(ColorOf(table, "RunAccentBrush"), palette.Green);
        EXPECT_EQ(ColorOf(table, "StopAccentBrush"), palette.Red);
        EXPECT_EQ(ColorOf(table, "CheckAccentBrush"), palette.Mauve);
        EXPECT_EQ(ColorOf(table, "ErrorBrush"), palette.Red);
        EXPECT_EQ(ColorOf(table, "EditorBackgroundBrush"), palette.Base);
    }
}

TEST(ThemeBrushTableTest, FlavourExceptionsHoldTheirColours) {
    // Gives the key's colour as #AARRGGBB text, so alpha is compared as well as red, green and
    // blue. Returns an empty string when the key is missing.
    const auto color = [](CatppuccinThemeFlavor flavor, const char* key) {
        for (const ThemeBrushColor& entry : ThemeBrushColors(flavor)) {
            if (entry.Key == QString::fromLatin1(key)) return entry.Color.name(QColor::HexArgb);
        }
        return QString();
    };
    using F = CatppuccinThemeFlavor;
    // Exact values for entries outside the general rules. In this format the first two hex digits
    // are alpha, so translucent entries are pinned too.
    EXPECT_EQ(color(F::Latte, "ScopeGuideBrush"), QStringLiteral("#90acb0be"));
    EXPECT_EQ(color(F::Latte, "SelectionBackgroundBrush"), QStringLiteral("#301e66f5"));
    EXPECT_EQ(color(F::Latte, "TabSelectedBackgroundBrush"), QStringLiteral("#ffeff1f5"));
    EXPECT_EQ(color(F::Latte, "CompletionSelectedForegroundBrush"), QStringLiteral("#ffeff1f5"));
    EXPECT_EQ(color(F::Classic, "EditorBackgroundBrush"), QStringLiteral("#ff2a4468"));
    EXPECT_EQ(color(F::Classic, "LineNumberForegroundBrush"), QStringLiteral("#fffffffe"));
    EXPECT_EQ(color(F::Classic, "ScopeGuideBrush"), QStringLiteral("#78dbe9ff"));
    EXPECT_EQ(color(F::Classic, "SelectionBackgroundBrush"), QStringLiteral("#408eb8e8"));
    EXPECT_EQ(color(F::Classic, "HelpHeadingBackgroundBrush"), QStringLiteral("#ff233955"));
    EXPECT_EQ(color(F::Mocha, "EditorBackgroundBrush"), QStringLiteral("#ff1e1e2e"));
    EXPECT_EQ(color(F::Mocha, "ScopeGuideBrush"), QStringLiteral("#78585b70"));
}

TEST(ThemePaletteTest, AValueOutsideTheFlavoursGetsMocha) {
    // 7 lies past the five flavours numbered 0 to 4, and the lookup falls back to the Mocha
    // palette for it.
    EXPECT_EQ(App::GetPalette(static_cast<CatppuccinThemeFlavor>(7)), App::GetPalette(CatppuccinThemeFlavor::Mocha));
    EXPECT_EQ(App::GetPalette(CatppuccinThemeFlavor::Latte).Blue, QColor(QStringLiteral("#1e66f5")));
    EXPECT_EQ(App::GetPalette(CatppuccinThemeFlavor::Mocha).Crust, QColor(QStringLiteral("#11111b")));
    EXPECT_TRUE(IsLightFlavor(CatppuccinThemeFlavor::Latte));
    EXPECT_FALSE(IsLightFlavor(CatppuccinThemeFlavor::Classic));
}

TEST(ThemePaletteTest, WithAlphaKeepsTheColour) {
    // WithAlpha replaces only alpha, whatever alpha the colour had. An alpha of 255 equals a
    // colour built without one.
    EXPECT_EQ(App::WithAlpha(QColor(0x12, 0x34, 0x56), 7), QColor(0x12, 0x34, 0x56, 7));
    EXPECT_EQ(App::WithAlpha(QColor(0x12, 0x34, 0x56, 9), 255), QColor(0x12, 0x34, 0x56));
}

TEST(ThemeFlavorTest, NamesParseBackAndOthersDoNot) {
    // Each of the values 0 to 4 must parse back from its name, its lowercase name and its number.
    for (int value = 0; value <= 4; ++value) {
        const auto flavor = static_cast<CatppuccinThemeFlavor>(value);
        EXPECT_EQ(TryParseThemeFlavor(ThemeFlavorName(flavor)), flavor);
        EXPECT_EQ(TryParseThemeFlavor(ThemeFlavorName(flavor).toLower()), flavor);
        EXPECT_EQ(TryParseThemeFlavor(QString::number(value)), flavor);
    }
    // An empty string, an unknown name, a number outside 0 to 4, an accented spelling and a name
    // with extra characters all give nullopt.
    for (const char* text : {"", "Pink", "5", "-1", "Frappé", "Mocha2"}) {
        EXPECT_EQ(TryParseThemeFlavor(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

}  // namespace
