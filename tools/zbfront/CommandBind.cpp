/*
 * Runs FILE through parsing, analysis and binding and prints OK. The program returned by Bind is
 * discarded, and errors arrive as exceptions.
 */
#include "Commands.h"

#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"

namespace ZavikBasic::Front {

// Loads, parses, analyses and binds FILE.
int RunBind(const QString& file) {
    auto model = std::make_shared<const Compiler::SemanticModel>(
        Compiler::SemanticAnalyzer::Build(Compiler::Parser::Parse(LoadInput(file))));
    Compiler::Binder::Bind(model);
    PrintLine(QStringLiteral("OK"));
    return 0;
}

}  // namespace ZavikBasic::Front
