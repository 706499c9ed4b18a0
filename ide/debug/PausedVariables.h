#pragma once
// The variables of the latest stop, name to display value, with the lookup of an
// expression and the display text of a variable with its members. Names are compared
// ordinally ignoring case and keep the order of their first occurrence. Not thread-safe:
// the session guards it.

#include "common/Names.h"

#include <QString>
#include <QStringView>

#include <unordered_map>
#include <utility>
#include <vector>

namespace ZavikBasic::Ide {

class PausedVariables {
public:
    // Members deeper than this are left out of a variable's display.
    static constexpr int MaxDisplayDepth = 64;

    void Clear();
    void Set(const QString& name, const QString& value);  // a later value wins
    const QString* Find(QStringView name) const;
    const std::vector<std::pair<QString, QString>>& Entries() const noexcept { return m_entries; }
    bool IsEmpty() const noexcept { return m_entries.empty(); }

    // The key that the expression names: itself, else the first key whose normalised
    // path equals the expression's.
    bool TryResolvePausedVariableKey(const QString& expression, QString& key) const;
    // "name = value" of the variable that the expression names, with its members below it
    // (two spaces per level, sorted by name); false and the empty text when there is none.
    bool TryGetPausedVariableDisplay(const QString& expression, QString& display) const;

    // The path with blanks around its pieces, trailing type suffixes and empty pieces
    // removed.
    static QString NormalizeDebugLookupPath(const QString& path);

private:
    void AppendPausedVariableDisplay(QString& builder, const std::vector<const QString*>& descendants,
                                     const QString& key, const QString& value, int depth) const;

    std::vector<std::pair<QString, QString>> m_entries;
    std::unordered_map<QString, std::size_t, NameHash, NameEqual> m_index;
};

}  // namespace ZavikBasic::Ide
