/*
 * Formats a double from std::to_chars' shortest scientific form: the mantissa digits, stripped of
 * the point and trailing zeros, and the exponent give value = 0.d1...dn x 10^p, and p alone picks
 * the layout.
 */
#include "DoubleFormat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ZavikBasic {

QString FormatDouble(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0) return QStringLiteral("0");

    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buffer, result.ptr);
    const auto e = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = int(digits.size());
    // Example: 1234.5 gives 1.2345e+03, so digits is 12345, n is 5 and p is 4, and the last branch
    // writes 1234.5.
    const int p = std::stoi(sci.substr(e + 1)) + 1;  // value = 0.d1...dn * 10^p

    std::string text = value < 0 ? "-" : "";
    // E notation is used when the integer part would need more than max(n, 15) digits, or when the
    // value is below 0.0001: 1e16 becomes 1E+16 and 0.00001 becomes 1E-05.
    if (p > std::max(n, 15) || p < -3) {
        text += digits[0];
        if (n > 1) text += '.' + digits.substr(1);
        const int exponent = p - 1;
        text += exponent < 0 ? "E-" : "E+";
        std::string ex = std::to_string(std::abs(exponent));
        // The exponent always has at least two digits.
        if (ex.size() < 2) ex = "0" + ex;
        text += ex;
    } else if (p <= 0) {
        // For 0.05, digits is 5 and p is -1, so one zero goes between the point and the digits.
        text += "0." + std::string(std::size_t(-p), '0') + digits;
    } else if (p >= n) {
        // For 1200, digits is 12 and p is 4, so two zeros are appended.
        text += digits + std::string(std::size_t(p - n), '0');
    } else {
        text += digits.substr(0, std::size_t(p)) + '.' + digits.substr(std::size_t(p));
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace ZavikBasic
