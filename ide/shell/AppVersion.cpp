/*
 * Turns a declared dotted version into the text shown to the user. An absent or blank declaration
 * gives "0.0.0"; otherwise at most four numeric parts are kept, and trailing zero parts are
 * dropped down to the major.
 */
#include "AppVersion.h"

#include <QStringList>
#include <array>

namespace ZavikBasic::Ide {

QString FormatAppVersionText(const std::optional<QString>& declaredVersion) {
    if (!declaredVersion || declaredVersion->trimmed().isEmpty()) return QStringLiteral("0.0.0");
    std::array<int, 4> parts{0, 0, 0, 0};
    const QStringList texts = declaredVersion->trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < texts.size() && i < 4; ++i) parts[std::size_t(i)] = texts[i].toInt();
    std::size_t shown = 4;
    while (shown > 1 && parts[shown - 1] == 0) --shown;
    QStringList result;
    for (std::size_t i = 0; i < shown; ++i) result << QString::number(parts[i]);
    return result.join(QLatin1Char('.'));
}

QString GetAppVersionText() {
#ifdef ZB_APP_VERSION
    // ZB_APP_VERSION is a build definition; without it the text is "0.0.0".
    return FormatAppVersionText(QStringLiteral(ZB_APP_VERSION));
#else
    return FormatAppVersionText(std::nullopt);
#endif
}

}  // namespace ZavikBasic::Ide
