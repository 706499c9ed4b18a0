#include "Names.h"

namespace ZavikBasic {

int CompareNames(QStringView a, QStringView b) noexcept {
    const qsizetype n = a.size() < b.size() ? a.size() : b.size();
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = UpperUnit(pa[i]);
        const char16_t cb = UpperUnit(pb[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::size_t HashName(QStringView name) noexcept {
    // FNV-1a over the upper-cased units.
    std::size_t h = 1469598103934665603ull;
    const char16_t* p = name.utf16();
    for (qsizetype i = 0; i < name.size(); ++i) {
        h ^= UpperUnit(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace ZavikBasic
