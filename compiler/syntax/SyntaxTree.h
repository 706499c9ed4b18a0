#pragma once
// The record macros below only compile with their hand-laid continuations.
// clang-format off
// The syntax tree: immutable records shared by std::shared_ptr<const T>, with value
// equality. The records and their properties are declared once, in SyntaxTree.def;
// this header turns that list into classes.
//
// Readers tell records apart by Kind() (or Is<T>() / As<T>(), which also accept the
// abstract bases). Lists compare by identity, never element by element.

#include "Token.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace ZavikBasic::Compiler {

// ---- Operator and loop enums (shared with the bound tree and the C writer) ----

#define ZB_BINARY_OPERATORS(X)                                                                          \
    X(Or) X(And) X(Equal) X(NotEqual) X(Less) X(LessOrEqual) X(Greater) X(GreaterOrEqual) X(Add)         \
    X(Subtract) X(Multiply) X(Divide) X(Mod) X(Power)
#define ZB_UNARY_OPERATORS(X) X(Plus) X(Negate) X(Not)
#define ZB_DO_LOOP_CONDITION_KINDS(X) X(None) X(While) X(Until)
#define ZB_DO_LOOP_CONDITION_PLACEMENTS(X) X(None) X(Top) X(Bottom)

#define ZB_SYNTAX_ENUM_MEMBER(name) name,
enum class eBinaryOperator : std::int32_t { ZB_BINARY_OPERATORS(ZB_SYNTAX_ENUM_MEMBER) };
enum class eUnaryOperator : std::int32_t { ZB_UNARY_OPERATORS(ZB_SYNTAX_ENUM_MEMBER) };
enum class eDoLoopConditionKind : std::int32_t { ZB_DO_LOOP_CONDITION_KINDS(ZB_SYNTAX_ENUM_MEMBER) };
enum class eDoLoopConditionPlacement : std::int32_t { ZB_DO_LOOP_CONDITION_PLACEMENTS(ZB_SYNTAX_ENUM_MEMBER) };
#undef ZB_SYNTAX_ENUM_MEMBER

// Member names, as the dump prints them.
QString EnumMemberName(eBinaryOperator value);
QString EnumMemberName(eUnaryOperator value);
QString EnumMemberName(eDoLoopConditionKind value);
QString EnumMemberName(eDoLoopConditionPlacement value);
QString EnumMemberName(eSystemFunction value);

// ---- Records, kinds and shared types ----

class SyntaxNode;
#define ZB_SYNTAX_BASE(Name, ...) class Name;
#define ZB_SYNTAX_ROOT(Name, ...) class Name;
#define ZB_SYNTAX_RECORD(Name, ...) class Name;
#include "SyntaxTree.def"

// One member per concrete record, in the order of SyntaxTree.def.
enum class eSyntaxKind : std::uint8_t {
#define ZB_SYNTAX_BASE(...)
#define ZB_SYNTAX_ROOT(Name, ...) Name,
#define ZB_SYNTAX_RECORD(Name, ...) Name,
#include "SyntaxTree.def"
};

inline constexpr int SyntaxRecordCount = 0
#define ZB_SYNTAX_BASE(...)
#define ZB_SYNTAX_ROOT(...) +1
#define ZB_SYNTAX_RECORD(...) +1
#include "SyntaxTree.def"
    ;

template <class T>
using SyntaxPtr = std::shared_ptr<const T>;
// A read-only list of nodes; the list object's identity is what equality compares.
template <class T>
using SyntaxList = std::shared_ptr<const std::vector<SyntaxPtr<T>>>;

using SyntaxNodePtr = SyntaxPtr<SyntaxNode>;
using StatementPtr = SyntaxPtr<StatementSyntax>;
using ExpressionPtr = SyntaxPtr<ExpressionSyntax>;
using BlockPtr = SyntaxPtr<BlockSyntax>;
using ProgramPtr = SyntaxPtr<ProgramSyntax>;
using StatementList = SyntaxList<StatementSyntax>;
using ExpressionList = SyntaxList<ExpressionSyntax>;

template <class T>
SyntaxList<T> MakeSyntaxList(std::vector<SyntaxPtr<T>> items) {
    return std::make_shared<const std::vector<SyntaxPtr<T>>>(std::move(items));
}

// The value of a literal: a decimal number (double), an &H number (qint64), a string or
// a Boolean. The alternative takes part in equality: 16.0 and qint64 16 differ.
using LiteralValue = std::variant<double, qint64, QString, bool>;

using SyntaxNodePairs = std::vector<std::pair<const SyntaxNode*, const SyntaxNode*>>;
using SyntaxNodeStack = std::vector<const SyntaxNode*>;

// Value equality and a hash that agrees with it (same record type, equal properties,
// lists by identity). Both walk the tree with an explicit stack, so depth is no limit.
bool SyntaxEquals(const SyntaxNode* a, const SyntaxNode* b);
std::size_t SyntaxHash(const SyntaxNode* node);

class SyntaxNode {
public:
    static constexpr eSyntaxKind FirstKind = eSyntaxKind(0);
    static constexpr eSyntaxKind LastKind = eSyntaxKind(SyntaxRecordCount - 1);

    SyntaxNode(const SyntaxNode&) = delete;
    SyntaxNode& operator=(const SyntaxNode&) = delete;
    virtual ~SyntaxNode() = default;

    eSyntaxKind Kind() const noexcept { return m_kind; }
    // The record's name, for example "IfStatementSyntax".
    QString RecordName() const;

    // True when this node is a T (a concrete record or one of the abstract bases).
    template <class T>
    bool Is() const noexcept {
        return T::FirstKind <= m_kind && m_kind <= T::LastKind;
    }
    template <class T>
    const T* As() const noexcept {
        return Is<T>() ? static_cast<const T*>(this) : nullptr;
    }

    // Calls visit(name, value) for each property in dump order: the record's own
    // properties (computed ones included), then those of its base.
    template <class F>
    void ForEachProperty(F&&) const {}

protected:
    explicit SyntaxNode(eSyntaxKind kind) noexcept : m_kind(kind) {}

private:
    eSyntaxKind m_kind;
};

inline bool operator==(const SyntaxNode& a, const SyntaxNode& b) { return SyntaxEquals(&a, &b); }

// A shared pointer to a node as a T, or null when it is not one.
template <class T, class U>
SyntaxPtr<T> SyntaxCast(const SyntaxPtr<U>& node) noexcept {
    if (!node || !node->template Is<T>()) return nullptr;
    return std::static_pointer_cast<const T>(node);
}

// Functors for hashed containers keyed by node value.
struct SyntaxNodeHash {
    std::size_t operator()(const SyntaxNodePtr& node) const { return SyntaxHash(node.get()); }
};
struct SyntaxNodeEqual {
    bool operator()(const SyntaxNodePtr& a, const SyntaxNodePtr& b) const { return SyntaxEquals(a.get(), b.get()); }
};

// ---- Generation of the record classes from SyntaxTree.def ----

// Applies macro to each parenthesised property of the list.
#define ZB_SYNTAX_PARENS ()
#define ZB_SYNTAX_EXPAND(...) ZB_SYNTAX_EXPAND3(ZB_SYNTAX_EXPAND3(ZB_SYNTAX_EXPAND3(ZB_SYNTAX_EXPAND3(__VA_ARGS__))))
#define ZB_SYNTAX_EXPAND3(...) ZB_SYNTAX_EXPAND2(ZB_SYNTAX_EXPAND2(ZB_SYNTAX_EXPAND2(ZB_SYNTAX_EXPAND2(__VA_ARGS__))))
#define ZB_SYNTAX_EXPAND2(...) ZB_SYNTAX_EXPAND1(ZB_SYNTAX_EXPAND1(ZB_SYNTAX_EXPAND1(ZB_SYNTAX_EXPAND1(__VA_ARGS__))))
#define ZB_SYNTAX_EXPAND1(...) __VA_ARGS__
#define ZB_SYNTAX_FOR_EACH(macro, ...) __VA_OPT__(ZB_SYNTAX_EXPAND(ZB_SYNTAX_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ZB_SYNTAX_FOR_EACH_STEP(macro, first, ...) \
    macro first __VA_OPT__(ZB_SYNTAX_FOR_EACH_AGAIN ZB_SYNTAX_PARENS(macro, __VA_ARGS__))
#define ZB_SYNTAX_FOR_EACH_AGAIN() ZB_SYNTAX_FOR_EACH_STEP

// ZB_SYNTAX_IF_STORED(marker)(text) keeps text for a stored property (no marker),
// ZB_SYNTAX_IF_COMPUTED(marker)(text) for a computed one.
#define ZB_SYNTAX_KEEP(...) __VA_ARGS__
#define ZB_SYNTAX_DROP(...)
#define ZB_SYNTAX_IF_STORED(marker) ZB_SYNTAX_IF_STORED_##marker
#define ZB_SYNTAX_IF_STORED_ ZB_SYNTAX_KEEP
#define ZB_SYNTAX_IF_STORED_Computed ZB_SYNTAX_DROP
#define ZB_SYNTAX_IF_STORED_Undumped ZB_SYNTAX_KEEP
#define ZB_SYNTAX_IF_COMPUTED(marker) ZB_SYNTAX_IF_COMPUTED_##marker
#define ZB_SYNTAX_IF_COMPUTED_ ZB_SYNTAX_DROP
#define ZB_SYNTAX_IF_COMPUTED_Computed ZB_SYNTAX_KEEP
#define ZB_SYNTAX_IF_COMPUTED_Undumped ZB_SYNTAX_DROP
#define ZB_SYNTAX_IF_DUMPED(marker) ZB_SYNTAX_IF_DUMPED_##marker
#define ZB_SYNTAX_IF_DUMPED_ ZB_SYNTAX_KEEP
#define ZB_SYNTAX_IF_DUMPED_Computed ZB_SYNTAX_KEEP
#define ZB_SYNTAX_IF_DUMPED_Undumped ZB_SYNTAX_DROP
#define ZB_SYNTAX_DEFAULT(marker) ZB_SYNTAX_DEFAULT_##marker
#define ZB_SYNTAX_DEFAULT_
#define ZB_SYNTAX_DEFAULT_Computed
#define ZB_SYNTAX_DEFAULT_Undumped = {}

#define ZB_SYNTAX_MEMBER(Type, Name, ...) ZB_SYNTAX_IF_STORED(__VA_ARGS__)(Type m_##Name;)
#define ZB_SYNTAX_GETTER(Type, Name, ...)                                                   \
    ZB_SYNTAX_IF_STORED(__VA_ARGS__)(const Type& Name() const noexcept { return m_##Name; }) \
    ZB_SYNTAX_IF_COMPUTED(__VA_ARGS__)(Type Name() const;)
#define ZB_SYNTAX_VISIT(Type, Name, ...) ZB_SYNTAX_IF_DUMPED(__VA_ARGS__)(visit(#Name, Name());)
#define ZB_SYNTAX_PARAM(Type, Name, ...) ZB_SYNTAX_IF_STORED(__VA_ARGS__)(Type in##Name)
#define ZB_SYNTAX_COMMA_PARAM(Type, Name, ...) ZB_SYNTAX_IF_STORED(__VA_ARGS__)(, Type in##Name ZB_SYNTAX_DEFAULT(__VA_ARGS__))
#define ZB_SYNTAX_PARAMS(first, ...) ZB_SYNTAX_PARAM first ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_COMMA_PARAM, __VA_ARGS__)
#define ZB_SYNTAX_INIT_FROM_PARAM(Type, Name, ...) ZB_SYNTAX_IF_STORED(__VA_ARGS__)(, m_##Name(std::move(in##Name)))
#define ZB_SYNTAX_INIT_FIELD(Type, Name, ...) Type Name;
#define ZB_SYNTAX_INIT_FROM_INIT(Type, Name, ...) , m_##Name(std::move(init.Name))

#define ZB_SYNTAX_EQUALITY_DECLARATIONS(Name)                                 \
    friend bool SyntaxEquals(const SyntaxNode*, const SyntaxNode*);           \
    friend std::size_t SyntaxHash(const SyntaxNode*);                         \
    bool ShallowEquals(const Name& other, SyntaxNodePairs& pending) const;    \
    void ShallowHash(std::size_t& hash, SyntaxNodeStack& pending) const;

// An abstract base: its properties arrive as one Init aggregate from the records.
#define ZB_SYNTAX_BASE(Name, First, Last, ...)                                                        \
    class Name : public SyntaxNode {                                                                  \
    public:                                                                                           \
        static constexpr eSyntaxKind FirstKind = eSyntaxKind::First;                                  \
        static constexpr eSyntaxKind LastKind = eSyntaxKind::Last;                                    \
        struct Init {                                                                                 \
            ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_INIT_FIELD, __VA_ARGS__)                                     \
        };                                                                                            \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_GETTER, __VA_ARGS__)                                             \
        template <class F>                                                                            \
        void ForEachProperty(F&& visit) const {                                                       \
            ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_VISIT, __VA_ARGS__)                                          \
        }                                                                                             \
                                                                                                      \
    protected:                                                                                        \
        Name(eSyntaxKind kind, Init init) : SyntaxNode(kind) ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_INIT_FROM_INIT, __VA_ARGS__) {} \
        bool OwnEquals(const Name& other, SyntaxNodePairs& pending) const;                            \
        void OwnHash(std::size_t& hash, SyntaxNodeStack& pending) const;                              \
                                                                                                      \
    private:                                                                                          \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_MEMBER, __VA_ARGS__)                                             \
    };

#define ZB_SYNTAX_ROOT(Name, ...)                                                                     \
    class Name final : public SyntaxNode {                                                            \
    public:                                                                                           \
        static constexpr eSyntaxKind KindValue = eSyntaxKind::Name;                                   \
        static constexpr eSyntaxKind FirstKind = KindValue;                                           \
        static constexpr eSyntaxKind LastKind = KindValue;                                            \
        explicit Name(ZB_SYNTAX_PARAMS(__VA_ARGS__))                                                  \
            : SyntaxNode(KindValue) ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_INIT_FROM_PARAM, __VA_ARGS__) {}     \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_GETTER, __VA_ARGS__)                                             \
        template <class F>                                                                            \
        void ForEachProperty(F&& visit) const {                                                       \
            ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_VISIT, __VA_ARGS__)                                          \
        }                                                                                             \
                                                                                                      \
    private:                                                                                          \
        ZB_SYNTAX_EQUALITY_DECLARATIONS(Name)                                                         \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_MEMBER, __VA_ARGS__)                                             \
    };

#define ZB_SYNTAX_RECORD(Name, Base, ...)                                                             \
    class Name final : public Base {                                                                  \
    public:                                                                                           \
        static constexpr eSyntaxKind KindValue = eSyntaxKind::Name;                                   \
        static constexpr eSyntaxKind FirstKind = KindValue;                                           \
        static constexpr eSyntaxKind LastKind = KindValue;                                            \
        static_assert(Base::FirstKind <= KindValue && KindValue <= Base::LastKind,                    \
                      #Name " must stand in the range of " #Base);                                    \
        Name(Base::Init base, ZB_SYNTAX_PARAMS(__VA_ARGS__))                                          \
            : Base(KindValue, std::move(base)) ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_INIT_FROM_PARAM, __VA_ARGS__) {} \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_GETTER, __VA_ARGS__)                                             \
        template <class F>                                                                            \
        void ForEachProperty(F&& visit) const {                                                       \
            ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_VISIT, __VA_ARGS__)                                          \
            Base::ForEachProperty(visit);                                                             \
        }                                                                                             \
                                                                                                      \
    private:                                                                                          \
        ZB_SYNTAX_EQUALITY_DECLARATIONS(Name)                                                         \
        ZB_SYNTAX_FOR_EACH(ZB_SYNTAX_MEMBER, __VA_ARGS__)                                             \
    };

#include "SyntaxTree.def"

// Calls f with the node as its concrete record type and returns f's result.
template <class F>
decltype(auto) VisitSyntax(const SyntaxNode& node, F&& f) {
    switch (node.Kind()) {
#define ZB_SYNTAX_BASE(...)
#define ZB_SYNTAX_ROOT(Name, ...) \
    case eSyntaxKind::Name: return f(static_cast<const Name&>(node));
#define ZB_SYNTAX_RECORD(Name, ...) \
    case eSyntaxKind::Name: return f(static_cast<const Name&>(node));
#include "SyntaxTree.def"
    }
    return f(static_cast<const ProgramSyntax&>(node));  // unreachable: every kind is listed
}

}  // namespace ZavikBasic::Compiler
// clang-format on
