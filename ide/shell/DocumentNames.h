#pragma once
// Naming rules of documents: which names are code, untitled names, and what the Save As
// dialog suggests for a document.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ZavikBasic::Ide {

struct DocumentFileType {
    QString Name;
    QStringList Patterns;
    friend bool operator==(const DocumentFileType&, const DocumentFileType&) = default;
};

extern const DocumentFileType SourceFileType;  // "ZavikBasic Source", *.zb
extern const DocumentFileType TextFileType;    // "Text Files", *.txt

// The extension of the last path component with its dot ("" when there is none or the
// name ends in a dot).
QString GetFileExtension(const QString& path);
// The last path component.
QString GetFileName(const QString& path);

// A path (or a display name) is code when it ends in ".zb" in any case or has no
// extension at all.
bool IsCodeDocumentPath(const QString& pathOrName);

// "untitled" + number + ".zb".
QString UntitledDocumentName(qint32 number);
// The first untitled name, counting from 1, that isAvailable accepts; raises
// InvalidOperationException when every number up to 2147483646 is taken.
QString GetNextUntitledDocumentName(const std::function<bool(const QString&)>& isAvailable);

struct SaveFileDialogRequest {
    QString Title;
    QString SuggestedFileName;
    QString DefaultExtension;  // without its leading dots
    std::vector<DocumentFileType> FileTypes;
    friend bool operator==(const SaveFileDialogRequest&, const SaveFileDialogRequest&) = default;
};

struct OpenFileDialogRequest {
    QString Title;
    bool AllowMultiple = false;
    std::vector<DocumentFileType> FileTypes;
};

// What Save As shows for a document of this display name.
SaveFileDialogRequest ComputeSaveAsRequest(const QString& displayName, bool isCodeDocument);
OpenFileDialogRequest ComputeOpenRequest();

}  // namespace ZavikBasic::Ide
