// Fuzz entry point over the front end: an arbitrary byte string is taken as an editor
// text and loaded (block comments, continuation, imports, tokenizing). Errors in the
// user's program are expected outcomes; only crashes, hangs and leaks are findings.

#include "common/Errors.h"
#include "common/SourceText.h"
#include "compiler/syntax/SourceLineLoader.h"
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
        } catch (const Exception&) {
        }
    }

    try {
        std::vector<SourceLine> lines = SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(text, QString()));
        (void)lines;
    } catch (const Exception&) {
    }
    return 0;
}
