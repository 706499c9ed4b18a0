/*
 * Maps each theme flavour to its thirteen colours and each theme brush key to one of them. Hex
 * turns a "#rrggbb" literal into a QColor, Make packs thirteen of them into a CatppuccinPalette,
 * and GetPalette picks the set for a flavour. ThemeBrushColors reads that palette and assigns a
 * colour to every key. Classic and Latte replace some assignments, and some keys get an alpha
 * through WithAlpha.
 */
#include "CatppuccinPalette.h"

namespace ZavikBasic::Ide {

namespace {

// QColor parses the "#rrggbb" text itself; text it cannot parse gives an invalid colour, not an
// exception.
QColor Hex(const char* text) { return QColor(QString::fromLatin1(text)); }

// The brace initialiser fills the struct's members by position, so the parameters must stay in
// member order: swapping two arguments here silently swaps those colours in every flavour.
CatppuccinPalette Make(const char* blue, const char* green, const char* lavender, const char* mauve, const char* peach,
                       const char* red, const char* surface0, const char* surface1, const char* surface2,
                       const char* text, const char* base, const char* mantle, const char* crust) {
    return {Hex(blue),     Hex(green),    Hex(lavender), Hex(mauve), Hex(peach),  Hex(red),  Hex(surface0),
            Hex(surface1), Hex(surface2), Hex(text),     Hex(base),  Hex(mantle), Hex(crust)};
}

}  // namespace

// The default label shares Mocha's case, so any value outside the enumeration still gets a
// complete palette.
CatppuccinPalette GetPalette(CatppuccinThemeFlavor flavor) {
    switch (flavor) {
    case CatppuccinThemeFlavor::Classic:
        return Make("#8eb8e8", "#8fcf92", "#b2bdf1", "#c5a5d9", "#d9b37f", "#d78c8c", "#486382", "#597393", "#6c86a6",
                    "#dbe9ff", "#355377", "#304b70", "#233955");
    case CatppuccinThemeFlavor::Latte:
        return Make("#1e66f5", "#40a02b", "#7287fd", "#8839ef", "#fe640b", "#d20f39", "#ccd0da", "#bcc0cc", "#acb0be",
                    "#4c4f69", "#eff1f5", "#e6e9ef", "#dce0e8");
    case CatppuccinThemeFlavor::Frappe:
        return Make("#8caaee", "#a6d189", "#babbf1", "#ca9ee6", "#ef9f76", "#e78284", "#414559", "#51576d", "#626880",
                    "#c6d0f5", "#303446", "#292c3c", "#232634");
    case CatppuccinThemeFlavor::Macchiato:
        return Make("#8aadf4", "#a6da95", "#b7bdf8", "#c6a0f6", "#f5a97f", "#ed8796", "#363a4f", "#494d64", "#5b6078",
                    "#cad3f5", "#24273a", "#1e2030", "#181926");
    case CatppuccinThemeFlavor::Mocha:
    default:
        return Make("#89b4fa", "#a6e3a1", "#b4befe", "#cba6f7", "#fab387", "#f38ba8", "#313244", "#45475a", "#585b70",
                    "#cdd6f4", "#1e1e2e", "#181825", "#11111b");
    }
}

// Only the alpha changes (0 transparent to 255 opaque); quint8 keeps it in that range, so an
// argument such as 120 cannot overflow.
QColor WithAlpha(const QColor& color, quint8 alpha) {
    QColor result = color;
    result.setAlpha(alpha);
    return result;
}

bool IsLightFlavor(CatppuccinThemeFlavor flavor) { return flavor == CatppuccinThemeFlavor::Latte; }

// Every flavour yields the same keys in the same order; only the colours and alphas differ between
// flavours.
std::vector<ThemeBrushColor> ThemeBrushColors(CatppuccinThemeFlavor flavor) {
    const CatppuccinPalette p = GetPalette(flavor);
    const bool classic = flavor == CatppuccinThemeFlavor::Classic;
    const bool latte = flavor == CatppuccinThemeFlavor::Latte;
    const auto key = [](const char* name) { return QString::fromLatin1(name); };

    // Mocha, for example, gets Surface2 #585b70 at alpha 120 here. Classic draws the guide in its
    // Text colour instead, and Latte keeps Surface2 but raises the alpha to 144.
    QColor scopeGuide = WithAlpha(p.Surface2, 120);
    if (classic) scopeGuide = WithAlpha(p.Text, 120);
    if (latte) scopeGuide = WithAlpha(p.Surface2, 144);

    // Most keys read a palette entry directly. The ternaries are the per-flavour exceptions:
    // Classic uses fixed editor colours and a Crust help heading, and Latte uses Base for selected
    // tabs and completion text and a lighter selection alpha (48 instead of 64).
    return {
        {key("WindowBackgroundBrush"), p.Base},
        {key("WindowForegroundBrush"), p.Text},
        {key("ButtonFaceBrush"), p.Mantle},
        {key("ButtonShadowBrush"), p.Surface2},
        {key("ControlBackgroundBrush"), p.Surface0},
        {key("ControlForegroundBrush"), p.Text},
        {key("TabHoverBackgroundBrush"), p.Surface1},
        {key("TabActiveBackgroundBrush"), p.Surface2},
        {key("TabSelectedBackgroundBrush"), latte ? p.Base : p.Surface2},
        {key("CheckAccentBrush"), p.Mauve},
        {key("RunAccentBrush"), p.Green},
        {key("StopAccentBrush"), p.Red},
        {key("EditorBackgroundBrush"), classic ? Hex("#2a4468") : p.Base},
        {key("EditorForegroundBrush"), classic ? Hex("#dbe9ff") : p.Text},
        {key("LineNumberForegroundBrush"), classic ? Hex("#fffffe") : p.Text},
        {key("ScopeGuideBrush"), scopeGuide},
        {key("OutputBackgroundBrush"), p.Base},
        {key("OutputForegroundBrush"), p.Text},
        {key("SelectionBackgroundBrush"), WithAlpha(p.Blue, latte ? 48 : 64)},
        {key("SelectionForegroundBrush"), p.Text},
        {key("SelectionBorderBrush"), p.Lavender},
        {key("CurrentLineBackgroundBrush"), p.Mantle},
        {key("CurrentLineBorderBrush"), p.Crust},
        {key("CommentForegroundBrush"), p.Green},
        {key("KeywordForegroundBrush"), p.Red},
        {key("StringForegroundBrush"), p.Peach},
        {key("NumberForegroundBrush"), p.Mauve},
        {key("BooleanForegroundBrush"), p.Mauve},
        {key("SystemFunctionForegroundBrush"), p.Blue},
        {key("RuntimeConstantForegroundBrush"), p.Peach},
        {key("UserRoutineForegroundBrush"), p.Lavender},
        {key("CompletionSelectedBackgroundBrush"), p.Blue},
        {key("CompletionSelectedForegroundBrush"), latte ? p.Base : p.Crust},
        {key("HelpHeadingBackgroundBrush"), classic ? p.Crust : p.Surface2},
        {key("HelpHeadingForegroundBrush"), p.Text},
        {key("ErrorBrush"), p.Red},
    };
}

}  // namespace ZavikBasic::Ide
