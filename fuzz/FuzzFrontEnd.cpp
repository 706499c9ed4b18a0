// Fuzz entry point over the front end: an arbitrary byte string is taken as an editor
// text, loaded (block comments, continuation, imports, tokenizing), parsed, analysed, bound
// and written as C. Errors in the user's program are expected outcomes; only crashes,
// hangs, leaks and internal errors of the phases are findings.

#include "common/Errors.h"
#include "common/SourceText.h"
#include "compiler/codegen/CEmitter.h"
#include "compiler/codegen/ProgramCheck.h"
#include "compiler/codegen/TextWriter.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"
#include "compiler/syntax/SyntaxDumper.h"
#include "compiler/syntax/SyntaxErrorException.h"
#include "compiler/syntax/Tokenizer.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = DecodeSourceBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    // Editor aids tokenize single lines on their own.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        try {
            for (const Token& token : Tokenizer::Tokenize(line, QStringLiteral("<editor>"), 1)) (void)token;
        } catch (const Exception&) {}
    }

    ProgramPtr program, again;
    try {
        program = Parser::Parse(SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(text, QString())));
        again = Parser::Parse(SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(text, QString())));
    } catch (const SyntaxErrorException&) {
        return 0;
    } catch (const DecimalLiteralOverflowException&) {
        return 0;
    } catch (const IOException&) {  // an import that names something unreadable
        return 0;
    }

    // The syntax dump takes every tree. Each While level prints its statements twice, so
    // the writer stops long dumps.
    struct DumpLimit {};
    std::size_t dumped = 0;
    try {
        SyntaxDumper::Dump(
            [&](const QString& line) {
                if (line.isEmpty()) __builtin_trap();
                if (++dumped > 20000) throw DumpLimit();
            },
            program);
    } catch (const DumpLimit&) {}

    // Two parses of one text: equal statements (those without lists) hash alike.
    const auto& first = *program->Statements();
    const auto& second = *again->Statements();
    if (first.size() != second.size()) __builtin_trap();
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (SyntaxEquals(first[i].get(), second[i].get()) && SyntaxHash(first[i].get()) != SyntaxHash(second[i].get()))
            __builtin_trap();
    }

    // Every tree the parser makes is one the analyzer handles: only semantic errors may leave it.
    std::shared_ptr<const SemanticModel> model;
    try {
        model = std::make_shared<const SemanticModel>(SemanticAnalyzer::Build(program));
    } catch (const SemanticErrorException&) {
        return 0;
    }

    // Every accepted program binds, the check accepts it or refuses it with a semantic error,
    // and the emitter writes whatever the check accepts.
    const auto bound = Binder::Bind(model);
    try {
        ProgramCheck::Run(bound);
    } catch (const SemanticErrorException&) {
        return 0;
    }
    StringWriter c;
    CEmitter::Emit(&c, bound, QStringLiteral("/fuzz/main.zb"));
    return 0;
}
