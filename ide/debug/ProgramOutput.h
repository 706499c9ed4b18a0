#pragma once
// What a running program prints, on its way to the output pane: each stream split into
// lines as its bytes arrive, very long lines cut, and the lines queued for the window,
// which takes them at most once a frame. However much the program prints, what is held
// here stays within the limits.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace ZavikBasic::Ide {

struct ProgramOutputLimits {
    // A longer line shows its first characters and how many were left out.
    static constexpr qsizetype MaxLineCharacters = 10000;
    // The history the pane keeps (and the most that can wait for it).
    static constexpr qsizetype MaxLines = 20000;
    static constexpr qsizetype MaxCharacters = 4000000;
};

// "… (N more characters)", after the shown part of a cut line.
QString CutLineNote(std::int64_t moreCharacters);

// Splits one stream's bytes into lines (without their line breaks; a carriage return
// before the line feed is dropped). Of a line longer than the limit only the first
// characters are kept, whatever the size of the line: the rest is only counted.
// Characters are Unicode code points of the UTF-8 text.
class OutputLineSplitter {
public:
    using LineHandler = std::function<void(QString)>;

    explicit OutputLineSplitter(qsizetype maxLineCharacters = ProgramOutputLimits::MaxLineCharacters)
        : m_maxCharacters(maxLineCharacters) {}

    // Hands over every line that the bytes complete.
    void Feed(QByteArrayView bytes, const LineHandler& line);
    // The last line when the stream ended without a line break.
    void Finish(const LineHandler& line);

private:
    void Take(const char* bytes, qsizetype size);
    void EndLine(const LineHandler& line);

    qsizetype m_maxCharacters;
    QByteArray m_kept;
    qsizetype m_keptCharacters = 0;
    std::int64_t m_moreCharacters = 0;
    bool m_hasLine = false;  // bytes after the last line break
    char m_lastByte = 0;
};

// The program's lines waiting for the window, shared by the reader and the window's
// thread. Blank lines are dropped and a line of standard error shows "stderr: " first.
// Past the limits the oldest waiting lines are dropped and counted.
class ProgramOutputQueue {
public:
    struct Batch {
        QStringList Lines;
        // Lines dropped before the first of these since the last batch. They were newer
        // than anything the pane shows, so the pane keeps none of its older lines either.
        std::int64_t DroppedLines = 0;
    };

    explicit ProgramOutputQueue(qsizetype maxLines = ProgramOutputLimits::MaxLines,
                                qsizetype maxCharacters = ProgramOutputLimits::MaxCharacters)
        : m_maxLines(maxLines), m_maxCharacters(maxCharacters) {}

    // True when the queue was empty before: the window then needs telling.
    bool AddProgramLines(const QStringList& lines, bool error);

    // An entry of the window's own, shown after the lines that wait before it.
    void AddEntry(QString entry);

    // The oldest waiting lines, at most the given counts (at least one line when any waits).
    Batch Take(qsizetype maxLines, qsizetype maxCharacters);
    bool IsEmpty() const;
    qsizetype WaitingLines() const;
    void Clear();

private:
    void Push(QString line);  // under the lock

    const qsizetype m_maxLines;
    const qsizetype m_maxCharacters;
    mutable std::mutex m_lock;
    std::deque<QString> m_lines;
    qsizetype m_characters = 0;
    std::int64_t m_dropped = 0;
};

}  // namespace ZavikBasic::Ide
