/*
 * Gives every bound record equality, a hash and a text form by walking the tuple that its
 * Properties() returns, and defines the helpers of BoundSourceLocation. VisitBound hands each node
 * over as its concrete type. Overloads for each property then choose how to handle it: strings,
 * enums and literal variants by value, nested records by recursion, symbols through their own
 * operator==, Hash and ToString, and lists by the address of the shared vector. BoundText pairs
 * each value with a name split from the record's PropertyNames text, so that text and the tuple
 * must list the same properties in the same order.
 */
#include "BoundTree.h"

#include "DeclaredTypes.h"

#include "RecordSupport.h"
#include "common/DoubleFormat.h"

#include <QStringList>
#include <type_traits>
#include <utility>

namespace ZavikBasic::Compiler {

namespace {

// Detects std::vector, so that a list property (a shared pointer to a const vector) can be told
// apart from a pointer to a single record or symbol in the overloads below.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// ---- equality of one property ----

template <class T>
bool PropertyEquals(const T& a, const T& b) {
    // Used for plain values such as QString, optional names, enums, LiteralValue and
    // BoundSourceLocation, each through its own operator==.
    return a == b;
}
template <class T>
bool PropertyEquals(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    if constexpr (IsVector<T>::value) {
        // Compares the two shared_ptrs, which means comparing the list objects: two lists with
        // equal items that were built by separate calls compare unequal.
        return a == b;  // lists by identity
    } else {
        // If exactly one side is null the result is false; if both are null it is true.
        if (!a || !b) return a == b;
        if (a == b) return true;
        // Nested records recurse through BoundEquals, which compares by kind and properties;
        // symbols and the model use operator== on the objects pointed to.
        if constexpr (std::is_base_of_v<BoundNode, T>)
            return BoundEquals(*a, *b);
        else
            return *a == *b;
    }
}

// ---- hash of one property ----

std::size_t PropertyHash(const QString& s) { return RecordSupport::HashOf(s); }
std::size_t PropertyHash(const std::optional<QString>& s) { return RecordSupport::HashOf(s); }
std::size_t PropertyHash(const BoundSourceLocation& l) { return l.Hash(); }
// Hashes the held alternative and adds its index, so that values of different alternatives whose
// own hashes coincide usually end up with different sums.
std::size_t PropertyHash(const LiteralValue& v) {
    return std::visit(
               [](const auto& x) -> std::size_t {
                   using T = std::decay_t<decltype(x)>;
                   if constexpr (std::is_same_v<T, QString>)
                       return RecordSupport::HashOf(x);
                   else
                       return std::hash<T>()(x);
               },
               v) +
           v.index();
}
template <class T>
std::enable_if_t<std::is_enum_v<T>, std::size_t> PropertyHash(T value) {
    // Hashes an enum as its underlying value widened to int64.
    return std::hash<std::int64_t>()(std::int64_t(value));
}
template <class T>
std::size_t PropertyHash(const std::shared_ptr<const T>& p) {
    if constexpr (IsVector<T>::value) {
        // Hashes a list by its address, which agrees with the identity comparison in
        // PropertyEquals, so records that compare equal also hash equal.
        return std::hash<const void*>()(p.get());
    } else {
        // A null record, symbol or model hashes to 0.
        if (!p) return 0;
        if constexpr (std::is_base_of_v<BoundNode, T>)
            return BoundHash(*p);
        else
            return p->Hash();
    }
}

// ---- text of one property ----

QString PropertyText(const QString& s) { return s; }
// A nullopt name prints the same as an empty one.
QString PropertyText(const std::optional<QString>& s) { return s ? *s : QString(); }
QString PropertyText(const BoundSourceLocation& l) { return l.ToString(); }
QString PropertyText(eSemanticType t) { return SemanticTypeName(t); }
QString PropertyText(eSystemFunction f) { return SystemFunctionName(f); }
QString PropertyText(eUnaryOperator o) { return EnumMemberName(o); }
QString PropertyText(eBinaryOperator o) { return EnumMemberName(o); }
QString PropertyText(eDoLoopConditionKind k) { return EnumMemberName(k); }
QString PropertyText(eDoLoopConditionPlacement p) { return EnumMemberName(p); }
QString PropertyText(const LiteralValue& v) {
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, QString>)
                return x;
            else if constexpr (std::is_same_v<T, bool>)
                return RecordSupport::TextOf(x);
            else if constexpr (std::is_same_v<T, double>)
                return FormatDouble(x);
            else
                return QString::number(x);
        },
        v);
}
template <class T>
QString PropertyText(const std::shared_ptr<const T>& p) {
    // A null pointer of any kind, including a null list, prints as empty text.
    if (!p) return QString();
    if constexpr (IsVector<T>::value) {
        // Each element is printed through the matching PropertyText overload, so records inside a
        // list print in full.
        return RecordSupport::ListText(p, [](const auto& e) { return PropertyText(e); });
    } else if constexpr (std::is_base_of_v<BoundNode, T>) {
        return BoundText(*p);
    } else {
        return p->ToString();
    }
}

// Turns the stringized macro arguments into single names by splitting on commas and trimming the
// space that follows each comma; "Location, Condition, Body" becomes "Location", "Condition" and
// "Body".
QStringList SplitNames(std::string_view names) {
    QStringList out;
    for (const QString& part : QString::fromLatin1(names.data(), qsizetype(names.size())).split(QLatin1Char(',')))
        out << part.trimmed();
    return out;
}

template <class Tuple, std::size_t... I>
bool TupleEquals(const Tuple& a, const Tuple& b, std::index_sequence<I...>) {
    // The && fold stops at the first property that differs.
    return (PropertyEquals(std::get<I>(a), std::get<I>(b)) && ...);
}

}  // namespace

const BoundSourceLocation& BoundSourceLocation::Empty() {
    // A function-local static, built once on first call, so the returned reference stays valid for
    // the whole run.
    static const BoundSourceLocation empty{QLatin1String(""), 0, 0};
    return empty;
}

// Combines the file name, line and column in that order, the same three fields that the defaulted
// operator== compares.
std::size_t BoundSourceLocation::Hash() const noexcept {
    std::size_t h = RecordSupport::HashOf(FileName);
    RecordSupport::Combine(h, std::size_t(LineNumber));
    RecordSupport::Combine(h, std::size_t(ColumnNumber));
    return h;
}

QString BoundSourceLocation::ToString() const {
    return RecordSupport::RecordText(
        QStringLiteral("BoundSourceLocation"),
        {QStringLiteral("FileName = ") + FileName, QStringLiteral("LineNumber = ") + QString::number(LineNumber),
         QStringLiteral("ColumnNumber = ") + QString::number(ColumnNumber)});
}

QString BoundNode::RecordName() const {
    // Built from the same ZB_BOUND_RECORDS list as eBoundKind, so the entry at index Kind() is the
    // record's own name.
    static const char* const names[] = {
#define ZB_BOUND_NAME(Name) #Name,
        ZB_BOUND_RECORDS(ZB_BOUND_NAME)
#undef ZB_BOUND_NAME
    };
    return QString::fromLatin1(names[int(Kind())]);
}

eSemanticType BoundLiteralExpression::TypeOf(const LiteralValue& value) { return GetLiteralType(value); }

bool BoundEquals(const BoundNode& a, const BoundNode& b) {
    // The same object is equal to itself without any property being read.
    if (&a == &b) return true;
    // Records of different kinds are unequal. This check is also what makes the static_cast of b
    // to the left record's concrete type valid.
    if (a.Kind() != b.Kind()) return false;
    return VisitBound(a, [&](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        const auto& right = static_cast<const T&>(b);
        const auto l = left.Properties();
        const auto r = right.Properties();
        return TupleEquals(l, r, std::make_index_sequence<std::tuple_size_v<decltype(l)>>());
    });
}

std::size_t BoundHash(const BoundNode& node) {
    return VisitBound(node, [&](const auto& record) {
        // The seed depends on the kind, so records of different kinds with equal properties
        // usually hash apart. The +1 keeps the first kind from starting at 0.
        std::size_t h = std::size_t(record.Kind()) + 1;
        std::apply([&](const auto&... p) { (RecordSupport::Combine(h, PropertyHash(p)), ...); }, record.Properties());
        return h;
    });
}

QString BoundText(const BoundNode& node) {
    return VisitBound(node, [&](const auto& record) {
        using T = std::decay_t<decltype(record)>;
        // Relies on PropertyNames listing as many names as the tuple has elements, in the same
        // order; both come from the same ZB_BOUND_PROPERTIES arguments.
        const QStringList names = SplitNames(T::PropertyNames);
        QStringList parts;
        int i = 0;
        // A comma fold runs left to right, so names[i++] walks the names in step with the
        // properties.
        std::apply([&](const auto&... p) { ((parts << names[i++] + QStringLiteral(" = ") + PropertyText(p)), ...); },
                   record.Properties());
        return RecordSupport::RecordText(node.RecordName(), parts);
    });
}

}  // namespace ZavikBasic::Compiler
