#pragma once
// A document's file as text: UTF-8 by default (a byte-order mark selects UTF-16 or
// UTF-32), written back as UTF-8 without a mark. The editor holds LF only; the document
// remembers the style of its file's first line ending and writes that style back.

#include <QByteArray>
#include <QString>

namespace ZavikBasic::Ide {

enum class LineEndingStyle { Lf, CrLf, Cr };

struct DocumentFileText {
    QString Text;  // LF line endings
    LineEndingStyle LineEnding = LineEndingStyle::Lf;
};

// The first line ending of the text; Lf when it has none.
LineEndingStyle DetectLineEnding(const QString& text);

// CR LF and lone CR become LF.
QString ToEditorText(const QString& text);

// The editor's LF endings in the given style.
QString ToFileText(const QString& editorText, LineEndingStyle style);

DocumentFileText DocumentTextFromBytes(const QByteArray& bytes);

// Raises FileNotFoundException or IOException with the reason.
DocumentFileText ReadDocumentFile(const QString& path);

// Replaces the file whole (atomically, keeping its permissions); raises IOException.
void WriteDocumentFile(const QString& path, const QString& editorText, LineEndingStyle style);

}  // namespace ZavikBasic::Ide
