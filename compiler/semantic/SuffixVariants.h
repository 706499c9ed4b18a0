#pragma once
// The suffixed variants of a name written without suffix (`count` finds `count%`), tried by
// every scope lookup that misses. The keys are built on the stack: allocating a string per
// suffix and per scope level dominated name resolution.

#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>

namespace ZavikBasic::Compiler {

// The suffixes tried, in this order, after a name written without one.
inline constexpr char16_t ClassicSuffixes[] = {u'$', u'%', u'!', u'#'};

// Calls find(variant) for name followed by each suffix in order; returns the first result
// that converts to true, or a value-initialised result when none does.
template <class Find>
auto FindClassicSuffixVariant(QStringView name, Find find) -> decltype(find(name)) {
    if (name.isEmpty()) return {};
    QVarLengthArray<char16_t, 64> key(name.size() + 1);
    std::copy(name.utf16(), name.utf16() + name.size(), key.begin());
    const QStringView variant(key.data(), key.size());
    for (char16_t suffix : ClassicSuffixes) {
        key.back() = suffix;
        if (auto found = find(variant)) return found;
    }
    return {};
}

}  // namespace ZavikBasic::Compiler
