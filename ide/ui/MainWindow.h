#pragma once
// The IDE's main window: the frame (menus, segmented toolbar, status bar), the working
// area (help dock, editor tabs over the messages pane, side panel with the navigation
// lists and the assistant), and the window's own operations. Controls are found under
// their names with findChild; the handlers are this class's methods.

#include "DocumentTab.h"
#include "HelpViewers.h"
#include "MessagesPaneRows.h"
#include "NavigationRefreshThrottle.h"
#include "SaveChangesDialog.h"
#include "WindowCommands.h"
#include "ide/debug/DebugProtocol.h"
#include "ide/debug/LatestDebugStop.h"
#include "ide/editor/EditorAnalysis.h"
#include "ide/editor/EditorAnalysisRoot.h"
#include "ide/editor/EditorNavigationResolver.h"
#include "ide/editor/NavigationListEntries.h"

#include <QColor>
#include <QFuture>
#include <QList>
#include <QMainWindow>
#include <QPointF>
#include <QSize>
#include <QUrl>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;

namespace ZavikBasic::Compiler {
class NativeExecutableBuilder;
}

namespace ZavikBasic::Ide {

class LaunchAnalysis;

struct UserPreferences;
enum class CatppuccinThemeFlavor;
class GridSplitter;
struct EditorTextChange;
struct ParameterHintSignature;
class DocumentDialogProvider;
class DocumentWorkspace;
class HelpFolder;
struct HelpPageControlOptions;
class NativeDebugSession;
class OutputPaneFeed;
class ProgramProcess;
class MainWindowAssistant;

class MainWindow : public QMainWindow {
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- Frame operations ---
    void TrySetWindowIcon();
    void PopulateShell();
    void RefreshDocumentState();
    void AppendOutput(const QString& text);
    void ScrollOutputToBottom();
    void SetStatus(const QString& text);
    void UpdateCaretPositionStatus();
    void UpdateInsertModeStatus();

    // Runs the action and reports an error it raises, now or when its task fails, as
    // "Operation failed: " + the message; the returned task never fails.
    QFuture<void> RunUiGuardedAsync(std::function<QFuture<void>()> action);
    QFuture<void> RunUiGuardedAsync(std::function<void()> action);

    // --- Messages pane ---
    bool IsMessagesPaneCollapsed() const { return m_isMessagesPaneCollapsed; }
    void SetMessagesPaneCollapsed(bool collapsed);
    void UpdateMessagesPaneState();
    // The rows as they stand (a dragged splitter changes the pane height).
    MessagesPaneRows MessagesRows() const { return m_messagesRows; }
    void SetMessagesPaneHeight(double height);

    // --- Theme ---
    void ApplyThemeFlavor(CatppuccinThemeFlavor flavor);
    void App_ThemeFlavorChanged();
    void ApplyThemeToOpenDocuments();

    // The size bounded by the screen's available area (an empty area bounds nothing).
    static QSize FitToScreen(QSize wanted, QSize available);

    // --- Editors ---
    using EditorServices = Ide::EditorServices;
    // Makes a new document editor a code editor; the caller places the indicator bar.
    EditorServices ConfigureEditor(CodeEditor* editor);
    void ApplyEditorPreferencesToOpenDocuments();
    static void ApplyEditorTheme(CodeEditor* editor);
    static void ApplyEditorLineNumberTheme(CodeEditor* editor);
    static double GetDesiredLineNumberMarginWidth(CodeEditor* editor, double extra);
    // Pushes the document's breakpoints and paused line to its bar and tints.
    void UpdateDocumentDebugState(const std::shared_ptr<DocumentTab>& document);
    void EditorIndicatorBar_BreakpointToggled(CodeEditor* editor, qint32 line);

    // --- Documents ---
    using SaveChangesDialogResult = Ide::SaveChangesDialogResult;
    DocumentWorkspace& Documents() const { return *m_documentWorkspace; }
    // Tests script the dialogs; the window keeps the provider.
    void SetDocumentDialogProvider(std::unique_ptr<DocumentDialogProvider> dialogs);
    std::shared_ptr<DocumentTab> GetCurrentDocument() const;
    std::shared_ptr<DocumentTab> GetExecutionDocument() const;
    std::shared_ptr<DocumentTab> FindDocumentByPath(const QString& path) const;
    std::shared_ptr<DocumentTab> MainDocument() const;
    std::shared_ptr<DocumentTab> CreateDocumentTab(const QString& displayName, const QString& filePath,
                                                   const QString& text);
    QString GetNextUntitledDocumentName() const;
    static bool IsCodeDocument(const DocumentTab& document);
    QFuture<std::shared_ptr<DocumentTab>> OpenDocumentByPathAsync(const QString& path);
    QFuture<void> OpenFilesAsync(const QStringList& filePaths);
    QFuture<void> NavigateToLocationAsync(const QString& path, qint32 line, qint32 column);
    static void GoToEditorLocation(CodeEditor* editor, qint32 line, qint32 column);
    QFuture<bool> SaveDocumentAsync(const std::shared_ptr<DocumentTab>& document);
    QFuture<bool> SaveToPathAsync(const std::shared_ptr<DocumentTab>& document, const QString& path);
    QFuture<bool> SaveCurrentDocumentAsAsync(const std::shared_ptr<DocumentTab>& document);
    QFuture<void> CloseTabAsync(QWidget* tab);
    QFuture<bool> CloseDocumentAsync(const std::shared_ptr<DocumentTab>& document);
    void ToggleMainDocument(const std::shared_ptr<DocumentTab>& document);
    void UpdateDocumentTabHeader(const std::shared_ptr<DocumentTab>& document);
    void OpenWelcomePage();

    // --- Help viewer: tabs, the docked viewer and the detached window ---
    // The Help folder beside the executable unless a test sets another one.
    static HelpFolder GetHelpFolder();
    static void SetHelpFolder(const QString& root);
    // The system's handler for web addresses and files; tests put a fake in its place.
    void SetExternalOpener(std::function<bool(const QUrl&)> opener) { m_openExternally = std::move(opener); }
    const std::vector<std::shared_ptr<HelpPageTab>>& HelpTabs() const { return m_helpPageTabs; }
    std::shared_ptr<HelpViewerSurface> DockedHelpSurface() const { return m_dockedHelpSurface; }
    const std::optional<DetachedHelpViewer>& DetachedHelp() const { return m_detachedHelp; }
    void OpenHelpPage(const QString& uri, const std::vector<HelpNavigationState>* backStack = nullptr,
                      const std::vector<HelpNavigationState>* forwardStack = nullptr, double scrollOffset = 0);
    void RemoveHelpPage(const std::shared_ptr<HelpPageTab>& tab, bool report);
    void UpdateHelpPageTabHeader(const std::shared_ptr<HelpPageTab>& tab);
    HelpPageDefinition LoadHelpPage(const QString& uri, const std::shared_ptr<HelpPageTab>& tab);
    HelpPageDefinition LoadHelpPage(const QString& uri, const std::shared_ptr<HelpViewerSurface>& surface);
    void NavigateHelpPage(const std::shared_ptr<HelpPageTab>& tab, const QString& uri, bool recordHistory,
                          std::optional<double> scrollOffset);
    void NavigateHelpPage(const std::shared_ptr<HelpViewerSurface>& surface, const QString& uri, bool recordHistory,
                          std::optional<double> scrollOffset);
    void NavigateHelpBack(const std::shared_ptr<HelpPageTab>& tab);
    void NavigateHelpForward(const std::shared_ptr<HelpPageTab>& tab);
    void NavigateHelpHome(const std::shared_ptr<HelpPageTab>& tab);
    void NavigateHelpBack(const std::shared_ptr<HelpViewerSurface>& surface);
    void NavigateHelpForward(const std::shared_ptr<HelpViewerSurface>& surface);
    void NavigateHelpHome(const std::shared_ptr<HelpViewerSurface>& surface);
    std::shared_ptr<HelpViewerSurface> EnsureDockedHelpViewer();
    void CloseDockedHelpViewer();
    void SetHelpDockVisible(bool visible);
    void DockHelpViewerLeft(const QString& uri);
    void MoveHelpPageToDock(const std::shared_ptr<HelpPageTab>& tab);
    void MoveDockedHelpViewerToTab();
    QFuture<void> DetachHelpViewerAsync(const QString& uri);
    QFuture<void> MoveHelpPageToDetachedAsync(const std::shared_ptr<HelpPageTab>& tab);
    void MoveDetachedHelpViewerToTab();
    static void TransferHelpViewerHistory(const std::vector<HelpNavigationState>& backStack,
                                          const std::vector<HelpNavigationState>& forwardStack,
                                          HelpViewerSurface& surface);
    // Shows a link's target: help:// addresses through the help action, web addresses and
    // files through the system; failures are reported as "Link failed: ".
    void OpenHyperlink(const QString& target, const std::function<void(const QString&)>& helpAction);
    bool IsOverwriteMode() const { return m_isOverwriteMode; }

    // --- Editor keys, typing aids, completion and parameter hints ---
    // Key presses of a document editor before the editor's own handling: true consumes.
    bool Editor_KeyDown(CodeEditor* editor, QKeyEvent* event);
    // A released key turns the navigation hover off unless the primary modifier stays held.
    void Editor_KeyUp(CodeEditor* editor, QKeyEvent* event);
    // Text a key typed into a document editor, after the editor inserted it.
    void Editor_TextEntered(CodeEditor* editor, const QString& text);
    // One flag for every editor, shown in the status bar.
    void SetOverwriteMode(bool on);
    void MoveSelectedEditorLines(CodeEditor* editor, bool moveDown);
    QFuture<void> CopyEditorSelectionOrCurrentLineAsync(CodeEditor* editor);
    QFuture<void> PasteEditorTextAsync(CodeEditor* editor);
    void ApplyAutoIndent(CodeEditor* editor);
    void TryAutoCloseControlBlock(CodeEditor* editor);
    void AutoCapitalizeReservedWord(CodeEditor* editor, qint32 typedLength);
    // The analysis the editor aids work from: the document's latest.
    EditorAnalysis LatestDocumentAnalysis(const DocumentTab& document) const;
    void ShowCompletion(CodeEditor* editor);
    // A refresh of the hint for the editor's document, after 60 ms unless at once.
    void QueueParameterHintUpdate(CodeEditor* editor, bool atOnce);
    void SetParameterHint(const std::vector<ParameterHintSignature>& signatures, qint32 currentIndex);
    // Clears the hint and shows a plain text (empty: nothing).
    void SetParameterHint(const QString& text);
    // Clears the hint when the editor is the current document's.
    void CloseParameterHint(CodeEditor* editor);

    // --- Click handlers of the menus, the toolbar, the help dock and the assistant ---
    void NewFile_Click();
    void OpenFile_Click();
    void SaveFile_Click();
    void SaveFileAs_Click();
    void Exit_Click();
    void Undo_Click();
    void Cut_Click();
    void Copy_Click();
    void Paste_Click();
    void FormatCode_Click();
    void Preferences_Click();
    void CheckSyntax_Click();
    void RunProgram_Click();
    void DebugProgram_Click();
    void Continue_Click();
    void StepInto_Click();
    void StepOver_Click();
    void StepOut_Click();
    void StopProgram_Click();
    void ClassicTheme_Click();
    void LatteTheme_Click();
    void FrappeTheme_Click();
    void MacchiatoTheme_Click();
    void MochaTheme_Click();
    void Welcome_Click();
    void About_Click();
    void ToggleMessagesPane_Click();
    void HelpDockReturnToTabButton_Click();
    void HelpDockDetachButton_Click();
    void HelpDockCloseButton_Click();
    void AssistantSignInButton_Click();
    void AssistantSendButton_Click();
    void AssistantStopButton_Click();
    void AssistantModelMenuButton_Click();
    void AssistantSignOutButton_Click();
    void AssistantClearButton_Click();
    void AssistantUndoButton_Click();
    void AssistantAcceptButton_Click();
    void EditorTabControl_SelectionChanged();

    // --- Running and debugging the program ---
    // Run and Debug build with this builder (default: the native builder's own instance).
    void SetExecutableBuilder(const Compiler::NativeExecutableBuilder* builder) { m_executableBuilder = builder; }
    bool IsBuilding() const { return m_isBuilding; }
    const std::shared_ptr<ProgramProcess>& RunningProcess() const { return m_runningProcess; }
    const std::shared_ptr<NativeDebugSession>& DebugSession() const { return m_debugSession; }
    // The Run (debug false) and Debug commands: save, build on a worker, launch.
    QFuture<void> RunProgramAsync(bool debug);
    QFuture<bool> SaveDocumentsForRunAsync(const std::shared_ptr<DocumentTab>& document);
    void LaunchProgram(const QString& executablePath, bool debug);
    QFuture<void> StopProgramAsync(std::shared_ptr<ProgramProcess> process);  // by value: it may be the member
    // Also disables the Edit commands that change text (Undo, Cut, Paste, Format Code).
    void UpdateEditorReadOnlyState();
    QFuture<void> DisposeDebugSessionAsync();
    void ClearDebugState();
    QList<DebugBreakpoint> CollectBreakpoints() const;
    void PushBreakpointsToDebugSessionAsync();
    // The paused value of the expression under the pointer, as the tool tip shows it.
    bool TryGetPausedValueToolTip(CodeEditor* editor, QPointF position, QString& text) const;

    // --- Assistant panel: its state, transcript and the agent's pending file changes ---
    MainWindowAssistant* AssistantPanel() const { return m_assistantPanel; }

    // --- Commands, keys and tabs ---
    // The one action of a command, placed in the menu bar and, for some, the toolbar.
    QAction* CommandAction(WindowCommand command) const;
    // Selects the previous (-1) or next (+1) document or help tab, wrapping at both ends.
    void SelectAdjacentAttachedTab(int direction);
    // Runs the window key table's command for the key; false when the key is not one of it.
    bool MainWindow_KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // --- Navigation lists ---
    void RefreshNavigationLists();
    void RefreshFuncsList();
    void RefreshVarsList();
    void RefreshTypesList();
    void RefreshLabelsList();
    // The throttled refresh, after a new analysis of the current document.
    void ScheduleNavigationListsRefresh();
    void FuncsListBox_DoubleTapped();
    void VarsListBox_DoubleTapped();
    void TypesListBox_DoubleTapped();
    void LabelsListBox_DoubleTapped();
    // The latest analysis of the document (empty before the first one arrives).
    EditorAnalysis DocumentAnalysis(const DocumentTab& document) const;
    // The clock of the refresh throttle; tests set a fake one.
    void SetNavigationClock(std::function<NavigationRefreshThrottle::Clock::time_point()> now) {
        m_navigationNow = std::move(now);
    }
    QTimer* NavigationListsRefreshTimer() const { return m_navigationListsRefreshTimer; }

    // --- Document analyses and Check Syntax ---
    // Runs one analysis (on a pool thread); tests count and hold them. By default the
    // editor's analysis builder.
    using DocumentAnalyzer =
        std::function<EditorAnalysis(const QString& text, const QString& fileName, const QString& rootPath,
                                     const Compiler::SourceOverrides* overrides)>;
    void SetDocumentAnalyzer(DocumentAnalyzer analyzer);
    // After the debounce, cancelled by the next request; code documents only.
    enum class AnalysisStart { AfterTypingPause, Now };
    // The analysis of the file named at launch, started before the window was built.
    void UseLaunchAnalysis(std::shared_ptr<LaunchAnalysis> launch) { m_launchAnalysis = std::move(launch); }
    void QueueDocumentAnalysis(const std::shared_ptr<DocumentTab>& document,
                               AnalysisStart start = AnalysisStart::AfterTypingPause);
    void QueueAllDocumentAnalyses();
    QString GetAnalysisRootFilePath(const DocumentTab& document) const;
    Compiler::SourceOverrides BuildSourceOverrides() const;
    static QString GetAnalysisFileName(const DocumentTab& document);
    // Without the debounce; the document's analysis once applied (a newer one if the
    // document got one meanwhile). An error of the analysis fails the future.
    QFuture<EditorAnalysis> RefreshDocumentAnalysisImmediatelyAsync(const std::shared_ptr<DocumentTab>& document);
    // Does nothing for a cancelled or superseded request.
    void ApplyDocumentAnalysis(const std::shared_ptr<DocumentTab>& document, const EditorAnalysis& analysis,
                               const AnalysisTicket& ticket);

    // --- Hover navigation and go to declaration ---
    // The hover at a pointer position of the document's text view (view coordinates).
    void UpdateEditorNavigationHover(const std::shared_ptr<DocumentTab>& document, Qt::KeyboardModifiers modifiers,
                                     QPointF position);
    struct NavigationHit {
        EditorNavigationTarget Target;
        qint32 StartOffset = 0;
    };
    std::optional<NavigationHit> TryResolveEditorNavigationTarget(const DocumentTab& document, QPointF position) const;
    void ClearEditorNavigationHover(const std::shared_ptr<DocumentTab>& document, bool forgetPointerPosition,
                                    bool switchHoverOff);
    // For the key handlers: the primary modifier went down (active) or up.
    void RefreshEditorNavigationHover(CodeEditor* editor, bool active);
    void RefreshEditorNavigationAfterScroll(CodeEditor* editor);
    QFuture<void> NavigateToEditorDeclarationAsync(const std::shared_ptr<DocumentTab>& document,
                                                   const EditorNavigationTarget& target);
    // The address of the selected help tab; empty when a document is selected.
    QString CurrentHelpPageUri() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Unsaved documents are asked about once before the window closes.
    void closeEvent(QCloseEvent* event) override;

private:
    using Handler = void (MainWindow::*)();
    // Click handlers run under the failure guard, so no error escapes the event loop.
    void RunHandler(Handler handler);
    void CreateDocumentWorkspace();
    // Once the opening has finished, the documents open before it are analysed again.
    QFuture<void> AnalyseAgainAfterOpening(QFuture<void> opening,
                                           const std::vector<std::shared_ptr<DocumentTab>>& before);
    void RemoveHelpPage(QWidget* tab);
    // The page control of a viewer, with the placement buttons and handlers of that viewer.
    HelpPageDefinition LoadHelpPage(const QString& uri, HelpViewerHistory& viewer,
                                    const HelpPageControlOptions& placement);
    void SetHelpTabContent(const std::shared_ptr<HelpPageTab>& tab, const HelpPageDefinition& definition);

    // Builds every control of the window with its name, classes and handler.
    void BuildLayout();
    QWidget* BuildToolbarBand();
    QWidget* BuildStatusBar();
    QWidget* BuildWorkingArea();
    QWidget* BuildHelpDock();
    QWidget* BuildEditorPane();
    QWidget* BuildSidePanel();
    QWidget* BuildAssistantPanel();

    // Stand-ins of later services, called by the constructor in its order.
    void ConfigureNavigationLists();
    void InitializeAssistant();
    // One action per window command, then the menu bar that holds them.
    void CreateCommandActions();
    void BuildMenuBar();
    void ReturnFocusToEditorAfterMenu();
    void UpdateProgramCommandState();

    void Editor_TextEdited(CodeEditor* editor, const EditorTextChange& change);
    void ConfigureEditorKeys(CodeEditor* editor);
    void ApplyMessagesRows();
    bool IsDebugSessionPaused() const;

    // Navigation lists: one list's rows, the analysis behind them, the jump on a double tap.
    void FillNavigationList(QListWidget* list, const std::vector<NavigationListItem>& items);
    NavigationLists CurrentNavigationLists() const;
    void NavigateToListSelection(QListWidget* list);
    void OnNavigationTimerTick();
    std::shared_ptr<DocumentTab> FindDocumentByTab(QWidget* tab) const;
    std::shared_ptr<HelpPageTab> FindHelpTabByTab(QWidget* tab) const;

    // Document analyses, hover navigation and the paused values under the pointer.
    struct DocumentAnalysisInput;
    DocumentAnalysisInput TakeAnalysisInput(const DocumentTab& document) const;
    void ReportCheckSyntaxResult(const std::shared_ptr<DocumentTab>& document, const EditorAnalysis& analysis);
    void AttachEditorNavigation(CodeEditor* editor);
    void DetachEditorNavigation();
    bool EditorTextView_PointerEvent(CodeEditor* editor, QEvent* event);
    std::optional<QString> TryGetHoveredExpressionPath(const DocumentTab& document, QPointF position) const;
    // The paused value of a variable path for the pointer's tool tip, while a debugged
    // program is paused.
    std::optional<QString> TryGetPausedVariableDisplay(const QString& expressionPath) const;
    DocumentAnalyzer m_documentAnalyzer;
    std::shared_ptr<LaunchAnalysis> m_launchAnalysis;  // until the launch file's first analysis

    // Running and debugging the program.
    void AttachProcessOutputHandlers(ProgramProcess& process);
    void DetachProcessOutputHandlers(ProgramProcess& process);
    void RunningProcess_Exited(const std::shared_ptr<ProgramProcess>& process);
    QFuture<void> BuildAndLaunchAsync(const QString& sourceFile, bool debug);
    void ObserveDebugConnectionAsync(QFuture<void> connectionWait, const std::shared_ptr<ProgramProcess>& process);
    void DebugSession_Ready();
    QFuture<void> DebugSession_Stopped(const DebugStopInfo& stop);
    void DebugSession_Closed();
    QFuture<void> DebugSession_Disconnected(const QString& reason);
    void ConnectDebugSession(const std::shared_ptr<NativeDebugSession>& session);
    void OfferDebugStop(const DebugStopInfo& stop);
    void ScheduleDebugStop();
    void ShowLatestDebugStop();
    LatestDebugStop m_latestDebugStop;
    QTimer* m_debugStopFrame = nullptr;  // the next frame for a stop that waits
    std::chrono::steady_clock::time_point m_debugStopShownAt;
    bool m_showingDebugStop = false;
    void SendDebugCommand(Compiler::ZavikBasicDebugCommandKind kind, const QString& status);
    void PushBreakpointsWithoutWaiting();
    const Compiler::NativeExecutableBuilder* m_executableBuilder = nullptr;
    bool m_isBuilding = false;
    // The session is declared first so that it outlives the program: the program ends first.
    std::shared_ptr<NativeDebugSession> m_debugSession;
    std::vector<std::shared_ptr<NativeDebugSession>> m_disposingDebugSessions;
    std::shared_ptr<ProgramProcess> m_runningProcess;
    // Programs being stopped are the window's until their Stop has finished: the work that
    // waits for their end holds none of them, so none is ever released with that work.
    std::vector<std::shared_ptr<ProgramProcess>> m_stoppingProcesses;

    std::unique_ptr<WindowCommandActions> m_commands;

    // Found by name after the layout is built.
    QTabWidget* m_editorTabControl = nullptr;
    QWidget* m_editorPaneGrid = nullptr;
    QFrame* m_helpDockBorder = nullptr;
    QWidget* m_helpDockSplitter = nullptr;
    QLabel* m_helpDockTitleTextBlock = nullptr;
    QWidget* m_helpDockContentHost = nullptr;
    QPlainTextEdit* m_outputTextBox = nullptr;
    std::unique_ptr<OutputPaneFeed> m_outputFeed;  // writes to m_outputTextBox
    QListWidget* m_funcsListBox = nullptr;
    QListWidget* m_varsListBox = nullptr;
    QListWidget* m_typesListBox = nullptr;
    QListWidget* m_labelsListBox = nullptr;
    QLabel* m_statusTextBlock = nullptr;
    QLabel* m_parameterHintTextBlock = nullptr;
    QLabel* m_documentStateTextBlock = nullptr;
    QLabel* m_caretPositionTextBlock = nullptr;
    QLabel* m_insertModeTextBlock = nullptr;
    QPushButton* m_messagesToggleButton = nullptr;
    GridSplitter* m_messagesGridSplitter = nullptr;
    QWidget* m_messagesPane = nullptr;

    std::unique_ptr<DocumentDialogProvider> m_documentDialogs;
    DocumentWorkspace* m_documentWorkspace = nullptr;
    bool m_isCloseConfirmed = false;
    bool m_isCloseQuestionOpen = false;
    std::optional<QString> m_lastWholeLineCopy;

    NavigationRefreshThrottle m_navigationThrottle;
    std::map<const QListWidget*, std::vector<NavigationListItem>> m_shownNavigationItems;  // what each list shows
    // The analysis that m_navigationLists were built from.
    mutable std::weak_ptr<const Compiler::SemanticModel> m_navigationListsModel;
    mutable std::weak_ptr<const std::vector<EditorDiagnostic>> m_navigationListsDiagnostics;
    mutable NavigationLists m_navigationLists;
    QTimer* m_navigationListsRefreshTimer = nullptr;
    std::function<NavigationRefreshThrottle::Clock::time_point()> m_navigationNow =
        &NavigationRefreshThrottle::Clock::now;

    std::vector<std::shared_ptr<HelpPageTab>> m_helpPageTabs;
    std::shared_ptr<HelpViewerSurface> m_dockedHelpSurface;
    std::optional<DetachedHelpViewer> m_detachedHelp;
    std::function<bool(const QUrl&)> m_openExternally;
    bool m_isOverwriteMode = false;
    bool m_isMessagesPaneCollapsed = false;
    std::optional<double> m_messagesPaneRestoreHeight = MessagesPaneDefaultHeight;
    MessagesPaneRows m_messagesRows;

    MainWindowAssistant* m_assistantPanel = nullptr;  // a child of the window
};

}  // namespace ZavikBasic::Ide
