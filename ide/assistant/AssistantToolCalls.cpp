// Running the tool calls that a model asks for, and their one-line step texts.
#include "IdeAssistantSession.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ZavikBasic::Ide::Assistant {

namespace {

using Json = nlohmann::json;

// An argument error of a tool call; its message becomes part of the tool's result.
class ToolArgumentException : public Exception {
public:
    using Exception::Exception;
};

Json ParseArguments(const QString& argumentsJson) {
    try {
        // toStdString encodes as UTF-8, which is what the parser reads.
        return Json::parse(argumentsJson.toStdString());
    } catch (const Json::exception& error) {
        // Drop the library's "[json.exception.parse_error.101] " tag: the model needs the reason.
        std::string message = error.what();
        const std::size_t tagEnd = message.find("] ");
        // The tag is cut only when the message starts with the library's prefix; other messages
        // pass whole.
        if (message.starts_with("[json.exception.") && tagEnd != std::string::npos) message.erase(0, tagEnd + 2);
        throw ToolArgumentException(QStringLiteral("Invalid tool arguments: ") + QString::fromStdString(message));
    }
}

// A string argument; JSON null counts as the default. Absent when the argument is missing.
std::optional<QString> ReadArgument(const Json& arguments, const char* name, const QString& nullValue = QString()) {
    // A non-object, such as an array or a bare string, fails for every argument. Null gives
    // nullValue, so Required turns a null into an empty string instead of an error.
    if (!arguments.is_object()) throw ToolArgumentException(QStringLiteral("Tool arguments must be a JSON object."));
    auto it = arguments.find(name);
    if (it == arguments.end()) return std::nullopt;
    if (it->is_null()) return nullValue;
    // Numbers and booleans are rejected, not converted to text.
    if (!it->is_string()) {
        throw ToolArgumentException(QStringLiteral("Argument '%1' must be a string.").arg(QLatin1String(name)));
    }
    return QString::fromStdString(it->get<std::string>());
}

QString Required(const Json& arguments, const char* name) {
    std::optional<QString> value = ReadArgument(arguments, name);
    if (!value) throw ToolArgumentException(QStringLiteral("Missing required argument '%1'.").arg(QLatin1String(name)));
    return *value;
}

// A missing argument and a null argument both give defaultValue.
QString Optional(const Json& arguments, const char* name, const QString& defaultValue = QString()) {
    return ReadArgument(arguments, name, defaultValue).value_or(defaultValue);
}

// These four take no arguments, and their names go to IdeAction unchanged.
bool IsProgramAction(const QString& name) {
    return name == QLatin1String("check_syntax") || name == QLatin1String("run_program") ||
           name == QLatin1String("debug_program") || name == QLatin1String("stop_program");
}

// The project's own exceptions give their Message; any other uses what(), decoded as UTF-8.
QString ErrorMessage(const std::exception& error) {
    if (auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
    return QString::fromUtf8(error.what());
}

}  // namespace

// Example: read_file with {"path":"main.bas"} shows "read_file(main.bas)"; search_workspace shows
// "search_workspace(*.bas, \"Dim\")". read_help with no topic shows "read_help(list)", but with a
// null topic it shows "read_help()". Unknown names show bare.
QString IdeAssistantSession::FormatToolCallStep(const AssistantToolCall& call) {
    const QString& name = call.FunctionName;
    const auto withArgument = [&](const QString& shown) { return name + QLatin1Char('(') + shown + QLatin1Char(')'); };
    try {
        const Json arguments = ParseArguments(call.ArgumentsJson);
        if (name == QLatin1String("read_file") || name == QLatin1String("open_file") ||
            name == QLatin1String("create_file") || name == QLatin1String("replace_in_file")) {
            return withArgument(Required(arguments, "path"));
        }
        if (name == QLatin1String("run_command")) return withArgument(Required(arguments, "command"));
        if (name == QLatin1String("read_help")) {
            return withArgument(ReadArgument(arguments, "topic").value_or(QStringLiteral("list")));
        }
        // A missing or null path shows as "set_main_file()".
        if (name == QLatin1String("set_main_file")) return withArgument(Optional(arguments, "path"));
        if (name == QLatin1String("search_workspace")) {
            return withArgument(Required(arguments, "include_pattern") + QStringLiteral(", \"") +
                                Required(arguments, "query") + QLatin1Char('"'));
        }
        if (IsProgramAction(name)) return name + QStringLiteral("()");
        return name;
    } catch (const ToolArgumentException&) {
        return name;
    }
}

// Arguments are parsed before dispatch by name, so an unknown tool with malformed arguments
// reports a tool error, not "Unknown tool". Results, permission notices and errors all come back
// as text for the model, and the catch-all keeps any exception from escaping.
QString IdeAssistantSession::ExecuteToolCall(const AssistantToolCall& call, bool allowEdits, bool allowCommands) {
    const QString& name = call.FunctionName;
    try {
        const Json arguments = ParseArguments(call.ArgumentsJson);
        IdeAssistantOperations& ide = *m_operations;
        if (name == QLatin1String("read_file")) return ide.ReadFile(Required(arguments, "path"));
        if (name == QLatin1String("search_workspace")) {
            // Unlike the step text, both arguments are optional here: a call without them searches
            // "*" for an empty query.
            return ExecuteSearch(Optional(arguments, "include_pattern", QStringLiteral("*")),
                                 Optional(arguments, "query"));
        }
        if (name == QLatin1String("open_file")) return ide.OpenFile(Required(arguments, "path"));
        if (name == QLatin1String("read_help")) return ide.ReadHelp(Optional(arguments, "topic"));
        // Program actions ignore any arguments they are given.
        if (IsProgramAction(name)) return ide.IdeAction(name, QString());
        if (name == QLatin1String("set_main_file")) return ide.IdeAction(name, Optional(arguments, "path"));
        if (name == QLatin1String("replace_in_file") || name == QLatin1String("create_file")) {
            // The permission check comes before any required argument is read, so a disabled edit
            // returns the notice even when arguments are missing.
            if (!allowEdits)
                return QStringLiteral("Edit permission is disabled. Enable 'Edits' in the assistant options.");
            if (name == QLatin1String("create_file")) {
                return ide.CreateFile(Required(arguments, "path"), Required(arguments, "content"));
            }
            return ide.ReplaceInFile(Required(arguments, "path"), Required(arguments, "old_text"),
                                     Required(arguments, "new_text"));
        }
        if (name == QLatin1String("run_command")) {
            if (!allowCommands) {
                return QStringLiteral("Command permission is disabled. Enable 'Cmd' in the assistant options.");
            }
            return ide.RunCommand(Required(arguments, "command"));
        }
        return QStringLiteral("Unknown tool: ") + name;
    } catch (const std::exception& error) {
        // Argument errors and failures of the IDE operations alike become result text that the
        // model reads as the tool's output.
        return QStringLiteral("Tool error: ") + ErrorMessage(error);
    } catch (...) {
        return QStringLiteral("Tool error: Unknown error.");
    }
}

}  // namespace ZavikBasic::Ide::Assistant
