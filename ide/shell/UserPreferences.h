#pragma once
// Every user setting of the IDE, as one immutable value. A change copies the record in
// force, sets the changed fields on the copy and installs the copy (App::UpdatePreferences).
// The field order is that of the preferences file and of equality.

#include "CatppuccinThemeFlavor.h"

#include <QString>
#include <optional>
#include <ostream>

namespace ZavikBasic::Ide {

struct UserPreferences {
    std::optional<QString> ToolchainPath;
    bool SaveOnRun = true;
    bool TrimTrailingSpacesOnSave = true;
    std::optional<CatppuccinThemeFlavor> ThemeFlavor;
    std::optional<QString> EditorFontFamily;
    std::optional<double> EditorFontSize;
    bool ShowLineNumbers = true;
    bool ShowScopeGuides = true;
    bool ShowRoutineSeparators = true;
    bool AutoIndent = true;
    bool AutoCloseControlBlocks = true;
    bool UseTabs = false;
    qint32 IndentSize = 4;
    bool AssistantAgentMode = true;
    bool AssistantAllowEdits = true;
    bool AssistantAllowCommands = true;
    std::optional<QString> AssistantCachedToken;  // secret: never in a file, log or text form
    std::optional<QString> AssistantCachedLogin;

    // Strings compare ordinally with case; a font size of NaN equals NaN.
    friend bool operator==(const UserPreferences& a, const UserPreferences& b);

    // A readable form for logs and test failures; the token shows only as "(set)".
    QString ToString() const;
};

std::ostream& operator<<(std::ostream& out, const UserPreferences& preferences);

}  // namespace ZavikBasic::Ide
