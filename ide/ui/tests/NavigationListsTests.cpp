// The navigation lists in the window: filled from an analysis of the current document,
// emptied for other tabs, refreshed at most every five seconds, jumping on double click.
#include "ide/ui/CodeEditor.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/NavigationRefreshThrottle.h"
#include "UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;
using namespace std::chrono_literals;

namespace {

QStringList L(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromUtf8(item);
    return list;
}

using Throttle = NavigationRefreshThrottle;

QString Fixture(const char* name) {
    // Clean, as the analysis gives the paths.
    // From the source folder: __FILE__ may be relative to the build folder (compiler caches).
    return QDir::cleanPath(QStringLiteral(ZB_SOURCE_DIR "/ide/editor/tests/fixtures/navigation/") +
                           QString::fromUtf8(name));
}

QString ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QStringList Texts(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

TEST(NavigationRefreshThrottleTest, AnalysesSoonAfterARefreshCauseOneMoreAtTheIntervalsEnd) {
    Throttle throttle;
    const Throttle::Clock::time_point t0{100s};
    EXPECT_EQ(throttle.Schedule(t0).What, Throttle::Action::RefreshNow);  // the first one at once
    throttle.Refreshed(t0);

    const Throttle::Decision first = throttle.Schedule(t0 + 500ms);
    EXPECT_EQ(first.What, Throttle::Action::StartTimer);
    EXPECT_EQ(first.TimerInterval, 4500ms);  // due 5 s after the refresh
    EXPECT_EQ(throttle.Schedule(t0 + 1s).What, Throttle::Action::None);
    EXPECT_EQ(throttle.Schedule(t0 + 2s).What, Throttle::Action::None);

    throttle.Refreshed(t0 + 5s);  // the timer's tick
    EXPECT_EQ(throttle.Schedule(t0 + 6s).TimerInterval, 4000ms);
    throttle.Refreshed(t0 + 10s);
    EXPECT_EQ(throttle.Schedule(t0 + 16s).What, Throttle::Action::RefreshNow);  // quiet for longer than 5 s
}

class NavigationListsTest : public UiTest {
protected:
    QListWidget* List(MainWindow& w, const char* name) { return w.findChild<QListWidget*>(QString::fromLatin1(name)); }
    QTabWidget* Tabs(MainWindow& w) { return w.findChild<QTabWidget*>(QStringLiteral("EditorTabControl")); }
    // A new untitled document holding the text, current in the shown window.
    std::shared_ptr<DocumentTab> NewDocument(MainWindow& w, const QString& text) {
        w.show();
        w.NewFile_Click();
        const auto document = w.GetCurrentDocument();
        document->Editor->setPlainText(text);
        return document;
    }
};

TEST_F(NavigationListsTest, ListsFollowTheCurrentDocumentAndJumpOnDoubleClick) {
    MainWindow window;
    window.show();
    const QString gamePath = Fixture("game.zb");
    const QString worldPath = Fixture("world.zb");
    const auto world = window.CreateDocumentTab(QStringLiteral("world.zb"), worldPath, ReadFile(worldPath));
    const auto game = window.CreateDocumentTab(QStringLiteral("game.zb"), gamePath, ReadFile(gamePath));
    Tabs(window)->setCurrentWidget(game->Tab);

    QListWidget* funcs = List(window, "FuncsListBox");
    ASSERT_TRUE(QTest::qWaitFor([&] { return funcs->count() == 5; }, 20000))  // the analysis runs off the UI thread
        << funcs->count();
    EXPECT_EQ(Texts(funcs).first(), QStringLiteral("Add(a : Integer, b : Integer) : Integer"));
    EXPECT_EQ(Texts(List(window, "TypesListBox")), L({"Empty (0 fields)", "Player (3 fields)", "Point (1 field)"}));
    EXPECT_EQ(List(window, "LabelsListBox")->count(), 4);
    EXPECT_EQ(List(window, "VarsListBox")->count(), 4);

    // A double click on a routine of the imported file selects that file's tab and caret.
    QListWidgetItem* draw = funcs->item(1);
    ASSERT_EQ(draw->text(), QStringLiteral("Draw()"));
    const QPoint at = funcs->visualItemRect(draw).center();
    QTest::mouseClick(funcs->viewport(), Qt::LeftButton, {}, at);  // a double click is a click, then the second press
    QTest::mouseDClick(funcs->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Tabs(window)->currentWidget(), world->Tab);
    EXPECT_EQ(world->Editor->textCursor().blockNumber() + 1, 4);
    EXPECT_EQ(world->Editor->textCursor().positionInBlock() + 1, 1);

    // The help tab and a text document empty every list.
    Tabs(window)->setCurrentIndex(0);
    EXPECT_EQ(funcs->count(), 0);
    const auto notes = window.CreateDocumentTab(QStringLiteral("notes.txt"), QStringLiteral("/tmp/notes.txt"),
                                                QStringLiteral("Sub Go()\nEnd Sub\n"));
    Tabs(window)->setCurrentWidget(notes->Tab);
    EXPECT_EQ(funcs->count() + List(window, "LabelsListBox")->count(), 0);
}

TEST_F(NavigationListsTest, AnUntitledDocumentsEntriesMoveItsOwnCaret) {
    MainWindow window;
    const auto document = NewDocument(window, QStringLiteral("Dim a%\n\nSub Go()\nhere:\nEnd Sub\n"));
    QListWidget* labels = List(window, "LabelsListBox");
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels->count() == 1; }, 20000)) << labels->count();
    EXPECT_EQ(labels->item(0)->text(), QStringLiteral("here:"));
    EXPECT_EQ(labels->item(0)->data(Qt::UserRole + 4).toString(), QStringLiteral("<editor>:4"));

    labels->setCurrentItem(labels->item(0));
    Q_EMIT labels->itemDoubleClicked(labels->item(0));
    EXPECT_EQ(window.GetCurrentDocument(), document);
    EXPECT_EQ(document->Editor->textCursor().blockNumber() + 1, 4);
}

TEST_F(NavigationListsTest, TypingRefreshesTheListsAtMostEveryFiveSeconds) {
    MainWindow window;
    Throttle::Clock::time_point now{1000s};
    window.SetNavigationClock([&now] { return now; });
    window.NewFile_Click();
    const auto document = window.GetCurrentDocument();
    QListWidget* funcs = List(window, "FuncsListBox");

    // Long after the empty document's refresh: the next analysis refreshes at once.
    now += 10s;
    document->Editor->setPlainText(QStringLiteral("Sub A()\nEnd Sub\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return funcs->count() == 1; }, 20000)) << funcs->count();

    // Two more analyses within two seconds: the lists wait for the timer.
    now += 1s;
    document->Editor->setPlainText(QStringLiteral("Sub A()\nEnd Sub\nSub B()\nEnd Sub\n"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.NavigationListsRefreshTimer() && window.NavigationListsRefreshTimer()->isActive(); },
        20000));
    EXPECT_EQ(window.NavigationListsRefreshTimer()->interval(), 4000);
    now += 1s;
    document->Editor->setPlainText(QStringLiteral("Sub A()\nEnd Sub\nSub B()\nEnd Sub\nSub C()\nEnd Sub\n"));
    QTest::qWait(200);
    EXPECT_EQ(window.NavigationListsRefreshTimer()->interval(), 4000);  // not restarted
    EXPECT_EQ(funcs->count(), 1);

    // The tick brings the latest analysis.
    now += 3s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return funcs->count() == 3; }, 20000)) << funcs->count();
    EXPECT_FALSE(window.NavigationListsRefreshTimer()->isActive());
}

}  // namespace

namespace {

// A refresh with the same entries (every debugger stop refreshes the lists) keeps the rows,
// with the selection; one with other entries rebuilds them.
TEST_F(NavigationListsTest, ARefreshWithTheSameEntriesKeepsTheRowsAndTheSelection) {
    MainWindow window;
    const auto document = NewDocument(window, QStringLiteral("Sub One()\nEnd Sub\nSub Two()\nEnd Sub\n"));
    QListWidget* funcs = List(window, "FuncsListBox");
    ASSERT_TRUE(QTest::qWaitFor([&] { return funcs->count() == 2; }, 20000)) << funcs->count();
    QListWidgetItem* two = funcs->item(1);
    funcs->setCurrentItem(two);
    window.RefreshNavigationLists();
    EXPECT_EQ(funcs->item(1), two);
    EXPECT_EQ(funcs->currentItem(), two);

    document->Editor->ReplaceText(document->Editor->Text() + QStringLiteral("Sub Three()\nEnd Sub\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return funcs->count() == 3; }, 20000)) << funcs->count();
    EXPECT_EQ(Texts(funcs), L({"One()", "Three()", "Two()"}));
}

}  // namespace
