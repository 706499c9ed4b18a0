// The parameter hint of the status bar: the signatures of the call around the caret, the
// current parameter in bold. Requests per document replace each other; a request is worked
// out only while it is still the latest of its document and the caret has not moved.
#include "MainWindow.h"

#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "ide/editor/ParameterHints.h"

#include <QLabel>
#include <QTimer>

namespace ZavikBasic::Ide {

namespace {

constexpr int ParameterHintDelayMilliseconds = 60;

QString ParameterHintHtml(const std::vector<ParameterHintSignature>& signatures, qint32 currentIndex) {
    QString html;
    for (const ParameterHintRun& run : FormatParameterHint(signatures, currentIndex)) {
        // Blanks kept as written: the separator between overloads is three of them.
        QString text = run.Text.toHtmlEscaped();
        text.replace(u' ', QStringLiteral("&nbsp;"));
        html += run.Bold ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
    }
    return html;
}

}  // namespace

void MainWindow::QueueParameterHintUpdate(CodeEditor* editor, bool atOnce) {
    const auto document = m_documentWorkspace ? m_documentWorkspace->FindDocumentByEditor(editor) : nullptr;
    if (!document) return;
    // A hint reads the whole text before the caret: a large document (plain text) has none.
    if (editor->IsLargeDocument()) return;
    const qint32 generation = ++document->ParameterHintGeneration;
    const qint32 caret = editor->CaretOffset();
    std::weak_ptr<DocumentTab> weak = document;
    QTimer::singleShot(atOnce ? 0 : ParameterHintDelayMilliseconds, this, [this, weak, generation, caret] {
        // Dropped when a newer request replaced this one while it waited, or the caret moved
        // on (and asked for its own). The text is read only now, once per hint shown: a light
        // scan of the text before the caret.
        const auto target = weak.lock();
        if (!target || target->ParameterHintGeneration != generation || !target->Editor ||
            target->Editor->CaretOffset() != caret)
            return;
        std::optional<ParameterHint> hint;
        try {
            hint = TryComputeParameterHint(target->Editor->Text(), caret, LatestDocumentAnalysis(*target));
        } catch (...) {
            return;  // ends without a message
        }
        if (target != GetCurrentDocument()) return;
        if (hint)
            SetParameterHint(hint->Signatures, hint->ParameterIndex);
        else
            CloseParameterHint(target->Editor);
    });
}

void MainWindow::SetParameterHint(const std::vector<ParameterHintSignature>& signatures, qint32 currentIndex) {
    if (!m_parameterHintTextBlock) return;
    m_parameterHintTextBlock->setTextFormat(Qt::RichText);
    m_parameterHintTextBlock->setText(ParameterHintHtml(signatures, currentIndex));
}

void MainWindow::SetParameterHint(const QString& text) {
    if (!m_parameterHintTextBlock) return;
    m_parameterHintTextBlock->setTextFormat(Qt::PlainText);
    m_parameterHintTextBlock->setText(text);
}

void MainWindow::CloseParameterHint(CodeEditor* editor) {
    const auto current = GetCurrentDocument();
    if (current && current->Editor == editor) SetParameterHint(QString());
}

}  // namespace ZavikBasic::Ide
