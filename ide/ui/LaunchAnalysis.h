#pragma once
// The analysis of the one source file named at launch, started before the main window is
// built, so that reading and analysing a long file runs while the window is made. The
// window's first analysis of that file uses it when it was made from the same input, and
// analyses afresh otherwise.

#include "ide/editor/EditorAnalysis.h"
#include "compiler/syntax/SourceLineLoader.h"

#include <QString>
#include <future>
#include <memory>
#include <optional>

namespace ZavikBasic::Ide {

class LaunchAnalysis {
public:
    // Reads and analyses PATH on a thread of its own, as the window would once it opened it
    // alone: the file its own main program, its text the only open document. A file too
    // large to edit or large enough to open as plain text is not analysed.
    static std::shared_ptr<LaunchAnalysis> Start(const QString& path);

    const QString& Path() const { return m_path; }
    // Waits for the analysis; gives it when it was made from exactly this input.
    std::optional<EditorAnalysis> TakeFor(const QString& text, const QString& filePath, const QString& rootPath,
                                          const Compiler::SourceOverrides& overrides) const;

private:
    struct Result {
        QString Text;
        Compiler::SourceOverrides Overrides;
        std::optional<EditorAnalysis> Analysis;  // none when the file could not be read or analysed
    };

    QString m_path;
    std::shared_future<Result> m_result;
};

}  // namespace ZavikBasic::Ide
