#include "EditorAnalysisBuilder.h"

#include "EditorAnalysisDiagnostics.h"
#include "EditorText.h"
#include "common/Paths.h"
#include "compiler/codegen/ProgramCheck.h"
#include "compiler/semantic/Binder.h"
#include "compiler/semantic/SemanticAnalyzer.h"
#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SyntaxErrorException.h"

#include <QFileInfo>
#include <algorithm>
#include <unordered_map>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// Without copying: the text may be a whole document.
bool IsBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The open documents' texts keyed by full path (a later entry replaces an earlier one),
// with the document's own text under its own path.
SourceOverrides CreateSourceOverrides(const SourceOverrides* sourceOverrides, const QString& filePath,
                                      const QString& text) {
    SourceOverrides overrides;
    std::unordered_map<QString, std::size_t, Paths::PathHash, Paths::PathEqual> index;
    auto put = [&](const QString& path, const QString& value) {
        const auto [it, added] = index.emplace(path, overrides.size());
        if (added) {
            overrides.emplace_back(path, value);
        } else {
            overrides[it->second].second = value;
        }
    };
    if (sourceOverrides) {
        for (const auto& [path, value] : *sourceOverrides) {
            if (IsBlank(path)) continue;
            put(Paths::GetFullPath(path), value.isNull() ? QString(QLatin1String("")) : value);
        }
    }
    if (filePath != EditorFileName) put(filePath, text);
    return overrides;
}

bool HasOverride(const SourceOverrides& overrides, const QString& path) {
    for (const auto& entry : overrides) {
        if (Paths::Equal(entry.first, path)) return true;
    }
    return false;
}

std::vector<SourceLine> LoadAnalysisLines(const QString& text, const QString& filePath, const QString& mainPath,
                                          const SourceOverrides& overrides) {
    const bool standalone = mainPath.isEmpty() || filePath == EditorFileName ||
                            (!HasOverride(overrides, mainPath) && !QFileInfo(mainPath).isFile());
    if (standalone) {
        // Imports of a document analysed on its own are read from disk.
        return SourceLineLoader::ToList(
            SourceLineLoader::LoadFromSource(text, filePath == EditorFileName ? QString() : filePath));
    }
    return SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(mainPath, &overrides));
}

// The main program does not include this document when none of its top-level statements
// comes from the document's file.
bool ShouldFallbackToStandaloneAnalysis(const ProgramSyntax& program, const QString& filePath,
                                        const QString& mainPath) {
    if (mainPath.isEmpty() || Paths::Equal(mainPath, filePath)) return false;
    for (const StatementPtr& statement : *program.Statements()) {
        if (Paths::Equal(statement->FileName(), filePath)) return false;
    }
    return true;
}

// An error is shown in the document that holds it, and in the analysis root, which shows
// the errors of everything it imports.
bool ShouldReportFailure(const QString& errorFileName, const QString& filePath, const QString& mainPath) {
    return Paths::Equal(errorFileName, filePath) || (!mainPath.isEmpty() && Paths::Equal(mainPath, filePath));
}

// The check that the build runs on the bound program, so that the editor underlines what a
// build would refuse. A refusal at a call that the editor reports as an unknown routine is
// left to that diagnostic: the editor keeps its own behaviour for those, with its model.
void RunProgramCheck(const std::shared_ptr<const SemanticModel>& model,
                     const std::vector<SourcePosition>& unknownRoutineCalls) {
    try {
        ProgramCheck::Run(Binder::Bind(model));
    } catch (const SemanticErrorException& error) {
        const SourcePosition at{error.FileName(), error.LineNumber(), error.ColumnNumber()};
        if (std::find(unknownRoutineCalls.begin(), unknownRoutineCalls.end(), at) == unknownRoutineCalls.end()) throw;
    }
}

EditorAnalysis CreateFailedAnalysis(const SourceErrorException& error, const QString& filePath,
                                    const QString& mainPath) {
    EditorAnalysis analysis;
    if (ShouldReportFailure(error.FileName(), filePath, mainPath)) {
        analysis.Diagnostics = std::make_shared<const std::vector<EditorDiagnostic>>(std::vector<EditorDiagnostic>{
            EditorDiagnostic{error.Message(), error.LineNumber(), error.ColumnNumber(), 0, error.FileName()}});
    }
    return analysis;
}

}  // namespace

EditorAnalysis EditorAnalysisBuilder::Analyze(const QString& text, const QString& fileName, const QString& mainFileName,
                                              const SourceOverrides* sourceOverrides) {
    if (IsBlank(text)) return EditorAnalysis::Empty();
    const QString filePath = IsBlank(fileName) ? EditorFileName : Paths::GetFullPath(fileName);
    const QString mainPath = IsBlank(mainFileName) ? QString() : Paths::GetFullPath(mainFileName);
    const SourceOverrides overrides = CreateSourceOverrides(sourceOverrides, filePath, text);
    try {
        const std::vector<SourceLine> lines = LoadAnalysisLines(text, filePath, mainPath, overrides);
        if (lines.empty()) return EditorAnalysis::Empty();
        ProgramPtr program = Parser::Parse(lines);
        if (ShouldFallbackToStandaloneAnalysis(*program, filePath, mainPath)) {
            return Analyze(text, fileName, QString(), nullptr);
        }
        auto model = std::make_shared<const SemanticModel>(SemanticAnalyzer::Build(program));
        EditorDiagnosticsResult editor = CollectEditorDiagnostics(*model, filePath, text);
        RunProgramCheck(model, editor.UnknownRoutineCalls);
        std::vector<EditorDiagnostic>& diagnostics = editor.Diagnostics;
        EditorAnalysis analysis;
        analysis.SemanticModel = std::move(model);
        if (!diagnostics.empty()) {
            analysis.Diagnostics = std::make_shared<const std::vector<EditorDiagnostic>>(std::move(diagnostics));
        }
        return analysis;
    } catch (const SourceErrorException& error) {
        // Syntax and semantic errors, the build check's refusals and overflowing literals.
        return CreateFailedAnalysis(error, filePath, mainPath);
    }
}

std::int32_t EditorAnalysisBuilder::GetInvocationSpanLength(const QStringList& lines, std::int32_t lineNumber,
                                                            std::int32_t columnNumber, std::int32_t nameLength) {
    if (lineNumber < 1 || lineNumber > lines.size()) return nameLength;
    const QString& line = lines[lineNumber - 1];
    if (line.isEmpty()) return nameLength;
    const qsizetype start = std::clamp<qsizetype>(columnNumber - 1, 0, line.size() - 1);
    qsizetype i = std::min(start + nameLength, line.size());
    while (i < line.size() && line[i].isSpace()) ++i;
    if (i >= line.size() || line[i] != u'(') return nameLength;
    int depth = 0;
    for (; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            i = FindStringLiteralEnd(line, i);
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 1) return std::int32_t(i - start + 1);
            --depth;
        }
    }
    return nameLength;
}

}  // namespace ZavikBasic::Ide
