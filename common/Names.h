#pragma once
// Language names (keywords, identifiers, types, labels, ...) compare ordinally without
// regard to case: each UTF-16 unit is upper-cased by its simple mapping, then compared.

#include <QString>
#include <QStringView>
#include <cstddef>

namespace ZavikBasic {

// The simple upper-case mapping of one UTF-16 unit (surrogates map to themselves).
inline char16_t UpperUnit(char16_t c) noexcept {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return QChar::toUpper(char32_t(c)) <= 0xFFFF ? char16_t(QChar::toUpper(char32_t(c))) : c;
}

// <0, 0, >0 like strcmp, ignoring case ordinally.
int CompareNames(QStringView a, QStringView b) noexcept;
bool NamesEqual(QStringView a, QStringView b) noexcept;
std::size_t HashName(QStringView name) noexcept;

// A name with its hash, for several lookups of one name in tables keyed by NameHash.
struct HashedName {
    explicit HashedName(QStringView text) noexcept : Text(text), Hash(HashName(text)) {}
    operator QStringView() const noexcept { return Text; }
    QStringView Text;
    std::size_t Hash;
};

// Not noexcept on purpose: libstdc++'s hashed containers then keep each entry's hash, so a
// lookup compares hashes before names and growing a table hashes no stored name again.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(const HashedName& s) const noexcept { return s.Hash; }
    std::size_t operator()(QStringView s) const { return HashName(s); }
    std::size_t operator()(const QString& s) const { return HashName(s); }
};
struct NameEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return NamesEqual(a, b); }
};
struct NameLess {
    bool operator()(QStringView a, QStringView b) const noexcept { return CompareNames(a, b) < 0; }
};

}  // namespace ZavikBasic
