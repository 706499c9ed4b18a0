/*
 * Tests Tokenizer::Tokenize(text, fileName, lineNumber), which returns a lazily scanned sequence
 * of Token values (type, variant value, 0-based offset). Render turns tokens into one compact
 * string, so each case compares a single line. Scanning faults raise SyntaxErrorException, whose
 * message has the form "file:line:column: …" with a 1-based column, and that is thrown only once
 * scanning reaches the fault. Other tests cover decimal overflow as its own exception, the sharing
 * of name text, argument checks on the first request, the sizes and numbering of the vocabulary
 * tables, and Token equality and hashing.
 */
#include "common/DoubleFormat.h"
#include "compiler/syntax/SyntaxErrorException.h"
#include "compiler/syntax/Tokenizer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace ZavikBasic::Compiler {
namespace {

// Renders tokens compactly: Kind:value@offset, joined by blanks. Numbers show whether
// they are decimal (Number) or hexadecimal (Int64).
QString Render(const std::vector<Token>& tokens) {
    QStringList parts;
    for (const Token& t : tokens) {
        QString kind;
        switch (t.Type) {
        case eTokenType::Identifier: kind = QStringLiteral("Id"); break;
        case eTokenType::Number:
            // Decimal literals hold a double, and &H literals hold a qint64.
            kind = std::holds_alternative<double>(t.Value) ? QStringLiteral("Num") : QStringLiteral("Int64");
            break;
        case eTokenType::Boolean: kind = QStringLiteral("Bool"); break;
        case eTokenType::String: kind = QStringLiteral("Str"); break;
        case eTokenType::Operator: kind = QStringLiteral("Op"); break;
        case eTokenType::Keyword: kind = QStringLiteral("Kw"); break;
        case eTokenType::SystemFunction: kind = QStringLiteral("Sys"); break;
        }
        parts << kind + QLatin1Char(':') + TokenValueText(t.Value) + QLatin1Char('@') + QString::number(t.Offset);
    }
    return parts.join(QLatin1Char(' '));
}

std::vector<Token> Tok(const QString& text) {
    return Tokenizer::Tokenize(text, QStringLiteral("/p/f.zb"), 3).ToVector();
}

// A dot followed by a digit starts a number, so "a.5" gives 0.5 at offset 1. "1.2.3" splits into
// 1.2 and 0.3 at offset 3. "3." is read as the number 3, leaving x at offset 2. Leading zeros are
// dropped ("007", and "&H0…01" with 17 digits).
TEST(Tokenizer, ProducesTheExpectedTokens) {
    // Names needing a suffix, such as appdir$ or RNDFLOAT#, become system-function tokens without
    // the suffix, while "Str" needs none. Bare "Trim" or "Rnd" that is not followed by '(' stays
    // an identifier. Only <>, <= and >= combine, so "=<", "=>" and "><" give two operators each.
    const struct {
        const char16_t* text;
        const char* expected;
    } cases[] = {
        {u"", ""},
        {u"  \t \r ", ""},
        {u"   ' only a comment", ""},
        {u"x = \"it's\" ' comment", "Id:x@0 Op:=@2 Str:it's@4"},
        {u"s = \"say \"\"hi\"\"\"", "Id:s@0 Op:=@2 Str:say \"hi\"@4"},
        {u"\"\"", "Str:@0"},
        {u"\"a ' b\"", "Str:a ' b@0"},
        {u"a.5", "Id:a@0 Num:0.5@1"},
        {u"a.b", "Id:a@0 Op:.@1 Id:b@2"},
        {u"a\\b", "Id:a@0 Op:\\@1 Id:b@2"},
        {u"1.2.3", "Num:1.2@0 Num:0.3@3"},
        {u"3.x", "Num:3@0 Id:x@2"},
        {u"10 .5 007", "Num:10@0 Num:0.5@3 Num:7@6"},
        {u"&hff", "Int64:255@0"},
        {u"x=&H00000000000000001", "Id:x@0 Op:=@1 Int64:1@2"},
        {u"&H7FFFFFFFFFFFFFFF", "Int64:9223372036854775807@0"},
        {u"12345678901234567890.0", "Num:1.2345678901234567E+19@0"},
        {u"a$b _ x% y#z! q$", "Id:a$b@0 Id:_@4 Id:x%@6 Id:y#z!@9 Id:q$@14"},
        {u"TRUE true True False", "Bool:True@0 Bool:True@5 Bool:True@10 Bool:False@15"},
        {u"END if Rem", "Kw:End@0 Kw:If@4 Kw:Rem@7"},
        {u"appdir$ RNDFLOAT# Str Rnd!", "Sys:AppDir@0 Sys:RndFloat@8 Sys:Str@18 Sys:Rnd@22"},
        {u"Trim = 1", "Id:Trim@0 Op:=@5 Num:1@7"},
        {u"x = Rnd", "Id:x@0 Op:=@2 Id:Rnd@4"},
        {u"a<>b a<=b a>=b", "Id:a@0 Op:<>@1 Id:b@3 Id:a@5 Op:<=@6 Id:b@8 Id:a@10 Op:>=@11 Id:b@13"},
        {u"a=<b", "Id:a@0 Op:=@1 Op:<@2 Id:b@3"},
        {u"=> ><", "Op:=@0 Op:>@1 Op:>@3 Op:<@4"},
        {u"(),*+-/:[]^\\", "Op:(@0 Op:)@1 Op:,@2 Op:*@3 Op:+@4 Op:-@5 Op:/@6 Op::@7 Op:[@8 Op:]@9 Op:^@10 Op:\\@11"},
        {u"\u00f1ame = \u65e5\u672c", "Id:\u00f1ame@0 Op:=@5 Id:\u65e5\u672c@7"},
        {u"x\u0663 = 1", "Id:x\u0663@0 Op:=@3 Num:1@5"},
        {u"\"\U0001F600\" x", "Str:\U0001F600@0 Id:x@5"},
        {u"a\u00a0b", "Id:a@0 Id:b@2"},
        {u"x 'comment \"not a string", "Id:x@0"},
    };
    // Offsets are counted in UTF-16 units. In "\"\U0001F600\" x", the emoji takes offsets 1–2 and
    // the closing quote 3, so x lands at 5. A no-break space separates "a" from "b", and U+0663
    // may follow a letter in a name.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Render(Tok(text)).toStdString(), c.expected) << text.toStdString();
    }
}

TEST(Tokenizer, ReportsSyntaxErrorsAtTheFaultyColumn) {
    // before shows which tokens had already been delivered when the error was thrown; an empty
    // string means the fault came first.
    const struct {
        const char16_t* text;
        const char* message;
        int column;
        const char* before;  // tokens delivered before the error
    } cases[] = {
        {u"x = \"abc", "syntax error: unterminated string literal", 5, "Id:x@0 Op:=@2"},
        {u"\"ab\"\"", "syntax error: unterminated string literal", 1, ""},
        {u"s = Trim(x)", "syntax error: expected 'Trim$'", 5, "Id:s@0 Op:=@2"},
        {u"s = Trim (x)", "syntax error: expected 'Trim$'", 5, "Id:s@0 Op:=@2"},
        {u"s = trim(x)", "syntax error: expected 'trim$'", 5, "Id:s@0 Op:=@2"},
        {u"y = RndFloat()", "syntax error: expected 'RndFloat#'", 5, "Id:y@0 Op:=@2"},
        {u"x = &H", "syntax error: expected hexadecimal digits after '&H'", 5, "Id:x@0 Op:=@2"},
        {u"x = &HG", "syntax error: expected hexadecimal digits after '&H'", 5, "Id:x@0 Op:=@2"},
        {u"&H8000000000000000", "syntax error: hexadecimal integer literal is too large", 1, ""},
        {u"&H10000000000000000", "syntax error: hexadecimal integer literal is too large", 1, ""},
        {u"&HFFFFFFFFFFFFFFFFF", "syntax error: hexadecimal integer literal is too large", 1, ""},
        {u"a ; b", "syntax error: unexpected character ';'", 3, "Id:a@0"},
        {u"a & b", "syntax error: unexpected character '&'", 3, "Id:a@0"},
        {u"$x", "syntax error: unexpected character '$'", 1, ""},
        {u"x = ?", "syntax error: unexpected character '?'", 5, "Id:x@0 Op:=@2"},
        {u"{", "syntax error: unexpected character '{'", 1, ""},
        {u"\u0663", "syntax error: unexpected character '\u0663'", 1, ""},
        {u"\"\U0001F600\" \U0001F600", "syntax error: unexpected character '\U0001F600'", 6, "Str:\U0001F600@0"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        std::vector<Token> seen;
        try {
            // Tokens are collected one at a time, so those scanned before the fault are kept in
            // seen.
            for (const Token& t : Tokenizer::Tokenize(text, QStringLiteral("/p/f.zb"), 3)) seen.push_back(t);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const SyntaxErrorException& e) {
            // The column is the fault's offset plus 1. An unterminated string is reported at its
            // opening quote: in "x = \"abc", the quote is at offset 4, giving column 5. In
            // "\"ab\"\"", the doubled quote is an escape, so the string never closes and the
            // column is 1.
            EXPECT_EQ(e.Message().toStdString(),
                      "/p/f.zb:3:" + std::to_string(c.column) + ": " + std::string(c.message))
                << text.toStdString();
            EXPECT_EQ(e.FileName(), QStringLiteral("/p/f.zb"));
            EXPECT_EQ(e.LineNumber(), 3);
            EXPECT_EQ(e.ColumnNumber(), c.column);
            // Any hex value above 7FFFFFFFFFFFFFFF is "too large", whatever its digit count, so &H
            // cannot produce a negative value.
            EXPECT_EQ(Render(seen).toStdString(), c.before) << text.toStdString();
        }
    }
}

// 12345678901234567890 lies above the Int64 maximum and raises DecimalLiteralOverflowException
// rather than SyntaxErrorException. "12345678901234567890.0", with a fraction, is accepted in the
// table above.
TEST(Tokenizer, DecimalLiteralOverflowIsNotASyntaxError) {
    try {
        Tok(QStringLiteral("x = 12345678901234567890"));
        FAIL() << "no error";
    } catch (const SyntaxErrorException&) {
        FAIL() << "must not be a syntax error";
    } catch (const DecimalLiteralOverflowException& e) {
        // Callers report where the literal stands.
        EXPECT_EQ(e.FileName(), QStringLiteral("/p/f.zb"));
        EXPECT_EQ(e.LineNumber(), 3);
        // Column 5 is where the literal starts in "x = …", which the caller uses for its report.
        EXPECT_EQ(e.ColumnNumber(), 5);
    }
    // The Int64 maximum written in decimal is accepted but still held as a double, so it prints
    // rounded to 9.223372036854776E+18.
    EXPECT_EQ(Render(Tok(QStringLiteral("9223372036854775807"))), QStringLiteral("Num:9.223372036854776E+18@0"));
}

TEST(Tokenizer, IsLazyAndScansAgainOnEachEnumeration) {
    const auto tokens = Tokenizer::Tokenize(QStringLiteral("a ; b"), QStringLiteral("f"), 1);
    // Stopping before the faulty character never raises.
    auto it = tokens.begin();
    // Reading only the first token never reaches ';' at offset 2, so no error is thrown.
    EXPECT_EQ(it->Text(), QStringLiteral("a"));
    // A second enumeration starts from the beginning again.
    TokenCursor cursor = tokens.Cursor();
    EXPECT_EQ(cursor.Next()->Text(), QStringLiteral("a"));
    // The second Next() reaches ';', and the error appears only then.
    EXPECT_THROW(cursor.Next(), SyntaxErrorException);
}

// A name written again, on the same line or another, shares the first use's text rather
// than holding a copy of its own; names differing only in case stay apart.
TEST(Tokenizer, UsesOfANameShareOneText) {
    const auto first = Tokenizer::Tokenize(QStringLiteral("speed = speed + Speed"), QStringLiteral("f"), 1).ToVector();
    const auto second = Tokenizer::Tokenize(QStringLiteral("x = speed"), QStringLiteral("f"), 2).ToVector();
    ASSERT_EQ(first.size(), 5u);
    // Compares buffer addresses, not contents, so equal text alone would not pass.
    EXPECT_EQ(first[2].Text().constData(), first[0].Text().constData());
    // The sharing reaches across separate Tokenize calls, not only within one line.
    EXPECT_EQ(second[2].Text().constData(), first[0].Text().constData());
    EXPECT_EQ(first[4].Text(), QStringLiteral("Speed"));
    // "Speed" differs from "speed" only by case, yet gets its own buffer.
    EXPECT_NE(first[4].Text().constData(), first[0].Text().constData());
}

TEST(Tokenizer, ChecksItsArgumentsWhenTheFirstTokenIsRequested) {
    auto paramOf = [](const QString& text, const QString& file, int line) -> QString {
        auto tokens = Tokenizer::Tokenize(text, file, line);  // no check yet
        try {
            tokens.ToVector();
        } catch (const ArgumentException& e) {
            return e.ParamName();
        }
        return QStringLiteral("<none>");
    };
    // A null QString is rejected as "text", while an empty but non-null string scans to no tokens
    // and raises nothing.
    EXPECT_EQ(paramOf(QString(), QStringLiteral("f"), 1), QStringLiteral("text"));
    EXPECT_EQ(paramOf(QStringLiteral("x"), QString(), 1), QStringLiteral("fileName"));
    // A fileName holding only blanks and tabs is rejected just as a null one is.
    EXPECT_EQ(paramOf(QStringLiteral("x"), QStringLiteral(" \t"), 1), QStringLiteral("fileName"));
    EXPECT_EQ(paramOf(QStringLiteral("x"), QStringLiteral("f"), 0), QStringLiteral("lineNumber"));
    EXPECT_EQ(paramOf(QStringLiteral(""), QStringLiteral("f"), 1), QStringLiteral("<none>"));
    // Null text raises ArgumentNullException and line -1 raises ArgumentOutOfRangeException, and
    // the helper above catches both through ArgumentException.
    EXPECT_THROW(Tokenizer::Tokenize(QString(), QStringLiteral("f"), 1).ToVector(), ArgumentNullException);
    EXPECT_THROW(Tokenizer::Tokenize(QStringLiteral("x"), QStringLiteral("f"), -1).ToVector(),
                 ArgumentOutOfRangeException);
}

TEST(Tokenizer, VocabularyTables) {
    EXPECT_EQ(Tokenizer::BooleanNames().size(), 2u);
    EXPECT_EQ(Tokenizer::KeywordNames().size(), 34u);
    EXPECT_EQ(Tokenizer::SystemFunctionNames().size(), 211u);
    const auto& suffixes = Tokenizer::RequiredSystemFunctionSuffixes();
    EXPECT_EQ(suffixes.size(), 25u);
    // at() finds both "AppDir" and "rndfloat", so these lookups work with differing letter case.
    EXPECT_EQ(suffixes.at(QStringLiteral("AppDir")), QStringLiteral("$"));
    EXPECT_EQ(suffixes.at(QStringLiteral("rndfloat")), QStringLiteral("#"));
    EXPECT_EQ(suffixes.at(QStringLiteral("RndDouble")), QStringLiteral("!"));
    EXPECT_EQ(suffixes.at(QStringLiteral("Rnd")), QStringLiteral("!"));
    EXPECT_EQ(suffixes.at(QStringLiteral("JoyAxis")), QStringLiteral("#"));
    // "Str" has no entry, which is why "Str" above tokenizes without a suffix.
    EXPECT_EQ(suffixes.count(QStringLiteral("Str")), 0u);

    // Pins the positions of these members; inserting or reordering names in the tables makes these
    // checks fail.
    EXPECT_EQ(int(eSystemFunction::Cls), 0);
    EXPECT_EQ(int(eSystemFunction::AppDir), 10);
    EXPECT_EQ(int(eSystemFunction::Str), 194);
    EXPECT_EQ(int(eSystemFunction::Trim), 210);
    EXPECT_EQ(SystemFunctionName(eSystemFunction::RndFloat), QStringLiteral("RndFloat"));
    // SystemFunctionText adds the required suffix, while SystemFunctionName gives the bare name.
    EXPECT_EQ(SystemFunctionText(eSystemFunction::RndFloat), QStringLiteral("RndFloat#"));
    EXPECT_EQ(int(eKeyword::Wend), 32);
    EXPECT_EQ(KeywordName(eKeyword::ElseIf), QStringLiteral("ElseIf"));
}

TEST(Tokenizer, TokenEqualityComparesTypeValueAndOffset) {
    const Token a{eTokenType::Number, 16.0, 0};
    const Token hex{eTokenType::Number, qint64(16), 0};
    EXPECT_EQ(a, (Token{eTokenType::Number, 16.0, 0}));
    // The same number held as qint64 instead of double makes the tokens unequal.
    EXPECT_NE(a, hex);
    EXPECT_NE(a, (Token{eTokenType::Number, 16.0, 1}));
    // Identifier values compare with case, matching the separate text kept for "Speed" above.
    EXPECT_NE((Token{eTokenType::Identifier, QStringLiteral("count"), 0}),
              (Token{eTokenType::Identifier, QStringLiteral("Count"), 0}));
    // Equal tokens must hash alike so that Token can serve as a key in hashed containers.
    EXPECT_EQ(HashToken(a), HashToken(Token{eTokenType::Number, 16.0, 0}));
}

}  // namespace
}  // namespace ZavikBasic::Compiler
