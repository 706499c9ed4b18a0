#pragma once
// The single-instance message: the UTF-8 text of one compact JSON array of full paths.
// The message ends where the sender closes its end.

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace ZavikBasic::Ide::InstanceMessage {

QByteArray Serialize(const QStringList& paths);

// The paths of a message; JSON null counts as no path. None for anything that is not a
// JSON array of strings (including an empty text).
std::optional<QStringList> Parse(const QByteArray& message);

}  // namespace ZavikBasic::Ide::InstanceMessage
