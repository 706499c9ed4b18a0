/*
 * Prints a syntax tree depth-first and in pre-order without recursion. Dump keeps a stack of Item
 * values, pops one, writes its line, then pushes its children in reverse so they come out in
 * property order. A node item expands into one item per property, found through VisitSyntax and
 * the record's ForEachProperty, and PropertyItem chooses at compile time how each property type
 * prints. A list item expands into one node item per element, labelled by its index.
 */
#include "SyntaxDumper.h"

#include "common/DoubleFormat.h"
#include "common/Errors.h"

#include <type_traits>
#include <vector>

namespace ZavikBasic::Compiler {

namespace {

// Recognises a single-node property: a shared pointer to a const type derived from SyntaxNode.
template <class T>
struct IsSyntaxPtr : std::false_type {};
template <class T>
struct IsSyntaxPtr<std::shared_ptr<const T>> : std::is_base_of<SyntaxNode, T> {};

// Recognises a node-list property, the shape of SyntaxList.
template <class T>
struct IsSyntaxList : std::false_type {};
template <class T>
struct IsSyntaxList<std::shared_ptr<const std::vector<std::shared_ptr<const T>>>> : std::is_base_of<SyntaxNode, T> {};

// One pending piece of output: a scalar line, a node with its properties, or a list.
struct Item {
    enum class Kind { Line, Node, List };
    Kind kind = Kind::Line;
    QString label;
    int depth = 0;
    QString text;                      // Line: what follows the label
    // Borrowed; for the root it is the caller's node, which must outlive Dump.
    const SyntaxNode* node = nullptr;  // Node
    // A computed property such as WhileStatementSyntax::Body returns a node built for the call, so
    // the item must own it until it is written.
    SyntaxNodePtr keepAlive;           // Node: holds a computed node while it waits
    std::vector<SyntaxNodePtr> items;  // List
};

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
QString BooleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Strings are quoted, Booleans print True or False, and numbers use the formatter of their own
// type.
QString ScalarText(const LiteralValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, double>)
                return FormatDouble(v);
            else if constexpr (std::is_same_v<V, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<V, QString>)
                return Quoted(v);
            else
                return BooleanText(v);
        },
        value);
}

Item LineItem(QString label, int depth, QString text) {
    Item item;
    item.label = std::move(label);
    item.depth = depth;
    item.text = std::move(text);
    return item;
}

Item NodeItem(QString label, int depth, SyntaxNodePtr node) {
    // A null child prints as "label: null" and gets no children.
    if (!node) return LineItem(std::move(label), depth, QStringLiteral("null"));
    Item item;
    item.kind = Item::Kind::Node;
    item.label = std::move(label);
    item.depth = depth;
    item.node = node.get();
    item.keepAlive = std::move(node);
    return item;
}

// The item that prints one property value (label = the property's name).
template <class V>
Item PropertyItem(const char* name, int depth, const V& value) {
    QString label = QString::fromLatin1(name);
    if constexpr (IsSyntaxPtr<V>::value) {
        return NodeItem(std::move(label), depth, value);
    } else if constexpr (IsSyntaxList<V>::value) {
        // A null list prints null; an empty list prints "[0]" with no elements under it.
        if (!value) return LineItem(std::move(label), depth, QStringLiteral("null"));
        Item item;
        item.kind = Item::Kind::List;
        item.label = std::move(label);
        item.depth = depth;
        item.items.assign(value->begin(), value->end());
        return item;
    } else if constexpr (std::is_same_v<V, QString>) {
        return LineItem(std::move(label), depth, Quoted(value));
    } else if constexpr (std::is_same_v<V, LiteralValue>) {
        return LineItem(std::move(label), depth, ScalarText(value));
    } else if constexpr (std::is_same_v<V, bool>) {
        return LineItem(std::move(label), depth, BooleanText(value));
    } else if constexpr (std::is_enum_v<V>) {
        return LineItem(std::move(label), depth, EnumMemberName(value));
    } else {
        // Any other property type must be integral, or compilation stops here.
        static_assert(std::is_integral_v<V>, "a property type the dump does not know");
        return LineItem(std::move(label), depth, QString::number(value));
    }
}

}  // namespace

void SyntaxDumper::Dump(const SyntaxDumpWriter& writer, const SyntaxNode* node) {
    if (!writer) throw ArgumentNullException(QStringLiteral("writer"));
    if (!node) throw ArgumentNullException(QStringLiteral("node"));

    std::vector<Item> pending;
    {
        // The root's label is its record name, so its line reads, for example, "IfStatementSyntax:
        // IfStatementSyntax".
        Item root;
        root.kind = Item::Kind::Node;
        root.label = node->RecordName();
        root.node = node;
        pending.push_back(std::move(root));
    }
    std::vector<Item> children;
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        // Example: an item at depth 2 labelled Condition begins "    Condition: ", four spaces and
        // then the label.
        const QString prefix = QString(2 * item.depth, QLatin1Char(' ')) + item.label + QStringLiteral(": ");
        children.clear();
        switch (item.kind) {
        case Item::Kind::Line: writer(prefix + item.text); break;
        case Item::Kind::Node:
            writer(prefix + item.node->RecordName());
            VisitSyntax(*item.node, [&](const auto& record) {
                record.ForEachProperty([&](const char* name, const auto& value) {
                    // Children sit one level deeper; ForEachProperty yields the record's own
                    // properties before those of its base.
                    children.push_back(PropertyItem(name, item.depth + 1, value));
                });
            });
            break;
        case Item::Kind::List:
            writer(prefix + QLatin1Char('[') + QString::number(item.items.size()) + QLatin1Char(']'));
            for (std::size_t i = 0; i < item.items.size(); ++i) {
                // Elements are moved out because the popped item is discarded after this step.
                children.push_back(NodeItem(QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), item.depth + 1,
                                            std::move(item.items[i])));
            }
            break;
        }
        // Pushed in reverse so the first child ends on top of the stack and is written next.
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(std::move(*it));
    }
}

}  // namespace ZavikBasic::Compiler
