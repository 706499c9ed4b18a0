// Document editors as code editors: their services, theme colours, font and line-number
// margin, re-applied to every open editor when the theme or the preferences change; the
// breakpoint toggle of the indicator bar.
#include "MainWindow.h"
#include "ide/shell/ConfiguredSettings.h"

#include "CodeEditor.h"
#include "CompletionPopup.h"
#include "DocumentWorkspace.h"
#include "EditorDebugLineRenderer.h"
#include "EditorDiagnosticRenderer.h"
#include "EditorIndicatorBar.h"
#include "EditorRoutineSeparatorRenderer.h"
#include "EditorScopeGuideRenderer.h"
#include "ZavikBasicSyntaxColorizer.h"
#include "ide/editor/EditorBreakpointPolicy.h"
#include "ide/shell/ApplicationStyles.h"

#include <QFontInfo>
#include <QPalette>

namespace ZavikBasic::Ide {

namespace {

// The application's style sheet gives code editors a font; the editor's own style sheet
// outranks it, so the preference wins. The family falls back to an installed monospaced one.
void ApplyEditorFont(CodeEditor* editor, const QString& family, double size) {
    const QString resolved = ResolveFontFamily({family}, QFont::TypeWriter);
    // Sizes round to whole pixels, at least 1: 12.6 becomes 13 and 0.4 becomes 1.
    const int pixels = std::max(1, qRound(size));
    QFont font(resolved);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixels);
    editor->setFont(font);
    // The style sheet carries the same resolved family and pixel size as the font set just before.
    editor->setStyleSheet(QStringLiteral("font-family: \"%1\"; font-size: %2px;").arg(resolved).arg(pixels));
}

}  // namespace

// The returned services go back to the workspace through the host's ConfigureEditor. The editor is
// set up fully, and the theme is applied last.
EditorServices MainWindow::ConfigureEditor(CodeEditor* editor) {
    ApplyEditorFont(editor, GetConfiguredEditorFontFamily(), GetConfiguredEditorFontSize());
    editor->document()->setDocumentMargin(4);
    editor->SetShowLineNumbers(GetConfiguredShowLineNumbers());
    // The status bar follows only the current document's caret, while a parameter hint update is
    // queued for whichever editor moved.
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this, editor] {
        const auto current = GetCurrentDocument();
        if (current && current->Editor == editor) UpdateCaretPositionStatus();
        QueueParameterHintUpdate(editor, false);
    });
    ConfigureEditorKeys(editor);

    // A large document is plain text: no colours, guides or separators (each a pass over
    // every line per change); it gets no analysis either (QueueDocumentAnalysis).
    const bool plain = editor->IsLargeDocument();
    EditorServices services;
    // A colorizer is made even for a large document and then detached from the text. It colours
    // nothing there, yet still answers RefreshTheme.
    services.SyntaxColorizer = new ZavikBasicSyntaxColorizer(editor);
    if (plain) services.SyntaxColorizer->setDocument(nullptr);
    auto diagnostics = std::make_unique<EditorDiagnosticRenderer>(editor);
    auto debugLines = std::make_unique<EditorDebugLineRenderer>(editor);
    // The preference is asked through the lambda, so turning it on later still leaves a large
    // document without guides.
    auto scopeGuides = std::make_unique<EditorScopeGuideRenderer>(
        editor, [plain] { return !plain && GetConfiguredShowScopeGuides(); });
    auto separators = std::make_unique<EditorRoutineSeparatorRenderer>(
        editor, [plain] { return !plain && GetConfiguredShowRoutineSeparators(); });
    auto navigation = std::make_unique<EditorNavigationLinkRenderer>(editor);
    // The indicator bar is a sibling widget under the editor's parent, not a child of the editor.
    services.IndicatorBar = new EditorIndicatorBar(editor, editor->parentWidget());
    services.IndicatorBar->BreakpointToggled = [this, editor](qint32 line) {
        EditorIndicatorBar_BreakpointToggled(editor, line);
    };
    // The raw pointers are taken before the moves below empty the unique pointers. From then on,
    // the editor owns the renderers these pointers reach.
    services.DiagnosticRenderer = diagnostics.get();
    services.DebugLineRenderer = debugLines.get();
    services.ScopeGuideRenderer = scopeGuides.get();
    services.RoutineSeparatorRenderer = separators.get();
    services.NavigationLinkRenderer = navigation.get();
    // Under the text in this order: guides and separators, then tints, squiggles, underline.
    editor->AddBackgroundRenderer(std::move(scopeGuides));
    editor->AddBackgroundRenderer(std::move(separators));
    editor->AddBackgroundRenderer(std::move(debugLines));
    editor->AddBackgroundRenderer(std::move(diagnostics));
    editor->AddBackgroundRenderer(std::move(navigation));
    // Each edit reaches Editor_TextEdited, which moves the paused line and the breakpoints.
    editor->AddTextEditedHandler([this, editor](const EditorTextChange& change) { Editor_TextEdited(editor, change); });
    AttachEditorNavigation(editor);

    ApplyEditorTheme(editor);
    ApplyEditorLineNumberTheme(editor);
    return services;
}

void MainWindow::Editor_TextEdited(CodeEditor* editor, const EditorTextChange& change) {
    const auto document = m_documentWorkspace ? m_documentWorkspace->FindDocumentByEditor(editor) : nullptr;
    if (!document) return;
    // The paused line and the breakpoints move with their lines; breakpoints leave lines
    // that lost their code.
    if (document->ActiveExecutionLine && change.Lines.Delta() != 0)
        document->ActiveExecutionLine = ShiftExecutionLine(*document->ActiveExecutionLine, change.Lines);
    // Without breakpoints there is nothing more to move or check.
    if (document->Breakpoints.empty()) return;
    std::set<qint32> breakpoints = ShiftBreakpoints(document->Breakpoints, change.Lines);
    EditorBreakpointPolicy::RemoveInvalidBreakpoints(breakpoints, editor->Text());
    // An edit that leaves the set unchanged stores, redraws and pushes nothing.
    if (breakpoints == document->Breakpoints) return;
    document->Breakpoints = std::move(breakpoints);
    m_documentWorkspace->PersistDocumentBreakpoints(document);
    UpdateDocumentDebugState(document);
    PushBreakpointsWithoutWaiting();
}

void MainWindow::EditorIndicatorBar_BreakpointToggled(CodeEditor* editor, qint32 line) {
    const auto document = m_documentWorkspace->FindDocumentByEditor(editor);
    if (!document) return;
    // An untitled document is judged by its display name, a saved one by its path.
    const QString name = document->FilePath.isEmpty() ? document->DisplayName : document->FilePath;
    if (!EditorBreakpointPolicy::AcceptsBreakpoints(name)) return;
    // erase returns 1 for a breakpoint that was there, which toggles it off. A return of 0 means
    // the line had none, and one is added only if the line can hold it.
    if (document->Breakpoints.erase(line) == 0) {
        if (!EditorBreakpointPolicy::CanSetBreakpoint(editor->Text(), line)) return;
        document->Breakpoints.insert(line);
    }
    // Either change is stored with the document, handed to its services and pushed on without
    // waiting.
    m_documentWorkspace->PersistDocumentBreakpoints(document);
    UpdateDocumentDebugState(document);
    PushBreakpointsWithoutWaiting();
}

void MainWindow::UpdateDocumentDebugState(const std::shared_ptr<DocumentTab>& document) {
    // The document's breakpoints and paused line go to its editor's services together.
    document->Services.UpdateDebugState(document->Breakpoints, document->ActiveExecutionLine);
}

void MainWindow::ApplyEditorTheme(CodeEditor* editor) {
    QPalette palette = editor->palette();
    // Each colour has a fallback, used when the theme gives no brush for its key.
    palette.setColor(QPalette::Base, GetThemeBrush(QStringLiteral("EditorBackgroundBrush"), Qt::white));
    palette.setColor(QPalette::Text, GetThemeBrush(QStringLiteral("EditorForegroundBrush"), Qt::black));
    palette.setColor(QPalette::Highlight,
                     GetThemeBrush(QStringLiteral("SelectionBackgroundBrush"), QColor(0xD0, 0xD0, 0xD0)));
    palette.setColor(QPalette::HighlightedText, GetThemeBrush(QStringLiteral("SelectionForegroundBrush"), Qt::black));
    editor->setPalette(palette);
    editor->SetCurrentLineColors(GetThemeBrush(QStringLiteral("CurrentLineBackgroundBrush"), QColor(0xF6, 0xF2, 0xE8)),
                                 GetThemeBrush(QStringLiteral("CurrentLineBorderBrush"), QColor(0xE0, 0xD9, 0xC7)));
}

void MainWindow::ApplyEditorLineNumberTheme(CodeEditor* editor) {
    editor->SetLineNumberColor(GetThemeBrush(QStringLiteral("LineNumberForegroundBrush"), QColor(0xD3, 0xD3, 0xD3)));
    editor->SetShowLineNumbers(editor->ShowLineNumbers());  // re-measures the margin
}

double MainWindow::GetDesiredLineNumberMarginWidth(CodeEditor* editor, double extra) {
    // The width comes from the font's pixel size and the editor's line count, plus extra.
    return CodeEditor::DesiredLineNumberMarginWidth(QFontInfo(editor->font()).pixelSize(), editor->LineCount(), extra);
}

void MainWindow::ApplyThemeToOpenDocuments() {
    // The colorizers' shared theme resources are refreshed first and only once: before any
    // document, and even when there is no workspace.
    ZavikBasicSyntaxColorizer::RefreshThemeResources();
    if (!m_documentWorkspace) return;
    for (const auto& document : m_documentWorkspace->Documents()) {
        // Documents without an editor are skipped.
        if (!document->Editor) continue;
        ApplyEditorTheme(document->Editor);
        ApplyEditorLineNumberTheme(document->Editor);
        const EditorServices& services = document->Services;
        if (services.SyntaxColorizer) services.SyntaxColorizer->RefreshTheme();
        if (services.DiagnosticRenderer) services.DiagnosticRenderer->RefreshTheme();
        if (services.DebugLineRenderer) services.DebugLineRenderer->RefreshTheme();
        if (services.ScopeGuideRenderer) services.ScopeGuideRenderer->RefreshTheme();
        // The separator renderer is given a newly made pen instead of a theme refresh.
        if (services.RoutineSeparatorRenderer)
            services.RoutineSeparatorRenderer->SetSeparatorPen(EditorRoutineSeparatorRenderer::CreateSeparatorPen());
        if (services.NavigationLinkRenderer) services.NavigationLinkRenderer->RefreshTheme();
        if (services.IndicatorBar) services.IndicatorBar->update();  // reads its colours at paint
        if (document->CompletionWindow) document->CompletionWindow->ApplyTheme();
    }
}

void MainWindow::ApplyEditorPreferencesToOpenDocuments() {
    // The settings are read once for all documents.
    const QString family = GetConfiguredEditorFontFamily();
    const double size = GetConfiguredEditorFontSize();
    const bool showLineNumbers = GetConfiguredShowLineNumbers();
    if (!m_documentWorkspace) return;
    for (const auto& document : m_documentWorkspace->Documents()) {
        if (!document->Editor) continue;
        ApplyEditorFont(document->Editor, family, size);
        // Line numbers are switched before ApplyEditorLineNumberTheme measures the margin again.
        document->Editor->SetShowLineNumbers(showLineNumbers);
        ApplyEditorLineNumberTheme(document->Editor);
        if (document->Services.ScopeGuideRenderer) document->Services.ScopeGuideRenderer->RefreshPreferences();
        document->Editor->viewport()->update();  // separators ask their preference when drawn
        if (document->Services.IndicatorBar) document->Services.IndicatorBar->update();
    }
}

}  // namespace ZavikBasic::Ide
