#pragma once
// The help folder and its addresses: help://host/path names a page file below the folder.
// Addresses are parsed by hand (scheme, host, path); a page never resolves outside the
// folder, neither by ".." nor through a symbolic link.

#include <QString>
#include <QStringView>
#include <optional>

namespace ZavikBasic::Ide {

inline constexpr QStringView HelpHomeUri = u"help://welcome";

// An absolute URI as far as help needs it: the scheme, and after "//" the host (up to the
// next "/", "?" or "#") and the path (up to "?" or "#"), all still percent-encoded.
struct HelpUri {
    QString Scheme;
    QString Host;
    QString Path;
};

// None when the text has no scheme ("enums.html", "images/a.png").
std::optional<HelpUri> ParseAbsoluteUri(QStringView text);

// True for a target that starts with "help://", ignoring case.
bool IsHelpAddress(QStringView target);

class HelpFolder {
public:
    // root: the Help folder; applicationFolder: where a page path without folder is taken from.
    HelpFolder(const QString& root, const QString& applicationFolder);

    // The folder "Help" beside the running executable.
    static HelpFolder BesideExecutable();

    const QString& Root() const { return m_root; }

    // The decoded host and path segments joined, ".html" added when there is no extension;
    // empty when the address names nothing.
    static QString BuildHelpRelativePath(const HelpUri& address);

    // The page file of an address. Throws InvalidOperationException for an address that is
    // not help:// or that leaves the folder, HelpPageNotFoundException when there is no file.
    QString ResolveHelpPagePath(const QString& address) const;

    // The address of a page file below the folder (a file elsewhere gives one that climbs out).
    QString BuildHelpUriFromPath(const QString& filePath) const;

    // An image or file named in the page at pagePath: "/..." as written, else beside the page.
    QString ResolveHelpAssetPath(const QString& pagePath, const QString& path) const;

    // What a link's href leads to: an absolute URI unchanged, a page as its help address,
    // any other file as its full path.
    QString ResolveHelpHyperlink(const QString& pagePath, const QString& href) const;

private:
    QString m_root;  // full, cleaned, without a trailing separator
    QString m_applicationFolder;
};

}  // namespace ZavikBasic::Ide
