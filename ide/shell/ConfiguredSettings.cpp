// The editor preferences and theme brushes in force.
#include "ConfiguredSettings.h"

#include "App.h"

#include <cmath>

namespace ZavikBasic::Ide {

namespace {

// The optional holds the App's preferences by value; it is empty when no App is running.
std::optional<UserPreferences> Current() {
    if (const App* app = App::Current()) return app->Preferences();
    return std::nullopt;
}

// Hands the reading rule a pointer to the current preferences, or null when there is no App, so
// each rule copes with both cases in one form. The pointer is valid only during the call.
template <typename Read>
auto WithCurrent(Read read) {
    const std::optional<UserPreferences> preferences = Current();
    return read(preferences ? &*preferences : nullptr);
}

// A switch that is on when no preferences exist.
bool OnWithoutPreferences(bool UserPreferences::*setting) {
    // The member pointer picks the switch; missing preferences count as on.
    return WithCurrent([setting](const UserPreferences* p) { return !p || p->*setting; });
}

}  // namespace

QString ConfiguredEditorFontFamily(const UserPreferences* p) {
    // An unset family, or one made only of blanks, falls back to Menlo.
    if (!p || !p->EditorFontFamily || p->EditorFontFamily->trimmed().isEmpty()) return QStringLiteral("Menlo");
    return *p->EditorFontFamily;
}

double ConfiguredEditorFontSize(const UserPreferences* p) {
    if (!p || !p->EditorFontSize) return 14;
    const double size = *p->EditorFontSize;
    // For example, 5.5 or 100 give 14, and 72 is kept.
    return size >= 6 && size <= 72 ? size : 14;  // NaN fails both tests
}

qint32 ConfiguredIndentSize(const UserPreferences* p) {
    if (!p) return 4;
    // The size must lie from 1 to 16; 0 or 20, for example, give 4.
    return p->IndentSize >= 1 && p->IndentSize <= 16 ? p->IndentSize : 4;
}

QString ConfiguredIndentUnit(const UserPreferences* p) {
    // Tabs override the size. Otherwise IndentSize 2 gives two spaces, and an out-of-range 20
    // gives four.
    if (p && p->UseTabs) return QStringLiteral("\t");
    return QString(ConfiguredIndentSize(p), QLatin1Char(' '));
}

QString GetConfiguredEditorFontFamily() { return WithCurrent(&ConfiguredEditorFontFamily); }
double GetConfiguredEditorFontSize() { return WithCurrent(&ConfiguredEditorFontSize); }
qint32 GetConfiguredIndentSize() { return WithCurrent(&ConfiguredIndentSize); }
QString GetConfiguredIndentUnit() { return WithCurrent(&ConfiguredIndentUnit); }

bool GetConfiguredShowLineNumbers() { return OnWithoutPreferences(&UserPreferences::ShowLineNumbers); }
bool GetConfiguredShowScopeGuides() { return OnWithoutPreferences(&UserPreferences::ShowScopeGuides); }
bool GetConfiguredShowRoutineSeparators() { return OnWithoutPreferences(&UserPreferences::ShowRoutineSeparators); }
bool GetConfiguredAutoIndent() { return OnWithoutPreferences(&UserPreferences::AutoIndent); }
bool GetConfiguredAutoCloseControlBlocks() { return OnWithoutPreferences(&UserPreferences::AutoCloseControlBlocks); }
bool GetConfiguredTrimTrailingSpacesOnSave() {
    return OnWithoutPreferences(&UserPreferences::TrimTrailingSpacesOnSave);
}
// Unlike the switches above, tabs stay off when no preferences exist.
bool GetConfiguredUseTabs() {
    return WithCurrent([](const UserPreferences* p) { return p && p->UseTabs; });
}

// The brush is looked up again on every call, so a theme change is picked up without any caching.
QColor GetThemeBrush(const QString& key, const QColor& fallback) {
    if (const App* app = App::Current()) {
        if (const std::optional<QColor> color = app->Brushes().Find(key)) return *color;
    }
    return fallback;
}

}  // namespace ZavikBasic::Ide
