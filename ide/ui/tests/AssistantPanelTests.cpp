// The assistant panel in a real main window (offscreen) over a temporary workspace: the
// IDE operations, the streamed transcript, accepting and undoing the agent's changes, the
// sign-in states, and whole agent turns against the scripted local endpoint.
#include "common/Errors.h"
#include "ide/assistant/AssistantWorkspaceFiles.h"
#include "ide/assistant/tests/FakeHttpServer.h"
#include "ide/assistant/tests/WorkspaceFileBytes.h"
#include "ide/ui/CodeEditor.h"
#include "ide/ui/DocumentWorkspace.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/MainWindowAssistant.h"
#include "ide/ui/MainWindowAssistantOperations.h"
#include "ide/ui/TranscriptTextBlock.h"
#include "UiTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <future>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Assistant;
using namespace ZavikBasic::Ide::Testing;
using ZavikBasic::Ide::Assistant::Testing::ReadBytes;
using ZavikBasic::Ide::Assistant::Testing::WriteBytes;

namespace {

// Short helper that builds QStrings from the UTF-8 literals used throughout these tests.
QString Q(const char* text) { return QString::fromUtf8(text); }

// Pumps the UI thread until the condition holds (a generous bound for loaded machines).
bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // Returns false instead of failing, so callers pick ASSERT or EXPECT; with a condition
        // that is always false it serves as a plain event pump of fixed length.
        if (timer.elapsed() > milliseconds) return false;
        // Each pass handles queued events for up to 10 ms, so signals that worker threads post
        // reach their slots on the UI thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone leaves deleteLater requests undelivered; sending them here lets
        // tests wait for tabs and other objects to actually go away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The 1 ms sleep keeps the loop from spinning a core while workers make progress.
        QThread::msleep(1);
    }
    return true;
}

class AssistantPanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The assistant variables are cleared so a developer's own settings cannot reach the
        // window; AssistantTurnTest sets them again after this runs.
        for (const char* name : {"ASSISTANT_API_ENDPOINT", "ASSISTANT_API_KEY", "ASSISTANT_API_MODEL"}) qunsetenv(name);
        // Canonical, so expected paths match the resolved ones the operations report even when the
        // temporary folder sits behind a symbolic link.
        root = QFileInfo(workspace.path()).canonicalFilePath();
        window = std::make_unique<MainWindow>();
        window->resize(1200, 800);
        window->show();
        panel = window->AssistantPanel();
        // Built directly over the window, the panel and its shell commands, so tests can call the
        // tool operations without running a model turn.
        operations = std::make_shared<MainWindowAssistantOperations>(window.get(), panel, panel->ShellCommands());
    }
    void TearDown() override {
        // The operations hold a raw pointer to the window, so they are released first.
        operations.reset();
        window.reset();
        for (const char* name : {"ASSISTANT_API_ENDPOINT", "ASSISTANT_API_KEY", "ASSISTANT_API_MODEL"}) qunsetenv(name);
        UiTest::TearDown();
    }

    // The session calls the operations on its worker; so do the tests.
    template <class F>
    auto OffUi(F action) -> decltype(action()) {
        // std::launch::async forces a separate thread, standing in for the session's worker.
        auto future = std::async(std::launch::async, action);
        // The UI thread keeps pumping events instead of blocking in get(), so any work the
        // operation hands to the UI thread (opening a tab, reading editor text) can run; a plain
        // get() would hang on such work.
        EXPECT_TRUE(WaitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return future.get();
    }
    std::shared_ptr<DocumentTab> Open(const QString& path) {
        QFuture<std::shared_ptr<DocumentTab>> future = window->OpenDocumentByPathAsync(path);
        EXPECT_TRUE(WaitUntil([&] { return future.isFinished(); }));
        const std::shared_ptr<DocumentTab> document = future.result();
        // Made current because, outside a turn, the operations resolve relative paths against the
        // selected document's folder.
        if (document) window->Documents().Tabs()->setCurrentWidget(document->Tab);
        return document;
    }
    QString Path(const char* relative) const { return root + u'/' + Q(relative); }
    QString Status() const { return window->findChild<QLabel*>(Q("StatusTextBlock"))->text(); }
    QPushButton* Button(const char* name) const { return window->findChild<QPushButton*>(Q(name)); }
    // Signed in, with the side panel's AI tab in front.
    void ShowTranscript() {
        // A session with a placeholder token and login is enough for the panel to show its
        // signed-in controls.
        panel->GitHubSession = GitHubAuthSession{Q("t"), Q("me")};
        panel->UpdateAssistantAuthUiState();
        // The AI tab is found by its title in every tab widget, so the transcript becomes visible
        // and gets a real width for the layout tests.
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == Q("AI")) tabs->setCurrentIndex(i);
    }
    void Await(QFuture<void> future) {
        ASSERT_TRUE(WaitUntil([&] { return future.isFinished(); }));
    }
    // Flattens each top-level message item into the texts of its labels and text blocks joined by
    // '|', leaving out the role label; a reply with a line and a bullet reads e.g. 'Changed
    // <b>one</b> line:|• |main.zb'.
    QStringList TranscriptTexts() const {
        QStringList texts;
        QWidget* transcript = window->findChild<QWidget*>(Q("AssistantTranscriptPanel"));
        for (QWidget* item :
             transcript->findChildren<QWidget*>(Q("AssistantMessageItem"), Qt::FindDirectChildrenOnly)) {
            QStringList parts;
            for (QWidget* child : item->findChildren<QWidget*>()) {
                if (auto* label = qobject_cast<QLabel*>(child);
                    label && label->objectName() != Q("AssistantMessageRole"))
                    parts << label->text();
                // TranscriptTextBlock is not a QLabel, so its text is collected separately.
                if (auto* block = dynamic_cast<TranscriptTextBlock*>(child)) parts << block->text();
            }
            texts << parts.join(u'|');
        }
        return texts;
    }

    QTemporaryDir workspace;
    QString root;
    std::unique_ptr<MainWindow> window;
    MainWindowAssistant* panel = nullptr;
    std::shared_ptr<MainWindowAssistantOperations> operations;
};

// ---------------------------------------------------------------- operations

TEST_F(AssistantPanelTest, PathsResolveAgainstTheSelectedDocumentsFolder) {
    WriteBytes(Path("main.zb"), "Print 1\n");
    WriteBytes(Path("src/a.zb"), "Print \"a\"\r\n");
    // Without a document the process's folder is the root.
    EXPECT_EQ(OffUi([&] { return operations->ReadFile(Q("src/a.zb")); }),
              Q("File not found: ") + QDir::current().absoluteFilePath(Q("src/a.zb")));
    Open(Path("main.zb"));
    // Once main.zb is open, the same relative path resolves against its folder; an absolute path
    // inside the workspace gives the same text, with its CRLF kept as on disk.
    EXPECT_EQ(OffUi([&] { return operations->ReadFile(Q("src/a.zb")); }), Q("Print \"a\"\r\n"));
    EXPECT_EQ(OffUi([&] { return operations->ReadFile(Path("src/a.zb")); }), Q("Print \"a\"\r\n"));
    // A missing file is answered with text rather than an exception, naming the resolved absolute
    // path.
    EXPECT_EQ(OffUi([&] { return operations->ReadFile(Q("nope.zb")); }), Q("File not found: ") + Path("nope.zb"));
    // The search ignores case ('PRINT' finds 'Print') and reports 'relative path:line: text'
    // without the line ending.
    EXPECT_EQ(OffUi([&] { return operations->SearchWorkspace(Q("a.zb"), Q("PRINT")); }),
              QStringList{Q("src/a.zb:1: Print \"a\"")});
    // The context wraps the editor's LF text in a zavikbasic fence; the blank line before the
    // closing fence comes from the text's own trailing newline.
    EXPECT_EQ(OffUi([&] { return operations->GetEditorContext(); }),
              Q("Active editor file: ") + Path("main.zb") + Q("\n```zavikbasic\nPrint 1\n\n```"));
}

TEST_F(AssistantPanelTest, ReplaceRecordsOneSnapshotAndLeavesTheTabDirty) {
    WriteBytes(Path("main.zb"), "x = abab\r\n");
    const auto main = Open(Path("main.zb"));
    // Both non-overlapping 'ab' in 'abab' are replaced, so the count is 2.
    EXPECT_EQ(OffUi([&] { return operations->ReplaceInFile(Q("main.zb"), Q("ab"), Q("c")); }),
              Q("Replaced 2 occurrence(s) in ") + Path("main.zb") + Q("."));
    // The file on disk keeps its CRLF ending, while the editor shows the same change with LF.
    EXPECT_EQ(ReadBytes(Path("main.zb")), QByteArray("x = cc\r\n"));
    EXPECT_EQ(main->Editor->Text(), Q("x = cc\n"));
    // Dirty until the change is accepted; accepting is what marks the tab as saved.
    EXPECT_TRUE(main->IsDirty);
    EXPECT_EQ(OffUi([&] { return operations->ReplaceInFile(Q("main.zb"), Q("cc"), Q("d")); }),
              Q("Replaced 1 occurrence(s) in ") + Path("main.zb") + Q("."));
    EXPECT_EQ(OffUi([&] { return operations->ReplaceInFile(Q("main.zb"), Q("zz"), Q("d")); }),
              Q("No replacements were made."));
    EXPECT_EQ(OffUi([&] { return operations->ReplaceInFile(Q("gone.zb"), Q("a"), Q("b")); }),
              Q("File not found: ") + Path("gone.zb"));
    // Two replacements changed the file, yet only one entry is kept, holding the text from before
    // the first; the miss and the missing file record nothing.
    ASSERT_EQ(panel->AgentUndoEntries().size(), 1);
    EXPECT_EQ(panel->AgentUndoEntries()[0], (AgentUndoEntry{Path("main.zb"), Q("x = abab\r\n")}));
    EXPECT_TRUE(Button("AssistantUndoButton")->isEnabled());
    EXPECT_TRUE(Button("AssistantAcceptButton")->isEnabled());
}

TEST_F(AssistantPanelTest, ReplaceRefusesATabWithUnsavedEditsAndRecordsNothing) {
    WriteBytes(Path("main.zb"), "Print 1\n");
    const auto main = Open(Path("main.zb"));
    // ReplaceText changes only the editor, so the tab now holds unsaved text that differs from the
    // disk.
    main->Editor->ReplaceText(Q("Print 2\n"));
    // The agent is refused rather than writing under unsaved edits; the disk stays as it was and
    // no undo entry is left behind.
    EXPECT_EQ(OffUi([&] { return operations->ReplaceInFile(Q("main.zb"), Q("1"), Q("3")); }),
              Q("Could not change main.zb because its editor tab has unsaved changes."));
    EXPECT_EQ(ReadBytes(Path("main.zb")), QByteArray("Print 1\n"));
    EXPECT_TRUE(panel->AgentUndoEntries().isEmpty());
}

TEST_F(AssistantPanelTest, CreateRecordsTheOldTextOrItsAbsenceAndOpensTheFile) {
    WriteBytes(Path("main.zb"), "Print 1\n");
    Open(Path("main.zb"));
    // The missing lib folder is created, and the answer names only the file's name.
    EXPECT_EQ(OffUi([&] { return operations->CreateFile(Q("lib/new.zb"), Q("Print 2\n")); }),
              Q("Created and opened new.zb in the editor."));
    EXPECT_EQ(ReadBytes(Path("lib/new.zb")), QByteArray("Print 2\n"));
    const auto created = window->FindDocumentByPath(Path("lib/new.zb"));
    ASSERT_TRUE(created);
    // The new tab is dirty like a replaced one, waiting for accept or undo.
    EXPECT_TRUE(created->IsDirty);
    EXPECT_EQ(window->Documents().Tabs()->currentWidget(), created->Tab);
    WriteBytes(Path("old.zb"), "old\n");
    // The new tab is selected, so outside a turn the workspace is now its folder; a turn
    // keeps the root it started with.
    EXPECT_THROW(OffUi([&] { return operations->CreateFile(Q("../old.zb"), Q("new\n")); }),
                 PathOutsideWorkspaceException);
    // BeginTurn fixes the root for the turn, so 'old.zb' lands in the workspace root and not in
    // lib/, even though lib/new.zb's tab is selected.
    operations->BeginTurn(root, {});
    EXPECT_EQ(OffUi([&] { return operations->CreateFile(Q("old.zb"), Q("new\n")); }),
              Q("Created and opened old.zb in the editor."));
    operations->EndTurn();
    // Entries keep their order; nullopt marks a file that did not exist before, while the existing
    // old.zb keeps its previous text for restoring.
    EXPECT_EQ(panel->AgentUndoEntries(),
              (QList<AgentUndoEntry>{{Path("lib/new.zb"), std::nullopt}, {Path("old.zb"), Q("old\n")}}));
}

TEST_F(AssistantPanelTest, IdeActionsAnswerWithTheirTexts) {
    // Each IDE action answers with text the model can read: a missing document, an unknown action
    // and a blank path are answered, not thrown.
    EXPECT_EQ(OffUi([&] { return operations->IdeAction(Q("check_syntax"), Q("")); }),
              Q("No document is open to check."));
    EXPECT_EQ(OffUi([&] { return operations->IdeAction(Q("dance"), Q("")); }), Q("Unknown IDE action: dance"));
    EXPECT_EQ(OffUi([&] { return operations->IdeAction(Q("set_main_file"), Q("  ")); }),
              Q("A file path is required for set_main_file."));
    WriteBytes(Path("main.zb"), "Dim x As Integer\n");
    const auto main = Open(Path("main.zb"));
    // On failure, the streamed message prints the actual answer.
    EXPECT_EQ(OffUi([&] { return operations->IdeAction(Q("check_syntax"), Q("")); }),
              Q("Syntax check passed \u2014 no diagnostics reported."))
        << OffUi([&] { return operations->IdeAction(Q("check_syntax"), Q("")); }).toStdString();
    // After a call to an unknown routine is added, the check reports it with its 1-based line.
    main->Editor->ReplaceText(Q("Dim x As Integer\nNope 1\n"));
    EXPECT_EQ(OffUi([&] { return operations->IdeAction(Q("check_syntax"), Q("")); }),
              Q("Line 2: unknown routine 'Nope'"))
        << OffUi([&] { return operations->IdeAction(Q("check_syntax"), Q("")); }).toStdString();
    for (int i = 0; i < 2; ++i) {  // the second time it stays the main file
        EXPECT_EQ(OffUi([&] { return operations->IdeAction(Q("set_main_file"), Q("main.zb")); }),
                  Q("Main file set to main.zb."));
        ASSERT_TRUE(window->MainDocument());
        EXPECT_EQ(window->MainDocument()->FilePath, Path("main.zb"));
    }
    // A path that cannot be opened is reported with its resolved absolute path.
    EXPECT_EQ(OffUi([&] { return operations->IdeAction(Q("set_main_file"), Q("missing.zb")); }),
              Q("Could not open file: ") + Path("missing.zb"));
}

// ---------------------------------------------------------------- accept and undo

TEST_F(AssistantPanelTest, UndoRestoresBytesDeletesCreatedFilesAndClosesTheirTabs) {
    // A non-ASCII character as UTF-8 bytes plus CRLF endings: undo must bring back these exact
    // bytes, not the editor's decoded LF text.
    const QByteArray original = "Print \"\xC3\xA9\"\r\nEnd\r\n";
    WriteBytes(Path("main.zb"), original);
    const auto main = Open(Path("main.zb"));
    OffUi([&] { return operations->ReplaceInFile(Q("main.zb"), Q("End"), Q("Stop")); });
    // Two changes to one file share one entry; with the created file that makes two entries, which
    // the final status counts.
    OffUi([&] { return operations->ReplaceInFile(Q("main.zb"), Q("Stop"), Q("Halt")); });
    OffUi([&] { return operations->CreateFile(Path("made.zb"), Q("x\n")); });
    ASSERT_TRUE(window->FindDocumentByPath(Path("made.zb")));
    // UndoAsync returns a QFuture; Await pumps the UI thread until it finishes.
    Await(panel->UndoAsync());
    EXPECT_EQ(ReadBytes(Path("main.zb")), original);
    EXPECT_FALSE(QFileInfo::exists(Path("made.zb")));
    // The created file's tab closes through the event loop, so the test waits for it rather than
    // checking at once.
    EXPECT_TRUE(WaitUntil([&] { return !window->FindDocumentByPath(Path("made.zb")); }));
    // The editor is reloaded from the restored file, decoded and with LF endings, and is clean
    // again.
    EXPECT_EQ(main->Editor->Text(), Q("Print \"\u00e9\"\nEnd\n"));
    EXPECT_FALSE(main->IsDirty);
    EXPECT_TRUE(panel->AgentUndoEntries().isEmpty());
    EXPECT_FALSE(Button("AssistantUndoButton")->isEnabled());
    EXPECT_EQ(Status(), Q("Undid 2 agent change(s)."));
}

TEST_F(AssistantPanelTest, AcceptCleansTabsAndCountsEveryEntry) {
    WriteBytes(Path("main.zb"), "Print 1\n");
    WriteBytes(Path("closed.zb"), "Print 2\n");
    const auto main = Open(Path("main.zb"));
    OffUi([&] { return operations->ReplaceInFile(Q("main.zb"), Q("1"), Q("3")); });
    // An entry added by hand for a file with no open tab; Accept still counts it, so 2 is reported
    // although only one tab was cleaned.
    panel->AgentUndoEntries().append({Path("closed.zb"), Q("Print 0\n")});  // a change whose file is not open
    Await(panel->AcceptAsync());
    EXPECT_FALSE(main->IsDirty);
    // Accepting records the tab's current text as saved and leaves the agent's change on disk.
    EXPECT_EQ(main->SavedText, Q("Print 3\n"));
    EXPECT_EQ(ReadBytes(Path("main.zb")), QByteArray("Print 3\n"));
    EXPECT_EQ(Status(), Q("Accepted 2 agent change(s)."));
    EXPECT_TRUE(panel->AgentUndoEntries().isEmpty());
}

TEST_F(AssistantPanelTest, TypingIntoAChangedTabBlocksAcceptAndUndo) {
    WriteBytes(Path("main.zb"), "Print 1\n");
    const auto main = Open(Path("main.zb"));
    OffUi([&] { return operations->ReplaceInFile(Q("main.zb"), Q("1"), Q("3")); });
    // A user edit on top of the agent's change; accept and undo then both refuse, naming the file,
    // and keep the entry.
    main->Editor->ReplaceText(Q("Print 3 typed\n"));
    Await(panel->AcceptAsync());
    EXPECT_EQ(Status(), Q("Cannot accept while main.zb has unsaved edits."));
    Await(panel->UndoAsync());
    EXPECT_EQ(Status(), Q("Cannot undo while main.zb has unsaved edits."));
    EXPECT_EQ(panel->AgentUndoEntries().size(), 1);
    // Once the editor again matches the changed file, undo goes through and restores the original
    // bytes.
    main->Editor->ReplaceText(Q("Print 3\n"));
    Await(panel->UndoAsync());
    EXPECT_EQ(ReadBytes(Path("main.zb")), QByteArray("Print 1\n"));
}

TEST_F(AssistantPanelTest, AgentFileChangesOpenTheirTabOrSpareTheUsersEdits) {
    WriteBytes(Path("agent.zb"), "Print 9\n");
    // A FileChanged update carries the path and the text from before the change; for a file with
    // no tab, the panel opens one, selects it and marks it dirty.
    panel->QueueAssistantStreamUpdate(
        {AssistantStreamUpdateKind::FileChanged, Q(""), Path("agent.zb"), Q("Print 0\n")});
    ASSERT_TRUE(WaitUntil([&] { return window->FindDocumentByPath(Path("agent.zb")) != nullptr; }));
    const auto opened = window->FindDocumentByPath(Path("agent.zb"));
    EXPECT_TRUE(WaitUntil([&] { return opened->IsDirty; }));
    EXPECT_EQ(window->Documents().Tabs()->currentWidget(), opened->Tab);
    EXPECT_EQ(Status(), Q("Assistant changed agent.zb. Accept or undo the change."));

    WriteBytes(Path("user.zb"), "Print 1\n");
    const auto user = Open(Path("user.zb"));
    user->Editor->ReplaceText(Q("Print mine\n"));
    // The disk changes behind an open tab that has its own unsaved edits, the way an agent's tool
    // would change it.
    WriteBytes(Path("user.zb"), "Print agent\n");
    panel->QueueAssistantStreamUpdate({AssistantStreamUpdateKind::FileChanged, Q(""), Path("user.zb"), Q("Print 1\n")});
    // The update is applied later on the UI thread, so the test waits for the status.
    ASSERT_TRUE(WaitUntil([&] { return Status().contains(Q("on disk")); }));
    EXPECT_EQ(Status(), Q("Assistant changed user.zb on disk; its tab has unsaved edits and was not overwritten."));
    // The user's text is kept, yet the change is still recorded: two entries now, and undo is
    // blocked by this tab.
    EXPECT_EQ(user->Editor->Text(), Q("Print mine\n"));
    EXPECT_EQ(panel->AgentUndoEntries().size(), 2);
    Await(panel->UndoAsync());
    EXPECT_EQ(Status(), Q("Cannot undo while user.zb has unsaved edits."));
}

// ---------------------------------------------------------------- streaming

TEST_F(AssistantPanelTest, UpdatesFromSeveralThreadsAreMergedByOneFlush) {
    panel->BeginAssistantStreamingMessage();
    TranscriptTextBlock* text = panel->StreamingMessageText();
    ASSERT_TRUE(text);
    // A new streaming message shows a placeholder until an update arrives.
    EXPECT_EQ(text->text(), Q("Thinking\u2026"));
    panel->QueueAssistantStreamUpdate({AssistantStreamUpdateKind::Status, Q("first"), {}, {}});
    panel->QueueAssistantStreamUpdate({AssistantStreamUpdateKind::Status, Q("second"), {}, {}});
    // With a condition that is always false, WaitUntil pumps events for 50 ms, long enough for the
    // queued flush to run.
    WaitUntil([] { return false; }, 50);
    // Status updates replace one another, so only the last one is shown.
    EXPECT_EQ(text->text(), Q("second"));

    const QString before = text->text();
    // Four threads queue 50 one-letter deltas each; every delta must be kept, whichever thread
    // queued it.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i)
                panel->QueueAssistantStreamUpdate(
                    {AssistantStreamUpdateKind::ContentDelta, QString(QChar(u'a' + t)), {}, {}});
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(text->text(), before);  // nothing is drawn off the UI thread
    // 200 characters in all; how the threads' letters interleave is not fixed, so only the count
    // of each letter is checked.
    WaitUntil([&] { return text->text().size() == 200; }, 30000);
    const QString shown = text->text();
    ASSERT_EQ(shown.size(), 200);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(shown.count(QChar(u'a' + t)), 50);
    // Once reply text is shown, statuses no longer replace it.
    panel->QueueAssistantStreamUpdate({AssistantStreamUpdateKind::Status, Q("late"), {}, {}});
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(text->text(), shown);
    panel->EndAssistantStreamingMessage();
    // Ending the message drops the streaming target, and a delta after that adds nothing to the
    // transcript.
    EXPECT_EQ(panel->StreamingMessageText(), nullptr);
    panel->QueueAssistantStreamUpdate({AssistantStreamUpdateKind::ContentDelta, Q("dropped"), {}, {}});
    WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(TranscriptTexts().isEmpty());
}

TEST_F(AssistantPanelTest, ClearingWhileStreamingDropsTheRestButKeepsPendingChanges) {
    // A pending change added by hand, so the clear has to keep it and say so.
    panel->AgentUndoEntries().append({Path("x.zb"), std::nullopt});
    panel->BeginAssistantStreamingMessage();
    panel->AppendAssistantMessage(Q("You"), Q("hello  \n"));
    // Clear drops the streaming message and the 'You' message, and the status says file changes
    // are still pending.
    panel->Clear();
    EXPECT_EQ(Status(), Q("Assistant conversation cleared; file changes are still pending."));
    // Clear is disabled while the transcript is empty and enabled again once a message is added.
    EXPECT_FALSE(Button("AssistantClearButton")->isEnabled());
    // A late delta for the cleared stream is dropped.
    panel->QueueAssistantStreamUpdate({AssistantStreamUpdateKind::ContentDelta, Q("late"), {}, {}});
    WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(TranscriptTexts().isEmpty());
    panel->EndAssistantStreamingMessage();
    panel->AppendAssistantMessage(Q("Assistant"), Q("final"));
    // Only 'final' is listed, because TranscriptTexts leaves out the role label.
    EXPECT_EQ(TranscriptTexts(), QStringList{Q("final")});
    EXPECT_TRUE(Button("AssistantClearButton")->isEnabled());
}

// ---------------------------------------------------------------- sign-in states

TEST_F(AssistantPanelTest, SignInStatesShowTheirControls) {
    QWidget* signedOutPanel = window->findChild<QWidget*>(Q("AssistantUnauthorizedPanel"));
    QWidget* promptPanel = window->findChild<QWidget*>(Q("AssistantAuthorizedPanel"));
    // Each case sets the two inputs (signing in, signed in) and the control states they must give.
    struct Case {
        const char* name;
        bool signingIn;
        bool signedIn;
        bool signInShown;
        bool signOutEnabled;
    };
    for (const Case& c : {Case{"signed out", false, false, true, false}, Case{"signing in", true, false, false, false},
                          Case{"signed in", false, true, false, true}}) {
        panel->IsAssistantSigningIn = c.signingIn;
        panel->GitHubSession = c.signedIn ? std::optional(GitHubAuthSession{Q("t"), Q("me")}) : std::nullopt;
        panel->UpdateAssistantAuthUiState();
        // The sign-in button is shown and enabled together, and only when signed out and not
        // signing in.
        EXPECT_EQ(!Button("AssistantSignInButton")->isHidden(), c.signInShown) << c.name;
        EXPECT_EQ(Button("AssistantSignInButton")->isEnabled(), c.signInShown) << c.name;
        EXPECT_EQ(Button("AssistantSignOutButton")->isEnabled(), c.signOutEnabled) << c.name;
        EXPECT_EQ(!signedOutPanel->isHidden(), !c.signedIn) << c.name;
        EXPECT_EQ(!promptPanel->isHidden(), c.signedIn) << c.name;
    }
    panel->IsAssistantSigningIn = true;
    panel->UpdateAssistantAuthUiState();
    // The progress text is split: the line starting 'Code: ' goes to the code label without its
    // prefix, and the other lines, in order, go to the info label.
    panel->OnSignInProgress(Q("Open https://example.invalid/device\nthen\nCode: WXYZ-1234\nand return."));
    EXPECT_EQ(window->findChild<QLabel*>(Q("AssistantAuthCodeLabel"))->text(), Q("WXYZ-1234"));
    EXPECT_EQ(window->findChild<QLabel*>(Q("AssistantAuthorizationInfoLabel"))->text(),
              Q("Open https://example.invalid/device\nthen\nand return."));
    EXPECT_EQ(Status(), Q("Waiting for GitHub device authorization..."));
    // A click while a sign-in runs does nothing.
    Await(panel->SignInAsync());
    // The code label still shows the earlier code, so no second sign-in began.
    EXPECT_EQ(window->findChild<QLabel*>(Q("AssistantAuthCodeLabel"))->text(), Q("WXYZ-1234"));
}

TEST_F(AssistantPanelTest, AFailedSignInIsReportedAndSignsNobodyIn) {
    Assistant::Testing::FakeHttpServer server;
    // The fake server answers the first request with HTTP 500, so the sign-in fails at its first
    // step.
    server.EnqueueJson(R"({"error":"nope"})", 500);
    // Both GitHub hosts point at the local fake server, so the service only talks to it.
    GitHubHosts hosts{QUrl(server.Url()), QUrl(server.Url())};
    panel->SetSignInService(std::make_shared<GitHubSignInService>(HttpClientSettings{}, hosts));
    Await(panel->SignInAsync());
    EXPECT_EQ(Status(), Q("Assistant sign-in failed."));
    EXPECT_FALSE(panel->GitHubSession.has_value());
    EXPECT_FALSE(panel->IsAssistantSigningIn);
    EXPECT_FALSE(Button("AssistantSignInButton")->isHidden());
    const QStringList transcript = TranscriptTexts();
    ASSERT_EQ(transcript.size(), 1);
    // The failure shows in the transcript as one message; only its prefix is checked.
    EXPECT_TRUE(transcript[0].startsWith(Q("GitHub sign-in failed: "))) << transcript[0].toStdString();
}

TEST_F(AssistantPanelTest, ClosingTheWindowCancelsASignInWhoseServiceLastsUntilItsWorkerEnds) {
    Assistant::Testing::FakeHttpServer server;
    // A device-code reply with a long expiry, so the sign-in goes on to polling and waits there.
    server.EnqueueJson(R"({"device_code":"d","user_code":"U","verification_uri":"https://example.invalid/device",)"
                       R"("interval":1,"expires_in":900})");
    struct Poll {
        std::atomic<bool> Waiting = false;
        std::atomic<bool> Ended = false;
        std::atomic<bool> Cancelled = false;
        std::atomic<bool> ServiceAlive = false;
    };
    // Shared with the wait lambda through a shared_ptr, so the flags outlive the window and its
    // panel.
    auto poll = std::make_shared<Poll>();
    auto service = std::make_shared<GitHubSignInService>(HttpClientSettings{},
                                                         GitHubHosts{QUrl(server.Url()), QUrl(server.Url())});
    // A weak pointer watches the service's lifetime without keeping it alive.
    const std::weak_ptr<GitHubSignInService> weak = service;
    // Opening the browser does nothing in the test.
    service->SetBrowserOpener([](const QString&) {});
    // The wait between polls, which only the sign-in's cancellation ends.
    service->SetWait([poll, weak](std::chrono::seconds, const CancellationToken& cancellation) {
        poll->Waiting = true;
        // Waits up to ten minutes unless cancelled; a wait that is never cancelled makes the waits
        // below time out and fail.
        poll->Cancelled = cancellation.WaitForCancellation(std::chrono::minutes(10));
        poll->ServiceAlive = !weak.expired();  // the worker goes on inside the service
        poll->Ended = true;
        // After a cancellation this throws, which ends the sign-in's worker.
        cancellation.ThrowIfCancellationRequested();
    });
    panel->SetSignInService(service);
    // The test drops its own reference, so from here only the panel and the running worker keep
    // the service alive.
    service.reset();
    panel->SignInAsync();
    ASSERT_TRUE(WaitUntil([&] { return poll->Waiting.load(); }));

    // Destroying the window must cancel the sign-in that is running.
    window.reset();
    ASSERT_TRUE(WaitUntil([&] { return poll->Ended.load(); }));
    EXPECT_TRUE(poll->Cancelled);
    // The service was still alive during the wait although the window that held it was gone,
    // because the worker keeps it.
    EXPECT_TRUE(poll->ServiceAlive);
    EXPECT_TRUE(WaitUntil([&] { return weak.expired(); }));  // released once the worker is done
}

// ---------------------------------------------------------------- whole turns

QByteArray ToolCallReply(const QByteArray& name, const QByteArray& argumentsJson) {
    // Builds a chat-completions reply with a single tool call whose arguments travel as a JSON
    // string inside the JSON.
    QByteArray escaped = argumentsJson;
    // Backslashes are doubled before quotes are escaped; the other order would also double the
    // backslashes just put in front of the quotes.
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    return R"({"choices":[{"message":{"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":")" +
           name + R"(","arguments":")" + escaped + R"("}}]}}]})";
}

QByteArray TextReply(const QByteArray& text) {
    // The text is spliced in raw, so callers write JSON escapes themselves, as the '\\n' in the
    // replies below.
    return R"({"choices":[{"message":{"role":"assistant","content":")" + text + R"("}}]})";
}

class AssistantTurnTest : public AssistantPanelTest {
protected:
    void SetUp() override {
        AssistantPanelTest::SetUp();
        // The session's endpoint, key and model come from these variables; the endpoint is the
        // fake server's chat path.
        qputenv("ASSISTANT_API_ENDPOINT", server.Url(Q("/v1/chat/completions")).toUtf8());
        qputenv("ASSISTANT_API_KEY", "test-key");
        qputenv("ASSISTANT_API_MODEL", "test-model");
        // The session's waiter returns at once unless cancelled, so its waits cost no time.
        panel->SetSessionWaiter(
            [](std::chrono::milliseconds, const CancellationToken& c) { c.ThrowIfCancellationRequested(); });
        panel->GitHubSession = GitHubAuthSession{Q("t"), Q("me")};
        // Agent mode with edits and commands allowed, so tool calls are carried out.
        panel->AssistantAgentMode = panel->AssistantAllowEdits = panel->AssistantAllowCommands = true;
        // No model listing here: it would take the scripted replies.
        panel->SelectedAssistantModel = InitialAssistantModel(AssistantEnvironment::FromProcess());
        // Recreated so the session picks up the variables, mode and model just set.
        panel->RecreateAssistantSession();
        panel->UpdateAssistantAuthUiState();
    }
    void Send(const QString& prompt) {
        window->findChild<QPlainTextEdit*>(Q("AssistantPromptTextBox"))->setPlainText(prompt);
        Button("AssistantSendButton")->click();
    }
    // Idle means Send is shown and Stop hidden; during a turn the two swap.
    bool Idle() const {
        return !Button("AssistantSendButton")->isHidden() && Button("AssistantStopButton")->isHidden();
    }

    Assistant::Testing::FakeHttpServer server;
};

TEST_F(AssistantTurnTest, AnAgentTurnReadsReplacesAndAnswersThenUndoAndAcceptWork) {
    const QByteArray original = "Print \"old\"\r\nEnd\r\n";
    WriteBytes(Path("main.zb"), original);
    const auto main = Open(Path("main.zb"));
    // Three replies in order: a read, a replace and a final text answer; each request after a tool
    // call carries that tool's result.
    server.EnqueueJson(ToolCallReply("read_file", R"({"path":"main.zb"})"));
    server.EnqueueJson(ToolCallReply("replace_in_file", R"({"path":"main.zb","old_text":"old","new_text":"new"})"));
    server.EnqueueJson(TextReply("Changed **one** line:\\n- main.zb"));
    Send(Q("Change old to new"));
    // Send returns at once while the turn runs on the session's worker.
    EXPECT_FALSE(Idle());
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    EXPECT_EQ(ReadBytes(Path("main.zb")), QByteArray("Print \"new\"\r\nEnd\r\n"));
    const std::vector<Assistant::Testing::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The file's text went back to the model as the read tool's result.
    EXPECT_TRUE(requests[1].Body.contains(R"("content":"Print \u0022old\u0022\r\nEnd\r\n")"))
        << requests[1].Body.toStdString();
    // Markdown in the answer becomes bold markup and a bullet, split across widgets as
    // TranscriptTexts joins them.
    EXPECT_EQ(TranscriptTexts().last(), Q("Changed <b>one</b> line:|\u2022 |main.zb"));
    EXPECT_EQ(Status(), Q("Assistant changes pending. Accept or undo them."));
    EXPECT_TRUE(main->IsDirty);

    Button("AssistantUndoButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return panel->AgentUndoEntries().isEmpty(); }));
    EXPECT_EQ(ReadBytes(Path("main.zb")), original);
    EXPECT_FALSE(main->IsDirty);

    // A second turn after the undo: 'old' is back on disk and matches again, and accepting keeps
    // 'newer' and cleans the tab.
    server.EnqueueJson(ToolCallReply("replace_in_file", R"({"path":"main.zb","old_text":"old","new_text":"newer"})"));
    server.EnqueueJson(TextReply("Done."));
    Send(Q("Again"));
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    EXPECT_TRUE(main->IsDirty);
    Button("AssistantAcceptButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return panel->AgentUndoEntries().isEmpty(); }));
    EXPECT_FALSE(main->IsDirty);
    EXPECT_EQ(ReadBytes(Path("main.zb")), QByteArray("Print \"newer\"\r\nEnd\r\n"));
}

TEST_F(AssistantTurnTest, StopEndsANeverEndingCommandWithItsProcessGroup) {
    WriteBytes(Path("main.zb"), "Print 1\n");
    Open(Path("main.zb"));
    // The shell starts a sleeping child in the background, writes its process id to child.pid and
    // waits on it, so the command never ends by itself.
    server.EnqueueJson(ToolCallReply("run_command", R"({"command":"sleep 1000 & echo $! > child.pid; wait"})"));
    Send(Q("Run forever"));
    ASSERT_TRUE(WaitUntil([&] { return !ReadBytes(Path("child.pid")).trimmed().isEmpty(); }));
    const pid_t child = static_cast<pid_t>(ReadBytes(Path("child.pid")).trimmed().toLongLong());
    // kill with signal 0 only checks that the process exists.
    ASSERT_EQ(::kill(child, 0), 0);
    Button("AssistantStopButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    // A stopped turn is reported as timed out.
    EXPECT_EQ(TranscriptTexts().last(), Q("Request timed out."));
    // Gone means /proc has no entry for the process or shows it as a zombie (state Z), which has
    // ended and only waits to be reaped.
    const auto gone = [child] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    // Stopping must end the background child as well, not only the shell that started it.
    EXPECT_TRUE(WaitUntil(gone, 30000));
}

TEST_F(AssistantTurnTest, EnterSendsAndShiftEnterAddsALine) {
    server.EnqueueJson(TextReply("Hi."));
    // Chat mode, so the turn is a single text reply with no tool calls.
    panel->AssistantAgentMode = false;
    auto* box = window->findChild<QPlainTextEdit*>(Q("AssistantPromptTextBox"));
    box->setFocus();
    QTest::keyClicks(box, Q("one"));
    // Shift+Return inserts a newline instead of sending.
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(box, Q("two"));
    EXPECT_EQ(box->toPlainText(), Q("one\ntwo"));
    QTest::keyClick(box, Qt::Key_Return);
    // Plain Return sends, and the box stays disabled while the turn runs.
    EXPECT_FALSE(box->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    // The transcript holds the prompt, a line naming the model taken from the environment, and the
    // reply.
    EXPECT_EQ(TranscriptTexts(), (QStringList{Q("one\ntwo"), Q("Model: test-model"), Q("Hi.")}))
        << TranscriptTexts().join(Q("#")).toStdString();
    EXPECT_TRUE(box->toPlainText().isEmpty());
}

// The tool results the model received, in order (parsed from the last request).
QStringList ToolResults(const std::vector<Assistant::Testing::RecordedRequest>& requests) {
    QStringList results;
    // Each request repeats the whole conversation, so the last one holds every tool result so far.
    if (requests.empty()) return results;
    const QJsonArray messages = QJsonDocument::fromJson(requests.back().Body).object().value(Q("messages")).toArray();
    for (const QJsonValue& message : messages)
        if (message.toObject().value(Q("role")).toString() == Q("tool"))
            results << message.toObject().value(Q("content")).toString();
    return results;
}

TEST_F(AssistantTurnTest, ToolPathsOutsideTheWorkspaceAreToolErrors) {
    QTemporaryDir outside;
    const QString away = QFileInfo(outside.path()).canonicalFilePath();
    WriteBytes(away + Q("/secret.txt"), "secret\n");
    // A link inside the workspace that points outside it; paths through it must be refused once
    // resolved.
    ASSERT_TRUE(QFile::link(away, Path("link")));
    WriteBytes(Path("main.zb"), "Print 1\n");
    Open(Path("main.zb"));
    // The workspace's parent folder, where '../escaped.txt' would land.
    const QString escaped = QFileInfo(root).path() + Q("/escaped.txt");
    // Each call must be refused with one message that quotes the path exactly as given: absolute
    // paths, '..' climbs and the link, across read, create, replace, open and set-main.
    const struct {
        const char* tool;
        QByteArray arguments;
        QString path;
    } calls[] = {
        {"read_file", R"({"path":"/etc/hostname"})", Q("/etc/hostname")},
        {"read_file", R"({"path":"../../../../etc/hostname"})", Q("../../../../etc/hostname")},
        {"read_file", R"({"path":"link/secret.txt"})", Q("link/secret.txt")},
        {"create_file", R"({"path":"../escaped.txt","content":"x"})", Q("../escaped.txt")},
        {"create_file", R"({"path":")" + away.toUtf8() + R"(/new.txt","content":"x"})", away + Q("/new.txt")},
        {"replace_in_file", R"({"path":"link/secret.txt","old_text":"secret","new_text":"x"})", Q("link/secret.txt")},
        {"open_file", R"({"path":"/etc/hostname"})", Q("/etc/hostname")},
        {"set_main_file", R"({"path":"../x.zb"})", Q("../x.zb")},
    };
    for (const auto& call : calls) server.EnqueueJson(ToolCallReply(call.tool, call.arguments));
    // A final read by absolute path inside the workspace shows that refusal depends on where the
    // path leads, not on its form.
    server.EnqueueJson(ToolCallReply("read_file", (Q("{\"path\":\"") + Path("main.zb") + Q("\"}")).toUtf8()));
    server.EnqueueJson(TextReply("Done."));
    Send(Q("Look around"));
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    QStringList expected;
    for (const auto& call : calls)
        expected << Q("Tool error: Path '") + call.path + Q("' is outside the workspace '") + root + Q("'.");
    expected << Q("Print 1\n");  // an absolute path inside still works
    EXPECT_EQ(ToolResults(server.Requests()), expected);
    // Nothing was written outside, the linked file is unchanged and no undo entry was made.
    EXPECT_FALSE(QFileInfo::exists(escaped));
    EXPECT_FALSE(QFileInfo::exists(away + Q("/new.txt")));
    EXPECT_EQ(ReadBytes(away + Q("/secret.txt")), QByteArray("secret\n"));
    EXPECT_TRUE(panel->AgentUndoEntries().isEmpty());
}

TEST_F(AssistantTurnTest, TheRootTakenAtSendHoldsForTheWholeTurn) {
    WriteBytes(Path("main.zb"), "Print 1\n");
    WriteBytes(Path("prog.zb"), "Print 2\n");
    Open(Path("main.zb"));
    // The created file's tab becomes selected during the turn; outside a turn that would move the
    // root to sub/.
    server.EnqueueJson(ToolCallReply("create_file", R"({"path":"sub/new.zb","content":"Print 3\n"})"));
    server.EnqueueJson(ToolCallReply("read_file", R"({"path":"prog.zb"})"));
    server.EnqueueJson(ToolCallReply("run_command", R"({"command":"pwd"})"));
    server.EnqueueJson(ToolCallReply("search_workspace", R"({"include_pattern":"prog.zb","query":"print"})"));
    server.EnqueueJson(TextReply("Done."));
    Send(Q("Make a file"));
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    // After the new tab is selected, prog.zb is still read, pwd prints the root, and the search
    // reports prog.zb relative to the root.
    EXPECT_EQ(ToolResults(server.Requests()), (QStringList{Q("Created and opened new.zb in the editor."),
                                                           Q("Print 2\n"), root, Q("prog.zb:1: Print 2")}));
    // The new tab is selected: outside a turn, the root follows it again.
    EXPECT_EQ(window->Documents().Tabs()->currentWidget(), window->FindDocumentByPath(Path("sub/new.zb"))->Tab);
    // After the turn the root follows the selected tab into sub/, so 'new.zb' alone finds the
    // created file.
    EXPECT_EQ(OffUi([&] { return operations->ReadFile(Q("new.zb")); }), Q("Print 3\n"));
}

TEST_F(AssistantTurnTest, ShellCommandsSeeNoKeyAndLeaveNothingWhenTheWindowCloses) {
    WriteBytes(Path("main.zb"), "Print 1\n");
    Open(Path("main.zb"));
    // The command prints any variable naming the assistant API or holding the key, then HOME; only
    // the HOME line may come back, so neither the variables nor the key reach the shell.
    server.EnqueueJson(
        ToolCallReply("run_command", R"({"command":"env | grep -E 'ASSISTANT_API|test-key'; echo HOME=$HOME"})"));
    server.EnqueueJson(TextReply("Seen."));
    Send(Q("Show the environment"));
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    EXPECT_EQ(ToolResults(server.Requests()), QStringList{Q("HOME=") + QDir::homePath()})
        << ToolResults(server.Requests()).join(Q("#")).toStdString();

    // Three children that would outlive their command: ignoring SIGTERM, nohup, setsid.
    server.EnqueueJson(ToolCallReply(
        "run_command",
        R"({"command":"sh -c 'trap \"\" TERM; echo $$ > a.pid; exec sleep 1000' & nohup sh -c 'echo $$ > b.pid; exec sleep 1000' >/dev/null 2>&1 & setsid sh -c 'echo $$ > c.pid; exec sleep 1000' & sleep 1000"})"));
    Send(Q("Start them"));
    QList<pid_t> children;
    // Each child writes its own pid; the wait ends once all three files hold a positive number.
    ASSERT_TRUE(WaitUntil([&] {
        children.clear();
        for (const char* name : {"a.pid", "b.pid", "c.pid"})
            if (const auto id = ReadBytes(Path(name)).trimmed().toLongLong(); id > 0) children << pid_t(id);
        return children.size() == 3;
    }));
    for (pid_t child : children) ASSERT_EQ(::kill(child, 0), 0);
    // Closing the window must end all three children: the one ignoring SIGTERM, the nohup one and
    // the one in its own session.
    window.reset();
    for (pid_t child : children) {
        // The same check as in the stop test: no /proc entry, or a zombie.
        EXPECT_TRUE(WaitUntil(
            [child] {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
                return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
            },
            30000))
            << child;
    }
}

// ---------------------------------------------------------------- what the transcript shows

TEST_F(AssistantPanelTest, ModelTextIsShownAsItsCharacters) {
    ShowTranscript();
    QTemporaryDir images;
    // A very wide image on disk; a label that rendered model text as rich text would load it and
    // widen the transcript past 3000 pixels.
    QImage(3000, 20, QImage::Format_RGB32).save(images.filePath(Q("big.png")));
    // Markup goes into a code fence's language tag, and more markup into a bullet line.
    const QString label =
        Q("<b>bold</b><font color=red>red</font><img src=\"") + images.filePath(Q("big.png")) + Q("\" width=3000>");
    panel->AppendAssistantMessage(Q("Assistant"), Q("```") + label + Q("\nx = 1\n```\n- <img src=\"") +
                                                      images.filePath(Q("big.png")) + Q("\"> **<i>b</i>**"));
    // The user's own message with markup is shown as typed as well.
    panel->AppendAssistantMessage(Q("You"), Q("<b>mine</b>"));
    WaitUntil([] { return false; }, 50);
    auto* language = window->findChild<QLabel*>(Q("AssistantCodeLanguage"));
    ASSERT_TRUE(language);
    EXPECT_EQ(language->textFormat(), Qt::PlainText);
    // Zero-width spaces are inserted so the tag can wrap; once they are removed, the tag reads
    // exactly as written.
    EXPECT_EQ(language->text().remove(QChar(0x200B)), label);  // with places to wrap
    // Every other label either shows plain text or holds only markup the transcript wrote.
    for (QLabel* shown : window->findChild<QWidget*>(Q("AssistantTranscriptPanel"))->findChildren<QLabel*>()) {
        if (shown->textFormat() == Qt::PlainText) continue;
        EXPECT_FALSE(shown->text().contains(Q("<img"))) << shown->text().toStdString();
        EXPECT_FALSE(shown->text().contains(Q("<i>"))) << shown->text().toStdString();
    }
    EXPECT_EQ(TranscriptTexts().last(), Q("<b>mine</b>"));
    // Nothing the size of the image came into the transcript.
    EXPECT_LT(window->findChild<QWidget*>(Q("AssistantTranscriptPanel"))->width(), 3000);
}

TEST_F(AssistantPanelTest, WideRepliesWrapAndTheirCodeScrollsInsideItsBox) {
    ShowTranscript();
    // A 400-character word with no break, a JSON line of over 300 characters, a zb line of over
    // 300 and a 200-character language tag.
    const QString word(400, u'w');
    const QString wideLine = Q("{\"key\": \"") + QString(300, u'v') + Q("\"}");
    panel->AppendAssistantMessage(Q("You"), word);
    panel->AppendAssistantMessage(Q("Assistant"), Q("Paragraph ") + word + Q("\n```json\n") + wideLine +
                                                      Q("\n```\n```zb\nPrint \"") + QString(300, u'z') +
                                                      Q("\"\n```\n```") + QString(200, u'l') + Q("\nx\n```"));
    auto* scroll = window->findChild<QScrollArea*>(Q("AssistantTranscriptScrollViewer"));
    auto* transcript = window->findChild<QWidget*>(Q("AssistantTranscriptPanel"));
    ASSERT_TRUE(WaitUntil([&] { return transcript->width() > 0 && scroll->viewport()->width() > 0; }));
    WaitUntil([] { return false; }, 100);
    // The transcript never grows past the viewport, so the panel itself never scrolls sideways.
    EXPECT_LE(transcript->width(), scroll->viewport()->width());
    const int lineHeight = transcript->fontMetrics().lineSpacing();
    auto* mine = transcript->findChild<TranscriptTextBlock*>(Q("AssistantMessageText"));
    ASSERT_TRUE(mine);
    EXPECT_GT(mine->height(), 3 * lineHeight);  // the long word wrapped onto several lines
    EXPECT_LE(mine->width(), scroll->viewport()->width());
    auto* codeBox = transcript->findChild<QScrollArea*>(Q("AssistantCodeBlockScroll"));
    ASSERT_TRUE(codeBox);
    // Wide code scrolls inside its own box, which is tall enough to fit the horizontal scroll bar
    // under its content.
    EXPECT_GT(codeBox->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(codeBox->horizontalScrollBar()->isVisible());
    EXPECT_GE(codeBox->height(), codeBox->widget()->height() + codeBox->horizontalScrollBar()->height());
    // A fenced block is shown in a CodeEditor, which scrolls sideways itself and stays within the
    // viewport.
    auto* editor = transcript->findChild<CodeEditor*>(Q("AssistantCodeBlockEditor"));
    ASSERT_TRUE(editor);
    EXPECT_GT(editor->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(editor->width(), scroll->viewport()->width());
}

TEST_F(AssistantPanelTest, TheViewFollowsTheNewestMessageUnlessScrolledUp) {
    ShowTranscript();
    QScrollBar* bar = window->findChild<QScrollArea*>(Q("AssistantTranscriptScrollViewer"))->verticalScrollBar();
    // Twenty messages, each 320 characters after its heading, make the transcript taller than the
    // viewport.
    for (int i = 0; i < 20; ++i)
        panel->AppendAssistantMessage(Q("Assistant"), Q("# Heading %1\n\n").arg(i) + QString(40, u'x').repeated(8));
    ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0; }));
    // The scroll position is checked after a short pump, once layout has settled.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(bar->value(), bar->maximum());
    // A long last reply still shows its end, not only its heading.
    panel->AppendAssistantMessage(Q("Assistant"), Q("# Last\n\n") + Q("word ").repeated(400) + Q("\n\nThe end."));
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(0);  // the user scrolls up to read
    panel->AppendAssistantMessage(Q("Assistant"), Q("More"));
    WaitUntil([] { return false; }, 100);
    // While the view is scrolled up, a new message leaves the position alone.
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(bar->maximum());  // and back down: following again
    panel->AppendAssistantMessage(Q("Assistant"), Q("Again"));
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(bar->value(), bar->maximum());
}

}  // namespace
