#pragma once
// The name under which the IDE offers a debug pipe to the program it launches: eight
// lower-case hexadecimal digits hashed from a random identifier.

#include <QString>
#include <QUuid>

namespace ZavikBasic::Ide {

// The name for the identifier's 16 bytes (a djb2 hash kept to 32 bits).
QString CreateDebugPipeName(const QUuid& identifier);
// The name for a new random identifier.
QString CreateDebugPipeName();

}  // namespace ZavikBasic::Ide
