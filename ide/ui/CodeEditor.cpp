/*
 * Builds the editor on QPlainTextEdit. A child widget paints the line numbers from the editor's
 * block geometry. paintEvent draws the current-line band and the background renderers before the
 * base class paints the text. A contentsChange listener turns edits that move the revision into
 * EditorTextChange records for the edited handlers. A large text goes in by slices, one per call
 * posted at background priority, while m_loadingText holds the whole text and the editor stays
 * read-only with undo off. The geometry queries walk the blocks starting from the first visible
 * one.
 */
#include "CodeEditor.h"

#include "BackgroundPriority.h"
#include "ide/editor/EditorText.h"
#include "ide/editor/LargeDocument.h"
#include "ide/editor/MemberExpressionText.h"
#include "ide/shell/DocumentTextFile.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace ZavikBasic::Ide {

// Sits in the viewport's left margin. Its width and its painting both come from the editor, which
// keeps all the state.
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
    // A new block can add a digit to the line count, which widens the margin.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateLineNumberMargin(); });
    // Scrolling shifts the numbers already painted by dy. Any other repaint of the text redraws
    // the same horizontal strip of the margin.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_lineNumberMargin->scroll(0, dy);
        else
            m_lineNumberMargin->update(0, rect.y(), m_lineNumberMargin->width(), rect.height());
    });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int offset, int removed, int added) { Document_ContentsChange(offset, removed, added); });
    // paintEvent paints the current-line band, so the viewport has to repaint whenever the caret
    // moves.
    connect(this, &QPlainTextEdit::cursorPositionChanged, viewport(), [this] { viewport()->update(); });
    viewport()->setMouseTracking(true);
    // This is the baseline for Document_ContentsChange: later changes that leave this revision
    // unchanged are recolouring, not edits.
    m_revision = document()->revision();
    UpdateLineNumberMargin();
}

void CodeEditor::Document_ContentsChange(int offset, int removed, int added) {
    // Re-colouring a line reports a change too, but only edits move the revision on.
    if (document()->revision() == m_revision) return;
    m_revision = document()->revision();
    if (IsLoading()) return;  // slices of the text being set, not edits
    EditorTextChange change{offset, removed, added, {}};
    const qint32 oldCount = m_lineCount;
    m_lineCount = LineCount();
    if (m_lineCount != oldCount) {
        // The lines are read off the document's blocks: copying a long text per Enter costs.
        const int last = document()->characterCount() - 1;
        const int at = std::clamp(offset, 0, last);
        const QTextBlock first = document()->findBlock(at);
        const int inserted =
            document()->findBlock(std::clamp(at + added, at, last)).blockNumber() - first.blockNumber();
        // Passes the 1-based line of the edit, whether the edit starts at that line's beginning,
        // the lines removed and the lines inserted.
        change.Lines = EditorLineEdit::FromLineChange(first.blockNumber() + 1, at == first.position(),
                                                      inserted - (m_lineCount - oldCount), inserted);
    }
    for (const auto& handler : m_textEditedHandlers) handler(change);
}

EditorBackgroundRenderer* CodeEditor::AddBackgroundRenderer(std::unique_ptr<EditorBackgroundRenderer> renderer) {
    // The editor keeps ownership. The returned pointer lets the caller reach the renderer without
    // owning it.
    m_renderers.push_back(std::move(renderer));
    viewport()->update();
    return m_renderers.back().get();
}

void CodeEditor::AddTextEditedHandler(std::function<void(const EditorTextChange&)> handler) {
    m_textEditedHandlers.push_back(std::move(handler));
}

void CodeEditor::AddPointerHandlers(std::function<void(QPointF)> moved, std::function<void()> exited) {
    if (moved) m_pointerMovedHandlers.push_back(std::move(moved));
    if (exited) m_pointerExitedHandlers.push_back(std::move(exited));
}

bool CodeEditor::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const QPointF position = static_cast<QMouseEvent*>(event)->position();
        for (const auto& handler : m_pointerMovedHandlers) handler(position);
    } else if (event->type() == QEvent::Leave) {
        for (const auto& handler : m_pointerExitedHandlers) handler();
    }
    return QPlainTextEdit::viewportEvent(event);
}

void CodeEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class selects the word first. The selection is widened only when it starts on an
    // identifier character, so a selection of punctuation stays as it was.
    QPlainTextEdit::mouseDoubleClickEvent(event);
    // A word is a whole name: its type suffix belongs to it (score% is one word, not two).
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return;
    const QTextBlock block = document()->findBlock(cursor.selectionStart());
    const QString line = block.text();
    const qsizetype start = cursor.selectionStart() - block.position();
    if (start >= line.size() || !IsEditorIdentifierCharacter(line[start])) return;
    const auto name = TryGetIdentifierBoundsAtOrBefore(line, start);
    if (!name) return;
    cursor.setPosition(block.position() + int(name->Start));
    cursor.setPosition(block.position() + int(name->End), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CodeEditor::SetCurrentLineColors(const QColor& background, const QColor& border) {
    m_currentLineBackground = background;
    m_currentLineBorder = border;
    viewport()->update();
}

void CodeEditor::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(viewport());
        painter.setClipRect(event->rect());
        const QTextBlock caretBlock = textCursor().block();
        if (caretBlock.isVisible()) {
            const QRectF bounds = blockBoundingGeometry(caretBlock).translated(contentOffset());
            // Inset by half a pixel so the 1-pixel border falls on whole pixels inside the
            // viewport.
            const QRectF band(0.5, bounds.top() + 0.5, viewport()->width() - 1.0, bounds.height() - 1.0);
            painter.fillRect(band, m_currentLineBackground);
            painter.setPen(QPen(m_currentLineBorder, 1));
            painter.drawRect(band);
        }
        // Every background renderer draws before any selection renderer. save and restore keep one
        // renderer's painter state from reaching the next.
        for (const auto layer :
             {EditorBackgroundRenderer::Layer::Background, EditorBackgroundRenderer::Layer::Selection}) {
            for (const auto& renderer : m_renderers) {
                if (renderer->DrawLayer() != layer) continue;
                painter.save();
                renderer->Draw(painter);
                painter.restore();
            }
        }
    }
    QPlainTextEdit::paintEvent(event);
}

std::vector<VisualRow> CodeEditor::VisibleRows() const {
    std::vector<VisualRow> rows;
    const double viewHeight = viewport()->height();
    // Hidden blocks are skipped, and the walk ends at the first block whose top lies below the
    // view. Line numbers are 1-based.
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible()) continue;
        const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
        if (bounds.top() > viewHeight) break;
        rows.push_back({block.blockNumber() + 1, bounds.top(), bounds.height()});
    }
    return rows;
}

std::vector<QRectF> CodeEditor::TextRangeRects(qint32 offset, qint32 length) const {
    std::vector<QRectF> rects;
    const qint32 end = offset + std::max(length, 0);
    const double viewHeight = viewport()->height();
    // Only the lines shown have rectangles; lines above the view are not measured.
    QTextBlock block = firstVisibleBlock();
    // A range that ends before the first visible block has no rectangles. Otherwise the walk
    // starts at the later of that block and the block holding offset.
    if (!block.isValid() || end <= block.position()) return rects;
    if (const QTextBlock first = document()->findBlock(offset); first.blockNumber() > block.blockNumber())
        block = first;
    for (; block.isValid() && block.position() < end; block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
        if (bounds.top() > viewHeight) break;
        const QTextLayout* layout = block.layout();
        if (!block.isVisible() || bounds.bottom() < 0 || !layout) continue;
        const QPointF origin = QPointF(contentOffset().x(), bounds.top()) + layout->position();
        // Each layout line gets the part of offset to end that lies inside it. Example: a block at
        // offset 8 with offset 10 and length 5 gives from 10 and to 15, measured at x of positions
        // 2 and 7.
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qint32 lineStart = block.position() + line.textStart();
            const qint32 from = std::max(offset, lineStart);
            const qint32 to = std::min(end, lineStart + line.textLength());
            if (to <= from) continue;
            const double left = line.cursorToX(from - block.position());
            const double right = line.cursorToX(to - block.position());
            rects.emplace_back(origin.x() + left, origin.y() + line.y(), right - left, line.height());
        }
    }
    return rects;
}

std::pair<qint32, qint32> CodeEditor::VisibleTextRange() const {
    const std::vector<VisualRow> rows = VisibleRows();
    if (rows.empty()) return {0, 0};
    const QTextBlock last = document()->findBlockByNumber(rows.back().LineNumber - 1);
    return {document()->findBlockByNumber(rows.front().LineNumber - 1).position(), last.position() + last.length()};
}

int CodeEditor::FirstShownLineIndex() const { return firstVisibleBlock().blockNumber(); }

int CodeEditor::ShownLineCapacity() const { return int(viewport()->height() / std::max(1.0, DefaultLineHeight())) + 1; }

double CodeEditor::DefaultLineHeight() const { return QFontMetricsF(font()).lineSpacing(); }

double CodeEditor::SpaceWidth() const { return QFontMetricsF(font()).horizontalAdvance(u' '); }

void CodeEditor::SetShowLineNumbers(bool show) {
    m_showLineNumbers = show;
    UpdateLineNumberMargin();
}

void CodeEditor::SetLineNumberColor(const QColor& color) {
    m_lineNumberColor = color;
    m_lineNumberMargin->update();
}

int CodeEditor::DesiredLineNumberMarginWidth(double fontSize, qint32 lineCount, double extra) {
    // Example: font size 10, 1500 lines and extra 8 give 4 digits and 10*0.62*4 + 8 + 2 = 34.8,
    // rounded up to 35. Five lines still count 2 digits.
    const int digits = std::max(2, int(QString::number(std::max(1, lineCount)).size()));
    return int(std::ceil(fontSize * 0.62 * digits + extra + 2));
}

int CodeEditor::LineNumberMarginWidth() const {
    if (!m_showLineNumbers) return 0;
    // The rule assumes a narrow monospaced face; a wider face still gets room for its
    // digits and both paddings, so no number is clipped.
    const int digits = std::max(2, int(QString::number(LineCount()).size()));
    // The real advance of the digit 9 times the digit count, plus the same 8 and 2 of padding that
    // the estimate below adds.
    const int measured = 8 + 2 + int(std::ceil(QFontMetricsF(font()).horizontalAdvance(u'9') * digits));
    return std::max(DesiredLineNumberMarginWidth(QFontInfo(font()).pixelSize(), LineCount(), 8), measured);
}

void CodeEditor::UpdateLineNumberMargin() {
    // The viewport margin reserves the space. The margin widget is then placed over it, as tall as
    // the contents area.
    setViewportMargins(LineNumberMarginWidth(), 0, 0, 0);
    m_lineNumberMargin->setVisible(m_showLineNumbers);
    const QRect area = contentsRect();
    m_lineNumberMargin->setGeometry(area.left(), area.top(), LineNumberMarginWidth(), area.height());
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    if (m_isLargeDocument && lineWrapMode() == NoWrap && event->oldSize().width() != event->size().width()) {
        // The widget lays every line out again when its width changes, which lines that
        // never wrap do not need: for a million lines that is seconds and a layout object
        // per line. The same event with the old width only adjusts the scroll bars.
        QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QPlainTextEdit::resizeEvent(&sameWidth);
    } else {
        QPlainTextEdit::resizeEvent(event);
    }
    UpdateLineNumberMargin();
}

void CodeEditor::PaintLineNumbers(QPaintEvent* event) {
    QPainter painter(m_lineNumberMargin);
    painter.fillRect(event->rect(), palette().base());
    painter.setPen(m_lineNumberColor);
    painter.setFont(font());
    const int width = m_lineNumberMargin->width() - 4;  // padding 4 at the right
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
        if (bounds.top() > event->rect().bottom()) break;
        if (block.isVisible() && bounds.bottom() >= event->rect().top()) {
            // The number shares the text line's baseline.
            const QTextLayout* layout = block.layout();
            const double lineTop = bounds.top() + (layout ? layout->position().y() : 0);
            painter.drawText(QRectF(0, lineTop, width, fontMetrics().height()), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
    }
}

QString CodeEditor::Text() const {
    // While loading, the document holds only the slices put in so far, so the whole text comes
    // from m_loadingText.
    if (IsLoading()) return m_loadingText;
    // toPlainText would turn no-break spaces into blanks; the raw text keeps them and only
    // its block separators need to become LF.
    QString text = document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
    }
    return text;
}

void CodeEditor::SetText(const QString& text) {
    // Read before the clear below, so an earlier unfinished load reports the state it would
    // restore, not its forced read-only.
    const bool readOnly = IsReadOnly();
    // For a text that is not large, this ends any load in progress: a LoadNextSlice still posted
    // returns at once.
    m_loadingText = QString();
    const QString editorText = ToEditorText(text);
    m_isLargeDocument = Ide::IsLargeDocument(editorText);
    // A text that is not large is one slice ending at its size, so the branch below is skipped and
    // the text goes in at once.
    m_sliceEnds = m_isLargeDocument ? SliceEndsAtLineBreaks(editorText, LoadSliceLines)
                                    : std::vector<qsizetype>{editorText.size()};
    if (m_sliceEnds.size() > 1) {
        // A million lines take seconds to put in: the window shows the first slice at once.
        m_loadingText = editorText;
        m_readOnlyAfterLoading = readOnly;
        setReadOnly(true);
        document()->setUndoRedoEnabled(false);
    }
    // Puts in the first slice and drops its end, so m_sliceEnds holds only the ends still to load.
    setPlainText(editorText.left(m_sliceEnds.front()));
    m_sliceEnds.erase(m_sliceEnds.begin());
    document()->clearUndoRedoStacks();
    document()->setModified(false);
    // Setting the text is not reported as an edit; the next edit's line delta counts from here.
    m_revision = document()->revision();
    m_lineCount = LineCount();
    // The rest follows one slice per posted call, so layout and paint can run between slices.
    if (IsLoading()) PostAtBackgroundPriority(this, [this] { LoadNextSlice(); });
}

void CodeEditor::LoadNextSlice() {
    if (!IsLoading()) return;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // This is the count of characters already in the document, and so where the next slice starts
    // in m_loadingText. It stays correct because the editor took no edits while loading. Example:
    // with ends 1000 and 2000, this call adds mid(1000, 1000).
    const qsizetype from = document()->characterCount() - 1;
    end.insertText(m_loadingText.mid(from, m_sliceEnds.front() - from));
    m_sliceEnds.erase(m_sliceEnds.begin());
    if (!m_sliceEnds.empty()) {
        PostAtBackgroundPriority(this, [this] { LoadNextSlice(); });
        return;
    }
    // Once the last slice is in, undo comes back and the slice inserts stop counting as a
    // modification. The wanted read-only state returns, and the revision and line count become the
    // baseline for the next edit.
    m_loadingText = QString();
    document()->setUndoRedoEnabled(true);
    document()->setModified(false);
    setReadOnly(m_readOnlyAfterLoading);
    m_revision = document()->revision();
    m_lineCount = LineCount();
}

// Runs the remaining slices synchronously. Calls still posted then find IsLoading false and
// return.
void CodeEditor::FinishLoading() {
    while (IsLoading()) LoadNextSlice();
}

void CodeEditor::SetReadOnly(bool on) {
    // While loading, the editor is forced read-only, so the wanted state is stored and applied
    // when the last slice goes in.
    if (IsLoading())
        m_readOnlyAfterLoading = on;
    else
        setReadOnly(on);
}

void CodeEditor::ReplaceText(const QString& text) {
    // Loads the rest first so the replacement covers the whole text. The edit block makes the
    // replacement one undo step, and SetCaretOffset clamps the old offset to the new text.
    FinishLoading();
    const qint32 offset = CaretOffset();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(ToEditorText(text));
    cursor.endEditBlock();
    SetCaretOffset(offset);
}

void CodeEditor::MarkSaved() { document()->setModified(false); }

// A loading editor never counts as modified, whatever the slice inserts did to the flag.
bool CodeEditor::IsModified() const { return !IsLoading() && document()->isModified(); }

qint32 CodeEditor::LineCount() const { return std::max(1, document()->blockCount()); }

qint32 CodeEditor::CaretLine() const { return textCursor().blockNumber() + 1; }

qint32 CodeEditor::CaretColumn() const { return textCursor().positionInBlock() + 1; }

qint32 CodeEditor::CaretOffset() const { return textCursor().position(); }

void CodeEditor::SetCaretLocation(qint32 line, qint32 column) {
    // A line number outside the text is clamped. On a line of 3 characters (length 4 with its
    // separator), column 100 becomes 4, which gives inBlock 3, the end of the line.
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

bool CodeEditor::canInsertFromMimeData(const QMimeData* source) const { return AcceptsEdits() && source->hasText(); }

void CodeEditor::insertFromMimeData(const QMimeData* source) {
    if (!canInsertFromMimeData(source)) return;
    textCursor().insertText(ToEditorText(source->text()));
    ensureCursorVisible();
}

}  // namespace ZavikBasic::Ide
