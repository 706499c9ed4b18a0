#include "ZavikBasicSyntaxColorizer.h"

#include "CodeEditor.h"
#include "BackgroundPriority.h"
#include "EditorThemeColor.h"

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
// Waiting lines coloured in one batch: a few milliseconds of the UI thread.
constexpr int WaitingBatchLines = 400;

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
    ScheduleWaitingBatch();
}

void ZavikBasicSyntaxColorizer::ScheduleWaitingBatch() {
    if (m_batchScheduled) return;
    m_batchScheduled = true;
    // Below input and painting: typing and scrolling stay first.
    PostAtBackgroundPriority(this, [this] {
        m_batchScheduled = false;
        const int start = m_nextWaitingLine;
        m_nextWaitingLine = ColourWaitingLinesFrom(start, WaitingBatchLines);
        if (m_nextWaitingLine >= document()->blockCount()) m_nextWaitingLine = 0;
        if (HasWaitingLines()) ScheduleWaitingBatch();
    });
}

int ZavikBasicSyntaxColorizer::ColourWaitingLinesFrom(int blockNumber, int limit) {
    QTextBlock block = document()->findBlockByNumber(std::max(0, blockNumber));
    if (!block.isValid()) return document()->blockCount();
    // One batch, so the document reports one change of colours.
    QTextCursor batch(document());
    batch.beginEditBlock();
    m_colourEveryLine = true;
    int coloured = 0;
    for (; block.isValid() && coloured < limit; block = block.next()) {
        if (!IsWaiting(block)) continue;
        rehighlightBlock(block);
        ++coloured;
    }
    m_colourEveryLine = false;
    batch.endEditBlock();
    return block.isValid() ? block.blockNumber() : document()->blockCount();
}

void ZavikBasicSyntaxColorizer::ColourWaitingLinesNearView() {
    const int first = m_editor->FirstShownLineIndex();
    const int shown = m_editor->ShownLineCapacity();
    const int from = std::max(0, first - NearViewLines);
    const int to = first + shown + NearViewLines;
    bool waiting = false;
    for (QTextBlock block = document()->findBlockByNumber(from); block.isValid() && block.blockNumber() <= to;
         block = block.next())
        waiting = waiting || IsWaiting(block);
    if (waiting) ColourWaitingLinesFrom(from, to - from + 1);
}

bool ZavikBasicSyntaxColorizer::HasWaitingLines() const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        if (IsWaiting(block)) return true;
    return false;
}

void ZavikBasicSyntaxColorizer::ColourWaitingLines() {
    while (HasWaitingLines()) ColourWaitingLinesFrom(0, document()->blockCount());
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
    const std::vector<QString> changedList = GetChangedNames(m_names, names);
    const std::unordered_set<QString, NameHash, NameEqual> changed(changedList.begin(), changedList.end());
    m_names = std::move(names);
    // Colours only: the text and its revision stay, so no edit handler (and no new
    // analysis) runs. Only the lines that mention a changed name are coloured again, so a
    // long document does not stall typing when one name comes or goes.
    // One batch, so the document reports one change of colours rather than one per line.
    QTextCursor batch(document());
    batch.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!MentionsAnyName(block.text(), changed)) continue;
        // A line far from the view keeps its colours until its turn comes.
        if (IsNearView(block.blockNumber()))
            rehighlightBlock(block);
        else
            MarkWaiting(block);
    }
    batch.endEditBlock();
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
