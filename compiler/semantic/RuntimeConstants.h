#pragma once
// The names of the constants that the runtime header defines (key codes, joystick buttons
// and axes, blend and scale modes). The analyzer never takes them for undeclared variables
// and the C writer leaves them to the C compiler.

#include <QString>
#include <QStringView>
#include <unordered_set>
#include <vector>

#include "common/Names.h"

namespace ZavikBasic::Compiler {

// A read-only set of names, compared ordinally ignoring case; enumeration yields each name
// once, spelled as the runtime header spells it, in the header's order.
class RuntimeConstantNameSet {
public:
    explicit RuntimeConstantNameSet(std::vector<QString> names);

    bool Contains(QStringView name) const { return m_lookup.find(name) != m_lookup.end(); }
    std::size_t size() const { return m_names.size(); }
    std::vector<QString>::const_iterator begin() const { return m_names.begin(); }
    std::vector<QString>::const_iterator end() const { return m_names.end(); }

private:
    std::vector<QString> m_names;
    std::unordered_set<QStringView, NameHash, NameEqual> m_lookup;  // views into m_names
};

class RuntimeConstants {
public:
    RuntimeConstants() = delete;
    static const RuntimeConstantNameSet& Names();
};

}  // namespace ZavikBasic::Compiler
