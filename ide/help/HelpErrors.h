#pragma once
// The errors of finding and reading a help page; they pass to whoever asked for the page.

#include "common/Errors.h"

namespace ZavikBasic::Ide {

// "Help page 'help://x' was not found.", with the file that was looked for.
class HelpPageNotFoundException : public IOException {
public:
    HelpPageNotFoundException(const QString& address, QString path)
        : IOException(QStringLiteral("Help page '") + address + QStringLiteral("' was not found.")),
          m_path(std::move(path)) {}
    const QString& Path() const noexcept { return m_path; }

private:
    QString m_path;
};

// A page file that is not well-formed XML.
class HelpPageXmlException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace ZavikBasic::Ide
