#pragma once
// Widgets for the assistant's replies, drawn from the parsed Markdown blocks: text blocks
// with bold and code runs, headings, quotes, rules, lists and code blocks (ZavikBasic code
// in a read-only coloured editor, other code as plain monospace text).

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace ZavikBasic::Ide {

struct AssistantMarkdownColors {
    QColor Foreground;  // all text
    QColor Border;      // rules, quote bars and code frames
    QColor CodeBackground;

    // From the current theme's brushes.
    static AssistantMarkdownColors FromTheme();
};

// The whole reply as one vertical panel.
QWidget* BuildAssistantMarkdownContent(const QString& text, const AssistantMarkdownColors& colors);
// A wrapping, unselectable text block whose runs come from the inline Markdown.
QLabel* CreateInlineMarkdownTextControl(const QString& text, const QColor& brush, int fontSize, int fontWeight,
                                        bool italic);
// Rich text of the inline runs: bold, monospace code, plain; everything else escaped.
QString InlineMarkdownToHtml(const QString& text);
QWidget* CreateListItem(const QString& marker, const QString& text, const QColor& brush);
QWidget* CreateCodeBlockControl(const QString& code, const QString& language, const AssistantMarkdownColors& colors);

}  // namespace ZavikBasic::Ide
