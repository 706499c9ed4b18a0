#include "Commands.h"

#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SyntaxDumper.h"

namespace ZavikBasic::Front {

// Loads and parses FILE and prints the syntax dump; a syntax error reaches main as an exception.
int RunDump(const QString& file) {
    const Compiler::ProgramPtr program = Compiler::Parser::Parse(LoadInput(file));
    Compiler::SyntaxDumper::Dump([](const QString& line) { PrintLine(line); }, program);
    return 0;
}

}  // namespace ZavikBasic::Front
