// Untitled names, closing with its question, quitting, headers, the main file and moving
// tabs.
#include "DocumentTestSupport.h"

#include "ide/ui/CodeEditor.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

using DocumentTabsTest = DocumentTest;

// Converts a list of C strings into the QStringList that TabOrder() is compared with.
QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names) list << QString::fromUtf8(name);
    return list;
}

// Creates an untitled tab the way a "new document" action would: the next free untitled name, no
// path and empty text.
DocumentWorkspace::DocumentPtr NewDocument(DocumentWorkspace& workspace) {
    return workspace.CreateDocumentTab(workspace.GetNextUntitledDocumentName(), QString(), QString());
}

// Untitled names count up from 1 and reuse the lowest freed number. Untitled documents start
// dirty, so closing one asks and needs the queued Discard.
TEST_F(DocumentTabsTest, UntitledDocumentsTakeTheFirstFreeNameAndAreDirty) {
    const auto first = NewDocument(*m_workspace);
    const auto second = NewDocument(*m_workspace);
    EXPECT_EQ(first->DisplayName, QStringLiteral("untitled1.zb"));
    EXPECT_EQ(second->DisplayName, QStringLiteral("untitled2.zb"));
    EXPECT_TRUE(first->IsDirty);
    EXPECT_EQ(HeaderText(first), QStringLiteral("untitled1.zb*"));
    m_dialogs.SaveChangesAnswers.push_back(SaveChangesDialogResult::Discard);
    EXPECT_TRUE(Await(m_workspace->CloseDocumentAsync(first)));
    EXPECT_EQ(NewDocument(*m_workspace)->DisplayName, QStringLiteral("untitled1.zb"));
    // At this point untitled1 and untitled2 are open. untitled3 is now taken by a file in the
    // current folder, so the next name is untitled4.
    WriteBytes(PathOf(QStringLiteral("untitled3.zb")), "");  // a file of that name in the current folder
    EXPECT_EQ(NewDocument(*m_workspace)->DisplayName, QStringLiteral("untitled4.zb"));
}

TEST_F(DocumentTabsTest, ClosingADirtyDocumentAsksAndActsOnTheAnswer) {
    struct Case {
        SaveChangesDialogResult Answer;
        bool Closed;
        QByteArray OnDisk;
    };
    // Save writes the edited "Print 1x", while Discard and Cancel both leave "Print 1" on disk.
    // Only Cancel keeps the document open.
    const Case cases[] = {{SaveChangesDialogResult::Save, true, "Print 1x"},
                          {SaveChangesDialogResult::Discard, true, "Print 1"},
                          {SaveChangesDialogResult::Cancel, false, "Print 1"}};
    for (const Case& c : cases) {
        const auto document = OpenWith(QStringLiteral("game.zb"), "Print 1");
        document->Editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(document->Editor, QStringLiteral("x"));
        m_dialogs.SaveChangesAnswers.push_back(c.Answer);
        Output.clear();
        EXPECT_EQ(Await(m_workspace->CloseDocumentAsync(document)), c.Closed);
        // The close question names the document by its display name.
        EXPECT_EQ(m_dialogs.SaveChangesQuestions.last(), QStringLiteral("game.zb"));
        EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("game.zb"))), c.OnDisk);
        EXPECT_EQ(m_workspace->FindDocumentByPath(PathOf(QStringLiteral("game.zb"))) != nullptr, !c.Closed);
        if (c.Closed) {
            EXPECT_EQ(Output.last(), QStringLiteral("Closed game.zb."));
            EXPECT_EQ(Status, QStringLiteral("Document closed."));
            // A closed document's Tab is cleared, so code still holding the document pointer can
            // tell it is closed.
            EXPECT_EQ(document->Tab, nullptr);
        } else {
            // The cancelled document is closed again with Discard so the next case can open
            // game.zb afresh and the tab count can reach 0.
            m_dialogs.SaveChangesAnswers.push_back(SaveChangesDialogResult::Discard);
            Await(m_workspace->CloseDocumentAsync(document));
        }
    }
    EXPECT_EQ(m_tabs->count(), 0);
}

// Choosing Save for an untitled document opens Save As. Cancelling that cancels the whole close;
// picking a file saves under the new name, reports the close with it and removes the tab.
TEST_F(DocumentTabsTest, SavingAnUntitledDocumentOnCloseGoesThroughSaveAsAndItsCancelKeepsItOpen) {
    const auto document = NewDocument(*m_workspace);
    m_dialogs.SaveChangesAnswers.push_back(SaveChangesDialogResult::Save);
    m_dialogs.SaveAnswers.push_back(std::nullopt);
    EXPECT_FALSE(Await(m_workspace->CloseDocumentAsync(document)));
    EXPECT_EQ(Status, QStringLiteral("Save As canceled."));
    EXPECT_EQ(m_tabs->count(), 1);

    m_dialogs.SaveChangesAnswers.push_back(SaveChangesDialogResult::Save);
    m_dialogs.SaveAnswers.push_back(PickedFile{QStringLiteral("kept.zb"), PathOf(QStringLiteral("kept.zb")), {}});
    EXPECT_TRUE(Await(m_workspace->CloseDocumentAsync(document)));
    EXPECT_EQ(Output.last(), QStringLiteral("Closed kept.zb."));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("kept.zb"))));
}

TEST_F(DocumentTabsTest, ClosingKeepsATabSelectedAndTheCloseButtonClosesItsOwnTab) {
    const auto a = OpenWith(QStringLiteral("a.zb"), "");
    const auto b = OpenWith(QStringLiteral("b.zb"), "");
    const auto c = OpenWith(QStringLiteral("c.zb"), "");
    m_tabs->setCurrentWidget(a->Tab);
    // The close button lives inside the custom header widget placed on the tab's left side and is
    // found by its object name.
    QWidget* header = m_tabs->tabBar()->tabButton(m_tabs->indexOf(c->Tab), QTabBar::LeftSide);
    auto* close = header->findChild<QToolButton*>(QStringLiteral("TabCloseButton"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), QStringLiteral("×"));
    // This closes c, the tab that owns the button, not the selected a. qWait(0) lets the queued
    // close run before the checks.
    close->click();
    QTest::qWait(0);
    EXPECT_EQ(TabOrder(), (QStringList{QStringLiteral("a.zb"), QStringLiteral("b.zb")}));
    EXPECT_EQ(m_workspace->GetCurrentDocument(), a);
    Await(m_workspace->CloseDocumentAsync(a));
    // Closing the selected a selects the next remaining tab, b. Closing the last tab leaves no
    // current index.
    EXPECT_EQ(m_workspace->GetCurrentDocument(), b);
    Await(m_workspace->CloseDocumentAsync(b));
    EXPECT_EQ(m_tabs->currentIndex(), -1);
}

TEST_F(DocumentTabsTest, QuittingAsksOnceAboutEveryUnsavedDocument) {
    // With no documents open, quitting goes ahead without asking anything.
    EXPECT_TRUE(Await(m_workspace->ConfirmCloseWithUnsavedDocumentsAsync()));  // nothing open
    const auto game = OpenWith(QStringLiteral("game.zb"), "Print 1");
    OpenWith(QStringLiteral("clean.zb"), "");
    const auto untitled = NewDocument(*m_workspace);
    game->Editor->ReplaceText(QStringLiteral("Print 2"));

    // The answers are consumed one per attempt. clean.zb is not dirty, so the single question
    // lists only game.zb and untitled1.zb, in tab order.
    m_dialogs.SaveChangesAnswers = {SaveChangesDialogResult::Cancel, SaveChangesDialogResult::Save,
                                    SaveChangesDialogResult::Discard};
    EXPECT_FALSE(Await(m_workspace->ConfirmCloseWithUnsavedDocumentsAsync()));
    EXPECT_EQ(m_dialogs.SaveChangesQuestions.last(), QStringLiteral("game.zb, untitled1.zb"));
    // On Save, game.zb is saved first. The untitled document's Save As is then cancelled, which
    // stops the quit while keeping game.zb's save on disk.
    m_dialogs.SaveAnswers.push_back(std::nullopt);  // Save All stops at the cancelled Save As
    EXPECT_FALSE(Await(m_workspace->ConfirmCloseWithUnsavedDocumentsAsync()));
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("game.zb"))), QByteArray("Print 2"));
    EXPECT_TRUE(untitled->IsDirty);
    EXPECT_TRUE(Await(m_workspace->ConfirmCloseWithUnsavedDocumentsAsync()));  // discard
    // On the last attempt only untitled1.zb is still unsaved, so the question names it alone, and
    // Discard lets the quit proceed.
    EXPECT_EQ(m_dialogs.SaveChangesQuestions.last(), QStringLiteral("untitled1.zb"));
}

TEST_F(DocumentTabsTest, MainFileStarMovesAndTextDocumentsAreRefused) {
    const auto a = OpenWith(QStringLiteral("a.zb"), "");
    const auto readme = OpenWith(QStringLiteral("README"), "");
    const auto notes = OpenWith(QStringLiteral("notes.txt"), "");
    // Reads the text of the first action on the tab's header widget, which is the mark/unset
    // main-file menu entry.
    auto menuText = [&](const DocumentWorkspace::DocumentPtr& d) {
        return m_tabs->tabBar()->tabButton(m_tabs->indexOf(d->Tab), QTabBar::LeftSide)->actions().value(0)->text();
    };
    EXPECT_EQ(menuText(a), QStringLiteral("Mark as main file"));
    m_workspace->ToggleMainDocument(a);
    EXPECT_EQ(HeaderText(a), QStringLiteral("★a.zb"));
    EXPECT_EQ(Status, QStringLiteral("Main file set to a.zb."));
    EXPECT_EQ(menuText(a), QStringLiteral("Unset main file"));

    // Triggering the header's action on another document moves the star there and makes it the
    // execution document. README, with no extension, is accepted as a source file.
    m_tabs->tabBar()->tabButton(m_tabs->indexOf(readme->Tab), QTabBar::LeftSide)->actions().value(0)->trigger();
    EXPECT_EQ(m_workspace->MainDocument(), readme);
    EXPECT_EQ(HeaderText(a), QStringLiteral("a.zb"));
    EXPECT_EQ(HeaderText(readme), QStringLiteral("★README"));
    EXPECT_EQ(m_workspace->GetExecutionDocument(), readme);

    // notes.txt is refused, and the main file stays README.
    m_workspace->ToggleMainDocument(notes);
    EXPECT_EQ(Status, QStringLiteral("Only ZavikBasic source files can be marked as main."));
    EXPECT_EQ(m_workspace->MainDocument(), readme);
    m_workspace->ToggleMainDocument(readme);
    EXPECT_EQ(Status, QStringLiteral("Main file unset."));
    EXPECT_EQ(m_workspace->MainDocument(), nullptr);
    // Marking, refusing and unsetting change only the status line, never the output.
    EXPECT_EQ(Output.size(), 3);  // only the three "Opened" lines
}

TEST_F(DocumentTabsTest, MovingATabPutsItBeforeTheTargetAndSelectsIt) {
    struct Case {
        int Dragged, Target;
        std::initializer_list<const char*> Order;
    };
    // Each dragged tab is placed before its target: 2 before 0 gives c, a, b; 0 before 2 gives b,
    // a, c; and 0 before 1 is already in place, so the order is unchanged.
    const Case cases[] = {
        {2, 0, {"c.zb", "a.zb", "b.zb"}}, {0, 2, {"b.zb", "a.zb", "c.zb"}}, {0, 1, {"a.zb", "b.zb", "c.zb"}}};
    for (const Case& c : cases) {
        std::vector<DocumentWorkspace::DocumentPtr> docs;
        for (const char* name : {"a.zb", "b.zb", "c.zb"}) docs.push_back(OpenWith(QString::fromUtf8(name), ""));
        m_workspace->MoveDocumentTab(docs[c.Dragged], docs[c.Target]);
        EXPECT_EQ(TabOrder(), Names(c.Order));
        EXPECT_EQ(m_workspace->GetCurrentDocument(), docs[c.Dragged]);
        // All three documents have empty text and are not dirty, so closing them needs no answers,
        // and each case starts from an empty tab bar.
        for (const auto& d : docs) Await(m_workspace->CloseDocumentAsync(d));
    }
}

// Sends synthetic mouse events straight to a tab bar, synchronously, with both local and global
// positions.
class TabBarMouse {
public:
    explicit TabBarMouse(QTabBar* bar) : m_bar(bar) {}
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(m_bar->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_bar, &event);
    }
    // The centre of a tab's current rectangle. It is only meaningful once the bar has been laid
    // out and shown.
    QPoint Centre(int index) const { return m_bar->tabRect(index).center(); }

private:
    QTabBar* m_bar;
};

// The widget is sized and shown so the tabs have real geometry.
TEST_F(DocumentTabsTest, DraggingAHeaderOntoAnotherMovesItButASmallMoveIsAClick) {
    for (const char* name : {"a.zb", "b.zb", "c.zb"}) OpenWith(QString::fromUtf8(name), "");
    m_tabs->resize(600, 300);
    m_tabs->show();
    QTabBar* bar = m_tabs->tabBar();
    TabBarMouse mouse(bar);

    const QPoint start = mouse.Centre(2);
    mouse.Send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A move of (-3, 3) is too small to count as a drag. The press and release therefore act as a
    // click that selects tab 2 without reordering.
    mouse.Send(QEvent::MouseMove, start + QPoint(-3, 3), Qt::NoButton, Qt::LeftButton);
    mouse.Send(QEvent::MouseButtonRelease, start + QPoint(-3, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(TabOrder(), Names({"a.zb", "b.zb", "c.zb"}));
    EXPECT_EQ(m_tabs->currentIndex(), 2);

    mouse.Send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Centre(1) is read before the move, so dragging c onto b's header puts c before b: a, c, b.
    mouse.Send(QEvent::MouseMove, mouse.Centre(1), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(TabOrder(), Names({"a.zb", "c.zb", "b.zb"}));
    mouse.Send(QEvent::MouseMove, mouse.Centre(0), Qt::NoButton, Qt::LeftButton);  // same drag, next header
    EXPECT_EQ(TabOrder(), Names({"c.zb", "a.zb", "b.zb"}));
    mouse.Send(QEvent::MouseButtonRelease, mouse.Centre(0), Qt::LeftButton, Qt::NoButton);
    // Once the button is released the drag is over, and a later move with no buttons changes
    // nothing.
    mouse.Send(QEvent::MouseMove, mouse.Centre(2), Qt::NoButton, Qt::NoButton);  // after the release: nothing
    EXPECT_EQ(TabOrder(), Names({"c.zb", "a.zb", "b.zb"}));
}

TEST_F(DocumentTabsTest, MiddleClickClosesTheTabUnderThePointerAskingWhenDirty) {
    const auto a = OpenWith(QStringLiteral("a.zb"), "");
    const auto b = NewDocument(*m_workspace);
    m_tabs->resize(600, 300);
    m_tabs->show();
    TabBarMouse mouse(m_tabs->tabBar());
    m_dialogs.SaveChangesAnswers.push_back(SaveChangesDialogResult::Cancel);
    // Tab 1 is the dirty untitled1.zb, so the middle click asks, and Cancel keeps it. Tab 0, a.zb,
    // is clean and closes without a question, leaving the question list with one entry.
    mouse.Send(QEvent::MouseButtonPress, mouse.Centre(1), Qt::MiddleButton, Qt::MiddleButton);
    QTest::qWait(0);
    EXPECT_EQ(m_dialogs.SaveChangesQuestions, QStringList{QStringLiteral("untitled1.zb")});
    mouse.Send(QEvent::MouseButtonPress, mouse.Centre(0), Qt::MiddleButton, Qt::MiddleButton);
    QTest::qWait(0);
    EXPECT_EQ(TabOrder(), QStringList{QStringLiteral("untitled1.zb")});
}

// A plain TEST has no fixture, so the application object is created explicitly before any dialog
// is shown.
TEST(SaveChangesDialogTest, ButtonsGiveTheirResultsAndClosingTheWindowIsCancel) {
    EnsureApplication();
    const std::pair<QString, SaveChangesDialogResult> cases[] = {
        {QStringLiteral("Save"), SaveChangesDialogResult::Save},
        {QStringLiteral("Don't Save"), SaveChangesDialogResult::Discard},
        {QStringLiteral("Cancel"), SaveChangesDialogResult::Cancel},
        {QString(), SaveChangesDialogResult::Cancel}};
    // An empty button name means closing the window instead of clicking a button, which must give
    // Cancel.
    for (const auto& [button, expected] : cases) {
        QString question;
        // The zero-delay timer fires once the modal dialog's event loop is running. button is
        // copied through an init-capture because a structured binding cannot be captured directly.
        QTimer::singleShot(0, [&, button = button] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Changes"));
            EXPECT_EQ(dialog->size(), QSize(380, 150));
            question = dialog->findChild<QLabel*>()->text();
            if (button.isEmpty()) {
                dialog->close();
                return;
            }
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == button) b->click();
        });
        // ShowSaveChangesDialog blocks until the timer's callback answers it, so question has been
        // filled in by the time the next line reads it.
        EXPECT_EQ(ShowSaveChangesDialog(nullptr, QStringLiteral("game.zb")), expected) << button.toStdString();
        EXPECT_EQ(question, QStringLiteral("Save changes to game.zb?"));
    }
}

}  // namespace
