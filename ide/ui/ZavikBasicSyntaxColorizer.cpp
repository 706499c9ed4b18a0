#include "ZavikBasicSyntaxColorizer.h"

#include "CodeEditor.h"
#include "EditorThemeColor.h"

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
        if (MentionsAnyName(block.text(), changed)) rehighlightBlock(block);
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
    const LineColorizationState state = CreateLineColorizationState(text, 0, insideComment, m_names);
    for (const SyntaxSpan& span : state.Spans)
        setFormat(span.StartOffset, span.EndOffset - span.StartOffset, SyntaxFormat(span.Kind));
    setCurrentBlockState(state.EndsInBlockComment ? InsideBlockComment : 0);
}

}  // namespace ZavikBasic::Ide
