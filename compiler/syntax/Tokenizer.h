#pragma once
// The language's only lexer. One call covers one logical line; the tokens are produced
// lazily, so a caller that stops early never sees an error further on.

#include "Token.h"
#include "common/Names.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ZavikBasic::Compiler {

template <typename V>
using NameTable = std::unordered_map<QString, V, NameHash, NameEqual>;

// One pass over the text; Next() delivers the tokens one by one.
class TokenCursor {
public:
    TokenCursor(QString text, QString fileName, std::int32_t lineNumber);
    // The next token, or nullopt at the end of the line (or at a comment).
    std::optional<Token> Next();

private:
    [[noreturn]] void Fail(qsizetype offset, const QString& message) const;

    QString m_text;
    QString m_fileName;
    std::int32_t m_lineNumber;
    qsizetype m_index = 0;
    bool m_checked = false;
    bool m_done = false;
};

// The tokens of one line; every enumeration scans the text again from its start.
class TokenSequence {
public:
    TokenSequence(QString text, QString fileName, std::int32_t lineNumber)
        : m_text(std::move(text)), m_fileName(std::move(fileName)), m_lineNumber(lineNumber) {}

    class iterator {
    public:
        using value_type = Token;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(TokenCursor cursor) : m_cursor(std::move(cursor)) { m_current = m_cursor->Next(); }
        const Token& operator*() const { return *m_current; }
        const Token* operator->() const { return &*m_current; }
        iterator& operator++() {
            m_current = m_cursor->Next();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const iterator& other) const { return !m_current && !other.m_current; }

    private:
        std::optional<TokenCursor> m_cursor;
        std::optional<Token> m_current;
    };

    TokenCursor Cursor() const { return TokenCursor(m_text, m_fileName, m_lineNumber); }
    iterator begin() const { return iterator(Cursor()); }
    iterator end() const { return iterator(); }
    std::vector<Token> ToVector() const;

private:
    QString m_text;
    QString m_fileName;
    std::int32_t m_lineNumber;
};

class Tokenizer {
public:
    // The character classes of names: a Unicode letter (Lu, Ll, Lt, Lm, Lo) and a decimal
    // digit (Nd), per UTF-16 unit.
    static bool IsLetter(char16_t c);
    static bool IsDecimalDigit(char16_t c);

    // Arguments are checked when the first token is requested: a null text, a blank file
    // name or a line number below 1 are argument errors.
    static TokenSequence Tokenize(const QString& text, const QString& fileName, std::int32_t lineNumber) {
        return TokenSequence(text, fileName, lineNumber);
    }

    static const NameTable<eBooleanValue>& BooleanNames();
    static const NameTable<eKeyword>& KeywordNames();
    static const NameTable<eSystemFunction>& SystemFunctionNames();
    // Base name of each suffixed system-function text -> the suffix ("AppDir" -> "$").
    static const NameTable<QString>& RequiredSystemFunctionSuffixes();
};

}  // namespace ZavikBasic::Compiler
