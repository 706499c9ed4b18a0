#pragma once
// How an entry joins the output pane's text, and the pane's bounded history.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

class QTextDocument;

namespace ZavikBasic::Ide {

// Empty or only white space.
bool IsBlankOutput(QStringView text);

// What is appended for the entry: a line feed before it unless the pane is blank, then the
// entry unchanged, with nothing after it.
QString OutputEntryText(bool paneIsBlank, const QString& entry);

// The pane's text after appending the entry.
QString AppendOutputEntry(const QString& paneText, const QString& entry);

// "… (N earlier lines dropped)", the first line of a pane that let its oldest lines go.
QString DroppedLinesNote(std::int64_t lines);

// The output pane's document within a bounded history: past the most lines or characters
// the oldest lines go, and one note line at the top counts all that went.
class OutputPaneHistory {
public:
    OutputPaneHistory(qsizetype maxLines, qsizetype maxCharacters)
        : m_maxLines(maxLines), m_maxCharacters(maxCharacters) {}

    // Appends the entry by the rule above, then keeps the limits.
    void Append(QTextDocument& document, const QString& entry) const;
    // Appends lines of the program. `droppedBefore` lines were lost just before them, all
    // newer than what the pane shows, so the pane lets all its own lines go too.
    void AppendLines(QTextDocument& document, const QStringList& lines, std::int64_t droppedBefore) const;

private:
    void Trim(QTextDocument& document) const;

    qsizetype m_maxLines;
    qsizetype m_maxCharacters;
};

}  // namespace ZavikBasic::Ide
