#pragma once
// One open document: its tab page, editor, names, texts, breakpoints and the transient
// editor state the other services keep for it.

#include "EditorServices.h"
#include "ide/editor/AnalysisScheduling.h"
#include "ide/editor/EditorAnalysis.h"
#include "ide/editor/EditorNavigationResolver.h"
#include "ide/shell/DocumentTextFile.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <set>

namespace ZavikBasic::Ide {

class CodeEditor;
class CompletionPopup;

struct DocumentTab {
    QWidget* Tab = nullptr;  // the page in the tab control; the document's key
    CodeEditor* Editor = nullptr;
    EditorServices Services;  // live as long as the tab
    QString DisplayName;
    QString FilePath;                  // empty for a document that was never saved
    QString Text;                      // the editor text at the last text change
    std::optional<QString> SavedText;  // the text at the last open or save
    EditorAnalysis Analysis;           // the latest; empty at creation
    std::set<qint32> Breakpoints;
    DocumentAnalysisRequests AnalysisRequests;  // the generation and the pending debounced request
    qint32 ParameterHintGeneration = 0;
    qint32 LineCount = 1;
    bool IsDirty = false;
    bool PlainEnterPressed = false;
    bool IsNavigationHoverActive = false;
    std::optional<qint32> ActiveExecutionLine;
    std::optional<QPointF> HoverPointerPosition;
    std::optional<EditorNavigationTarget> NavigationTarget;  // under the pointer while the hover is on
    QPointer<CompletionPopup> CompletionWindow;              // the open completion list, if any
    // The text at the last open or save with each line's ending in the file; the editor
    // itself holds LF.
    TextWithLineEndings FileText;
    // The file as it was read or last written; a save compares it with the disk first.
    std::optional<DiskFileStamp> DiskStamp;
    // Bytes of the file that were not valid UTF-8; its first save asks before replacing them.
    qsizetype ReplacedBytes = 0;
};

}  // namespace ZavikBasic::Ide
