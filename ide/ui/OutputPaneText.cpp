#include "OutputPaneText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ZavikBasic::Ide {

namespace {

// Marks the note line and holds its count.
struct DroppedLinesData : QTextBlockUserData {
    explicit DroppedLinesData(std::int64_t lines) : Lines(lines) {}
    std::int64_t Lines;
};

DroppedLinesData* NoteOf(const QTextDocument& document) {
    return dynamic_cast<DroppedLinesData*>(document.firstBlock().userData());
}

// Removes `count` lines after the note (all of them when count is negative) and counts
// them, with `lostElsewhere`, in the note.
void DropOldest(QTextDocument& document, qsizetype count, std::int64_t lostElsewhere) {
    DroppedLinesData* note = NoteOf(document);
    const QTextBlock first = document.firstBlock();
    const QTextBlock start = note ? first.next() : first;
    const bool all = count < 0;
    const qsizetype content = document.blockCount() - (note ? 1 : 0);
    const bool empty = !note && document.isEmpty();
    const std::int64_t total = (note ? note->Lines : 0) + lostElsewhere + (all ? (empty ? 0 : content) : count);

    // Clearing the document is far quicker than removing all its lines one by one.
    if (all) {
        document.clear();
        note = nullptr;
    }
    QTextCursor cursor(&document);
    if (!all) {
        cursor.setPosition(start.position());
        cursor.setPosition(document.findBlockByNumber(start.blockNumber() + int(count)).position(),
                           QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();

    if (note) {
        note->Lines = total;
        cursor.setPosition(first.position());
        cursor.setPosition(first.position() + first.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(DroppedLinesNote(total));
        return;
    }
    cursor.setPosition(0);
    cursor.insertText(document.isEmpty() ? DroppedLinesNote(total) : DroppedLinesNote(total) + QLatin1Char('\n'));
    document.firstBlock().setUserData(new DroppedLinesData(total));
    if (QTextBlock second = document.firstBlock().next(); second.isValid()) second.setUserData(nullptr);
}

}  // namespace

bool IsBlankOutput(QStringView text) { return text.trimmed().isEmpty(); }

QString OutputEntryText(bool paneIsBlank, const QString& entry) {
    return paneIsBlank ? entry : QLatin1Char('\n') + entry;
}

QString AppendOutputEntry(const QString& paneText, const QString& entry) {
    return paneText + OutputEntryText(IsBlankOutput(paneText), entry);
}

QString DroppedLinesNote(std::int64_t lines) { return QStringLiteral("… (%1 earlier lines dropped)").arg(lines); }

void OutputPaneHistory::Append(QTextDocument& document, const QString& entry) const {
    // Only the end of a long log is looked at: blank lines are skipped from the last one up.
    bool blank = true;
    for (QTextBlock block = document.lastBlock(); block.isValid() && blank; block = block.previous())
        blank = IsBlankOutput(block.text());
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(OutputEntryText(blank, entry));
    Trim(document);
}

void OutputPaneHistory::AppendLines(QTextDocument& document, const QStringList& lines,
                                    std::int64_t droppedBefore) const {
    if (droppedBefore > 0) DropOldest(document, -1, droppedBefore);
    if (!lines.isEmpty()) Append(document, lines.join(QLatin1Char('\n')));
}

void OutputPaneHistory::Trim(QTextDocument& document) const {
    const bool note = NoteOf(document) != nullptr;
    const qsizetype content = document.blockCount() - (note ? 1 : 0);
    const qsizetype characters = document.characterCount();
    if (content <= m_maxLines && characters <= m_maxCharacters) return;
    // The last line stays, however long: lines were cut before they came here.
    qsizetype count = 0;
    qsizetype removed = 0;
    const QTextBlock last = document.lastBlock();
    for (QTextBlock block = note ? document.firstBlock().next() : document.firstBlock();
         block.isValid() && block != last && (content - count > m_maxLines || characters - removed > m_maxCharacters);
         block = block.next()) {
        removed += block.length();
        ++count;
    }
    if (count > 0) DropOldest(document, count, 0);
}

}  // namespace ZavikBasic::Ide
