/*
 * Tests the local slash commands of IdeAssistantSession::ProcessPrompt using the fakes from the
 * test support header. FakeOperations records each IDE operation it is asked for as a
 * "Name(arg|arg)" string, and FakeProvider records requests and serves queued replies. Each case
 * builds a fresh session, sends one prompt, and checks the reply, the recorded operations, and
 * that neither the conversation nor the provider was touched. Further tests cover the message
 * shown when there is no provider, blank prompts, prompts that only look like commands, and
 * operation errors that escape ProcessPrompt.
 */
#include "AssistantTestSupport.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide::Assistant {
namespace {

using Testing::FakeOperations;
using Testing::FakeProvider;

// One row: the prompt, the edits and commands permission flags, the exact expected reply, and the
// expected operation.
struct SlashCase {
    const char* prompt;
    bool edits;
    bool commands;
    const char* reply;
    const char* call;  // the one operation expected, or "" for none
};

// Command words match without regard to case after trimming. The permission check comes before
// argument parsing, so "/Replace" with edits off gives the disabled text. /replace splits at the
// first "=>" and trims both sides. An empty old value is rejected, but an empty new value is
// allowed.
TEST(AssistantSlashCommandTests, AnswerLocallyWithoutTouchingTheConversation) {
    const SlashCase cases[] = {
        {"  /READ  dir/a.zb ", false, false, "ReadFile result", "ReadFile(dir/a.zb)"},
        {"/search *.zb", false, false, "Usage: /search <path-glob-or-*> <text>", ""},
        {"/search *.zb  Dim x ", false, false, "a.zb:1: hit", "SearchWorkspace(*.zb|Dim x)"},
        {"/Replace a.zb Dim x => Dim y", false, false,
         "Edit tools are disabled. Enable 'Edits' in the assistant options.", ""},
        {"/replace a.zb", true, false, "Usage: /replace <path> <old> => <new>", ""},
        {"/replace a.zb no arrow", true, false, "Usage: /replace <path> <old> => <new>", ""},
        {"/replace a.zb  Dim x=>Dim y", true, false, "ReplaceInFile result", "ReplaceInFile(a.zb|Dim x|Dim y)"},
        {"/replace a.zb Dim x   =>   Dim y", true, false, "ReplaceInFile result", "ReplaceInFile(a.zb|Dim x|Dim y)"},
        {"/replace a.zb a => b => c", true, false, "ReplaceInFile result", "ReplaceInFile(a.zb|a|b => c)"},
        {"/replace a.zb  => x", true, false, "The <old> value cannot be empty.", ""},
        {"/replace a.zb x =>", true, false, "ReplaceInFile result", "ReplaceInFile(a.zb|x|)"},
        {"/run ls -l", true, false, "Command tools are disabled. Enable 'Cmd' in the assistant options.", ""},
        {"/RUN  ls -l ", false, true, "RunCommand result", "RunCommand(ls -l)"},
    };
    for (const SlashCase& c : cases) {
        SCOPED_TRACE(c.prompt);
        auto operations = std::make_shared<FakeOperations>();
        auto provider = std::make_shared<FakeProvider>();
        IdeAssistantSession session(provider, operations);
        const QString reply = session.ProcessPrompt(QString::fromUtf8(c.prompt), c.edits, c.commands, true, {}, {}, {});
        EXPECT_EQ(reply.toStdString(), c.reply);
        // Calls are joined with ';', so an empty string means no operation ran.
        EXPECT_EQ(operations->calls.join(QLatin1Char(';')).toStdString(), c.call);
        EXPECT_TRUE(session.Conversation().isEmpty());
        EXPECT_TRUE(provider->requests.empty());
    }
}

TEST(AssistantSlashCommandTests, SearchWithoutMatchesSaysSo) {
    auto operations = std::make_shared<FakeOperations>();
    // Emptying the fake's canned search lines makes the search return nothing.
    operations->searchLines.clear();
    // A null provider is enough because slash commands never reach it.
    IdeAssistantSession session(nullptr, operations);
    EXPECT_EQ(session.ProcessPrompt(QStringLiteral("/search * nothing"), false, false, false, {}, {}, {}),
              QStringLiteral("No matches found."));
}

// A command word counts only when whitespace and arguments follow it. A bare "/read", "/run" or
// "/search", a longer word such as "/readme.txt", and a word without the slash all go to the
// provider as chat.
TEST(AssistantSlashCommandTests, CommandWordsWithoutTheirBlankGoToTheProvider) {
    for (const char* prompt : {"/read", "/run", "/readme.txt", "/search", "read a.zb"}) {
        SCOPED_TRACE(prompt);
        auto operations = std::make_shared<FakeOperations>();
        auto provider = std::make_shared<FakeProvider>();
        // One queued reply, so exactly one request is expected.
        provider->replies = {{QStringLiteral("model"), nullptr}};
        IdeAssistantSession session(provider, operations);
        EXPECT_EQ(session.ProcessPrompt(QString::fromUtf8(prompt), true, true, false, {}, {}, {}),
                  QStringLiteral("model"));
        EXPECT_TRUE(operations->calls.isEmpty());
        EXPECT_EQ(provider->requests.size(), 1u);
    }
}

TEST(AssistantSlashCommandTests, ErrorOfTheOperationEndsThePrompt) {
    auto operations = std::make_shared<FakeOperations>();
    // Unlike tool calls from the model, which turn exceptions into "Tool error" text, a slash
    // command lets the operation's exception reach the caller.
    operations->fail = [] { throw FileNotFoundException(QStringLiteral("/w/missing.zb")); };
    IdeAssistantSession session(nullptr, operations);
    EXPECT_THROW(session.ProcessPrompt(QStringLiteral("/read missing.zb"), false, false, false, {}, {}, {}),
                 FileNotFoundException);
}

// Without a provider, a chat prompt gets a fixed setup message listing the local commands, and
// nothing is added to the conversation.
TEST(AssistantSessionTests, WithoutProviderOnlyTheLocalToolsAnswer) {
    auto operations = std::make_shared<FakeOperations>();
    IdeAssistantSession session(nullptr, operations);
    EXPECT_EQ(session.ProcessPrompt(QStringLiteral("hello"), true, true, true, {}, {}, {}),
              QStringLiteral("Assistant provider is not configured. Sign in to GitHub Copilot, or set "
                             "ASSISTANT_API_ENDPOINT, ASSISTANT_API_MODEL, and ASSISTANT_API_KEY.\n\nLocal tools are "
                             "available with: /read <path>, /search <path-glob-or-*> <text>, /replace <path> <old> "
                             "=> <new>, /run <command>."));
    EXPECT_TRUE(session.Conversation().isEmpty());
}

// A whitespace-only prompt returns an empty string and sends no request.
TEST(AssistantSessionTests, BlankPromptDoesNothing) {
    auto operations = std::make_shared<FakeOperations>();
    auto provider = std::make_shared<FakeProvider>();
    IdeAssistantSession session(provider, operations);
    EXPECT_EQ(session.ProcessPrompt(QStringLiteral(" \t\n "), true, true, true, {}, {}, {}), QString());
    EXPECT_TRUE(session.Conversation().isEmpty());
    EXPECT_TRUE(provider->requests.empty());
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
