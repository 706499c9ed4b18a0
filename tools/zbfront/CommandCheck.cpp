#include "Commands.h"

#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"

namespace ZavikBasic::Front {

// Loads, parses and analyses FILE; a syntax or semantic error reaches main as an exception.
int RunCheck(const QString& file) {
    Compiler::SemanticAnalyzer::Build(Compiler::Parser::Parse(LoadInput(file)));
    PrintLine(QStringLiteral("OK"));
    return 0;
}

}  // namespace ZavikBasic::Front
