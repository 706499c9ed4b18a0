// Opening, saving and the line endings, encodings and failures on the way.
#include "DocumentTestSupport.h"

#include "ide/ui/CodeEditor.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTest>
#include <functional>
#include <unistd.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Ide::Testing;

namespace {

using DocumentFilesTest = DocumentTest;

// Moves the caret to the end first so the text is appended, then sends real key clicks so the edit
// goes through the editor's own input handling and undo history, as a user's typing would.
void TypeAtEnd(CodeEditor* editor, const QString& text) {
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, text);
}

// Each case pairs the bytes on disk with the bytes expected after "End" is typed at the end and
// the file is saved; the save must reproduce every original line ending exactly.
TEST_F(DocumentFilesTest, EditedFilesAreSavedWithTheirOwnLineEndingsByteForByte) {
    // The third case mixes CR LF, LF and a lone CR in one file, and each line must keep the ending
    // it was read with. The appended "End" gets no ending because the new last line had none.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"Print 1\r\nPrint 2\r\n", "Print 1\r\nPrint 2\r\nEnd"},
        {"Print 1\nPrint 2\n", "Print 1\nPrint 2\nEnd"},
        {"one\r\ntwo\nthree\rfour\n", "one\r\ntwo\nthree\rfour\nEnd"},  // mixed: each line keeps its own
    };
    // The same file name is reused for every case, so each iteration closes its document at the
    // end; otherwise the next OpenWith would meet a tab that is already open for game.zb.
    for (const auto& [original, expected] : cases) {
        const auto document = OpenWith(QStringLiteral("game.zb"), original);
        ASSERT_TRUE(document);
        TypeAtEnd(document->Editor, QStringLiteral("End"));
        EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
        EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("game.zb"))), expected);
        EXPECT_FALSE(document->IsDirty);
        EXPECT_TRUE(Await(m_workspace->CloseDocumentAsync(document)));
    }
}

// Dirty state is compared against the saved text, not just set on any edit. Undoing the one typed
// character brings the text back to SavedText, so both the flag and the header's trailing star
// clear again.
TEST_F(DocumentFilesTest, DirtyStateFollowsTheUndoHistoryAndShowsInTheHeader) {
    const auto document = OpenWith(QStringLiteral("game.zb"), "Print 1\n");
    EXPECT_FALSE(document->IsDirty);
    EXPECT_EQ(HeaderText(document), QStringLiteral("game.zb"));
    EXPECT_EQ(document->SavedText, QStringLiteral("Print 1\n"));
    TypeAtEnd(document->Editor, QStringLiteral("x"));
    EXPECT_TRUE(document->IsDirty);
    EXPECT_EQ(HeaderText(document), QStringLiteral("game.zb*"));
    EXPECT_EQ(document->Text, QStringLiteral("Print 1\nx"));
    // "Print 1\nx" counts as two lines: the typed "x" starts a second line after the newline, even
    // though that line has no ending of its own.
    EXPECT_EQ(document->LineCount, 2);
    document->Editor->undo();
    EXPECT_FALSE(document->IsDirty);
    EXPECT_EQ(HeaderText(document), QStringLiteral("game.zb"));
}

// The editor holds LF-only text while the file keeps CR LF endings. Trimming on save removes
// trailing spaces and tabs from every line without touching those endings.
TEST_F(DocumentFilesTest, TrimmingOnSaveKeepsLineEndingsClampsTheCaretAndIsUndoneInOneStep) {
    const auto document = OpenWith(QStringLiteral("game.zb"), "a  \r\nb\t\r\n");
    document->Editor->moveCursor(QTextCursor::End);
    TypeAtEnd(document->Editor, QStringLiteral("c "));
    // Worked example: the editor text is "a  \nb\t\nc ", which is 4 + 3 + 2 = 9 characters, so the
    // caret sits at 9. After trimming, the text is "a\nb\nc" with length 5, and the caret must be
    // clamped to min(9, 5) = 5.
    const int caret = document->Editor->CaretOffset();
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("game.zb"))), QByteArray("a\r\nb\r\nc"));
    EXPECT_EQ(document->Editor->Text(), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(document->Editor->CaretOffset(), std::min(caret, 5));
    EXPECT_FALSE(document->IsDirty);
    // Undo must restore the whole pre-trim text in one step and mark the document dirty again. The
    // trim therefore counts as one undoable edit that changed the text away from what was just
    // saved.
    document->Editor->undo();  // the trimming as a whole
    EXPECT_EQ(document->Editor->Text(), QStringLiteral("a  \nb\t\nc "));
    EXPECT_TRUE(document->IsDirty);

    // Trim is a fixture flag. With it off, the untrimmed text is saved as it stands, and the CR LF
    // endings of the first two lines are still restored.
    Trim = false;
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("game.zb"))), QByteArray("a  \r\nb\t\r\nc "));
}

// The file starts with the FE FF byte order mark and then holds the text as big-endian UTF-16. The
// save writes plain UTF-8 with no byte order mark at all.
TEST_F(DocumentFilesTest, Utf16FileOpensIntactAndIsSavedAsUtf8WithoutMark) {
    const QString text = QStringLiteral("Print \"Grüße\"\n");
    QByteArray bytes("\xFE\xFF");
    // Each UTF-16 code unit is written high byte first, matching the FE FF mark. The characters
    // here all fit in one code unit, so no surrogate pairs arise.
    for (QChar c : text) bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const auto document = OpenWith(QStringLiteral("wide.zb"), bytes);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->Editor->Text(), text);
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("wide.zb"))), text.toUtf8());
}

// The permissions are changed after the file is opened. The save must therefore carry over the
// file's current mode, including the owner execute bit, rather than whatever mode it had when it
// was read.
TEST_F(DocumentFilesTest, SavingKeepsTheFilesPermissions) {
    const auto document = OpenWith(QStringLiteral("game.zb"), "Print 1\n");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(PathOf(QStringLiteral("game.zb")), mode));
    TypeAtEnd(document->Editor, QStringLiteral("x"));
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
    // The 0x7077 mask keeps the owner, group and other bits of QFile::Permissions and drops the
    // 0x0700 "user" bits, which Qt reports for the running user and which would make the
    // comparison depend on who runs the test.
    EXPECT_EQ(QFile::permissions(PathOf(QStringLiteral("game.zb"))) & 0x7077, mode);  // owner, group and others
}

TEST_F(DocumentFilesTest, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    WriteBytes(PathOf(QStringLiteral("real.zb")), "Print 1\n");
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("real.zb")), PathOf(QStringLiteral("link.zb"))));
    const auto document = Await(m_workspace->OpenDocumentByPathAsync(PathOf(QStringLiteral("link.zb"))));
    TypeAtEnd(document->Editor, QStringLiteral("x"));
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("link.zb"))).isSymLink());
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("real.zb"))), QByteArray("Print 1\nx"));
}

// The missing file's message carries its full path, while the folder's message carries only its
// name. Output is cleared per case, so each failure must produce exactly one line.
TEST_F(DocumentFilesTest, UnreadableFilesReportTheReasonAndOpenNothing) {
    QDir().mkdir(PathOf(QStringLiteral("folder.zb")));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("missing.zb"), QStringLiteral("Open failed: Could not find file '") +
                                           PathOf(QStringLiteral("missing.zb")) + QStringLiteral("'.")},
        {QStringLiteral("folder.zb"), QStringLiteral("Open failed: folder.zb is a folder.")},
    };
    for (const auto& [name, message] : cases) {
        Output.clear();
        EXPECT_EQ(Await(m_workspace->OpenDocumentByPathAsync(PathOf(name))), nullptr);
        EXPECT_EQ(Output, QStringList{message});
        EXPECT_EQ(Status, QStringLiteral("Open failed."));
    }
    // Neither failed open may leave a tab behind.
    EXPECT_EQ(m_tabs->count(), 0);
}

// The disk copy is rewritten after the document was read, so the save has to ask. A refusal leaves
// the other program's bytes in place and keeps the document dirty.
TEST_F(DocumentFilesTest, AFileChangedByAnotherProgramIsOverwrittenOnlyAfterAsking) {
    const QString path = PathOf(QStringLiteral("game.zb"));
    const auto document = OpenWith(QStringLiteral("game.zb"), "Print 1\n");
    WriteBytes(path, "Print 1\nPrint \"from elsewhere\"\n");
    TypeAtEnd(document->Editor, QStringLiteral("x"));

    m_dialogs.ConfirmAnswers = {false};
    EXPECT_FALSE(Await(m_workspace->SaveDocumentAsync(document)));
    ASSERT_EQ(m_dialogs.ConfirmQuestions.size(), 1u);
    EXPECT_EQ(m_dialogs.ConfirmQuestions[0].Text,
              QStringLiteral("'game.zb' was changed by another program since it was opened. Overwrite it?"));
    EXPECT_EQ(m_dialogs.ConfirmQuestions[0].AcceptText, QStringLiteral("Overwrite"));
    EXPECT_EQ(ReadBytes(path), QByteArray("Print 1\nPrint \"from elsewhere\"\n"));
    EXPECT_TRUE(document->IsDirty);
    EXPECT_EQ(Status, QStringLiteral("Save canceled."));

    // With the answer set to yes, the save overwrites the other program's bytes with the editor
    // text.
    m_dialogs.ConfirmAnswers = {true};
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
    EXPECT_EQ(ReadBytes(path), QByteArray("Print 1\nx"));
    EXPECT_FALSE(document->IsDirty);
    // The next save must not ask again, which means a successful save records what it wrote as the
    // new on-disk state for this document.
    TypeAtEnd(document->Editor, QStringLiteral("y"));  // its own last save is no change by another program
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
    // Two questions in total: the declined save and the accepted one. The third save added none.
    EXPECT_EQ(m_dialogs.ConfirmQuestions.size(), 2u);
}

// Only a change of the bytes counts, and one that writing would not lose anyway.
TEST_F(DocumentFilesTest, OnlyChangedBytesOnDiskMakeTheSaveAsk) {
    // Why labels the case through SCOPED_TRACE, Elsewhere changes the file after it is opened, and
    // Asks says whether the save must show the overwrite question.
    struct Case {
        const char* Why;
        std::function<void(const QString&)> Elsewhere;
        bool Asks;
    };
    // Only "same size, other bytes" asks, which shows the check looks at the contents rather than
    // only the size. Rewriting identical bytes, deleting the file, or already holding the exact
    // bytes the save would write all go through without a question.
    const Case cases[] = {
        {"same size, other bytes", [](const QString& p) { WriteBytes(p, "Print 9\n"); }, true},
        {"touched only", [](const QString& p) { WriteBytes(p, "Print 1\n"); }, false},
        {"removed", [](const QString& p) { QFile::remove(p); }, false},
        {"already what is saved", [](const QString& p) { WriteBytes(p, "Print 1\nx"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        const auto document = OpenWith(QStringLiteral("game.zb"), "Print 1\n");
        c.Elsewhere(PathOf(QStringLiteral("game.zb")));
        TypeAtEnd(document->Editor, QStringLiteral("x"));
        // Questions are cleared per case so the count at the end reflects only this save. An
        // answer is queued only for the case that is expected to ask.
        m_dialogs.ConfirmQuestions.clear();
        if (c.Asks) m_dialogs.ConfirmAnswers = {true};
        EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
        EXPECT_EQ(m_dialogs.ConfirmQuestions.size(), c.Asks ? 1u : 0u);
        // Every case, including the removed file, must end with the editor text on disk.
        EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("game.zb"))), QByteArray("Print 1\nx"));
        EXPECT_TRUE(Await(m_workspace->CloseDocumentAsync(document)));
    }
}

// The two bytes after "Gr" are not valid UTF-8. The message reports that saving would replace
// those 2 bytes, and the open still succeeds.
TEST_F(DocumentFilesTest, AFileThatIsNotUtf8SaysSoAndItsFirstSaveAsks) {
    const QString path = PathOf(QStringLiteral("latin1.zb"));
    const QByteArray latin1 =
        "Print \"Gr\xFC\xDF"
        "e\"\n";
    const auto document = OpenWith(QStringLiteral("latin1.zb"), latin1);
    ASSERT_TRUE(document);
    EXPECT_EQ(Output, (QStringList{QStringLiteral("Opened latin1.zb."),
                                   QStringLiteral("latin1.zb is not valid UTF-8; saving it would replace 2 bytes.")}));
    TypeAtEnd(document->Editor, QStringLiteral("End"));

    // The answers are used in order: the first save is declined and leaves the original bytes on
    // disk, and the second save is accepted.
    m_dialogs.ConfirmAnswers = {false, true};
    EXPECT_FALSE(Await(m_workspace->SaveDocumentAsync(document)));
    EXPECT_EQ(ReadBytes(path), latin1);
    EXPECT_TRUE(document->IsDirty);
    ASSERT_EQ(m_dialogs.ConfirmQuestions.size(), 1u);
    EXPECT_EQ(m_dialogs.ConfirmQuestions[0].Text,
              QStringLiteral("latin1.zb is not valid UTF-8; saving it would replace 2 bytes. Save anyway?"));
    EXPECT_EQ(m_dialogs.ConfirmQuestions[0].AcceptText, QStringLiteral("Save anyway"));
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));
    // Each of the two invalid bytes becomes one U+FFFD replacement character in the saved UTF-8,
    // followed by the typed "End".
    EXPECT_EQ(ReadBytes(path), QStringLiteral("Print \"Gr\uFFFD\uFFFDe\"\nEnd").toUtf8());
    TypeAtEnd(document->Editor, QStringLiteral("x"));
    // Once the user has accepted the replacement, later saves of the same document do not ask
    // again, so the question count stays at two.
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(document)));  // asked once only
    EXPECT_EQ(m_dialogs.ConfirmQuestions.size(), 2u);
}

// An 8-byte header followed by 4000 zero bytes is refused as "not a text file"; no document is
// returned and no tab is created.
TEST_F(DocumentFilesTest, ABinaryFileIsRefusedAtOpen) {
    QByteArray elf(
        "\x7F"
        "ELF\x02\x01\x01\x00",
        8);
    elf += QByteArray(4000, '\0');
    EXPECT_EQ(OpenWith(QStringLiteral("game"), elf), nullptr);
    EXPECT_EQ(Output, QStringList{QStringLiteral("Open failed: game is not a text file.")});
    EXPECT_EQ(m_tabs->count(), 0);
}

// A file over 64 MB (refused before it is read) or with a line over a million characters
// is refused with its size; a file just under both limits opens.
TEST_F(DocumentFilesTest, FilesTooLargeToEditAreRefusedWithTheirSize) {
    {
        QFile huge(PathOf(QStringLiteral("huge.zb")));
        // Resizing an empty file to 70 MB creates a sparse file, so the size check can be tested
        // without writing 70 MB of data. The message reports it as 70 MB.
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(70LL * 1024 * 1024));  // sparse
    }
    // This file is small overall, but its second line is 2 + 3 * 1024 * 1024 characters, so it is
    // refused by the line limit and reported as 3 MB.
    WriteBytes(PathOf(QStringLiteral("line.zb")), "Print 1\n' " + QByteArray(3 * 1024 * 1024, 'x') + "\nPrint 2\n");
    // The first line is "' " plus 1024 * 1024 - 2 x's, which is exactly 1,048,576 characters
    // before its CR LF. The test expects this file to open.
    WriteBytes(PathOf(QStringLiteral("wide.zb")), "' " + QByteArray(1024 * 1024 - 2, 'x') + "\r\nPrint 2\n");
    const struct {
        const char* Name;
        const char* Said;
    } refused[] = {{"huge.zb", "Open failed: huge.zb is too large to edit here (70 MB)."},
                   {"line.zb", "Open failed: line.zb is too large to edit here (3 MB)."}};
    for (const auto& file : refused) {
        Output.clear();
        EXPECT_EQ(Await(m_workspace->OpenDocumentByPathAsync(PathOf(QString::fromUtf8(file.Name)))), nullptr);
        EXPECT_EQ(Output, QStringList{QString::fromUtf8(file.Said)});
        EXPECT_EQ(Status, QStringLiteral("Open failed."));
    }
    EXPECT_EQ(m_tabs->count(), 0);
    // wide.zb is the one file that opens, which is why the tab count later becomes 1.
    EXPECT_NE(Await(m_workspace->OpenDocumentByPathAsync(PathOf(QStringLiteral("wide.zb")))), nullptr);

    // Bytes that come without a local file are held to the same limits.
    Output.clear();
    // A picked file with an empty local path supplies its bytes through the callback instead of
    // from disk. Its 2 * 1024 * 1024 'y's form one line with no ending and are refused as 2 MB.
    m_dialogs.OpenAnswers.push_back(
        {PickedFile{QStringLiteral("remote.zb"), QString(), [] { return QByteArray(2 * 1024 * 1024, 'y'); }}});
    Await(m_workspace->OpenFileCommandAsync());
    EXPECT_EQ(Output, QStringList{QStringLiteral("Open failed: remote.zb is too large to edit here (2 MB).")});
    EXPECT_EQ(m_tabs->count(), 1);
}

TEST_F(DocumentFilesTest, AFailedSaveReportsAndLeavesTheDocumentAsItWas) {
    const auto document = OpenWith(QStringLiteral("game.zb"), "Print 1\n");
    TypeAtEnd(document->Editor, QStringLiteral("x"));
    // Saving to a path whose folder does not exist fails. On failure the document must keep its
    // old path, name, dirty flag and header star, with nothing switched to the new path.
    EXPECT_FALSE(Await(m_workspace->SaveToPathAsync(document, PathOf(QStringLiteral("no/such/dir.zb")))));
    // The streamed text prints the actual last output line if the prefix check fails.
    EXPECT_TRUE(Output.last().startsWith(QStringLiteral("Save failed: "))) << Output.last().toStdString();
    EXPECT_EQ(Status, QStringLiteral("Save failed."));
    EXPECT_TRUE(document->IsDirty);
    EXPECT_EQ(document->FilePath, PathOf(QStringLiteral("game.zb")));
    EXPECT_EQ(document->DisplayName, QStringLiteral("game.zb"));
    EXPECT_EQ(HeaderText(document), QStringLiteral("game.zb*"));
}

TEST_F(DocumentFilesTest, AWriteThatFailsHalfWayLeavesTheOldFileWholeAndTheDocumentDirty) {
    const QByteArray old = "Print \"old\"\nPrint \"still old\"\n";
    const auto document = OpenWith(QStringLiteral("game.zb"), old);
    // This writer replaces the real one. It writes half of the bytes through QSaveFile and then
    // throws before commit(). An uncommitted QSaveFile discards its temporary file when it is
    // destroyed, so the target is never replaced.
    m_workspace->SetFileWriter([](const QString& path, const TextWithLineEndings& text) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw IOException(QStringLiteral("cannot open"));
        const QByteArray bytes = DocumentFileBytes(text);
        file.write(bytes.left(bytes.size() / 2));
        throw IOException(QStringLiteral("No space left on device"));  // never committed
    });
    // ReplaceText makes the document dirty with longer text, so a half-written file would visibly
    // differ from the old one.
    document->Editor->ReplaceText(QStringLiteral("Print \"new and much longer text\"\n"));
    EXPECT_FALSE(Await(m_workspace->SaveDocumentAsync(document)));
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("game.zb"))), old);
    EXPECT_EQ(Output.last(), QStringLiteral("Save failed: No space left on device"));
    EXPECT_TRUE(document->IsDirty);
    // Only game.zb may remain in the folder, which shows the aborted write left no temporary file
    // behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("game.zb")});  // no leftovers
}

// The writer records the thread it runs on and whether the tab had already been renamed when it
// ran. Both locals are captured by reference and stay alive because the save is awaited within
// this scope.
TEST_F(DocumentFilesTest, TheWriteRunsOffTheUiThreadAndTheDocumentChangesOnlyAfterIt) {
    const auto document =
        m_workspace->CreateDocumentTab(QStringLiteral("untitled1.zb"), QString(), QStringLiteral("x"));
    QThread* writerThread = nullptr;
    bool renamedBeforeWrite = false;
    m_workspace->SetFileWriter([&](const QString& path, const TextWithLineEndings& text) {
        writerThread = QThread::currentThread();
        // If the rename happened before the write, a failed write would leave the tab showing a
        // name it was never saved under.
        renamedBeforeWrite = document->DisplayName != QStringLiteral("untitled1.zb");
        WriteDocumentFile(path, text);
    });
    EXPECT_TRUE(Await(m_workspace->SaveToPathAsync(document, PathOf(QStringLiteral("game.zb")))));
    EXPECT_NE(writerThread, nullptr);
    EXPECT_NE(writerThread, QThread::currentThread());
    EXPECT_FALSE(renamedBeforeWrite);
    EXPECT_EQ(document->DisplayName, QStringLiteral("game.zb"));
}

// Save As for a .txt document uses the title "Save Text File" and suggests the current name. The
// persisted breakpoints move from the old path's key to the new one.
TEST_F(DocumentFilesTest, SaveAsAsksWithTheSuggestionsAndBreakpointsFollowTheNewPath) {
    const auto document = OpenWith(QStringLiteral("notes.txt"), "x\n");
    document->Breakpoints = {3};
    m_workspace->PersistedBreakpoints()[PathOf(QStringLiteral("notes.txt"))] = {3};
    m_dialogs.SaveAnswers.push_back(PickedFile{QStringLiteral("game.zb"), PathOf(QStringLiteral("game.zb")), {}});
    EXPECT_TRUE(Await(m_workspace->SaveCurrentDocumentAsAsync(document)));
    ASSERT_EQ(m_dialogs.SaveRequests.size(), 1u);
    EXPECT_EQ(m_dialogs.SaveRequests[0].Title, QStringLiteral("Save Text File"));
    EXPECT_EQ(m_dialogs.SaveRequests[0].SuggestedFileName, QStringLiteral("notes.txt"));
    EXPECT_EQ(document->DisplayName, QStringLiteral("game.zb"));
    EXPECT_EQ(document->FilePath, PathOf(QStringLiteral("game.zb")));
    EXPECT_EQ(HeaderText(document), QStringLiteral("game.zb"));
    EXPECT_EQ(Output.last(), QStringLiteral("Saved game.zb."));
    EXPECT_EQ(Status, QStringLiteral("Document saved."));
    const std::map<QString, std::set<qint32>> expected{{PathOf(QStringLiteral("game.zb")), {3}}};
    EXPECT_EQ(m_workspace->PersistedBreakpoints(), expected);
    // Save As writes a new file and leaves the old one untouched.
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("notes.txt"))), QByteArray("x\n"));
}

// The untitled document has no file path, so SaveDocumentAsync has to go through Save As. Each
// case ends without a save and leaves the document dirty and without a path.
TEST_F(DocumentFilesTest, SaveAsRefusalsAndCancelsKeepTheDocument) {
    const auto document =
        m_workspace->CreateDocumentTab(QStringLiteral("untitled1.zb"), QString(), QStringLiteral("x"));
    struct Case {
        bool Available;
        std::optional<PickedFile> Answer;
        QString Output;
        QString Status;
    };
    // The cases are: the dialog is unavailable; the dialog is cancelled (no file chosen); and a
    // picked location with no local path, which is refused as not a local file.
    const Case cases[] = {
        {false, std::nullopt, QStringLiteral("Save As is not available in this environment."),
         QStringLiteral("Save As unavailable.")},
        {true, std::nullopt, QString(), QStringLiteral("Save As canceled.")},
        {true, PickedFile{QStringLiteral("remote.zb"), QString(), {}},
         QStringLiteral("Save As failed: selected location is not a local file."), QStringLiteral("Save As failed.")},
    };
    for (const Case& c : cases) {
        Output.clear();
        m_dialogs.Available = c.Available;
        // No answer is queued when the dialog is unavailable, since no dialog is shown in that
        // case.
        if (c.Available) m_dialogs.SaveAnswers.push_back(c.Answer);
        EXPECT_FALSE(Await(m_workspace->SaveDocumentAsync(document)));
        // Joining with "|" turns an empty output into an empty string, so the cancel case must
        // write nothing to the output.
        EXPECT_EQ(Output.join(u'|'), c.Output);
        EXPECT_EQ(Status, c.Status);
        EXPECT_TRUE(document->IsDirty);
        EXPECT_TRUE(document->FilePath.isEmpty());
    }
    // The last Save As request, like the others, offers "zb" as the default extension.
    EXPECT_EQ(m_dialogs.SaveRequests.back().DefaultExtension, QStringLiteral("zb"));
}

TEST_F(DocumentFilesTest, OpeningAnOpenFileSelectsItWithoutReadingIt) {
    const auto a = OpenWith(QStringLiteral("a.zb"), "A\n");
    const auto b = OpenWith(QStringLiteral("b.zb"), "B\n");
    m_tabs->setCurrentWidget(b->Tab);
    WriteBytes(PathOf(QStringLiteral("a.zb")), "changed on disk\n");
    Output.clear();
    // All three entries resolve to the already open a.zb: a path through "sub/..", whose sub
    // folder this test never creates; a blank entry; and the absolute path. The open only selects
    // a's tab and never reads the changed bytes from disk.
    Await(m_workspace->OpenFilesAsync(
        {QStringLiteral("./sub/../a.zb"), QStringLiteral(" "), PathOf(QStringLiteral("a.zb"))}));
    EXPECT_EQ(m_workspace->GetCurrentDocument(), a);
    EXPECT_EQ(a->Editor->Text(), QStringLiteral("A\n"));
    EXPECT_TRUE(Output.isEmpty());
    // Opening already-open files writes no output, and the status uses the singular form.
    EXPECT_EQ(Status, QStringLiteral("File opened."));
    EXPECT_EQ(m_workspace->Documents().size(), 2u);
}

// A link to an open file, symbolic or hard, is the same document: a second tab would
// let one save undo the other.
TEST_F(DocumentFilesTest, TheSameFileByAnotherNameSelectsItsTab) {
    // Three other names are made for real.zb: a symbolic link to the file, a symbolic link to the
    // whole test folder (so sub/folder/real.zb reaches it), and a POSIX hard link.
    const auto real = OpenWith(QStringLiteral("real.zb"), "Print 1\n");
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("real.zb")), PathOf(QStringLiteral("symbolic.zb"))));
    ASSERT_TRUE(QDir().mkdir(PathOf(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(m_dir.path(), PathOf(QStringLiteral("sub/folder"))));
    // link() creates the hard link. encodeName converts the path into the local 8-bit encoding
    // that the system call expects.
    ASSERT_EQ(::link(QFile::encodeName(PathOf(QStringLiteral("real.zb"))).constData(),
                     QFile::encodeName(PathOf(QStringLiteral("hard.zb"))).constData()),
              0);
    const auto other = OpenWith(QStringLiteral("other.zb"), "Print 2\n");
    for (const QString& name :
         {QStringLiteral("symbolic.zb"), QStringLiteral("hard.zb"), QStringLiteral("sub/folder/real.zb")}) {
        SCOPED_TRACE(name.toStdString());
        // other is selected before each open so the check shows that opening actually switched to
        // real's tab.
        m_tabs->setCurrentWidget(other->Tab);
        Output.clear();
        Await(m_workspace->OpenFilesAsync({PathOf(name)}));
        EXPECT_EQ(m_workspace->GetCurrentDocument(), real);
        EXPECT_TRUE(Output.isEmpty());
    }
    // The Open dialog path must apply the same identity check as OpenFilesAsync.
    m_dialogs.OpenAnswers.push_back({PickedFile{QStringLiteral("hard.zb"), PathOf(QStringLiteral("hard.zb")), {}}});
    Await(m_workspace->OpenFileCommandAsync());
    EXPECT_EQ(m_workspace->GetCurrentDocument(), real);
    EXPECT_EQ(m_workspace->Documents().size(), 2u);

    // hard.zb seeing the new bytes shows the save wrote into the same file that both names share.
    // Reopening hard.zb afterwards still finds the same document, so the save kept the tab's
    // identity up to date.
    TypeAtEnd(real->Editor, QStringLiteral("x"));  // the hard link still shares the saved text
    EXPECT_TRUE(Await(m_workspace->SaveDocumentAsync(real)));
    EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("hard.zb"))), QByteArray("Print 1\nx"));
    Await(m_workspace->OpenFilesAsync({PathOf(QStringLiteral("hard.zb"))}));
    EXPECT_EQ(m_workspace->Documents().size(), 2u);
}

// What a tab's file was when it was read is not what it is now: once another program has
// moved or replaced it, a file that now has its old identity is another document (the
// system hands a freed inode to the next new file).
TEST_F(DocumentFilesTest, AFileThatTookAnOpenTabsOldIdentityOpensInATabOfItsOwn) {
    // After the rename, the tab still belongs to a.zb. Opening b.zb gives a second document whose
    // path is b.zb rather than selecting the old tab.
    const auto moved = OpenWith(QStringLiteral("a.zb"), "Print 1\n");
    ASSERT_TRUE(QFile::rename(PathOf(QStringLiteral("a.zb")), PathOf(QStringLiteral("b.zb"))));
    Await(m_workspace->OpenFilesAsync({PathOf(QStringLiteral("b.zb"))}));
    const auto opened = m_workspace->GetCurrentDocument();
    ASSERT_TRUE(opened);
    EXPECT_NE(opened.get(), moved.get());
    EXPECT_EQ(opened->FilePath, PathOf(QStringLiteral("b.zb")));
    EXPECT_EQ(m_workspace->Documents().size(), 2u);
}

TEST_F(DocumentFilesTest, PathsDifferingInCaseAreDifferentDocuments) {
    const auto lower = OpenWith(QStringLiteral("a.zb"), "lower\n");
    // Lookup is case sensitive, so A.zb does not find a.zb. A relative path is resolved against
    // the current folder, and a blank path finds nothing.
    EXPECT_EQ(m_workspace->FindDocumentByPath(PathOf(QStringLiteral("A.zb"))), nullptr);
    EXPECT_EQ(m_workspace->FindDocumentByPath(QStringLiteral("a.zb")), lower);  // relative to the current folder
    EXPECT_EQ(m_workspace->FindDocumentByPath(QStringLiteral("  ")), nullptr);
    WriteBytes(PathOf(QStringLiteral("A.zb")), "upper\n");
    Await(m_workspace->OpenFilesAsync({PathOf(QStringLiteral("a.zb")), PathOf(QStringLiteral("A.zb"))}));
    // Output is not cleared here: the first line comes from OpenWith. Reopening a.zb adds nothing,
    // and only A.zb produces a new line.
    EXPECT_EQ(Output, (QStringList{QStringLiteral("Opened a.zb."), QStringLiteral("Opened A.zb.")}));
    // The status is plural because two paths were requested, even though only one of them opened a
    // new tab.
    EXPECT_EQ(Status, QStringLiteral("Files opened."));
    EXPECT_EQ(m_workspace->GetCurrentDocument()->Editor->Text(), QStringLiteral("upper\n"));
}

TEST_F(DocumentFilesTest, OpenCommandOpensPickedFilesInOrderAndCountsTheOpenOnes) {
    const auto a = OpenWith(QStringLiteral("a.zb"), "A\n");
    WriteBytes(PathOf(QStringLiteral("b.txt")), "B\n");
    Output.clear();
    // The picks are processed in order: a.zb is already open and adds no output, gone.zb does not
    // exist and fails, b.txt opens, and remote.zb comes from bytes. That gives exactly three
    // output lines.
    m_dialogs.OpenAnswers.push_back(
        {PickedFile{QStringLiteral("a.zb"), PathOf(QStringLiteral("a.zb")), {}},
         PickedFile{QStringLiteral("gone.zb"), PathOf(QStringLiteral("gone.zb")), {}},
         PickedFile{QStringLiteral("b.txt"), PathOf(QStringLiteral("b.txt")), {}},
         PickedFile{QStringLiteral("remote.zb"), QString(), [] { return QByteArray("R\r\n"); }}});
    Await(m_workspace->OpenFileCommandAsync());
    ASSERT_EQ(m_dialogs.OpenRequests.size(), 1u);
    EXPECT_EQ(m_dialogs.OpenRequests[0].Title, QStringLiteral("Open Source or Text File"));
    EXPECT_TRUE(m_dialogs.OpenRequests[0].AllowMultiple);
    ASSERT_EQ(Output.size(), 3);
    EXPECT_TRUE(Output[0].startsWith(QStringLiteral("Open failed: ")));
    EXPECT_EQ(Output.mid(1), (QStringList{QStringLiteral("Opened b.txt."), QStringLiteral("Opened remote.zb.")}));
    EXPECT_EQ(Status, QStringLiteral("Files opened."));
    const auto remote = m_workspace->GetCurrentDocument();
    EXPECT_EQ(remote->DisplayName, QStringLiteral("remote.zb"));
    // A document built from bytes has no file path, so it starts dirty. It also records the CR LF
    // ending it was read with.
    EXPECT_TRUE(remote->IsDirty);  // no path: saved only through Save As
    EXPECT_EQ(remote->FileText.Endings, std::vector{LineEndingStyle::CrLf});

    // An empty pick list counts as a cancel. Neither this nor the unavailable dialog adds a
    // document, so the count stays at a.zb, b.txt and remote.zb.
    m_dialogs.OpenAnswers.push_back({});
    Await(m_workspace->OpenFileCommandAsync());
    EXPECT_EQ(Status, QStringLiteral("Open canceled."));
    m_dialogs.Available = false;
    Await(m_workspace->OpenFileCommandAsync());
    EXPECT_EQ(Output.last(), QStringLiteral("Open is not available in this environment."));
    EXPECT_EQ(Status, QStringLiteral("Open unavailable."));
    EXPECT_EQ(m_workspace->Documents().size(), 3u);
}

TEST_F(DocumentFilesTest, NavigatingOpensTheFileAndPlacesTheCaretAtLeastAtOneOne) {
    WriteBytes(PathOf(QStringLiteral("a.zb")), "one\ntwo\nthree\n");
    Await(m_workspace->NavigateToLocationAsync(PathOf(QStringLiteral("a.zb")), 2, 3));
    const auto a = m_workspace->GetCurrentDocument();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Editor->CaretLine(), 2);
    EXPECT_EQ(a->Editor->CaretColumn(), 3);
    Await(m_workspace->NavigateToLocationAsync(QString(), 0, -5));  // the execution document
    EXPECT_EQ(a->Editor->CaretLine(), 1);
    EXPECT_EQ(a->Editor->CaretColumn(), 1);
}

}  // namespace
