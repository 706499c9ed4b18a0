/*
 * Derives a document's extension from the text after its last slash. Names ending in .zb, or with
 * no extension, count as code. Untitled names are found by trying numbers in counting order, and
 * each file dialog is given a title, a default extension and an ordered list of file types.
 */
#include "DocumentNames.h"

#include "common/Errors.h"

#include <limits>

namespace ZavikBasic::Ide {

const DocumentFileType SourceFileType{QStringLiteral("ZavikBasic Source"), {QStringLiteral("*.zb")}};
const DocumentFileType TextFileType{QStringLiteral("Text Files"), {QStringLiteral("*.txt")}};

// With no slash, lastIndexOf gives -1, so the whole string is the name. A backslash is not treated
// as a separator.
QString GetFileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString GetFileExtension(const QString& path) {
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "notes." gives "", while ".hidden" gives ".hidden" because its dot sits at index 0.
    if (dot < 0 || dot == name.size() - 1) return QString();
    return name.mid(dot);
}

bool IsCodeDocumentPath(const QString& pathOrName) {
    const QString extension = GetFileExtension(pathOrName);
    return extension.trimmed().isEmpty() || extension.compare(QStringLiteral(".zb"), Qt::CaseInsensitive) == 0;
}

QString UntitledDocumentName(qint32 number) {
    return QStringLiteral("untitled") + QString::number(number) + QStringLiteral(".zb");
}

QString GetNextUntitledDocumentName(const std::function<bool(const QString&)>& isAvailable) {
    for (qint32 number = 1; number < std::numeric_limits<qint32>::max(); ++number) {
        const QString name = UntitledDocumentName(number);
        if (isAvailable(name)) return name;
    }
    throw InvalidOperationException(QStringLiteral("Unable to generate an available untitled document name."));
}

SaveFileDialogRequest ComputeSaveAsRequest(const QString& displayName, bool isCodeDocument) {
    QString extension = GetFileExtension(displayName);
    // A display name without an extension gets .zb for code and .txt otherwise.
    if (extension.trimmed().isEmpty()) extension = isCodeDocument ? QStringLiteral(".zb") : QStringLiteral(".txt");
    const bool isTextFile = extension.compare(QStringLiteral(".txt"), Qt::CaseInsensitive) == 0;
    qsizetype dots = 0;
    while (dots < extension.size() && extension[dots] == u'.') ++dots;
    SaveFileDialogRequest request;
    request.Title = isTextFile ? QStringLiteral("Save Text File") : QStringLiteral("Save ZavikBasic Source");
    request.SuggestedFileName = displayName;
    // "report.TXT" gives the extension ".TXT", the title "Save Text File" and the default
    // extension "TXT".
    request.DefaultExtension = extension.mid(dots);
    // The file type matching the extension is listed first, so the dialog preselects it.
    request.FileTypes =
        isTextFile ? std::vector{TextFileType, SourceFileType} : std::vector{SourceFileType, TextFileType};
    return request;
}

OpenFileDialogRequest ComputeOpenRequest() {
    return {QStringLiteral("Open Source or Text File"), true, {SourceFileType, TextFileType}};
}

}  // namespace ZavikBasic::Ide
