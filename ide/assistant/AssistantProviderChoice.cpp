/*
 * Reads the three assistant variables from the process environment and combines them with the
 * sign-in state and the selected model into a provider choice; it also shapes the model menu and
 * the sign-in text. ReadVariable feeds FromProcess. ConfiguredCustomAssistantModel and
 * SelectedCopilotModel settle the model that ChooseAssistantProvider stores, and IsAutoModel is
 * the shared test for the default model. GroupAssistantModels names each distinct model through
 * AssistantModelGroupName, then orders the groups and their members ignoring case. Nothing here
 * keeps state between calls.
 */
#include "AssistantProviderChoice.h"

#include <QMap>

#include <algorithm>

namespace ZavikBasic::Ide::Assistant {

namespace {

// Trimming comes before the emptiness test, so a value made only of spaces counts as unset, just
// like a missing variable.
std::optional<QString> ReadVariable(const char* name) {
    const QString value = qEnvironmentVariable(name).trimmed();
    if (value.isEmpty()) return std::nullopt;
    return value;
}

// Only leading whitespace goes, so an indented "Code: " line still matches in SplitSignInProgress.
QString TrimStart(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) ++start;
    return text.mid(start);
}

// Used as the comparator for std::stable_sort, so names equal ignoring case, such as "GPT" and
// "gpt", keep the order they arrived in.
bool LessIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

}  // namespace

// The initializer order must follow the struct's fields: endpoint, key, model.
AssistantEnvironment AssistantEnvironment::FromProcess() {
    return {ReadVariable("ASSISTANT_API_ENDPOINT"), ReadVariable("ASSISTANT_API_KEY"),
            ReadVariable("ASSISTANT_API_MODEL")};
}

bool IsAutoModel(const QString& model) { return model.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0; }

// Both the endpoint and the model must be set; a model alone still starts on "auto". The key is
// not consulted here.
QString InitialAssistantModel(const AssistantEnvironment& environment) {
    if (environment.Endpoint && environment.Model) return *environment.Model;
    return QStringLiteral("auto");
}

// The environment's model overrides any selection; otherwise "auto" in any case gives none, and
// any other selection passes through without a check against a list.
std::optional<QString> ConfiguredCustomAssistantModel(const AssistantEnvironment& environment,
                                                      const QString& selectedModel) {
    if (environment.Model) return environment.Model;
    if (IsAutoModel(selectedModel)) return std::nullopt;
    return selectedModel;
}

// An absent list means no models were fetched, so the default is used. Matching ignores case, but
// the selection's own spelling is returned: "GPT-4o" against ["gpt-4o"] gives "GPT-4o".
std::optional<QString> SelectedCopilotModel(const QString& selectedModel,
                                            const std::optional<QStringList>& availableModels) {
    if (IsAutoModel(selectedModel) || !availableModels) return std::nullopt;
    if (!availableModels->contains(selectedModel, Qt::CaseInsensitive)) return std::nullopt;
    return selectedModel;
}

// Example: endpoint and key set, no model in the environment, selection "auto": the model is
// absent, so the endpoint is skipped. A signed-in user then gets the Copilot kind with no model,
// and anyone else gets None with every field empty.
AssistantProviderChoice ChooseAssistantProvider(const AssistantEnvironment& environment, bool isSignedIn,
                                                const QString& selectedModel,
                                                const std::optional<QStringList>& availableModels) {
    AssistantProviderChoice choice;
    const std::optional<QString> model = ConfiguredCustomAssistantModel(environment, selectedModel);
    if (environment.Endpoint && environment.ApiKey && model) {
        choice.Kind = AssistantProviderKind::OpenAiCompatible;
        choice.Endpoint = *environment.Endpoint;
        choice.ApiKey = *environment.ApiKey;
        choice.Model = *model;
    } else if (isSignedIn) {
        choice.Kind = AssistantProviderKind::Copilot;
        choice.CopilotModel = SelectedCopilotModel(selectedModel, availableModels);
    }
    return choice;
}

// The head is the text before the first '-' or '/' found from index 1 on, lowered.
// "claude-sonnet-4" gives head "claude", found in the table. "llama3" has no separator, so the
// whole name becomes "Llama3".
QString AssistantModelGroupName(const QString& model) {
    // The search starts at index 1, so a leading '-' or '/' stays part of the head instead of
    // leaving it empty.
    const qsizetype cut = [&] {
        for (qsizetype i = 1; i < model.size(); ++i)
            if (model[i] == u'-' || model[i] == u'/') return i;
        return model.size();
    }();
    const QString head = model.left(cut).toLower();
    // Built once on first use; its keys are lower case, so the lowered head matches them.
    static const QMap<QString, QString> vendors{
        {QStringLiteral("o1"), QStringLiteral("OpenAI")},
        {QStringLiteral("o3"), QStringLiteral("OpenAI")},
        {QStringLiteral("o4"), QStringLiteral("OpenAI")},
        {QStringLiteral("gpt"), QStringLiteral("OpenAI")},
        {QStringLiteral("mai"), QStringLiteral("Microsoft")},
        {QStringLiteral("grok"), QStringLiteral("xAI")},
        {QStringLiteral("kimi"), QStringLiteral("Moonshot AI")},
        {QStringLiteral("claude"), QStringLiteral("Anthropic")},
        {QStringLiteral("gemini"), QStringLiteral("Google")},
    };
    if (const auto it = vendors.find(head); it != vendors.end()) return *it;
    // An empty model gives an empty name rather than a capitalised empty string.
    if (head.isEmpty()) return head;
    return head.left(1).toUpper() + head.mid(1);
}

QList<AssistantModelGroup> GroupAssistantModels(const std::optional<QStringList>& models) {
    QList<AssistantModelGroup> groups;
    QStringList seen;
    for (const QString& model : models.value_or(QStringList())) {
        // Duplicates are found ignoring case, so "GPT-4o" after "gpt-4o" is dropped and the first
        // spelling is the one kept.
        if (IsAutoModel(model) || seen.contains(model, Qt::CaseInsensitive)) continue;
        seen << model;
        const QString name = AssistantModelGroupName(model);
        // A linear search finds an existing group whose name matches ignoring case; a new name
        // opens a group holding this model.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const AssistantModelGroup& g) {
            return g.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (group == groups.end())
            groups.append({name, {model}});
        else
            group->Models << model;
    }
    // Stable sorting keeps first-seen order among group names that differ only in case.
    std::stable_sort(groups.begin(), groups.end(), [](const AssistantModelGroup& a, const AssistantModelGroup& b) {
        return LessIgnoringCase(a.Name, b.Name);
    });
    for (AssistantModelGroup& group : groups)
        std::stable_sort(group.Models.begin(), group.Models.end(), LessIgnoringCase);
    return groups;
}

// Example: "Open the page\n  Code: AB12\nThen wait" gives Info "Open the page\nThen wait" and Code
// "AB12". When no line starts with "Code: " after its leading spaces, the whole text is the info
// and the code is empty.
SignInProgressText SplitSignInProgress(const QString& text) {
    const QStringList lines = text.split(u'\n');
    const auto isCode = [](const QString& line) { return TrimStart(line).startsWith(QStringLiteral("Code: ")); };
    const auto code = std::find_if(lines.begin(), lines.end(), isCode);
    if (code == lines.end()) return {text, QString()};
    QStringList info;
    // Every code line is left out of the info, but only the first one supplies the code.
    for (const QString& line : lines)
        if (!isCode(line)) info << line;
    // After trimming, mid(6) skips the six characters of "Code: ", and the remainder is trimmed
    // again.
    return {info.join(u'\n'), code->trimmed().mid(6).trimmed()};
}

}  // namespace ZavikBasic::Ide::Assistant
