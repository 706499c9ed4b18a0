#pragma once
// The window title and the status bar's document name: which tab names the window.

#include <QString>
#include <optional>

namespace ZavikBasic::Ide {

struct DocumentStateSources {
    std::optional<QString> SelectedDocumentName;  // display name, "*" added when dirty
    std::optional<QString> SelectedHelpTitle;
    std::optional<QString> FirstHelpTitle;
    std::optional<QString> FirstDocumentName;
};

struct DocumentStateTexts {
    QString WindowTitle;
    QString DocumentState;
    friend bool operator==(const DocumentStateTexts&, const DocumentStateTexts&) = default;
};

// The selected document, else the selected help page, else the first help page, else the
// first document; with none of them "ZavikBasic IDE" and no document name.
DocumentStateTexts ComputeDocumentState(const DocumentStateSources& sources);

// The display name followed by "*" when the document is dirty.
QString DisplayDocumentName(const QString& displayName, bool isDirty);

}  // namespace ZavikBasic::Ide
