#include "PreferencesWindow.h"

#include "PreferencesValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ZavikBasic::Ide {

namespace {

// The box is created without a parent and becomes the dialog's child when its layout is installed.
QCheckBox* NamedCheckBox(const char* name, const char* text, bool checked) {
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

// Left-aligned and vertically centred, so it lines up with the field beside it.
QLabel* CentredLabel(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

PreferencesWindow::PreferencesWindow(const std::optional<QString>& toolchainPath, bool saveOnRun,
                                     bool trimTrailingSpacesOnSave, bool showLineNumbers, bool showScopeGuides,
                                     bool showRoutineSeparators, const std::optional<QString>& editorFontFamily,
                                     double editorFontSize, bool autoIndent, bool autoCloseControlBlocks, bool useTabs,
                                     qint32 indentSize, QWidget* owner)
    : QDialog(owner) {
    setObjectName(QStringLiteral("PreferencesWindow"));
    setWindowTitle(QStringLiteral("Preferences"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(8);

    // Row 0: toolchain folder.
    auto* toolchainRow = new QGridLayout;
    toolchainRow->setHorizontalSpacing(6);
    toolchainRow->addWidget(CentredLabel("Toolchain Path"), 0, 0);
    // No path gives an empty text, so the placeholder shows.
    m_toolchainPathTextBox = new QLineEdit(toolchainPath.value_or(QString()));
    m_toolchainPathTextBox->setObjectName(QStringLiteral("ToolchainPathTextBox"));
    m_toolchainPathTextBox->setMinimumWidth(260);
    m_toolchainPathTextBox->setPlaceholderText(QStringLiteral("Use default bundled toolchain"));
    toolchainRow->addWidget(m_toolchainPathTextBox, 0, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse..."));
    browse->setObjectName(QStringLiteral("BrowseButton"));
    browse->setMinimumWidth(74);
    // Each handler runs through a lambda with the dialog as context, so it is disconnected when
    // the dialog goes.
    connect(browse, &QPushButton::clicked, this, [this] { Browse_Click(); });
    toolchainRow->addWidget(browse, 0, 2);
    // The text box takes all extra width; the label and button keep theirs.
    toolchainRow->setColumnStretch(1, 1);
    root->addLayout(toolchainRow);

    // Rows 1 and 2.
    root->addWidget(NamedCheckBox("SaveOnRunCheckBox", "Save modified files automatically when running", saveOnRun));
    root->addWidget(
        NamedCheckBox("TrimTrailingSpacesOnSaveCheckBox", "Trim trailing spaces on save", trimTrailingSpacesOnSave));

    // Row 3: the editor aids, two columns.
    auto* aids = new QGridLayout;
    aids->setHorizontalSpacing(12);
    aids->setVerticalSpacing(6);
    aids->addWidget(NamedCheckBox("ShowLineNumbersCheckBox", "Show line numbers", showLineNumbers), 0, 0);
    aids->addWidget(NamedCheckBox("ShowScopeGuidesCheckBox", "Show nested block scope guides", showScopeGuides), 0, 1);
    aids->addWidget(NamedCheckBox("AutoIndentCheckBox", "Auto indent new lines", autoIndent), 1, 0);
    aids->addWidget(
        NamedCheckBox("AutoCloseControlBlocksCheckBox", "Auto-Close control blocks", autoCloseControlBlocks), 1, 1);
    // This box spans both columns of row 2.
    aids->addWidget(NamedCheckBox("ShowRoutineSeparatorsCheckBox", "Show separators above Function/Sub declarations",
                                  showRoutineSeparators),
                    2, 0, 1, 2);
    aids->setColumnStretch(0, 1);
    aids->setColumnStretch(1, 1);
    root->addLayout(aids);

    // Row 4: indent style.
    auto* indent = new QHBoxLayout;
    indent->setSpacing(8);
    indent->addWidget(CentredLabel("Indent style"));
    m_useTabsRadioButton = new QRadioButton(QStringLiteral("Tabs"));
    m_useTabsRadioButton->setObjectName(QStringLiteral("UseTabsRadioButton"));
    m_useSpacesRadioButton = new QRadioButton(QStringLiteral("Spaces"));
    m_useSpacesRadioButton->setObjectName(QStringLiteral("UseSpacesRadioButton"));
    // The group, owned by the dialog, keeps exactly one of the two radio buttons checked.
    auto* group = new QButtonGroup(this);
    group->setObjectName(QStringLiteral("IndentStyle"));
    group->addButton(m_useTabsRadioButton);
    group->addButton(m_useSpacesRadioButton);
    indent->addWidget(m_useTabsRadioButton);
    indent->addWidget(m_useSpacesRadioButton);
    m_indentSizeLabel = CentredLabel("Size");
    m_indentSizeLabel->setObjectName(QStringLiteral("IndentSizeLabel"));
    indent->addWidget(m_indentSizeLabel);
    m_indentSizeTextBox = new QLineEdit;
    m_indentSizeTextBox->setObjectName(QStringLiteral("IndentSizeTextBox"));
    m_indentSizeTextBox->setFixedWidth(52);
    m_indentSizeTextBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    indent->addWidget(m_indentSizeTextBox, 0, Qt::AlignLeft);
    indent->addStretch(1);
    root->addLayout(indent);

    // Row 5: editor font.
    auto* font = new QGridLayout;
    font->setHorizontalSpacing(6);
    font->addWidget(CentredLabel("Editor Font"), 0, 0);
    m_editorFontFamilyComboBox = new QComboBox;
    m_editorFontFamilyComboBox->setObjectName(QStringLiteral("EditorFontFamilyComboBox"));
    m_editorFontFamilyComboBox->setEditable(true);
    // A family typed and confirmed with Enter is not added to the list but stays as the box's
    // text.
    m_editorFontFamilyComboBox->setInsertPolicy(QComboBox::NoInsert);
    m_editorFontFamilyComboBox->setMinimumWidth(190);
    font->addWidget(m_editorFontFamilyComboBox, 0, 1);
    font->addWidget(CentredLabel("Size"), 0, 2);
    m_editorFontSizeTextBox = new QLineEdit;
    m_editorFontSizeTextBox->setObjectName(QStringLiteral("EditorFontSizeTextBox"));
    m_editorFontSizeTextBox->setFixedWidth(56);
    m_editorFontSizeTextBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    font->addWidget(m_editorFontSizeTextBox, 0, 3);
    font->setColumnStretch(1, 1);
    root->addLayout(font);

    // Row 6: OK and Cancel, on the right.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setMinimumWidth(72);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Ok_Click(); });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setMinimumWidth(72);
    connect(cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    // Not resizable: 500 wide, as high as the content.
    setMinimumSize(460, 236);
    setFixedWidth(500);
    // sizeHint is read after every row is added, so the height fits all the content, with 236 as
    // the floor.
    setFixedHeight(std::max(236, sizeHint().height()));

    (useTabs ? m_useTabsRadioButton : m_useSpacesRadioButton)->setChecked(true);
    // The indent size is shown unchecked and only bounded when IndentSize reads it.
    m_indentSizeTextBox->setText(QString::number(indentSize));
    connect(m_useTabsRadioButton, &QRadioButton::toggled, this, [this] { IndentStyleRadioButton_IsCheckedChanged(); });
    connect(m_useSpacesRadioButton, &QRadioButton::toggled, this,
            [this] { IndentStyleRadioButton_IsCheckedChanged(); });
    UpdateIndentSizeVisibility();
    ConfigureEditorFontChoices(editorFontFamily);
    // A size of 13.50 appears as "13.5".
    m_editorFontSizeTextBox->setText(FormatEditorFontSize(editorFontSize));
}

QStringList PreferencesWindow::InstalledFontFamilies() { return QFontDatabase::families(); }

QString PreferencesWindow::SystemFixedFontFamily() {
    // QFontInfo gives the family actually matched for the system fixed font, not the requested
    // name.
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

void PreferencesWindow::ConfigureEditorFontChoices(const std::optional<QString>& family) {
    const EditorFontChoices choices = BuildEditorFontChoices(InstalledFontFamilies(), family, SystemFixedFontFamily());
    m_systemDefaultFamily = choices.IsSystemDefault ? choices.Current : QString();
    m_editorFontFamilyComboBox->clear();
    m_editorFontFamilyComboBox->addItems(choices.Families);
    // findText with MatchFixedString compares ignoring case, so "consolas" selects "Consolas".
    // setEditText then shows Current in its own spelling.
    m_editorFontFamilyComboBox->setCurrentIndex(
        m_editorFontFamilyComboBox->findText(choices.Current, Qt::MatchFixedString));  // ignores case
    m_editorFontFamilyComboBox->setEditText(choices.Current);
}

void PreferencesWindow::UpdateIndentSizeVisibility() {
    // Any state other than Tabs checked counts as spaces.
    const bool spaces = !m_useTabsRadioButton->isChecked();
    m_indentSizeLabel->setVisible(spaces);
    m_indentSizeTextBox->setVisible(spaces);
}

void PreferencesWindow::IndentStyleRadioButton_IsCheckedChanged() { UpdateIndentSizeVisibility(); }

void PreferencesWindow::Browse_Click() {
    // A failing or cancelled picker leaves the text as it was.
    try {
        // Cancelling gives an empty folder, which leaves the text unchanged.
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Toolchain Folder"));
        if (!folder.trimmed().isEmpty()) m_toolchainPathTextBox->setText(folder);
    } catch (...) {}
}

// The caller learns the outcome from the dialog's result and reads the getters afterwards.
void PreferencesWindow::Ok_Click() { done(QDialog::Accepted); }
void PreferencesWindow::Cancel_Click() { done(QDialog::Rejected); }

std::optional<QString> PreferencesWindow::ToolchainPath() const {
    return ParseToolchainPath(m_toolchainPathTextBox->text());
}
// These getters parse the current text at each call, so an invalid entry reads as the default
// without the box changing.
qint32 PreferencesWindow::IndentSize() const { return ParseIndentSize(m_indentSizeTextBox->text()); }
double PreferencesWindow::EditorFontSize() const { return ParseEditorFontSize(m_editorFontSizeTextBox->text()); }

QString PreferencesWindow::EditorFontFamily() const {
    // An editable box's text is the selected entry, or what the user typed over it.
    const QString chosen = m_editorFontFamilyComboBox->currentText();
    if (!m_systemDefaultFamily.isEmpty() && chosen.trimmed().compare(m_systemDefaultFamily, Qt::CaseInsensitive) == 0)
        return QString();
    return chosen;
}

}  // namespace ZavikBasic::Ide
