#include "CodeEditor.h"

#include "ide/shell/DocumentTextFile.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

namespace ZavikBasic::Ide {

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
}

QString CodeEditor::Text() const {
    // toPlainText would turn no-break spaces into blanks; the raw text keeps them and only
    // its block separators need to become LF.
    QString text = document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
    }
    return text;
}

void CodeEditor::SetText(const QString& text) {
    setPlainText(ToEditorText(text));
    document()->clearUndoRedoStacks();
    document()->setModified(false);
}

void CodeEditor::ReplaceText(const QString& text) {
    const qint32 offset = CaretOffset();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(ToEditorText(text));
    cursor.endEditBlock();
    SetCaretOffset(offset);
}

void CodeEditor::MarkSaved() { document()->setModified(false); }

bool CodeEditor::IsModified() const { return document()->isModified(); }

qint32 CodeEditor::LineCount() const { return std::max(1, document()->blockCount()); }

qint32 CodeEditor::CaretLine() const { return textCursor().blockNumber() + 1; }

qint32 CodeEditor::CaretColumn() const { return textCursor().positionInBlock() + 1; }

qint32 CodeEditor::CaretOffset() const { return textCursor().position(); }

void CodeEditor::SetCaretLocation(qint32 line, qint32 column) {
    const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 1, LineCount()) - 1);
    const qint32 inBlock = std::clamp(column, 1, block.length()) - 1;  // length counts the separator
    QTextCursor cursor(document());
    cursor.setPosition(block.position() + inBlock);
    setTextCursor(cursor);
}

void CodeEditor::SetCaretOffset(qint32 offset) {
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(offset, 0, document()->characterCount() - 1));
    setTextCursor(cursor);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    // The widget's own Shift+Enter inserts a soft break inside the line; here it is a
    // real line break like Enter.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
        textCursor().insertBlock();
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source->hasText()) return;
    textCursor().insertText(ToEditorText(source->text()));
    ensureCursorVisible();
}

}  // namespace ZavikBasic::Ide
