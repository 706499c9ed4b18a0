#pragma once
// Which program a document is analysed in, and under which file name.

#include "compiler/syntax/SourceLineLoader.h"

#include <QString>
#include <utility>
#include <vector>

namespace ZavikBasic::Ide {

// The main document's path when one is marked and has a path, else the document's own
// path (which may be blank).
QString GetAnalysisRootFilePath(const QString& mainDocumentPath, const QString& documentPath);

// "<editor>" for an untitled document, else the document's full path.
QString GetAnalysisFileName(const QString& documentPath);

// The texts of the open documents that have a path, keyed by path; a later document with
// the same path replaces an earlier one. Untitled documents take no part.
Compiler::SourceOverrides BuildSourceOverrides(const std::vector<std::pair<QString, QString>>& openDocuments);

}  // namespace ZavikBasic::Ide
