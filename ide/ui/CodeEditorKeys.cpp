// The code editor's keys and edits: key-down handlers before the editor's own handling,
// text-entered handlers after it, key-up handlers, and edits that each make one undo step.
#include "CodeEditor.h"

#include "ide/shell/DocumentTextFile.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace ZavikBasic::Ide {

namespace {

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The text a key press types: "\n" for Enter, else the key's printable text. Control
// characters (Backspace, Delete, Escape, Ctrl+letter) type nothing.
QString TypedText(const QKeyEvent* event) {
    if (IsEnterKey(event->key())) return QStringLiteral("\n");
    const QString text = event->text();
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\t') return QString();
    }
    return text;
}

}  // namespace

void CodeEditor::AddKeyDownHandler(std::function<bool(QKeyEvent*)> handler) {
    m_keyDownHandlers.push_back(std::move(handler));
}

void CodeEditor::AddTextEnteredHandler(std::function<void(const QString&)> handler) {
    m_textEnteredHandlers.push_back(std::move(handler));
}

void CodeEditor::AddKeyUpHandler(std::function<void(QKeyEvent*)> handler) {
    m_keyUpHandlers.push_back(std::move(handler));
}

void CodeEditor::RaiseTextEntered(const QString& text) {
    for (const auto& handler : m_textEnteredHandlers) handler(text);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    // While a large text loads only the widget's own keys run: they move and select, the
    // editor being read-only, and the handlers' edits would wait for the whole text.
    for (const auto& handler : IsLoading() ? decltype(m_keyDownHandlers)() : m_keyDownHandlers) {
        if (handler(event)) {
            event->accept();
            return;
        }
    }
    const int revision = document()->revision();
    const QString typed = AcceptsEdits() ? TypedText(event) : QString();
    // The widget's own Shift+Enter inserts a soft break inside the line; here it is a
    // real line break like Enter.
    if (IsEnterKey(event->key()) && (event->modifiers() & Qt::ShiftModifier) && AcceptsEdits()) {
        textCursor().insertBlock();
        ensureCursorVisible();
        event->accept();
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    if (!typed.isEmpty() && document()->revision() != revision) RaiseTextEntered(typed);
}

void CodeEditor::keyReleaseEvent(QKeyEvent* event) {
    for (const auto& handler : m_keyUpHandlers) handler(event);
    QPlainTextEdit::keyReleaseEvent(event);
}

void CodeEditor::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    QPlainTextEdit::inputMethodEvent(event);
    if (!committed.isEmpty() && AcceptsEdits()) RaiseTextEntered(committed);
}

void CodeEditor::Undo() {
    if (AcceptsEdits()) undo();
}

void CodeEditor::Redo() {
    if (AcceptsEdits()) redo();
}

bool CodeEditor::ApplyEdit(qint32 offset, qint32 length, const QString& text, qint32 caretOffset) {
    FinishLoading();  // the edit applies to the whole text
    if (!AcceptsEdits()) return false;
    const qint32 size = document()->characterCount() - 1;
    const qint32 from = std::clamp(offset, 0, size);
    const qint32 to = std::clamp(offset + std::max(length, 0), from, size);
    // The edit block starts at the caret: undoing the edit puts the caret back there.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(ToEditorText(text));
    cursor.endEditBlock();
    SetCaretOffset(caretOffset);
    return true;
}

bool CodeEditor::ReplaceChangedText(const QString& text) {
    FinishLoading();
    const QString old = Text();
    const QString wanted = ToEditorText(text);
    const qsizetype shorter = std::min(old.size(), wanted.size());
    qsizetype prefix = 0;
    while (prefix < shorter && old[prefix] == wanted[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == wanted[wanted.size() - 1 - suffix]) ++suffix;
    if (prefix == old.size() && prefix == wanted.size()) return AcceptsEdits();
    // Whole lines are replaced, so marks of lines that moved move with them.
    prefix = prefix == 0 ? 0 : old.lastIndexOf(u'\n', prefix - 1) + 1;
    while (suffix > 0 && suffix < old.size() && old[old.size() - suffix - 1] != u'\n') --suffix;
    const qint32 caret = CaretOffset();
    return ApplyEdit(qint32(prefix), qint32(old.size() - prefix - suffix),
                     wanted.mid(prefix, wanted.size() - prefix - suffix), caret);
}

void CodeEditor::SetSelection(qint32 start, qint32 length, qint32 caretOffset) {
    const qint32 size = document()->characterCount() - 1;
    const qint32 from = std::clamp(start, 0, size);
    const qint32 to = std::clamp(start + std::max(length, 0), from, size);
    QTextCursor cursor(document());
    if (from == to) {
        cursor.setPosition(std::clamp(caretOffset, 0, size));
    } else if (caretOffset <= from) {  // the caret stays at the selection's start
        cursor.setPosition(to);
        cursor.setPosition(from, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace ZavikBasic::Ide
