/*
 * Implements what SyntaxTree.h declares by including SyntaxTree.def again under new macro
 * definitions: a table of record names, compile-time checks on each base's kind range, each
 * record's ShallowEquals and ShallowHash, and the enum name tables. SyntaxEquals and SyntaxHash
 * walk trees with an explicit stack. A record's shallow method compares or hashes its scalar
 * properties, its base's first, and pushes child node pointers onto that stack instead of
 * recursing. Lists take part only by pointer identity.
 */
#include "SyntaxTree.h"

#include <QHashFunctions>
#include <functional>
#include <type_traits>

namespace ZavikBasic::Compiler {

namespace {

// Indexed by eSyntaxKind, which the header builds from the same ROOT and RECORD entries in the
// same order, so RecordName can index it directly.
const char* const RecordNames[] = {
#define ZB_SYNTAX_BASE(...)
#define ZB_SYNTAX_ROOT(Name, ...) #Name,
#define ZB_SYNTAX_RECORD(Name, ...) #Name,
#include "SyntaxTree.def"
};
static_assert(sizeof RecordNames / sizeof *RecordNames == SyntaxRecordCount);

// Each base's range must hold exactly the records that derive from it (each record
// already checks that it lies inside its base's range).
template <class B>
constexpr int RecordsDerivingFrom() {
    // Counts the RECORD entries that name B as their base.
    int count = 0;
#define ZB_SYNTAX_BASE(...)
#define ZB_SYNTAX_ROOT(...)
#define ZB_SYNTAX_RECORD(Name, Base, ...) count += std::is_same_v<B, Base> ? 1 : 0;
#include "SyntaxTree.def"
    return count;
}
template <class B>
constexpr bool RangeIsExact() {
    // Example: a base with FirstKind 3 and LastKind 7 must be named by exactly five records, so no
    // record of another base can sit inside its range.
    return RecordsDerivingFrom<B>() == int(B::LastKind) - int(B::FirstKind) + 1;
}
static_assert(RangeIsExact<StatementSyntax>() && RangeIsExact<ExpressionSyntax>() && RangeIsExact<DeclaratorSyntax>() &&
              RangeIsExact<CaseItemSyntax>());

// ---- Property equality: nodes are queued for comparison, lists compare by identity ----

template <class T>
bool PropertyEquals(const T& a, const T& b, SyntaxNodePairs&) {
    // Scalars use operator==; for LiteralValue the variant compares the alternative first, so 16.0
    // and qint64 16 differ.
    return a == b;
}
template <class T>
bool PropertyEquals(const SyntaxPtr<T>& a, const SyntaxPtr<T>& b, SyntaxNodePairs& pending) {
    // Same pointer, or both null, ends here. One null fails, and two distinct children are queued
    // rather than compared, so true only means no difference found yet.
    if (a == b) return true;
    if (!a || !b) return false;
    pending.emplace_back(a.get(), b.get());
    return true;
}
template <class T>
bool PropertyEquals(const SyntaxList<T>& a, const SyntaxList<T>& b, SyntaxNodePairs&) {
    return a == b;
}

// ---- Property hashing, in step with PropertyEquals ----

void Combine(std::size_t& hash, std::size_t value) {
    // Mixes value into the running hash with shifts of it, so the order of the calls changes the
    // result.
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
}

void PropertyHash(std::size_t& hash, const QString& value, SyntaxNodeStack&) { Combine(hash, qHash(value)); }
void PropertyHash(std::size_t& hash, bool value, SyntaxNodeStack&) { Combine(hash, value ? 1 : 2); }
void PropertyHash(std::size_t& hash, std::int32_t value, SyntaxNodeStack&) {
    Combine(hash, std::hash<std::int32_t>()(value));
}
template <class E>
requires std::is_enum_v<E>
void PropertyHash(std::size_t& hash, E value, SyntaxNodeStack&) {
    // Enums hash by their integer value widened to 64 bits.
    Combine(hash, std::hash<std::int64_t>()(std::int64_t(value)));
}
void PropertyHash(std::size_t& hash, const LiteralValue& value, SyntaxNodeStack&) {
    // The alternative index is mixed in first, so values of different types hash apart, as
    // equality tells them apart.
    Combine(hash, value.index());
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>)
                Combine(hash, qHash(v));
            else
                Combine(hash, std::hash<V>()(v));
        },
        value);
}
template <class T>
void PropertyHash(std::size_t&, const SyntaxPtr<T>& node, SyntaxNodeStack& pending) {
    // The child, possibly null, is only pushed; SyntaxHash mixes it in when it is popped.
    pending.push_back(node.get());
}
template <class T>
void PropertyHash(std::size_t& hash, const SyntaxList<T>& list, SyntaxNodeStack&) {
    // The list's address is hashed, in step with identity equality.
    Combine(hash, std::hash<const void*>()(list.get()));
}

}  // namespace

// ---- Per-record equality and hashing, generated from the declarations ----

#define ZB_SYNTAX_EQUALS(Type, Name, ...) \
    ZB_SYNTAX_IF_STORED(__VA_ARGS__)(&&PropertyEquals(m_##Name, other.m_##Name, pending))
// Computed properties are left out of both macros; Undumped ones still take part.
#define ZB_SYNTAX_HASH(Type, Name, ...) ZB_SYNTAX_IF_STORED(__VA_ARGS__)(PropertyHash(hash, m_##Name, pending);)

// A base's OwnEquals and OwnHash cover only its own properties; each derived record calls them
// before handling its own.
#define ZB_SYNTAX_BASE(Name, First, Last, ...)                                \
    bool Name::OwnEquals(const Name& other, SyntaxNodePairs& pending) const { \
        return true ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_EQUALS, __VA_ARGS__);        \
    }                                                                         \
    void Name::OwnHash(std::size_t& hash, SyntaxNodeStack& pending) const {   \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_HASH, __VA_ARGS__)                       \
    }
#define ZB_SYNTAX_ROOT(Name, ...)                                                 \
    bool Name::ShallowEquals(const Name& other, SyntaxNodePairs& pending) const { \
        return true ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_EQUALS, __VA_ARGS__);            \
    }                                                                             \
    void Name::ShallowHash(std::size_t& hash, SyntaxNodeStack& pending) const {   \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_HASH, __VA_ARGS__)                           \
    }
#define ZB_SYNTAX_RECORD(Name, Base, ...)                                                         \
    bool Name::ShallowEquals(const Name& other, SyntaxNodePairs& pending) const {                 \
        return Base::OwnEquals(other, pending) ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_EQUALS, __VA_ARGS__); \
    }                                                                                             \
    void Name::ShallowHash(std::size_t& hash, SyntaxNodeStack& pending) const {                   \
        Base::OwnHash(hash, pending);                                                             \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_HASH, __VA_ARGS__)                                           \
    }
#include "SyntaxTree.def"

bool SyntaxEquals(const SyntaxNode* a, const SyntaxNode* b) {
    SyntaxNodePairs pending{{a, b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        // Identical pointers, both null included, need no further look.
        if (x == y) continue;
        // Kinds must match before either side can be cast to the record named by the kind.
        if (!x || !y || x->Kind() != y->Kind()) return false;
        switch (x->Kind()) {
#define ZB_SYNTAX_BASE(...)
#define ZB_SYNTAX_ROOT(Name, ...)                                                                             \
    case eSyntaxKind::Name:                                                                                   \
        if (!static_cast<const Name*>(x)->ShallowEquals(*static_cast<const Name*>(y), pending)) return false; \
        break;
#define ZB_SYNTAX_RECORD(Name, ...) ZB_SYNTAX_ROOT(Name)
#include "SyntaxTree.def"
        }
    }
    return true;
}

std::size_t SyntaxHash(const SyntaxNode* node) {
    std::size_t hash = 0;
    SyntaxNodeStack pending{node};
    while (!pending.empty()) {
        const SyntaxNode* x = pending.back();
        pending.pop_back();
        if (!x) {
            // A null child still changes the hash, so a null and a missing child are not the same.
            Combine(hash, 0x5bd1e995u);
            continue;
        }
        // The kind is mixed in before the properties. Equal trees push their children in the same
        // order, so they make the same sequence of Combine calls and get the same hash.
        Combine(hash, std::size_t(x->Kind()) + 1);
        switch (x->Kind()) {
#define ZB_SYNTAX_BASE(...)
#define ZB_SYNTAX_ROOT(Name, ...)                                \
    case eSyntaxKind::Name:                                      \
        static_cast<const Name*>(x)->ShallowHash(hash, pending); \
        break;
#define ZB_SYNTAX_RECORD(Name, ...) ZB_SYNTAX_ROOT(Name)
#include "SyntaxTree.def"
        }
    }
    return hash;
}

QString SyntaxNode::RecordName() const { return QString::fromLatin1(RecordNames[int(m_kind)]); }

// A new BlockSyntax is built from the stored statements on each call, so each caller gets a node
// of its own.
SyntaxPtr<BlockSyntax> WhileStatementSyntax::Body() const { return std::make_shared<const BlockSyntax>(m_Statements); }

// ---- Enum member names ----

namespace {

#define ZB_SYNTAX_ENUM_TEXT(name) #name,
// Built from the same X-macro lists as the enums, so an enumerator's value is its index here.
const char* const BinaryOperatorNames[] = {ZB_BINARY_OPERATORS(ZB_SYNTAX_ENUM_TEXT)};
const char* const UnaryOperatorNames[] = {ZB_UNARY_OPERATORS(ZB_SYNTAX_ENUM_TEXT)};
const char* const ConditionKindNames[] = {ZB_DO_LOOP_CONDITION_KINDS(ZB_SYNTAX_ENUM_TEXT)};
const char* const ConditionPlacementNames[] = {ZB_DO_LOOP_CONDITION_PLACEMENTS(ZB_SYNTAX_ENUM_TEXT)};
#undef ZB_SYNTAX_ENUM_TEXT

template <std::size_t N>
QString NameAt(const char* const (&names)[N], std::int32_t value) {
    // Values outside the table print as their number; an eUnaryOperator of 5 prints "5".
    if (value < 0 || std::size_t(value) >= N) return QString::number(value);
    return QString::fromLatin1(names[value]);
}

}  // namespace

QString EnumMemberName(eBinaryOperator value) { return NameAt(BinaryOperatorNames, std::int32_t(value)); }
QString EnumMemberName(eUnaryOperator value) { return NameAt(UnaryOperatorNames, std::int32_t(value)); }
QString EnumMemberName(eDoLoopConditionKind value) { return NameAt(ConditionKindNames, std::int32_t(value)); }
QString EnumMemberName(eDoLoopConditionPlacement value) { return NameAt(ConditionPlacementNames, std::int32_t(value)); }
QString EnumMemberName(eSystemFunction value) { return SystemFunctionName(value); }

}  // namespace ZavikBasic::Compiler
