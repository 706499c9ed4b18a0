/*
 * Provides the helpers the driver's commands share: writing a line to standard output as UTF-8,
 * loading a source from a file or from standard input, and a store that keeps shared objects alive
 * until the process ends.
 */
#include "Commands.h"

#include "common/Errors.h"
#include "common/Paths.h"
#include "common/SourceText.h"

#include <QFile>
#include <cstdio>
#include <vector>

namespace ZavikBasic::Front {

void PrintLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

void KeepUntilExit(std::shared_ptr<const void> value) {
    // Allocated once and never freed, so nothing stored here is ever destroyed, not even at exit.
    static auto* const kept = new std::vector<std::shared_ptr<const void>>;  // never destroyed, on purpose
    kept->push_back(std::move(value));
}

Compiler::SourceLineSequence LoadInput(const QString& file) {
    if (file == QLatin1String("-")) {
        QFile in;
        // Standard input is read to its end and decoded by DecodeSourceBytes, then loaded with an
        // empty file name.
        in.open(stdin, QIODevice::ReadOnly);
        return Compiler::SourceLineLoader::LoadFromSource(DecodeSourceBytes(in.readAll()), QString());
    }
    // An empty argument would otherwise name the current folder.
    if (file.isEmpty()) throw Exception(QStringLiteral("no source file given: the file argument is empty"));
    return Compiler::SourceLineLoader::LoadFromFile(Paths::GetFullPath(file));
}

}  // namespace ZavikBasic::Front
