/*
 * Turns assistant Markdown text into a Qt widget tree for the transcript.
 * BuildAssistantMarkdownContent parses the text into blocks and stacks one widget per block:
 * rich-text labels for paragraphs, headings and quotes, marker rows for list items, a thin rule,
 * and framed code blocks. Inline runs pass through InlineMarkdownToHtml, which escapes the text
 * before adding its own tags, so model text can never become markup. Code whose language counts as
 * ZavikBasic gets a read-only colored CodeEditor; other code gets a selectable plain label in a
 * sideways-scrolling box. Theme colors come from AssistantMarkdownColors::FromTheme and are passed
 * down unchanged.
 */
#include "AssistantMarkdownView.h"

#include "CodeEditor.h"
#include "MainWindow.h"
#include "TranscriptTextBlock.h"
#include "ZavikBasicSyntaxColorizer.h"
#include "ide/assistant/AssistantMarkdown.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ZavikBasic::Ide {

using namespace Assistant;

namespace {

const QString CodeFontFamily = QStringLiteral("DejaVu Sans Mono");

// Gives "#AARRGGBB" so that alpha, such as the faded language label's 0.75, survives into style
// sheets.
QString ColorCss(const QColor& color) { return color.name(QColor::HexArgb); }

QFont CodeFont(int pixelSize) {
    QFont font(CodeFontFamily);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    return font;
}

// A one-pixel-high frame painted with the colour, drawn as a horizontal line.
QFrame* Rule(const QColor& color) {
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ColorCss(color)));
    return rule;
}

// A label for model text: never guessed to be rich text.
QLabel* PlainLabel(const QString& text) {
    auto* label = new QLabel;
    // Qt::PlainText stops QLabel from guessing rich text, so text such as "<b>" shows literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A bare vertical stack with no margins; callers reach its layout through panel->layout().
QWidget* Stack(int spacing, QWidget* parent = nullptr) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return panel;
}

}  // namespace

AssistantMarkdownColors AssistantMarkdownColors::FromTheme() {
    // Nested look-ups: EditorBackgroundBrush, else TextAreaBackgroundBrush, else white.
    const QColor background = MainWindow::GetThemeBrush(
        QStringLiteral("EditorBackgroundBrush"),
        MainWindow::GetThemeBrush(QStringLiteral("TextAreaBackgroundBrush"), QColor(0xFF, 0xFF, 0xFF)));
    return {MainWindow::GetThemeBrush(QStringLiteral("WindowForegroundBrush"), QColor(0, 0, 0)),
            MainWindow::GetThemeBrush(QStringLiteral("SelectionBorderBrush"), QColor(0x80, 0x80, 0x80)), background};
}

QString InlineMarkdownToHtml(const QString& text) {
    QString html;
    for (const MarkdownInlineRun& run : ParseInlineMarkdown(text)) {
        // Long words get places to wrap, so one cannot widen the whole transcript.
        QString escaped = InsertWrapPoints(run.Text).toHtmlEscaped();
        // Newlines become <br/> after escaping, so the tag itself is not escaped.
        escaped.replace(u'\n', QStringLiteral("<br/>"));
        // Leading blanks of paragraph lines are kept.
        escaped.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
        switch (run.Kind) {
        case MarkdownRunKind::Bold: html += QStringLiteral("<b>") + escaped + QStringLiteral("</b>"); break;
        case MarkdownRunKind::Code:
            html += QStringLiteral("<span style=\"font-family: '%1', monospace;\">").arg(CodeFontFamily) + escaped +
                    QStringLiteral("</span>");
            break;
        case MarkdownRunKind::Plain: html += escaped; break;
        }
    }
    return html;
}

QLabel* CreateInlineMarkdownTextControl(const QString& text, const QColor& brush, int fontSize, int fontWeight,
                                        bool italic) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setText(InlineMarkdownToHtml(text));
    // The label is display-only: it is not selectable and its links are not followed.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = label->font();
    font.setPixelSize(fontSize);
    font.setWeight(static_cast<QFont::Weight>(fontWeight));
    font.setItalic(italic);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, brush);
    label->setPalette(palette);
    // The colour is set both in the palette and in the style sheet, and the style sheet also
    // clears the background.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ColorCss(brush)));
    return label;
}

QWidget* CreateListItem(const QString& marker, const QString& text, const QColor& brush) {
    auto* row = new QWidget;
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    // The marker gets a trailing space, since the grid has no horizontal spacing of its own.
    auto* markerLabel = PlainLabel(marker + u' ');
    markerLabel->setObjectName(QStringLiteral("AssistantListMarker"));
    QFont font = markerLabel->font();
    font.setPixelSize(13);
    markerLabel->setFont(font);
    markerLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ColorCss(brush)));
    markerLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(markerLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(CreateInlineMarkdownTextControl(text, brush, 13, 400, false), 0, 1);
    // The text column takes all spare width, so the marker column stays as narrow as its marker.
    grid->setColumnStretch(1, 1);
    return row;
}

QWidget* CreateCodeBlockControl(const QString& code, const QString& language, const AssistantMarkdownColors& colors) {
    if (IsZavikBasicCodeLanguage(language)) {
        auto* editor = new CodeEditor;
        editor->setObjectName(QStringLiteral("AssistantCodeBlockEditor"));
        editor->SetText(code);
        editor->setReadOnly(true);
        editor->SetShowLineNumbers(false);
        editor->SetCurrentLineColors(Qt::transparent, Qt::transparent);
        editor->setFont(CodeFont(13));
        editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        editor->setFrameShape(QFrame::NoFrame);
        editor->document()->setDocumentMargin(0);
        editor->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; color: %2; padding: 6px 8px; border: none; }")
                .arg(ColorCss(colors.CodeBackground), ColorCss(colors.Foreground)));
        // The colorizer is given the editor at construction; no pointer to it is kept here.
        new ZavikBasicSyntaxColorizer(editor);
        // As tall as the code, between 48 and 260 pixels; longer code scrolls inside, and
        // wide lines scroll sideways inside the box.
        const int lineHeight = QFontMetrics(editor->font()).lineSpacing();
        const int lines = static_cast<int>(code.count(u'\n')) + 1;
        // Both checks use the same 20 extra pixels. Example with a 17-pixel line: 3 lines give 71,
        // with no vertical bar; 15 lines give 275, above 260, so the box stops at 260 and scrolls.
        editor->setVerticalScrollBarPolicy(lines * lineHeight + 20 > 260 ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The 12 matches the 6-pixel top and bottom padding of the style sheet.
        FitHeightWithSidewaysScrollBar(editor, std::clamp(lines * lineHeight + 12 + 8, 48, 260));
        return editor;
    }
    QLabel* label = PlainLabel(code);
    label->setObjectName(QStringLiteral("AssistantCodeBlockText"));
    label->setWordWrap(false);
    // Non-ZavikBasic code stays selectable by mouse and keyboard, unlike the inline text labels.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(CodeFont(13));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; padding: 6px 8px; }")
                             .arg(ColorCss(colors.Foreground)));
    // The box keeps the code's width to itself and scrolls sideways.
    auto* box = new QScrollArea;
    box->setObjectName(QStringLiteral("AssistantCodeBlockScroll"));
    box->setFrameShape(QFrame::NoFrame);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    box->setWidget(label);
    // Sizes the label to its text first, so that the height passed on is the code's height.
    label->adjustSize();
    FitHeightWithSidewaysScrollBar(box, label->sizeHint().height());
    return box;
}

QWidget* BuildAssistantMarkdownContent(const QString& text, const AssistantMarkdownColors& colors) {
    QWidget* panel = Stack(6);
    panel->setObjectName(QStringLiteral("AssistantMarkdownContent"));
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    // Each block adds exactly one widget, except a code block with a language, which adds a label
    // above its frame.
    for (const MarkdownBlock& block : ParseMarkdownBlocks(text)) {
        switch (block.Kind) {
        case MarkdownBlockKind::Paragraph:
            layout->addWidget(CreateInlineMarkdownTextControl(block.Text, colors.Foreground, 13, 400, false));
            break;
        case MarkdownBlockKind::Heading:
            layout->addWidget(CreateInlineMarkdownTextControl(block.Text, colors.Foreground,
                                                              MarkdownHeadingFontSize(block.HeadingLevel), 700, false));
            break;
        case MarkdownBlockKind::Rule: {
            QWidget* holder = Stack(0);
            // Four pixels above and below the rule, set on a holder because the rule itself is
            // fixed at one pixel high.
            holder->layout()->setContentsMargins(0, 4, 0, 4);
            holder->layout()->addWidget(Rule(colors.Border));
            layout->addWidget(holder);
            break;
        }
        case MarkdownBlockKind::Quote: {
            auto* quote = new QFrame;
            quote->setObjectName(QStringLiteral("AssistantQuote"));
            quote->setStyleSheet(QStringLiteral("#AssistantQuote { border: none; border-left: 3px solid %1; }")
                                     .arg(ColorCss(colors.Border)));
            auto* q = new QVBoxLayout(quote);
            // The 3-pixel left border plus 8 pixels of space before the italic text.
            q->setContentsMargins(8 + 3, 2, 0, 2);
            q->addWidget(CreateInlineMarkdownTextControl(block.Text, colors.Foreground, 13, 400, true));
            layout->addWidget(quote);
            break;
        }
        case MarkdownBlockKind::BulletList:
        case MarkdownBlockKind::NumberedList: {
            QWidget* list = Stack(2);
            list->setObjectName(QStringLiteral("AssistantList"));
            for (const MarkdownListItem& item : block.Items)
                list->layout()->addWidget(CreateListItem(item.Marker, item.Text, colors.Foreground));
            layout->addWidget(list);
            break;
        }
        case MarkdownBlockKind::CodeBlock: {
            // A blank or whitespace-only language gets no label, but the code still gets its
            // frame.
            if (!block.Language.trimmed().isEmpty()) {
                QLabel* languageLabel = PlainLabel(InsertWrapPoints(block.Language));
                languageLabel->setObjectName(QStringLiteral("AssistantCodeLanguage"));
                languageLabel->setWordWrap(true);
                QColor faded = colors.Foreground;
                faded.setAlphaF(0.75);
                QFont font = languageLabel->font();
                font.setPixelSize(11);
                languageLabel->setFont(font);
                languageLabel->setStyleSheet(
                    QStringLiteral("color: %1; background: transparent;").arg(ColorCss(faded)));
                layout->addWidget(languageLabel);
            }
            auto* frame = new QFrame;
            frame->setObjectName(QStringLiteral("AssistantCodeFrame"));
            frame->setStyleSheet(
                QStringLiteral("#AssistantCodeFrame { border: 1px solid %1; }").arg(ColorCss(colors.Border)));
            auto* f = new QVBoxLayout(frame);
            // One-pixel margins keep the code control inside the frame's 1-pixel border instead of
            // covering it.
            f->setContentsMargins(1, 1, 1, 1);
            f->addWidget(CreateCodeBlockControl(block.Text, block.Language, colors));
            layout->addWidget(frame);
            break;
        }
        }
    }
    return panel;
}

}  // namespace ZavikBasic::Ide
