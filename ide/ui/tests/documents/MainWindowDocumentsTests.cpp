// The window's File commands, launch paths and closing, with scripted dialogs.
#include "DocumentTestSupport.h"

#include "ide/ui/CodeEditor.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/MainWindowStartUp.h"
#include "ide/ui/ZavikBasicSyntaxColorizer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// Drives a whole MainWindow rather than a bare workspace, with the scratch folder as the current
// directory.
class MainWindowDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        m_window = std::make_unique<MainWindow>();
        auto dialogs = std::make_unique<FakeDocumentDialogProvider>();
        // The raw pointer is taken before ownership moves to the window; it stays valid only while
        // m_window lives.
        m_dialogs = dialogs.get();
        m_window->SetDocumentDialogProvider(std::move(dialogs));
        m_window->show();
    }
    void TearDown() override {
        // The window is destroyed first, and that also frees the provider m_dialogs points to.
        m_window.reset();
        QDir::setCurrent(m_oldCurrent);
    }
    // Reads the pane by object name; findChild returns null, and this crashes, if that name
    // changes.
    QString Output() const {
        return m_window->findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"))->toPlainText();
    }
    QString Status() const { return m_window->findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text(); }

    QTemporaryDir m_dir;
    QString m_oldCurrent;
    std::unique_ptr<MainWindow> m_window;
    FakeDocumentDialogProvider* m_dialogs = nullptr;
};

TEST_F(MainWindowDocumentsTest, LaunchPathsOpenAsTabsAndSaveWritesTheEditedText) {
    WriteBytes(m_dir.filePath(QStringLiteral("game.zb")), "Print 1\r\n");
    // The empty launch path sits beside a real one; the output must still end with the message for
    // game.zb, so nothing is reported after it.
    Await(m_window->OpenFilesAsync({QStringLiteral("game.zb"), QStringLiteral("")}));
    const auto document = m_window->GetCurrentDocument();
    ASSERT_TRUE(document);
    EXPECT_TRUE(Output().endsWith(QStringLiteral("Opened game.zb."))) << Output().toStdString();
    EXPECT_EQ(Status(), QStringLiteral("File opened."));
    EXPECT_TRUE(m_window->windowTitle().contains(QStringLiteral("game.zb")));

    document->Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(document->Editor, QStringLiteral("Print 2"));
    // A star after the name in the title marks unsaved changes.
    EXPECT_TRUE(m_window->windowTitle().contains(QStringLiteral("game.zb*"))) << m_window->windowTitle().toStdString();
    m_window->SaveFile_Click();
    // Saving finishes later, so the test polls the status text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == QStringLiteral("Document saved."); }, 20000));
    // The first line keeps its CRLF ending, and "Print 2" was typed after it with no newline.
    EXPECT_EQ(ReadBytes(m_dir.filePath(QStringLiteral("game.zb"))), QByteArray("Print 1\r\nPrint 2"));
    EXPECT_TRUE(Output().endsWith(QStringLiteral("Saved game.zb.")));
    EXPECT_FALSE(m_window->windowTitle().contains(u'*'));
}

// A document past the large size opens as plain text and says so; one below it gets
// colours and analyses as usual.
TEST_F(MainWindowDocumentsTest, ALargeDocumentOpensAsPlainTextAndSaysSo) {
    QByteArray large;
    // 100,001 lines of 8 bytes make about 800,008 bytes, under 4 MB, so the line count alone makes
    // this document large.
    for (int i = 0; i < 100'001; ++i) large += "Print " + QByteArray::number(i % 7) + "\n";
    WriteBytes(m_dir.filePath(QStringLiteral("large.zb")), large);
    WriteBytes(m_dir.filePath(QStringLiteral("small.zb")), "Function F()\nEnd Function\nPrint F()\n");
    // large.zb opens last, so it becomes the current document.
    Await(m_window->OpenFilesAsync({QStringLiteral("small.zb"), QStringLiteral("large.zb")}));
    const auto document = m_window->GetCurrentDocument();
    ASSERT_TRUE(document && document->Editor->IsLargeDocument());
    EXPECT_TRUE(
        Output().contains(QStringLiteral("large.zb has more than 100,000 lines or 4 MB: colours, checks while "
                                         "typing, guides, parameter hints and navigation lists are off for it.")))
        << Output().toStdString();
    const auto stateText = [&] {
        return m_window->findChild<QLabel*>(QStringLiteral("DocumentStateTextBlock"))->text();
    };
    EXPECT_TRUE(stateText().endsWith(QStringLiteral("(large: plain text)"))) << stateText().toStdString();
    EXPECT_EQ(document->Services.SyntaxColorizer->document(), nullptr);

    const auto small = m_window->FindDocumentByPath(QStringLiteral("small.zb"));
    EXPECT_FALSE(small->Editor->IsLargeDocument());
    EXPECT_NE(small->Services.SyntaxColorizer->document(), nullptr);
    // Waits until the small document's analysis has produced either a semantic model or
    // diagnostics.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return small->Analysis.SemanticModel || !small->Analysis.Diagnostics->empty(); }, 20000));

    // Typing: no analysis; the document's text follows once typing pauses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document->Editor->IsLoading(); }, 20000));
    document->Editor->setFocus();
    QTest::keyClicks(document->Editor, QStringLiteral("Rem"));
    // Right after typing, the document's text still lacks the keystrokes; it catches up only after
    // a pause.
    EXPECT_FALSE(document->Text.startsWith(QStringLiteral("Rem")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->Text.startsWith(QStringLiteral("RemPrint 0")); }, 20000));
    // Gives any analysis time to run before the test checks that none did.
    QTest::qWait(300);
    EXPECT_EQ(document->Analysis.SemanticModel, nullptr);
    EXPECT_TRUE(document->Analysis.Diagnostics->empty());
    EXPECT_EQ(document->ParameterHintGeneration, 0);  // a hint would read the text before the caret

    // Switching tabs must refresh the state label for the small document.
    m_window->findChild<QTabWidget*>(QStringLiteral("EditorTabControl"))->setCurrentWidget(small->Tab);
    EXPECT_FALSE(stateText().contains(QStringLiteral("large")));
}

TEST_F(MainWindowDocumentsTest, ClosingTheWindowWithUnsavedDocumentsAsksFirst) {
    m_window->NewFile_Click();
    // The first close gets Cancel and the second gets Discard.
    m_dialogs->SaveChangesAnswers = {SaveChangesDialogResult::Cancel, SaveChangesDialogResult::Discard};
    // close() refuses at once; the question is asked afterwards from the event loop, which
    // qWait(0) lets run.
    EXPECT_FALSE(m_window->close());
    QTest::qWait(0);
    EXPECT_EQ(m_dialogs->SaveChangesQuestions, QStringList{QStringLiteral("untitled1.zb")});
    EXPECT_TRUE(m_window->isVisible());
    m_window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, 20000));
    // Each close attempt asks again, so there are two questions in all.
    EXPECT_EQ(m_dialogs->SaveChangesQuestions.size(), 2);
}

// Quit is the same close: an unsaved document is never dropped without the question.
TEST_F(MainWindowDocumentsTest, QuitAsksAboutUnsavedDocumentsFirst) {
    QAction* quit = nullptr;
    // Looks the action up by its visible text; if several match, the last one wins.
    for (QAction* item : m_window->findChildren<QAction*>())
        if (item->text() == QStringLiteral("Quit ZavikBasic IDE")) quit = item;
    ASSERT_NE(quit, nullptr);
    m_window->NewFile_Click();
    m_dialogs->SaveChangesAnswers = {SaveChangesDialogResult::Cancel, SaveChangesDialogResult::Discard};
    quit->trigger();
    QTest::qWait(0);
    EXPECT_EQ(m_dialogs->SaveChangesQuestions, QStringList{QStringLiteral("untitled1.zb")});
    EXPECT_TRUE(m_window->isVisible());
    quit->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, 20000));
    EXPECT_EQ(m_dialogs->SaveChangesQuestions.size(), 2);
}

// The close question's Save goes through the same check as every save.
TEST_F(MainWindowDocumentsTest, SavingFromTheCloseQuestionAsksAboutAFileChangedOnDisk) {
    const QString path = m_dir.filePath(QStringLiteral("game.zb"));
    WriteBytes(path, "Print 1\n");
    Await(m_window->OpenFilesAsync({path}));
    const auto document = m_window->GetCurrentDocument();
    document->Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(document->Editor, QStringLiteral("Print 2"));
    // Another program rewrites the file after it was opened, which makes Save ask before
    // overwriting.
    WriteBytes(path, "Print \"from elsewhere\"\n");
    m_dialogs->SaveChangesAnswers = {SaveChangesDialogResult::Save};
    // Declining the overwrite must stop the close, leave the document dirty and keep the other
    // program's bytes.
    m_dialogs->ConfirmAnswers = {false};
    m_window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_dialogs->ConfirmQuestions.size() == 1; }, 20000));
    // A short wait lets any late close show before visibility is checked.
    QTest::qWait(50);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(document->IsDirty);
    EXPECT_EQ(ReadBytes(path), QByteArray("Print \"from elsewhere\"\n"));
}

// A request to end the process takes the window's close path from the event loop: the
// save question comes first, and its answer decides.
TEST_F(MainWindowDocumentsTest, RequestsToEndTheProcessAskAboutUnsavedDocuments) {
    struct Case {
        int Signal;
        SaveChangesDialogResult Answer;
        bool Closes;
        QByteArray OnDisk;
    };
    // Save writes the edited text, "Print 1\n" plus the typed "Print 2"; Cancel keeps the window
    // open; Discard closes without writing.
    const Case cases[] = {
        {SIGTERM, SaveChangesDialogResult::Save, true, "Print 1\nPrint 2"},
        {SIGHUP, SaveChangesDialogResult::Cancel, false, "Print 1\n"},
        {SIGINT, SaveChangesDialogResult::Discard, true, "Print 1\n"},
    };
    const QString path = m_dir.filePath(QStringLiteral("game.zb"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Signal);
        // Each case gets its own window, because a previous case may have closed its window.
        auto window = std::make_unique<MainWindow>();
        auto owned = std::make_unique<FakeDocumentDialogProvider>();
        FakeDocumentDialogProvider* dialogs = owned.get();
        window->SetDocumentDialogProvider(std::move(owned));
        window->show();
        // The window is hooked to termination signals before raise sends one to this process.
        CloseOnTerminationSignals(window.get());
        WriteBytes(path, "Print 1\n");
        Await(window->OpenFilesAsync({path}));
        const auto document = window->GetCurrentDocument();
        document->Editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(document->Editor, QStringLiteral("Print 2"));
        dialogs->SaveChangesAnswers = {c.Answer};

        ASSERT_EQ(std::raise(c.Signal), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs->SaveChangesQuestions.size() == 1; }, 20000));
        // For closing cases this waits until the window is hidden; for Cancel it holds at once,
        // and the disk check below decides.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible() != c.Closes; }, 20000));
        EXPECT_EQ(ReadBytes(path), c.OnDisk);
    }
}

TEST_F(MainWindowDocumentsTest, OpenAndSaveAsWithoutFileDialogsSayWhy) {
    // With Available false, CanShowFileDialogs reports that no file dialog can be shown.
    m_dialogs->Available = false;
    m_window->OpenFile_Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == QStringLiteral("Open unavailable."); }, 20000));
    m_window->NewFile_Click();
    // Save As needs a current document, so a new one is created first.
    m_window->SaveFileAs_Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == QStringLiteral("Save As unavailable."); }, 20000));
    EXPECT_TRUE(Output().contains(QStringLiteral("Open is not available in this environment.\n")));
    EXPECT_TRUE(Output().endsWith(QStringLiteral("Save As is not available in this environment.")));
}

TEST_F(MainWindowDocumentsTest, MiddleClickClosesAHelpTabAtOnce) {
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("EditorTabControl"));
    m_window->NewFile_Click();
    // The welcome page comes from the help folder that EnsureApplication sets.
    ASSERT_EQ(tabs->count(), 2);  // the welcome page and the new document
    QTabBar* bar = tabs->tabBar();
    // Tab 0 is the welcome page.
    const QPoint at = bar->tabRect(0).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    // sendEvent delivers the press synchronously; qWait(0) lets any deferred close run.
    QApplication::sendEvent(bar, &press);
    QTest::qWait(0);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(m_window->GetCurrentDocument()->DisplayName, QStringLiteral("untitled1.zb"));
    // A help tab closes without any save question.
    EXPECT_TRUE(m_dialogs->SaveChangesQuestions.isEmpty());
}

}  // namespace
