#pragma once

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

// Test texts are written with "\n"; this turns them into CR LF.
inline QString Crlf(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return out;
}
