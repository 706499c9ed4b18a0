/*
 * Runs the assistant side panel of the main window. It binds widgets found by object name,
 * restores preferences and any cached GitHub sign-in, then builds an IdeAssistantSession around a
 * provider chosen from the process environment, the sign-in state, the selected model and the
 * listed models. Any change to these inputs (sign-in, sign-out, model choice, a new model listing)
 * replaces the session through RecreateAssistantSession. Sign-in and prompts run asynchronously:
 * worker-side progress is posted to the UI thread through PostToPanel, and results come back
 * through UiThread/WhileAlive continuations. InitializeAssistant must run first, because it
 * creates m_signIn and m_session, which later calls use without null checks.
 */
#include "MainWindowAssistant.h"

#include "AssistantMarkdownView.h"
#include "BackgroundPriority.h"
#include "CodeEditor.h"
#include "MainWindow.h"
#include "MainWindowAssistantOperations.h"
#include "OwnedContinuation.h"
#include "TranscriptTextBlock.h"
#include "ide/assistant/AssistantSystemPrompt.h"
#include "ide/assistant/CopilotAssistantProvider.h"
#include "ide/assistant/OpenAiCompatibleAssistantProvider.h"
#include "ide/shell/App.h"
#include "ide/shell/UserPreferences.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ZavikBasic::Ide {

using namespace Assistant;

// Client identifier handed to the sign-in service on each SignInAsync call.
const QString MainWindowAssistant::GitHubClientId = QStringLiteral("Hq84neWx2KPZ5ajcDsRf");

// The hooks are built once, on the first call, and returned by non-const reference, so callers can
// replace either member; both uses test the member before calling it.
MainWindowAssistant::CopilotHooks& MainWindowAssistant::Copilot() {
    static CopilotHooks hooks{[](const QString& token, std::optional<QString> model,
                                 const QString& workingDirectory) -> std::shared_ptr<IAssistantProvider> {
                                  return std::make_shared<CopilotAssistantProvider>(
                                      token, std::move(model), workingDirectory, AssistantSystemPrompt());
                              },
                              [](const QString& token, const QString& workingDirectory) {
                                  return CopilotAssistantProvider::FetchAvailableModelsAsync(token, workingDirectory,
                                                                                             CancellationToken{});
                              }};
    return hooks;
}

// The quit handler captures its own shared reference to the command set rather than this, and it
// is connected with this as context, so it is dropped if the panel is destroyed first.
MainWindowAssistant::MainWindowAssistant(MainWindow* window)
    : QObject(window), m_window(window), m_commands(std::make_shared<AssistantShellCommands>()) {
    // A closing application takes the agent's shell commands with it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [commands = m_commands] { commands->KillAll(); });
}

// Cancels the running prompt and any pending sign-in as well as killing shell commands, so no work
// started by the panel outlives it.
MainWindowAssistant::~MainWindowAssistant() {
    m_commands->KillAll();
    if (m_requestCancellation) m_requestCancellation->Cancel();
    // Else its worker would keep polling GitHub until the code expires, holding up the exit.
    if (m_signInCancellation) m_signInCancellation->Cancel();
}

// Queues the action on the application object, so it runs on the UI thread even when called from a
// worker; the QPointer check skips it if the panel was destroyed between posting and running.
void MainWindowAssistant::PostToPanel(const QPointer<MainWindowAssistant>& panel,
                                      std::function<void(MainWindowAssistant&)> action) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [panel, action = std::move(action)] {
            if (panel) action(*panel);
        },
        Qt::QueuedConnection);
}

// Searches the whole window by object name and returns null when nothing matches, which is why
// every control pointer is null-checked before use.
QWidget* MainWindowAssistant::FindControl(const char* name) const {
    return m_window->findChild<QWidget*>(QString::fromLatin1(name));
}

// Uses the folder of the current document. A bare file name such as "a.bas" gives ".", which is
// rejected, as is an unsaved document, and both fall back to the process's current directory.
QString MainWindowAssistant::GetAssistantWorkspaceRoot() const {
    if (const auto document = m_window->GetCurrentDocument(); document && !document->FilePath.isEmpty()) {
        const QString folder = QFileInfo(document->FilePath).path();
        if (!folder.isEmpty() && folder != QStringLiteral(".")) return folder;
    }
    return QDir::currentPath();
}

// ---------------------------------------------------------------- start-up and provider

void MainWindowAssistant::InitializeAssistant() {
    // qobject_cast yields null when a control is missing or has another type, so the panel still
    // starts with a partial layout.
    m_transcriptScroll = qobject_cast<QScrollArea*>(FindControl("AssistantTranscriptScrollViewer"));
    m_transcriptPanel = FindControl("AssistantTranscriptPanel");
    m_promptBox = qobject_cast<QPlainTextEdit*>(FindControl("AssistantPromptTextBox"));
    m_authInfoLabel = qobject_cast<QLabel*>(FindControl("AssistantAuthorizationInfoLabel"));
    m_authCodeLabel = qobject_cast<QLabel*>(FindControl("AssistantAuthCodeLabel"));
    m_unauthorizedPanel = FindControl("AssistantUnauthorizedPanel");
    m_authorizedPanel = FindControl("AssistantAuthorizedPanel");
    m_modelMenuButton = qobject_cast<QPushButton*>(FindControl("AssistantModelMenuButton"));
    m_sendButton = qobject_cast<QPushButton*>(FindControl("AssistantSendButton"));
    m_signInButton = qobject_cast<QPushButton*>(FindControl("AssistantSignInButton"));
    m_signOutButton = qobject_cast<QPushButton*>(FindControl("AssistantSignOutButton"));
    m_clearButton = qobject_cast<QPushButton*>(FindControl("AssistantClearButton"));
    m_undoButton = qobject_cast<QPushButton*>(FindControl("AssistantUndoButton"));
    m_acceptButton = qobject_cast<QPushButton*>(FindControl("AssistantAcceptButton"));
    m_stopButton = qobject_cast<QPushButton*>(FindControl("AssistantStopButton"));
    // Texts from the sign-in server, shown as they are.
    for (QLabel* label : {m_authInfoLabel, m_authCodeLabel})
        if (label) label->setTextFormat(Qt::PlainText);
    FollowNewestMessages();

    // Without an App instance, default preferences apply and nothing can be saved later.
    const UserPreferences preferences = App::Current() ? App::Current()->Preferences() : UserPreferences();
    AssistantAgentMode = preferences.AssistantAgentMode;
    AssistantAllowEdits = preferences.AssistantAllowEdits;
    AssistantAllowCommands = preferences.AssistantAllowCommands;
    // A cached session is restored only when both the token and the login are non-blank; one
    // without the other is ignored.
    if (preferences.AssistantCachedToken && !preferences.AssistantCachedToken->trimmed().isEmpty() &&
        preferences.AssistantCachedLogin && !preferences.AssistantCachedLogin->trimmed().isEmpty())
        GitHubSession = GitHubAuthSession{*preferences.AssistantCachedToken, *preferences.AssistantCachedLogin};

    m_signIn = std::make_shared<GitHubSignInService>();
    // Model choices come before the session, because provider selection reads
    // SelectedAssistantModel.
    ConfigureAssistantModelChoices();
    RecreateAssistantSession();
    UpdateAssistantAuthUiState();
    // Lets eventFilter turn Enter in the prompt box into a send.
    if (m_promptBox) m_promptBox->installEventFilter(this);
}

void MainWindowAssistant::ConfigureAssistantModelChoices() {
    // The menu is first built from the environment's model alone; a listing is fetched here only
    // when a GitHub session exists, and its result rebuilds the menu and session later.
    SelectedAssistantModel = InitialAssistantModel(AssistantEnvironment::FromProcess());
    BuildAssistantModelContextMenu();
    if (GitHubSession) FetchAndRefreshModelsAsync();
}

// Returns null when no provider applies or when the Copilot hook is empty; the session is still
// created with that null provider.
std::shared_ptr<IAssistantProvider> MainWindowAssistant::CreateAssistantProviderFromEnvironment() {
    const AssistantProviderChoice choice =
        ChooseAssistantProvider(AssistantEnvironment::FromProcess(), GitHubSession.has_value(), SelectedAssistantModel,
                                AvailableAssistantModels);
    switch (choice.Kind) {
    case AssistantProviderKind::OpenAiCompatible:
        return std::make_shared<OpenAiCompatibleAssistantProvider>(HttpClientSettings{}, choice.Endpoint, choice.Model,
                                                                   choice.ApiKey, AssistantSystemPrompt());
    case AssistantProviderKind::Copilot:
        if (Copilot().CreateProvider)
            return Copilot().CreateProvider(GitHubSession->AccessToken, choice.CopilotModel,
                                            GetAssistantWorkspaceRoot());
        return nullptr;
    case AssistantProviderKind::None: break;
    }
    return nullptr;
}

// The old session is disposed before its replacement is made. The operations object is created
// once and reused by every later session.
void MainWindowAssistant::RecreateAssistantSession() {
    if (m_session) m_session->DisposeAsync();
    // The current access token and the environment's API key are passed to the shell command set
    // before each new session.
    QStringList secrets;
    if (GitHubSession) secrets << GitHubSession->AccessToken;
    if (const auto key = AssistantEnvironment::FromProcess().ApiKey) secrets << *key;
    m_commands->SetSecrets(secrets);
    if (!m_operations) m_operations = std::make_shared<MainWindowAssistantOperations>(m_window, this, m_commands);
    m_session =
        std::make_shared<IdeAssistantSession>(CreateAssistantProviderFromEnvironment(), m_operations, m_sessionWaiter);
}

// ---------------------------------------------------------------- sign-in

void MainWindowAssistant::UpdateAssistantAuthUiState() {
    // Sign-in is offered only while neither signed in nor signing in. Sign-out is disabled during
    // a sign-in.
    const bool signedIn = GitHubSession.has_value();
    if (m_signInButton) {
        m_signInButton->setVisible(!IsAssistantSigningIn && !signedIn);
        m_signInButton->setEnabled(!IsAssistantSigningIn && !signedIn);
    }
    if (m_signOutButton) m_signOutButton->setEnabled(!IsAssistantSigningIn && signedIn);
    if (m_unauthorizedPanel) m_unauthorizedPanel->setVisible(!signedIn);
    if (m_authorizedPanel) m_authorizedPanel->setVisible(signedIn);
    // The labels keep the device code and instructions while a sign-in is running and are cleared
    // once it ends.
    if (!IsAssistantSigningIn) {
        if (m_authInfoLabel) m_authInfoLabel->setText(QString());
        if (m_authCodeLabel) m_authCodeLabel->setText(QString());
    }
}

// Starts from the stored preferences so unrelated settings are kept; signing out writes empty
// values for both token and login.
void MainWindowAssistant::SaveAssistantPreferences() {
    App* app = App::Current();
    if (!app) return;
    UserPreferences preferences = app->Preferences();
    preferences.AssistantAgentMode = AssistantAgentMode;
    preferences.AssistantAllowEdits = AssistantAllowEdits;
    preferences.AssistantAllowCommands = AssistantAllowCommands;
    preferences.AssistantCachedToken = GitHubSession ? std::optional(GitHubSession->AccessToken) : std::nullopt;
    preferences.AssistantCachedLogin = GitHubSession ? std::optional(GitHubSession->Login) : std::nullopt;
    app->UpdatePreferences(preferences);
}

// Runs on the UI thread only, reached through PostToPanel from the sign-in worker.
void MainWindowAssistant::OnSignInProgress(const QString& text) {
    const SignInProgressText parts = SplitSignInProgress(text);
    if (m_authCodeLabel) m_authCodeLabel->setText(parts.Code);
    if (m_authInfoLabel) m_authInfoLabel->setText(parts.Info);
    m_window->SetStatus(QStringLiteral("Waiting for GitHub device authorization..."));
}

QFuture<void> MainWindowAssistant::SignInAsync() {
    // A second click while a sign-in is running returns at once instead of starting another device
    // flow.
    if (IsAssistantSigningIn) return QtFuture::makeReadyFuture();
    IsAssistantSigningIn = true;
    UpdateAssistantAuthUiState();
    m_window->SetStatus(QStringLiteral("Signing in to GitHub..."));
    if (m_authInfoLabel)
        m_authInfoLabel->setText(
            QStringLiteral("GitHub sign-in started. Complete authorization in your browser, then return to the IDE."));
    if (m_authCodeLabel) m_authCodeLabel->setText(QString());

    // The source is kept in a member so the destructor can cancel it; the ten-minute timer cancels
    // it too, and both end in OperationCanceledException below.
    auto source = std::make_shared<CancellationSource>();
    m_signInCancellation = source;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [source] { source->Cancel(); });
    timer->start(std::chrono::minutes(10));
    const QPointer<MainWindowAssistant> self(this);
    auto onMessage = [self](const QString& text) {
        // The service reports from its worker; the labels are the UI thread's.
        PostToPanel(self, [text](MainWindowAssistant& panel) { panel.OnSignInProgress(text); });
    };
    // The worker runs on the service: the continuation keeps it until the worker is done,
    // also when the panel goes first.
    return m_signIn->SignInAsync(GitHubClientId, source->Token(), onMessage)
        .then(UiThread(), WhileAlive(this, [this, source, timer, service = m_signIn](QFuture<GitHubAuthSession> done) {
                  timer->deleteLater();
                  // The member is cleared only if it still holds this attempt's source, so a newer
                  // attempt's source is left alone.
                  if (m_signInCancellation == source) m_signInCancellation.reset();
                  try {
                      // result() rethrows the service's failure into the catch blocks below. On
                      // success the session is stored before the rebuild, so the new provider gets
                      // the token.
                      GitHubSession = done.result();
                      RecreateAssistantSession();
                      IsAssistantSigningIn = false;
                      UpdateAssistantAuthUiState();
                      SaveAssistantPreferences();
                      FetchAndRefreshModelsAsync();
                      m_window->SetStatus(QStringLiteral("Assistant signed in."));
                  } catch (const OperationCanceledException&) {
                      AppendAssistantMessage(QStringLiteral("Assistant"),
                                             QStringLiteral("GitHub sign-in canceled or timed out."));
                      m_window->SetStatus(QStringLiteral("Assistant sign-in canceled."));
                  } catch (const Exception& e) {
                      AppendAssistantMessage(
                          QStringLiteral("Assistant"),
                          QStringLiteral("GitHub sign-in failed: ") + e.Message() +
                              QStringLiteral("\n\nVerify this is an OAuth App client ID and that Device "
                                             "Flow is enabled in the OAuth App settings."));
                      m_window->SetStatus(QStringLiteral("Assistant sign-in failed."));
                  } catch (const std::exception& e) {
                      AppendAssistantMessage(
                          QStringLiteral("Assistant"),
                          QStringLiteral("GitHub sign-in failed: ") + QString::fromUtf8(e.what()) +
                              QStringLiteral("\n\nVerify this is an OAuth App client ID and that Device "
                                             "Flow is enabled in the OAuth App settings."));
                      m_window->SetStatus(QStringLiteral("Assistant sign-in failed."));
                  }
                  // Reached after success and after each handled failure, so the sign-in controls
                  // become usable again.
                  IsAssistantSigningIn = false;
                  UpdateAssistantAuthUiState();
              }));
}

// Rebuilding the session drops the provider that held the old token, and saving removes the cached
// token from preferences.
void MainWindowAssistant::SignOut() {
    GitHubSession.reset();
    RecreateAssistantSession();
    UpdateAssistantAuthUiState();
    SaveAssistantPreferences();
    m_window->SetStatus(QStringLiteral("Signed out of assistant."));
}

void MainWindowAssistant::HandleAssistantDisconnected() {
    // Sets its own status after SignOut, so the expiry message replaces the sign-out message.
    SignOut();
    m_window->SetStatus(QStringLiteral("Assistant session expired. Please sign in again."));
}

// ---------------------------------------------------------------- options and models

QMenu* MainWindowAssistant::BuildAssistantModelContextMenu() {
    // The old menu is deleted later rather than at once, since this can run from one of its own
    // action handlers.
    if (m_modelMenu) m_modelMenu->deleteLater();
    m_modelMenu = new QMenu(m_window);
    m_modelMenu->setObjectName(QStringLiteral("AssistantModelMenu"));
    // Binds a check item to a bool member through a pointer-to-member: toggling writes the field
    // and saves preferences.
    const auto option = [this](const QString& title, bool MainWindowAssistant::*field) {
        QAction* action = m_modelMenu->addAction(title);
        action->setCheckable(true);
        action->setChecked(this->*field);
        connect(action, &QAction::toggled, this, [this, field](bool checked) {
            this->*field = checked;
            m_window->RunUiGuardedAsync([this] { SaveAssistantPreferences(); });
        });
        // Before each showing the check is resynced with the field; the QSignalBlocker stops this
        // from firing toggled and saving again.
        connect(m_modelMenu, &QMenu::aboutToShow, action, [this, action, field] {
            const QSignalBlocker block(action);
            action->setChecked(this->*field);
        });
    };
    option(QStringLiteral("Agent"), &MainWindowAssistant::AssistantAgentMode);
    option(QStringLiteral("Edits"), &MainWindowAssistant::AssistantAllowEdits);
    option(QStringLiteral("Cmd"), &MainWindowAssistant::AssistantAllowCommands);
    m_modelMenu->addSeparator();
    QMenu* models = m_modelMenu->addMenu(QStringLiteral("Model"));
    const auto modelItem = [this](QMenu* menu, const QString& title, const QString& model) {
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        // Any auto spelling matches the Auto item. Other names compare case-insensitively, so a
        // selected "Model-A" checks an item named "model-a".
        const auto isSelected = [this, model] {
            return IsAutoModel(model) ? IsAutoModel(SelectedAssistantModel)
                                      : model.compare(SelectedAssistantModel, Qt::CaseInsensitive) == 0;
        };
        action->setChecked(isSelected());
        connect(action, &QAction::triggered, this,
                [this, model] { m_window->RunUiGuardedAsync([this, model] { SelectAssistantModel(model); }); });
        connect(m_modelMenu, &QMenu::aboutToShow, action, [action, isSelected] { action->setChecked(isSelected()); });
    };
    modelItem(models, QStringLiteral("Auto"), QStringLiteral("auto"));
    // The separator under Auto is added only when the listing produced at least one group.
    const QList<AssistantModelGroup> groups = GroupAssistantModels(AvailableAssistantModels);
    if (!groups.isEmpty()) models->addSeparator();
    for (const AssistantModelGroup& group : groups) {
        QMenu* sub = models->addMenu(group.Name);
        for (const QString& model : group.Models) modelItem(sub, model, model);
    }
    return m_modelMenu;
}

void MainWindowAssistant::OpenModelMenu() {
    // Opens the menu at the button's bottom-left corner: the point (0, height) is mapped to screen
    // coordinates.
    if (m_modelMenu && m_modelMenuButton)
        m_modelMenu->popup(m_modelMenuButton->mapToGlobal(QPoint(0, m_modelMenuButton->height())));
}

void MainWindowAssistant::SelectAssistantModel(const QString& model) {
    SelectedAssistantModel = model;
    // The provider takes its model when it is created, so changing the model needs a new session.
    RecreateAssistantSession();
    m_window->SetStatus(QStringLiteral("Assistant model set to ") + model + QStringLiteral("."));
}

QFuture<void> MainWindowAssistant::FetchAndRefreshModelsAsync() {
    const AssistantEnvironment environment = AssistantEnvironment::FromProcess();
    QFuture<QStringList> listing;
    // An environment endpoint with an API key takes precedence over Copilot; with neither and no
    // session, nothing is fetched.
    if (environment.Endpoint && environment.ApiKey)
        listing = OpenAiCompatibleAssistantProvider::FetchAvailableModelsAsync(
            HttpClientSettings{}, *environment.Endpoint, *environment.ApiKey, {});
    else if (GitHubSession && Copilot().FetchModels)
        listing = Copilot().FetchModels(GitHubSession->AccessToken, GetAssistantWorkspaceRoot());
    else
        return QtFuture::makeReadyFuture();
    return listing.then(UiThread(), WhileAlive(this, [this](QFuture<QStringList> done) {
                            QStringList models;
                            try {
                                models = done.result();
                            } catch (...) {
                                return;  // a failed listing leaves the menu as it was
                            }
                            // An empty listing is ignored like a failed one, keeping the previous
                            // models.
                            if (models.isEmpty()) return;
                            AvailableAssistantModels = models;
                            BuildAssistantModelContextMenu();
                            // The session is rebuilt because provider choice also depends on
                            // AvailableAssistantModels.
                            RecreateAssistantSession();
                        }));
}

void MainWindowAssistant::ShowAssistantActionMessage(const QString& text) {
    // Shown through the streaming channel as a status line, not as a transcript message.
    QueueAssistantStreamUpdate({AssistantStreamUpdateKind::Status, QStringLiteral("Working: ") + text, {}, {}});
}

// ---------------------------------------------------------------- prompts

bool MainWindowAssistant::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_promptBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and keypad Enter without Shift send the prompt and are consumed; Shift+Enter
        // falls through, so the box inserts a newline.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            m_window->RunUiGuardedAsync(std::function<QFuture<void>()>([this] { return SendAsync(); }));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MainWindowAssistant::SetRunning(bool running) {
    // Send and Stop swap visibility, and the prompt box is locked, for as long as a prompt is
    // running.
    if (m_sendButton) {
        m_sendButton->setEnabled(!running);
        m_sendButton->setVisible(!running);
    }
    if (m_promptBox) m_promptBox->setEnabled(!running);
    if (m_stopButton) m_stopButton->setVisible(running);
}

QFuture<void> MainWindowAssistant::SendAsync() {
    const QString prompt = m_promptBox ? m_promptBox->toPlainText() : QString();
    // A blank or whitespace-only prompt does nothing: no transcript entry, no timer and no
    // request.
    if (prompt.trimmed().isEmpty()) return QtFuture::makeReadyFuture();
    m_followNewest = true;  // the user's own prompt brings the end back into view
    AppendAssistantMessage(QStringLiteral("You"), prompt.trimmed());
    if (m_promptBox) m_promptBox->clear();
    if (!SelectedAssistantModel.trimmed().isEmpty())
        AppendAssistantMessage(QStringLiteral("Assistant"), IsAutoModel(SelectedAssistantModel)
                                                                ? QStringLiteral("Model: Auto")
                                                                : QStringLiteral("Model: ") + SelectedAssistantModel);
    SetRunning(true);
    // A new source replaces the previous one, and Stop and the destructor cancel whichever is
    // current.
    m_requestCancellation = std::make_unique<CancellationSource>();
    const CancellationToken token = m_requestCancellation->Token();
    // The time covers the whole prompt, every agent round included.
    auto* timeout = new QTimer(this);
    timeout->setSingleShot(true);
    CancellationSource* source = m_requestCancellation.get();
    // The timer cancels only if its source is still the current one, so a timer from an earlier
    // prompt cannot cancel a newer prompt.
    connect(timeout, &QTimer::timeout, this, [this, source] {
        if (m_requestCancellation.get() == source) source->Cancel();
    });
    // Agent mode gets 300 seconds and a plain prompt 60 seconds, measured from this call.
    timeout->start(AssistantAgentMode ? std::chrono::seconds(300) : std::chrono::seconds(60));
    BeginAssistantStreamingMessage();
    m_operations->BeginTurn(GetAssistantWorkspaceRoot(), token);

    IdeAssistantSession::StepHandler onStep;
    // Step reports exist only in agent mode and arrive off the UI thread, so each is posted to the
    // panel.
    if (AssistantAgentMode) {
        onStep = [self = QPointer<MainWindowAssistant>(this)](const QString& step) {
            PostToPanel(self, [step](MainWindowAssistant& panel) {
                panel.m_window->SetStatus(QStringLiteral("Agent: ") + step);
                panel.ShowAssistantActionMessage(step);
            });
        };
    }
    // The local copy keeps this session alive until its continuation runs, even if the member is
    // replaced mid-prompt.
    std::shared_ptr<IdeAssistantSession> session = m_session;
    return session
        ->ProcessPromptAsync(prompt, AssistantAllowEdits, AssistantAllowCommands, AssistantAgentMode, onStep,
                             StreamUpdateHandler(), token)
        .then(UiThread(), WhileAlive(this, [this, session, timeout](QFuture<QString> done) {
                  // The turn ends and the timer stops before the result is read, so a late timeout
                  // cannot cancel anything after completion.
                  m_operations->EndTurn();
                  timeout->stop();
                  timeout->deleteLater();
                  try {
                      const QString reply = done.result();
                      EndAssistantStreamingMessage();
                      AppendAssistantMessage(QStringLiteral("Assistant"), reply);
                  } catch (const AssistantUnauthorizedException&) {
                      // An authorization failure signs the user out instead of printing an error.
                      HandleAssistantDisconnected();
                  } catch (const OperationCanceledException&) {
                      // Cancellation from Stop also ends in this branch.
                      AppendAssistantMessage(QStringLiteral("Assistant"), QStringLiteral("Request timed out."));
                  } catch (const Exception& e) {
                      AppendAssistantMessage(QStringLiteral("Assistant"), QStringLiteral("Error: ") + e.Message());
                  } catch (const std::exception& e) {
                      AppendAssistantMessage(QStringLiteral("Assistant"),
                                             QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
                  }
                  // Each handled outcome ends the streamed message and unlocks the prompt.
                  EndAssistantStreamingMessage();
                  SetRunning(false);
                  if (m_promptBox) m_promptBox->setFocus();
                  UpdateAssistantChangeButtons();
                  // The status depends on pending undo entries, so unaccepted assistant edits stay
                  // announced after the reply.
                  m_window->SetStatus(m_undoEntries.isEmpty()
                                          ? QStringLiteral("Ready.")
                                          : QStringLiteral("Assistant changes pending. Accept or undo them."));
              }));
}

void MainWindowAssistant::Stop() {
    // Only requests cancellation; the SendAsync continuation does the cleanup when the session
    // finishes.
    if (m_requestCancellation) m_requestCancellation->Cancel();
}

void MainWindowAssistant::Clear() {
    // Only the conversation is cleared; pending file changes and their undo entries remain.
    m_session->ClearConversation();
    if (m_transcriptPanel) {
        // Deletes only direct children named as message items, leaving any other transcript
        // widgets in place.
        for (QWidget* item : m_transcriptPanel->findChildren<QWidget*>(QStringLiteral("AssistantMessageItem"),
                                                                       Qt::FindDirectChildrenOnly))
            delete item;
    }
    // The streaming pointers may refer to widgets just deleted, so they are reset before any later
    // update can use them.
    m_streamingMessageItem = nullptr;
    m_streamingMessageText = nullptr;
    if (m_clearButton) m_clearButton->setEnabled(false);
    m_window->SetStatus(m_undoEntries.isEmpty()
                            ? QStringLiteral("Assistant conversation cleared.")
                            : QStringLiteral("Assistant conversation cleared; file changes are still pending."));
}

}  // namespace ZavikBasic::Ide
