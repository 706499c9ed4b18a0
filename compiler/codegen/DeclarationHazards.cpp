#include "DeclarationHazards.h"

#include "CEmitterSymbolSets.h"
#include "compiler/semantic/BoundWalk.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace ZavikBasic::Compiler {

namespace {

// Where a statement stands: its list and index, inside the position of the statement whose
// block holds that list (-1 at the body's top).
struct Position {
    int Outer;
    const void* List;
    std::size_t Index;
};

// Whether the position lies inside the list after the given index (in the scope of a
// declaration that stands there).
bool InScopeAfter(const std::vector<Position>& positions, int at, const void* list, std::size_t index) {
    for (; at >= 0; at = positions[std::size_t(at)].Outer)
        if (positions[std::size_t(at)].List == list) return positions[std::size_t(at)].Index > index;
    return false;
}

// Whether the position lies inside the list before the given index.
bool Before(const std::vector<Position>& positions, int at, const void* list, std::size_t index) {
    for (; at >= 0; at = positions[std::size_t(at)].Outer)
        if (positions[std::size_t(at)].List == list) return positions[std::size_t(at)].Index < index;
    return false;
}

std::uint64_t PlaceKey(const DeclaredSymbol& symbol) {
    return (std::uint64_t(std::uint32_t(symbol.LineNumber)) << 32) | std::uint32_t(symbol.ColumnNumber);
}

}  // namespace

std::vector<DeclarationHazard> FindDeclarationHazards(const BoundList<BoundStatement>& body, bool mainProgram) {
    std::vector<Position> positions;  // of each statement visited
    LanguageNameMap<int> labels;
    std::vector<std::pair<const QString*, int>> jumps;
    std::vector<std::pair<const DeclaredSymbol*, int>> uses;  // every variable use, in order
    struct Declaration {
        int At;
        const BoundStatement* Statement;
        const DeclaredSymbol* Symbol;
        const BoundVariableDeclaration* Variable;  // null for a constant
    };
    std::vector<Declaration> declarations;

    // Only a use that comes before a declaration of its list (or of an enclosing one) can
    // matter: first the end of each list's declarations, without reading any expression.
    std::unordered_map<const void*, std::size_t> declarationsEnd;  // list -> index after its last Dim or Const
    std::function<void(const BoundList<BoundStatement>&)> scan;
    scan = [&](const BoundList<BoundStatement>& list) {
        if (!list) return;
        const bool declares = !(mainProgram && list == body);  // top-level Dim and Const are globals
        for (std::size_t i = 0; i < list->size(); ++i) {
            const BoundStatement& statement = *list->at(i);
            if (declares && (statement.Is<BoundDimStatement>() || statement.Is<BoundConstStatement>()))
                declarationsEnd[list.get()] = i + 1;
            WalkBound(statement, [&](const BoundNode& node) {
                if (const auto* block = node.As<BoundBlockStatement>(); block && &node != &statement) {
                    scan(block->Statements);
                    return false;
                }
                return &node == &statement || !(node.Is<BoundStatement>() || node.Is<BoundExpression>());
            });
        }
    };
    scan(body);

    std::function<void(const BoundList<BoundStatement>&, int, bool)> visit;
    visit = [&](const BoundList<BoundStatement>& list, int outer, bool outerBefore) {
        if (!list) return;
        const bool declares = !(mainProgram && list == body);
        const auto end = declarationsEnd.find(list.get());
        const std::size_t listEnd = end == declarationsEnd.end() ? 0 : end->second;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const BoundStatement& statement = *list->at(i);
            const int at = int(positions.size());
            positions.push_back({outer, list.get(), i});
            const bool before = outerBefore || i < listEnd;  // its uses can come before a declaration
            // The statement's own expressions, with its position; the statements of its
            // blocks are visited with theirs.
            WalkBound(statement, [&](const BoundNode& node) {
                if (&node == &statement) {
                    if (const auto* label = node.As<BoundLabelStatement>()) labels.emplace(label->Name, at);
                    if (const auto* jump = node.As<BoundGotoStatement>()) jumps.emplace_back(&jump->LabelName, at);
                    if (const auto* dim = node.As<BoundDimStatement>(); dim && declares)
                        for (const auto& variable : *dim->Variables)
                            declarations.push_back({at, &statement, variable->Symbol.get(), variable.get()});
                    if (const auto* constant = node.As<BoundConstStatement>(); constant && declares)
                        for (const auto& declaration : *constant->Constants)
                            declarations.push_back({at, &statement, declaration->Symbol.get(), nullptr});
                    return true;
                }
                if (const auto* block = node.As<BoundBlockStatement>()) {
                    visit(block->Statements, at, before);
                    return false;
                }
                if (const auto* variable = node.As<BoundVariableExpression>()) {
                    if (before) uses.emplace_back(variable->Symbol.get(), at);
                    return true;
                }
                if (node.Is<BoundExpression>()) return before;
                return !node.Is<BoundStatement>();
            });
        }
    };
    visit(body, -1, false);

    std::vector<DeclarationHazard> hazards;
    if (declarations.empty()) return hazards;
    // The uses of each declared symbol; most uses are of other symbols, told apart by place.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> declaredAt;
    for (std::size_t d = 0; d < declarations.size(); ++d) declaredAt[PlaceKey(*declarations[d].Symbol)].push_back(d);
    std::vector<bool> usedBefore(declarations.size(), false);
    for (const auto& [symbol, at] : uses) {
        const auto candidates = declaredAt.find(PlaceKey(*symbol));
        if (candidates == declaredAt.end()) continue;
        for (std::size_t d : candidates->second) {
            const Declaration& declaration = declarations[d];
            const Position& place = positions[std::size_t(declaration.At)];
            if (!usedBefore[d] && *symbol == *declaration.Symbol && Before(positions, at, place.List, place.Index))
                usedBefore[d] = true;
        }
    }
    for (std::size_t d = 0; d < declarations.size(); ++d) {
        const Declaration& declaration = declarations[d];
        const Position& place = positions[std::size_t(declaration.At)];
        DeclarationHazard hazard;
        for (const auto& [labelName, at] : jumps) {
            const auto label = labels.find(*labelName);
            if (label != labels.end() && InScopeAfter(positions, label->second, place.List, place.Index) &&
                !InScopeAfter(positions, at, place.List, place.Index)) {
                hazard.JumpedPastBy = *labelName;
                break;
            }
        }
        hazard.UsedBefore = usedBefore[d];
        if (!hazard.JumpedPastBy && !hazard.UsedBefore) continue;
        hazard.Statement = declaration.Statement;
        hazard.Symbol = *declaration.Symbol;
        hazard.Variable = declaration.Variable;
        hazards.push_back(std::move(hazard));
    }
    return hazards;
}

}  // namespace ZavikBasic::Compiler
