/*
 * Picks the window's name from the first present source in a fixed order and builds the window
 * title and status text from it. It also adds the dirty mark to display names.
 */
#include "DocumentStateRules.h"

namespace ZavikBasic::Ide {

DocumentStateTexts ComputeDocumentState(const DocumentStateSources& s) {
    const std::optional<QString>& name = s.SelectedDocumentName ? s.SelectedDocumentName
                                         : s.SelectedHelpTitle  ? s.SelectedHelpTitle
                                         : s.FirstHelpTitle     ? s.FirstHelpTitle
                                                                : s.FirstDocumentName;
    if (!name) return {QStringLiteral("ZavikBasic IDE"), QString()};
    return {QStringLiteral("ZavikBasic IDE - ") + *name, *name};
}

QString DisplayDocumentName(const QString& displayName, bool isDirty) {
    return isDirty ? displayName + QLatin1Char('*') : displayName;
}

}  // namespace ZavikBasic::Ide
