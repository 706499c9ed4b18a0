#include "DeclarationHazards.h"

#include "CEmitterSymbolSets.h"
#include "compiler/semantic/BoundWalk.h"

#include <functional>

namespace ZavikBasic::Compiler {

namespace {

using Chain = std::vector<std::pair<const void*, std::size_t>>;  // (statement list, index), outermost first

bool InScopeAfter(const Chain& chain, const void* list, std::size_t index) {
    for (const auto& link : chain)
        if (link.first == list && link.second > index) return true;
    return false;
}

bool Before(const Chain& chain, const void* list, std::size_t index) {
    for (const auto& link : chain)
        if (link.first == list) return link.second < index;
    return false;
}

}  // namespace

std::vector<DeclarationHazard> FindDeclarationHazards(const BoundList<BoundStatement>& body, bool mainProgram) {
    LanguageNameMap<Chain> labels;
    std::vector<std::pair<QString, Chain>> jumps;
    std::vector<Chain> chains;                         // the position of each statement visited
    DeclaredSymbolMap<std::vector<std::size_t>> uses;  // each variable's uses, as indices into chains
    struct Declaration {
        const void* List;
        std::size_t Index;
        const BoundStatement* Statement;
        DeclaredSymbol Symbol;
        const BoundVariableDeclaration* Variable;
    };
    std::vector<Declaration> declarations;

    std::function<void(const BoundList<BoundStatement>&, const Chain&)> visit;
    visit = [&](const BoundList<BoundStatement>& list, const Chain& outer) {
        if (!list) return;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const BoundStatement& statement = *list->at(i);
            Chain chain = outer;
            chain.emplace_back(list.get(), i);
            const std::size_t chainIndex = chains.size();
            chains.push_back(chain);
            const bool declares = !(mainProgram && list == body);  // top-level Dim and Const are globals
            // The statement's own expressions, with its position; the statements of its
            // blocks are visited with theirs.
            WalkBound(statement, [&](const BoundNode& node) {
                if (&node == &statement) {
                    if (const auto* label = node.As<BoundLabelStatement>()) labels.emplace(label->Name, chain);
                    if (const auto* jump = node.As<BoundGotoStatement>()) jumps.emplace_back(jump->LabelName, chain);
                    if (const auto* dim = node.As<BoundDimStatement>(); dim && declares)
                        for (const auto& variable : *dim->Variables)
                            declarations.push_back({list.get(), i, &statement, *variable->Symbol, variable.get()});
                    if (const auto* constant = node.As<BoundConstStatement>(); constant && declares)
                        for (const auto& declaration : *constant->Constants)
                            declarations.push_back({list.get(), i, &statement, *declaration->Symbol, nullptr});
                } else if (const auto* variable = node.As<BoundVariableExpression>()) {
                    uses[*variable->Symbol].push_back(chainIndex);
                }
                if (const auto* block = node.As<BoundBlockStatement>()) {
                    visit(block->Statements, chain);
                    return false;
                }
                return &node == &statement || !node.Is<BoundStatement>();
            });
        }
    };
    visit(body, Chain{});

    std::vector<DeclarationHazard> hazards;
    for (const Declaration& declaration : declarations) {
        DeclarationHazard hazard;
        for (const auto& jump : jumps) {
            const auto label = labels.find(jump.first);
            if (label != labels.end() && InScopeAfter(label->second, declaration.List, declaration.Index) &&
                !InScopeAfter(jump.second, declaration.List, declaration.Index)) {
                hazard.JumpedPastBy = jump.first;
                break;
            }
        }
        if (const auto symbolUses = uses.find(declaration.Symbol); symbolUses != uses.end())
            for (std::size_t use : symbolUses->second)
                if (Before(chains[use], declaration.List, declaration.Index)) hazard.UsedBefore = true;
        if (!hazard.JumpedPastBy && !hazard.UsedBefore) continue;
        hazard.Statement = declaration.Statement;
        hazard.Symbol = declaration.Symbol;
        hazard.Variable = declaration.Variable;
        hazards.push_back(std::move(hazard));
    }
    return hazards;
}

}  // namespace ZavikBasic::Compiler
