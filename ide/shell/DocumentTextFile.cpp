#include "DocumentTextFile.h"

#include "AtomicFile.h"
#include "FileStatus.h"

#include "common/Errors.h"
#include "common/SourceText.h"

#include <QFile>
#include <QFileInfo>

namespace ZavikBasic::Ide {

namespace {

DocumentFileText FromFileText(const QString& text) {
    DocumentFileText result;
    static_cast<TextWithLineEndings&>(result) = SplitLineEndings(text);
    return result;
}

}  // namespace

DocumentFileText DocumentTextFromBytes(const QByteArray& bytes) { return FromFileText(DecodeSourceBytes(bytes)); }

DocumentFileText ReadDocumentFile(const QString& path) {
    const std::optional<FileStatus> status = StatusOfFile(path);
    if (!status) throw FileNotFoundException(path);
    const QString name = QFileInfo(path).fileName();
    if (status->IsFolder) throw IOException(name + QStringLiteral(" is a folder."));
    // A device, pipe or socket could block or never end.
    if (!status->IsRegular) throw IOException(QStringLiteral("'") + path + QStringLiteral("' is not a regular file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(QStringLiteral("Could not read file '") + path + QStringLiteral("': ") + file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IOException(QStringLiteral("Could not read file '") + path + QStringLiteral("': ") + file.errorString());
    DocumentFileText text = DocumentTextFromBytes(bytes);
    text.Stamp = StampFile(path, bytes);
    return text;
}

QByteArray DocumentFileBytes(const TextWithLineEndings& text) { return JoinLineEndings(text).toUtf8(); }

void WriteDocumentFile(const QString& path, const TextWithLineEndings& text) {
    WriteFileAtomically(path, DocumentFileBytes(text));
}

}  // namespace ZavikBasic::Ide
