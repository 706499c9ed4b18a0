/*
 * Holds the theme's colours as a vector of key and colour pairs, copied at construction from a
 * fixed table in the table's order. Find and SetColor search that vector linearly by exact,
 * case-sensitive key. SetColor changes only keys that already exist, so the set of keys never
 * changes after construction; only their colours do.
 */
#include "ThemeBrushes.h"

namespace ZavikBasic::Ide {

namespace {

// Key and #AARRGGBB colour as the application layout defines them.
constexpr std::pair<const char*, QRgb> LoadColors[] = {
    {"WindowBackgroundBrush", 0xFFEFF1F5},
    {"WindowForegroundBrush", 0xFF4C4F69},
    {"ButtonFaceBrush", 0xFFE6E9EF},
    {"ButtonShadowBrush", 0xFFACB0BE},
    {"ControlBackgroundBrush", 0xFF4C4F69},
    {"ControlForegroundBrush", 0xFFFFFFFF},
    {"TabHoverBackgroundBrush", 0xFFBCC0CC},
    {"TabActiveBackgroundBrush", 0xFFACB0BE},
    {"TabSelectedBackgroundBrush", 0xFFEFF1F5},
    {"CheckAccentBrush", 0xFF8839EF},
    {"RunAccentBrush", 0xFF40A02B},
    {"StopAccentBrush", 0xFFD20F39},
    {"EditorBackgroundBrush", 0xFFEFF1F5},
    {"EditorForegroundBrush", 0xFF4C4F69},
    {"LineNumberForegroundBrush", 0xFF4C4F69},
    {"ScopeGuideBrush", 0x90ACB0BE},
    {"OutputBackgroundBrush", 0xFFEFF1F5},
    {"OutputForegroundBrush", 0xFF4C4F69},
    {"SelectionBackgroundBrush", 0x401E66F5},
    {"SelectionForegroundBrush", 0xFF4C4F69},
    {"SelectionBorderBrush", 0xFF7287FD},
    {"CurrentLineBackgroundBrush", 0xFFE6E9EF},
    {"CurrentLineBorderBrush", 0xFFDCE0E8},
    {"CommentForegroundBrush", 0xFF40A02B},
    {"KeywordForegroundBrush", 0xFFD20F39},
    {"StringForegroundBrush", 0xFFFE640B},
    {"NumberForegroundBrush", 0xFF8839EF},
    {"BooleanForegroundBrush", 0xFF8839EF},
    {"SystemFunctionForegroundBrush", 0xFF1E66F5},
    {"RuntimeConstantForegroundBrush", 0xFFFE640B},
    {"UserRoutineForegroundBrush", 0xFF7287FD},
    {"CompletionSelectedBackgroundBrush", 0xFF1E66F5},
    {"CompletionSelectedForegroundBrush", 0xFFEFF1F5},
    {"HelpHeadingBackgroundBrush", 0xFFACB0BE},
    {"HelpHeadingForegroundBrush", 0xFF4C4F69},
    {"ErrorBrush", 0xFFD20F39},
};

}  // namespace

ThemeBrushes::ThemeBrushes() {
    // Reserved once, since the count is fixed by the table.
    m_entries.reserve(std::size(LoadColors));
    for (const auto& [key, argb] : LoadColors) {
        // fromRgba takes the top byte as alpha, so entries whose top byte is below 0xFF stay
        // partly transparent.
        m_entries.emplace_back(QString::fromLatin1(key), QColor::fromRgba(argb));
    }
}

std::optional<QColor> ThemeBrushes::Find(const QString& key) const {
    for (const auto& [name, color] : m_entries) {
        // Returns the first match; the table lists each key once.
        if (name == key) return color;
    }
    return std::nullopt;
}

// No insert on a miss, so Entries always lists exactly the table's keys.
void ThemeBrushes::SetColor(const QString& key, const QColor& color) {
    for (auto& [name, current] : m_entries) {
        if (name == key) {
            current = color;
            return;
        }
    }
}

}  // namespace ZavikBasic::Ide
