#pragma once
// The suffixed variants of a name written without suffix (`count` finds `count%`), tried by
// every scope lookup that misses. A lookup goes through a chain of scope levels: the name and
// each variant are spelled (on the stack) and hashed once, when first tried, however many
// levels are searched.

#include "common/Names.h"
#include "compiler/syntax/TypeSuffixes.h"

#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace ZavikBasic::Compiler {

class ScopeLookupName {
public:
    static constexpr std::size_t VariantCount = std::size(TypeSuffixes);

    explicit ScopeLookupName(QStringView name) : m_name(name) {}
    ScopeLookupName(const ScopeLookupName&) = delete;  // the variants view its own buffer
    ScopeLookupName& operator=(const ScopeLookupName&) = delete;

    QStringView Text() const noexcept { return m_name; }
    const HashedName& Exact() {
        if (!m_exact) m_exact.emplace(m_name);
        return *m_exact;
    }
    // The name followed by TypeSuffixes[index].
    const HashedName& Variant(std::size_t index) {
        if (m_units.isEmpty()) {
            const qsizetype stride = m_name.size() + 1;
            m_units.resize(stride * qsizetype(VariantCount));
            for (std::size_t i = 0; i < VariantCount; ++i) {
                char16_t* text = m_units.data() + stride * qsizetype(i);
                std::copy(m_name.utf16(), m_name.utf16() + m_name.size(), text);
                text[m_name.size()] = TypeSuffixes[i];
            }
        }
        std::optional<HashedName>& variant = m_variants[index];
        if (!variant) {
            const qsizetype stride = m_name.size() + 1;
            variant.emplace(QStringView(m_units.data() + stride * qsizetype(index), stride));
        }
        return *variant;
    }

private:
    QStringView m_name;
    std::optional<HashedName> m_exact;
    QVarLengthArray<char16_t, 128> m_units;  // each variant's text, one after another
    std::array<std::optional<HashedName>, VariantCount> m_variants;
};

// Calls find(variant) for name followed by each suffix in order; returns the first result
// that converts to true, or a value-initialised result when none does.
template <class Find>
auto FindClassicSuffixVariant(ScopeLookupName& name, Find find) -> decltype(find(name.Exact())) {
    if (name.Text().isEmpty()) return {};
    for (std::size_t i = 0; i < ScopeLookupName::VariantCount; ++i)
        if (auto found = find(name.Variant(i))) return found;
    return {};
}

// One level of a scope lookup, the rule of every scope of the analyzer and the binder: the
// name itself, then its suffixed variants. Callers go level by level, so a nearer level wins
// over a farther one even when the farther one holds the exact name.
template <class Find>
auto FindInScopeLevel(ScopeLookupName& name, Find find) -> decltype(find(name.Exact())) {
    if (auto found = find(name.Exact())) return found;
    return FindClassicSuffixVariant(name, find);
}

}  // namespace ZavikBasic::Compiler
