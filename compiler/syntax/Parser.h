#pragma once
// The line-oriented parser: logical source lines in, syntax tree out, labels validated.
// The first fault raises a SyntaxErrorException; there is no error recovery.

#include "SourceLine.h"
#include "SourceLineLoader.h"
#include "SyntaxTree.h"

#include <vector>

namespace ZavikBasic::Compiler {

class Parser {
public:
    // How deeply blocks and expressions may nest. The editor parses on pool threads with
    // small stacks, so the parser's recursion (and the depth of every tree it returns)
    // stays bounded: a deeper block raises "syntax error: statement is too deeply nested"
    // at its header, a deeper expression "syntax error: expression is too deeply nested"
    // at the token that goes past the limit. Each block level, each nested or chained
    // operator, call, member access or index counts one level.
    static constexpr int MaxNestingDepth = 200;

    static ProgramPtr Parse(const std::vector<SourceLine>& lines);
    // Materialises the sequence first, so loading errors surface here.
    static ProgramPtr Parse(SourceLineSequence&& lines);

    // The rules for labels and Goto, run by Parse on the finished program.
    class LabelValidator {
    public:
        static void Validate(const ProgramPtr& program);
    };
};

}  // namespace ZavikBasic::Compiler
