#pragma once
// Turns an accepted program's semantic model into the bound tree that C generation reads.
// It reports no errors of the user's program (the analyzer has rejected those); every
// error it raises is an inconsistency between the model and the tree.

#include "BoundTree.h"

namespace ZavikBasic::Compiler {

class Binder {
public:
    Binder() = delete;
    static BoundPtr<BoundProgram> Bind(const ModelPtr& semanticModel);
};

}  // namespace ZavikBasic::Compiler
