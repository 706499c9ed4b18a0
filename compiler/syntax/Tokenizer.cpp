/*
 * Turns one line of source text into tokens, one per call. TokenCursor::Next skips white space and
 * stops at the end of the line or at an apostrophe. Otherwise the first character decides the
 * token: a string literal, a name looked up in one combined vocabulary table, an &H literal, a
 * decimal literal, a two-character operator and then a one-character one; anything else is an
 * error. The name tables are built on first use from the same macro lists as the enums, so an
 * array index equals the enum value. A cursor keeps only its position and two flags, and
 * TokenSequence::ToVector simply drives a fresh cursor to the end.
 */
#include "Tokenizer.h"

#include "SyntaxErrorException.h"
#include "TypeSuffixes.h"
#include "common/DoubleFormat.h"
#include "common/Errors.h"

#include <QHashFunctions>
#include <charconv>
#include <limits>
#include <string>
#include <unordered_set>

namespace ZavikBasic::Compiler {

namespace {

// Generated from the same ZB_KEYWORDS list as eKeyword, so entry i is the text of eKeyword(i);
// KeywordName and KeywordNames both index it by that value.
const char* const KeywordTexts[] = {
#define ZB_KEYWORD_TEXT(name) #name,
    ZB_KEYWORDS(ZB_KEYWORD_TEXT)
#undef ZB_KEYWORD_TEXT
};
// Member names without type suffix, indexed by eSystemFunction; used only for display by
// SystemFunctionName and TokenValueText.
const char* const SystemFunctionMemberNames[] = {
#define ZB_SF_NAME(name, ...) #name,
    ZB_SYSTEM_FUNCTIONS(ZB_SF_NAME)
#undef ZB_SF_NAME
};
// Source texts with their suffix, indexed by eSystemFunction; these, not the member names, are
// what the scanner matches.
const char* const SystemFunctionTexts[] = {
#define ZB_SF_TEXT(name, text, ...) text,
    ZB_SYSTEM_FUNCTIONS(ZB_SF_TEXT)
#undef ZB_SF_TEXT
};
// Keep the hand-written counts in Token.h equal to the macro lists, since the table builders loop
// up to KeywordCount and SystemFunctionCount.
static_assert(sizeof KeywordTexts / sizeof *KeywordTexts == KeywordCount);
static_assert(sizeof SystemFunctionTexts / sizeof *SystemFunctionTexts == SystemFunctionCount);

// One table over the whole vocabulary, so a name is hashed once per scan. It agrees with
// the four public tables: Booleans, keywords and system functions never share a text.
struct VocabularyEntry {
    // The Identifier type marks only a required-suffix base name; such an entry leaves value
    // default-constructed (an empty QString).
    eTokenType type = eTokenType::Identifier;  // Identifier: only a required-suffix base name
    TokenValue value;
    QChar requiredSuffix;  // set for the base name of a suffixed system function
};

// Built once on first call; emplace keeps the first entry for a text, so a suffix base name that
// matched an earlier Boolean, keyword or unsuffixed function text would not replace it.
const NameTable<VocabularyEntry>& Vocabulary() {
    static const NameTable<VocabularyEntry> table = [] {
        NameTable<VocabularyEntry> t;
        for (const auto& [name, value] : Tokenizer::BooleanNames())
            t.emplace(name, VocabularyEntry{eTokenType::Boolean, value, QChar()});
        for (const auto& [name, value] : Tokenizer::KeywordNames())
            t.emplace(name, VocabularyEntry{eTokenType::Keyword, value, QChar()});
        for (const auto& [name, value] : Tokenizer::SystemFunctionNames())
            t.emplace(name, VocabularyEntry{eTokenType::SystemFunction, value, QChar()});
        for (const auto& [name, suffix] : Tokenizer::RequiredSystemFunctionSuffixes())
            t.emplace(name, VocabularyEntry{eTokenType::Identifier, TokenValue(), suffix.at(0)});
        return t;
    }();
    return table;
}

// Operator texts are shared strings, so operator tokens allocate nothing.
const QString& OperatorText(char16_t c) {
    // Parallel to chars below: chars[i] maps to texts[i], so both lists must keep the same order.
    static const QString texts[] = {
        QStringLiteral("("), QStringLiteral(")"),  QStringLiteral("*"), QStringLiteral("+"),
        QStringLiteral(","), QStringLiteral("-"),  QStringLiteral("."), QStringLiteral("/"),
        QStringLiteral(":"), QStringLiteral("<"),  QStringLiteral("="), QStringLiteral(">"),
        QStringLiteral("["), QStringLiteral("\\"), QStringLiteral("]"), QStringLiteral("^"),
    };
    static const char16_t chars[] = u"()*+,-./:<=>[\\]^";
    // 16 is the operator count; the terminating null of chars is never compared.
    for (int i = 0; i < 16; ++i)
        if (chars[i] == c) return texts[i];
    // A null QString means "not an operator"; Next tests it with isNull.
    static const QString none;
    return none;
}
// Only <=, >= and <> have two characters; Next tries this first, so "<=" never becomes "<"
// followed by "=".
const QString& TwoCharOperator(char16_t a, char16_t b) {
    static const QString le = QStringLiteral("<="), ge = QStringLiteral(">="), ne = QStringLiteral("<>");
    static const QString none;
    if (a == u'<' && b == u'=') return le;
    if (a == u'>' && b == u'=') return ge;
    if (a == u'<' && b == u'>') return ne;
    return none;
}

}  // namespace

// ASCII takes a fast path; other units go by Unicode category. A lone surrogate half has the
// surrogate category, so a letter outside the BMP is not a letter here.
bool Tokenizer::IsLetter(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    switch (QChar::category(char32_t(c))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other: return true;
    default: return false;
    }
}
bool Tokenizer::IsDecimalDigit(char16_t c) {
    if (c < 0x80) return c >= u'0' && c <= u'9';
    return QChar::category(char32_t(c)) == QChar::Number_DecimalDigit;
}

namespace {

bool IsLetter(char16_t c) { return Tokenizer::IsLetter(c); }
bool IsDecimalDigit(char16_t c) { return Tokenizer::IsDecimalDigit(c); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSuffix(char16_t c) { return IsTypeSuffix(c); }
// Covers space plus tab, line feed, vertical tab, form feed and carriage return (0x09 to 0x0D);
// beyond ASCII, Qt's Unicode space test decides.
bool IsWhiteSpace(char16_t c) {
    if (c == u' ' || (c >= 0x09 && c <= 0x0D)) return true;
    if (c < 0x80) return false;
    return QChar::isSpace(char32_t(c));
}
// A name is written many times in a program: each use shares one string of this thread's
// recent names instead of allocating its own. Bounded, so a long-lived thread keeps little.
struct ExactHash {
    using is_transparent = void;
    std::size_t operator()(QStringView s) const noexcept { return qHash(s); }
};
struct ExactEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};
// The transparent hash and equality let a QStringView be looked up without building a QString, so
// a name already seen allocates nothing. The returned QString shares the cached data. At 8192
// names the whole set is cleared before inserting, and strings already handed out keep their data.
// thread_local means no locking.
QString SharedName(QStringView name) {
    constexpr std::size_t MaxNames = 8192;
    thread_local std::unordered_set<QString, ExactHash, ExactEqual> names;
    if (const auto found = names.find(name); found != names.end()) return *found;
    if (names.size() >= MaxNames) names.clear();
    return *names.insert(name.toString()).first;
}

// Returns -1 for a non-hex unit, which ends the digit loop in Next.
int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

// Indexes the table directly, so the argument must be a declared member.
QString KeywordName(eKeyword keyword) { return QString::fromLatin1(KeywordTexts[int(keyword)]); }
QString BooleanName(eBooleanValue value) {
    return value == eBooleanValue::True ? QStringLiteral("True") : QStringLiteral("False");
}
QString SystemFunctionName(eSystemFunction function) {
    return QString::fromLatin1(SystemFunctionMemberNames[int(function)]);
}
QString SystemFunctionText(eSystemFunction function) { return QString::fromLatin1(SystemFunctionTexts[int(function)]); }

// Mixes type, offset, the payload's own hash and the variant index, so a keyword and a system
// function with the same underlying int still hash differently.
std::size_t HashToken(const Token& token) noexcept {
    std::size_t h = std::hash<int>()(int(token.Type)) * 31 + std::hash<int>()(token.Offset);
    std::size_t v = std::visit(
        [](const auto& x) -> std::size_t {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, QString>)
                return ::qHash(QStringView(x), 0);
            else if constexpr (std::is_same_v<T, double>)
                return std::hash<double>()(x);
            else if constexpr (std::is_same_v<T, qint64>)
                return std::hash<qint64>()(x);
            else
                return std::hash<int>()(int(x));
        },
        token.Value);
    return h * 31 + v + token.Value.index();
}

// Hex literals print as decimal integers here, because a qint64 payload goes through
// QString::number.
QString TokenValueText(const TokenValue& value) {
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, QString>)
                return x;
            else if constexpr (std::is_same_v<T, double>)
                return FormatDouble(x);
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(x);
            else if constexpr (std::is_same_v<T, eBooleanValue>)
                return BooleanName(x);
            else if constexpr (std::is_same_v<T, eKeyword>)
                return KeywordName(x);
            else
                return SystemFunctionName(x);
        },
        value);
}

const NameTable<eBooleanValue>& Tokenizer::BooleanNames() {
    static const NameTable<eBooleanValue> table = {
        {QStringLiteral("False"), eBooleanValue::False},
        {QStringLiteral("True"), eBooleanValue::True},
    };
    return table;
}

const NameTable<eKeyword>& Tokenizer::KeywordNames() {
    static const NameTable<eKeyword> table = [] {
        NameTable<eKeyword> t;
        for (int i = 0; i < KeywordCount; ++i) t.emplace(QString::fromLatin1(KeywordTexts[i]), eKeyword(i));
        return t;
    }();
    return table;
}

const NameTable<eSystemFunction>& Tokenizer::SystemFunctionNames() {
    static const NameTable<eSystemFunction> table = [] {
        NameTable<eSystemFunction> t;
        for (int i = 0; i < SystemFunctionCount; ++i)
            t.emplace(QString::fromLatin1(SystemFunctionTexts[i]), eSystemFunction(i));
        return t;
    }();
    return table;
}

// Maps each system-function text that is at least two characters long and ends in a type suffix to
// its base name, for example "AppDir$" gives "AppDir" with "$".
const NameTable<QString>& Tokenizer::RequiredSystemFunctionSuffixes() {
    static const NameTable<QString> table = [] {
        NameTable<QString> t;
        for (int i = 0; i < SystemFunctionCount; ++i) {
            const QString text = QString::fromLatin1(SystemFunctionTexts[i]);
            const QChar last = text.back();
            if (text.size() >= 2 && IsSuffix(last.unicode()))
                t.emplace(text.chopped(1), QString(last));  // emplace keeps the first entry
        }
        return t;
    }();
    return table;
}

// Assumes about one token per four characters: a 40-character line reserves 11 slots.
std::vector<Token> TokenSequence::ToVector() const {
    std::vector<Token> tokens;
    tokens.reserve(std::size_t(m_text.size() / 4 + 1));
    TokenCursor cursor = Cursor();
    while (auto token = cursor.Next()) tokens.push_back(std::move(*token));
    return tokens;
}

TokenCursor::TokenCursor(QString text, QString fileName, std::int32_t lineNumber)
    : m_text(std::move(text)), m_fileName(std::move(fileName)), m_lineNumber(lineNumber) {}

// Offsets are 0-based and messages use 1-based columns: offset 4 is reported as column 5.
void TokenCursor::Fail(qsizetype offset, const QString& message) const {
    throw SyntaxErrorException(m_fileName, m_lineNumber, std::int32_t(offset + 1), message);
}

// Argument checks wait for the first call, so Tokenize itself never throws. Once m_done is set,
// every further call returns nullopt.
std::optional<Token> TokenCursor::Next() {
    if (!m_checked) {
        if (m_text.isNull()) throw ArgumentNullException(QStringLiteral("text"));
        if (m_fileName.trimmed().isEmpty())
            throw ArgumentException(QStringLiteral("fileName"), QStringLiteral("The file name must not be empty."));
        if (m_lineNumber < 1)
            throw ArgumentOutOfRangeException(QStringLiteral("lineNumber"),
                                              QStringLiteral("The line number must be at least 1."));
        m_checked = true;
    }
    if (m_done) return std::nullopt;

    const auto* s = reinterpret_cast<const char16_t*>(m_text.utf16());
    const qsizetype n = m_text.size();
    qsizetype i = m_index;
    while (i < n && IsWhiteSpace(s[i])) ++i;
    // An apostrophe starts a comment: the rest of the line is skipped and the cursor ends.
    if (i >= n || s[i] == u'\'') {
        m_index = n;
        m_done = true;
        return std::nullopt;
    }

    const qsizetype start = i;
    const char16_t c = s[i];
    const auto offset = std::int32_t(start);

    // An unterminated string is reported at the opening quote, not at the end of the line.
    if (c == u'"') {
        QString contents;
        ++i;
        for (;;) {
            if (i >= n) Fail(start, QStringLiteral("syntax error: unterminated string literal"));
            if (s[i] == u'"') {
                // A doubled quote stands for one quote character: the source "a""b" yields the
                // contents a"b.
                if (i + 1 < n && s[i + 1] == u'"') {
                    contents += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            // Copy the run up to the next quote at once.
            qsizetype j = i;
            while (j < n && s[j] != u'"') ++j;
            contents.append(QStringView(s + i, j - i));
            i = j;
        }
        m_index = i;
        return Token{eTokenType::String, std::move(contents), offset};
    }

    // A name starts with a letter or underscore and may go on with letters, any Unicode decimal
    // digits, underscores and type suffix characters, so "AppDir$" is scanned whole and matched as
    // one system-function text.
    if (IsLetter(c) || c == u'_') {
        ++i;
        while (i < n && (IsLetter(s[i]) || IsDecimalDigit(s[i]) || s[i] == u'_' || IsSuffix(s[i]))) ++i;
        m_index = i;
        const QStringView name(s + start, i - start);
        const auto& vocabulary = Vocabulary();
        auto it = vocabulary.find(name);
        if (it != vocabulary.end()) {
            const VocabularyEntry& entry = it->second;
            // A Boolean, keyword or system-function text becomes that token. Only a suffix base
            // name falls through.
            if (entry.type != eTokenType::Identifier) return Token{entry.type, entry.value, offset};
            // A base name is fine as a plain identifier, but if the next non-space character is
            // "(" it is read as a call missing its suffix: "AppDir (" fails with "expected
            // 'AppDir$'".
            qsizetype j = i;
            while (j < n && IsWhiteSpace(s[j])) ++j;
            if (j < n && s[j] == u'(')
                Fail(start, QStringLiteral("syntax error: expected '") + name.toString() + entry.requiredSuffix +
                                QLatin1Char('\''));
        }
        return Token{eTokenType::Identifier, SharedName(name), offset};
    }

    // "&" without H or h falls through, and since "&" is no operator it ends as an unexpected
    // character.
    if (c == u'&' && i + 1 < n && (s[i + 1] == u'H' || s[i + 1] == u'h')) {
        i += 2;
        const qsizetype digitsStart = i;
        std::uint64_t value = 0;
        bool overflow = false;
        while (i < n && HexDigitValue(s[i]) >= 0) {
            // If value exceeds max >> 4, the next shift would lose high bits. Sixteen F's never
            // trip this, but their value exceeds the qint64 maximum below. &H7FFFFFFFFFFFFFFF is
            // the largest accepted literal.
            if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) overflow = true;
            value = (value << 4) | std::uint64_t(HexDigitValue(s[i]));
            ++i;
        }
        if (i == digitsStart) Fail(start, QStringLiteral("syntax error: expected hexadecimal digits after '&H'"));
        if (overflow || value > std::uint64_t(std::numeric_limits<qint64>::max()))
            Fail(start, QStringLiteral("syntax error: hexadecimal integer literal is too large"));
        m_index = i;
        return Token{eTokenType::Number, qint64(value), offset};
    }

    // Only ASCII digits count, and at most one point: "1.2.3" yields 1.2, then ".3" as a second
    // literal, 0.3.
    if (IsAsciiDigit(c) || (c == u'.' && i + 1 < n && IsAsciiDigit(s[i + 1]))) {
        bool point = false;
        while (i < n && (IsAsciiDigit(s[i]) || (s[i] == u'.' && !point))) {
            if (s[i] == u'.') point = true;
            ++i;
        }
        m_index = i;
        std::string literal;
        literal.reserve(std::size_t(i - start));
        // Every unit here is an ASCII digit or '.', so narrowing to char loses nothing.
        for (qsizetype k = start; k < i; ++k) literal += char(s[k]);
        double value = 0;
        if (point) {
            // "3." reads as 3 and ".5" as 0.5.
            std::string text = literal;
            if (text.back() == '.') text.pop_back();
            if (text.front() == '.') text = "0" + text;
            auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            if (result.ec == std::errc::result_out_of_range) {
                // Too many integer digits overflow to infinity; a value below the smallest
                // double reads as zero.
                const bool large = text.find_first_not_of('0') < text.find('.');
                value = large ? std::numeric_limits<double>::infinity() : 0.0;
            }
        } else {
            // Without a point, the literal must fit a qint64 or it is an overflow error at its
            // 1-based column. "9223372036854775808" fails, while "9223372036854775808.0" reads as
            // a double.
            qint64 integer = 0;
            auto result = std::from_chars(literal.data(), literal.data() + literal.size(), integer);
            if (result.ec != std::errc())
                throw DecimalLiteralOverflowException(m_fileName, m_lineNumber, offset + 1,
                                                      QString::fromLatin1(literal));
            value = double(integer);
        }
        return Token{eTokenType::Number, value, offset, point};
    }

    // Two-character operators go first so that "<>" is one token.
    if (i + 1 < n) {
        const QString& two = TwoCharOperator(c, s[i + 1]);
        if (!two.isNull()) {
            m_index = i + 2;
            return Token{eTokenType::Operator, two, offset};
        }
    }
    const QString& one = OperatorText(c);
    if (!one.isNull()) {
        m_index = i + 1;
        return Token{eTokenType::Operator, one, offset};
    }

    // Any other character starts no token; a surrogate pair is shown whole.
    QString shown = QString(QChar(c));
    // A high surrogate followed by a low one is quoted as the whole character, not half of it.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) shown += QChar(s[i + 1]);
    Fail(start, QStringLiteral("syntax error: unexpected character '") + shown + QLatin1Char('\''));
}

}  // namespace ZavikBasic::Compiler
