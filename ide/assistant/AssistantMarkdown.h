#pragma once
// The small Markdown dialect of the assistant's replies, parsed into blocks and inline
// runs for the transcript to draw. It is deliberately not CommonMark: lists do not nest,
// there are no links, italics or tables, and bold and code spans do not nest.

#include <QList>
#include <QString>

namespace ZavikBasic::Ide::Assistant {

enum class MarkdownBlockKind { Paragraph, Heading, Rule, Quote, BulletList, NumberedList, CodeBlock };

struct MarkdownListItem {
    QString Marker;  // "•" or the item's number followed by "."
    QString Text;    // inline Markdown

    bool operator==(const MarkdownListItem&) const = default;
};

struct MarkdownBlock {
    MarkdownBlockKind Kind = MarkdownBlockKind::Paragraph;
    // Paragraph, Heading and Quote: inline Markdown (line breaks kept). CodeBlock: the
    // normalized code.
    QString Text;
    int HeadingLevel = 0;           // 1 to 6
    QString Language;               // CodeBlock: the fence's label, trimmed ("" when none)
    QList<MarkdownListItem> Items;  // BulletList, NumberedList

    bool operator==(const MarkdownBlock&) const = default;
};

enum class MarkdownRunKind { Plain, Bold, Code };

struct MarkdownInlineRun {
    MarkdownRunKind Kind = MarkdownRunKind::Plain;
    QString Text;

    bool operator==(const MarkdownInlineRun&) const = default;
};

QList<MarkdownBlock> ParseMarkdownBlocks(const QString& text);
QList<MarkdownInlineRun> ParseInlineMarkdown(const QString& text);

// Line endings unified to LF and trailing blank lines removed; leading ones are kept.
QString NormalizeCodeBlockText(const QString& text);
// A fence labelled zavikbasic or zb in any case, or not labelled, holds ZavikBasic code.
bool IsZavikBasicCodeLanguage(const QString& language);
// The text with a zero-width space after every `longestRun` characters of a longer run
// without white space, so that a long word or path can wrap in a narrow panel.
QString InsertWrapPoints(const QString& text, int longestRun = 16);
// Font size of a heading level: 20, 18, 16, 15, 14, 13 for levels 1 to 6.
int MarkdownHeadingFontSize(int level);

}  // namespace ZavikBasic::Ide::Assistant
