// The App's theme half: the initialise step, applying a flavour, the brushes and styles.
#include "App.h"

#include "UserPreferencesStore.h"

#include <QFont>
#include <QStyleFactory>
#include <atomic>

namespace ZavikBasic::Ide {

void App::Initialize() {
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    m_fonts = ResolveApplicationFonts();
    // The resolved window family, at a fixed pixel size, becomes the application-wide default
    // font.
    QFont font(m_fonts.Window);
    font.setPixelSize(WindowFontPixelSize);
    setFont(font);
    // The brushes' first colours are light ones.
    ApplyStyles(true);
}

void App::SetBrushColor(const QString& key, const QColor& color) { m_brushes.SetColor(key, color); }

void App::ApplyThemeFlavor(CatppuccinThemeFlavor flavor, bool raiseEvent) {
    // Brushes and styles change before the preference is saved. A save error then propagates with
    // the new colours in force and the signal not raised, which App's start-up catch relies on.
    m_currentThemeFlavor = flavor;
    for (const ThemeBrushColor& brush : ThemeBrushColors(flavor)) SetBrushColor(brush.Key, brush.Color);
    ApplyStyles(IsLightFlavor(flavor));

    const std::shared_ptr<const UserPreferences> current = std::atomic_load(&m_preferences);
    // With no stored flavour, the empty optional compares unequal, so the first start-up writes
    // Classic. A flavour equal to the stored one writes nothing.
    if (current->ThemeFlavor != flavor) {
        UserPreferences changed = *current;
        changed.ThemeFlavor = flavor;
        // The new record is swapped in before the save, so Preferences() shows the flavour even if
        // saving throws.
        std::atomic_store(&m_preferences, std::make_shared<const UserPreferences>(changed));
        UserPreferencesStore::Save(changed);
    }
    if (raiseEvent) Q_EMIT ThemeFlavorChanged();
}

void App::ApplyStyles(bool light) {
    // The palette is set before the style sheet, and both read the same brushes.
    setPalette(BuildThemePalette(light, m_brushes));
    setStyleSheet(BuildApplicationStyleSheet(m_brushes, m_fonts));
}

}  // namespace ZavikBasic::Ide
