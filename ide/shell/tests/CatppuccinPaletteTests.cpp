#include "ide/shell/CatppuccinPalette.h"
#include "ide/shell/App.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace ZavikBasic::Ide;

namespace {

// The theme brush keys in their order, and each flavour's colour per key as #AARRGGBB.
const char* const Keys[36] = {"WindowBackgroundBrush",
                              "WindowForegroundBrush",
                              "ButtonFaceBrush",
                              "ButtonShadowBrush",
                              "ControlBackgroundBrush",
                              "ControlForegroundBrush",
                              "TabHoverBackgroundBrush",
                              "TabActiveBackgroundBrush",
                              "TabSelectedBackgroundBrush",
                              "CheckAccentBrush",
                              "RunAccentBrush",
                              "StopAccentBrush",
                              "EditorBackgroundBrush",
                              "EditorForegroundBrush",
                              "LineNumberForegroundBrush",
                              "ScopeGuideBrush",
                              "OutputBackgroundBrush",
                              "OutputForegroundBrush",
                              "SelectionBackgroundBrush",
                              "SelectionForegroundBrush",
                              "SelectionBorderBrush",
                              "CurrentLineBackgroundBrush",
                              "CurrentLineBorderBrush",
                              "CommentForegroundBrush",
                              "KeywordForegroundBrush",
                              "StringForegroundBrush",
                              "NumberForegroundBrush",
                              "BooleanForegroundBrush",
                              "SystemFunctionForegroundBrush",
                              "RuntimeConstantForegroundBrush",
                              "UserRoutineForegroundBrush",
                              "CompletionSelectedBackgroundBrush",
                              "CompletionSelectedForegroundBrush",
                              "HelpHeadingBackgroundBrush",
                              "HelpHeadingForegroundBrush",
                              "ErrorBrush"};

const std::map<CatppuccinThemeFlavor, std::vector<const char*>> Expected = {
    {CatppuccinThemeFlavor::Classic,
     {"#ff355377", "#ffdbe9ff", "#ff304b70", "#ff6c86a6", "#ff486382", "#ffdbe9ff", "#ff597393", "#ff6c86a6",
      "#ff6c86a6", "#ffc5a5d9", "#ff8fcf92", "#ffd78c8c", "#ff2a4468", "#ffdbe9ff", "#fffffffe", "#78dbe9ff",
      "#ff355377", "#ffdbe9ff", "#408eb8e8", "#ffdbe9ff", "#ffb2bdf1", "#ff304b70", "#ff233955", "#ff8fcf92",
      "#ffd78c8c", "#ffd9b37f", "#ffc5a5d9", "#ffc5a5d9", "#ff8eb8e8", "#ffd9b37f", "#ffb2bdf1", "#ff8eb8e8",
      "#ff233955", "#ff233955", "#ffdbe9ff", "#ffd78c8c"}},
    {CatppuccinThemeFlavor::Latte,
     {"#ffeff1f5", "#ff4c4f69", "#ffe6e9ef", "#ffacb0be", "#ffccd0da", "#ff4c4f69", "#ffbcc0cc", "#ffacb0be",
      "#ffeff1f5", "#ff8839ef", "#ff40a02b", "#ffd20f39", "#ffeff1f5", "#ff4c4f69", "#ff4c4f69", "#90acb0be",
      "#ffeff1f5", "#ff4c4f69", "#301e66f5", "#ff4c4f69", "#ff7287fd", "#ffe6e9ef", "#ffdce0e8", "#ff40a02b",
      "#ffd20f39", "#fffe640b", "#ff8839ef", "#ff8839ef", "#ff1e66f5", "#fffe640b", "#ff7287fd", "#ff1e66f5",
      "#ffeff1f5", "#ffacb0be", "#ff4c4f69", "#ffd20f39"}},
    {CatppuccinThemeFlavor::Frappe,
     {"#ff303446", "#ffc6d0f5", "#ff292c3c", "#ff626880", "#ff414559", "#ffc6d0f5", "#ff51576d", "#ff626880",
      "#ff626880", "#ffca9ee6", "#ffa6d189", "#ffe78284", "#ff303446", "#ffc6d0f5", "#ffc6d0f5", "#78626880",
      "#ff303446", "#ffc6d0f5", "#408caaee", "#ffc6d0f5", "#ffbabbf1", "#ff292c3c", "#ff232634", "#ffa6d189",
      "#ffe78284", "#ffef9f76", "#ffca9ee6", "#ffca9ee6", "#ff8caaee", "#ffef9f76", "#ffbabbf1", "#ff8caaee",
      "#ff232634", "#ff626880", "#ffc6d0f5", "#ffe78284"}},
    {CatppuccinThemeFlavor::Macchiato,
     {"#ff24273a", "#ffcad3f5", "#ff1e2030", "#ff5b6078", "#ff363a4f", "#ffcad3f5", "#ff494d64", "#ff5b6078",
      "#ff5b6078", "#ffc6a0f6", "#ffa6da95", "#ffed8796", "#ff24273a", "#ffcad3f5", "#ffcad3f5", "#785b6078",
      "#ff24273a", "#ffcad3f5", "#408aadf4", "#ffcad3f5", "#ffb7bdf8", "#ff1e2030", "#ff181926", "#ffa6da95",
      "#ffed8796", "#fff5a97f", "#ffc6a0f6", "#ffc6a0f6", "#ff8aadf4", "#fff5a97f", "#ffb7bdf8", "#ff8aadf4",
      "#ff181926", "#ff5b6078", "#ffcad3f5", "#ffed8796"}},
    {CatppuccinThemeFlavor::Mocha,
     {"#ff1e1e2e", "#ffcdd6f4", "#ff181825", "#ff585b70", "#ff313244", "#ffcdd6f4", "#ff45475a", "#ff585b70",
      "#ff585b70", "#ffcba6f7", "#ffa6e3a1", "#fff38ba8", "#ff1e1e2e", "#ffcdd6f4", "#ffcdd6f4", "#78585b70",
      "#ff1e1e2e", "#ffcdd6f4", "#4089b4fa", "#ffcdd6f4", "#ffb4befe", "#ff181825", "#ff11111b", "#ffa6e3a1",
      "#fff38ba8", "#fffab387", "#ffcba6f7", "#ffcba6f7", "#ff89b4fa", "#fffab387", "#ffb4befe", "#ff89b4fa",
      "#ff11111b", "#ff585b70", "#ffcdd6f4", "#fff38ba8"}},
};

TEST(ThemeBrushTableTest, EveryFlavourGivesEveryKeyItsColour) {
    for (const auto& [flavor, colors] : Expected) {
        SCOPED_TRACE(ThemeFlavorName(flavor).toStdString());
        const std::vector<ThemeBrushColor> table = ThemeBrushColors(flavor);
        ASSERT_EQ(table.size(), 36u);
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].Key, QString::fromLatin1(Keys[i]));
            EXPECT_EQ(table[i].Color.name(QColor::HexArgb), QString::fromLatin1(colors[i])) << Keys[i];
        }
    }
}

TEST(ThemeBrushTableTest, FlavourExceptionsHoldTheirColours) {
    const auto color = [](CatppuccinThemeFlavor flavor, const char* key) {
        for (const ThemeBrushColor& entry : ThemeBrushColors(flavor)) {
            if (entry.Key == QString::fromLatin1(key)) return entry.Color.name(QColor::HexArgb);
        }
        return QString();
    };
    using F = CatppuccinThemeFlavor;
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
    EXPECT_EQ(App::GetPalette(static_cast<CatppuccinThemeFlavor>(7)), App::GetPalette(CatppuccinThemeFlavor::Mocha));
    EXPECT_EQ(App::GetPalette(CatppuccinThemeFlavor::Latte).Blue, QColor(QStringLiteral("#1e66f5")));
    EXPECT_EQ(App::GetPalette(CatppuccinThemeFlavor::Mocha).Crust, QColor(QStringLiteral("#11111b")));
    EXPECT_TRUE(IsLightFlavor(CatppuccinThemeFlavor::Latte));
    EXPECT_FALSE(IsLightFlavor(CatppuccinThemeFlavor::Classic));
}

TEST(ThemePaletteTest, WithAlphaKeepsTheColour) {
    EXPECT_EQ(App::WithAlpha(QColor(0x12, 0x34, 0x56), 7), QColor(0x12, 0x34, 0x56, 7));
    EXPECT_EQ(App::WithAlpha(QColor(0x12, 0x34, 0x56, 9), 255), QColor(0x12, 0x34, 0x56));
}

TEST(ThemeFlavorTest, NamesParseBackAndOthersDoNot) {
    for (int value = 0; value <= 4; ++value) {
        const auto flavor = static_cast<CatppuccinThemeFlavor>(value);
        EXPECT_EQ(TryParseThemeFlavor(ThemeFlavorName(flavor)), flavor);
        EXPECT_EQ(TryParseThemeFlavor(ThemeFlavorName(flavor).toLower()), flavor);
        EXPECT_EQ(TryParseThemeFlavor(QString::number(value)), flavor);
    }
    for (const char* text : {"", "Pink", "5", "-1", "Frappé", "Mocha2"}) {
        EXPECT_EQ(TryParseThemeFlavor(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

}  // namespace
