/*
 * Tests SourceLineLoader, which turns an editor text or a file into a lazily produced sequence of
 * SourceLine records: file name, line number, text and tokens. Across that sequence it drops
 * comments and blank lines, joins "_" continuations, splices Import lines in place and caps the
 * expanded size. Folder writes source files into a temporary directory. Describe flattens the
 * produced lines to "file:line: text" so whole results compare as one list. ErrorOf runs a load
 * and returns the SyntaxErrorException message, which includes the "file:line:column:" prefix.
 * Most loads go through ToList, because errors only surface while the sequence is drained.
 */
#include "compiler/syntax/SourceLineLoader.h"
#include "compiler/syntax/SyntaxErrorException.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace ZavikBasic::Compiler {
namespace {

// A temporary folder with source files; paths are relative to it.
class Folder {
public:
    // EXPECT rather than ASSERT: a constructor cannot return early, so a failure is recorded and
    // the test goes on.
    Folder() { EXPECT_TRUE(m_dir.isValid()); }
    // cleanPath folds "." and ".." and drops a trailing separator. So Path("x/../lib.zb") equals
    // Path("lib.zb"), and Path(QString()) is the folder itself with no trailing "/", which
    // Describe strips to "~".
    QString Path(const QString& relative) const { return QDir::cleanPath(m_dir.path() + QLatin1Char('/') + relative); }
    QString Write(const QString& relative, const QByteArray& bytes) const {
        const QString path = Path(relative);
        // Creates missing parent folders for nested names such as "a/b/lib.zb".
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // WriteOnly truncates, so writing "m.zb" again in a loop replaces the old text. The file
        // is closed when it leaves scope, before any load reads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir m_dir;
};

// "file:line: text" per line, with the folder's path shortened to "~".
QStringList Describe(const std::vector<SourceLine>& lines, const QString& root = QString()) {
    QStringList out;
    for (const SourceLine& line : lines) {
        QString file = line.FileName;
        // With root "/tmp/r" the name "/tmp/r/a/m.zb" becomes "~/a/m.zb"; names outside the root
        // stay whole.
        if (!root.isEmpty() && file.startsWith(root)) file = QLatin1Char('~') + file.mid(root.size());
        out << file + QLatin1Char(':') + QString::number(line.LineNumber) + QStringLiteral(": ") + line.Text;
    }
    return out;
}

// With no file name the lines are named "<editor>". ToList drains the sequence, so any syntax
// error is thrown here.
std::vector<SourceLine> FromSource(const QString& source, const QString& fileName = QString()) {
    return SourceLineLoader::ToList(SourceLineLoader::LoadFromSource(source, fileName));
}

// The message of the syntax error a load raises, or "<none>".
template <typename F>
std::string ErrorOf(F&& load) {
    // The lambda must drain the sequence; creating it alone need not raise (see
    // ErrorsSurfaceOnlyWhenTheirLineIsReached).
    try {
        load();
    } catch (const SyntaxErrorException& e) {
        return e.Message().toStdString();
    }
    return "<none>";
}

TEST(SourceLineLoader, DropsCommentsBlanksAndBlockComments) {
    const auto lines = FromSource(
        QStringLiteral("\n   \n' comment\n  ' indented comment\nREM\nx = 1\nImport \"nowhere.zb\"\nEnd  Rem\nend rem\n"
                       "Rem x\nEnd Rem\ny = 2 ' trailing"));
    EXPECT_EQ(Describe(lines),
              (QStringList{QStringLiteral("<editor>:10: Rem x"), QStringLiteral("<editor>:11: End Rem"),
                           QStringLiteral("<editor>:12: y = 2 ' trailing")}));
    EXPECT_EQ(lines[0].Tokens->size(), 2u);  // Rem is a keyword on an ordinary line
    // A text made only of comments and blanks yields an empty list, not an error.
    EXPECT_TRUE(FromSource(QStringLiteral("' a\n\nRem\nanything\nEnd Rem\n")).empty());
}

TEST(SourceLineLoader, UnclosedBlockCommentIsReportedAtTheEndOfTheFile) {
    Folder folder;
    const QString path = folder.Write(QStringLiteral("main.zb"), "Rem\nx = 1");
    EXPECT_EQ(ErrorOf([&] { SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(path)); }),
              path.toStdString() + ":2:6: syntax error: expected 'End Rem' before end of file");
    // An editor text that ends with a line feed has an empty last line.
    EXPECT_EQ(ErrorOf([&] { FromSource(QStringLiteral("Rem\nx = 1\n")); }),
              "<editor>:3:1: syntax error: expected 'End Rem' before end of file");
    // A file that ends with a line break has no empty line after it.
    const QString withBreak = folder.Write(QStringLiteral("b.zb"), "Rem\r\nx = 1\r\n");
    EXPECT_EQ(ErrorOf([&] { SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(withBreak)); }),
              withBreak.toStdString() + ":2:6: syntax error: expected 'End Rem' before end of file");
    EXPECT_EQ(ErrorOf([&] { FromSource(QStringLiteral("Rem")); }),
              "<editor>:1:4: syntax error: expected 'End Rem' before end of file");
}

TEST(SourceLineLoader, JoinsContinuedLines) {
    // "_" after whitespace at a line's end joins the next source line, skipping the blank and
    // comment lines between. A "_" followed by a comment, one glued to a name ("a_"), or one alone
    // on a line does not join.
    const auto lines =
        FromSource(QStringLiteral("y = 1 +   _\n\n' between\n      2\nz = a _ ' no mark\nw = a_\n_\nq = 3"));
    EXPECT_EQ(Describe(lines),
              (QStringList{QStringLiteral("<editor>:1: y = 1 + 2"), QStringLiteral("<editor>:5: z = a _ ' no mark"),
                           QStringLiteral("<editor>:6: w = a_"), QStringLiteral("<editor>:7: _"),
                           QStringLiteral("<editor>:8: q = 3")}));
    // Tokens count columns in the joined text.
    EXPECT_EQ(lines[0].Tokens->back().Offset, 8);
    // The "_" that did not join is tokenized as an ordinary identifier.
    EXPECT_EQ(lines[1].Tokens->back().Type, eTokenType::Identifier);
    EXPECT_EQ(lines[1].Tokens->back().Text(), QStringLiteral("_"));

    // Only the last line of a join loses its indentation.
    const auto three = FromSource(QStringLiteral("Foo a, _\n  b, _\n  c"));
    // Each join drops the "_" and the spaces before it and inserts one space. Middle lines keep
    // their indentation ("  b,"), while the last line's is stripped: "Foo a," + " " + "  b," + " "
    // + "c".
    EXPECT_EQ(Describe(three), QStringList{QStringLiteral("<editor>:1: Foo a,   b, c")});
}

TEST(SourceLineLoader, ContinuationErrors) {
    EXPECT_EQ(ErrorOf([] { FromSource(QStringLiteral("x = 1\ny = 2 + _\n' c")); }),
              "<editor>:2:9: syntax error: expected a source line after '_'");
    // A tokenizer error in a physical line carries that line's own position...
    EXPECT_EQ(ErrorOf([] { FromSource(QStringLiteral("x = 1 + _\n  ; 2")); }),
              "<editor>:2:3: syntax error: unexpected character ';'");
    // ...and an error that only the joined text shows carries the joined line's.
    EXPECT_EQ(ErrorOf([] { FromSource(QStringLiteral("s = Trim _\n (x)")); }),
              "<editor>:1:5: syntax error: expected 'Trim$'");
}

TEST(SourceLineLoader, SplitsEditorTextsAndFilesDifferently) {
    // Editor texts: CR LF and LF end lines, a lone CR stays in its line.
    EXPECT_EQ(Describe(FromSource(QStringLiteral("a = 1\r\nb = 2\rc = 3"))),
              (QStringList{QStringLiteral("<editor>:1: a = 1"), QStringLiteral("<editor>:2: b = 2\rc = 3")}));
    // Files: CR LF, LF and CR all end lines.
    Folder folder;
    const QString path = folder.Write(QStringLiteral("m.zb"), "a = 1\r\nb = 2\rc = 3\nd = 4\n");
    EXPECT_EQ(Describe(SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(path)), folder.Path(QString())),
              (QStringList{QStringLiteral("~/m.zb:1: a = 1"), QStringLiteral("~/m.zb:2: b = 2"),
                           QStringLiteral("~/m.zb:3: c = 3"), QStringLiteral("~/m.zb:4: d = 4")}));
}

TEST(SourceLineLoader, SplicesImportsInPlace) {
    Folder folder;
    folder.Write(QStringLiteral("a/b/lib.zb"), "inB = 1");
    // up.zb's import resolves against its own folder "a", so "b/LIB.zb" names a/b/LIB.zb.
    folder.Write(QStringLiteral("a/up.zb"), "up = 1\nImport \"b/LIB.zb\"");
    folder.Write(QStringLiteral("a/b/LIB.zb"), "upper = 1");
    const QString main =
        folder.Write(QStringLiteral("a/b/main.zb"),
                     "x = 1\nImport \"lib.zb\"\nImport \"..\\up.zb\" ' comment\ny = 2\nImport \"lib.zb\"");
    EXPECT_EQ(Describe(SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(main)), folder.Path(QString())),
              (QStringList{QStringLiteral("~/a/b/main.zb:1: x = 1"), QStringLiteral("~/a/b/lib.zb:1: inB = 1"),
                           QStringLiteral("~/a/up.zb:1: up = 1"), QStringLiteral("~/a/b/LIB.zb:1: upper = 1"),
                           QStringLiteral("~/a/b/main.zb:4: y = 2"), QStringLiteral("~/a/b/lib.zb:1: inB = 1")}));
}

// d.zb reached through b.zb and c.zb is not circular: neither chain revisits a file, so it is
// spliced once per chain.
TEST(SourceLineLoader, ImportsTheSameFileAlongDifferentChains) {
    Folder folder;
    folder.Write(QStringLiteral("d.zb"), "d = 1");
    folder.Write(QStringLiteral("b.zb"), "Import \"d.zb\"");
    folder.Write(QStringLiteral("c.zb"), "Import \"d.zb\"");
    const QString main = folder.Write(QStringLiteral("a.zb"), "Import \"b.zb\"\nImport \"c.zb\"");
    EXPECT_EQ(Describe(SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(main)), folder.Path(QString())),
              (QStringList{QStringLiteral("~/d.zb:1: d = 1"), QStringLiteral("~/d.zb:1: d = 1")}));
}

// Each import adds 1000 lines. After 199 imports: 199 main lines + 199000 = 199199. The 200th
// import gives 200 + 200000 = 200200, which passes the limit. Its error points at the Import
// keyword, column 3 behind two spaces of indentation.
TEST(SourceLineLoader, ImportsThatExpandPastTheLimitFailAtTheImportThatCrossesIt) {
    Folder folder;
    // A 1000-line file imported 201 times: the main file's 201 lines and 200 splices pass
    // 200000 lines read, so the 200th import crosses the limit.
    QByteArray lib;
    for (int i = 0; i < 1000; ++i) lib += "x = 1\n";
    folder.Write(QStringLiteral("lib.zb"), lib);
    QByteArray mainText;
    for (int i = 0; i < 201; ++i) mainText += "  Import \"lib.zb\"\n";
    const QString main = folder.Write(QStringLiteral("main.zb"), mainText);
    EXPECT_EQ(ErrorOf([&] { SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(main)); }),
              main.toStdString() +
                  ":200:3: syntax error: imports expand the program past 200000 lines (a file "
                  "imported more than once is spliced each time)");
    // 199 imports stay within it.
    mainText.clear();
    // The import lines themselves are not produced, so 199 imports give exactly 199 × 1000 lines.
    for (int i = 0; i < 199; ++i) mainText += "Import \"lib.zb\"\n";
    folder.Write(QStringLiteral("main.zb"), mainText);
    EXPECT_EQ(SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(main)).size(), 199000u);
}

TEST(SourceLineLoader, AChainOfFilesEachImportingTheNextTwiceEndsAtTheLimit) {
    // Unbounded, 40 such files would expand to 2^40 lines.
    Folder folder;
    // f0 through f39 each import the next file twice, and f40 holds one line. The count doubles
    // per level, so the cap must stop expansion long before 2^40 lines.
    for (int i = 0; i < 40; ++i)
        folder.Write(QStringLiteral("f%1.zb").arg(i),
                     QStringLiteral("Import \"f%1.zb\"\nImport \"f%1.zb\"\n").arg(i + 1).toUtf8());
    folder.Write(QStringLiteral("f40.zb"), "x = 1\n");
    const std::string error = ErrorOf(
        [&] { SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(folder.Path(QStringLiteral("f0.zb")))); });
    EXPECT_NE(error.find("syntax error: imports expand the program past 200000 lines"), std::string::npos) << error;
}

TEST(SourceLineLoader, ImportErrors) {
    Folder folder;
    folder.Write(QStringLiteral("self.zb"), "x = 1\n  Import \"self.zb\"");
    folder.Write(QStringLiteral("ping.zb"), "Import \"pong.zb\"");
    folder.Write(QStringLiteral("pong.zb"), "y = 1\nImport \"./ping.zb\"");
    folder.Write(QStringLiteral("bad.zb"), "x = ;");
    const QString dir = folder.Path(QString());
    const std::string d = dir.toStdString();
    // m.zb is rewritten for each case. Messages name the file where the fault sits: "/self.zb" and
    // "/pong.zb" are the imported files, not m.zb.
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"Import", "/m.zb:1:7: syntax error: expected string literal"},
        {"Import 5", "/m.zb:1:8: syntax error: expected string literal"},
        {"Import \"a.zb\" x", "/m.zb:1:15: syntax error: unexpected token 'x'"},
        {"Import \"a.zb\" If", "/m.zb:1:15: syntax error: unexpected token 'If'"},
        {"Import \"a.zb\" 2.50", "/m.zb:1:15: syntax error: unexpected token '2.5'"},
        {"Import \"a.zb\" AppDir$", "/m.zb:1:15: syntax error: unexpected token 'AppDir'"},
        {"Import \"a.txt\"", "/m.zb:1:8: syntax error: expected .zb import path"},
        {"Import \"zb\"", "/m.zb:1:8: syntax error: expected .zb import path"},
        {"Import \"missing.zb\"", "/m.zb:1:8: syntax error: imported file 'missing.zb' was not found"},
        {"Import \".zb\"", "/m.zb:1:8: syntax error: imported file '.zb' was not found"},
        {"x = 1\nImport \"self.zb\"", "/self.zb:2:3: syntax error: circular import 'self.zb'"},
        {"Import \"ping.zb\"", "/pong.zb:2:1: syntax error: circular import './ping.zb'"},
        {"Import \"bad.zb\"", "/bad.zb:1:5: syntax error: unexpected character ';'"},
    };
    for (const auto& c : cases) {
        const QString main = folder.Write(QStringLiteral("m.zb"), c.text);
        // The folder path has no trailing "/", so each expected message starts with "/".
        EXPECT_EQ(ErrorOf([&] { SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(main)); }), d + c.message)
            << c.text;
    }
}

TEST(SourceLineLoader, ImportInsideABlockCommentIsDropped) {
    // Imports inside a block comment are never resolved, so the missing file raises nothing.
    EXPECT_TRUE(FromSource(QStringLiteral("Rem\nImport \"missing.zb\"\nEnd Rem")).empty());
}

TEST(SourceLineLoader, SourceOverridesStandInForFiles) {
    Folder folder;
    const QString main = folder.Write(QStringLiteral("main.zb"), "onDisk = 1");
    const QString lib = folder.Write(QStringLiteral("lib.zb"), "libOnDisk = 1");
    // Null and blank keys are ignored. "x/../lib.zb" normalizes to lib.zb, so the later lib entry
    // replaces "first = 1". An override's text is used in place of the file's contents.
    const SourceOverrides overrides = {
        {QString(), QStringLiteral("ignored = 1")},
        {QStringLiteral("   "), QStringLiteral("ignored = 1")},
        {main, QStringLiteral("edited = 1\nImport \"lib.zb\"\nImport \"unsaved.zb\"")},
        {folder.Path(QStringLiteral("x/../lib.zb")), QStringLiteral("first = 1")},
        {lib, QStringLiteral("libEdited = 1\r\n")},  // the later entry wins
        {folder.Path(QStringLiteral("unsaved.zb")), QStringLiteral("unsaved = 1")},
    };
    // An import must exist on disk even when an override holds its text.
    EXPECT_EQ(ErrorOf([&] { SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(main, &overrides)); }),
              main.toStdString() + ":3:8: syntax error: imported file 'unsaved.zb' was not found");
    // Once unsaved.zb exists on disk, its override text "unsaved = 1" is read instead of the
    // disk's "stale = 1".
    folder.Write(QStringLiteral("unsaved.zb"), "stale = 1");
    EXPECT_EQ(
        Describe(SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(main, &overrides)), folder.Path(QString())),
        (QStringList{QStringLiteral("~/main.zb:1: edited = 1"), QStringLiteral("~/lib.zb:1: libEdited = 1"),
                     QStringLiteral("~/unsaved.zb:1: unsaved = 1")}));
    // A null override text is an empty file.
    const SourceOverrides empty = {{main, QString()}};
    // An override whose text is a null QString gives an empty file, so no lines at all.
    EXPECT_TRUE(SourceLineLoader::ToList(SourceLineLoader::LoadFromFile(main, &empty)).empty());
}

TEST(SourceLineLoader, EditorTextsResolveImportsAgainstTheirFolderOrTheCurrentDirectory) {
    Folder folder;
    folder.Write(QStringLiteral("lib.zb"), "lib = 1");
    const QString saved = QDir::currentPath();
    // The current directory is process-wide, so it is restored before any expectation can end the
    // test.
    QDir::setCurrent(folder.Path(QString()));
    const auto unsaved = FromSource(QStringLiteral("Import \"lib.zb\""));
    QDir::setCurrent(saved);
    EXPECT_EQ(Describe(unsaved, folder.Path(QString())), QStringList{QStringLiteral("~/lib.zb:1: lib = 1")});

    // With a file name the lines carry its full path; imports are read from disk.
    const auto named =
        FromSource(QStringLiteral("a = 1\nImport \"lib.zb\""), folder.Path(QStringLiteral("sub/../doc.zb")));
    EXPECT_EQ(Describe(named, folder.Path(QString())),
              (QStringList{QStringLiteral("~/doc.zb:1: a = 1"), QStringLiteral("~/lib.zb:1: lib = 1")}));
}

TEST(SourceLineLoader, ArgumentAndFileErrors) {
    // A null QString as source text is rejected as an argument error.
    EXPECT_THROW(SourceLineLoader::LoadFromSource(QString()), ArgumentNullException);
    // A missing main file fails at the call, before any line is produced.
    EXPECT_THROW(SourceLineLoader::LoadFromFile(QStringLiteral("/nonexistent/zb/main.zb")), FileNotFoundException);
    try {
        SourceLineLoader::LoadFromFile(QStringLiteral("/nonexistent/zb/main.zb"));
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.Path(), QStringLiteral("/nonexistent/zb/main.zb"));
    }
}

TEST(SourceLineLoader, ErrorsSurfaceOnlyWhenTheirLineIsReached) {
    auto sequence = SourceLineLoader::LoadFromSource(QStringLiteral("a = 1\nb = ;"));
    ASSERT_TRUE(sequence.Next());
    EXPECT_EQ(sequence.Current().Text, QStringLiteral("a = 1"));
    EXPECT_THROW(sequence.Next(), SyntaxErrorException);
}

// SourceLine equality compares the Tokens pointers, so two loads of the same text give unequal
// lines while their token lists compare equal by value.
TEST(SourceLineLoader, LinesCompareTheirTokensByIdentity) {
    const auto first = FromSource(QStringLiteral("x = 1"));
    const auto second = FromSource(QStringLiteral("x = 1"));
    EXPECT_EQ(first[0], first[0]);
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(*first[0].Tokens, *second[0].Tokens);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
