#pragma once
// The IDE's version as shown to the user: the four-part version (major, minor, build,
// revision) up to its last non-zero part, at least the major part ("1.2", "2.0.1").

#include <QString>
#include <optional>

namespace ZavikBasic::Ide {

// "0.0.0" when no version is declared.
QString FormatAppVersionText(const std::optional<QString>& declaredVersion);

// The version of the running IDE, from its build (the CMake project's version).
QString GetAppVersionText();

}  // namespace ZavikBasic::Ide
