#pragma once
// Turns the text of one open document into its EditorAnalysis: loads the program the
// document belongs to (or the document alone), parses, analyses and checks it as a build
// would, reports the first error only in the document that holds it (or the root), and adds
// the editor's own checks: calls of unknown routines and runtime-helper calls with wrong
// arguments.
// Stateless and pure: any number of analyses may run at once on worker threads.

#include "EditorAnalysis.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ZavikBasic::Ide {

// The file name that stands for a document never saved.
inline const QString EditorFileName = QStringLiteral("<editor>");

class EditorAnalysisBuilder {
public:
    EditorAnalysisBuilder() = delete;

    // text: the document's current text; fileName: its path, blank when untitled;
    // mainFileName: the analysis root, or blank; sourceOverrides: open documents' texts
    // standing in for their files (null for none). Only errors of the user's program become
    // results; any other error (an unreadable main file) reaches the caller.
    static EditorAnalysis Analyze(const QString& text, const QString& fileName, const QString& mainFileName,
                                  const Compiler::SourceOverrides* sourceOverrides);

    // How far a diagnostic at (line, column) for a name of nameLength reaches: over the
    // name and its parenthesised argument list when both stand on the line.
    static std::int32_t GetInvocationSpanLength(const QStringList& lines, std::int32_t lineNumber,
                                                std::int32_t columnNumber, std::int32_t nameLength);
};

}  // namespace ZavikBasic::Ide
