// Which provider serves the panel, the model menu's groups, and the sign-in progress text.
#include "ide/assistant/AssistantProviderChoice.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Ide::Assistant {
namespace {

// Builds a QStringList from UTF-8 literals so that expected lists can be written inline; an empty
// initializer gives an empty list.
QStringList L(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromUtf8(item);
    return list;
}

// The tests only compare this string with the Endpoint of the chosen provider.
const QString Url = QStringLiteral("http://127.0.0.1:1/v1/chat/completions");

// Expected precedence: with endpoint, key and model all set, the endpoint wins whatever the
// sign-in state and the menu choice. With the model unset, a menu choice other than auto selects
// the endpoint with that model. An auto choice, matched without regard to case as "AUTO" shows,
// falls back to the signed-in account, or to None when signed out.
TEST(AssistantProviderChoiceMatrix, EndpointAccountOrNeither) {
    const AssistantEnvironment full{Url, QStringLiteral("key"), QStringLiteral("m1")};
    const AssistantEnvironment noModel{Url, QStringLiteral("key"), std::nullopt};
    // Default-constructed, so every variable is unset.
    const AssistantEnvironment none;
    struct Case {
        const char* name;
        AssistantEnvironment environment;
        bool signedIn;
        QString selected;
        AssistantProviderKind kind;
        const char* model;
    };
    for (const Case& c : {
             Case{"all three set, signed out", full, false, QStringLiteral("m1"),
                  AssistantProviderKind::OpenAiCompatible, "m1"},
             Case{"all three set wins over the account", full, true, QStringLiteral("m1"),
                  AssistantProviderKind::OpenAiCompatible, "m1"},
             Case{"the variable's model wins over the menu", full, true, QStringLiteral("other"),
                  AssistantProviderKind::OpenAiCompatible, "m1"},
             Case{"no model and auto: the account", noModel, true, QStringLiteral("auto"),
                  AssistantProviderKind::Copilot, ""},
             Case{"no model and AUTO signed out: none", noModel, false, QStringLiteral("AUTO"),
                  AssistantProviderKind::None, ""},
             Case{"no model but a chosen one: the endpoint", noModel, true, QStringLiteral("picked"),
                  AssistantProviderKind::OpenAiCompatible, "picked"},
             Case{"nothing set, signed in", none, true, QStringLiteral("auto"), AssistantProviderKind::Copilot, ""},
             Case{"nothing set, signed out", none, false, QStringLiteral("auto"), AssistantProviderKind::None, ""},
         }) {
        // The last argument is the fetched model list; nullopt means no list has been fetched.
        const AssistantProviderChoice choice =
            ChooseAssistantProvider(c.environment, c.signedIn, c.selected, std::nullopt);
        EXPECT_EQ(choice.Kind, c.kind) << c.name;
        EXPECT_EQ(choice.Model, QString::fromUtf8(c.model)) << c.name;
        // Endpoint and key are checked only for the endpoint kind; nothing is asserted about them
        // for the other kinds.
        if (c.kind == AssistantProviderKind::OpenAiCompatible) {
            EXPECT_EQ(choice.Endpoint, Url);
            EXPECT_EQ(choice.ApiKey, QStringLiteral("key"));
        }
    }
}

// Reads the real process environment, so this test sets and later clears the variables itself. The
// other tests construct AssistantEnvironment directly. A whitespace-only endpoint becomes nullopt,
// and the key is trimmed.
TEST(AssistantProviderChoiceMatrix, BlankVariablesCountAsUnset) {
    qputenv("ASSISTANT_API_ENDPOINT", "  ");
    qputenv("ASSISTANT_API_KEY", " k ");
    // With no model variable, the initial menu choice falls back to "auto".
    qunsetenv("ASSISTANT_API_MODEL");
    const AssistantEnvironment environment = AssistantEnvironment::FromProcess();
    EXPECT_EQ(environment.Endpoint, std::nullopt);
    EXPECT_EQ(environment.ApiKey, QStringLiteral("k"));
    EXPECT_EQ(InitialAssistantModel(environment), QStringLiteral("auto"));
    // A set model becomes the initial choice even though the key is missing.
    EXPECT_EQ(InitialAssistantModel({Url, std::nullopt, QStringLiteral("m")}), QStringLiteral("m"));
    // Clears what this test set so that later FromProcess calls see no leftovers; the model
    // variable was already unset above.
    qunsetenv("ASSISTANT_API_ENDPOINT");
    qunsetenv("ASSISTANT_API_KEY");
}

// The menu choice is passed on only when the fetched list contains it. The match ignores case, but
// the menu's own spelling is returned, so "GPT-5" stays "GPT-5". No fetched list, or an auto
// choice even when it is listed, gives nullopt.
TEST(AssistantProviderChoiceMatrix, CopilotGetsOnlyAModelOfTheFetchedList) {
    const QStringList fetched{QStringLiteral("gpt-5"), QStringLiteral("claude-opus-4")};
    EXPECT_EQ(SelectedCopilotModel(QStringLiteral("GPT-5"), fetched), QStringLiteral("GPT-5"));
    EXPECT_EQ(SelectedCopilotModel(QStringLiteral("llama3"), fetched), std::nullopt);
    EXPECT_EQ(SelectedCopilotModel(QStringLiteral("gpt-5"), std::nullopt), std::nullopt);
    EXPECT_EQ(SelectedCopilotModel(QStringLiteral("Auto"), QStringList{QStringLiteral("Auto")}), std::nullopt);
    // With an empty environment and the user signed in, the validated choice arrives in
    // CopilotModel.
    EXPECT_EQ(ChooseAssistantProvider({}, true, QStringLiteral("gpt-5"), fetched).CopilotModel,
              QStringLiteral("gpt-5"));
}

// Group names come from the start of the id without regard to case, as "GPT-4.1" shows. An unknown
// id gives its first dash-separated part with a capital letter: qwen3-coder gives Qwen3, llama3
// gives Llama3. An id whose first part is empty, "-x", keeps the whole id.
TEST(AssistantModelMenu, GroupsByVendor) {
    struct Case {
        const char* model;
        const char* group;
    };
    for (const Case& c :
         {Case{"claude-opus-4", "Anthropic"}, Case{"gpt-5", "OpenAI"}, Case{"o4-mini", "OpenAI"},
          Case{"grok-code-fast-1", "xAI"}, Case{"gemini-2.5-pro", "Google"}, Case{"kimi-k2", "Moonshot AI"},
          Case{"mai-ds-r1", "Microsoft"}, Case{"qwen3-coder", "Qwen3"}, Case{"llama3", "Llama3"},
          Case{"meta/llama-3", "Meta"}, Case{"-x", "-x"}, Case{"GPT-4.1", "OpenAI"}})
        EXPECT_EQ(AssistantModelGroupName(QString::fromUtf8(c.model)), QString::fromUtf8(c.group)) << c.model;
}

// The input mixes auto entries in two casings and "GPT-5" next to "gpt-5". The expected groups
// come out sorted by name, with no auto entry and the duplicate collapsed into gpt-5.
TEST(AssistantModelMenu, GroupsAreOrderedAndFreeOfAutoAndDuplicates) {
    const QStringList models = L({"qwen3-coder", "gpt-5", "Auto", "claude-opus-4", "o4-mini", "grok-code-fast-1",
                                  "GPT-5", "gemini-2.5-pro", "kimi-k2", "mai-ds-r1", "auto", "claude-haiku"});
    const QList<AssistantModelGroup> groups = GroupAssistantModels(models);
    QStringList names;
    for (const AssistantModelGroup& g : groups) names << g.Name;
    EXPECT_EQ(names, L({"Anthropic", "Google", "Microsoft", "Moonshot AI", "OpenAI", "Qwen3", "xAI"}));
    // Models inside a group are sorted: claude-haiku comes first although it is listed last.
    EXPECT_EQ(groups[0].Models, L({"claude-haiku", "claude-opus-4"}));
    EXPECT_EQ(groups[4].Models, L({"gpt-5", "o4-mini"}));
    // No fetched list gives no groups.
    EXPECT_TRUE(GroupAssistantModels(std::nullopt).isEmpty());
}

// The line that starts with "Code:" after trimming is taken out of the instructions, and its
// trimmed value becomes the code; the remaining lines keep their order. Without such a line, the
// text is unchanged and the code is empty.
TEST(AssistantSignInProgress, SplitsTheCodeLineFromTheInstructions) {
    EXPECT_EQ(SplitSignInProgress(QStringLiteral("Open the page\nin your browser\n  Code:  ABCD-1234 \nthen return")),
              (SignInProgressText{QStringLiteral("Open the page\nin your browser\nthen return"),
                                  QStringLiteral("ABCD-1234")}));
    EXPECT_EQ(SplitSignInProgress(QStringLiteral("Waiting\nstill")),
              (SignInProgressText{QStringLiteral("Waiting\nstill"), QString()}));
}

}  // namespace
}  // namespace ZavikBasic::Ide::Assistant
