/*
 * Gives UserPreferences its equality and its text form for logs and test output. Equality compares
 * every field, including the token, with NaN font sizes counted equal. The text form lists the
 * fields in declaration order and shows the token only as "(set)" or "null".
 */
#include "UserPreferences.h"

#include <cmath>

namespace ZavikBasic::Ide {

namespace {

// Both absent counts as equal and one absent as unequal; after that, NaN equals NaN, which plain
// == on doubles would not allow.
bool SameSize(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (std::isnan(*a) && std::isnan(*b)) return true;
    return *a == *b;
}

// Wraps the value in double quotes as it is; an absent value prints the bare word null.
QString Text(const std::optional<QString>& value) {
    if (!value) return QStringLiteral("null");
    return QLatin1Char('"') + *value + QLatin1Char('"');
}

QString Flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// Strings compare with QString ==, which is ordinal and case-sensitive, so "Mono" and "mono"
// differ.
bool operator==(const UserPreferences& a, const UserPreferences& b) {
    return a.ToolchainPath == b.ToolchainPath && a.SaveOnRun == b.SaveOnRun &&
           a.TrimTrailingSpacesOnSave == b.TrimTrailingSpacesOnSave && a.ThemeFlavor == b.ThemeFlavor &&
           a.EditorFontFamily == b.EditorFontFamily && SameSize(a.EditorFontSize, b.EditorFontSize) &&
           a.ShowLineNumbers == b.ShowLineNumbers && a.ShowScopeGuides == b.ShowScopeGuides &&
           a.ShowRoutineSeparators == b.ShowRoutineSeparators && a.AutoIndent == b.AutoIndent &&
           a.AutoCloseControlBlocks == b.AutoCloseControlBlocks && a.UseTabs == b.UseTabs &&
           a.IndentSize == b.IndentSize && a.AssistantAgentMode == b.AssistantAgentMode &&
           a.AssistantAllowEdits == b.AssistantAllowEdits && a.AssistantAllowCommands == b.AssistantAllowCommands &&
           a.AssistantCachedToken == b.AssistantCachedToken && a.AssistantCachedLogin == b.AssistantCachedLogin;
}

// Gives, for example, "UserPreferences { ToolchainPath = null, SaveOnRun = true, ... }".
QString UserPreferences::ToString() const {
    QString text = QStringLiteral("UserPreferences { ToolchainPath = ") + Text(ToolchainPath);
    text += QStringLiteral(", SaveOnRun = ") + Flag(SaveOnRun);
    text += QStringLiteral(", TrimTrailingSpacesOnSave = ") + Flag(TrimTrailingSpacesOnSave);
    text += QStringLiteral(", ThemeFlavor = ") + (ThemeFlavor ? ThemeFlavorName(*ThemeFlavor) : QStringLiteral("null"));
    text += QStringLiteral(", EditorFontFamily = ") + Text(EditorFontFamily);
    text += QStringLiteral(", EditorFontSize = ") +
            (EditorFontSize ? QString::number(*EditorFontSize) : QStringLiteral("null"));
    text += QStringLiteral(", ShowLineNumbers = ") + Flag(ShowLineNumbers);
    text += QStringLiteral(", ShowScopeGuides = ") + Flag(ShowScopeGuides);
    text += QStringLiteral(", ShowRoutineSeparators = ") + Flag(ShowRoutineSeparators);
    text += QStringLiteral(", AutoIndent = ") + Flag(AutoIndent);
    text += QStringLiteral(", AutoCloseControlBlocks = ") + Flag(AutoCloseControlBlocks);
    text += QStringLiteral(", UseTabs = ") + Flag(UseTabs);
    text += QStringLiteral(", IndentSize = ") + QString::number(IndentSize);
    text += QStringLiteral(", AssistantAgentMode = ") + Flag(AssistantAgentMode);
    text += QStringLiteral(", AssistantAllowEdits = ") + Flag(AssistantAllowEdits);
    text += QStringLiteral(", AssistantAllowCommands = ") + Flag(AssistantAllowCommands);
    text += QStringLiteral(", AssistantCachedToken = ") +
            (AssistantCachedToken ? QStringLiteral("(set)") : QStringLiteral("null"));
    text += QStringLiteral(", AssistantCachedLogin = ") + Text(AssistantCachedLogin) + QStringLiteral(" }");
    return text;
}

std::ostream& operator<<(std::ostream& out, const UserPreferences& preferences) {
    // toStdString converts to UTF-8 before streaming.
    return out << preferences.ToString().toStdString();
}

}  // namespace ZavikBasic::Ide
