#pragma once
// The desktop application object. It owns the preferences in force and the theme
// flavour for the whole run, logs failures that nothing else caught to the crash log,
// and is the one place where changed preferences are applied and saved.

#include "ApplicationStyles.h"
#include "CatppuccinPalette.h"
#include "ThemeBrushes.h"
#include "UserPreferences.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace ZavikBasic::Ide {

class App : public QApplication {
    Q_OBJECT
public:
    using CatppuccinPalette = Ide::CatppuccinPalette;

    // The source names of crash-log records.
    static const QString UnhandledExceptionSource;       // nothing caught it; the process ends
    static const QString UnobservedTaskExceptionSource;  // a background task failed
    static const QString UiThreadExceptionSource;        // it escaped an event handler

    App(int& argc, char** argv);

    // The running application as an App, or null.
    static App* Current();

    // The preferences in force; the defaults until start-up has loaded the file.
    UserPreferences Preferences() const;

    // The initialise step, before any window: the Fusion style, the fonts, the theme
    // brushes with their first colours and the styles made from them.
    void Initialize();

    // The desktop lifetime's start of the main window (made, shown, listening, launch
    // files posted); the start-up runs it last. Without one, no window is made.
    void SetMainWindowStartUp(std::function<void()> startUp) { m_mainWindowStartUp = std::move(startUp); }

    // Start-up: crash logging, the preferences file, their application, the saved theme,
    // then the main window.
    void OnFrameworkInitializationCompleted();

    // Installs, applies and saves the record, in this order; a save error reaches the
    // caller with the new record already in force.
    void UpdatePreferences(const UserPreferences& preferences);

    // Hands the toolchain folder to the native builder (blank: none, else untrimmed).
    void ApplyPreferences();

    CatppuccinThemeFlavor CurrentThemeFlavor() const { return m_currentThemeFlavor; }
    // The stored flavour, Classic when none is stored.
    CatppuccinThemeFlavor GetDefaultThemeFlavor() const;

    // Recolours the theme brushes and the styles for the flavour, saves the flavour when
    // the stored one differs (a save error reaches the caller before the event), and
    // raises ThemeFlavorChanged when asked to.
    void ApplyThemeFlavor(CatppuccinThemeFlavor flavor, bool raiseEvent);

    // The theme brushes in force; a key that is not a theme brush changes nothing.
    const ThemeBrushes& Brushes() const { return m_brushes; }
    void SetBrushColor(const QString& key, const QColor& color);

    const ApplicationFonts& Fonts() const { return m_fonts; }

    static CatppuccinPalette GetPalette(CatppuccinThemeFlavor flavor) { return Ide::GetPalette(flavor); }
    static QColor WithAlpha(const QColor& color, quint8 alpha) { return Ide::WithAlpha(color, alpha); }

    // Logs what no one else catches: the terminate handler (uncaught exceptions, also of
    // other threads), and exceptions escaping event handlers (through notify). Background
    // tasks started with BackgroundTask::Run log their own failures.
    static void RegisterGlobalExceptionLogging();

    // Appends one four-line record to the crash log; a null exception writes
    // "(no exception details)". Never fails: every error loses the record silently.
    static void WriteExceptionLog(const QString& source, std::exception_ptr exception) noexcept;

    // Exceptions escaping an event handler are logged, then end the process as any
    // uncaught failure does.
    bool notify(QObject* receiver, QEvent* event) override;

Q_SIGNALS:
    void ThemeFlavorChanged();

private:
    // The palette and the style sheet of the brushes in force, for the theme variant.
    void ApplyStyles(bool light);

    ThemeBrushes m_brushes;
    ApplicationFonts m_fonts;
    std::function<void()> m_mainWindowStartUp;
    std::shared_ptr<const UserPreferences> m_preferences;
    CatppuccinThemeFlavor m_currentThemeFlavor = CatppuccinThemeFlavor::Classic;
};

}  // namespace ZavikBasic::Ide
