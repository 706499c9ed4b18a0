/*
 * Reads and analyses the launch file on a background thread and keeps the outcome in a shared
 * future, which TakeFor waits on.
 */
#include "LaunchAnalysis.h"

#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/editor/EditorAnalysisRoot.h"
#include "ide/editor/LargeDocument.h"
#include "ide/shell/DocumentSizeLimit.h"
#include "ide/shell/DocumentTextFile.h"

namespace ZavikBasic::Ide {

std::shared_ptr<LaunchAnalysis> LaunchAnalysis::Start(const QString& path) {
    auto launch = std::make_shared<LaunchAnalysis>();
    launch->m_path = path;
    // A thread of its own: the window's pool threads may wait for it.
    launch->m_result = std::async(std::launch::async, [path] {
                           Result result;
                           try {
                               CheckFileSizeForEditing(path);
                               result.Text = ReadDocumentFile(path).Text;
                               // Opened as plain text, which the window never analyses.
                               if (IsLargeDocument(result.Text)) return Result{};
                               result.Overrides = BuildSourceOverrides({{path, result.Text}});
                               result.Analysis =
                                   EditorAnalysisBuilder::Analyze(result.Text, path, path, &result.Overrides);
                           } catch (...) {
                               result.Analysis.reset();  // the window reports and analyses as usual
                           }
                           return result;
                       }).share();
    return launch;
}

std::optional<EditorAnalysis> LaunchAnalysis::TakeFor(const QString& text, const QString& filePath,
                                                      const QString& rootPath,
                                                      const Compiler::SourceOverrides& overrides) const {
    // Blocks until the background work has finished, then returns a copy of the stored analysis on
    // each call that matches.
    const Result& result = m_result.get();
    // The file must have been analysed as its own root, from the same text and overrides. Any
    // difference means the caller analyses afresh.
    if (!result.Analysis || filePath != m_path || rootPath != m_path || text != result.Text ||
        overrides != result.Overrides)
        return std::nullopt;
    return result.Analysis;
}

}  // namespace ZavikBasic::Ide
