/*
 * Builds the system-function catalogue and answers queries on it. The Catalogue constructor walks
 * ListRows, one text row per eSystemFunction member expanded from ZB_SYSTEM_FUNCTIONS, and parses
 * each row with ParseSystemFunctionRow. EntryOf then turns each parsed row into an Entry holding
 * the shared signature list and the argument completions of the shorter overloads. TheCatalogue is
 * a function-local static, so it is built on the first query and reused afterwards. Every public
 * query that needs signatures goes through EntryFor, which throws for a value outside the members.
 * Name lookup uses two lazily built tables: member names compared through NameHash/NameEqual, and
 * display names compared exactly.
 */
#include "SystemFunctionFacts.h"

#include "RecordSupport.h"
#include "SystemFunctionRow.h"
#include "common/Errors.h"
#include "common/Names.h"

#include <QHashFunctions>
#include <QStringList>
#include <array>
#include <unordered_map>
#include <utility>

namespace ZavikBasic::Compiler {

using namespace RecordSupport;

// Combines the same three fields that the defaulted operator== compares, so equal parameters hash
// equal.
std::size_t SystemFunctionParameter::Hash() const noexcept {
    std::size_t h = HashOf(Name);
    Combine(h, std::size_t(Type));
    Combine(h, std::size_t(ArrayRank));
    return h;
}

QString SystemFunctionParameter::ToString() const {
    return RecordText(QStringLiteral("SystemFunctionParameter"),
                      {QStringLiteral("Name = ") + Name, QStringLiteral("Type = ") + SemanticTypeName(Type),
                       QStringLiteral("ArrayRank = ") + QString::number(ArrayRank)});
}

std::size_t SystemFunctionSignature::Hash() const noexcept {
    std::size_t h = std::size_t(Function);
    Combine(h, std::size_t(ResultType));
    Combine(h, HashOf(Parameters));
    Combine(h, HashOf(ResultUserDefinedTypeName));
    return h;
}

QString SystemFunctionSignature::ToString() const {
    return RecordText(
        QStringLiteral("SystemFunctionSignature"),
        {QStringLiteral("Function = ") + SystemFunctionFacts::GetDisplayName(Function),
         QStringLiteral("ResultType = ") + SemanticTypeName(ResultType),
         QStringLiteral("Parameters = ") + ListText(Parameters, [](const auto& p) { return p.ToString(); }),
         QStringLiteral("ResultUserDefinedTypeName = ") + TextOf(ResultUserDefinedTypeName)});
}

namespace {

using F = eSystemFunction;

// The list's columns as text, one entry per member in the order of eSystemFunction. A suffix
// belongs to the display name and does not follow the result type (RndFloat# returns Float).
struct ListRow {
    const char* DisplayName;
    const char* RuntimeSymbol;
    const char* Result;
    const char* ParameterLists;
};
// Keeps the text, symbol, result and parameter-list columns of each ZB_SYSTEM_FUNCTIONS entry and
// drops the member and reserved columns. The static_assert below ties the array length to the
// member count, so ListRows[int(function)] is that member's row.
const ListRow ListRows[] = {
#define ZB_SF_LIST_ROW(member, text, reserved, symbol, result, parameterLists) {text, symbol, result, parameterLists},
    ZB_SYSTEM_FUNCTIONS(ZB_SF_LIST_ROW)
#undef ZB_SF_LIST_ROW
};
static_assert(std::size(ListRows) == SystemFunctionCount);

struct Entry {
    SystemFunctionSignatureList Signatures;
    // The completion of each shorter overload whose left-out parameters all have defaults,
    // by its parameter count.
    std::vector<std::pair<std::int32_t, SystemFunctionArgumentCompletion>> Completions;
};

// Walks the longest overload and gives each of its parameters a source. A parameter equal to the
// next written one takes that written index; otherwise it takes the row's default. Example:
// written (a) against longest (a, b), where b defaults to True, gives {0, none} then {-1, True}.
SystemFunctionArgumentCompletion CompletionOf(const std::vector<SystemFunctionParameter>& written,
                                              const SystemFunctionRow& row) {
    const auto& longest = row.Overloads.back();
    SystemFunctionArgumentCompletion completion;
    std::size_t next = 0;  // the row guarantees that the written list is an ordered part of the longest
    for (std::size_t i = 0; i < longest.size(); ++i) {
        if (next < written.size() && written[next] == longest[i]) {
            completion.push_back({std::int32_t(next++), LiteralValue()});
        } else if (row.Defaults[i]) {
            completion.push_back({-1, *row.Defaults[i]});
        } else {
            // A parameter that is neither written nor defaulted makes the whole completion empty.
            // EntryOf then records nothing for this count, and GetArgumentCompletion returns its
            // shared empty list.
            return {};
        }
    }
    return completion;
}

// Produces one signature per overload in the row's ascending order, each with its own shared
// parameter list. It also records a completion for every shorter overload whose left-out
// parameters all have defaults, keyed by that overload's parameter count.
Entry EntryOf(F function, const SystemFunctionRow& row) {
    const std::optional<QString> typeName = row.ResultUserDefinedTypeName;
    auto list = std::make_shared<std::vector<SystemFunctionSignature>>();
    Entry entry;
    for (const auto& parameters : row.Overloads) {
        list->push_back(SystemFunctionSignature{
            function, row.ResultType, std::make_shared<const std::vector<SystemFunctionParameter>>(parameters),
            typeName});
        // The row's counts strictly ascend, so only the last overload has the longest size, and
        // that overload needs no completion.
        if (parameters.size() == row.Overloads.back().size()) continue;
        SystemFunctionArgumentCompletion completion = CompletionOf(parameters, row);
        if (!completion.empty()) entry.Completions.emplace_back(std::int32_t(parameters.size()), std::move(completion));
    }
    entry.Signatures = std::move(list);
    return entry;
}

class Catalogue {
public:
    // Parses every row once. A malformed row throws InvalidOperationException out of this
    // constructor, and therefore out of the first query that builds the catalogue.
    Catalogue() {
        for (int i = 0; i < SystemFunctionCount; ++i) {
            const ListRow& text = ListRows[i];
            m_entries[std::size_t(i)] =
                EntryOf(F(i), ParseSystemFunctionRow(SystemFunctionName(F(i)), QString::fromLatin1(text.Result),
                                                     QString::fromLatin1(text.ParameterLists)));
        }
    }

    const Entry* Find(F function) const {
        const auto index = std::size_t(function);
        // A negative enum value converts to a huge size_t, so it fails this check too and yields
        // null.
        return index < m_entries.size() ? &m_entries[index] : nullptr;
    }

private:
    std::array<Entry, SystemFunctionCount> m_entries;
};

const Catalogue& TheCatalogue() {
    // The language runs this initialisation once even when first calls come from several threads
    // at the same time.
    static const Catalogue catalogue;
    return catalogue;
}

// Guards the ListRows indexing in GetDisplayName and GetRuntimeSymbol, and the name text in
// FunctionText.
bool IsMember(F function) { return int(function) >= 0 && int(function) < SystemFunctionCount; }

QString FunctionText(F function) {
    return IsMember(function) ? SystemFunctionName(function) : QString::number(int(function));
}

const std::unordered_map<QString, F, NameHash, NameEqual>& MemberNames() {
    static const auto table = [] {
        std::unordered_map<QString, F, NameHash, NameEqual> t;
        for (int i = 0; i < SystemFunctionCount; ++i) t.emplace(SystemFunctionName(F(i)), F(i));
        return t;
    }();
    return table;
}

// qHash over the exact characters, together with the default std::equal_to, makes display-name
// lookup case-sensitive, unlike MemberNames.
struct ExactHash {
    std::size_t operator()(const QString& s) const noexcept { return qHash(s); }
};

// The display names as spelled in the list, each to its first function.
const std::unordered_map<QString, F, ExactHash>& DisplayNames() {
    static const auto table = [] {
        std::unordered_map<QString, F, ExactHash> t;
        // emplace leaves an existing key in place, so when two members share a display name the
        // lower-numbered member keeps it.
        for (int i = 0; i < SystemFunctionCount; ++i) t.emplace(QString::fromLatin1(ListRows[i].DisplayName), F(i));
        return t;
    }();
    return table;
}

// Also true for a string with no characters.
bool IsWhiteSpace(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

}  // namespace

namespace {

const Entry& EntryFor(eSystemFunction function) {
    const Entry* entry = TheCatalogue().Find(function);
    // Find fails only for values outside 0 to SystemFunctionCount - 1.
    if (!entry)
        throw InvalidOperationException(QStringLiteral("Unsupported system function '") + FunctionText(function) +
                                        QStringLiteral("'"));
    return *entry;
}

}  // namespace

const SystemFunctionSignatureList& SystemFunctionFacts::GetSignatures(eSystemFunction function) {
    return EntryFor(function).Signatures;
}

// The returned pointer points into the catalogue's shared list, which lives as long as the static
// catalogue.
const SystemFunctionSignature* SystemFunctionFacts::FindOverload(eSystemFunction function, std::size_t argumentCount) {
    for (const SystemFunctionSignature& signature : *GetSignatures(function))
        if (signature.Parameters->size() == argumentCount) return &signature;
    return nullptr;
}

// Example: with overloads of 0, 1 and 2 parameters, a count of 1 gives 1 and a count of 5 gives 2;
// with overloads of 2 and 4 parameters, a count of 3 gives 4.
std::int32_t SystemFunctionFacts::GetExpectedArgumentCount(eSystemFunction function, std::int32_t argumentCount) {
    std::int32_t largest = 0;
    for (const SystemFunctionSignature& signature : *GetSignatures(function)) {
        const auto count = std::int32_t(signature.Parameters->size());
        if (count == argumentCount) return argumentCount;
        if (count > largest) largest = count;
    }
    return largest;
}

eSemanticType SystemFunctionFacts::GetResultType(eSystemFunction function) {
    // front() is the shortest overload. Every signature of an entry is built with the row's single
    // result type and type name, and splitting on " or " always yields at least one list, so the
    // list is never empty.
    return GetSignatures(function)->front().ResultType;
}

std::optional<QString> SystemFunctionFacts::GetResultUserDefinedTypeName(eSystemFunction function) {
    return GetSignatures(function)->front().ResultUserDefinedTypeName;
}

const SystemFunctionArgumentCompletion& SystemFunctionFacts::GetArgumentCompletion(eSystemFunction function,
                                                                                   std::int32_t argumentCount) {
    // Callers get a reference that stays valid when no completion exists for the count.
    static const SystemFunctionArgumentCompletion none;
    for (const auto& [count, completion] : EntryFor(function).Completions)
        if (count == argumentCount) return completion;
    return none;
}

QString SystemFunctionFacts::GetDisplayName(eSystemFunction function) {
    if (!IsMember(function)) return QString::number(int(function));
    return QString::fromLatin1(ListRows[int(function)].DisplayName);
}

QString SystemFunctionFacts::GetRuntimeSymbol(eSystemFunction function) {
    if (!IsMember(function)) return QString::number(int(function));
    return QString::fromLatin1(ListRows[int(function)].RuntimeSymbol);
}

QString SystemFunctionFacts::GetHelpSlug(eSystemFunction function) {
    QString name = GetDisplayName(function);
    while (!name.isEmpty() && QStringView(u"$#!%").contains(name.back())) name.chop(1);
    QString slug;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A dash goes before an upper-case letter that follows a lower-case letter or a digit, so
        // "LoadTiledMap" becomes "load-tiled-map". A run of capitals stays joined: "ABc" becomes
        // "abc".
        if (i > 0 && c.isUpper() && (name[i - 1].isLower() || name[i - 1].isDigit())) slug += QLatin1Char('-');
        slug += c.toLower();
    }
    return slug;
}

bool SystemFunctionFacts::TryGetFunction(const QString& name, eSystemFunction& function) {
    // Set before any check so every false return leaves function at Cls.
    function = F::Cls;
    if (name.isNull()) return false;
    const auto& members = MemberNames();
    if (auto it = members.find(name); it != members.end()) {
        function = it->second;
        return true;
    }
    // Member names are tried first in any letter case. A blank name that matched no member then
    // skips the display-name table.
    if (IsWhiteSpace(name)) return false;
    const auto& displayNames = DisplayNames();
    if (auto it = displayNames.find(name); it != displayNames.end()) {
        function = it->second;
        return true;
    }
    return false;
}

}  // namespace ZavikBasic::Compiler
