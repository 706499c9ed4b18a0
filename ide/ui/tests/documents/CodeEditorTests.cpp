/*
 * Drives one CodeEditor per test through its text conversion, undo and saved point, caret
 * positions, typing modes and line-number margin, and the sliced loading of a large text. Each
 * editor is shown and focused so that simulated keys reach it.
 */
#include "DocumentTestSupport.h"

#include "ide/ui/CodeEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

// As a base listed before the editor member, it makes the application before the editor widget is
// constructed.
struct ApplicationFirst {
    ApplicationFirst() { EnsureApplication(); }
};

class CodeEditorTest : public ::testing::Test, ApplicationFirst {
protected:
    void SetUp() override {
        editor.show();
        editor.setFocus();
    }
    CodeEditor editor;
};

TEST_F(CodeEditorTest, HoldsLfTextAndKeepsEveryOtherCharacter) {
    // CR LF and lone CR both become LF while the no-break space stays; the trailing LF leaves an
    // empty fourth line.
    editor.SetText(QStringLiteral("a\u00A0b\r\nc\rd\n"));
    EXPECT_EQ(editor.Text(), QStringLiteral("a\u00A0b\nc\nd\n"));
    EXPECT_EQ(editor.LineCount(), 4);
    // Setting text is no edit: nothing is modified and nothing can be undone.
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.document()->isUndoAvailable());

    // Pasted CR LF text becomes LF as well.
    editor.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
    editor.paste();
    EXPECT_EQ(editor.Text(), QStringLiteral("a\u00A0b\nc\nd\nx\ny"));
}

TEST_F(CodeEditorTest, UndoingBackToTheSavedPointMakesTheTextUnmodified) {
    editor.SetText(QStringLiteral("Print 1"));
    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, QStringLiteral("0"));
    EXPECT_TRUE(editor.IsModified());
    editor.MarkSaved();
    // MarkSaved makes the text with the typed 0 the saved point; deleting moves away from it, one
    // undo returns to it, and a further undo goes past it.
    QTest::keyClick(&editor, Qt::Key_Backspace);
    EXPECT_TRUE(editor.IsModified());
    editor.undo();
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.Text(), QStringLiteral("Print 10"));
    editor.undo();  // before the saved point
    EXPECT_TRUE(editor.IsModified());
}

TEST_F(CodeEditorTest, ReplacingTheWholeTextIsOneUndoStepAndClampsTheCaret) {
    editor.SetText(QStringLiteral("first line   \nsecond   "));
    // 23 is the end of the old text; the new text is 17 long, so the caret is clamped to 17.
    editor.SetCaretOffset(23);
    editor.ReplaceText(QStringLiteral("first line\nsecond"));
    EXPECT_EQ(editor.Text(), QStringLiteral("first line\nsecond"));
    EXPECT_EQ(editor.CaretOffset(), 17);
    editor.undo();
    EXPECT_EQ(editor.Text(), QStringLiteral("first line   \nsecond   "));
    EXPECT_FALSE(editor.document()->isUndoAvailable());
}

TEST_F(CodeEditorTest, CaretLineAndColumnCountUtf16UnitsAndAreClamped) {
    editor.SetText(QStringLiteral("😀x\nab"));
    // Columns are 1-based UTF-16 units: the emoji takes two units and x one, so column 4 is offset
    // 3.
    editor.SetCaretLocation(1, 4);  // after the surrogate pair and x
    EXPECT_EQ(editor.CaretLine(), 1);
    EXPECT_EQ(editor.CaretColumn(), 4);
    EXPECT_EQ(editor.CaretOffset(), 3);
    const std::tuple<int, int, int, int> cases[] = {{0, -5, 1, 1}, {2, 99, 2, 3}, {99, 2, 2, 2}};
    for (const auto& [line, column, expectedLine, expectedColumn] : cases) {
        editor.SetCaretLocation(line, column);
        EXPECT_EQ(editor.CaretLine(), expectedLine) << line << "," << column;
        EXPECT_EQ(editor.CaretColumn(), expectedColumn) << line << "," << column;
    }
}

TEST_F(CodeEditorTest, ShiftEnterIsARealLineBreak) {
    editor.SetText(QStringLiteral("ab"));
    editor.SetCaretLocation(1, 2);
    // Qt's text edits otherwise insert a line separator within the same block; here Shift+Enter
    // splits the line.
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor.Text(), QStringLiteral("a\nb"));
    EXPECT_EQ(editor.LineCount(), 2);
    EXPECT_EQ(editor.CaretLine(), 2);
}

TEST_F(CodeEditorTest, OverwriteAndReadOnlyModesChangeWhatTypingDoes) {
    editor.SetText(QStringLiteral("abc"));
    editor.SetCaretLocation(1, 1);
    editor.SetOverwriteMode(true);
    QTest::keyClicks(&editor, QStringLiteral("X"));
    EXPECT_EQ(editor.Text(), QStringLiteral("Xbc"));
    editor.SetOverwriteMode(false);
    editor.SetReadOnly(true);
    QTest::keyClicks(&editor, QStringLiteral("Y"));
    // Read-only mode refuses both typing and the line break.
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor.Text(), QStringLiteral("Xbc"));
}

TEST_F(CodeEditorTest, LineNumberMarginWidensWithTheDigitsAndCanBeHidden) {
    editor.SetText(QStringLiteral("a\nb"));
    const int narrow = editor.LineNumberMarginWidth();
    EXPECT_GT(narrow, 0);
    // The margin fills the space between the frame and the viewport.
    EXPECT_EQ(editor.viewport()->geometry().left() - editor.contentsRect().left(), narrow);
    // 1000 line breaks make 1001 lines, and the wider numbers widen the margin.
    editor.SetText(QString(1000, u'\n'));
    EXPECT_GT(editor.LineNumberMarginWidth(), narrow);
    editor.SetShowLineNumbers(false);
    EXPECT_EQ(editor.LineNumberMarginWidth(), 0);
    EXPECT_EQ(editor.viewport()->geometry().left(), editor.contentsRect().left());
}

// A large text goes in by slices: meanwhile the editor holds the whole text for readers,
// takes no typing, reports no edits and is not modified; afterwards it is an ordinary
// editor with nothing to undo. Its own edits put the rest in first.
TEST_F(CodeEditorTest, ALargeTextLoadsInSlicesAndIsAnOrdinaryTextAfterwards) {
    QString text;
    // 120,000 CR LF lines; the final line break adds an empty line, making 120,001.
    for (int i = 0; i < 120'000; ++i) text += QStringLiteral("x%1\r\n").arg(i % 10);
    const QString editorText = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    int edits = 0;
    editor.AddTextEditedHandler([&](const EditorTextChange&) { ++edits; });
    editor.SetText(text);
    ASSERT_TRUE(editor.IsLoading());
    EXPECT_TRUE(editor.IsLargeDocument());
    // While loading, the widget holds only part of the lines, yet Text returns the whole converted
    // text.
    EXPECT_LT(editor.LineCount(), 120'001);
    EXPECT_EQ(editor.Text(), editorText);
    // Read-only set while loading is reported at once and can be cleared again.
    editor.SetReadOnly(true);  // as a debug session starting meanwhile would
    EXPECT_TRUE(editor.IsReadOnly());
    editor.SetReadOnly(false);
    // Typing while loading is ignored: no change and no edit reported.
    QTest::keyClicks(&editor, QStringLiteral("ab"));
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(edits, 0);

    // Waits up to 20 seconds for the slices to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.IsLoading(); }, 20000));
    EXPECT_EQ(editor.LineCount(), 120'001);
    EXPECT_EQ(editor.Text(), editorText);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.IsReadOnly());
    EXPECT_FALSE(editor.document()->isUndoAvailable());
    EXPECT_EQ(edits, 0);
    // The caret is at the start, so the two keystrokes go before the first line and report two
    // edits.
    QTest::keyClicks(&editor, QStringLiteral("ab"));
    EXPECT_TRUE(editor.Text().startsWith(QStringLiteral("abx0\n")));
    EXPECT_EQ(edits, 2);

    // An edit while loading applies to the whole text.
    editor.SetText(text);
    ASSERT_TRUE(editor.IsLoading());
    // Replaces the last three units, x9 and the final line break, with end; the edit first puts in
    // the rest of the text, which ends loading.
    editor.ApplyEdit(qint32(editorText.size()) - 3, 3, QStringLiteral("end"), 0);
    EXPECT_FALSE(editor.IsLoading());
    EXPECT_EQ(editor.Text(), editorText.left(editorText.size() - 3) + QStringLiteral("end"));

    // A small text is set at once.
    editor.SetText(QStringLiteral("a\nb"));
    EXPECT_FALSE(editor.IsLoading());
    EXPECT_FALSE(editor.IsLargeDocument());
}

}  // namespace
