// The completion list of a document editor, opened on request at the caret from the
// document's latest analysis.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "CompletionPopup.h"
#include "DocumentWorkspace.h"
#include "ide/editor/CompletionItems.h"

namespace ZavikBasic::Ide {

EditorAnalysis MainWindow::LatestDocumentAnalysis(const DocumentTab& document) const { return document.Analysis; }

void MainWindow::ShowCompletion(CodeEditor* editor) {
    const auto document = m_documentWorkspace ? m_documentWorkspace->FindDocumentByEditor(editor) : nullptr;
    if (!document || !editor->AcceptsEdits()) return;  // nothing could be chosen
    if (document->CompletionWindow) document->CompletionWindow->Close();

    CompletionList list = BuildCompletionList(LatestDocumentAnalysis(*document), GetAnalysisFileName(*document),
                                              editor->Text(), editor->CaretOffset());
    if (list.Items.empty()) return;
    auto* popup = new CompletionPopup(editor, list.StartOffset, std::move(list.Items));
    document->CompletionWindow = popup;
    std::weak_ptr<DocumentTab> weak = document;
    popup->Closed = [weak, popup] {
        if (const auto owner = weak.lock(); owner && owner->CompletionWindow == popup)
            owner->CompletionWindow = nullptr;
    };
}

}  // namespace ZavikBasic::Ide
