// The widget-free side of the IDE operations: paths, counting, search, help text,
// editor context, text files, and shell commands in their own process group.
#include "ide/assistant/AssistantShellCommand.h"
#include "ide/assistant/AssistantWorkspaceFiles.h"
#include "common/Errors.h"
#include "ide/assistant/tests/WorkspaceFileBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <future>
#include <thread>

namespace ZavikBasic::Ide::Assistant {
namespace {

using Testing::ReadBytes;
using Testing::WriteBytes;

// Resolution against "/w" is purely lexical and applies no workspace limit. Relative paths are
// joined to the root with "." and ".." folded, and an empty path gives the root itself. "../up.zb"
// climbs above the root to "/up.zb". An absolute path comes back exactly as given, so "/a/../b"
// keeps its "..".
TEST(AssistantPaths, ResolveAgainstTheWorkspaceRoot) {
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const Case& c : {Case{"src/a.zb", "/w/src/a.zb"}, Case{"", "/w"}, Case{"./x/../b.zb", "/w/b.zb"},
                          Case{"../up.zb", "/up.zb"}, Case{"/etc/abs.zb", "/etc/abs.zb"}, Case{"/a/../b", "/a/../b"}})
        EXPECT_EQ(ResolveAssistantPath(QStringLiteral("/w"), QString::fromUtf8(c.path)), QString::fromUtf8(c.expected))
            << c.path;
}

// A workspace "w" beside an outside folder, with links from the workspace to both.
class WorkspacePaths : public ::testing::Test {
protected:
    // canonicalFilePath resolves any link in the temporary folder's own path, so root is spelled
    // the way a link-following resolver spells it; every expected path below is built from root.
    void SetUp() override {
        base = QFileInfo(dir.path()).canonicalFilePath();
        root = base + QStringLiteral("/w");
        WriteBytes(root + QStringLiteral("/src/a.zb"), "in\n");
        WriteBytes(base + QStringLiteral("/outside/secret.txt"), "out\n");
        // The targets are relative, so each is resolved from the workspace folder. out-dir and
        // out-file lead into the outside folder, and dangling-out names an outside file that does
        // not exist yet. in-dir stays inside at src. loop-a and loop-b point at each other, so
        // following them never reaches a real path.
        const auto link = [&](const char* target, const char* name) {
            ASSERT_TRUE(QFile::link(QString::fromUtf8(target), root + u'/' + QString::fromUtf8(name))) << name;
        };
        link("../outside", "out-dir");
        link("../outside/secret.txt", "out-file");
        link("../outside/not-yet.txt", "dangling-out");
        link("src", "in-dir");
        link("loop-b", "loop-a");
        link("loop-a", "loop-b");
    }
    // dir owns the whole tree and deletes it with the fixture; base is its canonical path and root
    // is the workspace "w" inside it.
    QTemporaryDir dir;
    QString base, root;
};

// Several kinds of path are accepted: relative paths, the empty path (giving the root), absolute
// paths already under root, and paths through in-dir, which keep the link name rather than its
// target. Refused cases climb out with "..", name an outside absolute path, or reach the sibling
// "w-sibling", whose name merely starts with the root's. The last group passes through out-file,
// out-dir, dangling-out or the link loop.
TEST_F(WorkspacePaths, ToolPathsStayInsideTheRoot) {
    struct Case {
        QString path;
        QString expected;  // empty: refused
    };
    const QString w = root;
    for (const Case& c : {
             Case{QStringLiteral("src/a.zb"), w + QStringLiteral("/src/a.zb")},
             Case{QString(), w},
             Case{QStringLiteral("./src/../new/b.zb"), w + QStringLiteral("/new/b.zb")},
             Case{w + QStringLiteral("/src/a.zb"), w + QStringLiteral("/src/a.zb")},
             Case{w + QStringLiteral("/src/../x.zb"), w + QStringLiteral("/x.zb")},
             Case{QStringLiteral("in-dir/a.zb"), w + QStringLiteral("/in-dir/a.zb")},
             Case{QStringLiteral("../escaped.txt"), {}},
             Case{QStringLiteral("src/../../../../etc/hostname"), {}},
             Case{QStringLiteral("/etc/hostname"), {}},
             Case{base + QStringLiteral("/outside/new.txt"), {}},
             Case{w + QStringLiteral("/../w-sibling/a.zb"), {}},
             Case{QStringLiteral("out-file"), {}},
             Case{QStringLiteral("out-dir/secret.txt"), {}},
             Case{QStringLiteral("out-dir/new/deeper.txt"), {}},
             Case{QStringLiteral("dangling-out"), {}},
             Case{QStringLiteral("loop-a/x"), {}},
         }) {
        // An empty expectation means the path must throw, so reaching ADD_FAILURE means it was
        // accepted. The message quotes the path as passed, unresolved, followed by the root as
        // given.
        if (c.expected.isEmpty()) {
            try {
                ResolveWorkspacePath(root, c.path);
                ADD_FAILURE() << "accepted " << c.path.toStdString();
            } catch (const PathOutsideWorkspaceException& error) {
                EXPECT_EQ(error.Message(), QStringLiteral("Path '") + c.path +
                                               QStringLiteral("' is outside the workspace '") + root +
                                               QStringLiteral("'."));
            }
        } else {
            EXPECT_EQ(ResolveWorkspacePath(root, c.path), c.expected) << c.path.toStdString();
        }
    }
}

// Here the root is given through the link "w-link". Relative paths resolve under that linked
// spelling. An absolute path through the real root is also accepted and returned as given, so both
// spellings count as one workspace. out-file is still refused, because its target lies outside.
TEST_F(WorkspacePaths, ARootReachedThroughALinkStillHoldsItsFiles) {
    ASSERT_TRUE(QFile::link(root, base + QStringLiteral("/w-link")));
    const QString linkedRoot = base + QStringLiteral("/w-link");
    EXPECT_EQ(ResolveWorkspacePath(linkedRoot, QStringLiteral("src/a.zb")), linkedRoot + QStringLiteral("/src/a.zb"));
    EXPECT_EQ(ResolveWorkspacePath(linkedRoot, root + QStringLiteral("/src/a.zb")), root + QStringLiteral("/src/a.zb"));
    EXPECT_THROW(ResolveWorkspacePath(linkedRoot, QStringLiteral("out-file")), PathOutsideWorkspaceException);
}

// Pattern "*" with an empty query lists every line of every searched file. The only hit is
// src/a.zb, so no link is followed: not out-dir or out-file, not even in-dir, which points inside.
// The loop links do not stall the walk.
TEST_F(WorkspacePaths, SearchDoesNotFollowLinksOutOfTheRoot) {
    QStringList lines = SearchWorkspaceFiles(root, QStringLiteral("*"), QString());
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("src/a.zb:1: in")}));
}

// Dots are folded before comparing, but case is kept, so "B.zb" and "b.zb" differ.
TEST(AssistantPaths, EqualityRespectsCaseAndFoldsDots) {
    EXPECT_TRUE(PathsEqual(QStringLiteral("/w/a/../b.zb"), QStringLiteral("/w/b.zb")));
    EXPECT_FALSE(PathsEqual(QStringLiteral("/w/B.zb"), QStringLiteral("/w/b.zb")));
}

// After a match the scan resumes past its end. "aaaa" with "aa" matches at 0 and 2 for a count of
// 2, while "aaa" gives 1 because a second match would overlap. An empty pattern counts 0, not
// every position. Matching is case-sensitive, so "Ab ab" counts 1.
TEST(AssistantText, CountsNonOverlappingOccurrences) {
    struct Case {
        const char* text;
        const char* pattern;
        qsizetype count;
    };
    for (const Case& c :
         {Case{"aaaa", "aa", 2}, Case{"aaa", "aa", 1}, Case{"abc", "", 0}, Case{"abc", "d", 0}, Case{"Ab ab", "ab", 1}})
        EXPECT_EQ(CountOccurrences(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.count) << c.text;
}

// Text that is only whitespace yields no context at all. Otherwise the name and text go into a
// zavikbasic fence. Text over 5000 characters keeps its first 5000, so 5001 'x' become 5000,
// followed by a truncation line still inside the fence.
TEST(AssistantText, EditorContextIsFencedAndCut) {
    EXPECT_EQ(FormatEditorContext(QStringLiteral("/w/a.zb"), QStringLiteral(" \n\t")), std::nullopt);
    EXPECT_EQ(FormatEditorContext(QStringLiteral("Untitled 1"), QStringLiteral("Print 1")),
              QStringLiteral("Active editor file: Untitled 1\n```zavikbasic\nPrint 1\n```"));
    const QString longText = QString(5001, u'x');
    EXPECT_EQ(FormatEditorContext(QStringLiteral("a"), longText),
              QStringLiteral("Active editor file: a\n```zavikbasic\n") + QString(5000, u'x') +
                  QStringLiteral("\n' ...truncated...\n```"));
}

// Each test gets a fresh empty temporary folder as its workspace root.
class WorkspaceSearch : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Root() const { return dir.path(); }
};

// "*.zb" matches the suffix in any case, so upper.ZB is found, and the query "print" ignores case
// too. bin, obj and .git are skipped, but "Bin" is searched, so folder names are compared with
// case. Each hit is "relative path:line: text", with surrounding spaces and the "\r" of a CRLF
// line trimmed. A pattern without a wildcard matches the file name exactly.
TEST_F(WorkspaceSearch, MatchesPatternSuffixAndQueryIgnoringCaseAndSkipsBuildFolders) {
    WriteBytes(Root() + QStringLiteral("/main.zb"), "Print \"Hello\"\r\n  PRINT x  \nEnd\n");
    WriteBytes(Root() + QStringLiteral("/notes.txt"), "print here\n");
    WriteBytes(Root() + QStringLiteral("/bin/out.zb"), "print hidden\n");
    WriteBytes(Root() + QStringLiteral("/obj/x.zb"), "print hidden\n");
    WriteBytes(Root() + QStringLiteral("/.git/y.zb"), "print hidden\n");
    WriteBytes(Root() + QStringLiteral("/Bin/upper.ZB"), "Print upper\n");
    QStringList lines = SearchWorkspaceFiles(Root(), QStringLiteral("*.zb"), QStringLiteral("print"));
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Bin/upper.ZB:1: Print upper"),
                                  QStringLiteral("main.zb:1: Print \"Hello\""), QStringLiteral("main.zb:2: PRINT x")}));
    const QStringList notes{QStringLiteral("notes.txt:1: print here")};
    EXPECT_EQ(SearchWorkspaceFiles(Root(), QStringLiteral("notes.txt"), QString()), notes);
    EXPECT_EQ(SearchWorkspaceFiles(Root(), QStringLiteral("*"), QStringLiteral("here")), notes);
}

// A root whose own path runs through a bin folder yields nothing, so the folder skip is not
// limited to folders below the root.
TEST_F(WorkspaceSearch, AWorkspaceBelowABinFolderFindsNothing) {
    WriteBytes(Root() + QStringLiteral("/bin/w/main.zb"), "Print 1\n");
    EXPECT_TRUE(SearchWorkspaceFiles(Root() + QStringLiteral("/bin/w"), QStringLiteral("*"), QString()).isEmpty());
}

TEST_F(WorkspaceSearch, StopsAtTheLimit) {
    QByteArray many;
    for (int i = 0; i < 300; ++i) many += "hit " + QByteArray::number(i) + "\n";
    WriteBytes(Root() + QStringLiteral("/many.zb"), many);
    const QStringList lines = SearchWorkspaceFiles(Root(), QStringLiteral("*"), QStringLiteral("hit"));
    ASSERT_EQ(lines.size(), MaxWorkspaceSearchLines);
    EXPECT_EQ(lines.first(), QStringLiteral("many.zb:1: hit 0"));
    EXPECT_EQ(lines.last(), QStringLiteral("many.zb:120: hit 119"));
}

// With every permission cleared, "locked" cannot be listed, and the search throws IOException
// instead of skipping the folder. The superuser can list it regardless, so the test skips under
// that account. Owner rights are restored afterwards so QTemporaryDir can delete the tree.
TEST_F(WorkspaceSearch, AFolderThatCannotBeListedFailsTheSearch) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    WriteBytes(Root() + QStringLiteral("/locked/a.zb"), "x\n");
    QFile::setPermissions(Root() + QStringLiteral("/locked"), QFileDevice::Permissions());
    EXPECT_THROW(SearchWorkspaceFiles(Root(), QStringLiteral("*"), QString()), IOException);
    QFile::setPermissions(Root() + QStringLiteral("/locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Reading drops the leading UTF-8 byte order mark, decodes UTF-8 and leaves "\r\n" untouched.
// Writing emits UTF-8 with no mark and also keeps "\r\n" as given. A missing file throws
// FileNotFoundException, unlike ReadBytes, which returns empty.
TEST(AssistantTextFiles, KeepLineEndingsAndWriteUtf8WithoutMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zb"));
    WriteBytes(path, "\xEF\xBB\xBFPrint \"\xC3\xA9\"\r\nEnd");
    EXPECT_EQ(ReadAssistantTextFile(path), QStringLiteral("Print \"\u00e9\"\r\nEnd"));
    WriteAssistantTextFile(path, QStringLiteral("A\r\n\u00e9"));
    EXPECT_EQ(ReadBytes(path), QByteArray("A\r\n\xC3\xA9"));
    EXPECT_THROW(ReadAssistantTextFile(dir.filePath(QStringLiteral("missing.zb"))), FileNotFoundException);
}

// In the expected text, style and script bodies vanish, even an upper-case SCRIPT spanning lines.
// Headings, paragraphs, pre and list items end with a line break. Known entities decode, with
// &#160; giving a no-break space, while unknown ones stay literal. Runs of spaces and tabs become
// one space. Three <br/> leave at most one blank line.
TEST(AssistantHelp, StripsMarkupToPlainText) {
    const QString page = QStringLiteral(
        "<html><head><style>p { x }</style><SCRIPT>\nvar a = 1;\n</SCRIPT></head><body><h1>Title</h1>"
        "<p>One &amp; two&#160;&lt;three&gt;\t\t  four</p><pre>code</pre><br/><br/><br/><li>item</li>"
        "&unknown;</body></html>");
    EXPECT_EQ(StripHtml(page), QStringLiteral("Title\nOne & two\u00a0<three> four\ncode\n\nitem&unknown;"));
}

// Only one page exists on disk, yet the list starts with topics not present there, and
// AssistantHelpTopics holds 14 entries, so the list is fixed rather than read from the folder. An
// empty or blank topic, or "LIST" in capitals, returns the list. A page name may carry ".html" in
// any case. An unknown topic returns a message and does not throw.
TEST(AssistantHelp, ListsTopicsAndReadsPagesWithOrWithoutExtension) {
    QTemporaryDir dir;
    WriteBytes(dir.filePath(QStringLiteral("language-reference/enums.html")), "<h2>Enums</h2><p>Enum Color</p>");
    const QString list = ReadAssistantHelp(dir.path(), QString());
    EXPECT_TRUE(list.startsWith(
        QStringLiteral("Available ZavikBasic help topics:\n- getting-started\n- language-reference\n")));
    EXPECT_TRUE(list.endsWith(QStringLiteral("- system-functions")));
    EXPECT_EQ(ReadAssistantHelp(dir.path(), QStringLiteral("LIST")), list);
    EXPECT_EQ(ReadAssistantHelp(dir.path(), QStringLiteral(" ")), list);
    EXPECT_EQ(AssistantHelpTopics().size(), 14);
    EXPECT_EQ(ReadAssistantHelp(dir.path(), QStringLiteral("language-reference/enums")),
              QStringLiteral("Enums\nEnum Color"));
    EXPECT_EQ(ReadAssistantHelp(dir.path(), QStringLiteral("language-reference/enums.HTML")),
              QStringLiteral("Enums\nEnum Color"));
    EXPECT_EQ(ReadAssistantHelp(dir.path(), QStringLiteral("nope")),
              QStringLiteral(
                  "Help topic 'nope' not found. Call read_help without a topic argument to list available topics."));
}

// Several outcomes are checked. On success only standard output is returned and standard error is
// dropped. Success with no standard output gives a fixed sentence. A non-zero exit reports the
// code and standard error, dropping standard output. The "pwd" case shows the command runs in the
// given folder, compared with its canonical path.
TEST(AssistantShellCommandResults, ReportOutputOrTheFailure) {
    QTemporaryDir dir;
    AssistantShellCommands commands;
    struct Case {
        const char* command;
        const char* expected;
    };
    for (const Case& c :
         {Case{"echo out; echo err >&2", "out"}, Case{"echo only-err >&2", "Command completed successfully."},
          Case{"echo out; echo bad >&2; exit 3", "Command failed with exit code 3.\nbad"}, Case{"pwd", nullptr}})
        EXPECT_EQ(commands.Run(dir.path(), QString::fromUtf8(c.command), {}),
                  c.expected ? QString::fromUtf8(c.expected) : QFileInfo(dir.path()).canonicalFilePath())
            << c.command;
}

// The megabyte on standard error is written before "done" reaches standard output. Run returning
// "done" shows that standard error is read while the command is still writing rather than only
// after standard output ends.
TEST(AssistantShellCommandResults, BothStreamsAreDrainedTogether) {
    QTemporaryDir dir;
    AssistantShellCommands commands;
    // 1 MiB to standard error before anything reaches standard output.
    const QString result = commands.Run(dir.path(), QStringLiteral("head -c 1048576 /dev/zero >&2; echo done"), {});
    EXPECT_EQ(result, QStringLiteral("done"));
}

// Gone, or a zombie waiting for its parent: either way it runs no more.
bool ProcessGone(qint64 pid) {
    // In /proc/<pid>/stat the state letter follows the parenthesised command name, so ") Z " marks
    // a zombie. A file that cannot be opened means the process no longer exists.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}

// Polls every 20 ms and returns false once more than the budget has passed, 30 seconds by default,
// without the condition holding.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > milliseconds) return false;
        QThread::msleep(20);
    }
    return true;
}

// A command that leaves three children behind, each writing its own process id: one that
// ignores SIGTERM, one under nohup, and one in a session of its own.
const QString ThreeChildren = QStringLiteral(
    "sh -c 'trap \"\" TERM; echo $$ > ignore.pid; exec sleep 1000' & "
    "nohup sh -c 'echo $$ > nohup.pid; exec sleep 1000' >/dev/null 2>&1 & "
    "setsid sh -c 'echo $$ > setsid.pid; exec sleep 1000' & "
    "while [ ! -s ignore.pid -o ! -s nohup.pid -o ! -s setsid.pid ]; do sleep 0.05; done; ");

// A missing or still-empty pid file parses as 0, so an id of 0 means that child has not written
// its file yet.
QList<qint64> ChildIds(const QTemporaryDir& dir) {
    QList<qint64> ids;
    for (const char* name : {"ignore.pid", "nohup.pid", "setsid.pid"})
        ids << ReadBytes(dir.filePath(QString::fromLatin1(name))).trimmed().toLongLong();
    return ids;
}

bool AllChildrenStarted(const QTemporaryDir& dir) {
    for (qint64 id : ChildIds(dir))
        if (id <= 0) return false;
    return true;
}

// Inside the command, the while loop waits until all three pid files are filled, then prints
// "left". By the time Run returns, every child must be gone or a zombie. That includes the
// SIGTERM-ignoring one, the nohup one, and the setsid one, which runs in a session and process
// group of its own.
TEST(AssistantShellCommandProcesses, NoChildOutlivesACommandThatEnded) {
    QTemporaryDir dir;
    AssistantShellCommands commands;
    EXPECT_EQ(commands.Run(dir.path(), ThreeChildren + QStringLiteral("echo left"), {}), QStringLiteral("left"));
    const QList<qint64> children = ChildIds(dir);
    ASSERT_TRUE(AllChildrenStarted(dir));
    for (qint64 child : children) EXPECT_TRUE(ProcessGone(child)) << child;
}

// Run blocks, so it runs on another thread while the test waits until all three children exist and
// are alive. Both stops, a cancelled token and KillAll, make Run throw OperationCanceledException,
// and each child must then end within the WaitFor budget. After KillAll the same object refuses
// even a new "true" command.
TEST(AssistantShellCommandProcesses, StoppingACommandEndsEveryChild) {
    enum class Stop { Cancel, KillAll };
    for (Stop stop : {Stop::Cancel, Stop::KillAll}) {
        QTemporaryDir dir;
        AssistantShellCommands commands;
        CancellationSource source;
        auto run = std::async(std::launch::async, [&] {
            return commands.Run(dir.path(), ThreeChildren + QStringLiteral("sleep 1000"), source.Token());
        });
        ASSERT_TRUE(WaitFor([&] { return AllChildrenStarted(dir); }));
        const QList<qint64> children = ChildIds(dir);
        for (qint64 child : children) ASSERT_FALSE(ProcessGone(child));
        if (stop == Stop::Cancel)
            source.Cancel();
        else
            commands.KillAll();  // the window closing
        EXPECT_THROW(run.get(), OperationCanceledException);
        for (qint64 child : children) EXPECT_TRUE(WaitFor([&] { return ProcessGone(child); })) << child;
        if (stop == Stop::KillAll)
            EXPECT_THROW(commands.Run(dir.path(), QStringLiteral("true"), {}), OperationCanceledException);
    }
}

// Both ASSISTANT_API variables and the values holding a listed secret are dropped. That covers
// GITHUB_TOKEN and COPY_OF_KEY, where the secret sits inside a longer value, and SHORT, whose
// whole value is "abc". OTHER_TOKEN survives, so a name ending in TOKEN alone does not remove a
// variable.
TEST(AssistantShellCommandEnvironment, HoldsNoSecretsOrProviderVariables) {
    QProcessEnvironment base;
    base.insert(QStringLiteral("HOME"), QStringLiteral("/home/me"));
    base.insert(QStringLiteral("ASSISTANT_API_KEY"), QStringLiteral("sk-123456"));
    base.insert(QStringLiteral("ASSISTANT_API_ENDPOINT"), QStringLiteral("http://127.0.0.1:1/v1"));
    base.insert(QStringLiteral("ASSISTANT_API_MODEL"), QStringLiteral("m"));
    base.insert(QStringLiteral("GITHUB_TOKEN"), QStringLiteral("gho_signed_in"));
    base.insert(QStringLiteral("COPY_OF_KEY"), QStringLiteral("Bearer sk-123456"));
    base.insert(QStringLiteral("OTHER_TOKEN"), QStringLiteral("unrelated"));
    base.insert(QStringLiteral("SHORT"), QStringLiteral("abc"));
    const QProcessEnvironment environment = AssistantShellCommands::CommandEnvironment(
        base, {QStringLiteral("gho_signed_in"), QStringLiteral("sk-123456"), QStringLiteral(" "), QStringLiteral("abc"),
               QStringLiteral("e")});
    QStringList names = environment.keys();
    names.sort();
    // A short secret is only matched whole: "e" leaves HOME and OTHER_TOKEN alone.
    EXPECT_EQ(names, (QStringList{QStringLiteral("HOME"), QStringLiteral("OTHER_TOKEN")}));

    // And a command started with the key in the IDE's environment does not see it.
    QTemporaryDir dir;
    // Run reads the process environment at call time, so the qputenv values are visible to "env".
    // The API key is removed even though it is not among the secrets given to SetSecrets. The
    // value copied under another name is removed because it matches a secret, while the plain
    // variable passes through. The variables are unset right after Run so later tests do not see
    // them.
    AssistantShellCommands commands;
    commands.SetSecrets({QStringLiteral("gho_live_token")});
    qputenv("ASSISTANT_API_KEY", "sk-live-key");
    qputenv("ZB_TEST_COPIED_TOKEN", "gho_live_token");
    qputenv("ZB_TEST_PLAIN", "kept");
    const QString shown = commands.Run(dir.path(), QStringLiteral("env"), {});
    qunsetenv("ASSISTANT_API_KEY");
    qunsetenv("ZB_TEST_COPIED_TOKEN");
    qunsetenv("ZB_TEST_PLAIN");
    EXPECT_TRUE(shown.contains(QStringLiteral("ZB_TEST_PLAIN=kept")));
    EXPECT_FALSE(shown.contains(QStringLiteral("sk-live-key")));
    EXPECT_FALSE(shown.contains(QStringLiteral("gho_live_token")));
}

// The constructor argument names the launcher program. Pointing it at a file that does not exist
// makes Run throw IOException as a start error, rather than returning a failed-command message.
TEST(AssistantShellCommandProcesses, AMissingLauncherIsAStartError) {
    QTemporaryDir dir;
    AssistantShellCommands commands(dir.filePath(QStringLiteral("no-launcher")));
    EXPECT_THROW(commands.Run(dir.path(), QStringLiteral("true"), {}), IOException);
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
