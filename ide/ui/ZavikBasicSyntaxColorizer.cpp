#include "ZavikBasicSyntaxColorizer.h"

#include "BackgroundPriority.h"
#include "CodeEditor.h"
#include "EditorThemeColor.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace ZavikBasic::Ide {

namespace {

struct KindBrush {
    const char16_t* Key;
    QColor Color;
};

// One set for every editor of the application, in the order of SyntaxKind.
std::array<KindBrush, 8>& SharedBrushes() {
    static std::array<KindBrush, 8> brushes{{
        {u"CommentForegroundBrush", QColor(0x00, 0x80, 0x00)},
        {u"KeywordForegroundBrush", QColor(0x00, 0x33, 0xB3)},
        {u"StringForegroundBrush", QColor(0xA3, 0x15, 0x15)},
        {u"NumberForegroundBrush", QColor(0x80, 0x00, 0x00)},
        {u"BooleanForegroundBrush", QColor(0x7F, 0x00, 0x55)},
        {u"SystemFunctionForegroundBrush", QColor(0x00, 0x66, 0x99)},
        {u"RuntimeConstantForegroundBrush", QColor(0xAF, 0x5F, 0x00)},
        {u"UserRoutineForegroundBrush", QColor(0x7A, 0x1F, 0xA2)},
    }};
    return brushes;
}

constexpr int InsideBlockComment = 1;

// Lines this far above or below the view are coloured at once, so that a short scroll
// finds them ready.
constexpr int NearViewLines = 200;
// One slice of the sweep: short enough that a key pressed meanwhile is not kept waiting.
constexpr qint64 SweepSliceNanoseconds = 2'000'000;

// A line whose colours are still to come; the document owns and deletes it.
class WaitingForColours final : public QTextBlockUserData {};

bool IsWaiting(const QTextBlock& block) { return dynamic_cast<WaitingForColours*>(block.userData()) != nullptr; }

}  // namespace

ZavikBasicSyntaxColorizer::ZavikBasicSyntaxColorizer(CodeEditor* editor)
    : QSyntaxHighlighter(editor->document()), m_editor(editor) {
    RefreshThemeResources();
    // Lines that come into view are coloured before they are painted.
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ColourWaitingLinesNearView(); });
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy == 0) ColourWaitingLinesNearView();  // a resize or a jump shows other lines
    });
}

bool ZavikBasicSyntaxColorizer::IsNearView(int blockNumber) const {
    const int first = m_editor->FirstShownLineIndex();
    const int shown = m_editor->ShownLineCapacity();
    return blockNumber >= first - NearViewLines && blockNumber <= first + shown + NearViewLines;
}

void ZavikBasicSyntaxColorizer::MarkWaiting(QTextBlock block) {
    if (!IsWaiting(block)) block.setUserData(new WaitingForColours);
    ScheduleSweep();
}

bool ZavikBasicSyntaxColorizer::IsWaitingForColours(const QTextBlock& block) const {
    return IsWaiting(block) ||
           (!m_staleNames.empty() && block.blockNumber() >= m_sweepLine && MentionsAnyName(block.text(), m_staleNames));
}

void ZavikBasicSyntaxColorizer::ScheduleSweep() {
    if (m_sweepScheduled) return;
    m_sweepScheduled = true;
    // Below input and painting: typing and scrolling stay first.
    PostAtBackgroundPriority(this, [this] {
        m_sweepScheduled = false;
        ContinueSweep();
    });
}

void ZavikBasicSyntaxColorizer::ContinueSweep() {
    if (!document()) return;  // a large document, shown as plain text
    QElapsedTimer slice;
    slice.start();
    // One batch, so the document reports one change of colours rather than one per line.
    QTextCursor batch(document());
    batch.beginEditBlock();
    m_colourEveryLine = true;
    QTextBlock block = document()->findBlockByNumber(m_sweepLine);
    for (; block.isValid(); block = block.next(), ++m_sweepLine) {
        if (IsWaitingForColours(block)) rehighlightBlock(block);
        if ((m_sweepLine & 63) == 63 && slice.nsecsElapsed() > SweepSliceNanoseconds) break;
    }
    m_colourEveryLine = false;
    batch.endEditBlock();
    if (block.isValid()) {
        ++m_sweepLine;
        ScheduleSweep();
        return;
    }
    // Every line was checked for the changed names; lines marked behind the sweep meanwhile
    // are found by another pass from the top.
    m_staleNames.clear();
    m_sweepLine = 0;
    if (HasWaitingLines()) ScheduleSweep();
}

void ZavikBasicSyntaxColorizer::ColourWaitingLinesBetween(int first, int last) {
    // Not while colouring: the end of a batch asks for a repaint, which lands here again.
    if (!document() || m_colourEveryLine) return;
    QTextBlock block = document()->findBlockByNumber(std::max(0, first));
    while (block.isValid() && block.blockNumber() <= last && !IsWaitingForColours(block)) block = block.next();
    if (!block.isValid() || block.blockNumber() > last) return;  // no batch, so no repaint
    QTextCursor batch(document());
    batch.beginEditBlock();
    m_colourEveryLine = true;
    for (; block.isValid() && block.blockNumber() <= last; block = block.next())
        if (IsWaitingForColours(block)) rehighlightBlock(block);
    m_colourEveryLine = false;
    batch.endEditBlock();
}

void ZavikBasicSyntaxColorizer::ColourWaitingLinesNearView() {
    const int first = m_editor->FirstShownLineIndex();
    const int shown = m_editor->ShownLineCapacity();
    ColourWaitingLinesBetween(first - NearViewLines, first + shown + NearViewLines);
}

bool ZavikBasicSyntaxColorizer::HasWaitingLines() const {
    if (!document()) return false;
    if (!m_staleNames.empty()) return true;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        if (IsWaiting(block)) return true;
    return false;
}

void ZavikBasicSyntaxColorizer::ColourWaitingLines() {
    if (!document()) return;
    ColourWaitingLinesBetween(0, document()->blockCount());
    m_staleNames.clear();
    m_sweepLine = 0;
    while (HasWaitingLines()) ColourWaitingLinesBetween(0, document()->blockCount());
}

void ZavikBasicSyntaxColorizer::RefreshThemeResources() {
    for (KindBrush& brush : SharedBrushes()) brush.Color = EditorThemeColor(QString::fromUtf16(brush.Key), brush.Color);
}

void ZavikBasicSyntaxColorizer::RefreshTheme() {
    RefreshThemeResources();
    rehighlight();
}

QColor ZavikBasicSyntaxColorizer::GetBrush(SyntaxKind kind) {
    const auto index = std::size_t(kind);
    return index < SharedBrushes().size() ? SharedBrushes()[index].Color : QColor(Qt::black);
}

void ZavikBasicSyntaxColorizer::UpdateAnalysis(const EditorAnalysis& analysis) {
    EditorAnalysisNames names = EditorAnalysisNames::FromRoutines(analysis.Routines());
    if (names == m_names) return;
    for (QString& name : GetChangedNames(m_names, names)) m_staleNames.insert(std::move(name));
    m_names = std::move(names);
    // Colours only: the text and its revision stay, so no edit handler (and no new
    // analysis) runs. The lines near the view that mention a changed name are coloured now;
    // the sweep looks for the others from the top, in slices, so typing never waits for it.
    m_sweepLine = 0;
    ColourWaitingLinesNearView();
    ScheduleSweep();
}

QTextCharFormat ZavikBasicSyntaxColorizer::SyntaxFormat(SyntaxKind kind) const {
    QTextCharFormat format;
    if (kind != SyntaxKind::LocalVariable) format.setForeground(GetBrush(kind));
    format.setFontItalic(kind == SyntaxKind::Comment || kind == SyntaxKind::LocalVariable);
    format.setFontWeight(kind == SyntaxKind::Keyword ? QFont::Bold : QFont::Normal);
    return format;
}

void ZavikBasicSyntaxColorizer::highlightBlock(const QString& text) {
    const bool insideComment = previousBlockState() == InsideBlockComment;
    if (!m_colourEveryLine && !IsNearView(currentBlock().blockNumber())) {
        // Its colours come later; the line below needs its block state now.
        setCurrentBlockState(LineEndsInBlockComment(text, insideComment) ? InsideBlockComment : 0);
        MarkWaiting(currentBlock());
        return;
    }
    if (IsWaiting(currentBlock())) setCurrentBlockUserData(nullptr);
    const LineColorizationState state = CreateLineColorizationState(text, 0, insideComment, m_names);
    for (const SyntaxSpan& span : state.Spans)
        setFormat(span.StartOffset, span.EndOffset - span.StartOffset, SyntaxFormat(span.Kind));
    setCurrentBlockState(state.EndsInBlockComment ? InsideBlockComment : 0);
}

}  // namespace ZavikBasic::Ide
