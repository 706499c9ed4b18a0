#pragma once
// The `Result` variable of a Function: the analyzer and the binder both ask here whether a
// routine has one and what it is called.

#include "SemanticType.h"

#include <QString>

namespace ZavikBasic::Compiler {

// Only a Function with a result type has one; it is local to each call.
inline bool HasResultVariable(bool isFunction, eSemanticType returnType) {
    return isFunction && returnType != eSemanticType::Unknown && returnType != eSemanticType::Void;
}

inline QString ResultVariableName() { return QStringLiteral("Result"); }

}  // namespace ZavikBasic::Compiler
