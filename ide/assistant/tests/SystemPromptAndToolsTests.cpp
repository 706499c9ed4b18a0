/*
 * Pins the assistant's system prompt and its tool catalogue exactly. The prompt is checked as
 * UTF-8 bytes, by UTF-16 length, and for the absence of carriage returns. AllTools holds each
 * tool's name, description and JSON schema in the order BuildToolDefinitions must return them.
 * Expected picks rows by 1-based number, and the options test checks which rows each combination
 * of the edits and commands flags offers.
 */
#include "ide/assistant/AssistantSystemPrompt.h"
#include "ide/assistant/IdeAssistantSession.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide::Assistant {
namespace {

// Compared byte for byte, so any changed character, including the bare line-feed separators, fails
// the test.
TEST(AssistantSystemPromptTests, IsTheFixedTextByteForByte) {
    const QByteArray expected =
        "You are an assistant embedded in the ZavikBasic IDE. When agent tools are available, use them autonomously to "
        "complete the user's task.\n\nZavikBasic is its own language, not standard BASIC or Visual Basic. Important "
        "rules:\n- Use DebugPrint(\"text\") for debug output; Print and Console.WriteLine do not exist.\n- Variables "
        "must be declared, for example Dim x As Integer or Dim s As String.\n- Convert numbers with Str(number), and "
        "concatenate strings with +.\n- The main program lives at the top level; there is no Main() entry point.\n- "
        "Built-in system function and constant names are reserved.\n- Before writing ZavikBasic code, consult the "
        "bundled help, starting with system-functions.";
    EXPECT_EQ(AssistantSystemPrompt().toUtf8(), expected);
    // Counts the UTF-16 units of the QString, a check independent of the byte comparison above.
    EXPECT_EQ(AssistantSystemPrompt().size(), 680);
    // Line breaks must be bare \n, with no \r.
    EXPECT_FALSE(AssistantSystemPrompt().contains(QLatin1Char('\r')));
}

// One catalogue row as literals; Expected turns it into an AssistantToolDefinition.
struct ExpectedTool {
    const char* name;
    const char* description;
    const char* parameters;
};

// Row order is the order of the offered tools. Rows 1 to 9 are offered with every flag
// combination, rows 10 and 11 (replace_in_file, create_file) need edits, and row 12 (run_command)
// needs commands. Schemas are compared as text, so key order and spacing in the JSON count.
const ExpectedTool AllTools[] = {
    {"read_file", "Read the full contents of a file by path.",
     R"({"type":"object","properties":{"path":{"type":"string","description":"File path relative to workspace root or absolute"}},"required":["path"]})"},
    {"search_workspace", "Search for text across files in the workspace.",
     R"({"type":"object","properties":{"include_pattern":{"type":"string","description":"File glob pattern such as *.zb or *"},"query":{"type":"string","description":"Text to search for"}},"required":["include_pattern","query"]})"},
    {"open_file", "Open a file in the IDE editor as a tab so the user can see it.",
     R"({"type":"object","properties":{"path":{"type":"string","description":"File path relative to workspace root or absolute"}},"required":["path"]})"},
    {"read_help",
     "Read ZavikBasic language documentation. Omit topic or pass 'list' to get available topics; pass a topic like "
     "'language-reference/expressions' to read that page.",
     R"({"type":"object","properties":{"topic":{"type":"string","description":"Help topic to read, e.g. 'language-reference/expressions'. Omit or use 'list' to list all topics."}}})"},
    {"check_syntax", "Check the current program for syntax and semantic errors and report any diagnostics.",
     R"({"type":"object","properties":{}})"},
    {"run_program", "Build and run the current ZavikBasic program.", R"({"type":"object","properties":{}})"},
    {"debug_program", "Build and run the current ZavikBasic program in debug mode.",
     R"({"type":"object","properties":{}})"},
    {"stop_program", "Stop the currently running or debugging program.", R"({"type":"object","properties":{}})"},
    {"set_main_file", "Set a specific file as the main entry point used for building and running.",
     R"({"type":"object","properties":{"path":{"type":"string","description":"File path to set as the main file"}},"required":["path"]})"},
    {"replace_in_file", "Replace an exact span of text in a file with new content.",
     R"({"type":"object","properties":{"path":{"type":"string","description":"File path"},"old_text":{"type":"string","description":"Exact existing text to replace"},"new_text":{"type":"string","description":"Replacement text"}},"required":["path","old_text","new_text"]})"},
    {"create_file", "Create a new file with the given content and open it in the editor.",
     R"({"type":"object","properties":{"path":{"type":"string","description":"File path relative to workspace root or absolute"},"content":{"type":"string","description":"Full content to write to the new file"}},"required":["path","content"]})"},
    {"run_command", "Run a shell command in the workspace directory.",
     R"({"type":"object","properties":{"command":{"type":"string","description":"Shell command to execute"}},"required":["command"]})"},
};

// Rows are 1-based to match the numbers in the cases; 0 or anything above 12 would index outside
// AllTools.
QList<AssistantToolDefinition> Expected(std::initializer_list<int> rows) {
    QList<AssistantToolDefinition> tools;
    for (int row : rows) {
        const ExpectedTool& tool = AllTools[row - 1];
        tools.append(
            {QString::fromUtf8(tool.name), QString::fromUtf8(tool.description), QString::fromUtf8(tool.parameters)});
    }
    return tools;
}

// Covers all four flag combinations; in each, the tools must match the chosen rows in count,
// order, description and schema.
TEST(AssistantToolDefinitionTests, FourOptionCombinationsOfferTheirToolsInOrder) {
    const struct {
        bool edits;
        bool commands;
        QList<AssistantToolDefinition> expected;
    } cases[] = {
        {false, false, Expected({1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {true, false, Expected({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {false, true, Expected({1, 2, 3, 4, 5, 6, 7, 8, 9, 12})},
        {true, true, Expected({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
    };
    for (const auto& c : cases) {
        // Labels any failure with the flag pair under test.
        SCOPED_TRACE(testing::Message() << "edits=" << c.edits << " commands=" << c.commands);
        const QList<AssistantToolDefinition> tools = IdeAssistantSession::BuildToolDefinitions(c.edits, c.commands);
        // ASSERT ends the case on a size mismatch, so the indexing below stays inside both lists.
        ASSERT_EQ(tools.size(), c.expected.size());
        for (qsizetype i = 0; i < tools.size(); ++i) {
            EXPECT_EQ(tools[i].Name, c.expected[i].Name);
            EXPECT_EQ(tools[i].Description, c.expected[i].Description) << tools[i].Name.toStdString();
            // Compared as std::string so that a mismatch prints both JSON texts in full.
            EXPECT_EQ(tools[i].ParametersJson.toStdString(), c.expected[i].ParametersJson.toStdString());
        }
    }
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
