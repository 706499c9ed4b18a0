#pragma once
// The assistant panel of the main window: provider choice, sign-in, options and model
// menu, sending prompts to the agent session, the transcript with streamed replies, and
// accepting or undoing the agent's file changes. One per window, on the UI thread; the
// window's Assistant*_Click handlers forward here.

#include "TranscriptTextBlock.h"
#include "ide/assistant/AgentUndoEntry.h"
#include "ide/assistant/AssistantProviderChoice.h"
#include "ide/assistant/AssistantShellCommand.h"
#include "ide/assistant/AssistantStreamHandOver.h"
#include "ide/assistant/GitHubSignInService.h"
#include "ide/assistant/IdeAssistantSession.h"

#include <QFuture>
#include <QLabel>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace ZavikBasic::Ide {

class MainWindow;
class MainWindowAssistantOperations;
struct DocumentTab;

class MainWindowAssistant : public QObject {
public:
    // The Copilot provider and its model listing; tests put stand-ins in their place.
    struct CopilotHooks {
        std::function<std::shared_ptr<Assistant::IAssistantProvider>(const QString& token, std::optional<QString> model,
                                                                     const QString& workingDirectory)>
            CreateProvider;
        std::function<QFuture<QStringList>(const QString& token, const QString& workingDirectory)> FetchModels;
    };
    static CopilotHooks& Copilot();

    // The OAuth App client identifier of the device flow.
    static const QString GitHubClientId;

    explicit MainWindowAssistant(MainWindow* window);
    ~MainWindowAssistant() override;

    // --- Panel and provider choice ---
    void InitializeAssistant();
    void RecreateAssistantSession();
    std::shared_ptr<Assistant::IAssistantProvider> CreateAssistantProviderFromEnvironment();
    void ConfigureAssistantModelChoices();
    void UpdateAssistantAuthUiState();
    void SaveAssistantPreferences();
    void HandleAssistantDisconnected();
    QMenu* BuildAssistantModelContextMenu();
    void SelectAssistantModel(const QString& model);
    QFuture<void> FetchAndRefreshModelsAsync();
    void ShowAssistantActionMessage(const QString& text);
    void OnSignInProgress(const QString& text);

    QFuture<void> SignInAsync();
    void SignOut();
    QFuture<void> SendAsync();
    void Stop();
    void Clear();
    void OpenModelMenu();

    // --- Transcript and streaming ---
    void AppendAssistantMessage(const QString& role, const QString& text);
    QWidget* CreateAssistantMessageItem(const QString& role, QWidget* content);
    QWidget* CreateAssistantMessageItem(const QString& role, const QString& text, TranscriptTextBlock** textBlock);
    void BeginAssistantStreamingMessage();
    void EndAssistantStreamingMessage();
    void ClearAssistantActionMessage();
    // Any thread, while the panel exists.
    void QueueAssistantStreamUpdate(const Assistant::AssistantStreamUpdate& update);
    // The same for a worker, which may outlive the panel: it holds what it needs itself.
    std::function<void(const Assistant::AssistantStreamUpdate&)> StreamUpdateHandler();
    void FlushAssistantStreamUpdates();
    TranscriptTextBlock* StreamingMessageText() const { return m_streamingMessageText; }

    // --- Agent file changes ---
    QList<Assistant::AgentUndoEntry>& AgentUndoEntries() { return m_undoEntries; }
    bool HasUndoEntry(const QString& path) const;
    void UpdateAssistantChangeButtons();
    QFuture<void> ApplyAssistantFileChangeAsync(const Assistant::AssistantStreamUpdate& update);
    QFuture<void> AcceptAsync();
    QFuture<void> UndoAsync();
    // Shown and selected, dirty, with the lists refreshed (after the agent wrote the file).
    void ShowAgentChange(const std::shared_ptr<DocumentTab>& document, const QString& text);

    QString GetAssistantWorkspaceRoot() const;

    // --- State (the window's; tests read and set it) ---
    std::shared_ptr<Assistant::IdeAssistantSession> AssistantSession() const { return m_session; }
    std::optional<Assistant::GitHubAuthSession> GitHubSession;
    bool IsAssistantSigningIn = false;
    bool AssistantAgentMode = true;
    bool AssistantAllowEdits = true;
    bool AssistantAllowCommands = true;
    QString SelectedAssistantModel = QStringLiteral("auto");
    std::optional<QStringList> AvailableAssistantModels;
    // Tests point the sign-in at a local server.
    void SetSignInService(std::shared_ptr<Assistant::GitHubSignInService> service) { m_signIn = std::move(service); }
    // Tests shorten the agent's pause between rounds.
    void SetSessionWaiter(Assistant::IdeAssistantSession::Waiter waiter) { m_sessionWaiter = std::move(waiter); }
    const std::shared_ptr<Assistant::AssistantShellCommands>& ShellCommands() const { return m_commands; }

protected:
    // Enter sends the prompt; Shift+Enter reaches the box as a line break.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the action on the UI thread while the panel exists; from any thread. The panel is
    // looked at there only: a worker that checked it could use it while the UI thread
    // destroys it.
    static void PostToPanel(const QPointer<MainWindowAssistant>& panel,
                            std::function<void(MainWindowAssistant&)> action);
    void SetRunning(bool running);
    // The transcript keeps its newest message in view unless the user scrolled up.
    void FollowNewestMessages();
    void ScrollTranscriptToEnd();
    QWidget* FindControl(const char* name) const;
    void RefreshDocumentViews();
    std::optional<QString> FindConflict(const QMap<QString, std::optional<QString>>& diskTexts);
    QFuture<QMap<QString, std::optional<QString>>> ReadEntryFilesAsync();

    QPointer<MainWindow> m_window;
    std::shared_ptr<Assistant::IdeAssistantSession> m_session;
    std::shared_ptr<MainWindowAssistantOperations> m_operations;
    std::shared_ptr<Assistant::AssistantShellCommands> m_commands;
    std::shared_ptr<Assistant::GitHubSignInService> m_signIn;
    Assistant::IdeAssistantSession::Waiter m_sessionWaiter;
    std::unique_ptr<CancellationSource> m_requestCancellation;
    std::shared_ptr<CancellationSource> m_signInCancellation;  // the running sign-in's
    // Shared with the reply's worker, which gathers into it.
    std::shared_ptr<Assistant::AssistantStreamHandOver> m_stream =
        std::make_shared<Assistant::AssistantStreamHandOver>();
    QList<Assistant::AgentUndoEntry> m_undoEntries;

    QScrollArea* m_transcriptScroll = nullptr;
    QWidget* m_transcriptPanel = nullptr;
    QPlainTextEdit* m_promptBox = nullptr;
    QLabel* m_authInfoLabel = nullptr;
    QLabel* m_authCodeLabel = nullptr;
    QWidget* m_unauthorizedPanel = nullptr;
    QWidget* m_authorizedPanel = nullptr;
    QPushButton* m_modelMenuButton = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_signInButton = nullptr;
    QPushButton* m_signOutButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_acceptButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QMenu* m_modelMenu = nullptr;

    QPointer<QWidget> m_streamingMessageItem;
    QPointer<TranscriptTextBlock> m_streamingMessageText;
    static constexpr int FollowSlack = 4;  // pixels above the end that still count as at the end
    bool m_followNewest = true;
    QString m_streamedText;
    bool m_streamHasContent = false;
};

}  // namespace ZavikBasic::Ide
