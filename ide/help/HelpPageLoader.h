#pragma once
// One help page read from its file: the version token replaced, its title, and the
// render model of its body. Resolving and parsing errors pass to the caller.

#include "HelpFolder.h"
#include "HelpRenderModel.h"
#include "HelpXml.h"

#include <QString>
#include <optional>

namespace ZavikBasic::Ide {

inline constexpr QStringView HelpVersionToken = u"{{APP_VERSION}}";

// Every "{{APP_VERSION}}" becomes the version text; no other token is replaced.
QString ReplaceHelpTokens(const QString& text, const QString& versionText);
// The same over every text node and every attribute of the document.
void ApplyHelpDocumentTokens(HelpXmlNode& root, const QString& versionText);

struct LoadedHelpPage {
    QString Uri;       // as requested
    QString PagePath;  // the page file
    QString Title;     // "Help" when the page has none
    bool HasBody = false;
    std::vector<HelpControl> Content;
};

LoadedHelpPage LoadHelpPageFile(const HelpFolder& folder, const QString& address, const QString& versionText);

}  // namespace ZavikBasic::Ide
