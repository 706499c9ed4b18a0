#pragma once
// The lines that get a separator band above them: the declarations of the document's own
// routines (not those of imported files).

#include "compiler/semantic/SemanticModel.h"

#include <QString>
#include <cstdint>
#include <set>
#include <vector>

namespace ZavikBasic::Ide {

std::set<std::int32_t> RoutineSeparatorLines(const std::vector<Compiler::RoutineSymbol>& routines,
                                             const QString& fileName);

}  // namespace ZavikBasic::Ide
