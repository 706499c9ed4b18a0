#pragma once
// Declarations that C would meet too late, shared by the check and the C writer.
//
// The language makes a name declared by Dim or Const visible in its whole block, and a Goto
// may jump forward past a declaration, while C's scope begins at the declaration and a jump
// past it skips its initialisation (and the block's end would release an array that was never
// set up). A local that is used before its declaration, or whose scope a Goto enters from
// outside, is therefore declared at the start of its block; its Dim or Const then only
// (re)initialises it. An array whose size is computed at run time cannot be declared
// earlier, and C forbids jumping into its scope: the check refuses such a program at the Dim.

#include "compiler/semantic/BoundTree.h"

#include <optional>
#include <vector>

namespace ZavikBasic::Compiler {

struct DeclarationHazard {
    const BoundStatement* Statement = nullptr;  // the Dim or Const
    DeclaredSymbol Symbol;
    const BoundVariableDeclaration* Variable = nullptr;  // null for a constant
    std::optional<QString> JumpedPastBy;                 // the label of the first Goto that enters its scope
    bool UsedBefore = false;
};

// The declarations of one C function's body that must be declared at their block's start,
// in program order. In the main program, top-level Dim and Const declare globals instead.
std::vector<DeclarationHazard> FindDeclarationHazards(const BoundList<BoundStatement>& body, bool mainProgram);

}  // namespace ZavikBasic::Compiler
