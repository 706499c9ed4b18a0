/*
 * Carries out the file work behind the agent's tools: resolving tool paths and refusing those that
 * leave the workspace, whole-file reads and writes, a line search over the workspace tree, the
 * editor context block, and help pages as plain text. ResolveWorkspacePath joins and folds a path.
 * IsInsideWorkspace then compares root and target after FollowLinks has resolved the symbolic
 * links of both, so a link inside the workspace that points out is caught. Search and help both
 * read through ReadAssistantTextFile, and help pages then pass through StripHtml, which uses
 * DecodeEntity for character references.
 */
#include "AssistantWorkspaceFiles.h"

#include "common/Errors.h"
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <filesystem>
#include <system_error>

namespace ZavikBasic::Ide::Assistant {

// Example: root /w and path src/a.zb is made full against /w. An absolute path comes back exactly
// as written, without folding . or .., which ResolveWorkspacePath does for itself.
QString ResolveAssistantPath(const QString& workspaceRoot, const QString& path) {
    if (path.startsWith(u'/')) return path;
    if (path.isEmpty()) return Paths::GetFullPath(workspaceRoot);
    return Paths::GetFullPath(path, workspaceRoot);
}

namespace {

// The full path with the symbolic links of its existing part followed, one component at a
// time from the top (a link that points nowhere is followed too: writing through it would
// create its target). The part below the first missing folder is kept as written. Absent
// for a loop of links.
std::optional<QString> FollowLinks(const QString& fullPath) {
    // The cleaned path is cut into components and rebuilt from the top one component at a time, so
    // each prefix can be checked for a link.
    QStringList parts = QDir::cleanPath(fullPath).split(u'/', Qt::SkipEmptyParts);
    QString current;
    int hops = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString next = current + u'/' + parts[i];
        const QFileInfo info(next);
        // Tested before exists, so a link whose target is missing is still followed instead of
        // ending the walk.
        if (info.isSymLink()) {
            // More than 40 links followed over the whole walk counts as a loop. The result is
            // absent, which IsInsideWorkspace turns into false.
            if (++hops > 40) return std::nullopt;
            // The link's target plus the components not yet walked become the new path. The walk
            // restarts from the top (i = -1 becomes 0 after ++i) so that links inside the target
            // are followed too; e.g. /w/l pointing to /x with parts w, l, f becomes x, f.
            QString target = QDir::cleanPath(info.symLinkTarget());
            for (qsizetype j = i + 1; j < parts.size(); ++j) target += u'/' + parts[j];
            parts = QDir::cleanPath(target).split(u'/', Qt::SkipEmptyParts);
            current.clear();
            i = -1;
            continue;
        }
        // The first missing component ends the walk, and it and everything after it are appended
        // unresolved; e.g. /w/new/f.zb, where /w/new does not exist, comes back as written.
        if (!info.exists()) {
            for (qsizetype j = i; j < parts.size(); ++j) current += u'/' + parts[j];
            return current;
        }
        current = next;
    }
    // No components at all means the filesystem root.
    return current.isEmpty() ? QStringLiteral("/") : current;
}

}  // namespace

PathOutsideWorkspaceException::PathOutsideWorkspaceException(const QString& path, const QString& workspaceRoot)
    : Exception(QStringLiteral("Path '") + path + QStringLiteral("' is outside the workspace '") + workspaceRoot +
                QStringLiteral("'.")) {}

// Both sides are resolved the same way, so a link in the root's own path does not make its files
// look outside.
bool IsInsideWorkspace(const QString& workspaceRoot, const QString& path) {
    const std::optional<QString> root = FollowLinks(Paths::GetFullPath(workspaceRoot));
    const std::optional<QString> target = FollowLinks(Paths::GetFullPath(path));
    if (!root || !target) return false;
    // A root of / holds every path, and root + '/' below would be "//", which matches nothing.
    if (*root == QStringLiteral("/")) return true;
    // The slash keeps /work2 from counting as inside /work; only the root itself or paths below it
    // pass.
    return *target == *root || target->startsWith(*root + u'/');
}

QString ResolveWorkspacePath(const QString& workspaceRoot, const QString& path) {
    const QString root = Paths::GetFullPath(workspaceRoot);
    // Absolute paths are folded here, because ResolveAssistantPath returns them unchanged.
    const QString resolved = path.startsWith(u'/') ? Paths::GetFullPath(path) : ResolveAssistantPath(root, path);
    if (!IsInsideWorkspace(root, resolved)) throw PathOutsideWorkspaceException(path, root);
    return resolved;
}

bool PathsEqual(const QString& a, const QString& b) { return Paths::GetFullPath(a) == Paths::GetFullPath(b); }

qsizetype CountOccurrences(const QString& text, const QString& pattern) {
    if (pattern.isEmpty()) return 0;
    qsizetype count = 0;
    // Each search resumes after the previous match, so matches never overlap: "aaaa" holds "aa"
    // twice, not three times. An empty pattern would match at every position, hence the early 0.
    for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + pattern.size())) ++count;
    return count;
}

QString ReadAssistantTextFile(const QString& path) {
    QFile file(path);
    // Checked before opening, so a missing path or a folder raises FileNotFoundException rather
    // than an IOException from open.
    if (!QFileInfo(path).isFile()) throw FileNotFoundException(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(QStringLiteral("Could not read '") + path + QStringLiteral("': ") + file.errorString());
    const QByteArray bytes = file.readAll();
    // With no byte-order mark the bytes are decoded as UTF-8.
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Default);  // drops the mark
    return decoder.decode(bytes);
}

void WriteAssistantTextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any of the three steps leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw IOException(QStringLiteral("Could not write '") + path + QStringLiteral("': ") + file.errorString());
}

namespace {

// Matched anywhere in the full path with slashes on both sides, so a folder such as binaries or a
// file named bin is not excluded.
bool IsExcludedPath(const QString& path) {
    for (const char* part : {"/bin/", "/obj/", "/.git/"})
        if (path.contains(QLatin1String(part))) return true;
    return false;
}

bool MatchesIncludePattern(const QString& path, const QString& pattern) {
    if (pattern == QStringLiteral("*")) return true;
    qsizetype start = 0;
    while (start < pattern.size() && pattern[start] == u'*') ++start;
    return path.endsWith(QStringView(pattern).mid(start), Qt::CaseInsensitive);
}

// A character reference or one of the entities help pages use; absent when unknown.
std::optional<QString> DecodeEntity(const QString& name) {
    // Numeric references in decimal (#65) or hex (#x41) both name one code point. Zero, values
    // above 0x10FFFF and surrogate codes are refused, so no invalid character is produced.
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},       {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},      {QStringLiteral("nbsp"), QString(QChar(0xA0))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))},  {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))}, {QStringLiteral("copy"), QString(QChar(0xA9))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))},  {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("ldquo"), QString(QChar(0x201C))},  {QStringLiteral("rdquo"), QString(QChar(0x201D))},
        {QStringLiteral("times"), QString(QChar(0xD7))},    {QStringLiteral("rarr"), QString(QChar(0x2192))},
    };
    // Names are case-sensitive, so &AMP; is not found and stays as written.
    const auto it = named.find(name);
    return it == named.end() ? std::nullopt : std::optional<QString>(*it);
}

}  // namespace

QStringList SearchWorkspaceFiles(const QString& workspaceRoot, const QString& includePattern, const QString& query) {
    namespace fs = std::filesystem;
    const QString root = Paths::GetFullPath(workspaceRoot);
    const QDir rootDir(root);
    QStringList results;
    std::error_code error;
    // The error_code overloads report failure in error instead of throwing. The loop stops at the
    // first error, and the exception thrown after the loop discards any lines already found.
    fs::recursive_directory_iterator it(fs::path(root.toStdString()), error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code statError;
        // An entry whose status cannot be read counts as not a regular file and is skipped.
        if (!it->is_regular_file(statError)) continue;
        const QString path = QString::fromStdString(it->path().string());
        // Folder links are not entered; a file link is read only when it stays inside.
        if (it->is_symlink(statError) && !IsInsideWorkspace(root, path)) continue;
        if (IsExcludedPath(path) || !MatchesIncludePattern(path, includePattern)) continue;
        QString text;
        try {
            text = ReadAssistantTextFile(path);
        } catch (const Exception&) {
            // Exception is the base of the FileNotFoundException and IOException that
            // ReadAssistantTextFile throws.
            continue;  // unreadable files are skipped without a word
        }
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        // All three line-break styles split, so "a\r\nb\n" gives "a", "b", "" and, after the check
        // below, two lines.
        const QStringList lines = text.split(lineBreak);
        // A final line break ends the last line rather than starting an empty one.
        const qsizetype count = !lines.isEmpty() && lines.last().isEmpty() ? lines.size() - 1 : lines.size();
        // Paths in results are relative to the root, while reads use the full path.
        const QString relative = rootDir.relativeFilePath(path);
        for (qsizetype i = 0; i < count; ++i) {
            if (!lines[i].contains(query, Qt::CaseInsensitive)) continue;
            // Line numbers start at 1; e.g. "src/main.zb:12: Print x" with the line's leading and
            // trailing spaces trimmed.
            results << relative + u':' + QString::number(i + 1) + QStringLiteral(": ") + lines[i].trimmed();
            // The whole search stops, even partway through a file, once MaxWorkspaceSearchLines
            // (120) lines are collected.
            if (results.size() >= MaxWorkspaceSearchLines) return results;
        }
    }
    if (error)
        throw IOException(QStringLiteral("Could not list the workspace '") + root + QStringLiteral("': ") +
                          QString::fromStdString(error.message()));
    return results;
}

std::optional<QString> FormatEditorContext(const QString& name, const QString& text) {
    // Whitespace-only text counts as blank, so no empty context block is sent.
    if (text.trimmed().isEmpty()) return std::nullopt;
    QString shown = text;
    // Only the first MaxEditorContextLength (5000) characters are kept, with a truncation marker
    // on its own line after them.
    if (shown.size() > MaxEditorContextLength)
        shown = shown.left(MaxEditorContextLength) + QStringLiteral("\n' ...truncated...");
    return QStringLiteral("Active editor file: ") + name + QStringLiteral("\n```zavikbasic\n") + shown +
           QStringLiteral("\n```");
}

const QStringList& AssistantHelpTopics() {
    static const QStringList topics{
        QStringLiteral("getting-started"),
        QStringLiteral("language-reference"),
        QStringLiteral("language-reference/enums"),
        QStringLiteral("language-reference/source-files-and-comments"),
        QStringLiteral("language-reference/names-and-values"),
        QStringLiteral("language-reference/variables-constants-and-assignment"),
        QStringLiteral("language-reference/operators-and-keywords"),
        QStringLiteral("language-reference/expressions"),
        QStringLiteral("language-reference/program-shape-and-statements"),
        QStringLiteral("language-reference/functions-subs-and-return"),
        QStringLiteral("language-reference/types-and-objects"),
        QStringLiteral("language-reference/labels-and-goto"),
        QStringLiteral("language-reference/imports-and-system-functions"),
        QStringLiteral("system-functions"),
    };
    return topics;
}

QString ReadAssistantHelp(const QString& helpRoot, const QString& topic) {
    // An empty, blank or "list" topic in any case answers with the topic list instead of a page.
    if (topic.trimmed().isEmpty() || topic.compare(QStringLiteral("list"), Qt::CaseInsensitive) == 0) {
        QStringList lines;
        for (const QString& t : AssistantHelpTopics()) lines << QStringLiteral("- ") + t;
        return QStringLiteral("Available ZavikBasic help topics:\n") + lines.join(u'\n');
    }
    // The topic is used as a path below helpRoot: language-reference/expressions reads
    // helpRoot/language-reference/expressions.html, and a topic ending in .HTML reads the same
    // file.
    QString path = QDir(helpRoot).filePath(topic);
    // The pages' files end in lower case; a topic may name the extension in any case.
    if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)) path.chop(5);
    path += QStringLiteral(".html");
    // A missing page is an answer to the model, not an exception, and points it to the topic list.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Help topic '") + topic +
               QStringLiteral("' not found. Call read_help without a topic argument to list available topics.");
    return StripHtml(ReadAssistantTextFile(path));
}

QString StripHtml(const QString& page) {
    using RE = QRegularExpression;
    // Script and style blocks go first, content and all, because removing tags alone would leave
    // their code as text. The lazy .*? stops each match at the first closing tag.
    static const RE scripts(QStringLiteral("<(script|style)[^>]*>.*?</(script|style)>"),
                            RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    // Block tags become line breaks before the other tags are dropped, so paragraphs, headings and
    // list items stay on separate lines.
    static const RE breaks(QStringLiteral("<(br|p|h[1-6]|li|tr|div|hr)[^>]*/?>"), RE::CaseInsensitiveOption);
    static const RE tags(QStringLiteral("<[^>]+>"));
    static const RE entities(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
    static const RE blanks(QStringLiteral("[ \t]+"));
    static const RE manyBreaks(QStringLiteral("\n{3,}"));
    QString text = page;
    text.replace(scripts, QString());
    text.replace(breaks, QStringLiteral("\n"));
    text.replace(tags, QString());
    // Each reference on its own, so the markup it spells stays text.
    QString decoded;
    qsizetype last = 0;
    for (auto it = entities.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        decoded += QStringView(text).mid(last, match.capturedStart() - last);
        // The replacement text is never scanned again: &amp;lt; yields the text &lt;, not <. An
        // unknown name such as &foo; is kept as written.
        decoded += DecodeEntity(match.captured(1)).value_or(match.captured());
        last = match.capturedEnd();
    }
    decoded += QStringView(text).mid(last);
    // Removing tags leaves runs of spaces and empty lines; these are cut to one space and at most
    // one blank line.
    decoded.replace(blanks, QStringLiteral(" "));
    decoded.replace(manyBreaks, QStringLiteral("\n\n"));
    return decoded.trimmed();
}

}  // namespace ZavikBasic::Ide::Assistant
