// The main window's frame: start-up texts, title rules, output, messages pane, guard.
#include "ide/ui/DocumentStateRules.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/MessagesPaneRows.h"
#include "ide/ui/OutputPaneText.h"
#include "UiTestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

class MainWindowFrameTest : public UiTest {
protected:
    QString Output(MainWindow& w) {
        return w.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"))->toPlainText();
    }
    QString Text(MainWindow& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name))->text(); }
};

TEST_F(MainWindowFrameTest, StartUpWritesTheGreetingThenTheWelcomeLine) {
    MainWindow window;
    EXPECT_EQ(Output(window),
              QStringLiteral("ZavikBasic IDE shell initialized.\nReady to edit source.\n\nOpened help page Welcome."));
    EXPECT_EQ(Text(window, "StatusTextBlock"), QStringLiteral("Welcome page opened."));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ZavikBasic IDE - Welcome"));
    EXPECT_EQ(Text(window, "DocumentStateTextBlock"), QStringLiteral("Welcome"));
    EXPECT_EQ(Text(window, "CaretPositionTextBlock"), QString());  // a help tab is shown
    EXPECT_EQ(Text(window, "InsertModeTextBlock"), QStringLiteral("INS"));
}

// The four sources are taken in their order and the first one present wins; its text becomes the
// state and is appended to "ZavikBasic IDE - " for the title. With none present, the title is the
// bare name and the state is empty. For example, the second case has the first, third and fourth
// sources set, and the first one, "a.zb*", names the window.
TEST(DocumentStateRulesTest, TheFirstRuleThatAppliesNamesTheWindow) {
    const std::optional<QString> none;
    const auto s = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
    struct Case {
        DocumentStateSources sources;
        const char* title;
        const char* state;
    };
    const Case cases[] = {
        {{none, none, none, none}, "ZavikBasic IDE", ""},
        {{s("a.zb*"), none, s("Welcome"), s("b.zb")}, "ZavikBasic IDE - a.zb*", "a.zb*"},
        {{none, s("Enums"), s("Welcome"), s("b.zb")}, "ZavikBasic IDE - Enums", "Enums"},
        {{none, none, s("Welcome"), s("b.zb")}, "ZavikBasic IDE - Welcome", "Welcome"},
        {{none, none, none, s("b.zb")}, "ZavikBasic IDE - b.zb", "b.zb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeDocumentState(c.sources),
                  (DocumentStateTexts{QString::fromLatin1(c.title), QString::fromLatin1(c.state)}));
    }
    // The flag only decides the trailing asterisk that marks unsaved changes; the name is
    // otherwise kept as given.
    EXPECT_EQ(DisplayDocumentName(QStringLiteral("a.zb"), true), QStringLiteral("a.zb*"));
    EXPECT_EQ(DisplayDocumentName(QStringLiteral("a.zb"), false), QStringLiteral("a.zb"));
}

TEST_F(MainWindowFrameTest, NewFileOpensDirtyUntitledDocumentsInTurn) {
    MainWindow window;
    window.NewFile_Click();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ZavikBasic IDE - untitled1.zb*"));
    EXPECT_EQ(Text(window, "DocumentStateTextBlock"), QStringLiteral("untitled1.zb*"));
    EXPECT_EQ(Text(window, "CaretPositionTextBlock"), QStringLiteral("Ln 1, Col 1"));
    EXPECT_EQ(Text(window, "StatusTextBlock"), QStringLiteral("New document created."));
    EXPECT_TRUE(Output(window).endsWith(QStringLiteral("Welcome.\nCreated a new ZavikBasic document.")));
    window.NewFile_Click();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ZavikBasic IDE - untitled2.zb*"));
}

// A line feed goes between pane and entry only when the pane holds something other than white
// space. An empty entry still gets the separator, so "a" plus "" gives "a\n".
TEST(OutputPaneTextTest, AnEntryFollowsTextOnItsOwnLine) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "first", "first"}, {"  \n\t ", "x", "  \n\t x"},  // only white space: no separator
        {"a", "b", "a\nb"},     {"a\n", "b", "a\n\nb"},  // the greeting's line feed plus the separator: one empty line
        {"a", "", "a\n"},       {"a", "two\r\nlines", "a\ntwo\r\nlines"},  // the entry is kept as given
    };
    for (const auto& [pane, entry, expected] : cases) {
        EXPECT_EQ(AppendOutputEntry(QString::fromLatin1(pane), QString::fromLatin1(entry)),
                  QString::fromLatin1(expected))
            << pane << "|" << entry;
    }
}

// Two hundred entries are more than the pane can show, so the cursor check means the view was
// moved to the end. processEvents lets pending updates run first. characterCount counts the
// document's closing paragraph separator, so count minus one is the position just after the last
// character.
TEST_F(MainWindowFrameTest, AppendOutputScrollsToTheEnd) {
    MainWindow window;
    window.show();
    for (int i = 0; i < 200; ++i) window.AppendOutput(QStringLiteral("line %1").arg(i));
    QCoreApplication::processEvents();
    auto* output = window.findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"));
    EXPECT_EQ(output->textCursor().position(), output->document()->characterCount() - 1);
    EXPECT_FALSE(output->textCursor().hasSelection());
    EXPECT_TRUE(Output(window).endsWith(QStringLiteral("line 198\nline 199")));

    // The window follows the same rule as the text alone.
    for (const char* pane : {"", " \n\t", "a", "a\n\n  "}) {
        // Replacing the pane text gives each case a fresh start, so the window's append can be
        // compared with the pure rule on the same input.
        output->setPlainText(QString::fromLatin1(pane));
        window.AppendOutput(QStringLiteral("x"));
        EXPECT_EQ(Output(window), AppendOutputEntry(QString::fromLatin1(pane), QStringLiteral("x"))) << pane;
    }
}

TEST(MessagesPaneRowsTest, CollapseKeepsTheHeightThatRestoreGivesBack) {
    struct Case {
        std::optional<double> dragged;  // none: never dragged
        double restored;
    };
    // A pane never dragged comes back at the default of 180. Drags to 300 and to 80 come back as
    // they were. For the 79 case the saved height is dropped, so the restore falls back to 180.
    for (const Case c : {Case{std::nullopt, 180}, Case{300, 300}, Case{80, 80}, Case{79, 180}}) {
        MessagesPaneRows rows;
        std::optional<double> restore = MessagesPaneDefaultHeight;
        if (c.dragged) rows.PaneHeight = *c.dragged;
        if (c.dragged == 79.0) restore.reset();
        // Collapsing clears every row value, saved height included. This is why the height to give
        // back travels separately in restore.
        CollapseMessagesPane(rows, restore);
        EXPECT_EQ(rows, (MessagesPaneRows{0, std::nullopt, 0}));
        RestoreMessagesPane(rows, restore);
        EXPECT_EQ(rows, (MessagesPaneRows{6, c.restored, 80})) << (c.dragged ? *c.dragged : -1);
    }
}

TEST_F(MainWindowFrameTest, TheMessagesPaneCollapsesToItsHeaderAndComesBack) {
    MainWindow window;
    window.show();
    auto* toggle = window.findChild<QPushButton*>(QStringLiteral("MessagesToggleButton"));
    auto* output = window.findChild<QWidget*>(QStringLiteral("OutputTextBox"));
    auto* splitter = window.findChild<QWidget*>(QStringLiteral("MessagesGridSplitter"));
    auto* pane = window.findChild<QWidget*>(QStringLiteral("MessagesPane"));
    EXPECT_EQ(pane->height(), 180);

    // The height is set before collapsing so that the restore must bring back 300, not the opening
    // 180.
    window.SetMessagesPaneHeight(300);
    toggle->click();
    // Events are processed so that visibility and layout settle before they are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.IsMessagesPaneCollapsed());
    EXPECT_EQ(toggle->text(), QStringLiteral("▸"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Expand messages"));
    EXPECT_FALSE(output->isVisible());
    EXPECT_FALSE(splitter->isVisible());
    EXPECT_LT(pane->height(), 50);  // the header alone

    toggle->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(toggle->text(), QStringLiteral("▾"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Collapse messages"));
    EXPECT_TRUE(output->isVisible());
    EXPECT_TRUE(splitter->isVisible());
    EXPECT_EQ(pane->height(), 300);

    window.SetMessagesPaneHeight(20);  // the splitter cannot squeeze it below 80
    EXPECT_EQ(pane->height(), 80);
}

TEST_F(MainWindowFrameTest, TheGuardReportsAFailingCommandAndCompletes) {
    MainWindow window;
    // A task that throws at once is caught inside the guard. The future it returns is already
    // finished and does not rethrow the error. The message goes to the output after "Operation
    // failed: ", and the status changes.
    QFuture<void> done = window.RunUiGuardedAsync([] { throw std::runtime_error("boom"); });
    EXPECT_TRUE(done.isFinished());
    EXPECT_NO_THROW(done.waitForFinished());
    EXPECT_TRUE(Output(window).endsWith(QStringLiteral("\nOperation failed: boom")));
    EXPECT_EQ(Text(window, "StatusTextBlock"), QStringLiteral("Operation failed."));

    // A task that fails later is reported when it ends.
    window.SetStatus(QStringLiteral("Ready."));
    // start() puts the promise's future in the running state, so the guarded task hands back a
    // future that is not yet finished.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The explicit std::function makes the guard receive a task that returns a future, which it
    // then follows until it ends.
    done = window.RunUiGuardedAsync(std::function<QFuture<void>()>([&] { return promise->future(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(done.isFinished());
    // While the task runs nothing is reported, and the status set just before is left as it was.
    EXPECT_EQ(Text(window, "StatusTextBlock"), QStringLiteral("Ready."));
    promise->setException(std::make_exception_ptr(std::runtime_error("late boom")));
    promise->finish();
    // qWaitFor keeps processing events for up to ten seconds, so a report sent through the event
    // loop can arrive before the checks below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
    EXPECT_NO_THROW(done.waitForFinished());
    EXPECT_TRUE(Output(window).endsWith(QStringLiteral("\nOperation failed: late boom")));
    EXPECT_EQ(Text(window, "StatusTextBlock"), QStringLiteral("Operation failed."));

    // Success reports nothing.
    const QString before = Output(window);
    // An empty task succeeds, so the output must match the text saved before it ran.
    window.RunUiGuardedAsync([] {}).waitForFinished();
    EXPECT_EQ(Output(window), before);
}

}  // namespace
