// Keys and typed text in the main window's editors, driven by real key events: overwrite
// mode, line moves with their breakpoints, the whole-line clipboard, the typing aids,
// Format Code's caret, the completion list and the parameter hint.
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/ui/CodeEditor.h"
#include "ide/ui/CompletionPopup.h"
#include "ide/ui/DocumentWorkspace.h"
#include "ide/ui/MainWindow.h"
#include "UiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

class EditorKeysTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        TestApp().UpdatePreferences(UserPreferences{});  // auto-indent and auto-close on, four blanks
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1000, 700);
        m_window->show();  // the completion list shows only in a shown editor
    }
    void TearDown() override {
        m_window.reset();
        UiTest::TearDown();
    }

    // A code document, current, with the caret at the "|" of text (which is removed).
    std::shared_ptr<DocumentTab> Open(const char* textWithCaret, const char* name = "game.zb") {
        QString text = Q(textWithCaret);
        const qsizetype caret = text.indexOf(u'|');
        if (caret >= 0) text.remove(caret, 1);
        auto document = m_window->CreateDocumentTab(Q(name), Q("/tmp/ed22b/") + Q(name), text);
        Tabs()->setCurrentWidget(document->Tab);
        document->Editor->SetCaretOffset(qint32(caret >= 0 ? caret : 0));
        return document;
    }
    QTabWidget* Tabs() { return m_window->findChild<QTabWidget*>(Q("EditorTabControl")); }
    QString Label(const char* name) { return m_window->findChild<QLabel*>(Q(name))->text(); }
    // The text with "|" at the caret.
    static QString WithCaret(const CodeEditor* editor) {
        QString text = editor->Text();
        return text.insert(editor->CaretOffset(), u'|');
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(EditorKeysTest, InsertTogglesOverwriteInEveryEditor) {
    const auto first = Open("a = 1");
    const auto second = Open("b = 2", "other.zb");
    EXPECT_EQ(Label("InsertModeTextBlock"), Q("INS"));

    QGuiApplication::clipboard()->clear();  // Shift+Insert pastes: nothing an earlier test copied
    QTest::keyClick(second->Editor, Qt::Key_Insert, Qt::ShiftModifier);  // with a modifier: not the toggle
    EXPECT_FALSE(second->Editor->IsOverwriteMode());

    QTest::keyClick(second->Editor, Qt::Key_Insert);
    EXPECT_TRUE(first->Editor->IsOverwriteMode());
    EXPECT_TRUE(second->Editor->IsOverwriteMode());
    EXPECT_EQ(Label("InsertModeTextBlock"), Q("OVR"));
    EXPECT_EQ(second->Editor->Text(), Q("b = 2"));  // the key typed nothing

    QTest::keyClick(first->Editor, Qt::Key_X);  // typing now overwrites
    EXPECT_EQ(first->Editor->Text(), Q("x = 1"));
    EXPECT_TRUE(Open("c = 3", "third.zb")->Editor->IsOverwriteMode());  // a new editor starts in the mode

    QTest::keyClick(first->Editor, Qt::Key_Insert);
    for (const auto& document : m_window->Documents().Documents()) EXPECT_FALSE(document->Editor->IsOverwriteMode());
    EXPECT_EQ(Label("InsertModeTextBlock"), Q("INS"));
}

// The first edit of a newly opened text also checks that opening counted its lines.
TEST_F(EditorKeysTest, AltDownMovesLinesWithTheirBreakpoints) {
    const auto document = Open("Print 1\nPrint 2\nPr|int 3\nPrint 4\nPrint 5");
    document->Breakpoints = {3, 5};
    document->ActiveExecutionLine = 4;

    QTest::keyClick(document->Editor, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(WithCaret(document->Editor), Q("Print 1\nPrint 2\nPrint 4\nPr|int 3\nPrint 5"));
    EXPECT_EQ(document->Breakpoints, (std::set<qint32>{4, 5}));
    EXPECT_EQ(document->ActiveExecutionLine, 3);

    // A selection ending at a line's start moves the lines above it only.
    QTextCursor cursor = document->Editor->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(16, QTextCursor::KeepAnchor);  // the start of line 3
    document->Editor->setTextCursor(cursor);
    QTest::keyClick(document->Editor, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(document->Editor->Text(), Q("Print 4\nPrint 1\nPrint 2\nPrint 3\nPrint 5"));
    EXPECT_EQ(document->Editor->textCursor().selectedText(), Q("int 1\u2029Print 2\u2029"));
    EXPECT_EQ(document->Breakpoints, (std::set<qint32>{4, 5}));
    EXPECT_EQ(document->ActiveExecutionLine, 1);

    // Each move is one undo step; at the top nothing moves.
    document->Editor->undo();
    EXPECT_EQ(document->Editor->Text(), Q("Print 1\nPrint 2\nPrint 4\nPrint 3\nPrint 5"));
    document->Editor->SetCaretOffset(0);
    const QString before = document->Editor->Text();
    QTest::keyClick(document->Editor, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(document->Editor->Text(), before);
}

TEST_F(EditorKeysTest, CopyAndPasteOfWholeLines) {
    const auto document = Open("Print 1\nPri|nt 2\nPrint 3");
    document->Breakpoints = {3};
    QTest::keyClick(document->Editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("Print 2\n"));
    EXPECT_EQ(Label("StatusTextBlock"), Q("Copy line."));

    // Pasted below the caret's line whatever the column; the breakpoint below moves down.
    document->Editor->SetCaretOffset(3);
    QTest::keyClick(document->Editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(WithCaret(document->Editor), Q("Print 1\nPrint 2|\nPrint 2\nPrint 3"));
    EXPECT_EQ(Label("StatusTextBlock"), Q("Paste line."));
    EXPECT_EQ(document->Breakpoints, (std::set<qint32>{4}));

    // The last line has no break: the copy gets one, and so does the line it is pasted under.
    document->Editor->SetCaretOffset(qint32(document->Editor->Text().size()));
    m_window->Copy_Click();  // the menu command takes the same path
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("Print 3\n"));
    m_window->Paste_Click();
    EXPECT_EQ(WithCaret(document->Editor), Q("Print 1\nPrint 2\nPrint 2\nPrint 3\nPrint 3|\n"));

    // With a selection the editor's own copy and paste run.
    QTextCursor cursor = document->Editor->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    document->Editor->setTextCursor(cursor);
    QTest::keyClick(document->Editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("Print"));
    EXPECT_EQ(Label("StatusTextBlock"), Q("Copy."));
    QGuiApplication::clipboard()->setText(Q("Print 3\n"));  // equal to no whole-line copy now
    document->Editor->SetCaretOffset(0);
    QTest::keyClick(document->Editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(document->Editor->Text().startsWith(Q("Print 3\nPrint 1\n")));
    EXPECT_EQ(Label("StatusTextBlock"), Q("Paste."));
}

TEST_F(EditorKeysTest, EnterAfterABlockIfIndentsAndClosesIt) {
    const auto document = Open("    |");
    QTest::keyClicks(document->Editor, Q("if ready then"));
    QTest::keyClick(document->Editor, Qt::Key_Return);
    EXPECT_EQ(WithCaret(document->Editor), Q("    If ready then\n        |\n    End If"));

    // Each aid is an undo step of its own: first the closer goes, then the indentation.
    document->Editor->undo();
    EXPECT_EQ(document->Editor->Text(), Q("    If ready then\n        "));
    document->Editor->undo();
    EXPECT_EQ(document->Editor->Text(), Q("    If ready then\n"));

    // Shift+Enter indents but never closes; an If that a later End If closes gets nothing.
    const auto other = Open("While x|\nWend");
    QTest::keyClick(other->Editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(WithCaret(other->Editor), Q("While x\n    |\nWend"));
    const auto closed = Open("If a Then|\nEnd If");
    QTest::keyClick(closed->Editor, Qt::Key_Return);
    EXPECT_EQ(WithCaret(closed->Editor), Q("If a Then\n    |\nEnd If"));
}

TEST_F(EditorKeysTest, FinishedWordsTakeTheirCasing) {
    const auto document = Open("|");
    QTest::keyClicks(document->Editor, Q("dim x = appdir$(true)"));
    EXPECT_EQ(document->Editor->Text(), Q("Dim x = AppDir$(True)"));
    document->Editor->undo();  // the re-casing is a step of its own
    EXPECT_EQ(document->Editor->Text(), Q("Dim x = AppDir$(true)"));

    // Words in strings and comments stay as typed; letters and suffixes finish no word.
    document->Editor->SetText(QString());
    QTest::keyClicks(document->Editor, Q("debugprint \"dim \" + key_esc$ ' dim "));
    EXPECT_EQ(document->Editor->Text(), Q("DebugPrint \"dim \" + key_esc$ ' dim "));
    document->Editor->SetText(QString());
    QTest::keyClicks(document->Editor, Q("x = key_esc\t"));
    EXPECT_EQ(document->Editor->Text(), Q("x = KEY_ESC\t"));
}

TEST_F(EditorKeysTest, FormatCodeKeepsTheCaretInItsCode) {
    const auto document = Open("Sub Go()\nx = 1\nIf x Then\nPrint |x\nEnd If\nEnd Sub\n");
    m_window->FormatCode_Click();
    EXPECT_EQ(WithCaret(document->Editor),
              Q("Sub Go()\n    x = 1\n    If x Then\n        Print |x\n    End If\nEnd Sub\n"));
}

TEST_F(EditorKeysTest, CompletionFiltersAndCommits) {
    const auto document = Open("|");
    QTest::keyClicks(document->Editor, Q("drawt"));
    QTest::keyClick(document->Editor, Qt::Key_Space, Qt::ControlModifier);
    CompletionPopup* popup = document->CompletionWindow;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    for (const QString& text : popup->ShownTexts())
        EXPECT_TRUE(text.startsWith(Q("DrawT"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(popup->ShownTexts().contains(Q("DrawText")));

    QTest::keyClicks(document->Editor, Q("ex"));  // narrows as the word grows
    EXPECT_EQ(popup->ShownTexts(), QStringList{Q("DrawText")});
    QTest::keyClick(document->Editor, Qt::Key_Tab);
    EXPECT_EQ(WithCaret(document->Editor), Q("DrawText|"));
    EXPECT_EQ(document->CompletionWindow, nullptr);

    // Escape closes without choosing; a character that ends the word closes too.
    QTest::keyClick(document->Editor, Qt::Key_Return);
    QTest::keyClicks(document->Editor, Q("Dr"));
    QTest::keyClick(document->Editor, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_NE(document->CompletionWindow, nullptr);
    QTest::keyClick(document->Editor, Qt::Key_Escape);
    EXPECT_EQ(document->CompletionWindow, nullptr);
    EXPECT_TRUE(document->Editor->Text().endsWith(Q("\nDr")));
    QTest::keyClick(document->Editor, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(document->Editor, '(');
    EXPECT_EQ(document->CompletionWindow, nullptr);
}

TEST_F(EditorKeysTest, CompletionOffersTheProgramsNamesAndEnterChoosesTheSelectedOne) {
    const QString program = Q("Dim score%\nFunction Tally%(points%)\n    Return points%\nEnd Function\n");
    const auto document = Open("");
    document->Editor->SetText(program);
    document->Analysis = EditorAnalysisBuilder::Analyze(program, document->FilePath, document->FilePath, nullptr);
    document->Editor->SetCaretOffset(qint32(program.size()));

    QTest::keyClicks(document->Editor, Q("x = "));
    QTest::keyClick(document->Editor, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_NE(document->CompletionWindow, nullptr);
    EXPECT_EQ(document->CompletionWindow->ShownTexts().front(), Q("And"));  // keywords first
    EXPECT_TRUE(document->CompletionWindow->ShownTexts().contains(Q("score%")));
    QTest::keyClicks(document->Editor, Q("ta"));
    const QStringList shown = document->CompletionWindow->ShownTexts();
    EXPECT_TRUE(shown.contains(Q("Tally%")));
    EXPECT_FALSE(shown.contains(Q("score%")));
    while (document->CompletionWindow->SelectedText() != Q("Tally%")) QTest::keyClick(document->Editor, Qt::Key_Down);
    QTest::keyClick(document->Editor, Qt::Key_Return);
    EXPECT_TRUE(document->Editor->Text().endsWith(Q("x = Tally%")));
    EXPECT_EQ(document->Editor->LineCount(), 5);  // Enter chose; it typed no line break
}

// The bold runs of the hint and its whole text.
std::pair<QString, QStringList> HintText(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    QStringList bold;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                bold << it.fragment().text().replace(QChar::Nbsp, u' ');
        }
    }
    return {document.toPlainText().replace(QChar::Nbsp, u' '), bold};
}

TEST_F(EditorKeysTest, HintsShowTheOverloadsWithTheCurrentParameterInBold) {
    const QString program = Q("Function Mix%(a%, b$)\n    Return 1\nEnd Function\n");
    const auto document = Open("");
    document->Editor->SetText(program);
    document->Analysis = EditorAnalysisBuilder::Analyze(program, document->FilePath, document->FilePath, nullptr);
    document->Editor->SetCaretOffset(qint32(program.size()));
    const auto hint = [this] { return HintText(Label("ParameterHintTextBlock")); };

    QTest::keyClicks(document->Editor, Q("h = OpenFile(\"a\", "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Label("ParameterHintTextBlock").isEmpty(); }, 10000));
    EXPECT_EQ(hint().second, QStringList{Q("writeable As Boolean")});
    EXPECT_EQ(hint().first, Q("OpenFile(fileName As String)   |   OpenFile(fileName As String, writeable As Boolean)"));

    QTest::keyClicks(document->Editor, Q("True)"));  // a closing parenthesis clears it at once
    EXPECT_EQ(Label("ParameterHintTextBlock"), QString());

    // A routine of the program, from the analysis of the text as typed; a grouping
    // parenthesis inside the arguments counts for no call.
    QTest::keyClick(document->Editor, Qt::Key_Return);
    QTest::keyClicks(document->Editor, Q("n = Mix%((1 + 2), \"b\")"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return document->Analysis.Routines().size() == 1 && document->Analysis.SemanticModel; }, 10000));
    document->Editor->SetCaretOffset(qint32(document->Editor->Text().lastIndexOf(u'"') - 2));  // after ", "
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint().second == QStringList{Q("b$ As String")}; }, 10000));
    EXPECT_EQ(hint().first, Q("Mix%(a% As Integer, b$ As String)"));

    // Another document shows its own hint, or none.
    const auto other = Open("x = 1|", "other.zb");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Label("ParameterHintTextBlock") == QString(); }, 10000));
    Tabs()->setCurrentWidget(document->Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint().second == QStringList{Q("b$ As String")}; }, 10000));
}

}  // namespace

// Undo and redo of the edit commands put the caret back at the edit, with that line in
// view, as they do for typing; the user had gone to the top meanwhile.
TEST_F(EditorKeysTest, UndoAndRedoOfEditCommandsReturnToTheEdit) {
    QString text;
    for (int i = 1; i <= 80; ++i) text += Q("Print %1\n").arg(i);
    text += Q("If x Then\nPrint y\nEnd If\n");
    const auto caretInView = [](CodeEditor* editor) {
        return editor->viewport()->rect().contains(editor->cursorRect().center());
    };
    const auto goToTop = [](CodeEditor* editor) {
        editor->SetCaretOffset(0);
        editor->ensureCursorVisible();
    };
    struct Case {
        const char* name;
        std::function<void(CodeEditor*)> edit;
    };
    const Case cases[] = {
        {"line move", [](CodeEditor* e) { QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier); }},
        {"line paste",
         [](CodeEditor* e) {
             QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         }},
        {"format", [this](CodeEditor*) { m_window->FormatCode_Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeEditor* editor = Open("")->Editor;
        editor->SetText(text);
        editor->SetCaretLocation(82, 3);
        c.edit(editor);
        const QString edited = editor->Text();
        ASSERT_NE(edited, text);

        // Undo returns to where the caret was when the edit was made, redo to the end of
        // the lines the edit changed.
        const auto returns = [&](const std::function<void()>& step, const QString& wanted, int first, int last) {
            goToTop(editor);
            step();
            EXPECT_EQ(editor->Text(), wanted);
            EXPECT_GE(editor->CaretLine(), first);
            EXPECT_LE(editor->CaretLine(), last);
            EXPECT_TRUE(caretInView(editor));
        };
        returns([this] { m_window->Undo_Click(); }, text, 82, 82);
        EXPECT_EQ(editor->CaretColumn(), 3);
        returns([editor] { editor->redo(); }, edited, 82, 84);
    }
}

// A double-click selects a whole name, its type suffix included, wherever in it the click
// lands; other words keep the editor's own selection.
TEST_F(EditorKeysTest, DoubleClickSelectsANameWithItsSuffix) {
    const struct {
        const char* text;
        int column;  // 1-based, of the clicked character
        const char* selected;
    } cases[] = {
        {"score% = 1", 2, "score%"}, {"score% = 1", 6, "score%"}, {"x = name$ + \"a\"", 6, "name$"},
        {"f! = 2", 1, "f!"},         {"d# = 2", 1, "d#"},         {"a$b = 1", 1, "a$b"},
        {"Print 12", 2, "Print"},    {"x = (y)", 6, "y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CodeEditor* editor = Open(c.text)->Editor;
        QTextCursor at(editor->document());
        at.setPosition(c.column - 1);
        const QRect caret = editor->cursorRect(at);
        const QPoint point(caret.left() + editor->fontMetrics().horizontalAdvance(u'm') / 2, caret.center().y());
        QTest::mouseDClick(editor->viewport(), Qt::LeftButton, {}, point);
        EXPECT_EQ(editor->textCursor().selectedText(), Q(c.selected));
    }
}

// The list opens under the caret whenever the window has room below it, also over the
// messages pane under the editor, and above the caret only when it does not fit below.
// Its description row has a band of its own.
TEST_F(EditorKeysTest, CompletionOpensUnderTheCaretWhenTheWindowHasRoom) {
    const auto document = Open("");
    CodeEditor* editor = document->Editor;
    const auto open = [&](int line) {
        editor->SetCaretLocation(line, 7);
        editor->ensureCursorVisible();
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        CompletionPopup* popup = document->CompletionWindow;
        const QRect caret(editor->viewport()->mapToGlobal(editor->cursorRect().topLeft()), editor->cursorRect().size());
        return std::pair{popup, caret};
    };
    const auto popupRect = [](const QWidget* popup) { return QRect(popup->mapToGlobal(QPoint()), popup->size()); };
    const QRect window(m_window->mapToGlobal(QPoint()), m_window->size());

    // A line at the foot of the editor: below there is room in the window, not in the editor.
    editor->SetText(Q("x = sc\n").repeated(60));
    const std::vector<VisualRow> rows = editor->VisibleRows();
    ASSERT_GT(rows.size(), 3u);
    auto [popup, caret] = open(rows[rows.size() - 3].LineNumber);
    ASSERT_NE(popup, nullptr);
    const QRect editorRect(editor->mapToGlobal(QPoint()), editor->size());
    ASSERT_GT(caret.bottom() + popup->height(), editorRect.bottom());
    ASSERT_LE(caret.bottom() + popup->height() + 4, window.bottom());
    EXPECT_GT(popupRect(popup).top(), caret.bottom());
    EXPECT_TRUE(window.contains(popupRect(popup)));

    // The description row is drawn apart from the entries.
    const auto* list = popup->findChild<QListWidget*>(Q("CompletionList"));
    const auto* description = popup->findChild<QLabel*>(Q("CompletionDescription"));
    ASSERT_TRUE(list && description);
    const QColor entries = PaintedColorAt(popup, list->geometry().bottomRight() - QPoint(4, 4));
    const QColor footer = PaintedColorAt(popup, description->geometry().bottomRight() - QPoint(4, 4));
    EXPECT_NE(entries, footer);
    QTest::keyClick(editor, Qt::Key_Escape);

    // At the foot of the editor a full list does not fit above the window's bottom: it goes
    // above the caret.
    editor->SetText(Q("x = \n").repeated(60));
    editor->SetCaretOffset(0);
    editor->ensureCursorVisible();
    QCoreApplication::processEvents();
    editor->SetCaretLocation(editor->VisibleRows().back().LineNumber - 1, 5);
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    popup = document->CompletionWindow;
    ASSERT_NE(popup, nullptr);
    caret = QRect(editor->viewport()->mapToGlobal(editor->cursorRect().topLeft()), editor->cursorRect().size());
    ASSERT_GT(caret.bottom() + popup->height(), window.bottom());
    EXPECT_LT(popupRect(popup).bottom(), caret.top());
}
