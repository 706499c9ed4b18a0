/*
 * Turns an assistant reply into blocks, and one block's text into inline runs. BlockParser splits
 * the reply into lines and walks them with one cursor. Each line is tested in a fixed order
 * (fence, blank, heading, rule, quote, bullet, numbered), and the first test that matches starts
 * that block. A line that matches none is added to the open paragraph. That paragraph is flushed
 * whenever another block starts, and again at the end. ParseInlineMarkdown then splits a block's
 * text into plain, bold and code runs. The code-block parser uses NormalizeCodeBlockText, while
 * InsertWrapPoints and MarkdownHeadingFontSize only serve the drawing side.
 */
#include "AssistantMarkdown.h"

#include <QRegularExpression>
#include <QStringList>

namespace ZavikBasic::Ide::Assistant {

namespace {

// \s and \d as wide as the reply text's own letters and digits.
QRegularExpression Pattern(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

const QString Fence = QStringLiteral("```");

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

// Unlike trimmed(), this keeps trailing white space, so only leading white space is removed.
QString TrimStart(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) ++start;
    return text.mid(start);
}

// Keeps leading white space, so a paragraph's first-line indent survives the flush.
QString TrimEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

class BlockParser {
public:
    // CRLF becomes LF before splitting, so no line keeps a stray CR; an empty reply gives one
    // empty line and so no blocks.
    explicit BlockParser(const QString& text) {
        QString unified = text;
        unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_lines = unified.split(QLatin1Char('\n'));
    }

    QList<MarkdownBlock> Parse() {
        static const QRegularExpression heading = Pattern(R"(^\s{0,3}(#{1,6})\s+(.+)$)");
        static const QRegularExpression rule = Pattern(R"(^(-{3,}|\*{3,}|_{3,})$)");
        static const QRegularExpression quote = Pattern(R"(^\s*>\s?)");
        static const QRegularExpression bullet = Pattern(R"(^\s*[-*+]\s+)");
        static const QRegularExpression numbered = Pattern(R"(^\s*(\d+)\.\s+(.+)$)");

        // The first test that matches wins. A line starting with a fence therefore always opens
        // code, even if it could also read as a rule or a paragraph.
        while (m_index < m_lines.size()) {
            const QString& line = m_lines[m_index];
            const QString trimmed = line.trimmed();
            // Any line that starts with three backticks after trimming opens code; the rest of it
            // is the label, e.g. "```zb" gives the language "zb".
            if (trimmed.size() >= 3 && trimmed.startsWith(Fence)) {
                FlushParagraph();
                ParseCodeBlock(trimmed.mid(3).trimmed());
                continue;
            }
            if (trimmed.isEmpty()) {
                FlushParagraph();
                ++m_index;
                continue;
            }
            // Matched on the untrimmed line, so at most three leading spaces are allowed; "####
            // Title" gives level 4 with text "Title", while "#Title" (no space) falls through to a
            // paragraph.
            if (QRegularExpressionMatch match = heading.match(line); match.hasMatch()) {
                FlushParagraph();
                MarkdownBlock block{MarkdownBlockKind::Heading, match.captured(2).trimmed()};
                block.HeadingLevel = static_cast<int>(match.capturedLength(1));
                m_blocks.append(block);
                ++m_index;
                continue;
            }
            // Matched on the trimmed line, so surrounding spaces are allowed but characters must
            // not mix or be spaced: "- - -" or "-*-" is not a rule.
            if (rule.match(trimmed).hasMatch()) {
                FlushParagraph();
                m_blocks.append({MarkdownBlockKind::Rule});
                ++m_index;
                continue;
            }
            if (quote.match(line).hasMatch()) {
                FlushParagraph();
                QStringList quoted;
                // Collects consecutive quote lines, removing the '>' and at most one space after
                // it; the first line without '>' ends the quote, so a blank line or plain text
                // never continues it.
                for (QRegularExpressionMatch match;
                     m_index < m_lines.size() && (match = quote.match(m_lines[m_index])).hasMatch(); ++m_index) {
                    quoted.append(m_lines[m_index].mid(match.capturedLength(0)));
                }
                m_blocks.append({MarkdownBlockKind::Quote, quoted.join(QLatin1Char('\n'))});
                continue;
            }
            if (bullet.match(line).hasMatch()) {
                FlushParagraph();
                MarkdownBlock list{MarkdownBlockKind::BulletList};
                // Each consecutive bullet line becomes one item holding the text after its marker;
                // lists do not nest, and any non-bullet line ends the list.
                for (QRegularExpressionMatch match;
                     m_index < m_lines.size() && (match = bullet.match(m_lines[m_index])).hasMatch(); ++m_index) {
                    list.Items.append({QStringLiteral("•"), m_lines[m_index].mid(match.capturedLength(0))});
                }
                m_blocks.append(list);
                continue;
            }
            if (numbered.match(line).hasMatch()) {
                FlushParagraph();
                MarkdownBlock list{MarkdownBlockKind::NumberedList};
                int previous = 0;
                for (QRegularExpressionMatch match;
                     m_index < m_lines.size() && (match = numbered.match(m_lines[m_index])).hasMatch(); ++m_index) {
                    // Numbers are shown as written; one that does not fit counts on from the last.
                    bool fits = false;
                    // toInt fails when the number overflows int, e.g. "99999999999." after "4." is
                    // shown as "5."; as the first item it becomes "1.".
                    int number = match.captured(1).toInt(&fits);
                    if (!fits) number = list.Items.isEmpty() ? 1 : previous + 1;
                    previous = number;
                    list.Items.append({QString::number(number) + QLatin1Char('.'), match.captured(2)});
                }
                m_blocks.append(list);
                continue;
            }
            // An ordinary line is kept as written, indentation included, until a blank line or
            // another block flushes it.
            m_paragraph.append(line);
            ++m_index;
        }
        FlushParagraph();
        return m_blocks;
    }

private:
    // The code runs to the first closing fence, which is consumed, or to the end.
    void ParseCodeBlock(const QString& language) {
        QString code;
        for (++m_index; m_index < m_lines.size(); ++m_index) {
            const QString start = TrimStart(m_lines[m_index]);
            // The closing fence may be indented and may carry text after it; code lines are kept
            // untrimmed, each followed by LF, and NormalizeCodeBlockText later drops trailing
            // blank lines.
            if (start.size() > 2 && start.startsWith(Fence)) {
                ++m_index;
                break;
            }
            code += m_lines[m_index] + QLatin1Char('\n');
        }
        MarkdownBlock block{MarkdownBlockKind::CodeBlock, NormalizeCodeBlockText(code)};
        block.Language = language;
        m_blocks.append(block);
    }

    // Lines join with LF and only the end is trimmed; a paragraph of white-space-only lines adds
    // no block.
    void FlushParagraph() {
        if (m_paragraph.isEmpty()) return;
        const QString text = TrimEnd(m_paragraph.join(QLatin1Char('\n')));
        m_paragraph.clear();
        if (!IsBlank(text)) m_blocks.append({MarkdownBlockKind::Paragraph, text});
    }

    QStringList m_lines;
    qsizetype m_index = 0;
    QStringList m_paragraph;
    QList<MarkdownBlock> m_blocks;
};

}  // namespace

QList<MarkdownBlock> ParseMarkdownBlocks(const QString& text) { return BlockParser(text).Parse(); }

// Scans left to right. "**" opens bold and a backtick opens code only when a matching closer
// follows with something between them. For example, "a **b** `c`" gives Plain "a ", Bold "b",
// Plain " ", Code "c". Bold is tested first, so "**" is never read as two single markers.
QList<MarkdownInlineRun> ParseInlineMarkdown(const QString& text) {
    const QString bold = QStringLiteral("**");
    const QChar backtick = QLatin1Char('`');
    QList<MarkdownInlineRun> runs;
    qsizetype position = 0;
    while (position < text.size()) {
        if (QStringView(text).mid(position).startsWith(bold)) {
            const qsizetype close = text.indexOf(bold, position + 2);
            // Requiring the closer past the opener rejects empty spans such as "****", which then
            // fall through to plain text.
            if (close > position + 2) {
                runs.append({MarkdownRunKind::Bold, text.mid(position + 2, close - position - 2)});
                position = close + 2;
                continue;
            }
        } else if (text[position] == backtick) {
            const qsizetype close = text.indexOf(backtick, position + 1);
            if (close > position + 1) {
                runs.append({MarkdownRunKind::Code, text.mid(position + 1, close - position - 1)});
                position = close + 1;
                continue;
            }
        }
        // A marker that opens no span is plain text; the run ends at the next marker after it.
        qsizetype end = text.size();
        // Searching from one past the position keeps an unmatched marker inside this plain run and
        // makes every pass advance; "a ** b" gives Plain "a " then Plain "** b".
        const qsizetype nextBold = text.indexOf(bold, position + 1);
        const qsizetype nextCode = text.indexOf(backtick, position + 1);
        if (nextBold >= 0) end = nextBold;
        if (nextCode >= 0 && nextCode < end) end = nextCode;
        runs.append({MarkdownRunKind::Plain, text.mid(position, end - position)});
        position = end;
    }
    return runs;
}

QString NormalizeCodeBlockText(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = unified.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && IsBlank(lines.last())) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

bool IsZavikBasicCodeLanguage(const QString& language) {
    return IsBlank(language) || language.compare(QLatin1String("zavikbasic"), Qt::CaseInsensitive) == 0 ||
           language.compare(QLatin1String("zb"), Qt::CaseInsensitive) == 0;
}

// run counts non-space characters since the last white space or inserted break. A low surrogate is
// neither counted nor preceded by a break, so a surrogate pair counts once and is never split.
// With 16, a 40-letter word gets U+200B after letters 16 and 32, while a word of exactly 16
// letters gets none.
QString InsertWrapPoints(const QString& text, int longestRun) {
    QString result;
    result.reserve(text.size());
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (run >= longestRun && !c.isLowSurrogate()) {
            result += QChar(0x200B);
            run = 0;
        }
        if (!c.isSpace() && !c.isLowSurrogate()) ++run;
        result += c;
    }
    return result;
}

// Levels outside 1 to 6 get 13, the same size as level 6.
int MarkdownHeadingFontSize(int level) {
    static constexpr int sizes[] = {20, 18, 16, 15, 14, 13};
    return level >= 1 && level <= 6 ? sizes[level - 1] : 13;
}

}  // namespace ZavikBasic::Ide::Assistant
