#pragma once
// The lowering step between binding and writing C: one walk over the bound program that
// finds what the writer must know before it writes a line (the arrays that the runtime
// resizes, the routines called but not defined, and for each C function what its body
// declares and uses). The writer then only names and writes.

#include "CEmitter.h"
#include "CEmitterSymbolSets.h"
#include "compiler/semantic/BoundTree.h"

#include <vector>

namespace ZavikBasic::Compiler {

// One C function: a routine, or the main program's top-level code.
struct LoweredFunction {
    // The Dim, Const, For and label statements of the body at every depth, in program order.
    std::vector<const BoundStatement*> Declarations;
    // What the Dim, Const and For statements among them declare.
    DeclaredSymbolSet Declared;
    // Every variable that the body reads or writes, in the order of its first use.
    std::vector<const DeclaredSymbol*> Uses;
    // The body has a Goto, or uses a variable before a Dim or Const that declares it: only
    // then may a declaration have to move to its block's start.
    bool MayHoist = false;
    // The statements of the body at every depth, blocks aside.
    int StatementCount = 0;
};

// Arrays whose storage the runtime gives or changes: declared without a size, or the target
// of Resize or LoadImagePixels. Only a one-dimensional array can be one.
struct ResizedArrays {
    DeclaredSymbolSet Variables;
    FieldSymbolSet Fields;

    void OnDim(const BoundDimStatement& dim);
    void OnSystemFunctionCall(const BoundSystemFunctionCallExpression& call);
    bool IsResizable(const DeclaredSymbol& symbol) const {
        return symbol.ArrayRank == 1 && Variables.count(symbol) != 0;
    }
    bool IsResizable(const FieldSymbol& field) const {
        return field.ArrayRank == 1 && (Fields.count(field) != 0 || field.IsRuntimeManagedArray);
    }
};

struct LoweredProgram {
    ResizedArrays Resized;
    LanguageNameSet TypesWithResizedFields;
    LanguageNameSet DefinedRoutines;
    // Routines called but not defined, sorted by name, each as its last call wants it.
    std::vector<CEmitter::ExternalRoutinePrototype> ExternalPrototypes;
    LoweredFunction Main;
    std::vector<LoweredFunction> Routines;  // in the order of the program's routines
};

LoweredProgram LowerProgram(const BoundProgram& program);

// The array rank left after the indices that the expression applies (0 for a non-array).
int IndexableArrayRank(const BoundExpression& expression);

}  // namespace ZavikBasic::Compiler
