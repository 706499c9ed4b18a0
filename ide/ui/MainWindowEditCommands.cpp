// The Edit commands (Undo, Cut, Copy, Paste, Format Code) and Preferences.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "PreferencesWindow.h"
#include "ide/editor/DocumentFormatter.h"
#include "ide/shell/App.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

namespace ZavikBasic::Ide {

namespace {

// While a program is debugged the editors take no edits, and the commands that would edit
// do nothing at all (their menu items are disabled then).
bool RefusesEdits(const std::shared_ptr<DocumentTab>& document) {
    // A missing document or editor does not count as refusing, so callers still reach their own
    // null checks and status messages.
    return document && document->Editor && !document->Editor->AcceptsEdits();
}

}  // namespace

void MainWindow::Undo_Click() {
    const auto document = GetCurrentDocument();
    if (RefusesEdits(document)) return;
    if (document && document->Editor) document->Editor->Undo();
    SetStatus(QStringLiteral("Undo."));
}

void MainWindow::Cut_Click() {
    const auto document = GetCurrentDocument();
    if (RefusesEdits(document)) return;
    // The clipboard will no longer hold the remembered whole-line copy, so a later paste must not
    // be treated as a line paste.
    m_lastWholeLineCopy.reset();
    if (document && document->Editor) document->Editor->cut();
    SetStatus(QStringLiteral("Cut."));
}

void MainWindow::Copy_Click() {
    // Copy edits nothing, so it runs even while the editor refuses edits. It shares the whole-line
    // path of the copy key.
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] {
        const auto document = GetCurrentDocument();
        return document && document->Editor ? CopyEditorSelectionOrCurrentLineAsync(document->Editor)
                                            : QtFuture::makeReadyFuture();
    }));
}

void MainWindow::Paste_Click() {
    // The paste path checks AcceptsEdits itself, so no RefusesEdits check is made here.
    RunUiGuardedAsync(std::function<QFuture<void>()>([this] {
        const auto document = GetCurrentDocument();
        return document && document->Editor ? PasteEditorTextAsync(document->Editor) : QtFuture::makeReadyFuture();
    }));
}

void MainWindow::FormatCode_Click() {
    const auto document = GetCurrentDocument();
    // This check comes before RefusesEdits, so a document that is not code reports that, even
    // during debugging.
    if (!document || !IsCodeDocument(*document)) {
        SetStatus(QStringLiteral("No code document to format."));
        return;
    }
    if (RefusesEdits(document)) return;
    CodeEditor* editor = document->Editor;
    const QString text = editor ? editor->Text() : QString();
    const QString formatted = FormatDocumentText(text, GetConfiguredUseTabs(), GetConfiguredIndentSize());
    // Without an editor the formatter sees empty text. In either case, an unchanged result leaves
    // the document untouched.
    if (formatted == text || !editor) {
        SetStatus(QStringLiteral("Code is already formatted."));
        return;
    }
    // The caret stays at its place in the code of its line.
    const qsizetype caret = MapCaretAfterFormat(text, formatted, editor->CaretOffset());
    editor->ReplaceChangedText(formatted);  // one undo step
    editor->SetCaretOffset(qint32(caret));
    SetStatus(QStringLiteral("Code formatted."));
}

void MainWindow::Preferences_Click() {
    // The dialog is modal: exec() blocks until it closes, and nothing changes unless it was
    // accepted.
    RunUiGuardedAsync([this] {
        App* app = App::Current();
        if (!app) return;
        const UserPreferences current = app->Preferences();
        PreferencesWindow dialog(current.ToolchainPath, current.SaveOnRun, current.TrimTrailingSpacesOnSave,
                                 current.ShowLineNumbers, current.ShowScopeGuides, current.ShowRoutineSeparators,
                                 current.EditorFontFamily, ConfiguredEditorFontSize(&current), current.AutoIndent,
                                 current.AutoCloseControlBlocks, current.UseTabs, current.IndentSize, this);
        if (dialog.exec() != QDialog::Accepted) return;

        // Check boxes are read by object name, so these names must match the ones
        // PreferencesWindow gives its boxes.
        const auto checked = [&dialog](const char* name) {
            // A box in the undecided state counts as checked.
            const auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
            return box->checkState() != Qt::Unchecked;
        };
        // Starting from a copy of the current preferences keeps every field the dialog does not
        // set.
        UserPreferences updated = current;
        updated.ToolchainPath = dialog.ToolchainPath();
        updated.SaveOnRun = checked("SaveOnRunCheckBox");
        updated.TrimTrailingSpacesOnSave = checked("TrimTrailingSpacesOnSaveCheckBox");
        updated.ShowLineNumbers = checked("ShowLineNumbersCheckBox");
        updated.ShowScopeGuides = checked("ShowScopeGuidesCheckBox");
        updated.ShowRoutineSeparators = checked("ShowRoutineSeparatorsCheckBox");
        updated.AutoIndent = checked("AutoIndentCheckBox");
        updated.AutoCloseControlBlocks = checked("AutoCloseControlBlocksCheckBox");
        // A blank family is the default: stored as none, read as "Menlo".
        const QString family = dialog.EditorFontFamily();
        // For example, a family made only of spaces stores none. Any other text is stored as
        // typed, spaces included.
        updated.EditorFontFamily = family.trimmed().isEmpty() ? std::nullopt : std::optional(family);
        updated.EditorFontSize = dialog.EditorFontSize();
        updated.UseTabs = dialog.findChild<QRadioButton*>(QStringLiteral("UseTabsRadioButton"))->isChecked();
        updated.IndentSize = dialog.IndentSize();
        // The preferences are stored first. The open editors are then refreshed from the
        // configured font, size and line-number setting.
        app->UpdatePreferences(updated);
        ApplyEditorPreferencesToOpenDocuments();
        AppendOutput(QStringLiteral("Preferences saved."));
        SetStatus(QStringLiteral("Preferences updated."));
    });
}

}  // namespace ZavikBasic::Ide
