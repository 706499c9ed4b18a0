#include "App.h"

#include "UserPreferencesStore.h"
#include "compiler/codegen/NativeExecutableBuilder.h"

#include <atomic>

namespace ZavikBasic::Ide {

App::App(int& argc, char** argv) : QApplication(argc, argv), m_preferences(std::make_shared<const UserPreferences>()) {}

App* App::Current() { return qobject_cast<App*>(QCoreApplication::instance()); }

UserPreferences App::Preferences() const { return *std::atomic_load(&m_preferences); }

void App::OnFrameworkInitializationCompleted() {
    RegisterGlobalExceptionLogging();
    std::atomic_store(&m_preferences, std::make_shared<const UserPreferences>(UserPreferencesStore::Load()));
    ApplyPreferences();
    try {
        ApplyThemeFlavor(GetDefaultThemeFlavor(), false);
    } catch (...) {
        // An unwritable preferences file: the colours are in force, so the IDE still
        // opens its window; the failure is kept in the crash log. A file that Load refused
        // is left alone on purpose and the window says why, so its refused save is no crash.
        if (UserPreferencesStore::LoadProblem().isEmpty())
            WriteExceptionLog(UiThreadExceptionSource, std::current_exception());
    }
    if (m_mainWindowStartUp) m_mainWindowStartUp();
}

void App::UpdatePreferences(const UserPreferences& preferences) {
    std::atomic_store(&m_preferences, std::make_shared<const UserPreferences>(preferences));
    ApplyPreferences();
    UserPreferencesStore::Save(preferences);
}

void App::ApplyPreferences() {
    const std::shared_ptr<const UserPreferences> preferences = std::atomic_load(&m_preferences);
    const std::optional<QString>& folder = preferences->ToolchainPath;
    const bool blank = !folder || folder->trimmed().isEmpty();
    Compiler::NativeExecutableBuilder::SetToolchainRootOverride(blank ? QString() : *folder);
}

CatppuccinThemeFlavor App::GetDefaultThemeFlavor() const {
    return std::atomic_load(&m_preferences)->ThemeFlavor.value_or(CatppuccinThemeFlavor::Classic);
}

}  // namespace ZavikBasic::Ide
