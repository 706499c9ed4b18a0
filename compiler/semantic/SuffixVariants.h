#pragma once
// The suffixed variants of a name written without suffix (`count` finds `count%`), tried by
// every scope lookup that misses. The keys are built on the stack: allocating a string per
// suffix and per scope level dominated name resolution.

#include "compiler/syntax/TypeSuffixes.h"

#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>

namespace ZavikBasic::Compiler {

// Calls find(variant) for name followed by each suffix in order; returns the first result
// that converts to true, or a value-initialised result when none does.
template <class Find>
auto FindClassicSuffixVariant(QStringView name, Find find) -> decltype(find(name)) {
    if (name.isEmpty()) return {};
    QVarLengthArray<char16_t, 64> key(name.size() + 1);
    std::copy(name.utf16(), name.utf16() + name.size(), key.begin());
    const QStringView variant(key.data(), key.size());
    for (char16_t suffix : TypeSuffixes) {
        key.back() = suffix;
        if (auto found = find(variant)) return found;
    }
    return {};
}

// One level of a scope lookup, the rule of every scope of the analyzer and the binder: the
// name itself, then its suffixed variants. Callers go level by level, so a nearer level wins
// over a farther one even when the farther one holds the exact name.
template <class Find>
auto FindInScopeLevel(QStringView name, Find find) -> decltype(find(name)) {
    if (auto found = find(name)) return found;
    return FindClassicSuffixVariant(name, find);
}

}  // namespace ZavikBasic::Compiler
