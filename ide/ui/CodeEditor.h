#pragma once
// The code editor control: a plain-text editor whose text always holds LF line endings,
// whose positions are UTF-16 code units, and whose saved point lives in the undo
// history (undoing back to it makes the text unmodified again).

#include <QColor>
#include <QPlainTextEdit>
#include <QString>

namespace ZavikBasic::Ide {

class CodeEditor : public QPlainTextEdit {
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // The text with LF line endings (no-break spaces and other characters kept as typed).
    QString Text() const;
    // Starts a new history: nothing to undo, not modified. CR LF and CR become LF.
    void SetText(const QString& text);
    // Replaces the whole text as one undo step; the caret keeps its offset, clamped.
    void ReplaceText(const QString& text);

    // Marks the current point of the undo history as the saved state.
    void MarkSaved();
    // Away from the saved state (or never marked).
    bool IsModified() const;

    qint32 LineCount() const;
    // 1-based line and column of the caret; columns count UTF-16 code units.
    qint32 CaretLine() const;
    qint32 CaretColumn() const;
    qint32 CaretOffset() const;
    // Both raised to at least 1 and clamped to the text.
    void SetCaretLocation(qint32 line, qint32 column);
    void SetCaretOffset(qint32 offset);

    bool IsOverwriteMode() const { return overwriteMode(); }
    void SetOverwriteMode(bool on) { setOverwriteMode(on); }
    bool IsReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on) { setReadOnly(on); }

    // The line-number margin left of the text.
    bool ShowLineNumbers() const { return m_showLineNumbers; }
    void SetShowLineNumbers(bool show);
    void SetLineNumberColor(const QColor& color);
    int LineNumberMarginWidth() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LineNumberMargin;
    void UpdateLineNumberMargin();
    void PaintLineNumbers(QPaintEvent* event);

    QWidget* m_lineNumberMargin;
    bool m_showLineNumbers = true;
    QColor m_lineNumberColor{0x80, 0x80, 0x80};
};

}  // namespace ZavikBasic::Ide
