#pragma once
// Files too large for the editor are refused when they are opened, with their size, rather
// than left to hang the window: a whole file over 64 MB, or one line over a million
// characters (text layout of a single line that long never finishes in useful time).

#include <QString>
#include <QStringView>

namespace ZavikBasic::Ide {

constexpr qint64 MaxEditableFileBytes = 64LL * 1024 * 1024;
constexpr qsizetype MaxEditableLineLength = 1024 * 1024;

// "NAME is too large to edit here (N MB)." with N the size rounded, at least 1.
QString TooLargeToEditMessage(const QString& name, qint64 bytes);

// The length of the longest line (LF, CR LF or CR ends a line), without its line break.
qsizetype LongestLineLength(QStringView text);

// Raise IOException with TooLargeToEditMessage: before reading, from the file's size; after
// reading (or for bytes that came without a file), from the size and the longest line.
void CheckFileSizeForEditing(const QString& path);
void CheckTextForEditing(const QString& name, qint64 bytes, QStringView text);

}  // namespace ZavikBasic::Ide
