#pragma once
// Whole-file replacement that never leaves a torn file: the text goes to a temporary file
// beside the target, which then takes the target's place (keeping its permissions).

#include <QByteArray>
#include <QString>

namespace ZavikBasic::Ide {

// Raises IOException with the file system's message on failure; the old file is then
// left as it was.
void WriteFileAtomically(const QString& path, const QByteArray& content);

}  // namespace ZavikBasic::Ide
