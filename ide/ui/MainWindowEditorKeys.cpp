// What keys and typed text do in a document editor beyond the editor's own handling:
// overwrite mode for every editor, line moves that carry breakpoints, the whole-line
// clipboard, the completion key, and the typing aids (auto-indent, auto-close, casing)
// applied as edits of their own.
#include "MainWindow.h"
#include "ide/shell/ConfiguredSettings.h"

#include "CodeEditor.h"
#include "CompletionPopup.h"
#include "DocumentWorkspace.h"
#include "WindowKeyTable.h"
#include "ide/editor/EditorLineClipboardHelper.h"
#include "ide/editor/EditorLineMoveHelper.h"
#include "ide/editor/EditorTypingAids.h"
#include "ide/editor/ParameterHints.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextBlock>

namespace ZavikBasic::Ide {

namespace {

// The key of the primary modifier itself.
bool IsPrimaryShortcutKey(int key) { return key == Qt::Key_Control; }

// Modifiers that count for a key's meaning (the keypad flag does not).
Qt::KeyboardModifiers HeldModifiers(const QKeyEvent* event) {
    // For example, Enter on the keypad arrives with the keypad flag. Once masked, it compares
    // equal to Qt::NoModifier and counts as a plain Enter below.
    return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Aids started from keys report nothing; no failure may leave the event handler.
template <typename Action>
void Quietly(Action&& action) {
    // Every exception is swallowed, so a throwing aid cannot propagate out of Qt's event handling.
    try {
        action();
    } catch (...) {}
}

}  // namespace

void MainWindow::ConfigureEditorKeys(CodeEditor* editor) {
    // If Editor_KeyDown throws, consumed stays false and the editor handles the key itself.
    editor->AddKeyDownHandler([this, editor](QKeyEvent* event) {
        bool consumed = false;
        Quietly([&] { consumed = Editor_KeyDown(editor, event); });
        return consumed;
    });
    editor->AddTextEnteredHandler(
        [this, editor](const QString& text) { Quietly([&] { Editor_TextEntered(editor, text); }); });
    editor->AddKeyUpHandler([this, editor](QKeyEvent* event) { Quietly([&] { Editor_KeyUp(editor, event); }); });
}

bool MainWindow::Editor_KeyDown(CodeEditor* editor, QKeyEvent* event) {
    // Either lookup may give nothing. The key handling below still runs; only the steps bound to a
    // document are skipped.
    const auto document = m_documentWorkspace ? m_documentWorkspace->FindDocumentByEditor(editor) : nullptr;
    // An open completion popup sees the key first. If it takes the key, none of the window's key
    // commands run.
    if (document && document->CompletionWindow && document->CompletionWindow->HandleKey(event)) return true;

    const int key = event->key();
    const Qt::KeyboardModifiers held = HeldModifiers(event);
    // The navigation hover is refreshed as shown while the primary modifier is held, or when it is
    // the key just pressed.
    if ((held & PrimaryModifier) == PrimaryModifier || IsPrimaryShortcutKey(key))
        RefreshEditorNavigationHover(editor, true);
    // Insert toggles overwrite mode for every open editor, not just this one.
    if (key == Qt::Key_Insert && held == Qt::NoModifier) {
        SetOverwriteMode(!m_isOverwriteMode);
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && held == Qt::AltModifier) {
        MoveSelectedEditorLines(editor, key == Qt::Key_Down);
        return true;
    }
    // Recorded on each key press and read by Editor_TextEntered. Shift+Enter, for example, stores
    // false, so its newline gets an indent but no auto-close.
    if (document)
        document->PlainEnterPressed = (key == Qt::Key_Return || key == Qt::Key_Enter) && held == Qt::NoModifier;
    if (held == PrimaryModifier && key == Qt::Key_C) {
        // Both clipboard commands finish at once, so their futures are not kept.
        CopyEditorSelectionOrCurrentLineAsync(editor);
        return true;
    }
    if (held == PrimaryModifier && key == Qt::Key_V) {
        PasteEditorTextAsync(editor);
        return true;
    }
    // Only the Control bit is tested, so Ctrl+Shift+Space also opens completion.
    if (key == Qt::Key_Space && (held & Qt::ControlModifier)) {
        ShowCompletion(editor);
        return true;
    }
    // Returning false leaves the key to the editor's own handling.
    return false;
}

void MainWindow::Editor_KeyUp(CodeEditor* editor, QKeyEvent* event) {
    const bool held = (event->modifiers() & PrimaryModifier) == PrimaryModifier;
    // The hover stays on only while the modifier is still held and the released key is not Control
    // itself. Releasing Control turns it off.
    RefreshEditorNavigationHover(editor, !IsPrimaryShortcutKey(event->key()) && held);
}

void MainWindow::Editor_TextEntered(CodeEditor* editor, const QString& text) {
    if (text.isEmpty()) return;
    // Entered text that holds a newline takes the Enter path only: no casing or parameter hint is
    // applied to it.
    if (text.contains(u'\n')) {
        const auto document = m_documentWorkspace ? m_documentWorkspace->FindDocumentByEditor(editor) : nullptr;
        // A large document is plain text: closing a block would read every line per Enter.
        const bool autoClose = document && document->PlainEnterPressed && GetConfiguredAutoCloseControlBlocks() &&
                               !editor->IsLargeDocument();
        // The flag is cleared at once, so a newline entered later by other means does not reuse
        // this Enter's flag.
        if (document) document->PlainEnterPressed = false;
        // The indent comes first; the auto-close then works from the caret the indent left.
        ApplyAutoIndent(editor);
        if (autoClose) TryAutoCloseControlBlock(editor);
        return;
    }
    // The typed length tells the casing aid how much of the line has just arrived.
    if (FinishesWord(text)) AutoCapitalizeReservedWord(editor, qint32(text.size()));
    // A closing parenthesis ends the call, so its hint is closed rather than refreshed.
    if (text.contains(u')')) {
        CloseParameterHint(editor);
    } else if (ShouldRefreshParameterHintOnTextInput(text)) {
        QueueParameterHintUpdate(editor, false);
    }
}

void MainWindow::SetOverwriteMode(bool on) {
    // The host's IsOverwriteMode hands this flag to the workspace.
    m_isOverwriteMode = on;
    if (m_documentWorkspace) {
        for (const auto& document : m_documentWorkspace->Documents()) {
            if (document->Editor) document->Editor->SetOverwriteMode(on);
        }
    }
    UpdateInsertModeStatus();
}

void MainWindow::MoveSelectedEditorLines(CodeEditor* editor, bool moveDown) {
    if (!editor->AcceptsEdits()) return;  // before the breakpoints move
    const auto document = m_documentWorkspace ? m_documentWorkspace->FindDocumentByEditor(editor) : nullptr;
    const QTextCursor cursor = editor->textCursor();
    std::vector<std::int32_t> breakpoints;
    std::optional<std::int32_t> executionLine;
    if (document) {
        // The helper works on a copy; the document's marks change only once the move has taken
        // place.
        breakpoints.assign(document->Breakpoints.begin(), document->Breakpoints.end());
        executionLine = document->ActiveExecutionLine;
    }
    const EditorLineMoveResult result = EditorLineMoveHelper::MoveSelectedLines(
        editor->Text(), cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), cursor.position(),
        moveDown, document ? &breakpoints : nullptr, executionLine);
    // When nothing moved, the text, marks and selection are left as they were.
    if (!result.HasChanges) return;
    // The marks move first; the edit's own handler then only checks them against the new text.
    if (document) {
        document->Breakpoints = std::set<qint32>(result.Breakpoints.begin(), result.Breakpoints.end());
        document->ActiveExecutionLine = result.ActiveExecutionLine;
    }
    editor->ReplaceChangedText(result.Text);
    editor->SetSelection(result.SelectionStart, result.SelectionLength, result.CaretOffset);
    if (document) {
        // The moved breakpoints are stored, redrawn and pushed on without waiting.
        m_documentWorkspace->PersistDocumentBreakpoints(document);
        UpdateDocumentDebugState(document);
        PushBreakpointsWithoutWaiting();
    }
}

QFuture<void> MainWindow::CopyEditorSelectionOrCurrentLineAsync(CodeEditor* editor) {
    const QTextCursor cursor = editor->textCursor();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString line;
    // The whole line is copied only when nothing is selected and the helper finds a line to copy
    // at the caret.
    if (!cursor.hasSelection() && clipboard &&
        EditorLineClipboardHelper::TryGetWholeLineCopyText(editor->Text(), cursor.selectionStart(), 0,
                                                           cursor.position(), line)) {
        clipboard->setText(line);
        // The line is remembered so that a paste of exactly this text is treated as a line paste.
        m_lastWholeLineCopy = line;
        SetStatus(QStringLiteral("Copy line."));
        return QtFuture::makeReadyFuture();
    }
    // A selection is copied as usual, and the remembered line copy is forgotten.
    m_lastWholeLineCopy.reset();
    editor->copy();
    SetStatus(QStringLiteral("Copy."));
    return QtFuture::makeReadyFuture();
}

QFuture<void> MainWindow::PasteEditorTextAsync(CodeEditor* editor) {
    if (!editor->AcceptsEdits()) return QtFuture::makeReadyFuture();
    const QTextCursor cursor = editor->textCursor();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!cursor.hasSelection() && clipboard) {
        const QString pasted = clipboard->text();
        // Only text equal to the remembered line copy is pasted as a line. Text copied elsewhere,
        // for example in another application, falls to the plain paste below.
        if (!pasted.isEmpty() && m_lastWholeLineCopy && pasted == *m_lastWholeLineCopy) {
            const EditorClipboardPasteResult result = EditorLineClipboardHelper::PasteClipboardText(
                editor->Text(), cursor.selectionStart(), 0, cursor.position(), pasted, true);
            editor->ReplaceChangedText(result.Text);
            editor->SetSelection(result.SelectionStart, result.SelectionLength, result.CaretOffset);
            SetStatus(QStringLiteral("Paste line."));
            return QtFuture::makeReadyFuture();
        }
    }
    editor->paste();
    SetStatus(QStringLiteral("Paste."));
    return QtFuture::makeReadyFuture();
}

// The aids below read only the lines they need, not the whole text, on every keystroke.

void MainWindow::ApplyAutoIndent(CodeEditor* editor) {
    if (!GetConfiguredAutoIndent()) return;
    const QTextBlock line = editor->textCursor().block();
    const QTextBlock previous = line.previous();
    if (!previous.isValid()) return;
    const QString lines = previous.text() + u'\n' + line.text();
    // For example, with the previous line "If x Then" starting at offset 100 and the caret at 110
    // on the new line, lines is "If x Then" plus a newline plus that line, and caret is 10. The
    // edit's offsets come back relative to 100.
    const qint32 caret = editor->CaretOffset() - previous.position();
    if (const auto edit = ComputeAutoIndent(lines, caret, GetConfiguredIndentUnit())) {
        const qint32 at = previous.position();
        // Offsets are turned back from line-relative values into document positions by adding the
        // previous line's start.
        editor->ApplyEdit(at + edit->Offset, edit->Length, edit->Text, at + edit->CaretOffset);
    }
}

// The auto-close edit is computed on the whole text, so its offsets are already document positions
// and are applied unchanged.
void MainWindow::TryAutoCloseControlBlock(CodeEditor* editor) {
    // Whether a later line closes the block needs the whole text.
    if (const auto edit = ComputeAutoCloseControlBlock(editor->Text(), editor->CaretOffset()))
        editor->ApplyEdit(edit->Offset, edit->Length, edit->Text, edit->CaretOffset);
}

void MainWindow::AutoCapitalizeReservedWord(CodeEditor* editor, qint32 typedLength) {
    // Words, strings and comments never span lines.
    const QTextBlock line = editor->textCursor().block();
    const qint32 at = line.position();
    // Offsets are line-relative. With the line at 200 and the caret at 215, the aid gets caret 15,
    // and its edit is shifted back by 200.
    if (const auto edit = ComputeReservedWordCasing(line.text(), editor->CaretOffset() - at, typedLength))
        editor->ApplyEdit(at + edit->Offset, edit->Length, edit->Text, at + edit->CaretOffset);
}

}  // namespace ZavikBasic::Ide
