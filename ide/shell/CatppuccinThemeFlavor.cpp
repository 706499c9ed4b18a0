/*
 * Converts theme flavours to and from text through one static table whose positions equal the
 * enumeration values.
 */
#include "CatppuccinThemeFlavor.h"

#include "common/Names.h"

#include <array>

namespace ZavikBasic::Ide {

namespace {
const std::array<QString, 5>& Names() {
    static const std::array<QString, 5> names = {QStringLiteral("Classic"), QStringLiteral("Latte"),
                                                 QStringLiteral("Frappe"), QStringLiteral("Macchiato"),
                                                 QStringLiteral("Mocha")};
    return names;
}
}  // namespace

QString ThemeFlavorName(CatppuccinThemeFlavor flavor) {
    const int value = static_cast<int>(flavor);
    // A value outside the table, such as 7, comes back as "7", which TryParseThemeFlavor then
    // rejects.
    if (value >= 0 && value < int(Names().size())) return Names()[std::size_t(value)];
    return QString::number(value);
}

std::optional<CatppuccinThemeFlavor> TryParseThemeFlavor(const QString& text) {
    const QString trimmed = text.trimmed();
    for (std::size_t i = 0; i < Names().size(); ++i) {
        if (NamesEqual(trimmed, Names()[i])) return static_cast<CatppuccinThemeFlavor>(i);
    }
    // Only a single digit from 0 to 4 is accepted: "3" gives Macchiato, while "03" or "5" give
    // none.
    if (trimmed.size() == 1 && trimmed[0] >= u'0' && trimmed[0] <= u'4') {
        return static_cast<CatppuccinThemeFlavor>(trimmed[0].unicode() - u'0');
    }
    return std::nullopt;
}

}  // namespace ZavikBasic::Ide
