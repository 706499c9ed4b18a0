#pragma once
// Writes a syntax tree, or any subtree, as an indented outline: one line per node,
// property and list item, two spaces per level. For inspection only.

#include "SyntaxTree.h"

#include <QString>
#include <functional>

namespace ZavikBasic::Compiler {

// Receives each line of the dump, without a line ending.
using SyntaxDumpWriter = std::function<void(const QString& line)>;

class SyntaxDumper {
public:
    // A missing writer or node is an argument-null error, raised before anything is
    // written. An error of the writer passes to the caller. The walk keeps its own stack,
    // so the depth of the tree is no limit.
    static void Dump(const SyntaxDumpWriter& writer, const SyntaxNode* node);
    static void Dump(const SyntaxDumpWriter& writer, const SyntaxNodePtr& node) { Dump(writer, node.get()); }
};

}  // namespace ZavikBasic::Compiler
