/*
 * Turns each stream's bytes into capped lines and holds them in a bounded, locked queue until the
 * window takes them. The splitter is fed chunk by chunk: Take keeps at most the limit of
 * characters of the current line and only counts the rest, and EndLine, called at each line feed
 * or from Finish, drops a CR LF's carriage return, appends the cut note and hands the line over.
 * The queue's Push drops the oldest lines past its limits and counts them, and its Take drains
 * lines in batches that carry that count.
 */
#include "ProgramOutput.h"

#include <cstring>

namespace ZavikBasic::Ide {

namespace {

// A byte that continues a UTF-8 sequence starts no character of its own.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Counts code points by counting the bytes that start a character, so a sequence split across two
// chunks still counts once, on its first byte.
std::int64_t CountCharacters(const char* bytes, qsizetype size) {
    std::int64_t count = 0;
    for (qsizetype i = 0; i < size; ++i) count += StartsCharacter(bytes[i]) ? 1 : 0;
    return count;
}

bool IsBlank(const QString& line) {
    for (const QChar c : line)
        if (!c.isSpace()) return false;
    return true;
}

}  // namespace

QString CutLineNote(std::int64_t moreCharacters) {
    return QStringLiteral("… (%1 more characters)").arg(moreCharacters);
}

// --- OutputLineSplitter ---

void OutputLineSplitter::Feed(QByteArrayView bytes, const LineHandler& line) {
    const char* data = bytes.data();
    qsizetype position = 0;
    while (position < bytes.size()) {
        // Each line feed ends the current line; bytes after the last one stay in the splitter,
        // e.g. "ab\ncd" hands over "ab" and keeps "cd" until a later line feed or Finish.
        const void* found = std::memchr(data + position, '\n', static_cast<std::size_t>(bytes.size() - position));
        const qsizetype end = found ? static_cast<const char*>(found) - data : bytes.size();
        Take(data + position, end - position);
        if (!found) break;
        EndLine(line);
        position = end + 1;
    }
}

void OutputLineSplitter::Finish(const LineHandler& line) {
    if (m_hasLine) EndLine(line);
}

void OutputLineSplitter::Take(const char* bytes, qsizetype size) {
    // Returning before m_lastByte is overwritten keeps a carriage return from the previous chunk,
    // so "\r" and "\n" in separate chunks still drop the carriage return, and an empty piece
    // leaves m_hasLine unset.
    if (size == 0) return;
    m_hasLine = true;
    m_lastByte = bytes[size - 1];
    qsizetype kept = 0;
    // Once the line has overflowed, nothing more is kept; later bytes only add to the count.
    if (m_moreCharacters == 0) {
        // Keep bytes up to the first character past the limit.
        while (kept < size) {
            if (StartsCharacter(bytes[kept])) {
                // With a limit of 3, "abcdef" keeps "abc" and counts 3 more; continuation bytes
                // never reach this check, so a kept character keeps all its bytes.
                if (m_keptCharacters == m_maxCharacters) break;
                ++m_keptCharacters;
            }
            ++kept;
        }
        m_kept.append(bytes, kept);
    }
    m_moreCharacters += CountCharacters(bytes + kept, size - kept);
}

void OutputLineSplitter::EndLine(const LineHandler& line) {
    // The carriage return of a CR LF belongs to the line break, wherever it was kept.
    if (m_lastByte == '\r') {
        // A carriage return past the limit was only counted, so it is uncounted; otherwise it is
        // the last kept byte and is cut off.
        if (m_moreCharacters > 0)
            --m_moreCharacters;
        else if (m_kept.endsWith('\r'))
            m_kept.chop(1);
    }
    QString text = QString::fromUtf8(m_kept);
    if (m_moreCharacters > 0) text += CutLineNote(m_moreCharacters);
    m_kept.clear();
    m_keptCharacters = 0;
    m_moreCharacters = 0;
    m_hasLine = false;
    m_lastByte = 0;
    line(std::move(text));
}

// --- ProgramOutputQueue ---

bool ProgramOutputQueue::AddProgramLines(const QStringList& lines, bool error) {
    std::lock_guard lock(m_lock);
    const bool wasEmpty = m_lines.empty();
    bool added = false;
    for (const QString& line : lines) {
        // Lines of only whitespace are skipped and do not count as added.
        if (IsBlank(line)) continue;
        Push(error ? QStringLiteral("stderr: ") + line : line);
        added = true;
    }
    // Only the change from empty to filled reports true, so the window is told once per emptying
    // of the queue rather than for every chunk.
    return wasEmpty && added;
}

void ProgramOutputQueue::AddEntry(QString entry) {
    std::lock_guard lock(m_lock);
    Push(std::move(entry));
}

void ProgramOutputQueue::Push(QString line) {
    m_characters += line.size();
    m_lines.push_back(std::move(line));
    // At least one line always stays, even a single line over the character limit; each dropped
    // line is counted for the next batch.
    while (m_lines.size() > 1 &&
           (static_cast<qsizetype>(m_lines.size()) > m_maxLines || m_characters > m_maxCharacters)) {
        m_characters -= m_lines.front().size();
        m_lines.pop_front();
        ++m_dropped;
    }
}

ProgramOutputQueue::Batch ProgramOutputQueue::Take(qsizetype maxLines, qsizetype maxCharacters) {
    std::lock_guard lock(m_lock);
    Batch batch;
    batch.DroppedLines = std::exchange(m_dropped, 0);
    qsizetype characters = 0;
    while (!m_lines.empty() && batch.Lines.size() < maxLines) {
        const qsizetype size = m_lines.front().size();
        // The first line is taken whatever its size, so a batch has at least one line whenever any
        // waits; later lines stop once the character cap would be passed.
        if (!batch.Lines.isEmpty() && characters + size > maxCharacters) break;
        characters += size;
        m_characters -= size;
        batch.Lines.append(std::move(m_lines.front()));
        m_lines.pop_front();
    }
    return batch;
}

bool ProgramOutputQueue::IsEmpty() const {
    std::lock_guard lock(m_lock);
    // Dropped lines still count as waiting, so the window can learn of them even when no line is
    // left.
    return m_lines.empty() && m_dropped == 0;
}

qsizetype ProgramOutputQueue::WaitingLines() const {
    std::lock_guard lock(m_lock);
    return static_cast<qsizetype>(m_lines.size());
}

void ProgramOutputQueue::Clear() {
    std::lock_guard lock(m_lock);
    m_lines.clear();
    m_characters = 0;
    m_dropped = 0;
}

}  // namespace ZavikBasic::Ide
