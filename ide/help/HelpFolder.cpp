#include "HelpFolder.h"

#include "HelpErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ZavikBasic::Ide {

namespace {

// Only ASCII letters may start a scheme.
bool IsSchemeStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsSchemeChar(QChar c) {
    return IsSchemeStart(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The text is turned into UTF-8 bytes, percent escapes are decoded as bytes, and the result is
// read back as UTF-8, so "%20" becomes a space.
QString PercentDecoded(QStringView text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8())); }

// Path.HasExtension: a dot in the last component that is not its last character.
bool HasExtension(const QString& path) {
    // Example: for "a.b/c" the dot is at 1 and the slash at 3, so there is no extension and
    // ".html" is added later; "page." also has none because the dot is last.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash && dot < path.size() - 1;
}

QString FullPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Inside means below the folder: the folder itself plus a separator is the prefix.
bool IsInside(const QString& path, const QString& folder) {
    // The separator stops "/x/Help2/a" from counting as inside "/x/Help"; the folder itself is not
    // inside.
    return path.startsWith(folder + u'/');  // file paths are case-sensitive here
}

QString InvalidAddressMessage(const QString& address) {
    return QStringLiteral("Help page '") + address + QStringLiteral("' is invalid.");
}

}  // namespace

std::optional<HelpUri> ParseAbsoluteUri(QStringView text) {
    const QStringView trimmed = text.trimmed();
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon < 1 || !IsSchemeStart(trimmed[0])) return std::nullopt;
    for (qsizetype i = 1; i < colon; ++i) {
        if (!IsSchemeChar(trimmed[i])) return std::nullopt;
    }
    HelpUri uri;
    uri.Scheme = trimmed.left(colon).toString();
    QStringView rest = trimmed.mid(colon + 1);
    // The end is the first "?" or "#" in what follows the colon, or its length when it has
    // neither.
    const qsizetype end = [&] {
        const qsizetype query = rest.indexOf(u'?');
        const qsizetype fragment = rest.indexOf(u'#');
        if (query < 0) return fragment < 0 ? rest.size() : fragment;
        return fragment < 0 ? query : std::min(query, fragment);
    }();
    rest = rest.left(end);
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(u'/');
        uri.Host = (slash < 0 ? rest : rest.left(slash)).toString();
        // A host with no slash after it leaves an empty path.
        rest = slash < 0 ? QStringView() : rest.mid(slash);
    }
    uri.Path = rest.toString();
    return uri;
}

bool IsHelpAddress(QStringView target) { return target.startsWith(u"help://", Qt::CaseInsensitive); }

HelpFolder::HelpFolder(const QString& root, const QString& applicationFolder)
    : m_root(FullPath(root)), m_applicationFolder(FullPath(applicationFolder)) {}

HelpFolder HelpFolder::BesideExecutable() {
    const QString folder = QCoreApplication::applicationDirPath();
    // The executable's own folder becomes the application folder that page paths without a folder
    // fall back to.
    return HelpFolder(folder + QStringLiteral("/Help"), folder);
}

QString HelpFolder::BuildHelpRelativePath(const HelpUri& address) {
    QStringList pieces;
    // Hosts ignore case, as URIs have it: help://Welcome is the welcome page.
    if (!address.Host.trimmed().isEmpty()) pieces.append(PercentDecoded(address.Host).toLower());
    for (const QStringView piece : QStringView(address.Path).split(u'/', Qt::SkipEmptyParts)) {
        pieces.append(PercentDecoded(piece));
    }
    // An address with no host and no segments gives empty, which the caller rejects as invalid.
    if (pieces.isEmpty()) return QString();
    QString path = pieces.join(u'/');
    if (!HasExtension(path)) path += QStringLiteral(".html");
    return path;
}

QString HelpFolder::ResolveHelpPagePath(const QString& address) const {
    const std::optional<HelpUri> uri = ParseAbsoluteUri(address);
    if (!uri || uri->Scheme.compare(u"help", Qt::CaseInsensitive) != 0) {
        throw InvalidOperationException(QStringLiteral("Unsupported help page '") + address + QStringLiteral("'."));
    }
    const QString relative = BuildHelpRelativePath(*uri);
    if (relative.trimmed().isEmpty()) throw InvalidOperationException(InvalidAddressMessage(address));
    const QString candidate = QDir::cleanPath(m_root + u'/' + relative);
    if (!IsInside(candidate, m_root)) throw InvalidOperationException(InvalidAddressMessage(address));
    const QFileInfo file(candidate);
    // The exception carries the cleaned candidate path.
    if (!file.isFile()) throw HelpPageNotFoundException(address, candidate);
    // A link inside the folder may still lead out of it.
    const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    if (canonicalRoot.isEmpty() || !IsInside(file.canonicalFilePath(), canonicalRoot)) {
        throw InvalidOperationException(InvalidAddressMessage(address));
    }
    // The cleaned path is returned, not the canonical one.
    return candidate;
}

QString HelpFolder::BuildHelpUriFromPath(const QString& filePath) const {
    QString relative = QDir(m_root).relativeFilePath(FullPath(filePath));
    const qsizetype slash = relative.lastIndexOf(u'/');
    const qsizetype dot = relative.lastIndexOf(u'.');
    if (dot > slash) relative.truncate(dot);
    return QStringLiteral("help://") + relative;
}

QString HelpFolder::ResolveHelpAssetPath(const QString& pagePath, const QString& path) const {
    // A path that starts with "/" is returned as written, without cleaning.
    if (path.startsWith(u'/')) return path;
    // A page path with no "/" has no folder of its own, so the application folder is the base.
    const QString folder = pagePath.contains(u'/') ? QFileInfo(pagePath).path() : m_applicationFolder;
    return FullPath(folder + u'/' + path);
}

QString HelpFolder::ResolveHelpHyperlink(const QString& pagePath, const QString& href) const {
    if (ParseAbsoluteUri(href)) return href;
    const QString file = ResolveHelpAssetPath(pagePath, href);
    if (file.endsWith(u".html", Qt::CaseInsensitive)) return BuildHelpUriFromPath(file);
    return file;
}

}  // namespace ZavikBasic::Ide
