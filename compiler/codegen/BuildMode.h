#pragma once
// How a program is built: for Debug, every statement, call and variable reaches the
// debugger's hooks; for Run they are left out, and each statement only records its position
// so that runtime errors still name their file, line and column.

namespace ZavikBasic::Compiler {

enum class BuildMode { Debug, Run };

}  // namespace ZavikBasic::Compiler
