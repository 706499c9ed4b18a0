#pragma once
// The check a bound program passes before any C is written. `zbfront check`, the build
// pipeline and the editor's analysis run it after Binder::Bind, so a program that the check
// accepts builds, and each refusal is a SemanticErrorException at the expression that
// causes it: a routine the program does not define, members and indexing that C cannot
// write, arrays too large to lay out, and every conversion or operand the C writer refuses.

#include "compiler/semantic/BoundTree.h"

namespace ZavikBasic::Compiler {

// A build refuses a call of a routine that the program does not define; the C writer alone
// (`zbfront emit`) declares such a routine and writes the program.
enum class eUndefinedRoutines { Refuse, Declare };

class ProgramCheck {
public:
    ProgramCheck() = delete;
    static void Run(const BoundPtr<BoundProgram>& program, eUndefinedRoutines undefined = eUndefinedRoutines::Refuse);
};

}  // namespace ZavikBasic::Compiler
