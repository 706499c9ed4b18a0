/*
 * Encodes paths as a compact JSON array of strings and decodes such an array back, rejecting
 * anything else.
 */
#include "InstanceMessage.h"

#include <nlohmann/json.hpp>

namespace ZavikBasic::Ide::InstanceMessage {

QByteArray Serialize(const QStringList& paths) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString& path : paths) array.push_back(path.toStdString());
    // dump() without an indent gives the compact form, and toStdString yields UTF-8, so the
    // message is UTF-8 JSON.
    return QByteArray::fromStdString(array.dump());
}

std::optional<QStringList> Parse(const QByteArray& message) {
    const bool bom = message.startsWith("\xEF\xBB\xBF");
    const nlohmann::ordered_json root =
        nlohmann::ordered_json::parse(message.mid(bom ? 3 : 0).toStdString(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return std::nullopt;
    if (root.is_null()) return QStringList();
    if (!root.is_array()) return std::nullopt;
    QStringList paths;
    for (const auto& element : root) {
        // A single non-string element rejects the whole message rather than being skipped.
        if (!element.is_string()) return std::nullopt;
        paths << QString::fromStdString(element.get<std::string>());
    }
    return paths;
}

}  // namespace ZavikBasic::Ide::InstanceMessage
