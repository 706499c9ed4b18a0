#pragma once
// Small helpers shared by the semantic records: hash combining and the pieces of their
// diagnostic text form ("Name { A = 1, B = x }").

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace ZavikBasic::Compiler::RecordSupport {

inline void Combine(std::size_t& seed, std::size_t value) noexcept {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

inline std::size_t HashOf(const QString& s) noexcept { return ::qHash(QStringView(s), 0); }
inline std::size_t HashOf(const std::optional<QString>& s) noexcept { return s ? HashOf(*s) + 1 : 0; }
template <typename T>
inline std::size_t HashOf(const std::shared_ptr<T>& p) noexcept {
    return std::hash<const void*>()(p.get());
}

inline QString TextOf(const std::optional<QString>& s) { return s ? *s : QString(); }
inline QString TextOf(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Joins "Name = value" pieces into the record text.
inline QString RecordText(const QString& recordName, const QStringList& properties) {
    return recordName + QStringLiteral(" { ") + properties.join(QStringLiteral(", ")) + QStringLiteral(" }");
}

template <typename List, typename F>
QString ListText(const List& list, F elementText) {
    if (!list) return QString();
    QStringList parts;
    for (const auto& e : *list) parts.push_back(elementText(e));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace ZavikBasic::Compiler::RecordSupport
