#pragma once
// The code editor control: a plain-text editor whose text always holds LF line endings,
// whose positions are UTF-16 code units, and whose saved point lives in the undo
// history (undoing back to it makes the text unmodified again).

#include "ide/editor/EditorLineShift.h"
#include "ide/editor/EditorRowGeometry.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace ZavikBasic::Ide {

// Something painted under the text, in view coordinates. Background-layer renderers paint
// first, then selection-layer ones; each layer in the order added. The selection and the
// text are painted over all of them.
class EditorBackgroundRenderer {
public:
    enum class Layer { Background = 0, Selection = 1 };
    virtual ~EditorBackgroundRenderer() = default;
    virtual Layer DrawLayer() const = 0;
    virtual void Draw(QPainter& painter) = 0;
};

// One edit of the text (not a change of colours): where, how many characters went and
// came, and which lines moved.
struct EditorTextChange {
    qint32 Offset = 0;
    qint32 Removed = 0;
    qint32 Added = 0;
    EditorLineEdit Lines;  // Delta() 0 when the line count stayed
};

class CodeEditor : public QPlainTextEdit {
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // The text with LF line endings (no-break spaces and other characters kept as typed).
    QString Text() const;
    // Starts a new history: nothing to undo, not modified. CR LF and CR become LF. A large
    // text goes in by slices of lines, the first now and the rest at background priority:
    // meanwhile the editor takes no input, reports no edits, is not modified, and Text()
    // is the whole text already. Edits made through this class finish the loading first.
    void SetText(const QString& text);
    bool IsLoading() const { return !m_loadingText.isNull(); }
    // Puts the rest of a loading text in at once.
    void FinishLoading();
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
    bool IsReadOnly() const { return IsLoading() ? m_readOnlyAfterLoading : isReadOnly(); }
    void SetReadOnly(bool on);
    // The one check of every edit that is not typed: commands, typing aids, completion,
    // undo and redo, pastes and drops. A read-only editor (while a program is debugged) or
    // one still taking in a large text takes none of them.
    bool AcceptsEdits() const { return !IsLoading() && !isReadOnly(); }
    // The editor's own undo and redo, refused while the editor takes no edits.
    void Undo();
    void Redo();

    // The line-number margin left of the text.
    bool ShowLineNumbers() const { return m_showLineNumbers; }
    void SetShowLineNumbers(bool show);
    // Set from the text given to SetText (see ide/editor/LargeDocument.h).
    bool IsLargeDocument() const { return m_isLargeDocument; }
    void SetLineNumberColor(const QColor& color);
    int LineNumberMarginWidth() const;
    // Width from the font size for the digits of the line count (at least two), plus extra.
    static int DesiredLineNumberMarginWidth(double fontSize, qint32 lineCount, double extra);
    QColor LineNumberColor() const { return m_lineNumberColor; }

    // The current line's band, painted under everything else.
    void SetCurrentLineColors(const QColor& background, const QColor& border);

    // The editor owns its renderers.
    EditorBackgroundRenderer* AddBackgroundRenderer(std::unique_ptr<EditorBackgroundRenderer> renderer);
    // Called after every edit of the text, in the order added; colour changes are no edits.
    void AddTextEditedHandler(std::function<void(const EditorTextChange&)> handler);
    // Pointer moves over the text (view coordinates) and the pointer leaving it.
    void AddPointerHandlers(std::function<void(QPointF)> moved, std::function<void()> exited);
    // Key presses reach these first, in the order added; one that returns true consumes
    // the key. Text that a key then typed (Enter types "\n") goes to the text-entered
    // handlers after the editor inserted it.
    void AddKeyDownHandler(std::function<bool(QKeyEvent*)> handler);
    void AddTextEnteredHandler(std::function<void(const QString&)> handler);
    void AddKeyUpHandler(std::function<void(QKeyEvent*)> handler);

    // Replaces length characters at offset by text as one undo step; the caret goes to
    // caretOffset. False (and nothing changes) while the editor takes no edits.
    bool ApplyEdit(qint32 offset, qint32 length, const QString& text, qint32 caretOffset);
    // Replaces the whole text as one undo step, editing only the lines that differ, so
    // colours, marks and the view of the unchanged lines stay. False when refused.
    bool ReplaceChangedText(const QString& text);
    // Selects length characters from start; an empty selection puts the caret at caretOffset.
    void SetSelection(qint32 start, qint32 length, qint32 caretOffset);

    // The lines shown, in view coordinates.
    std::vector<VisualRow> VisibleRows() const;
    // The rectangles that the text from offset covers, one per visual line, in view
    // coordinates (not widened at line ends).
    std::vector<QRectF> TextRangeRects(qint32 offset, qint32 length) const;
    // Document offsets from the first shown line's start to the last shown line's end.
    std::pair<qint32, qint32> VisibleTextRange() const;
    // The 0-based index of the first line shown, and how many lines the view holds, cheaply.
    int FirstShownLineIndex() const;
    int ShownLineCapacity() const;
    double DefaultLineHeight() const;
    double SpaceWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LineNumberMargin;
    void UpdateLineNumberMargin();
    void PaintLineNumbers(QPaintEvent* event);
    void Document_ContentsChange(int offset, int removed, int added);
    void LoadNextSlice();
    void RaiseTextEntered(const QString& text);

    QWidget* m_lineNumberMargin;
    bool m_showLineNumbers = true;
    QColor m_lineNumberColor{0x80, 0x80, 0x80};
    QColor m_currentLineBackground{0xF6, 0xF2, 0xE8};
    QColor m_currentLineBorder{0xE0, 0xD9, 0xC7};
    std::vector<std::unique_ptr<EditorBackgroundRenderer>> m_renderers;
    std::vector<std::function<void(const EditorTextChange&)>> m_textEditedHandlers;
    std::vector<std::function<void(QPointF)>> m_pointerMovedHandlers;
    std::vector<std::function<void()>> m_pointerExitedHandlers;
    std::vector<std::function<bool(QKeyEvent*)>> m_keyDownHandlers;
    std::vector<std::function<void(const QString&)>> m_textEnteredHandlers;
    std::vector<std::function<void(QKeyEvent*)>> m_keyUpHandlers;
    int m_revision = 0;
    qint32 m_lineCount = 1;
    QString m_loadingText;               // the whole text while it loads, else null
    std::vector<qsizetype> m_sliceEnds;  // where the slices still to load end
    bool m_readOnlyAfterLoading = false;
    bool m_isLargeDocument = false;
};

}  // namespace ZavikBasic::Ide
