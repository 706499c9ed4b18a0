#pragma once
// A document's file as text: UTF-8 by default (a byte-order mark selects UTF-16 or
// UTF-32), written back as UTF-8 without a mark. The editor holds LF only; the document
// remembers each line's ending in the file and writes it back (LineEndings.h).

#include "DiskFileStamp.h"
#include "LineEndings.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace ZavikBasic::Ide {

// A file's text as the editor holds it, with the endings of its lines in the file.
struct DocumentFileText : TextWithLineEndings {
    std::optional<DiskFileStamp> Stamp;  // of the file it was read from
};

DocumentFileText DocumentTextFromBytes(const QByteArray& bytes);

// Raises FileNotFoundException or IOException with the reason ("NAME is a folder.").
DocumentFileText ReadDocumentFile(const QString& path);

// The bytes a file holds for the text: UTF-8 without a mark, each line with its ending.
QByteArray DocumentFileBytes(const TextWithLineEndings& text);

// Replaces the file whole (atomically, keeping its permissions); raises IOException.
void WriteDocumentFile(const QString& path, const TextWithLineEndings& text);

}  // namespace ZavikBasic::Ide
