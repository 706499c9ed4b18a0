/*
 * Tests how IdeAssistantSession handles tool calls requested by the model. FormatToolCallStep
 * builds the short step label shown for a call. ExecuteToolCall parses the JSON arguments, checks
 * permissions, validates each argument and dispatches to the IDE operations. TruncateToolResult
 * bounds the text handed back. A FakeOperations records each operation as a "Name(arg|arg)" string
 * and can be made to throw through its fail hook. Every failure is expected as "Tool error: ..."
 * text rather than an exception. Sessions get a null provider because only the tool path is
 * exercised.
 */
#include "AssistantTestSupport.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide::Assistant {
namespace {

using Testing::FakeOperations;

// Every call shares the id "call_1"; only the name and the argument text vary.
AssistantToolCall Call(const char* name, const char* arguments) {
    return {QStringLiteral("call_1"), QString::fromUtf8(name), QString::fromUtf8(arguments)};
}

// The label is the name plus its key argument in parentheses: the path for file tools, the
// command, the topic, or the pattern with the quoted query. read_help with no topic shows "list",
// and a null value shows empty parentheses. Tools without arguments accept any valid JSON, even
// "[]". An unknown tool, a missing or wrongly typed required key, or text that is not valid JSON
// gives the bare name.
TEST(AssistantToolStepTests, StepTextShowsTheArgumentsThatMatter) {
    const struct {
        const char* name;
        const char* arguments;
        const char* step;
    } cases[] = {
        {"read_file", R"({"path":"src/a.zb"})", "read_file(src/a.zb)"},
        {"open_file", R"({"path":"b.zb","extra":1})", "open_file(b.zb)"},
        {"create_file", R"({"path":"c.zb","content":"x"})", "create_file(c.zb)"},
        {"replace_in_file", R"({"path":null})", "replace_in_file()"},
        {"run_command", R"({"command":"ls -l"})", "run_command(ls -l)"},
        {"read_help", "{}", "read_help(list)"},
        {"read_help", R"({"topic":null})", "read_help()"},
        {"read_help", R"({"topic":"statements"})", "read_help(statements)"},
        {"set_main_file", "{}", "set_main_file()"},
        {"set_main_file", R"({"path":"main.zb"})", "set_main_file(main.zb)"},
        {"search_workspace", R"({"include_pattern":"*.zb","query":"Dim"})", R"(search_workspace(*.zb, "Dim"))"},
        {"check_syntax", "{}", "check_syntax()"},
        {"stop_program", "[]", "stop_program()"},
        {"something_else", R"({"path":"a"})", "something_else"},
        // Anything unreadable falls back to the bare name.
        {"read_file", "{}", "read_file"},
        {"read_file", R"({"path":3})", "read_file"},
        {"read_file", "[]", "read_file"},
        {"search_workspace", R"({"query":"Dim"})", "search_workspace"},
        {"run_command", "not json", "run_command"},
        {"check_syntax", "", "check_syntax"},
        {"read_help", R"({"topic":"x",})", "read_help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.arguments);
        EXPECT_EQ(IdeAssistantSession::FormatToolCallStep(Call(c.name, c.arguments)).toStdString(), c.step);
    }
}

// One row shared by the dispatch and permission tests: tool name, raw argument text, both
// permission flags, the expected result and the expected operation.
struct RunCase {
    const char* name;
    const char* arguments;
    bool edits;
    bool commands;
    const char* result;  // exact, or a prefix when it ends in "..."
    const char* call;    // the operation expected, or "" for none
};

// Each tool maps to one operation. search_workspace falls back to "*" and an empty query when its
// arguments are missing or null. The program tools and set_main_file all go through IdeAction with
// the tool name and an optional path. A null new_text becomes empty. Tool names are
// case-sensitive, so Read_File is unknown even with both permissions on.
TEST(AssistantToolRunTests, ToolsDispatchToTheIdeOperations) {
    const RunCase cases[] = {
        {"read_file", R"({"path":"a.zb"})", false, false, "ReadFile result", "ReadFile(a.zb)"},
        {"search_workspace", "{}", false, false, "a.zb:1: hit", "SearchWorkspace(*|)"},
        {"search_workspace", R"({"include_pattern":null,"query":null})", false, false, "a.zb:1: hit",
         "SearchWorkspace(*|)"},
        {"search_workspace", R"({"include_pattern":"*.zb","query":"x"})", false, false, "a.zb:1: hit",
         "SearchWorkspace(*.zb|x)"},
        {"open_file", R"({"path":"a.zb"})", false, false, "OpenFile result", "OpenFile(a.zb)"},
        {"read_help", "{}", false, false, "ReadHelp result", "ReadHelp()"},
        {"read_help", R"({"topic":"statements"})", false, false, "ReadHelp result", "ReadHelp(statements)"},
        {"check_syntax", "{}", false, false, "IdeAction result", "IdeAction(check_syntax|)"},
        {"run_program", "{}", false, false, "IdeAction result", "IdeAction(run_program|)"},
        {"debug_program", "{}", false, false, "IdeAction result", "IdeAction(debug_program|)"},
        {"stop_program", "{}", false, false, "IdeAction result", "IdeAction(stop_program|)"},
        {"set_main_file", "{}", false, false, "IdeAction result", "IdeAction(set_main_file|)"},
        {"set_main_file", R"({"path":"m.zb"})", false, false, "IdeAction result", "IdeAction(set_main_file|m.zb)"},
        {"replace_in_file", R"({"path":"a.zb","old_text":"x","new_text":null})", true, false, "ReplaceInFile result",
         "ReplaceInFile(a.zb|x|)"},
        {"create_file", R"({"path":"n.zb","content":"Dim x As Integer"})", true, false, "CreateFile result",
         "CreateFile(n.zb|Dim x As Integer)"},
        {"run_command", R"({"command":"ls"})", false, true, "RunCommand result", "RunCommand(ls)"},
        {"Read_File", R"({"path":"a.zb"})", true, true, "Unknown tool: Read_File", ""},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.arguments);
        // A fresh fake per case, so calls holds only this case's operation.
        auto operations = std::make_shared<FakeOperations>();
        IdeAssistantSession session(nullptr, operations);
        EXPECT_EQ(session.ExecuteToolCall(Call(c.name, c.arguments), c.edits, c.commands).toStdString(), c.result);
        EXPECT_EQ(operations->calls.join(QLatin1Char(';')).toStdString(), c.call);
    }
}

// With a permission off, the disabled text comes back even when the arguments are missing or
// wrongly typed, and no operation runs.
TEST(AssistantToolRunTests, PermissionsAreCheckedBeforeTheArgumentsAreRead) {
    const RunCase cases[] = {
        {"replace_in_file", "{}", false, true, "Edit permission is disabled. Enable 'Edits' in the assistant options.",
         ""},
        {"create_file", R"({"path":3})", false, true,
         "Edit permission is disabled. Enable 'Edits' in the assistant options.", ""},
        {"run_command", "{}", true, false, "Command permission is disabled. Enable 'Cmd' in the assistant options.",
         ""},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto operations = std::make_shared<FakeOperations>();
        IdeAssistantSession session(nullptr, operations);
        EXPECT_EQ(session.ExecuteToolCall(Call(c.name, c.arguments), c.edits, c.commands).toStdString(), c.result);
        EXPECT_TRUE(operations->calls.isEmpty());
    }
}

// The argument text is parsed first. Empty text, a trailing comma, a trailing comment or invalid
// UTF-8 all give the "Invalid tool arguments" prefix, even for an unknown tool or for run_command
// without permission. Presence, type and object-shape checks then give specific messages.
TEST(AssistantToolRunTests, MalformedArgumentsBecomeToolErrorsWithoutCallingTheIde) {
    const struct {
        const char* name;
        const char* arguments;
        bool edits;
        const char* message;
    } cases[] = {
        {"check_syntax", "", false, nullptr},
        {"run_command", "not json", false, nullptr},  // parsed before the permission check
        {"read_file", R"({"path":"a.zb",})", false, nullptr},
        {"read_file", R"({"path":"a.zb"} // note)", false, nullptr},
        {"unknown_tool", "{", false, nullptr},
        {"read_file", "{}", false, "Tool error: Missing required argument 'path'."},
        {"read_file", R"({"path":["a"]})", false, "Tool error: Argument 'path' must be a string."},
        {"read_help", R"({"topic":1})", false, "Tool error: Argument 'topic' must be a string."},
        {"open_file", R"("a.zb")", false, "Tool error: Tool arguments must be a JSON object."},
        {"replace_in_file", R"({"path":"a","old_text":"x"})", true,
         "Tool error: Missing required argument 'new_text'."},
        {"read_file", "\xff\xfe", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.arguments);
        auto operations = std::make_shared<FakeOperations>();
        IdeAssistantSession session(nullptr, operations);
        // Commands stay off throughout; edits is set per case.
        const QString result = session.ExecuteToolCall(Call(c.name, c.arguments), c.edits, false);
        // A null message means only the prefix is checked, because the parser's own wording is not
        // pinned.
        if (c.message) {
            EXPECT_EQ(result.toStdString(), c.message);
        } else {
            EXPECT_TRUE(result.startsWith(QStringLiteral("Tool error: Invalid tool arguments: ")))
                << result.toStdString();
        }
        EXPECT_TRUE(operations->calls.isEmpty());
    }
}

// Exceptions from operations become result text. FileNotFoundException gives a "Could not find
// file" message with the path, a std::exception gives its what() text, and any other thrown value
// gives a generic message. The fail hook is replaced before each call.
TEST(AssistantToolRunTests, ErrorsOfTheOperationsBecomeToolResults) {
    auto operations = std::make_shared<FakeOperations>();
    IdeAssistantSession session(nullptr, operations);
    operations->fail = [] { throw FileNotFoundException(QStringLiteral("/w/gone.zb")); };
    EXPECT_EQ(session.ExecuteToolCall(Call("read_file", R"({"path":"gone.zb"})"), false, false),
              QStringLiteral("Tool error: Could not find file '/w/gone.zb'."));
    operations->fail = [] { throw std::runtime_error("disk on fire"); };
    EXPECT_EQ(session.ExecuteToolCall(Call("check_syntax", "{}"), false, false),
              QStringLiteral("Tool error: disk on fire"));
    operations->fail = [] { throw 42; };
    EXPECT_EQ(session.ExecuteToolCall(Call("stop_program", "{}"), false, false),
              QStringLiteral("Tool error: Unknown error."));
}

// The limit is 3000 QString units. Past it, the first 3000 are kept and a note gives the number
// dropped: 3001 units leave "1 more".
TEST(AssistantToolRunTests, LongResultsAreCutAtThreeThousandUtf16Units) {
    EXPECT_EQ(IdeAssistantSession::TruncateToolResult(QString(3000, QLatin1Char('a'))),
              QString(3000, QLatin1Char('a')));
    EXPECT_EQ(IdeAssistantSession::TruncateToolResult(QString(3001, QLatin1Char('a'))),
              QString(3000, QLatin1Char('a')) + QStringLiteral("\n... (truncated, 1 more chars)"));
    // A character outside the basic plane counts twice.
    QString wide;
    // Each emoji takes two UTF-16 units, so 2000 of them make 4000 units. The cut keeps 3000 units
    // (1500 emoji) and reports the 1000 dropped, counted in units despite the word "chars".
    for (int i = 0; i < 2000; ++i) wide += QString::fromUtf8("\U0001F600");
    const QString cut = IdeAssistantSession::TruncateToolResult(wide);
    EXPECT_EQ(cut.left(3000), wide.left(3000));
    EXPECT_EQ(cut.mid(3000), QStringLiteral("\n... (truncated, 1000 more chars)"));
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
