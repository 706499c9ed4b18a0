/*
 * Tests the document text path. Bytes from disk are decoded and their line endings reduced to LF
 * for the editor. CarryLineEndings maps the edited text back onto each line's original ending, and
 * DocumentFileBytes or WriteDocumentFile produce bytes again. Decoding counts replaced invalid
 * UTF-8 bytes and refuses binary input with an IOException. Code-document names, untitled
 * numbering and the Save As request are checked as well.
 */
#include "common/Errors.h"
#include "ide/shell/DocumentNames.h"
#include "ide/shell/DocumentTextFile.h"
#include "ide/shell/TrailingWhitespace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ZavikBasic;
using namespace ZavikBasic::Ide;

namespace {

// Blanks and tabs go before LF, CRLF, a lone CR and the end of text; in "a\r\r\n \n" the CR and
// CRLF stay and only the blank-only line empties.
TEST(TrailingWhitespaceTest, TrimsBlanksAndTabsBeforeEveryLineEndingAndKeepsTheEndings) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a \r\nb\t\n  \rc  "), QStringLiteral("a\r\nb\n\rc")},
        {QStringLiteral(" \t \t"), QStringLiteral("")},
        {QStringLiteral("x = 1\ny = 2"), QStringLiteral("x = 1\ny = 2")},
        {QStringLiteral("a\r\r\n \n"), QStringLiteral("a\r\r\n\n")},
        // Only blank and tab count: no-break space, form feed and vertical tab stay.
        {QStringLiteral("a\u00A0\nb\f\nc\v \n"), QStringLiteral("a\u00A0\nb\f\nc\v\n")},
        {QString(), QStringLiteral("")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TrimTrailingWhitespaceByLine(text), expected) << text.toStdString();
}

// Bytes read and written back untouched: the editor sees LF only, the file gets each
// line's own ending back.
TEST(DocumentTextFileTest, UntouchedTextIsWrittenBackByteForByte) {
    struct Case {
        QByteArray File;
        const char* EditorText;
    };
    const Case cases[] = {
        {"one\r\ntwo\nthree\rfour\n", "one\ntwo\nthree\nfour\n"},  // mixed
        {"a\rb\r", "a\nb\n"},                                      // CR only
        {"a\r\nb", "a\nb"},                                        // no final line end
        {"a\r\r\n\n\r", "a\n\n\n\n"},                              // empty lines of each kind
        {"", ""},
    };
    // One temporary folder serves every case; each write replaces file.zb, so each read-back sees
    // only that case's bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.zb"));
    for (const Case& c : cases) {
        const DocumentFileText text = DocumentTextFromBytes(c.File);
        EXPECT_EQ(text.Text, QString::fromUtf8(c.EditorText)) << c.File.toStdString();
        // Passing the read text itself as the edit means no line changed, so every line should get
        // back its own ending, including none on the last line.
        WriteDocumentFile(path, CarryLineEndings(text, text.Text));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), c.File);
    }
}

// Edits keep the endings of the lines they did not touch; changed and added lines take
// the ending of the line they came from.
TEST(DocumentTextFileTest, EditsKeepEachLinesEnding) {
    struct Case {
        const char* Why;
        QByteArray File;
        const char* Edited;  // the editor's text after the edit
        QByteArray Written;
    };
    // In the split case "three\r" becomes "thr" and "ee", both ending in CR; a line added at the
    // top takes the CRLF of the line below it; when "c" follows the unterminated last line "b", b
    // gets a CR like the line above it; a new file with no endings gets LF.
    const Case cases[] = {
        {"a line changed", "one\r\ntwo\nthree\rfour\n", "one\nTWO\nthree\nfour\n", "one\r\nTWO\nthree\rfour\n"},
        {"a line split", "one\r\ntwo\nthree\rfour\n", "one\ntwo\nthr\nee\nfour\n", "one\r\ntwo\nthr\ree\rfour\n"},
        {"a line added below", "one\r\ntwo\nthree\rfour\n", "one\n\ntwo\nthree\nfour\n",
         "one\r\n\r\ntwo\nthree\rfour\n"},
        {"a line added at the top", "one\r\ntwo\n", "zero\none\ntwo\n", "zero\r\none\r\ntwo\n"},
        {"a line removed", "one\r\ntwo\nthree\rfour\n", "one\nthree\nfour\n", "one\r\nthree\rfour\n"},
        {"a line after the last ending", "a\rb\n", "a\nb\nc", "a\rb\nc"},
        {"the last line split", "a\rb", "a\nb\nc", "a\rb\rc"},
        {"a new file", "", "a\nb", "a\nb"},
        {"trailing blanks trimmed", "a \r\nb\t\n  \rc  ", "a\nb\n\nc", "a\r\nb\n\rc"},
    };
    for (const Case& c : cases) {
        const TextWithLineEndings carried =
            CarryLineEndings(DocumentTextFromBytes(c.File), QString::fromUtf8(c.Edited));
        EXPECT_EQ(DocumentFileBytes(carried), c.Written) << c.Why;
    }
    // Trimming works on the LF text, and its result is the edited text of the trimmed case above,
    // whose written form still carries CRLF, LF and CR.
    const QString trimmed = TrimTrailingWhitespaceByLine(DocumentTextFromBytes("a \r\nb\t\n  \rc  ").Text);
    EXPECT_EQ(trimmed, QStringLiteral("a\nb\n\nc"));
}

// Text that is not UTF-8 is read with U+FFFD, counting the bytes a save would replace;
// bytes that are not text at all are refused.
TEST(DocumentTextFileTest, InvalidUtf8IsCountedAndBinaryBytesAreRefused) {
    struct Case {
        QByteArray Bytes;
        qsizetype Replaced;  // -1: refused as not text
    };
    // The long run of 'a' and the UTF-16 case with a byte-order mark both hold NUL bytes yet are
    // read as text, while the short case with NULs near its start is refused.
    const Case cases[] = {
        {"a\xFF"
         "b\xC3\n",
         2},
        {"\xED\xA0\x80 surrogate, \xF4\x90\x80\x80 too large, \xC0\xAF overlong", 9},
        {QStringLiteral("Grüße 😀\r\n").toUtf8(), 0},
        {"\xEF\xBB\xBFmarked", 0},
        {QByteArray("\x7F"
                    "ELF\x02\x01\x01\x00\x00",
                    9),
         -1},
        {QByteArray(8192, 'a') + QByteArray(1, '\0'), 0},  // a NUL past the first 8 KiB
        {QByteArray("\xFF\xFEh\x00i\x00", 6), 0},          // UTF-16 holds NULs
    };
    for (const Case& c : cases) {
        // The bytes do not print as text, so a failure names the case by the hex of its first 40
        // bytes.
        SCOPED_TRACE(c.Bytes.left(40).toHex().toStdString());
        if (c.Replaced < 0) {
            try {
                DocumentTextFromBytes(c.Bytes, QStringLiteral("a.out"));
                ADD_FAILURE() << "not refused";
            } catch (const IOException& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("a.out is not a text file."));
            }
            continue;
        }
        const DocumentFileText text = DocumentTextFromBytes(c.Bytes);
        EXPECT_EQ(text.ReplacedBytes, c.Replaced);
        // U+FFFD appears in the text exactly when the case expects replaced bytes, so a valid file
        // carries no replacement characters.
        EXPECT_EQ(text.Text.count(QChar(0xFFFD)) > 0, c.Replaced > 0);
    }
}

TEST(DocumentTextFileTest, Utf16WithMarkIsReadAndWrittenBackAsUtf8WithoutMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.zb"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral("Print \"Grüße 😀\"\r\n");
        file.write("\xFF\xFE");
        // Writes the FF FE mark, then the string's raw 16-bit units, giving a UTF-16 file that
        // ends in CRLF.
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    const DocumentFileText read = ReadDocumentFile(path);
    EXPECT_EQ(read.Text, QStringLiteral("Print \"Grüße 😀\"\n"));
    WriteDocumentFile(path, read);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Writing the unchanged text gives UTF-8 with no mark, while the CRLF carried from the read
    // returns.
    EXPECT_EQ(file.readAll(), QStringLiteral("Print \"Grüße 😀\"\r\n").toUtf8());
}

TEST(DocumentTextFileTest, AFailedWriteRaisesAndAMissingFileNamesItsPath) {
    QTemporaryDir dir;
    // The folder "missing" does not exist, so the file cannot be created and the write raises
    // IOException.
    EXPECT_THROW(WriteDocumentFile(dir.filePath(QStringLiteral("missing/a.zb")), DocumentTextFromBytes("x")),
                 IOException);
    try {
        // An absent file raises the narrower FileNotFoundException, which carries the path it
        // looked for.
        ReadDocumentFile(dir.filePath(QStringLiteral("none.zb")));
        FAIL();
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.Path(), dir.filePath(QStringLiteral("none.zb")));
    }
}

TEST(DocumentNamesTest, CodeDocumentsEndInZbInAnyCaseOrHaveNoExtension) {
    // Only the last extension counts: a dot in a folder name is ignored, "game.zb.bak" is not
    // code, and both "name." and ".zb" count as code.
    const std::pair<const char*, bool> cases[] = {
        {"game.zb", true},           {"GAME.ZB", true},      {"README", true},
        {"/tmp/dir.x/README", true}, {"name.", true},        {"notes.txt", false},
        {"notes.md", false},         {"game.zb.bak", false}, {".zb", true}};
    for (const auto& [name, code] : cases) EXPECT_EQ(IsCodeDocumentPath(QString::fromUtf8(name)), code) << name;
}

TEST(DocumentNamesTest, UntitledNamesTakeTheFirstFreeNumberFromOne) {
    // The callback answers whether a name is free; with only untitled1.zb taken, the first free
    // number is 2.
    EXPECT_EQ(GetNextUntitledDocumentName([](const QString& n) { return n != QStringLiteral("untitled1.zb"); }),
              QStringLiteral("untitled2.zb"));
    EXPECT_EQ(GetNextUntitledDocumentName([](const QString&) { return true; }), QStringLiteral("untitled1.zb"));
}

TEST(DocumentNamesTest, SaveAsSuggestsTheNameAndPutsTheDocumentsFileTypeFirst) {
    struct Case {
        const char* Name;
        bool Code;
        const char* Title;
        const char* Extension;
        bool TextFirst;
    };
    // Only a .txt name, in any case, puts the text type first and takes the Save Text File title;
    // README, a code name without an extension, gets zb, while a non-code .json name keeps its own
    // extension under the source title.
    const Case cases[] = {
        {"untitled1.zb", true, "Save ZavikBasic Source", "zb", false},
        {"notes.txt", false, "Save Text File", "txt", true},
        {"notes.TXT", false, "Save Text File", "TXT", true},
        {"README", true, "Save ZavikBasic Source", "zb", false},
        {"data.json", false, "Save ZavikBasic Source", "json", false},
    };
    for (const Case& c : cases) {
        const SaveFileDialogRequest request = ComputeSaveAsRequest(QString::fromUtf8(c.Name), c.Code);
        EXPECT_EQ(request.Title, QString::fromUtf8(c.Title)) << c.Name;
        EXPECT_EQ(request.SuggestedFileName, QString::fromUtf8(c.Name));
        EXPECT_EQ(request.DefaultExtension, QString::fromUtf8(c.Extension)) << c.Name;
        const std::vector<DocumentFileType> expected =
            c.TextFirst ? std::vector{TextFileType, SourceFileType} : std::vector{SourceFileType, TextFileType};
        EXPECT_EQ(request.FileTypes, expected) << c.Name;
    }
    EXPECT_EQ(SourceFileType.Name, QStringLiteral("ZavikBasic Source"));
    EXPECT_EQ(TextFileType.Patterns, QStringList{QStringLiteral("*.txt")});
}

}  // namespace
