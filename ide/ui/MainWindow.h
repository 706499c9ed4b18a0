#pragma once
// The IDE's main window. For now it is a placeholder frame that lists the files it is
// asked to open; the preference getters are its static part.

#include <QMainWindow>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace ZavikBasic::Ide {

struct UserPreferences;

class MainWindow : public QMainWindow {
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Opens the files (full paths) as documents.
    void OpenFilesAsync(const QStringList& paths);

    // The editor settings of the preferences in force, with their limits and fallbacks;
    // without an App, the fallbacks. Read at each call, never cached.
    static QString GetConfiguredEditorFontFamily();
    static double GetConfiguredEditorFontSize();
    static bool GetConfiguredShowLineNumbers();
    static bool GetConfiguredShowScopeGuides();
    static bool GetConfiguredShowRoutineSeparators();
    static bool GetConfiguredAutoIndent();
    static bool GetConfiguredAutoCloseControlBlocks();
    static bool GetConfiguredTrimTrailingSpacesOnSave();
    static bool GetConfiguredUseTabs();
    static qint32 GetConfiguredIndentSize();
    static QString GetConfiguredIndentUnit();

    // The same rules over a given record (none: no preferences exist).
    static QString ConfiguredEditorFontFamily(const UserPreferences* preferences);
    static double ConfiguredEditorFontSize(const UserPreferences* preferences);
    static qint32 ConfiguredIndentSize(const UserPreferences* preferences);
    static QString ConfiguredIndentUnit(const UserPreferences* preferences);

private:
    QPlainTextEdit* m_placeholderText = nullptr;
};

}  // namespace ZavikBasic::Ide
