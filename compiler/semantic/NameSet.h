#pragma once

#include "common/Names.h"

#include <QString>
#include <QStringView>
#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace ZavikBasic::Compiler {

// A read-only set of language names, compared ordinally ignoring case. Enumeration yields
// each name once, spelled as given, in the order in which the set was filled.
class NameSet {
public:
    explicit NameSet(std::vector<QString> names) : m_names(std::move(names)) {
        for (const QString& name : m_names) m_lookup.insert(QStringView(name));
    }
    NameSet(const NameSet&) = delete;
    NameSet& operator=(const NameSet&) = delete;

    bool Contains(QStringView name) const { return m_lookup.find(name) != m_lookup.end(); }
    bool Contains(const HashedName& name) const { return m_lookup.find(name) != m_lookup.end(); }
    std::size_t size() const { return m_lookup.size(); }
    std::vector<QString>::const_iterator begin() const { return m_names.begin(); }
    std::vector<QString>::const_iterator end() const { return m_names.end(); }

private:
    std::vector<QString> m_names;
    std::unordered_set<QStringView, NameHash, NameEqual> m_lookup;  // views into m_names
};

}  // namespace ZavikBasic::Compiler
