#pragma once
// The five colour themes. The values are stored in the preferences file by member name.

#include <QString>
#include <optional>

namespace ZavikBasic::Ide {

enum class CatppuccinThemeFlavor { Classic = 0, Latte = 1, Frappe = 2, Macchiato = 3, Mocha = 4 };

// The member name ("Macchiato"); a value outside the enumeration gives its decimal value.
QString ThemeFlavorName(CatppuccinThemeFlavor flavor);

// A member name in any letter case, or the decimal value of a member ("3"); surrounding
// blanks are ignored. Anything else gives none.
std::optional<CatppuccinThemeFlavor> TryParseThemeFlavor(const QString& text);

}  // namespace ZavikBasic::Ide
