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

TEST(DocumentTextFileTest, LineEndingsAreHeldAsLfAndWrittenInTheFilesFirstStyle) {
    struct Case {
        QByteArray File;
        const char* EditorText;
        LineEndingStyle Style;
        QByteArray Written;  // the editor text written back unchanged
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n", LineEndingStyle::CrLf, "a\r\nb\r\n"},
        {"a\nb\n", "a\nb\n", LineEndingStyle::Lf, "a\nb\n"},
        {"a\rb", "a\nb", LineEndingStyle::Cr, "a\rb"},
        {"a\r\nb\nc\rd", "a\nb\nc\nd", LineEndingStyle::CrLf, "a\r\nb\r\nc\r\nd"},  // mixed: the first style
        {"no ending", "no ending", LineEndingStyle::Lf, "no ending"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.zb"));
    for (const Case& c : cases) {
        const DocumentFileText text = DocumentTextFromBytes(c.File);
        EXPECT_EQ(text.Text, QString::fromUtf8(c.EditorText)) << c.File.toStdString();
        EXPECT_EQ(text.LineEnding, c.Style) << c.File.toStdString();
        WriteDocumentFile(path, text.Text, text.LineEnding);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), c.Written);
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
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    const DocumentFileText read = ReadDocumentFile(path);
    EXPECT_EQ(read.Text, QStringLiteral("Print \"Grüße 😀\"\n"));
    WriteDocumentFile(path, read.Text, read.LineEnding);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QStringLiteral("Print \"Grüße 😀\"\r\n").toUtf8());
}

TEST(DocumentTextFileTest, AFailedWriteRaisesAndAMissingFileNamesItsPath) {
    QTemporaryDir dir;
    EXPECT_THROW(
        WriteDocumentFile(dir.filePath(QStringLiteral("missing/a.zb")), QStringLiteral("x"), LineEndingStyle::Lf),
        IOException);
    try {
        ReadDocumentFile(dir.filePath(QStringLiteral("none.zb")));
        FAIL();
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.Path(), dir.filePath(QStringLiteral("none.zb")));
    }
}

TEST(DocumentNamesTest, CodeDocumentsEndInZbInAnyCaseOrHaveNoExtension) {
    const std::pair<const char*, bool> cases[] = {
        {"game.zb", true},           {"GAME.ZB", true},      {"README", true},
        {"/tmp/dir.x/README", true}, {"name.", true},        {"notes.txt", false},
        {"notes.md", false},         {"game.zb.bak", false}, {".zb", true}};
    for (const auto& [name, code] : cases) EXPECT_EQ(IsCodeDocumentPath(QString::fromUtf8(name)), code) << name;
}

TEST(DocumentNamesTest, UntitledNamesTakeTheFirstFreeNumberFromOne) {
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
