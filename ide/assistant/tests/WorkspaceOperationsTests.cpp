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
#include <future>
#include <thread>

namespace ZavikBasic::Ide::Assistant {
namespace {

using Testing::ReadBytes;
using Testing::WriteBytes;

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

TEST(AssistantPaths, EqualityRespectsCaseAndFoldsDots) {
    EXPECT_TRUE(PathsEqual(QStringLiteral("/w/a/../b.zb"), QStringLiteral("/w/b.zb")));
    EXPECT_FALSE(PathsEqual(QStringLiteral("/w/B.zb"), QStringLiteral("/w/b.zb")));
}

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

TEST(AssistantText, EditorContextIsFencedAndCut) {
    EXPECT_EQ(FormatEditorContext(QStringLiteral("/w/a.zb"), QStringLiteral(" \n\t")), std::nullopt);
    EXPECT_EQ(FormatEditorContext(QStringLiteral("Untitled 1"), QStringLiteral("Print 1")),
              QStringLiteral("Active editor file: Untitled 1\n```zavikbasic\nPrint 1\n```"));
    const QString longText = QString(5001, u'x');
    EXPECT_EQ(FormatEditorContext(QStringLiteral("a"), longText),
              QStringLiteral("Active editor file: a\n```zavikbasic\n") + QString(5000, u'x') +
                  QStringLiteral("\n' ...truncated...\n```"));
}

class WorkspaceSearch : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Root() const { return dir.path(); }
};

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

TEST_F(WorkspaceSearch, AFolderThatCannotBeListedFailsTheSearch) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    WriteBytes(Root() + QStringLiteral("/locked/a.zb"), "x\n");
    QFile::setPermissions(Root() + QStringLiteral("/locked"), QFileDevice::Permissions());
    EXPECT_THROW(SearchWorkspaceFiles(Root(), QStringLiteral("*"), QString()), IOException);
    QFile::setPermissions(Root() + QStringLiteral("/locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(AssistantTextFiles, KeepLineEndingsAndWriteUtf8WithoutMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zb"));
    WriteBytes(path, "\xEF\xBB\xBFPrint \"\xC3\xA9\"\r\nEnd");
    EXPECT_EQ(ReadAssistantTextFile(path), QStringLiteral("Print \"\u00e9\"\r\nEnd"));
    WriteAssistantTextFile(path, QStringLiteral("A\r\n\u00e9"));
    EXPECT_EQ(ReadBytes(path), QByteArray("A\r\n\xC3\xA9"));
    EXPECT_THROW(ReadAssistantTextFile(dir.filePath(QStringLiteral("missing.zb"))), FileNotFoundException);
}

TEST(AssistantHelp, StripsMarkupToPlainText) {
    const QString page = QStringLiteral(
        "<html><head><style>p { x }</style><SCRIPT>\nvar a = 1;\n</SCRIPT></head><body><h1>Title</h1>"
        "<p>One &amp; two&#160;&lt;three&gt;\t\t  four</p><pre>code</pre><br/><br/><br/><li>item</li>"
        "&unknown;</body></html>");
    EXPECT_EQ(StripHtml(page), QStringLiteral("Title\nOne & two\u00a0<three> four\ncode\n\nitem&unknown;"));
}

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

TEST(AssistantShellCommandResults, BothStreamsAreDrainedTogether) {
    QTemporaryDir dir;
    AssistantShellCommands commands;
    // 1 MiB to standard error before anything reaches standard output.
    const QString result = commands.Run(dir.path(), QStringLiteral("head -c 1048576 /dev/zero >&2; echo done"), {});
    EXPECT_EQ(result, QStringLiteral("done"));
}

bool ProcessAlive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }

TEST(AssistantShellCommandCancel, EndsTheWholeProcessGroup) {
    QTemporaryDir dir;
    AssistantShellCommands commands;
    CancellationSource source;
    const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
    auto run = std::async(std::launch::async, [&] {
        return commands.Run(dir.path(), QStringLiteral("sleep 1000 & echo $! > child.pid; wait"), source.Token());
    });
    QElapsedTimer waited;
    waited.start();
    while (ReadBytes(pidFile).trimmed().isEmpty() && waited.elapsed() < 60000) QThread::msleep(20);
    const qint64 child = ReadBytes(pidFile).trimmed().toLongLong();
    ASSERT_GT(child, 0);
    ASSERT_TRUE(ProcessAlive(child));
    source.Cancel();
    EXPECT_THROW(run.get(), OperationCanceledException);
    waited.restart();
    // The background child is killed with its group (a zombie until reaped by init counts as gone).
    while (ProcessAlive(child) && waited.elapsed() < 30000) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ")) break;
        QThread::msleep(20);
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
    EXPECT_TRUE(!stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z "));
}

TEST(AssistantShellCommandCancel, KillAllEndsRunningCommandsAndRefusesNewOnes) {
    QTemporaryDir dir;
    AssistantShellCommands commands;
    auto run =
        std::async(std::launch::async, [&] { return commands.Run(dir.path(), QStringLiteral("sleep 1000"), {}); });
    QThread::msleep(200);
    commands.KillAll();
    EXPECT_THROW(run.get(), OperationCanceledException);
    EXPECT_THROW(commands.Run(dir.path(), QStringLiteral("true"), {}), OperationCanceledException);
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
