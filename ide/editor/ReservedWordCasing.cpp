/*
 * Builds one table, keyed by name, that maps each reserved word to its canonical spelling, drawn
 * from keywords, system-function display names, runtime helpers, runtime constants and the two
 * Booleans. It also hands out a single shared instance that is built on first use.
 */
#include "ReservedWordCasing.h"

#include "RuntimeHelperFacts.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SystemFunctionFacts.h"

namespace ZavikBasic::Ide {

using namespace Compiler;

ReservedWordCasingTable BuildReservedWordCasing() {
    ReservedWordCasingTable table;
    auto put = [&](const QString& name) { table.insert_or_assign(name, name); };
    for (int i = 0; i < KeywordCount; ++i) put(KeywordName(eKeyword(i)));
    for (int i = 0; i < SystemFunctionCount; ++i) put(SystemFunctionFacts::GetDisplayName(eSystemFunction(i)));
    for (const RuntimeHelperSignature& helper : RuntimeHelperFacts::Signatures()) put(helper.Name);
    for (const QString& constant : RuntimeConstants::Names()) put(constant);
    put(BooleanName(eBooleanValue::False));
    put(BooleanName(eBooleanValue::True));
    return table;
}

const ReservedWordCasingTable& ReservedWordCasing() {
    // A function-local static is initialised only once, even when first calls race, so every
    // caller gets the same table.
    static const ReservedWordCasingTable table = BuildReservedWordCasing();
    return table;
}

}  // namespace ZavikBasic::Ide
