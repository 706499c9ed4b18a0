/*
 * Parses one row of the system-function list into a SystemFunctionRow. The result text is a type
 * name, followed for UserDefined by the type's own name. The parameter text is one or more
 * parenthesised lists joined by " or "; each parameter is matched by a regular expression and its
 * default is read as a literal. After parsing, the code checks the rules that the catalogue's
 * completions rely on: counts strictly ascend, defaults appear only in the last list, and every
 * list is a subsequence of the last. Any violation throws through Malformed with the function's
 * name in the message.
 */
#include "SystemFunctionRow.h"

#include "common/Errors.h"

#include <QRegularExpression>
#include <QStringList>

namespace ZavikBasic::Compiler {

namespace {

// Because it is noreturn, callers can use it in place of a return after a failed check.
[[noreturn]] void Malformed(const QString& functionName, const QString& detail) {
    throw InvalidOperationException(QStringLiteral("Malformed system function row '") + functionName +
                                    QStringLiteral("': ") + detail);
}

// Tries every enumerator from Unknown through Void against SemanticTypeName, so the match is
// case-sensitive and any member name is accepted.
std::optional<eSemanticType> TypeNamed(QStringView name) {
    for (int t = int(eSemanticType::Unknown); t <= int(eSemanticType::Void); ++t)
        if (name == SemanticTypeName(eSemanticType(t))) return eSemanticType(t);
    return std::nullopt;
}

std::optional<LiteralValue> LiteralOf(const QString& text) {
    if (text == QLatin1String("True")) return LiteralValue(true);
    if (text == QLatin1String("False")) return LiteralValue(false);
    // The patterns are static, so each is compiled once. "12" and "-3" become qint64 values and
    // "0.5" becomes a double. Forms such as "1e3" or ".5" match neither pattern and are rejected.
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression pointed(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
    if (integer.match(text).hasMatch()) return LiteralValue(text.toLongLong());
    if (pointed.match(text).hasMatch()) return LiteralValue(text.toDouble());
    return std::nullopt;
}

struct ParsedParameter {
    SystemFunctionParameter Parameter;
    std::optional<LiteralValue> Default;
};

// "name Type", then optionally " (array of rank N)", then optionally " = literal".
ParsedParameter ParseParameter(const QString& functionName, const QString& text) {
    // For "n Integer (array of rank 2) = 0" this captures n, Integer, 2 and 0. Without the rank
    // group, captured(3) is empty and toInt() gives 0, the rank of a scalar. \S+ keeps a default
    // free of spaces.
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z][A-Za-z0-9]*) ([A-Za-z]+)(?: \\(array of rank ([1-9])\\))?(?: = (\\S+))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) Malformed(functionName, QStringLiteral("parameter '") + text + QLatin1Char('\''));
    const std::optional<eSemanticType> type = TypeNamed(match.capturedView(2));
    // TypeNamed accepts Void, but no parameter may have that type.
    if (!type || *type == eSemanticType::Void)
        Malformed(functionName, QStringLiteral("unknown parameter type in '") + text + QLatin1Char('\''));
    ParsedParameter parsed{SystemFunctionParameter{match.captured(1), *type, match.captured(3).toInt()}, std::nullopt};
    if (match.hasCaptured(4)) {
        parsed.Default = LiteralOf(match.captured(4));
        if (!parsed.Default)
            Malformed(functionName, QStringLiteral("default is not a literal in '") + text + QLatin1Char('\''));
    }
    return parsed;
}

std::vector<ParsedParameter> ParseList(const QString& functionName, const QString& text) {
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        Malformed(functionName, QStringLiteral("parameter list '") + text + QStringLiteral("' is not in parentheses"));
    // Strips the parentheses; "()" leaves nothing inside and yields an overload with no
    // parameters.
    const QString inner = text.mid(1, text.size() - 2);
    std::vector<ParsedParameter> parameters;
    if (inner.isEmpty()) return parameters;
    // Parameters must be separated by exactly a comma and one space.
    for (const QString& parameter : inner.split(QStringLiteral(", ")))
        parameters.push_back(ParseParameter(functionName, parameter));
    return parameters;
}

// The shorter list's parameters occur in the longest one, in the same order, so that a call of
// it can be completed by name.
bool IsSubsequence(const std::vector<SystemFunctionParameter>& shorter,
                   const std::vector<SystemFunctionParameter>& longest) {
    // Each shorter parameter takes the earliest equal parameter after the previous match. Example:
    // shorter (b) against longest (a, b) matches index 1; shorter (b, a) fails.
    std::size_t next = 0;
    for (const SystemFunctionParameter& p : shorter) {
        while (next < longest.size() && !(longest[next] == p)) ++next;
        if (next == longest.size()) return false;
        ++next;
    }
    return true;
}

}  // namespace

SystemFunctionRow ParseSystemFunctionRow(const QString& functionName, const QString& result,
                                         const QString& parameterLists) {
    SystemFunctionRow row;
    // split() always returns at least one word, so front() has an element even for an empty result
    // text.
    const QStringList resultWords = result.split(QLatin1Char(' '));
    const std::optional<eSemanticType> resultType = TypeNamed(resultWords.front());
    if (!resultType) Malformed(functionName, QStringLiteral("unknown result type '") + result + QLatin1Char('\''));
    row.ResultType = *resultType;
    // Only UserDefined may carry a second word. A bare "UserDefined" is accepted with no type
    // name, while any other multi-word result throws.
    if (*resultType == eSemanticType::UserDefined && resultWords.size() == 2)
        row.ResultUserDefinedTypeName = resultWords[1];
    else if (resultWords.size() != 1)
        Malformed(functionName, QStringLiteral("result '") + result + QLatin1Char('\''));

    const QStringList lists = parameterLists.split(QStringLiteral(" or "));
    for (qsizetype k = 0; k < lists.size(); ++k) {
        // The last list is taken as the longest; the strict-ascent check below ensures that is
        // true.
        const bool longest = k == lists.size() - 1;
        std::vector<SystemFunctionParameter> overload;
        for (ParsedParameter& parsed : ParseList(functionName, lists[k])) {
            if (parsed.Default && !longest)
                Malformed(functionName, QStringLiteral("a default outside the longest parameter list"));
            overload.push_back(parsed.Parameter);
            // Defaults stays parallel to the last overload, with one entry, possibly empty, per
            // parameter, which CompletionOf indexes by position.
            if (longest) row.Defaults.push_back(std::move(parsed.Default));
        }
        // Strict ascent also rejects two lists with the same count, so each count identifies at
        // most one overload.
        if (!row.Overloads.empty() && row.Overloads.back().size() >= overload.size())
            Malformed(functionName, QStringLiteral("parameter counts do not ascend"));
        row.Overloads.push_back(std::move(overload));
    }
    // The check includes the longest list itself, which always passes.
    for (const auto& overload : row.Overloads)
        if (!IsSubsequence(overload, row.Overloads.back()))
            Malformed(functionName, QStringLiteral("a shorter parameter list is not part of the longest"));
    return row;
}

}  // namespace ZavikBasic::Compiler
