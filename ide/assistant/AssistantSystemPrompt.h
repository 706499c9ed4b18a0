#pragma once
// The fixed system instructions that every provider sends in front of the conversation.

#include <QString>

namespace ZavikBasic::Ide::Assistant {

const QString& AssistantSystemPrompt();

}  // namespace ZavikBasic::Ide::Assistant
