/*
 * Keeps the helper signatures in one static list built on first use, and finds an entry by a
 * case-ignoring linear scan of that list.
 */
#include "RuntimeHelperFacts.h"

#include "common/Names.h"

namespace ZavikBasic::Ide {

using namespace Compiler;

const std::vector<RuntimeHelperSignature>& RuntimeHelperFacts::Signatures() {
    // The lambda runs once, on the first call; both helpers share one Integer parameter
    // description named keyCode.
    static const std::vector<RuntimeHelperSignature> signatures = [] {
        const SystemFunctionParameter keyCode{QStringLiteral("keyCode"), eSemanticType::Integer, 0};
        return std::vector<RuntimeHelperSignature>{
            {QStringLiteral("KeyHit"), eSemanticType::Boolean, {keyCode}},
            {QStringLiteral("KeyDown"), eSemanticType::Boolean, {keyCode}},
        };
    }();
    return signatures;
}

const RuntimeHelperSignature* RuntimeHelperFacts::Find(QStringView name) {
    for (const RuntimeHelperSignature& signature : Signatures()) {
        // The pointer returned points into the static list, so it stays valid for the program's
        // life.
        if (NamesEqual(signature.Name, name)) return &signature;
    }
    return nullptr;
}

}  // namespace ZavikBasic::Ide
