/*
 * Reads an enum's members out of header source text with regular expressions rather than a C
 * parser. It finds "enum NAME {", takes the text up to the next '}', strips comments, splits on
 * commas, and tracks the implicit values C gives to members written without "=".
 */
#include "RuntimeHeaderEnums.h"

#include <QRegularExpression>

namespace ZavikBasic::HelpGen {

std::vector<EnumMember> ReadHeaderEnum(const QString& headerText, const QString& enumName) {
    const QRegularExpression start(QStringLiteral("\\benum\\s+") + QRegularExpression::escape(enumName) +
                                   QStringLiteral("\\s*\\{"));
    const QRegularExpressionMatch found = start.match(headerText);
    if (!found.hasMatch()) return {};
    const qsizetype open = found.capturedEnd();
    const qsizetype close = headerText.indexOf(QLatin1Char('}'), open);
    if (close < 0) return {};

    std::vector<EnumMember> members;
    QString body = headerText.mid(open, close - open);
    body.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    body.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    qint64 next = 0;  // a member without "=" takes the previous value plus one
    for (const QString& item : body.split(QLatin1Char(','))) {
        const QString text = item.trimmed();
        if (text.isEmpty()) continue;
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        EnumMember member;
        if (equals < 0) {
            member = EnumMember{text, QString::number(next)};
        } else {
            member = EnumMember{text.left(equals).trimmed(), text.mid(equals + 1).trimmed()};
        }
        bool ok = false;
        // Base 0 reads "0x41" as hex and "10" as decimal while Value keeps the written form. A
        // value it cannot read still advances the count: in "A = 5, B, C = X, D", B is 6, and D is
        // 8.
        const qint64 value = member.Value.toLongLong(&ok, 0);
        next = ok ? value + 1 : next + 1;
        members.push_back(member);
    }
    return members;
}

}  // namespace ZavikBasic::HelpGen
