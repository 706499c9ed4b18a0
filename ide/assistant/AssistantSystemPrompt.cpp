/*
 * Holds the fixed instruction text in a function-local static that is built on the first call and
 * returned by reference, so every provider sends the same string. The text sets rules of the IDE's
 * own language and points the model to the bundled help.
 */
#include "AssistantSystemPrompt.h"

namespace ZavikBasic::Ide::Assistant {

// C++ initialises the static exactly once, even when provider threads make the first calls
// concurrently.
const QString& AssistantSystemPrompt() {
    static const QString text = QStringLiteral(
        "You are an assistant embedded in the ZavikBasic IDE. When agent tools are available, use them autonomously "
        "to complete the user's task.\n"
        "\n"
        "ZavikBasic is its own language, not standard BASIC or Visual Basic. Important rules:\n"
        "- Use DebugPrint(\"text\") for debug output; Print and Console.WriteLine do not exist.\n"
        "- Variables must be declared, for example Dim x As Integer or Dim s As String.\n"
        "- Convert numbers with Str(number), and concatenate strings with +.\n"
        "- The main program lives at the top level; there is no Main() entry point.\n"
        "- Built-in system function and constant names are reserved.\n"
        "- Before writing ZavikBasic code, consult the bundled help, starting with system-functions.");
    return text;
}

}  // namespace ZavikBasic::Ide::Assistant
