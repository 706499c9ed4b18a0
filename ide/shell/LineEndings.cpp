#include "LineEndings.h"

#include <QHash>
#include <algorithm>
#include <cstdint>

namespace ZavikBasic::Ide {

namespace {

// Beyond this many cells the changed middle is paired line by line instead (a Format Code
// of a large file changes every line but keeps their number).
constexpr std::int64_t MaxMatchCells = 4'000'000;

// Pairs of (old line, new line) that stay the same, in increasing order: the common
// start and end, and in between a longest common subsequence when it is small enough.
std::vector<std::pair<qsizetype, qsizetype>> MatchUnchangedLines(const QStringList& before, const QStringList& after) {
    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    for (qsizetype i = 0; i < head; ++i) pairs.emplace_back(i, i);

    const qsizetype oldCount = before.size() - head - tail;
    const qsizetype newCount = after.size() - head - tail;
    if (oldCount > 0 && newCount > 0 && std::int64_t(oldCount) * std::int64_t(newCount) <= MaxMatchCells) {
        std::vector<std::size_t> oldHash(static_cast<std::size_t>(oldCount));
        std::vector<std::size_t> newHash(static_cast<std::size_t>(newCount));
        for (qsizetype i = 0; i < oldCount; ++i) oldHash[std::size_t(i)] = qHash(before[head + i]);
        for (qsizetype j = 0; j < newCount; ++j) newHash[std::size_t(j)] = qHash(after[head + j]);
        auto same = [&](qsizetype i, qsizetype j) {
            return oldHash[std::size_t(i)] == newHash[std::size_t(j)] && before[head + i] == after[head + j];
        };
        // length[i][j]: the longest common subsequence of the old lines from i and the new from j.
        const std::size_t width = std::size_t(newCount) + 1;
        std::vector<std::uint32_t> length((std::size_t(oldCount) + 1) * width, 0);
        for (qsizetype i = oldCount - 1; i >= 0; --i) {
            for (qsizetype j = newCount - 1; j >= 0; --j) {
                const std::size_t at = std::size_t(i) * width + std::size_t(j);
                length[at] = same(i, j) ? length[at + width + 1] + 1 : std::max(length[at + width], length[at + 1]);
            }
        }
        qsizetype i = 0, j = 0;
        while (i < oldCount && j < newCount) {
            const std::size_t at = std::size_t(i) * width + std::size_t(j);
            if (same(i, j)) {
                pairs.emplace_back(head + i++, head + j++);
            } else if (length[at + width] >= length[at + 1]) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (qsizetype k = tail; k > 0; --k) pairs.emplace_back(before.size() - k, after.size() - k);
    return pairs;
}

}  // namespace

TextWithLineEndings SplitLineEndings(const QString& text) {
    TextWithLineEndings result;
    if (!text.contains(u'\r')) {  // the common case: the text is the editor's already
        result.Text = text;
        result.Endings.assign(std::size_t(text.count(u'\n')), LineEndingStyle::Lf);
        return result;
    }
    result.Text.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        result.Text += QStringView(text).sliced(runStart, i - runStart);
        result.Text += u'\n';
        if (c == u'\n') {
            result.Endings.push_back(LineEndingStyle::Lf);
        } else {
            const bool pair = i + 1 < text.size() && text[i + 1] == u'\n';
            result.Endings.push_back(pair ? LineEndingStyle::CrLf : LineEndingStyle::Cr);
            if (pair) ++i;
        }
        runStart = i + 1;
    }
    result.Text += QStringView(text).sliced(runStart);
    return result;
}

QString JoinLineEndings(const TextWithLineEndings& text) {
    const bool allLf = std::all_of(text.Endings.begin(), text.Endings.end(),
                                   [](LineEndingStyle style) { return style == LineEndingStyle::Lf; });
    if (allLf) return text.Text;  // lines past the known endings take the first, LF too
    QString result;
    result.reserve(text.Text.size() + qsizetype(text.Endings.size()));
    std::size_t line = 0;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.Text.size(); ++i) {
        if (text.Text[i] != u'\n') continue;
        result += QStringView(text.Text).sliced(runStart, i - runStart);
        const LineEndingStyle style = line < text.Endings.size() ? text.Endings[line] : text.FirstEnding();
        ++line;
        result += style == LineEndingStyle::Lf     ? QStringView(u"\n")
                  : style == LineEndingStyle::CrLf ? QStringView(u"\r\n")
                                                   : QStringView(u"\r");
        runStart = i + 1;
    }
    result += QStringView(text.Text).sliced(runStart);
    return result;
}

TextWithLineEndings CarryLineEndings(const TextWithLineEndings& known, const QString& editorText) {
    if (editorText == known.Text) return known;
    const QStringList before = known.Text.split(u'\n');
    const QStringList after = editorText.split(u'\n');
    const auto endingOf = [&](qsizetype oldLine) {
        return oldLine >= 0 && std::size_t(oldLine) < known.Endings.size() ? known.Endings[std::size_t(oldLine)]
                                                                           : known.FirstEnding();
    };
    TextWithLineEndings result{editorText, {}};
    result.Endings.reserve(std::size_t(after.size()));
    std::vector<std::pair<qsizetype, qsizetype>> pairs = MatchUnchangedLines(before, after);
    pairs.emplace_back(before.size(), after.size());  // the end closes the last changed stretch
    qsizetype oldLine = 0, newLine = 0;
    for (const auto& [oldMatch, newMatch] : pairs) {
        // The changed stretch: old lines [oldLine, oldMatch) became new lines [newLine, newMatch).
        for (qsizetype k = 0; newLine + k < newMatch; ++k) {
            qsizetype from = oldLine + k;
            if (from >= oldMatch) from = oldMatch > oldLine ? oldMatch - 1 : (oldLine > 0 ? oldLine - 1 : oldLine);
            result.Endings.push_back(endingOf(from));
        }
        if (newMatch < after.size()) result.Endings.push_back(endingOf(oldMatch));
        oldLine = oldMatch + 1;
        newLine = newMatch + 1;
    }
    result.Endings.resize(std::size_t(after.size() - 1));  // the last line has no ending
    return result;
}

QString ToEditorText(const QString& text) {
    if (!text.contains(u'\r')) return text;
    return SplitLineEndings(text).Text;
}

}  // namespace ZavikBasic::Ide
