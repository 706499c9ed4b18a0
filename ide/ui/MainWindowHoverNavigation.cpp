// Hover navigation: while the primary modifier is held, the name under the pointer is
// resolved against the document's latest analysis and underlined; a click with the
// modifier opens its help page or jumps to its declaration, in another file if need be.
// While a debugged program is paused, the pointer shows the value of the variable under it.
#include "MainWindow.h"

#include "BackgroundPriority.h"
#include "CodeEditor.h"
#include "DocumentWorkspace.h"
#include "EditorRoutineSeparatorRenderer.h"
#include "OwnedContinuation.h"
#include "WindowKeyTable.h"
#include "common/Paths.h"
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/editor/MemberExpressionText.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolTip>

namespace ZavikBasic::Ide {

namespace {

const QString SystemFunctionHelpPrefix = QStringLiteral("help://system-functions/");

// Every bit of PrimaryModifier must be held. Extra modifiers, such as Shift, do not cancel it.
bool HoldsPrimaryModifier(Qt::KeyboardModifiers modifiers) { return (modifiers & PrimaryModifier) == PrimaryModifier; }

// This object name is how DetachEditorNavigation finds the filters it has to remove.
constexpr const char* EditorNavigationFilterName = "editorNavigationFilter";

// Hands the pointer events of a text view to the window before the view handles them.
class PointerEventFilter : public QObject {
public:
    PointerEventFilter(QObject* parent, std::function<bool(QEvent*)> handler)
        : QObject(parent), m_handler(std::move(handler)) {}
    // The handler's result decides whether the view still receives the event.
    bool eventFilter(QObject*, QEvent* event) override { return m_handler(event); }

private:
    std::function<bool(QEvent*)> m_handler;
};

// The line and the text position at or before a point of the view: the character whose
// box holds the point, not the nearest caret position.
struct PointedText {
    QTextBlock Block;
    qint32 Column = 0;  // 1-based
};

// The line comes from the visible row whose vertical band holds the point; if several match, the
// last one wins. The caret found must lie in that same line. Because cursorForPosition returns the
// nearest boundary, a point on the right half of a character gives the position after it; stepping
// back returns the character itself. For example, a point on the right half of 'b' in "ab" gives
// position 2, which steps back to 1, so Column is 2.
std::optional<PointedText> TextAtPoint(const CodeEditor& editor, QPointF position) {
    std::optional<qint32> line;
    for (const VisualRow& row : editor.VisibleRows()) {
        if (position.y() >= row.Top && position.y() < row.Top + row.Height) line = row.LineNumber;
    }
    if (!line || *line < 1 || *line > editor.LineCount()) return std::nullopt;
    const QTextBlock block = editor.document()->findBlockByNumber(*line - 1);
    QTextCursor cursor = editor.cursorForPosition(position.toPoint());
    if (cursor.block() != block) return std::nullopt;
    if (editor.cursorRect(cursor).left() > position.x() && cursor.positionInBlock() > 0)
        cursor.movePosition(QTextCursor::PreviousCharacter);
    return PointedText{block, qint32(cursor.positionInBlock()) + 1};
}

}  // namespace

void MainWindow::AttachEditorNavigation(CodeEditor* editor) {
    // The filter is a child of the editor, so it is deleted along with the editor.
    auto* filter = new PointerEventFilter(
        editor, [this, editor](QEvent* event) { return EditorTextView_PointerEvent(editor, event); });
    filter->setObjectName(QString::fromLatin1(EditorNavigationFilterName));
    editor->viewport()->installEventFilter(filter);
}

void MainWindow::DetachEditorNavigation() {
    // Filters are found by name among this window's descendants, so only editors placed inside the
    // window are detached.
    for (QObject* filter : findChildren<QObject*>(QString::fromLatin1(EditorNavigationFilterName))) delete filter;
}

// Only a modifier-click that has a target is consumed. Every other event reaches the text view as
// usual.
bool MainWindow::EditorTextView_PointerEvent(CodeEditor* editor, QEvent* event) {
    const auto document = m_documentWorkspace ? m_documentWorkspace->FindDocumentByEditor(editor) : nullptr;
    if (!document) return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        UpdateEditorNavigationHover(document, mouse->modifiers(), mouse->position());
        // Hover navigation is updated on every move, but value tooltips appear only while a debug
        // session is paused.
        if (!IsDebugSessionPaused()) return false;
        if (const auto path = TryGetHoveredExpressionPath(*document, mouse->position())) {
            if (const auto display = TryGetPausedVariableDisplay(*path))
                QToolTip::showText(mouse->globalPosition().toPoint(), *display, editor->viewport());
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !HoldsPrimaryModifier(mouse->modifiers())) return false;
        UpdateEditorNavigationHover(document, mouse->modifiers(), mouse->position());
        // The target is resolved again at the click position. If there is none, the click falls
        // through as an ordinary caret move.
        if (!document->NavigationTarget) return false;
        const EditorNavigationTarget target = *document->NavigationTarget;
        if (target.Kind == EditorNavigationTargetKind::Help) {
            // A help target with a blank slug still consumes the click but opens nothing.
            if (!target.HelpSlug.trimmed().isEmpty()) {
                RunUiGuardedAsync([this, slug = target.HelpSlug] {
                    OpenHelpPage(SystemFunctionHelpPrefix + slug);
                    SetStatus(QStringLiteral("Opened symbol help."));
                });
            }
        } else {
            RunUiGuardedAsync(std::function<QFuture<void>()>(
                [this, document, target] { return NavigateToEditorDeclarationAsync(document, target); }));
        }
        return true;  // the click is the jump, not a caret move
    }
    // Leaving the view forgets the pointer position and turns hover off, so a later scroll refresh
    // does nothing.
    case QEvent::Leave: ClearEditorNavigationHover(document, true, true); return false;
    case QEvent::Wheel:
        // After the scroll has been laid out, the same pointer position shows other text.
        PostAtBackgroundPriority(this, [this, view = QPointer<CodeEditor>(editor)] {
            if (view) RefreshEditorNavigationAfterScroll(view);
        });
        return false;
    default: return false;
    }
}

// The block number is 0-based and analysis lines are 1-based. StartOffset is a document offset;
// for example, a block at position 120 with SourceColumnNumber 5 gives 124.
std::optional<MainWindow::NavigationHit> MainWindow::TryResolveEditorNavigationTarget(const DocumentTab& document,
                                                                                      QPointF position) const {
    if (!document.Editor) return std::nullopt;
    const auto pointed = TextAtPoint(*document.Editor, position);
    if (!pointed) return std::nullopt;
    const auto target =
        EditorNavigationResolver::TryResolve(document.Analysis, GetAnalysisFileName(document),
                                             pointed->Block.blockNumber() + 1, pointed->Column, pointed->Block.text());
    if (!target) return std::nullopt;
    return NavigationHit{*target, qint32(pointed->Block.position()) + target->SourceColumnNumber - 1};
}

void MainWindow::UpdateEditorNavigationHover(const std::shared_ptr<DocumentTab>& document,
                                             Qt::KeyboardModifiers modifiers, QPointF position) {
    // The position is stored even without the modifier, so a later modifier press can resolve the
    // name without the pointer moving.
    document->HoverPointerPosition = position;
    document->IsNavigationHoverActive = HoldsPrimaryModifier(modifiers);
    const auto hit =
        document->IsNavigationHoverActive ? TryResolveEditorNavigationTarget(*document, position) : std::nullopt;
    if (!hit) {
        ClearEditorNavigationHover(document, false, false);
        return;
    }
    document->NavigationTarget = hit->Target;
    if (document->Services.NavigationLinkRenderer)
        document->Services.NavigationLinkRenderer->SetTarget(hit->StartOffset, hit->Target.SourceLength);
    if (document->Editor) document->Editor->viewport()->setCursor(Qt::PointingHandCursor);
}

void MainWindow::ClearEditorNavigationHover(const std::shared_ptr<DocumentTab>& document, bool forgetPointerPosition,
                                            bool switchHoverOff) {
    document->NavigationTarget.reset();
    if (forgetPointerPosition) document->HoverPointerPosition.reset();
    if (switchHoverOff) document->IsNavigationHoverActive = false;
    // The flags are cleared even for a document without an editor; only the underline and cursor
    // need one.
    if (!document->Editor) return;
    if (document->Services.NavigationLinkRenderer) document->Services.NavigationLinkRenderer->Clear();
    document->Editor->viewport()->setCursor(Qt::IBeamCursor);  // the text view's own cursor
}

// When active is true, the name is resolved again at the stored pointer position as if the
// modifier were held; otherwise the hover is switched off but the position is kept.
void MainWindow::RefreshEditorNavigationHover(CodeEditor* editor, bool active) {
    const auto document = m_documentWorkspace->FindDocumentByEditor(editor);
    if (!document) return;
    document->IsNavigationHoverActive = active;
    if (active && document->HoverPointerPosition)
        UpdateEditorNavigationHover(document, PrimaryModifier, *document->HoverPointerPosition);
    else
        ClearEditorNavigationHover(document, false, true);
}

void MainWindow::RefreshEditorNavigationAfterScroll(CodeEditor* editor) {
    const auto document = m_documentWorkspace->FindDocumentByEditor(editor);
    if (!document || !document->IsNavigationHoverActive || !document->HoverPointerPosition) return;
    UpdateEditorNavigationHover(document, PrimaryModifier, *document->HoverPointerPosition);
}

QFuture<void> MainWindow::NavigateToEditorDeclarationAsync(const std::shared_ptr<DocumentTab>& document,
                                                           const EditorNavigationTarget& target) {
    // A blank file name or a line below 1 does nothing.
    if (target.FileName.trimmed().isEmpty() || target.LineNumber < 1) return QtFuture::makeReadyFuture();
    // A target in this file, named either by EditorFileName or by a path equal to the analysis
    // file, completes at once; any other target opens its document first.
    const bool here =
        target.FileName == EditorFileName || Paths::Equal(target.FileName, GetAnalysisFileName(*document));
    QFuture<std::shared_ptr<DocumentTab>> destination =
        here ? QtFuture::makeReadyFuture(document) : OpenDocumentByPathAsync(target.FileName);
    return destination.then(UiThread(),
                            WhileAlive(this, [this, document, target](const std::shared_ptr<DocumentTab>& found) {
                                if (!found || !found->Editor) return;  // the opening reported its failure
                                // The hover is cleared on the originating document, which may be a
                                // different tab from the destination.
                                ClearEditorNavigationHover(document, true, true);
                                m_editorTabControl->setCurrentWidget(found->Tab);
                                RefreshNavigationLists();
                                RefreshDocumentState();
                                GoToEditorLocation(found->Editor, target.LineNumber, target.ColumnNumber);
                                SetStatus(QStringLiteral("Jumped to declaration."));
                            }));
}

// The index is clamped into the line, so a column past the end uses the last character; for
// example, Column 10 in "abc" gives index 2. The identifier found there is widened through member
// access on both sides until neither side can be widened further, and the result is normalized.
std::optional<QString> MainWindow::TryGetHoveredExpressionPath(const DocumentTab& document, QPointF position) const {
    if (!document.Editor) return std::nullopt;
    const auto pointed = TextAtPoint(*document.Editor, position);
    if (!pointed) return std::nullopt;
    const QString text = pointed->Block.text();
    if (text.isEmpty()) return std::nullopt;
    const auto bounds =
        TryGetIdentifierBoundsAtOrBefore(text, std::clamp<qsizetype>(pointed->Column - 1, 0, text.size() - 1));
    if (!bounds) return std::nullopt;
    qsizetype start = bounds->Start;
    qsizetype end = bounds->End;
    while (const auto left = TryExpandMemberExpressionLeft(text, start)) start = *left;
    while (const auto right = TryExpandMemberExpressionRight(text, end)) end = *right;
    const QString path = NormalizeMemberExpressionPath(QStringView(text).mid(start, end - start));
    if (path.trimmed().isEmpty()) return std::nullopt;
    return path;
}

// Returns an empty string when the current tab is not a help tab.
QString MainWindow::CurrentHelpPageUri() const {
    const auto help = FindHelpTabByTab(m_editorTabControl->currentWidget());
    return help ? help->Uri : QString();
}

}  // namespace ZavikBasic::Ide
