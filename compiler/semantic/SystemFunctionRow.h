#pragma once
// One row of the system-function list (compiler/syntax/SystemFunctionList.def) read into values:
// the result and the overloads with the defaults of the longest one. The catalogue is built
// from these rows, so the list is the one place that describes a system function.

#include "SystemFunctionFacts.h"

#include <QString>
#include <optional>
#include <vector>

namespace ZavikBasic::Compiler {

struct SystemFunctionRow {
    eSemanticType ResultType = eSemanticType::Void;
    std::optional<QString> ResultUserDefinedTypeName;
    std::vector<std::vector<SystemFunctionParameter>> Overloads;  // in ascending parameter count
    std::vector<std::optional<LiteralValue>> Defaults;            // one per parameter of the longest overload
};

// Throws InvalidOperationException naming the function when the text is not of the list's form,
// the overloads' parameter counts do not ascend, a default stands in a shorter overload, or a
// shorter overload has a parameter that the longest lacks (same name, type and rank, same order).
SystemFunctionRow ParseSystemFunctionRow(const QString& functionName, const QString& result,
                                         const QString& parameterLists);

}  // namespace ZavikBasic::Compiler
