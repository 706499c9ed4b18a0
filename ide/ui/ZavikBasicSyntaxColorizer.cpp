#include "ZavikBasicSyntaxColorizer.h"

#include "BackgroundPriority.h"
#include "CodeEditor.h"
#include "EditorThemeColor.h"

#include <QElapsedTimer>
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

}  // namespace

ZavikBasicSyntaxColorizer::ZavikBasicSyntaxColorizer(CodeEditor* editor)
    : QSyntaxHighlighter(editor->document()), m_editor(editor) {
    RefreshThemeResources();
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
    // analysis) runs. A program that stops parsing loses every routine at once, so the
    // search for lines that mention a changed name must not hold the window: the lines
    // shown are coloured now, the sweep over the rest starts again from the top.
    m_sweepLine = 0;
    RecolourShownLines();
    PostRecolouring();
}

void ZavikBasicSyntaxColorizer::PostRecolouring() {
    if (m_isSweepPosted || m_staleNames.empty()) return;
    m_isSweepPosted = true;
    PostAtBackgroundPriority(this, [this] {
        m_isSweepPosted = false;
        ContinueRecolouring();
    });
}

void ZavikBasicSyntaxColorizer::RecolourIfStale(const QTextBlock& block) {
    if (MentionsAnyName(block.text(), m_staleNames)) rehighlightBlock(block);
}

void ZavikBasicSyntaxColorizer::RecolourShownLines() {
    if (m_staleNames.empty()) return;
    QTextCursor batch(document());
    batch.beginEditBlock();
    for (const VisualRow& row : m_editor->VisibleRows())
        RecolourIfStale(document()->findBlockByNumber(row.LineNumber - 1));
    batch.endEditBlock();
}

void ZavikBasicSyntaxColorizer::ContinueRecolouring() {
    constexpr qint64 SliceNanoseconds = 2'000'000;
    if (m_staleNames.empty()) return;
    QElapsedTimer slice;
    slice.start();
    // One batch, so the document reports one change of colours rather than one per line.
    QTextCursor batch(document());
    batch.beginEditBlock();
    QTextBlock block = document()->findBlockByNumber(m_sweepLine);
    for (; block.isValid(); block = block.next(), ++m_sweepLine) {
        RecolourIfStale(block);
        if ((m_sweepLine & 63) == 63 && slice.nsecsElapsed() > SliceNanoseconds) break;
    }
    batch.endEditBlock();
    if (!block.isValid()) {
        m_staleNames.clear();
        return;
    }
    ++m_sweepLine;
    PostRecolouring();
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
    const LineColorizationState state = CreateLineColorizationState(text, 0, insideComment, m_names);
    for (const SyntaxSpan& span : state.Spans)
        setFormat(span.StartOffset, span.EndOffset - span.StartOffset, SyntaxFormat(span.Kind));
    setCurrentBlockState(state.EndsInBlockComment ? InsideBlockComment : 0);
}

}  // namespace ZavikBasic::Ide
