// The preferences dialog: what it shows, what it reads back, and the round trip through
// the Preferences command to the preferences file.
#include "ide/ui/CodeEditor.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/PreferencesValues.h"
#include "ide/ui/PreferencesWindow.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// Shorthand for UTF-8 QString literals in the expectations.
QString Q(const char* s) { return QString::fromUtf8(s); }

template <typename T>
T* Child(QWidget& w, const char* name) {
    // Searches all descendants by object name; a missing one is recorded as a failure naming it,
    // and the null pointer is still returned.
    T* child = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class PreferencesWindowTest : public UiTest {};

TEST_F(PreferencesWindowTest, TheDialogShowsTheValuesItIsGiven) {
    // In order, the arguments set the toolchain path, the save-on-run, trim, line-number,
    // scope-guide and routine-separator boxes, the font family and size, auto-indent, auto-close,
    // tabs, and the indent size, as the expectations below read them back.
    PreferencesWindow dialog(Q("/opt/zb"), true, false, true, false, true, Q("  DejaVu Sans Mono "), 12.5, false, true,
                             false, 2);
    EXPECT_EQ(dialog.windowTitle(), Q("Preferences"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "ToolchainPathTextBox")->text(), Q("/opt/zb"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "ToolchainPathTextBox")->placeholderText(), Q("Use default bundled toolchain"));
    const std::pair<const char*, bool> boxes[] = {
        {"SaveOnRunCheckBox", true},
        {"TrimTrailingSpacesOnSaveCheckBox", false},
        {"ShowLineNumbersCheckBox", true},
        {"ShowScopeGuidesCheckBox", false},
        {"ShowRoutineSeparatorsCheckBox", true},
        {"AutoIndentCheckBox", false},
        {"AutoCloseControlBlocksCheckBox", true},
    };
    for (const auto& [name, checked] : boxes) EXPECT_EQ(Child<QCheckBox>(dialog, name)->isChecked(), checked) << name;
    EXPECT_TRUE(Child<QRadioButton>(dialog, "UseSpacesRadioButton")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(dialog, "IndentSizeTextBox")->text(), Q("2"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "EditorFontSizeTextBox")->text(), Q("12.5"));
    // The family is shown trimmed, though it was given with spaces around it.
    EXPECT_EQ(Child<QComboBox>(dialog, "EditorFontFamilyComboBox")->currentText(), Q("DejaVu Sans Mono"));  // trimmed

    // The indent size is shown only for spaces.
    dialog.show();
    // isVisible is false for every widget of a hidden window, so the dialog is shown first;
    // checking Tabs hides the size box and its label, and checking Spaces brings them back.
    Child<QRadioButton>(dialog, "UseTabsRadioButton")->setChecked(true);
    EXPECT_FALSE(Child<QLineEdit>(dialog, "IndentSizeTextBox")->isVisible());
    EXPECT_FALSE(Child<QLabel>(dialog, "IndentSizeLabel")->isVisible());
    Child<QRadioButton>(dialog, "UseSpacesRadioButton")->setChecked(true);
    EXPECT_TRUE(Child<QLineEdit>(dialog, "IndentSizeTextBox")->isVisible());
    // Once shown, the dialog is 500 wide.
    EXPECT_EQ(dialog.width(), 500);
}

TEST(PreferencesValuesTest, NumbersAndPathsReadBackWithTheirLimits) {
    // Indent text is trimmed and may carry a plus sign; only whole numbers from 1 to 16 are taken,
    // and zero, 17, negatives, words, blanks and decimals give 4.
    const std::pair<const char*, qint32> indents[] = {
        {" 8 ", 8}, {"16", 16}, {"1", 1}, {"+3", 3}, {"0", 4}, {"17", 4}, {"-2", 4}, {"four", 4}, {"", 4}, {"2.5", 4},
    };
    for (const auto& [text, size] : indents) EXPECT_EQ(ParseIndentSize(Q(text)), size) << text;

    // Font sizes are trimmed and accept decimals, exponents and a plus sign; values outside 6 to
    // 72, words, blanks, nan and inf give 14, and "1,2" reads as 12.
    const std::pair<const char*, double> sizes[] = {
        {"12.5", 12.5}, {" 72 ", 72},  {"6", 6},    {"5.9", 14}, {"72.1", 14}, {"big", 14},
        {"", 14},       {"1.2e1", 12}, {"+20", 20}, {"1,2", 12}, {"nan", 14},  {"inf", 14},
    };
    for (const auto& [text, size] : sizes) EXPECT_DOUBLE_EQ(ParseEditorFontSize(Q(text)), size) << text;

    // Shown with at most two decimals and no trailing zeros: 13.333 becomes 13.33 and 10.999
    // rounds up to 11.
    const std::pair<double, const char*> shown[] = {{12.5, "12.5"}, {14, "14"}, {13.333, "13.33"}, {10.999, "11"}};
    for (const auto& [size, text] : shown) EXPECT_EQ(FormatEditorFontSize(size), Q(text)) << size;

    // A blank toolchain path reads as no path; any other is trimmed.
    EXPECT_EQ(ParseToolchainPath(Q("  ")), std::nullopt);
    EXPECT_EQ(ParseToolchainPath(Q("")), std::nullopt);
    EXPECT_EQ(ParseToolchainPath(Q(" /opt/zb ")), Q("/opt/zb"));
}

TEST(PreferencesValuesTest, FontChoicesOfferInstalledPreferredFamiliesAndTheCurrentOne) {
    // The installed list holds two spellings of one family, a proportional family and a blank
    // entry.
    const QStringList installed{Q("Sans"), Q("Fira Code"), Q("dejavu sans mono"), Q("DejaVu Sans Mono"), Q(" ")};
    EditorFontChoices choices = BuildEditorFontChoices(installed, Q(" Fira Code "));
    // Only installed preferred families are offered, one entry per family in its first installed
    // spelling and not in the installed order; the current family is trimmed.
    EXPECT_EQ(choices.Families, (QStringList{Q("dejavu sans mono"), Q("Fira Code")}));
    EXPECT_EQ(choices.Current, Q("Fira Code"));

    // A family from the file that is not installed is put at the head of the list.
    choices = BuildEditorFontChoices(installed, Q("My Font"));  // set in the file, not installed
    EXPECT_EQ(choices.Families, (QStringList{Q("My Font"), Q("dejavu sans mono"), Q("Fira Code")}));

    // With no preferred family installed the whole preferred list of 12 is offered, and the
    // current family is Menlo.
    choices = BuildEditorFontChoices({Q("Sans")}, std::nullopt);  // none installed: the whole list
    EXPECT_EQ(choices.Families, PreferredMonospaceFamilies());
    EXPECT_EQ(choices.Current, Q("Menlo"));
    EXPECT_EQ(choices.Families.size(), 12);
}

// A blank family is "Menlo" where it is installed; elsewhere the system's fixed-width
// family, which the editor uses then, is shown in its place. A family that is set stays.
TEST(PreferencesValuesTest, TheDefaultFamilyShownIsOneTheSystemHas) {
    const struct {
        QStringList installed;
        std::optional<QString> family;
        const char* current;
        bool isSystemDefault;
    } cases[] = {
        {{Q("Sans"), Q("DejaVu Sans Mono")}, std::nullopt, "DejaVu Sans Mono", true},
        {{Q("Sans"), Q("Liberation Mono")}, Q("  "), "Liberation Mono", true},
        {{Q("menlo"), Q("Liberation Mono")}, std::nullopt, "Menlo", false},
        {{Q("Sans"), Q("Liberation Mono")}, Q("Menlo"), "Menlo", false},  // set in the file: kept
    };
    for (const auto& c : cases) {
        // The last installed family stands in as the system's fixed-width family.
        const QString system = c.installed.back();
        const EditorFontChoices choices = BuildEditorFontChoices(c.installed, c.family, system);
        EXPECT_EQ(choices.Current, Q(c.current)) << system.toStdString();
        EXPECT_EQ(choices.IsSystemDefault, c.isSystemDefault) << system.toStdString();
        // Whatever is current is offered, compared without case, even a family from the file that
        // is not installed.
        EXPECT_TRUE(choices.Families.contains(choices.Current, Qt::CaseInsensitive));
    }
}

// Runs the Preferences command; `edit` changes the dialog, then OK or Cancel is clicked.
void RunPreferences(MainWindow& window, std::function<void(QDialog&)> edit, const char* button) {
    // The timer is queued before Preferences_Click so that it fires while the dialog is open; it
    // finds the dialog as the active modal widget, runs the edits, then clicks the named button to
    // close it.
    QTimer::singleShot(0, [edit, button] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        edit(*dialog);
        Child<QPushButton>(*dialog, button)->click();
    });
    window.Preferences_Click();
}

TEST_F(PreferencesWindowTest, OkStoresTheValuesAndCancelNothing) {
    MainWindow window;
    QPlainTextEdit* output = window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"));
    // Kept to show that Cancel changes nothing.
    const UserPreferences before = TestApp().Preferences();

    RunPreferences(
        window,
        [](QDialog& d) {
            Child<QLineEdit>(d, "ToolchainPathTextBox")->setText(Q("/nowhere"));
            Child<QCheckBox>(d, "SaveOnRunCheckBox")->setChecked(false);
        },
        "CancelButton");
    // Cancel keeps the record in force and writes nothing to the output.
    EXPECT_EQ(TestApp().Preferences(), before);
    EXPECT_FALSE(output->toPlainText().contains(Q("Preferences saved.")));

    RunPreferences(
        window,
        [](QDialog& d) {
            Child<QLineEdit>(d, "ToolchainPathTextBox")->setText(Q("  /opt/zb tools  "));
            Child<QCheckBox>(d, "SaveOnRunCheckBox")->setChecked(false);
            // A partly checked box is read as checked.
            Child<QCheckBox>(d, "ShowScopeGuidesCheckBox")->setCheckState(Qt::PartiallyChecked);  // counts as checked
            Child<QCheckBox>(d, "AutoIndentCheckBox")->setChecked(false);
            Child<QRadioButton>(d, "UseTabsRadioButton")->setChecked(true);
            // Zero is refused and read back as 4; the size 72.1 below is over the limit and read
            // back as 14.
            Child<QLineEdit>(d, "IndentSizeTextBox")->setText(Q("0"));  // refused: 4
            Child<QComboBox>(d, "EditorFontFamilyComboBox")->setEditText(Q("Fira Code"));
            Child<QLineEdit>(d, "EditorFontSizeTextBox")->setText(Q("72.1"));  // refused: 14
        },
        "OkButton");

    const UserPreferences after = TestApp().Preferences();
    // The path is stored trimmed.
    EXPECT_EQ(after.ToolchainPath, Q("/opt/zb tools"));
    EXPECT_FALSE(after.SaveOnRun);
    EXPECT_TRUE(after.ShowScopeGuides);
    EXPECT_FALSE(after.AutoIndent);
    EXPECT_TRUE(after.UseTabs);
    EXPECT_EQ(after.IndentSize, 4);
    EXPECT_EQ(after.EditorFontFamily, Q("Fira Code"));
    EXPECT_EQ(after.EditorFontSize, 14.0);
    // The dialog carries no theme, so the flavour in force is kept.
    EXPECT_EQ(after.ThemeFlavor, before.ThemeFlavor);
    // The output ends with the save notice, and the status bar says the preferences were updated.
    EXPECT_TRUE(output->toPlainText().endsWith(Q("Preferences saved.")));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text(), Q("Preferences updated."));

    // Saved to the file, and shown again the next time.
    QFile file(m_data.filePath(QStringLiteral("ZavikBasic/preferences.json")));
    // The file sits under this test's data folder, which SetUp set as XDG_DATA_HOME.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString json = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(json.contains(Q("/opt/zb tools"))) << json.toStdString();
    EXPECT_TRUE(json.contains(Q("Fira Code"))) << json.toStdString();
    // Reopening shows the stored values, with the size formatted as 14.
    RunPreferences(
        window,
        [](QDialog& d) {
            EXPECT_EQ(Child<QLineEdit>(d, "ToolchainPathTextBox")->text(), Q("/opt/zb tools"));
            EXPECT_TRUE(Child<QRadioButton>(d, "UseTabsRadioButton")->isChecked());
            EXPECT_EQ(Child<QLineEdit>(d, "EditorFontSizeTextBox")->text(), Q("14"));
        },
        "CancelButton");
}

TEST_F(PreferencesWindowTest, OkAppliesTheEditorSettingsToOpenDocuments) {
    MainWindow window;
    const auto document = window.CreateDocumentTab(Q("a.zb"), QString(), Q("Print 1\n"));
    // Line numbers start on and the font starts at another size, so the checks after OK show a
    // change.
    ASSERT_TRUE(document->Editor->ShowLineNumbers());
    ASSERT_NE(QFontInfo(document->Editor->font()).pixelSize(), 21);

    RunPreferences(
        window,
        [](QDialog& d) {
            Child<QCheckBox>(d, "ShowLineNumbersCheckBox")->setChecked(false);
            Child<QLineEdit>(d, "EditorFontSizeTextBox")->setText(Q("21"));
        },
        "OkButton");
    EXPECT_FALSE(document->Editor->ShowLineNumbers());
    // The new size 21 reaches the open editor as a 21-pixel font.
    EXPECT_EQ(QFontInfo(document->Editor->font()).pixelSize(), 21);
}

// Without a family in the preferences the dialog shows the font the editors use; OK
// without choosing another keeps the stored default.
TEST_F(PreferencesWindowTest, TheDefaultFontShownIsTheOneTheEditorsUse) {
    // Where Menlo is installed it would itself be the default shown, so there is nothing to check.
    if (PreferencesWindow::InstalledFontFamilies().contains(Q("Menlo"), Qt::CaseInsensitive))
        GTEST_SKIP() << "Menlo is installed here";
    UserPreferences preferences;
    preferences.EditorFontFamily = std::nullopt;
    // Installs a record with no family before the window is made.
    TestApp().UpdatePreferences(preferences);
    MainWindow window;
    const auto document = window.CreateDocumentTab(Q("a.zb"), QString(), Q("Print 1\n"));
    QString shown;
    RunPreferences(
        window,
        [&shown](QDialog& d) {
            shown = Child<QComboBox>(d, "EditorFontFamilyComboBox")->currentText();
            Child<QLineEdit>(d, "EditorFontSizeTextBox")->setText(Q("17"));
        },
        "OkButton");
    // The dialog shows an installed family other than Menlo, the same one the open editor uses.
    EXPECT_NE(shown, Q("Menlo"));
    EXPECT_TRUE(PreferencesWindow::InstalledFontFamilies().contains(shown, Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_EQ(QFontInfo(document->Editor->font()).family(), shown);
    // OK with the shown family untouched keeps the family unset while storing the new size 17, so
    // the configured family still reads as Menlo.
    EXPECT_EQ(TestApp().Preferences().EditorFontFamily, std::nullopt);
    EXPECT_EQ(TestApp().Preferences().EditorFontSize, 17.0);
    EXPECT_EQ(MainWindow::GetConfiguredEditorFontFamily(), Q("Menlo"));
}

}  // namespace
