#pragma once
// Which model provider serves the assistant panel: an OpenAI-compatible endpoint named in
// the environment (with a key and a model), else the signed-in GitHub account's Copilot
// agent, else none. Also the model menu's rules: "auto", vendor groups, and the sign-in
// progress text split into instructions and the device code.

#include "GitHubSignInService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ZavikBasic::Ide::Assistant {

// ASSISTANT_API_ENDPOINT, ASSISTANT_API_KEY and ASSISTANT_API_MODEL, each trimmed; a blank
// value counts as unset.
struct AssistantEnvironment {
    std::optional<QString> Endpoint;
    std::optional<QString> ApiKey;
    std::optional<QString> Model;

    static AssistantEnvironment FromProcess();
};

// "auto" in any case names the provider's default model.
bool IsAutoModel(const QString& model);

// The model selected at start-up: the environment's when an endpoint is set, else "auto".
QString InitialAssistantModel(const AssistantEnvironment& environment);
// The model asked of the endpoint: the environment's, else the selection unless "auto".
std::optional<QString> ConfiguredCustomAssistantModel(const AssistantEnvironment& environment,
                                                      const QString& selectedModel);
// The model asked of the Copilot agent: the selection when the last fetched list holds it.
std::optional<QString> SelectedCopilotModel(const QString& selectedModel,
                                            const std::optional<QStringList>& availableModels);

enum class AssistantProviderKind { None, OpenAiCompatible, Copilot };

struct AssistantProviderChoice {
    AssistantProviderKind Kind = AssistantProviderKind::None;
    QString Endpoint;                     // OpenAiCompatible
    QString ApiKey;                       // OpenAiCompatible
    QString Model;                        // OpenAiCompatible
    std::optional<QString> CopilotModel;  // Copilot; absent for its default
};

// The endpoint wins over a signed-in account when endpoint, key and model are all set.
AssistantProviderChoice ChooseAssistantProvider(const AssistantEnvironment& environment, bool isSignedIn,
                                                const QString& selectedModel,
                                                const std::optional<QStringList>& availableModels);

struct AssistantModelGroup {
    QString Name;
    QStringList Models;  // ordered by name, ignoring case
    bool operator==(const AssistantModelGroup&) const = default;
};

// The vendor of a model name: claude-sonnet-4 is Anthropic, llama3 is Llama3.
QString AssistantModelGroupName(const QString& model);
// The fetched models without "auto" and duplicates, grouped and ordered for the menu.
QList<AssistantModelGroup> GroupAssistantModels(const std::optional<QStringList>& models);

struct SignInProgressText {
    QString Info;
    QString Code;
    bool operator==(const SignInProgressText&) const = default;
};
// The "Code: " line of the sign-in instructions goes to the code label, the rest to the info.
SignInProgressText SplitSignInProgress(const QString& text);

}  // namespace ZavikBasic::Ide::Assistant
