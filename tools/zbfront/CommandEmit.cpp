/*
 * Runs FILE through every phase up to C emission and writes the emitted C program to standard
 * output as UTF-8. The model and the bound program are kept until the process exits, and
 * ProgramCheck runs with eUndefinedRoutines::Declare before emitting.
 */
#include "Commands.h"

#include "common/Paths.h"
#include "compiler/codegen/CEmitter.h"
#include "compiler/codegen/ProgramCheck.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"

#include <cstdio>

namespace ZavikBasic::Front {

// Loads, parses, analyses, binds, checks and emits FILE; prints the C program.
int RunEmit(const QString& file) {
    auto model = std::make_shared<const Compiler::SemanticModel>(
        Compiler::SemanticAnalyzer::Build(Compiler::Parser::Parse(LoadInput(file))));
    const auto program = Compiler::Binder::Bind(model);
    KeepUntilExit(model);
    KeepUntilExit(program);
    Compiler::ProgramCheck::Run(program, Compiler::eUndefinedRoutines::Declare);
    Compiler::StringWriter writer;
    // Text read from standard input has no path, so the emitter is given the label "<editor>". A
    // real file is given its full path.
    const QString sourceFile = file == QLatin1String("-") ? QStringLiteral("<editor>") : Paths::GetFullPath(file);
    Compiler::CEmitter::Emit(&writer, program, sourceFile);
    const QByteArray bytes = writer.ToString().toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return 0;
}

}  // namespace ZavikBasic::Front
