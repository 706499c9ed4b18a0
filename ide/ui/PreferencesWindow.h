#pragma once
// The modal dialog that edits the editor and build preferences. It only shows the values it
// is given and reads them back with their limits; the caller stores them.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace ZavikBasic::Ide {

class PreferencesWindow : public QDialog {
public:
    PreferencesWindow(const std::optional<QString>& toolchainPath, bool saveOnRun, bool trimTrailingSpacesOnSave,
                      bool showLineNumbers, bool showScopeGuides, bool showRoutineSeparators,
                      const std::optional<QString>& editorFontFamily, double editorFontSize, bool autoIndent,
                      bool autoCloseControlBlocks, bool useTabs, qint32 indentSize, QWidget* owner = nullptr);

    std::optional<QString> ToolchainPath() const;
    qint32 IndentSize() const;
    // Blank while the system's stand-in for the default family stays chosen, so the stored
    // default stays as it was.
    QString EditorFontFamily() const;
    double EditorFontSize() const;

    static QStringList InstalledFontFamilies();
    // The installed family that the system's fixed-width font resolves to.
    static QString SystemFixedFontFamily();

private:
    void BuildLayout();
    void ConfigureEditorFontChoices(const std::optional<QString>& family);
    void UpdateIndentSizeVisibility();
    void IndentStyleRadioButton_IsCheckedChanged();
    void Browse_Click();
    void Ok_Click();
    void Cancel_Click();

    QLineEdit* m_toolchainPathTextBox = nullptr;
    QRadioButton* m_useTabsRadioButton = nullptr;
    QRadioButton* m_useSpacesRadioButton = nullptr;
    QLabel* m_indentSizeLabel = nullptr;
    QLineEdit* m_indentSizeTextBox = nullptr;
    QComboBox* m_editorFontFamilyComboBox = nullptr;
    QString m_systemDefaultFamily;  // shown for a blank family, else empty
    QLineEdit* m_editorFontSizeTextBox = nullptr;
};

}  // namespace ZavikBasic::Ide
