#pragma once
// Walks over the bound tree that follow from each record's property list, so that no pass
// writes its own switch over the records: the children of a record are its properties that
// hold records (one, or a list of them), in property order.

#include "BoundTree.h"

#include <type_traits>

namespace ZavikBasic::Compiler {

namespace BoundWalkDetail {

template <class T>
struct IsBoundPtr : std::false_type {};
template <class T>
struct IsBoundPtr<std::shared_ptr<const T>> : std::is_base_of<BoundNode, T> {};

template <class T>
struct IsBoundList : std::false_type {};
template <class T>
struct IsBoundList<std::shared_ptr<const std::vector<std::shared_ptr<const T>>>> : std::is_base_of<BoundNode, T> {};

template <class P, class F>
void VisitProperty(const P& property, F& f) {
    if constexpr (IsBoundPtr<P>::value) {
        if (property) f(static_cast<const BoundNode&>(*property));
    } else if constexpr (IsBoundList<P>::value) {
        if (property)
            for (const auto& item : *property)
                if (item) f(static_cast<const BoundNode&>(*item));
    }
}

}  // namespace BoundWalkDetail

// Calls f(const BoundNode&) for each child record of node, in property order.
template <class F>
void ForEachBoundChild(const BoundNode& node, F&& f) {
    VisitBound(node, [&](const auto& record) {
        std::apply([&](const auto&... property) { (BoundWalkDetail::VisitProperty(property, f), ...); },
                   record.Properties());
    });
}

// Visits node and everything below it, each record before its children. f(const BoundNode&)
// returns whether to go on into the record's children.
template <class F>
void WalkBound(const BoundNode& node, F&& f) {
    if (!f(node)) return;
    ForEachBoundChild(node, [&](const BoundNode& child) { WalkBound(child, f); });
}

// The same walk over each statement of a list.
template <class F>
void WalkBound(const BoundList<BoundStatement>& statements, F&& f) {
    if (!statements) return;
    for (const auto& statement : *statements)
        if (statement) WalkBound(*statement, f);
}

}  // namespace ZavikBasic::Compiler
