#include "CodeEditor.h"

#include "ide/shell/DocumentTextFile.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

namespace ZavikBasic::Ide {

class LineNumberMargin : public QWidget {
public:
    explicit LineNumberMargin(CodeEditor* editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return {m_editor->LineNumberMarginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->PaintLineNumbers(event); }

private:
    CodeEditor* m_editor;
};

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), m_lineNumberMargin(new LineNumberMargin(this)) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateLineNumberMargin(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_lineNumberMargin->scroll(0, dy);
        else
            m_lineNumberMargin->update(0, rect.y(), m_lineNumberMargin->width(), rect.height());
    });
    UpdateLineNumberMargin();
}

void CodeEditor::SetShowLineNumbers(bool show) {
    m_showLineNumbers = show;
    UpdateLineNumberMargin();
}

void CodeEditor::SetLineNumberColor(const QColor& color) {
    m_lineNumberColor = color;
    m_lineNumberMargin->update();
}

int CodeEditor::LineNumberMarginWidth() const {
    if (!m_showLineNumbers) return 0;
    const int digits = int(QString::number(LineCount()).size());
    return 8 + fontMetrics().horizontalAdvance(u'9') * std::max(2, digits);
}

void CodeEditor::UpdateLineNumberMargin() {
    setViewportMargins(LineNumberMarginWidth(), 0, 0, 0);
    m_lineNumberMargin->setVisible(m_showLineNumbers);
    const QRect area = contentsRect();
    m_lineNumberMargin->setGeometry(area.left(), area.top(), LineNumberMarginWidth(), area.height());
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    UpdateLineNumberMargin();
}

void CodeEditor::PaintLineNumbers(QPaintEvent* event) {
    QPainter painter(m_lineNumberMargin);
    painter.setPen(m_lineNumberColor);
    painter.setFont(font());
    const int width = m_lineNumberMargin->width() - 4;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
        if (bounds.top() > event->rect().bottom()) break;
        if (block.isVisible() && bounds.bottom() >= event->rect().top()) {
            painter.drawText(QRectF(0, bounds.top(), width, fontMetrics().height()), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
    }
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
