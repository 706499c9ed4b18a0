/*
 * Keeps one stop's variables as name and value pairs in arrival order, with a hash index by name,
 * and builds the hover text for an expression. A lookup tries the exact name first, then compares
 * names with trailing ! # $ % marks and empty segments removed, taking the first match in arrival
 * order. The display shows the matched variable, then recursively each key one dotted segment
 * longer, sorted, indented two spaces per level and cut at MaxDisplayDepth.
 */
#include "PausedVariables.h"

#include <QStringList>

#include <algorithm>

namespace ZavikBasic::Ide {

namespace {

bool StartsWithName(const QString& text, const QString& prefix) {
    // The length is checked first, because left() on a shorter text would return the whole text
    // and could match a longer prefix.
    return text.size() >= prefix.size() && NamesEqual(QStringView(text).left(prefix.size()), prefix);
}

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

QString LastSegment(const QString& key) {
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? key : key.mid(dot + 1);
}

}  // namespace

void PausedVariables::Clear() {
    m_entries.clear();
    m_index.clear();
}

void PausedVariables::Set(const QString& name, const QString& value) {
    const auto found = m_index.find(name);
    // A repeated name keeps its first position and index entry; only its value changes.
    if (found != m_index.end()) {
        m_entries[found->second].second = value;
        return;
    }
    m_index.emplace(name, m_entries.size());
    m_entries.emplace_back(name, value);
}

const QString* PausedVariables::Find(QStringView name) const {
    const auto found = m_index.find(name.toString());
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
}

bool PausedVariables::TryResolvePausedVariableKey(const QString& expression, QString& key) const {
    key.clear();
    if (IsBlank(expression)) return false;
    // The exact key is tried first, so a name always finds itself before any normalized match.
    if (Find(expression) != nullptr) {
        key = expression;
        return true;
    }
    const QString normalized = NormalizeDebugLookupPath(expression);
    // An expression of only dots, spaces and marks normalizes to empty and matches nothing.
    if (normalized.isEmpty()) return false;
    // A linear scan in arrival order, so the first-sent of two keys that normalize alike wins; for
    // example "Player$ . Name" normalizes to "Player.Name".
    for (const auto& entry : m_entries) {
        if (NamesEqual(NormalizeDebugLookupPath(entry.first), normalized)) {
            key = entry.first;
            return true;
        }
    }
    return false;
}

bool PausedVariables::TryGetPausedVariableDisplay(const QString& expression, QString& display) const {
    QString key;
    if (!TryResolvePausedVariableKey(expression, key)) {
        display.clear();
        return false;
    }
    std::vector<const QString*> keys;
    keys.reserve(m_entries.size());
    // Every key is a candidate at the top level; each recursion narrows to its own child's keys.
    for (const auto& entry : m_entries) keys.push_back(&entry.first);
    QString builder;
    // The key came from the entries, so Find cannot return null here.
    AppendPausedVariableDisplay(builder, keys, key, *Find(key), 0);
    display = builder;
    return true;
}

QString PausedVariables::NormalizeDebugLookupPath(const QString& path) {
    if (IsBlank(path)) return QString();
    QStringList kept;
    // Empty parts are kept by the split and dropped below, so "a..b" becomes "a.b".
    for (const QString& piece : path.split(QLatin1Char('.'), Qt::KeepEmptyParts)) {
        QString trimmed = piece.trimmed();
        // Strips a whole run of trailing marks: "score%!" becomes "score", and a piece made only
        // of marks becomes empty and is dropped.
        while (!trimmed.isEmpty()) {
            const QChar last = trimmed.back();
            if (last != QLatin1Char('!') && last != QLatin1Char('#') && last != QLatin1Char('$') &&
                last != QLatin1Char('%'))
                break;
            trimmed.chop(1);
        }
        if (!trimmed.isEmpty()) kept.append(trimmed);
    }
    return kept.join(QLatin1Char('.'));
}

void PausedVariables::AppendPausedVariableDisplay(QString& builder, const std::vector<const QString*>& descendants,
                                                  const QString& key, const QString& value, int depth) const {
    // Two spaces per level and only the last segment, so "p.pos.x" at depth 2 prints "    x = "
    // and its value.
    builder += QString(2 * depth, QLatin1Char(' '));
    builder += LastSegment(key);
    builder += QStringLiteral(" = ");
    builder += value;
    if (depth >= MaxDisplayDepth) return;

    // The children are the next path segments below the key; each keeps the keys below
    // it, so that deeper levels look only at their own part of the map.
    struct Child {
        QString name;
        std::vector<const QString*> below;
    };
    std::vector<Child> children;
    std::unordered_map<QString, std::size_t, NameHash, NameEqual> childIndex;
    const QString prefix = key + QLatin1Char('.');
    for (const QString* candidate : descendants) {
        // The dot in prefix keeps "pos" from counting as a child of "p".
        if (!StartsWithName(*candidate, prefix)) continue;
        const QString rest = candidate->mid(prefix.size());
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? rest : rest.left(dot);
        auto found = childIndex.find(name);
        if (found == childIndex.end()) {
            found = childIndex.emplace(name, children.size()).first;
            children.push_back(Child{name, {}});
        }
        // A key one segment below only names its child; deeper keys are kept for that child's own
        // call.
        if (dot >= 0) children[found->second].below.push_back(candidate);
    }
    // stable_sort keeps arrival order among names that CompareNames ranks as equal.
    std::stable_sort(children.begin(), children.end(),
                     [](const Child& a, const Child& b) { return CompareNames(a.name, b.name) < 0; });
    for (const Child& child : children) {
        const QString childKey = prefix + child.name;
        const QString* childValue = Find(childKey);
        // A child known only through deeper keys, such as p.pos when only p.pos.x was sent, has no
        // value and is skipped along with its subtree.
        if (childValue == nullptr) continue;
        builder += QLatin1Char('\n');
        AppendPausedVariableDisplay(builder, child.below, childKey, *childValue, depth + 1);
    }
}

}  // namespace ZavikBasic::Ide
