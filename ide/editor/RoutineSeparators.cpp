/*
 * Collects the declaration lines of those routines whose file matches the given one by
 * Paths::Equal, in a sorted set without duplicates.
 */
#include "RoutineSeparators.h"

#include "common/Paths.h"

namespace ZavikBasic::Ide {

std::set<std::int32_t> RoutineSeparatorLines(const std::vector<Compiler::RoutineSymbol>& routines,
                                             const QString& fileName) {
    std::set<std::int32_t> lines;
    for (const Compiler::RoutineSymbol& routine : routines) {
        // Line numbers below 1 are left out.
        if (routine.LineNumber >= 1 && Paths::Equal(routine.FileName, fileName)) lines.insert(routine.LineNumber);
    }
    return lines;
}

}  // namespace ZavikBasic::Ide
