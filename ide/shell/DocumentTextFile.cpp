#include "DocumentTextFile.h"

#include "AtomicFile.h"

#include "common/SourceText.h"

namespace ZavikBasic::Ide {

namespace {

DocumentFileText FromFileText(const QString& text) {
    DocumentFileText result;
    static_cast<TextWithLineEndings&>(result) = SplitLineEndings(text);
    return result;
}

}  // namespace

DocumentFileText DocumentTextFromBytes(const QByteArray& bytes) { return FromFileText(DecodeSourceBytes(bytes)); }

DocumentFileText ReadDocumentFile(const QString& path) { return FromFileText(ReadSourceText(path)); }

QByteArray DocumentFileBytes(const TextWithLineEndings& text) { return JoinLineEndings(text).toUtf8(); }

void WriteDocumentFile(const QString& path, const TextWithLineEndings& text) {
    WriteFileAtomically(path, DocumentFileBytes(text));
}

}  // namespace ZavikBasic::Ide
