// Documents analysed as they are typed (debounce, stale results), Check Syntax, and the
// modifier hover and click, in the window with real key and mouse events, offscreen.
#include "ide/ui/CodeEditor.h"
#include "ide/ui/EditorDiagnosticRenderer.h"
#include "ide/ui/EditorRoutineSeparatorRenderer.h"
#include "ide/ui/MainWindow.h"
#include "ide/ui/ZavikBasicSyntaxColorizer.h"
#include "UiTestSupport.h"
#include "ide/assistant/tests/WorkspaceFileBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// Each wait in these tests is bounded by this many milliseconds, so a condition that never comes
// true makes its ASSERT or EXPECT fail instead of hanging the run.
constexpr int Patience = 20000;  // ms: generous on a loaded machine

// Shorthand that turns a UTF-8 literal into a QString, used for every expected text below.
QString Q(const char* s) { return QString::fromUtf8(s); }

// Records every analysis it runs; its result carries the analysed text as one diagnostic,
// so a test can tell which text an applied analysis came from. The state outlives the
// window's pool work.
class RecordingAnalyzer {
public:
    // The lambda captures the shared_ptr by value, so each copy the window hands to its pool keeps
    // the State alive. Each call records the text, may block, and returns one diagnostic whose
    // message is the text and whose length is its character count. For example, "Print" gives a
    // segment of length 5.
    MainWindow::DocumentAnalyzer Analyzer() {
        return [state = m_state](const QString& text, const QString&, const QString&,
                                 const ZavikBasic::Compiler::SourceOverrides*) {
            {
                // The analyses run on pool threads while the test reads Texts and LastElapsed on
                // the UI thread, so both sides take this mutex.
                std::lock_guard lock(state->Mutex);
                state->Texts << text;
                // -1 marks a call made before StartClock. Otherwise it is the number of
                // milliseconds from the last StartClock to the start of this analysis, which is
                // how the debounce delay is measured.
                state->Elapsed.push_back(state->Clock.isValid() ? state->Clock.elapsed() : -1);
            }
            // Only an analysis of exactly HeldText blocks, and others pass straight through.
            // Holding is set before the wait so the test can see, through IsHolding, that the held
            // analysis has started.
            if (state->Hold && text == state->HeldText) {
                state->Holding = true;
                // Release is a shared_future, so any number of pool threads can wait on it. All of
                // them return once Releaser gets its value.
                state->Release.wait();
            }
            EditorAnalysis analysis;
            analysis.Diagnostics = std::make_shared<const std::vector<EditorDiagnostic>>(
                std::vector<EditorDiagnostic>{{text, 1, 1, qint32(text.size()), Q("<editor>")}});
            return analysis;
        };
    }
    // Returns a copy taken under the lock, so the caller never reads the list while a pool thread
    // appends to it.
    QStringList Texts() {
        std::lock_guard lock(m_state->Mutex);
        return m_state->Texts;
    }
    // back() needs at least one recorded analysis, so callers wait for one before asking.
    qint64 LastElapsed() {
        std::lock_guard lock(m_state->Mutex);
        return m_state->Elapsed.back();
    }
    // Restarting the clock makes later analyses record their time relative to this moment, for
    // example just before a keystroke.
    void StartClock() {
        std::lock_guard lock(m_state->Mutex);
        m_state->Clock.start();
    }
    // The analysis of this text waits until Release.
    void Hold(const QString& text) {
        // HeldText is written before the atomic Hold flag is set, and the test calls this before
        // installing the analyzer, so no analysis can see Hold true with an old text.
        m_state->HeldText = text;
        m_state->Hold = true;
    }
    bool IsHolding() const { return m_state->Holding; }
    // exchange lets only the first call reach set_value. A second set_value on the same promise
    // would throw std::future_error, so Release and the destructor can both call this.
    void Release() {
        if (!m_state->Released.exchange(true)) m_state->Releaser.set_value();
    }
    // When a test ends early, for example after a failed ASSERT, a pool thread still blocked on
    // the held text is let go instead of waiting forever.
    ~RecordingAnalyzer() { Release(); }

private:
    // State is shared by the test and every copy of the analyzer lambda. Releaser is declared
    // before Release, so the promise already exists when Release's initializer calls get_future on
    // it. Reordering these two members would break that.
    struct State {
        std::mutex Mutex;
        QStringList Texts;
        std::vector<qint64> Elapsed;
        QElapsedTimer Clock;
        QString HeldText;
        std::atomic<bool> Hold = false;
        std::atomic<bool> Holding = false;
        std::atomic<bool> Released = false;
        std::promise<void> Releaser;
        std::shared_future<void> Release = Releaser.get_future().share();
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Writes a file of the folder; its full path.
QString WriteFile(const QTemporaryDir& folder, const char* name, const char* text) {
    // A failed open is only recorded by EXPECT_TRUE, and the function still returns the path. The
    // QFile closes when it goes out of scope at return, so the bytes are written before the caller
    // uses the path.
    QFile file(folder.filePath(QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    // The path is put in QDir::cleanPath form, the same form the tests pass to OpenFilesAsync and
    // FindDocumentByPath.
    return QDir::cleanPath(file.fileName());
}

QString AnalysedText(const DocumentTab& document) {
    // With RecordingAnalyzer the first diagnostic's message is the text that was analysed. An
    // empty list and an analysed empty text both give an empty string.
    return document.Analysis.Diagnostics->empty() ? QString() : document.Analysis.Diagnostics->front().Message;
}

// Each test gets a fresh MainWindow and finds its widgets by object name, so these helpers depend
// on those names.
class EditorAnalysisWindowTest : public UiTest {
protected:
    QTabWidget* Tabs() { return Window().findChild<QTabWidget*>(QStringLiteral("EditorTabControl")); }
    QString Status() { return Window().findChild<QLabel*>(QStringLiteral("StatusTextBlock"))->text(); }
    QString Output() { return Window().findChild<QPlainTextEdit*>(QStringLiteral("OutputTextBox"))->toPlainText(); }
    // Trailing whitespace is trimmed first, so section(-1) gives the last non-empty line. An empty
    // output gives an empty string.
    QString LastOutputLine() { return Output().trimmed().section(u'\n', -1); }
    // NewFile_Click makes the new tab current, so GetCurrentDocument returns it before its text is
    // set.
    std::shared_ptr<DocumentTab> NewDocument(const QString& text) {
        Window().NewFile_Click();
        const auto document = Window().GetCurrentDocument();
        document->Editor->SetText(text);
        return document;
    }
    // Compared against diagnostic positions and expected pairs such as (2, 3), which are 1-based.
    static std::pair<qint32, qint32> Caret(const DocumentTab& document) {
        return {document.Editor->CaretLine(), document.Editor->CaretColumn()};
    }
    // The view point in the middle of the character at a 1-based line and column.
    static QPoint PointAt(CodeEditor* editor, qint32 line, qint32 column) {
        // Block numbers start at 0, hence line - 1, and the cursor then steps column - 1
        // characters into the block.
        QTextCursor cursor(editor->document()->findBlockByNumber(line - 1));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column - 1);
        const QRect left = editor->cursorRect(cursor);
        cursor.movePosition(QTextCursor::Right);
        return QPoint((left.left() + editor->cursorRect(cursor).left()) / 2, left.center().y());
    }
    // QTest::mouseMove takes no keyboard modifiers, so the move is built by hand with no buttons
    // held. sendEvent delivers it synchronously, so the renderer's target can be checked on the
    // next line.
    static void MoveWithModifier(CodeEditor* editor, QPoint at, Qt::KeyboardModifiers modifiers) {
        QMouseEvent move(QEvent::MouseMove, at, editor->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         modifiers);
        QCoreApplication::sendEvent(editor->viewport(), &move);
    }

    void SetUp() override {
        UiTest::SetUp();
        m_owned = std::make_unique<MainWindow>();
    }
    // The window is destroyed before the base TearDown runs, so it never outlives what UiTest set
    // up for it.
    void TearDown() override {
        m_owned.reset();
        UiTest::TearDown();
    }
    MainWindow& Window() { return *m_owned; }

    std::unique_ptr<MainWindow> m_owned;
};

// The new empty tab's analysis comes first. The five keys "Print" must then add only one more, of
// the final text, and no analysis of any partial text such as "P" or "Pri".
TEST_F(EditorAnalysisWindowTest, FiveKeystrokesGiveOneAnalysisOfTheLastText) {
    RecordingAnalyzer analyzer;
    Window().SetDocumentAnalyzer(analyzer.Analyzer());
    Window().show();
    const auto document = NewDocument(QString());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return analyzer.Texts().size() == 1; }, Patience));  // the new tab's first analysis

    QTest::keyClicks(document->Editor, Q("Print"));  // back to back, within the debounce
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer.Texts().size() == 2; }, Patience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AnalysedText(*document) == Q("Print"); }, Patience));
    // Waiting 400 ms gives any extra analysis time to be recorded, so the exact list below would
    // show it.
    QTest::qWait(400);
    EXPECT_EQ(analyzer.Texts(), (QStringList{QString(), Q("Print")}));

    // Applied to the squiggles too.
    ASSERT_EQ(document->Services.DiagnosticRenderer->Segments().size(), 1u);
    // 5 is the length of "Print", carried from the analyzer's diagnostic into the renderer's
    // squiggle segment.
    EXPECT_EQ(document->Services.DiagnosticRenderer->Segments().front().Length, 5);
}

// rehighlight re-colours every block without changing the text, and it must not schedule a second
// analysis.
TEST_F(EditorAnalysisWindowTest, ColouringTheLinesAgainIsNoEdit) {
    RecordingAnalyzer analyzer;
    Window().SetDocumentAnalyzer(analyzer.Analyzer());
    Window().show();
    const auto document = NewDocument(Q("Sub Go()\nEnd Sub\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AnalysedText(*document) == document->Text; }, Patience));

    document->Services.SyntaxColorizer->rehighlight();
    QTest::qWait(400);
    EXPECT_EQ(analyzer.Texts().size(), 1);
}

// The text starts at 16,383 characters. One key takes it to 16,384 and Backspace brings it back.
// These checks put the switch between the short and long delays between those two sizes. Only
// lower bounds are checked, so a slow machine cannot fail them.
TEST_F(EditorAnalysisWindowTest, TextsOverSixteenThousandCharactersWaitLonger) {
    RecordingAnalyzer analyzer;
    Window().SetDocumentAnalyzer(analyzer.Analyzer());
    const auto document = NewDocument(QString(16383, u'x'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer.Texts().size() == 1; }, Patience));

    // With the caret at the end, the key appends 'y' and Backspace then deletes that same
    // character.
    document->Editor->moveCursor(QTextCursor::End);
    analyzer.StartClock();
    QTest::keyClick(document->Editor, Qt::Key_Y);  // 16,384 characters now
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer.Texts().size() == 2; }, Patience));
    EXPECT_EQ(analyzer.Texts().back().size(), 16384);
    // The clock started just before the key, so this elapsed time covers the whole debounce delay.
    EXPECT_GE(analyzer.LastElapsed(), 220);

    analyzer.StartClock();
    QTest::keyClick(document->Editor, Qt::Key_Backspace);  // back to 16,383: the short wait
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer.Texts().size() == 3; }, Patience));
    EXPECT_EQ(analyzer.Texts().back().size(), 16383);
    EXPECT_GE(analyzer.LastElapsed(), 120);
}

// Opening is not typing: a file's first analysis starts while its tab is made, without
// waiting for the UI thread's timers (which this test never lets run once the tab exists).
TEST_F(EditorAnalysisWindowTest, AnOpenedFileIsAnalysedWithoutThePauseForTyping) {
    // The file is written before the window exists, so its first analysis must see these exact
    // bytes.
    QTemporaryDir folder;
    const QString path = folder.filePath(Q("main.zb"));
    ZavikBasic::Ide::Assistant::Testing::WriteBytes(path, "Print 1\n");
    RecordingAnalyzer analyzer;
    Window().SetDocumentAnalyzer(analyzer.Analyzer());
    Window().show();
    Window().OpenFilesAsync({path});
    // qWaitFor runs the event loop, but only until the tab for the path exists.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window().GetCurrentDocument() && Window().GetCurrentDocument()->FilePath == path; }, Patience));

    QElapsedTimer waited;
    waited.start();
    // sleep_for blocks the UI thread without processing events. An analysis recorded during this
    // loop must therefore have been started on the pool when the tab was made.
    while (analyzer.Texts().isEmpty() && waited.elapsed() < Patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(analyzer.Texts(), QStringList{Q("Print 1\n")});
}

TEST_F(EditorAnalysisWindowTest, AStaleAnalysisIsNeverAppliedOverANewerOne) {
    RecordingAnalyzer analyzer;
    // The analysis of "A" will block on a pool thread until Release, while the analysis of "AB"
    // runs and is applied.
    analyzer.Hold(Q("A"));
    Window().SetDocumentAnalyzer(analyzer.Analyzer());
    const auto document = NewDocument(QString());
    // Both waits make sure the empty tab's own analysis has finished before typing begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AnalysedText(*document) == QString(); }, Patience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer.Texts().size() == 1; }, Patience));

    QTest::keyClicks(document->Editor, Q("A"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer.IsHolding(); }, Patience));  // the analysis of "A" is running
    QTest::keyClicks(document->Editor, Q("B"));
    // On a timeout, the message shows the applied text and every analysed text joined by '|'.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AnalysedText(*document) == Q("AB"); }, Patience))
        << AnalysedText(*document).toStdString() << " " << analyzer.Texts().join(u'|').toStdString();

    analyzer.Release();  // "A" ends after "AB" was applied
    QTest::qWait(400);
    EXPECT_EQ(AnalysedText(*document), Q("AB"));
    ASSERT_EQ(document->Services.DiagnosticRenderer->Segments().size(), 1u);
    // The renderer still shows the 2-character "AB" segment, not the 1-character segment from the
    // late "A" result.
    EXPECT_EQ(document->Services.DiagnosticRenderer->Segments().front().Length, 2);
}

// Check Syntax is clicked while the "Go" analysis is still waiting for its debounce. Check runs
// its own analysis of "Go" and drops the waiting request, so "Go" is analysed exactly once.
TEST_F(EditorAnalysisWindowTest, CheckSyntaxCancelsTheWaitingAnalysisAndAppliesItsOwn) {
    RecordingAnalyzer analyzer;
    Window().SetDocumentAnalyzer(analyzer.Analyzer());
    const auto document = NewDocument(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyzer.Texts().size() == 1; }, Patience));

    QTest::keyClicks(document->Editor, Q("Go"));
    Window().CheckSyntax_Click();  // before the debounce ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == Q("Check failed."); }, Patience));
    // The recorded message "Go" has no location, so the output puts "<editor>:1:1:" in front of
    // it, built from the diagnostic's fields.
    EXPECT_EQ(LastOutputLine(), Q("Check failed: <editor>:1:1: Go"));
    QTest::qWait(400);
    EXPECT_EQ(analyzer.Texts(), (QStringList{QString(), Q("Go")}));  // the waiting request never ran
    EXPECT_FALSE(document->AnalysisRequests.HasPending());
}

// No analyzer is installed here, so the diagnostics come from the window's own analysis of real
// source.
TEST_F(EditorAnalysisWindowTest, CheckSyntaxReportsTheFirstErrorAndMovesTheCaretThere) {
    Window().show();
    const auto document = NewDocument(Q("x% = 1\nPrint x%\nIf x% = 1\n    y% = (2\nEnd If\n"));

    Window().CheckSyntax_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == Q("Check failed."); }, Patience));
    ASSERT_FALSE(document->Analysis.Diagnostics->empty());
    const EditorDiagnostic first = document->Analysis.Diagnostics->front();
    // A syntax error's message carries its location already: shown once.
    EXPECT_TRUE(
        first.Message.startsWith(QStringLiteral("<editor>:%1:%2:").arg(first.LineNumber).arg(first.ColumnNumber)));
    EXPECT_EQ(LastOutputLine(), Q("Check failed: ") + first.Message);
    // The first two source lines are valid, so only a lower bound on the error line is checked.
    EXPECT_GE(first.LineNumber, 3);
    EXPECT_EQ(Caret(*document), std::make_pair(first.LineNumber, first.ColumnNumber));
    EXPECT_EQ(Tabs()->currentWidget(), document->Tab);

    // An editor diagnostic gets the location in front.
    document->Editor->SetText(Q("x% = 1\n  Launch(x%)\n"));
    Window().CheckSyntax_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return LastOutputLine().contains(Q("Launch")); }, Patience));
    EXPECT_EQ(LastOutputLine(), Q("Check failed: <editor>:2:3: unknown routine 'Launch'"));
    EXPECT_EQ(Caret(*document), std::make_pair(2, 3));

    document->Editor->SetText(Q("x% = 1\ny% = x% + 1\n"));
    Window().CheckSyntax_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == Q("Check succeeded."); }, Patience)) << Output().toStdString();
    EXPECT_EQ(LastOutputLine(), Q("Check succeeded. No diagnostics reported."));
}

// main.zb is valid and imports lib.zb, whose third line "Return n% * " is incomplete. Check Syntax
// must open lib.zb, which was not open before, and put the caret on that line.
TEST_F(EditorAnalysisWindowTest, CheckSyntaxOfASavedProgramOpensTheFileThatHoldsTheError) {
    QTemporaryDir folder;
    const auto write = [&folder](const char* name, const char* text) {
        QFile file(folder.filePath(Q(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return QDir::cleanPath(file.fileName());
    };
    const QString libPath = write("lib.zb", "' helpers\nFunction Twice%(n%)\n    Return n% * \nEnd Function\n");
    const QString mainPath = write("main.zb", "Import \"lib.zb\"\nPrint Twice%(2)\n");
    Window().show();
    Window().OpenFilesAsync({mainPath});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().FindDocumentByPath(mainPath) != nullptr; }, Patience));
    ASSERT_EQ(Window().FindDocumentByPath(libPath), nullptr);

    Window().CheckSyntax_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().FindDocumentByPath(libPath) != nullptr; }, Patience))
        << Output().toStdString();
    const auto lib = Window().FindDocumentByPath(libPath);
    EXPECT_EQ(Status(), Q("Check failed."));
    EXPECT_TRUE(Output().contains(u'\n' + Q("Check failed: ") + libPath + Q(":3:"))) << Output().toStdString();
    // The switch to lib's tab can come after the document is registered, so this is waited for
    // rather than checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tabs()->currentWidget() == lib->Tab; }, Patience));
    EXPECT_EQ(lib->Editor->CaretLine(), 3);
}

// A fresh window has no code document, so Check Syntax must write nothing. The 50 ms wait lets any
// queued output show up first.
TEST_F(EditorAnalysisWindowTest, CheckSyntaxWithoutACodeDocumentDoesNothing) {
    const QString before = LastOutputLine();
    Window().CheckSyntax_Click();
    QTest::qWait(50);
    EXPECT_EQ(LastOutputLine(), before);
}

TEST_F(EditorAnalysisWindowTest, ModifierHoverUnderlinesAndAClickOpensTheSystemFunctionsHelp) {
    // The size and show make sure the editor lays out its text, so PointAt gives real coordinates.
    Window().resize(1000, 700);
    Window().show();
    const auto document = NewDocument(Q("m = LoadTiledMap(\"a\")\n"));
    CodeEditor* editor = document->Editor;
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, Patience));
    const QPoint at = PointAt(editor, 1, 7);

    // Without a modifier a hover sets no link target.
    MoveWithModifier(editor, at, Qt::NoModifier);
    EXPECT_FALSE(document->Services.NavigationLinkRenderer->Target());
    MoveWithModifier(editor, at, Qt::ControlModifier);
    ASSERT_TRUE(document->Services.NavigationLinkRenderer->Target());
    // Offsets 4 to 15 hold "LoadTiledMap", the 12 characters checked here, and the hovered 'a' at
    // offset 6 lies inside them.
    EXPECT_EQ(document->Services.NavigationLinkRenderer->Target()->StartOffset, 4);
    EXPECT_EQ(document->Services.NavigationLinkRenderer->Target()->Length, 12);
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Column 2 is offset 1, outside "LoadTiledMap", so the target is cleared.
    MoveWithModifier(editor, PointAt(editor, 1, 2), Qt::ControlModifier);  // "=": nothing there
    EXPECT_FALSE(document->Services.NavigationLinkRenderer->Target());

    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(Window().CurrentHelpPageUri(), Q("help://system-functions/load-tiled-map"));
    EXPECT_EQ(Status(), Q("Opened symbol help."));
    EXPECT_EQ(editor->CaretOffset(), 0);  // the click did not move the caret
}

TEST_F(EditorAnalysisWindowTest, ModifierClickJumpsToTheDeclarationInAnotherFile) {
    QTemporaryDir folder;
    QFile lib(folder.filePath(Q("lib.zb")));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write("' helpers\n\nFunction Twice%(n%)\n    Return n% * 2\nEnd Function\n");
    lib.close();
    QFile main(folder.filePath(Q("main.zb")));
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("Import \"lib.zb\"\nscore% = 1\nPrint Twice%(score%)\n");
    main.close();
    Window().resize(1000, 700);
    Window().show();
    const QString mainPath = QDir::cleanPath(main.fileName());
    const QString libPath = QDir::cleanPath(lib.fileName());
    Window().OpenFilesAsync({mainPath});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().FindDocumentByPath(mainPath) != nullptr; }, Patience));
    const auto document = Window().FindDocumentByPath(mainPath);
    // Jumps need the semantic model, so the test waits until main.zb's analysis has produced one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->Analysis.SemanticModel != nullptr; }, Patience));
    CodeEditor* editor = document->Editor;
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, Patience));

    // A variable of this file: the caret moves here.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, PointAt(editor, 3, 16));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == Q("Jumped to declaration."); }, Patience));
    EXPECT_EQ(Caret(*document), std::make_pair(2, 1));

    // A routine of the imported file: that file opens with the caret on the declaration.
    Window().SetStatus(QString());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, PointAt(editor, 3, 8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == Q("Jumped to declaration."); }, Patience));
    const auto opened = Window().FindDocumentByPath(libPath);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Tabs()->currentWidget(), opened->Tab);
    EXPECT_EQ(opened->Editor->CaretLine(), 3);
    // Leaving for the other tab must also clear the Ctrl-hover target in main.zb.
    EXPECT_FALSE(document->Services.NavigationLinkRenderer->Target());  // the hover ended
}

}  // namespace

// A save that gives a document its path or creates the file that another open document
// imports, and the opening of such a file, are followed by fresh analyses: no import stays
// "not found" until the next edit.
TEST_F(EditorAnalysisWindowTest, AnalysesFollowASaveThatGivesAPathOrCreatesAnImportedFile) {
    QTemporaryDir folder;
    WriteFile(folder, "mathutil.zb", "Function Half%(n%)\n    Return n% / 2\nEnd Function\n");
    // Counts as unresolved when any diagnostic message contains "was not found".
    const auto notFound = [](const DocumentTab& document) {
        for (const EditorDiagnostic& diagnostic : *document.Analysis.Diagnostics)
            if (diagnostic.Message.contains(Q("was not found"))) return true;
        return false;
    };
    // Routine names are compared without regard to case.
    const auto hasRoutine = [](const DocumentTab& document, const char* name) {
        for (const auto& routine : document.Analysis.Routines())
            if (routine.Name.compare(Q(name), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    const auto save = [this](const std::shared_ptr<DocumentTab>& document, const QString& path) {
        // The save is asynchronous. The test waits for its future and then requires a true result.
        QFuture<bool> saved = Window().SaveToPathAsync(document, path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, Patience));
        ASSERT_TRUE(saved.result());
    };

    // Untitled, its import is looked for nowhere; saved beside the file, it is found.
    const auto main = NewDocument(Q("Import \"mathutil.zb\"\nDim x%\nx% = Half%(8)\n"));
    // While untitled, the document has no folder, so the relative import cannot be found. Saving
    // it beside mathutil.zb must trigger a new analysis that finds Half%, with no edit needed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notFound(*main); }, Patience));
    save(main, folder.filePath(Q("main.zb")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notFound(*main) && hasRoutine(*main, "Half%"); }, Patience));

    // A saved document imports a file that does not exist yet; saving another document
    // under that name makes the import resolve.
    const auto game = NewDocument(Q("Import \"tools.zb\"\nDim y%\ny% = Twice%(8)\n"));
    save(game, folder.filePath(Q("game.zb")));
    // game.zb is saved first, so its import of tools.zb, which does not exist yet, is reported as
    // not found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notFound(*game); }, Patience));
    const auto tools = NewDocument(Q("Function Twice%(n%)\n    Return n% * 2\nEnd Function\n"));
    // Saving another document as tools.zb must re-analyse the already open game.zb.
    save(tools, folder.filePath(Q("tools.zb")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notFound(*game) && hasRoutine(*game, "Twice%"); }, Patience));

    // A file made outside the IDE (by the assistant, say) and then opened, by hand-over too.
    const auto late = NewDocument(Q("Import \"late.zb\"\nDim z%\nz% = Thrice%(8)\n"));
    save(late, folder.filePath(Q("uses-late.zb")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notFound(*late); }, Patience));
    // late.zb is written straight to disk, so the window learns of it only when OpenFilesAsync
    // opens it, and that opening must re-analyse uses-late.zb.
    const QString made = WriteFile(folder, "late.zb", "Function Thrice%(n%)\n    Return n% * 3\nEnd Function\n");
    QFuture<void> opened = Window().OpenFilesAsync({made});
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.isFinished(); }, Patience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notFound(*late) && hasRoutine(*late, "Thrice%"); }, Patience));
}
