/*
 * Builds the list of tools offered to the model, each with a name, a description and a JSON Schema
 * string for its arguments. Tool wraps Schema, which turns an ordered list of Argument entries
 * into an object schema whose properties are all strings. A required array is added only when some
 * argument needs it. BuildAssistantToolDefinitions starts from a fixed base and appends the edit
 * tools and the command tool only when their flags are set, so the flags can only add to that
 * base.
 */
#include "AssistantToolDefinitions.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <utility>

namespace ZavikBasic::Ide::Assistant {

namespace {

// One tool argument, always typed as a string; required puts its name in the schema's required
// array.
struct Argument {
    const char* name;
    const char* description;
    bool required;
};

// Member order is part of what the model receives, so the schema is built in order.
QString Schema(std::initializer_list<Argument> arguments) {
    // ordered_json keeps insertion order, so properties appear in the order the tool lists them;
    // no arguments gives an empty properties object rather than null.
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    nlohmann::ordered_json required = nlohmann::ordered_json::array();
    for (const Argument& argument : arguments) {
        properties[argument.name] = {{"type", "string"}, {"description", argument.description}};
        if (argument.required) required.push_back(argument.name);
    }
    nlohmann::ordered_json schema = {{"type", "object"}, {"properties", std::move(properties)}};
    // Left out when nothing is required, so read_help's schema has no required key and a tool
    // without arguments dumps as {"type":"object","properties":{}}.
    if (!required.empty()) schema["required"] = std::move(required);
    return QString::fromStdString(schema.dump());
}

AssistantToolDefinition Tool(const char* name, const char* description, std::initializer_list<Argument> arguments) {
    // Names and descriptions are taken as UTF-8; the schema string comes from the JSON dump.
    return {QString::fromUtf8(name), QString::fromUtf8(description), Schema(arguments)};
}

// Shared by the tools that accept either a workspace-relative or an absolute path.
constexpr const char* PathDescription = "File path relative to workspace root or absolute";

}  // namespace

// The base holds nine tools in this order. allowEdits adds replace_in_file and create_file after
// them, and allowCommands adds run_command last, so both flags set gives twelve.
QList<AssistantToolDefinition> BuildAssistantToolDefinitions(bool allowEdits, bool allowCommands) {
    QList<AssistantToolDefinition> tools{
        Tool("read_file", "Read the full contents of a file by path.", {{"path", PathDescription, true}}),
        Tool("search_workspace", "Search for text across files in the workspace.",
             {{"include_pattern", "File glob pattern such as *.zb or *", true}, {"query", "Text to search for", true}}),
        Tool("open_file", "Open a file in the IDE editor as a tab so the user can see it.",
             {{"path", PathDescription, true}}),
        Tool("read_help",
             "Read ZavikBasic language documentation. Omit topic or pass 'list' to get available topics; pass a topic "
             "like 'language-reference/expressions' to read that page.",
             {{"topic",
               "Help topic to read, e.g. 'language-reference/expressions'. Omit or use 'list' to list all topics.",
               false}}),
        Tool("check_syntax", "Check the current program for syntax and semantic errors and report any diagnostics.",
             {}),
        Tool("run_program", "Build and run the current ZavikBasic program.", {}),
        Tool("debug_program", "Build and run the current ZavikBasic program in debug mode.", {}),
        Tool("stop_program", "Stop the currently running or debugging program.", {}),
        Tool("set_main_file", "Set a specific file as the main entry point used for building and running.",
             {{"path", "File path to set as the main file", true}}),
    };
    if (allowEdits) {
        tools.append(Tool("replace_in_file", "Replace an exact span of text in a file with new content.",
                          {{"path", "File path", true},
                           {"old_text", "Exact existing text to replace", true},
                           {"new_text", "Replacement text", true}}));
        tools.append(
            Tool("create_file", "Create a new file with the given content and open it in the editor.",
                 {{"path", PathDescription, true}, {"content", "Full content to write to the new file", true}}));
    }
    if (allowCommands) {
        tools.append(Tool("run_command", "Run a shell command in the workspace directory.",
                          {{"command", "Shell command to execute", true}}));
    }
    return tools;
}

}  // namespace ZavikBasic::Ide::Assistant
