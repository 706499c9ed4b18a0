#pragma once
// Tokens of one logical line and the language's fixed vocabulary (Booleans, keywords,
// system functions), shared by every phase of the toolchain.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <variant>

namespace ZavikBasic::Compiler {

enum class eTokenType : std::int32_t {
    Identifier = 0,
    Number = 1,
    Boolean = 2,
    String = 3,
    Operator = 4,
    Keyword = 5,
    SystemFunction = 6,
};

enum class eBooleanValue : std::int32_t { False = 0, True = 1 };

// clang-format off: one entry a line, which the formatter would reflow
#define ZB_KEYWORDS(X) \
    X(And)             \
    X(As)              \
    X(Case)            \
    X(Const)           \
    X(Dim)             \
    X(Do)              \
    X(Else)            \
    X(ElseIf)          \
    X(End)             \
    X(Enum)            \
    X(Field)           \
    X(For)             \
    X(Function)        \
    X(Goto)            \
    X(Import)          \
    X(If)              \
    X(Loop)            \
    X(Mod)             \
    X(New)             \
    X(Next)            \
    X(Not)             \
    X(Or)              \
    X(Repeat)          \
    X(Rem)             \
    X(Return)          \
    X(Select)          \
    X(Step)            \
    X(Sub)             \
    X(Then)            \
    X(To)              \
    X(Type)            \
    X(Until)           \
    X(Wend)            \
    X(While)
// clang-format on

enum class eKeyword : std::int32_t {
#define ZB_KEYWORD_MEMBER(name) name,
    ZB_KEYWORDS(ZB_KEYWORD_MEMBER)
#undef ZB_KEYWORD_MEMBER
};
inline constexpr int KeywordCount = 34;

#include "SystemFunctionList.def"

enum class eSystemFunction : std::int32_t {
#define ZB_SYSTEM_FUNCTION_MEMBER(name, ...) name,
    ZB_SYSTEM_FUNCTIONS(ZB_SYSTEM_FUNCTION_MEMBER)
#undef ZB_SYSTEM_FUNCTION_MEMBER
};
inline constexpr int SystemFunctionCount = 211;

// Member names (keyword texts; system functions without their type suffix).
QString KeywordName(eKeyword keyword);
QString BooleanName(eBooleanValue value);
QString SystemFunctionName(eSystemFunction function);
// The source text of a system function, type suffix included (for example "AppDir$").
QString SystemFunctionText(eSystemFunction function);

// A token's payload: identifier or operator text or string contents (QString), a decimal
// literal (double), an &H literal (qint64), or a member of one of the three enums.
using TokenValue = std::variant<QString, double, qint64, eBooleanValue, eKeyword, eSystemFunction>;

struct Token {
    eTokenType Type = eTokenType::Identifier;
    TokenValue Value;
    std::int32_t Offset = 0;  // 0-based, in UTF-16 code units
    // A decimal literal written with a point ("1.0", ".5"): the user asks for a fraction.
    bool HasDecimalPoint = false;

    bool operator==(const Token&) const = default;

    // Convenience readers; each expects the matching Type.
    const QString& Text() const { return std::get<QString>(Value); }
    eKeyword Keyword() const { return std::get<eKeyword>(Value); }
    eSystemFunction Function() const { return std::get<eSystemFunction>(Value); }
    bool IsKeyword(eKeyword k) const { return Type == eTokenType::Keyword && std::get<eKeyword>(Value) == k; }
    bool IsOperator(QStringView op) const { return Type == eTokenType::Operator && std::get<QString>(Value) == op; }
};

std::size_t HashToken(const Token& token) noexcept;

// The value of a token as messages show it: names and operators as written, a string's
// contents, keywords and system functions by member name, a Boolean as True or False,
// a number in its shortest decimal form.
QString TokenValueText(const TokenValue& value);

}  // namespace ZavikBasic::Compiler
