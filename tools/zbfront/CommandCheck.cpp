#include "Commands.h"

#include "compiler/codegen/ProgramCheck.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"

namespace ZavikBasic::Front {

// Loads, parses, analyses, binds and checks FILE, so that what it accepts also builds; a
// syntax or semantic error reaches main as an exception.
int RunCheck(const QString& file) {
    auto model = std::make_shared<const Compiler::SemanticModel>(
        Compiler::SemanticAnalyzer::Build(Compiler::Parser::Parse(LoadInput(file))));
    const auto program = Compiler::Binder::Bind(model);
    KeepUntilExit(model);
    KeepUntilExit(program);
    Compiler::ProgramCheck::Run(program);
    PrintLine(QStringLiteral("OK"));
    return 0;
}

}  // namespace ZavikBasic::Front
