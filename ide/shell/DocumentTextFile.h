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
    // Bytes that were no valid UTF-8 and became U+FFFD; saving would replace them.
    qsizetype ReplacedBytes = 0;
};

// Raises IOException "NAME is not a text file." for bytes that are not text: a NUL in the
// first 8 KiB without a UTF-16 or UTF-32 byte-order mark (an executable, an image).
DocumentFileText DocumentTextFromBytes(const QByteArray& bytes, const QString& name = QStringLiteral("The file"));

// The bytes of the text that are not part of a valid UTF-8 sequence.
qsizetype CountInvalidUtf8Bytes(QByteArrayView bytes);

// Raises FileNotFoundException or IOException with the reason ("NAME is a folder.").
DocumentFileText ReadDocumentFile(const QString& path);

// The bytes a file holds for the text: UTF-8 without a mark, each line with its ending.
QByteArray DocumentFileBytes(const TextWithLineEndings& text);

// Replaces the file whole (atomically, keeping its permissions); raises IOException.
void WriteDocumentFile(const QString& path, const TextWithLineEndings& text);

}  // namespace ZavikBasic::Ide
