#pragma once
// Semantic analysis of a whole program: declarations, scopes, name resolution, return paths
// and call checks. The first fault ends the analysis with a SemanticErrorException; an
// accepted program yields its SemanticModel. Each call keeps its state to itself, so calls
// may run on several threads at once.

#include "NameSet.h"
#include "SemanticErrorException.h"
#include "SemanticModel.h"
#include "compiler/syntax/SyntaxTree.h"

#include <QString>
#include <cstdint>

namespace ZavikBasic::Compiler {

class SemanticAnalyzer {
public:
    SemanticAnalyzer() = delete;

    // Throws ArgumentNullException for a null program, SemanticErrorException for the first
    // fault, and InvalidOperationException for a tree that the parser cannot produce.
    static SemanticModel Build(const ProgramPtr& program);

    // The 142 names that no declaration may take (besides the runtime constant names).
    static const NameSet& ReservedNames();

    // Raises "name '...' is reserved" for a reserved or runtime constant name.
    static void ValidateDefinitionName(const QString& name, const QString& fileName, std::int32_t lineNumber,
                                       std::int32_t columnNumber);
};

}  // namespace ZavikBasic::Compiler
