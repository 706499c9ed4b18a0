#pragma once
// Turns a source file, or a text held in the editor, into the flat sequence of logical
// lines the parser reads: comments and blank lines dropped, continued lines joined,
// every line tokenized and every Import line replaced by the imported file's lines.

#include "SourceLine.h"
#include "common/Generator.h"

#include <QString>
#include <utility>
#include <vector>

namespace ZavikBasic::Compiler {

// Texts of open documents standing in for their files, keyed by path; later entries win.
using SourceOverrides = std::vector<std::pair<QString, QString>>;

using SourceLineSequence = Generator<SourceLine>;

class SourceLineLoader {
public:
    // The main file's text is taken at the call (a missing or unreadable file throws here);
    // everything else happens while the sequence is produced.
    static SourceLineSequence LoadFromFile(const QString& path, const SourceOverrides* overrides = nullptr);

    // The lines of an editor text. fileName null or blank names the lines "<editor>" and
    // resolves imports against the current directory. Imports are always read from disk.
    static SourceLineSequence LoadFromSource(const QString& source, const QString& fileName = QString());

    // Materialises a sequence (loading errors surface here).
    static std::vector<SourceLine> ToList(SourceLineSequence sequence);
};

}  // namespace ZavikBasic::Compiler
