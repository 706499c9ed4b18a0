/*
 * Hashes a UUID's 16 RFC 4122 bytes with djb2 into a short name.
 */
#include "DebugPipeName.h"

#include <cstdint>

namespace ZavikBasic::Ide {

QString CreateDebugPipeName(const QUuid& identifier) {
    const QByteArray bytes = identifier.toRfc4122();
    std::uint32_t value = 5381;
    for (const char byte : bytes) value = value * 33u + static_cast<std::uint8_t>(byte);
    // Zero-padding to eight digits keeps every name one length: 0x1a2b becomes 00001a2b.
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString CreateDebugPipeName() { return CreateDebugPipeName(QUuid::createUuid()); }

}  // namespace ZavikBasic::Ide
