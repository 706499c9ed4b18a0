/*
 * Reads a file or an editor text into lines, drops Rem blocks, blank lines and apostrophe comment
 * lines, joins lines ending in " _", tokenizes each logical line and puts each imported file's
 * lines where its Import line stood, recursively. LoadFromFile and LoadFromSource read the first
 * text at once and hand it to LoadFromLinesCore, a coroutine that yields SourceLine values only as
 * the caller pulls them. All files of one load share a LoadState: the chain of files being
 * spliced, which rejects circular imports, and a running line count capped by kMaxLinesPerLoad.
 * Override texts, keyed by full path, are read in place of the disk files they name.
 */
#include "SourceLineLoader.h"

#include "SyntaxErrorException.h"
#include "Tokenizer.h"
#include "common/Errors.h"
#include "common/Names.h"
#include "common/Paths.h"
#include "common/SourceText.h"

#include <QFileInfo>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace ZavikBasic::Compiler {

namespace {

using OverrideMap = std::unordered_map<QString, QString, Paths::PathHash, Paths::PathEqual>;
using OverrideMapPtr = std::shared_ptr<const OverrideMap>;
// The files being spliced at this moment (the import chain) of one load.
using ChainSet = std::unordered_set<QString, Paths::PathHash, Paths::PathEqual>;

// The most lines one load reads, imports counted each time they are spliced. A file may be
// spliced many times (A imports B twice, B imports C twice, ...), so a few small files can
// expand exponentially; the limit keeps such a load from running for minutes while leaving
// room for any program written by hand.
constexpr std::size_t kMaxLinesPerLoad = 200000;

// What the files of one load share.
struct LoadState {
    // Full paths of the files whose coroutines are live on the current nesting path.
    // ChainMembership adds and removes them, so importing the same file twice in a row, not
    // nested, is allowed.
    ChainSet chain;
    // Starts at the main text's line count and grows by an imported file's size each time it is
    // spliced, before any of its lines are produced.
    std::size_t linesRead = 0;
};
using LoadStatePtr = std::shared_ptr<LoadState>;

// File name carried by the lines and errors of an editor text loaded without a name.
const QString EditorFileName = QStringLiteral("<editor>");

// One shared empty map, returned whenever there are no overrides, so such loads allocate no map of
// their own.
OverrideMapPtr SharedEmptyOverrides() {
    static const OverrideMapPtr empty = std::make_shared<const OverrideMap>();
    return empty;
}

// Keys become full paths so they match the full paths ReadLines looks up. Assignment runs in
// order, so a later entry for the same path replaces an earlier one.
OverrideMapPtr NormalizeSourceOverrides(const SourceOverrides* overrides) {
    if (!overrides || overrides->empty()) return SharedEmptyOverrides();
    auto map = std::make_shared<OverrideMap>();
    for (const auto& [path, text] : *overrides) {
        // Blank keys are dropped. A null text is stored as an empty string, which splits to one
        // empty line.
        if (path.trimmed().isEmpty()) continue;
        (*map)[Paths::GetFullPath(path)] = text.isNull() ? QString(QLatin1String("")) : text;
    }
    return map;
}

// Disk files: split at CR LF, LF or CR, with no empty line after a final line break.
std::vector<QString> SplitFileLines(const QString& text) {
    std::vector<QString> lines;
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype start = 0;
    // Example: "a\r\nb\rc\n" gives "a", "b", "c". At the CR of a CR LF pair the index also skips
    // the LF. The final LF leaves start equal to n, so nothing more is pushed, and an empty text
    // gives no lines.
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == u'\n' || s[i] == u'\r') {
            lines.push_back(text.mid(start, i - start));
            if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.push_back(text.mid(start));
    return lines;
}

// Editor texts: CR LF becomes LF, then the text is cut at each LF (a final LF leaves an
// empty last line; a lone CR stays inside its line).
std::vector<QString> SplitEditorLines(const QString& text) {
    std::vector<QString> lines;
    QString normalized = text;
    // Only CR LF pairs are merged; the loop below cuts at LF alone.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = normalized.indexOf(QLatin1Char('\n'), start);
        if (lf < 0) break;
        lines.push_back(normalized.mid(start, lf - start));
        start = lf + 1;
    }
    // Pushed even when empty: "" gives one empty line and "a\n" gives "a" and "", where
    // SplitFileLines gives none and "a".
    lines.push_back(normalized.mid(start));
    return lines;
}

// Returns false with lines untouched when the path has no override; an override is split with the
// editor rules.
bool TryGetSourceOverrideLines(const OverrideMap& overrides, const QString& fullPath, std::vector<QString>& lines) {
    auto it = overrides.find(fullPath);
    if (it == overrides.end()) return false;
    lines = SplitEditorLines(it->second);
    return true;
}

std::vector<QString> ReadLines(const OverrideMap& overrides, const QString& fullPath) {
    std::vector<QString> lines;
    // An override wins over the disk; only a disk read goes through ReadSourceText and
    // SplitFileLines.
    if (!TryGetSourceOverrideLines(overrides, fullPath, lines)) lines = SplitFileLines(ReadSourceText(fullPath));
    return lines;
}

bool IsWhiteSpace(QChar c) { return c.isSpace(); }

// A trailing " _" that continues the line on the next one. Returns the mark's offset.
bool TryGetLineContinuation(const QString& line, const std::vector<Token>& tokens, qsizetype& markOffset) {
    if (tokens.empty()) return false;
    const Token& last = tokens.back();
    // The last token must be the bare identifier "_"; a name such as a_ is a different token and
    // does not continue the line.
    if (last.Type != eTokenType::Identifier || last.Text() != QLatin1String("_")) return false;
    const qsizetype offset = last.Offset;
    // Whitespace must come before the mark, which also rules out a mark at offset 0; the loop
    // below allows only whitespace after it.
    if (offset <= 0 || !IsWhiteSpace(line[offset - 1])) return false;
    for (qsizetype i = offset + 1; i < line.size(); ++i)
        if (!IsWhiteSpace(line[i])) return false;
    // A line holding nothing but " _" is not a continuation and is handled as an ordinary line.
    if (line.left(offset).trimmed().isEmpty()) return false;
    markOffset = offset;
    return true;
}

bool IsImportLine(const std::vector<Token>& tokens) {
    return !tokens.empty() && tokens.front().IsKeyword(eKeyword::Import);
}

// Only trailing whitespace is cut, so the indentation of the first continued line stays in the
// joined text.
QString TrimEnd(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && IsWhiteSpace(s[end - 1])) --end;
    return s.left(end);
}
QString TrimStart(const QString& s) {
    qsizetype start = 0;
    while (start < s.size() && IsWhiteSpace(s[start])) ++start;
    return s.mid(start);
}

// Keeps a file in the import chain while its lines are produced, also when the
// production is abandoned.
struct ChainMembership {
    LoadStatePtr state;
    QString file;
    // Inserting in the constructor and erasing in the destructor keeps the chain right whether the
    // coroutine finishes, throws or is destroyed before it ends.
    ChainMembership(LoadStatePtr s, QString f) : state(std::move(s)), file(std::move(f)) { state->chain.insert(file); }
    ~ChainMembership() { state->chain.erase(file); }
    // A copy would erase the file again when it is destroyed, so copying is forbidden.
    ChainMembership(const ChainMembership&) = delete;
    ChainMembership& operator=(const ChainMembership&) = delete;
};

// Checks an Import line and resolves the file it names; returns its full path.
QString ResolveImport(const QString& fileName, std::int32_t lineNumber, const QString& text,
                      const std::vector<Token>& tokens, const ChainSet& chain) {
    auto error = [&](qsizetype column, const QString& message) {
        return SyntaxErrorException(fileName, lineNumber, std::int32_t(column), message);
    };
    // Columns are 1-based offsets plus one. For "Import" alone the column falls just past the end
    // of the text.
    if (tokens.size() == 1) throw error(text.size() + 1, QStringLiteral("syntax error: expected string literal"));
    const Token& pathToken = tokens[1];
    if (pathToken.Type != eTokenType::String)
        throw error(pathToken.Offset + 1, QStringLiteral("syntax error: expected string literal"));
    if (tokens.size() > 2)
        throw error(tokens[2].Offset + 1, QStringLiteral("syntax error: unexpected token '") +
                                              TokenValueText(tokens[2].Value) + QLatin1Char('\''));
    const QString& written = pathToken.Text();
    // The extension test ignores case, so "Lib.ZB" passes.
    if (written.size() < 3 || !written.endsWith(QLatin1String(".zb"), Qt::CaseInsensitive))
        throw error(pathToken.Offset + 1, QStringLiteral("syntax error: expected .zb import path"));

    QString path = written;
    // After backslashes become slashes, a path starting with '/' is taken as absolute and any
    // other is resolved from the importing file's directory.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString fullPath = path.startsWith(QLatin1Char('/'))
                                 ? Paths::GetFullPath(path)
                                 : Paths::GetFullPath(path, Paths::GetDirectoryName(fileName));
    // Only files on the current nesting path are in the chain, so A importing B twice is accepted
    // while A to B to A fails here, at the Import keyword's column.
    if (chain.count(fullPath))
        throw error(tokens[0].Offset + 1,
                    QStringLiteral("syntax error: circular import '") + written + QLatin1Char('\''));
    if (!QFileInfo(fullPath).isFile())
        throw error(pathToken.Offset + 1,
                    QStringLiteral("syntax error: imported file '") + written + QStringLiteral("' was not found"));
    return fullPath;
}

// The body runs only when the sequence is advanced, so errors found here surface from Next, not
// from LoadFromFile. The lines, state and overrides are taken by value so they live in the
// coroutine frame.
SourceLineSequence LoadFromLinesCore(QString fileName, std::vector<QString> lines, LoadStatePtr state,
                                     OverrideMapPtr overrides) {
    // Lives as long as the frame, so the file stays in the chain while the lines of its imports
    // are yielded from inside the loop.
    ChainMembership membership(state, fileName);
    bool inBlockComment = false;
    QString buffer;  // joined text of continued lines
    std::int32_t bufferLine = 0;
    std::int32_t markLine = 0;
    std::int32_t markColumn = 0;

    for (std::size_t index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        const auto n = std::int32_t(index + 1);
        const QStringView trimmed = QStringView(line).trimmed();
        // Rem and End Rem count only when alone on their trimmed line, compared by NamesEqual.
        // Every line between them is ignored, Import lines and continuation marks included.
        if (inBlockComment) {
            if (NamesEqual(trimmed, u"End Rem")) inBlockComment = false;
            continue;
        }
        if (NamesEqual(trimmed, u"Rem")) {
            inBlockComment = true;
            continue;
        }
        // A blank or comment line is skipped even while a continuation is pending, so the next
        // code line still joins the buffer.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('\''))) continue;

        // Each physical line is tokenized here to find the continuation mark; a joined line is
        // tokenized again below.
        auto tokens = std::make_shared<const std::vector<Token>>(Tokenizer::Tokenize(line, fileName, n).ToVector());
        qsizetype markOffset = 0;
        if (TryGetLineContinuation(line, *tokens, markOffset)) {
            if (buffer.isEmpty()) bufferLine = n;
            // Example: "Print 1 _" followed by "   + 2" gives buffer "Print 1 " and then text
            // "Print 1 + 2", numbered with the first of the two lines.
            buffer += TrimEnd(line.left(markOffset)) + QLatin1Char(' ');
            // The last mark's position, reported if the file ends while a continuation is still
            // pending.
            markLine = n;
            markColumn = std::int32_t(markOffset + 1);
            continue;
        }

        QString text = line;
        std::int32_t number = n;
        if (!buffer.isEmpty()) {
            text = buffer + TrimStart(line);
            number = bufferLine;
            buffer.clear();
            // The joined text is tokenized again under the first line's number, so token offsets
            // refer to the joined text and not to the physical lines.
            tokens = std::make_shared<const std::vector<Token>>(Tokenizer::Tokenize(text, fileName, number).ToVector());
        }

        // Imports are recognised after joining, so an Import split with " _" still works.
        if (IsImportLine(*tokens)) {
            const QString imported = ResolveImport(fileName, number, text, *tokens, state->chain);
            std::vector<QString> importedText = ReadLines(*overrides, imported);
            // Counted before the imported lines are produced, and again on every splice of the
            // same file. That is what bounds a fan-out of repeated imports.
            state->linesRead += importedText.size();
            if (state->linesRead > kMaxLinesPerLoad)
                throw SyntaxErrorException(
                    fileName, number, tokens->front().Offset + 1,
                    QStringLiteral("syntax error: imports expand the program past %1 lines (a file "
                                   "imported more than once is spliced each time)")
                        .arg(kMaxLinesPerLoad));
            // The nested load shares state and overrides; each line it yields keeps the imported
            // file's name and line number.
            SourceLineSequence importedLines = LoadFromLinesCore(imported, std::move(importedText), state, overrides);
            while (importedLines.Next()) co_yield std::move(importedLines.Current());
        } else {
            SourceLine produced{fileName, number, std::move(text), std::move(tokens)};
            co_yield std::move(produced);
        }
    }

    // An unclosed Rem is reported at the column after the end of the last line.
    if (inBlockComment) {
        const auto lineCount = std::int32_t(lines.size());
        throw SyntaxErrorException(fileName, lineCount == 0 ? 1 : lineCount,
                                   lineCount == 0 ? 1 : std::int32_t(lines.back().size() + 1),
                                   QStringLiteral("syntax error: expected 'End Rem' before end of file"));
    }
    // A pending continuation at end of file is reported at the mark itself.
    if (!buffer.isEmpty())
        throw SyntaxErrorException(fileName, markLine, markColumn,
                                   QStringLiteral("syntax error: expected a source line after '_'"));
}

}  // namespace

SourceLineSequence SourceLineLoader::LoadFromFile(const QString& path, const SourceOverrides* overrides) {
    if (path.isNull()) throw ArgumentNullException(QStringLiteral("path"));
    const QString fullPath = Paths::GetFullPath(path);
    // Normalized once here and shared by every nested load of this call.
    OverrideMapPtr normalized = NormalizeSourceOverrides(overrides);
    std::vector<QString> lines = ReadLines(*normalized, fullPath);
    auto state = std::make_shared<LoadState>();
    // The main file's lines count toward the limit too.
    state->linesRead = lines.size();
    return LoadFromLinesCore(fullPath, std::move(lines), std::move(state), std::move(normalized));
}

SourceLineSequence SourceLineLoader::LoadFromSource(const QString& source, const QString& fileName) {
    if (source.isNull()) throw ArgumentNullException(QStringLiteral("source"));
    const QString name = fileName.trimmed().isEmpty() ? EditorFileName : Paths::GetFullPath(fileName);
    std::vector<QString> lines = SplitEditorLines(source);
    auto state = std::make_shared<LoadState>();
    state->linesRead = lines.size();
    // The override map is empty, so every import is read from disk.
    return LoadFromLinesCore(name, std::move(lines), std::move(state), SharedEmptyOverrides());
}

// Pulls the sequence to its end; a loading error propagates from here, and the lines collected so
// far are discarded.
std::vector<SourceLine> SourceLineLoader::ToList(SourceLineSequence sequence) {
    std::vector<SourceLine> lines;
    while (sequence.Next()) lines.push_back(std::move(sequence.Current()));
    return lines;
}

}  // namespace ZavikBasic::Compiler
