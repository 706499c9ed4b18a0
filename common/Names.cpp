#include "Names.h"

#include <cstdint>
#include <cstring>

namespace ZavikBasic {

int CompareNames(QStringView a, QStringView b) noexcept {
    const qsizetype n = a.size() < b.size() ? a.size() : b.size();
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] == pb[i]) continue;  // most names meet spelled alike
        const char16_t ca = UpperUnit(pa[i]);
        const char16_t cb = UpperUnit(pb[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

// Four units at a time. The hash is a function of the upper-cased units alone, whichever path
// reads a word: an ASCII word is upper-cased in place, any other unit by UpperUnit.
constexpr std::uint64_t NonAsciiBits = 0xFF80FF80FF80FF80ull;

std::uint64_t UpperAsciiWord(std::uint64_t w) noexcept {
    // Per 16-bit lane below 0x80: bit 7 of (c + 0x1F) is c >= 'a', bit 7 of (c + 5) is c > 'z'.
    const std::uint64_t atLeastA = w + 0x001F001F001F001Full;
    const std::uint64_t aboveZ = w + 0x0005000500050005ull;
    return w ^ ((atLeastA & ~aboveZ & 0x0080008000800080ull) >> 2);
}

[[gnu::noinline]] std::uint64_t UpperNonAsciiWord(char16_t (&units)[4]) noexcept {
    for (char16_t& unit : units) unit = UpperUnit(unit);
    std::uint64_t w;
    std::memcpy(&w, units, sizeof w);
    return w;
}

inline std::uint64_t UpperWordOf(char16_t (&units)[4]) noexcept {
    std::uint64_t w;
    std::memcpy(&w, units, sizeof w);
    if ((w & NonAsciiBits) == 0) return UpperAsciiWord(w);  // a zero unit stays zero
    return UpperNonAsciiWord(units);
}

// The four units at p, upper-cased, as one word.
inline std::uint64_t UpperWord(const char16_t* p) noexcept {
    char16_t units[4] = {p[0], p[1], p[2], p[3]};
    return UpperWordOf(units);
}

// The one to three units at p, upper-cased, padded with zero units.
inline std::uint64_t UpperShortWord(const char16_t* p, qsizetype count) noexcept {
    char16_t units[4] = {p[0], 0, 0, 0};
    if (count > 1) units[1] = p[1];
    if (count > 2) units[2] = p[2];
    return UpperWordOf(units);
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t w) noexcept { return (h ^ w) * 0x9E3779B97F4A7C15ull; }

}  // namespace

bool NamesEqual(QStringView a, QStringView b) noexcept {
    const qsizetype n = a.size();
    if (b.size() != n) return false;
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t wa;
        std::uint64_t wb;
        std::memcpy(&wa, pa + i, sizeof wa);
        std::memcpy(&wb, pb + i, sizeof wb);
        if (wa == wb) continue;
        if (((wa | wb) & NonAsciiBits) == 0) {
            if (UpperAsciiWord(wa) != UpperAsciiWord(wb)) return false;
        } else if (UpperWord(pa + i) != UpperWord(pb + i)) {
            return false;
        }
    }
    for (; i < n; ++i)
        if (pa[i] != pb[i] && UpperUnit(pa[i]) != UpperUnit(pb[i])) return false;
    return true;
}

std::size_t HashName(QStringView name) noexcept {
    const char16_t* p = name.utf16();
    const qsizetype n = name.size();
    std::uint64_t h = 0x243F6A8885A308D3ull ^ std::uint64_t(n);
    if (n < 4) {
        if (n > 0) h = Mix(h, UpperShortWord(p, n));
    } else {
        // Whole words, then the last four units (overlapping the words before when n is
        // not a multiple of four): no unit-by-unit tail.
        for (qsizetype i = 0; i + 4 <= n; i += 4) h = Mix(h, UpperWord(p + i));
        if (n % 4 != 0) h = Mix(h, UpperWord(p + n - 4));
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return std::size_t(h);
}

}  // namespace ZavikBasic
