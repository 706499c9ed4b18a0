#pragma once
// The tools offered to the model in agent mode.

#include "AssistantMessages.h"

namespace ZavikBasic::Ide::Assistant {

// The always-offered tools, then the edit tools with allowEdits, then run_command with
// allowCommands.
QList<AssistantToolDefinition> BuildAssistantToolDefinitions(bool allowEdits, bool allowCommands);

}  // namespace ZavikBasic::Ide::Assistant
