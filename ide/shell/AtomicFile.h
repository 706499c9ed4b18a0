#pragma once
// Whole-file replacement that never leaves a torn file: the text goes to a temporary file
// beside the target, which then takes the target's place, keeping its permissions and,
// where the system allows, its owner and group. A symbolic link stays and its target is
// written; a file with more than one (hard) link is written in place once the temporary
// copy is complete, so that the links keep sharing it.

#include <QByteArray>
#include <QString>

namespace ZavikBasic::Ide {

// Raises IOException with the system's reason ("No space left on device") on failure;
// the old file is then left as it was (or, when writing in place failed half way, the
// message names the temporary copy that holds the whole new text).
void WriteFileAtomically(const QString& path, const QByteArray& content);

}  // namespace ZavikBasic::Ide
