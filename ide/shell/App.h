#pragma once
// The desktop application object. It owns the preferences in force and the theme
// flavour for the whole run, logs failures that nothing else caught to the crash log,
// and is the one place where changed preferences are applied and saved.

#include "CatppuccinPalette.h"
#include "UserPreferences.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <memory>

namespace ZavikBasic::Ide {

class App : public QApplication {
    Q_OBJECT
public:
    using CatppuccinPalette = Ide::CatppuccinPalette;

    // The source names of crash-log records.
    static const QString UnhandledExceptionSource;      // nothing caught it; the process ends
    static const QString UnobservedTaskExceptionSource;  // a background task failed
    static const QString UiThreadExceptionSource;        // it escaped an event handler

    App(int& argc, char** argv);

    // The running application as an App, or null.
    static App* Current();

    // The preferences in force; the defaults until start-up has loaded the file.
    UserPreferences Preferences() const;

    // Start-up before any window: crash logging, the preferences file, their application.
    void OnFrameworkInitializationCompleted();

    // Installs, applies and saves the record, in this order; a save error reaches the
    // caller with the new record already in force.
    void UpdatePreferences(const UserPreferences& preferences);

    // Hands the toolchain folder to the native builder (blank: none, else untrimmed).
    void ApplyPreferences();

    CatppuccinThemeFlavor CurrentThemeFlavor() const { return m_currentThemeFlavor; }
    // The stored flavour, Classic when none is stored.
    CatppuccinThemeFlavor GetDefaultThemeFlavor() const;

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

private:
    std::shared_ptr<const UserPreferences> m_preferences;
    CatppuccinThemeFlavor m_currentThemeFlavor = CatppuccinThemeFlavor::Classic;
};

}  // namespace ZavikBasic::Ide
