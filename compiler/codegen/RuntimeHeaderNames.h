#pragma once
// The names that the runtime header declares at file scope (macros, types and their tags,
// enumeration constants, functions, variables), read from the header's own text so that the
// list follows every change to it. A program entity never takes one of them in C.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <unordered_set>

namespace ZavikBasic::Compiler {

std::unordered_set<QString> ReadRuntimeHeaderNames(const QByteArray& headerText);

// The names of the header compiled into the toolchain.
const std::unordered_set<QString>& RuntimeHeaderNames();

}  // namespace ZavikBasic::Compiler
