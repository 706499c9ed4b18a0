#pragma once
// Reading a source file as text: UTF-8 by default; a byte-order mark selects UTF-8,
// UTF-16 or UTF-32 (either byte order). Invalid bytes become U+FFFD.

#include <QByteArray>
#include <QString>

namespace ZavikBasic {

// Throws FileNotFoundException when no file exists at the path, IOException when it
// cannot be read.
QString ReadSourceText(const QString& path);

// The file's bytes, with the same failures.
QByteArray ReadSourceBytes(const QString& path);

QString DecodeSourceBytes(const QByteArray& bytes);

}  // namespace ZavikBasic
