/*
 * Turns the dialog's raw texts and the installed font list into values. Each parser falls back to
 * a fixed default on unparseable or out-of-range input. BuildEditorFontChoices filters the
 * installed families against the preferred list and picks the family to show. It also reports
 * whether that family stands in for a blank setting.
 */
#include "PreferencesValues.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace ZavikBasic::Ide {

namespace {

bool ContainsIgnoringCase(const QStringList& list, const QString& name) {
    return list.contains(name, Qt::CaseInsensitive);
}

}  // namespace

const QStringList& PreferredMonospaceFamilies() {
    static const QStringList families{
        QStringLiteral("Consolas"),         QStringLiteral("Cascadia Mono"),   QStringLiteral("Cascadia Code"),
        QStringLiteral("Courier New"),      QStringLiteral("Lucida Console"),  QStringLiteral("JetBrains Mono"),
        QStringLiteral("Fira Code"),        QStringLiteral("Source Code Pro"), QStringLiteral("IBM Plex Mono"),
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monaco"),          QStringLiteral("Menlo")};
    return families;
}

EditorFontChoices BuildEditorFontChoices(const QStringList& installedFamilies,
                                         const std::optional<QString>& currentFamily,
                                         const QString& systemFixedFamily) {
    // Blank names and case-insensitive duplicates are skipped, and the first spelling seen is
    // kept.
    QStringList installed;
    for (const QString& family : installedFamilies) {
        if (family.trimmed().isEmpty() || ContainsIgnoringCase(installed, family)) continue;
        installed << family;
    }
    QStringList families;
    for (const QString& family : installed) {
        // The installed spelling is kept, not the preferred list's spelling.
        if (ContainsIgnoringCase(PreferredMonospaceFamilies(), family)) families << family;
    }
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // With none installed, the whole preferred list is offered in its own order.
    if (families.isEmpty()) families = PreferredMonospaceFamilies();

    const bool blank = !currentFamily || currentFamily->trimmed().isEmpty();
    const QString menlo = QStringLiteral("Menlo");
    // With a blank current family, a system family "DejaVu Sans Mono" and Menlo not installed, the
    // result shows "DejaVu Sans Mono" with IsSystemDefault true. If Menlo is installed, it shows
    // "Menlo".
    const bool substitute = blank && !systemFixedFamily.trimmed().isEmpty() && !ContainsIgnoringCase(installed, menlo);
    const QString current = substitute ? systemFixedFamily.trimmed() : blank ? menlo : currentFamily->trimmed();
    // A current family missing from the list goes to the front, compared ignoring case: "Hack"
    // gives ["Hack", ...].
    if (!ContainsIgnoringCase(families, current)) families.prepend(current);
    return {families, current, substitute};
}

std::optional<QString> ParseToolchainPath(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

qint32 ParseIndentSize(const QString& text) {
    // The pattern allows only an optional sign and digits: "+8" gives 8, while "1e3", "8.0" and
    // "99" all give 4. A digit string too long for qint64 fails the conversion and also gives 4.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!integer.match(trimmed).hasMatch()) return 4;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok && value >= 1 && value <= 16 ? qint32(value) : 4;
}

double ParseEditorFontSize(const QString& text) {
    // Sign, decimal point, thousands separators and an exponent are allowed.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9][0-9,]*(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch()) return 14;
    // Commas are dropped wherever they stand, so "1,2.5" reads as 12.5 and "1,000" as 1000, which
    // is out of range and gives 14. ".5e1" reads as 5 and also gives 14.
    trimmed.remove(QLatin1Char(','));
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok && value >= 6 && value <= 72 ? value : 14;
}

QString FormatEditorFontSize(double size) {
    // 12.345 rounds to "12.35", 12.5 becomes "12.50" then "12.5", and 14 becomes "14.00", then
    // "14.", then "14". A tiny negative value becomes "-0.00", then "-0", and is returned as "0".
    QString text = QString::number(std::round(size * 100) / 100, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

}  // namespace ZavikBasic::Ide
