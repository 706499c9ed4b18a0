#include "DocumentTextFile.h"

#include "AtomicFile.h"

#include "common/SourceText.h"

namespace ZavikBasic::Ide {

LineEndingStyle DetectLineEnding(const QString& text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'\n') return LineEndingStyle::Lf;
        if (text[at] == u'\r')
            return at + 1 < text.size() && text[at + 1] == u'\n' ? LineEndingStyle::CrLf : LineEndingStyle::Cr;
    }
    return LineEndingStyle::Lf;
}

QString ToEditorText(const QString& text) {
    if (!text.contains(u'\r')) return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') {
            result += text[i];
        } else {
            result += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        }
    }
    return result;
}

QString ToFileText(const QString& editorText, LineEndingStyle style) {
    if (style == LineEndingStyle::Lf) return editorText;
    QString result = editorText;
    result.replace(u'\n', style == LineEndingStyle::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\r"));
    return result;
}

DocumentFileText DocumentTextFromBytes(const QByteArray& bytes) {
    const QString text = DecodeSourceBytes(bytes);
    return {ToEditorText(text), DetectLineEnding(text)};
}

DocumentFileText ReadDocumentFile(const QString& path) {
    const QString text = ReadSourceText(path);
    return {ToEditorText(text), DetectLineEnding(text)};
}

void WriteDocumentFile(const QString& path, const QString& editorText, LineEndingStyle style) {
    WriteFileAtomically(path, ToFileText(editorText, style).toUtf8());
}

}  // namespace ZavikBasic::Ide
