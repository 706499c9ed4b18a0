/*
 * Chooses the file an editor analysis starts from and the name it uses, and turns the open
 * documents into source overrides keyed by full path.
 */
#include "EditorAnalysisRoot.h"

#include "EditorAnalysisBuilder.h"
#include "common/Paths.h"

#include <unordered_map>

namespace ZavikBasic::Ide {

QString GetAnalysisRootFilePath(const QString& mainDocumentPath, const QString& documentPath) {
    if (!mainDocumentPath.trimmed().isEmpty()) return mainDocumentPath;
    return documentPath;
}

QString GetAnalysisFileName(const QString& documentPath) {
    if (documentPath.trimmed().isEmpty()) return EditorFileName;
    return Paths::GetFullPath(documentPath);
}

Compiler::SourceOverrides BuildSourceOverrides(const std::vector<std::pair<QString, QString>>& openDocuments) {
    Compiler::SourceOverrides overrides;
    std::unordered_map<QString, std::size_t, Paths::PathHash, Paths::PathEqual> index;
    for (const auto& [path, text] : openDocuments) {
        if (path.trimmed().isEmpty()) continue;
        const QString fullPath = Paths::GetFullPath(path);
        // The index records a slot only for a new path. A path seen before points back at its
        // first entry, whose text is replaced, so the entries stay in order of first appearance.
        const auto [it, added] = index.emplace(fullPath, overrides.size());
        if (added) {
            overrides.emplace_back(fullPath, text);
        } else {
            overrides[it->second].second = text;
        }
    }
    return overrides;
}

}  // namespace ZavikBasic::Ide
