// A small reader of C declarations: enough for a header of macros, enumerations, structures,
// typedefs and prototypes. Names inside parameter lists, structure bodies and function
// bodies are local and are left out.

#include "RuntimeHeaderNames.h"

#include "EmbeddedRuntimeFiles.h"

#include <QList>

#include <vector>

namespace ZavikBasic::Compiler {

namespace {

// Names are ASCII letters, digits and underscores; a digit may continue a name but never start
// one.
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The text without comments, string and character literals (they become a space).
QByteArray StripCommentsAndLiterals(const QByteArray& text) {
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const qsizetype end = text.indexOf("*/", i + 2);
            i = end < 0 ? text.size() : end + 1;
            result += ' ';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            // The loop stops on the newline and its ++i skips it, so emitting it here keeps the
            // line structure that the directive reading needs.
            result += '\n';
        } else if (c == '"' || c == '\'') {
            // A backslash skips the next character, so an escaped quote does not end the literal;
            // the outer ++i passes the closing quote.
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            // The tokenizer turns this pair of quotes into one '"' token, so extern "C" still
            // reads as extern followed by a quote.
            result += " \"\" ";
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

std::unordered_set<QString> ReadRuntimeHeaderNames(const QByteArray& headerText) {
    std::unordered_set<QString> names;
    const QByteArray text = StripCommentsAndLiterals(headerText);

    // Tokens of the declarations; directives give their macro names.
    std::vector<QByteArray> tokens;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Directive lines give no tokens; only #define contributes, its name being the name
        // characters right after it: MAX_N from "#define MAX_N 10", F from "#define F(x) x".
        if (trimmed.startsWith('#')) {
            const QByteArray directive = trimmed.mid(1).trimmed();
            if (directive.startsWith("define")) {
                const QByteArray rest = directive.mid(6).trimmed();
                qsizetype end = 0;
                while (end < rest.size() && IsNamePart(rest[end])) ++end;
                if (end > 0) names.insert(QString::fromLatin1(rest.left(end)));
            }
            continue;
        }
        for (qsizetype i = 0; i < line.size();) {
            if (IsNameStart(line[i])) {
                qsizetype end = i;
                while (end < line.size() && IsNamePart(line[end])) ++end;
                tokens.push_back(line.mid(i, end - i));
                i = end;
            } else if (line[i] == '"') {
                tokens.push_back(QByteArray("\""));
                i += 2;
            } else if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
                ++i;
            } else {
                tokens.push_back(line.mid(i, 1));
                ++i;
            }
        }
    }

    // Braces: 'e' an enumeration body, 'x' the braces of extern "C" (file scope goes on), 'b' any other.
    std::vector<char> braces;
    int depth = 0;  // braces other than 'x'
    int parentheses = 0;
    bool enumPending = false;
    bool externPending = false;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const QByteArray& token = tokens[k];
        const QByteArray next = k + 1 < tokens.size() ? tokens[k + 1] : QByteArray();
        const QByteArray previous = k > 0 ? tokens[k - 1] : QByteArray();
        if (token == "{") {
            // A brace after extern "" is 'x' and leaves depth alone, so declarations inside extern
            // "C" stay at file scope; both pending flags apply only to the very next brace.
            const char kind = externPending ? 'x' : enumPending ? 'e' : 'b';
            braces.push_back(kind);
            if (kind != 'x') ++depth;
            enumPending = externPending = false;
        } else if (token == "}") {
            // An unmatched closing brace is ignored.
            if (!braces.empty()) {
                if (braces.back() != 'x') --depth;
                braces.pop_back();
            }
        } else if (token == "(") {
            ++parentheses;
        } else if (token == ")") {
            --parentheses;
        } else if (token == ";") {
            // Ends a bodiless declaration such as "enum E e;" so that a later brace is not taken
            // for an enumeration body.
            enumPending = false;
        } else if (token == "extern" && next == "\"") {
            externPending = true;
        } else if (IsNameStart(token[0])) {
            if (token == "enum") enumPending = true;
            // Enumeration constants come first after "{" or "," in a body opened at file scope: in
            // "enum E { A, B = 2 }" that is A and B, while 2 is no name.
            const bool inEnum = !braces.empty() && braces.back() == 'e' && depth == 1;
            if (inEnum && parentheses == 0 && (previous == "{" || previous == ","))
                names.insert(QString::fromLatin1(token));
            // A file-scope name is one that the next token shows to be declared (function,
            // variable, array, initialised) or a tag after struct, enum or union; "int" in "int
            // Foo(void);" is followed by a name and is left out.
            if (depth == 0 && parentheses == 0 &&
                (next == "(" || next == ";" || next == "," || next == "{" || next == "=" || next == "[" ||
                 previous == "struct" || previous == "enum" || previous == "union"))
                names.insert(QString::fromLatin1(token));
        }
    }
    return names;
}

const std::unordered_set<QString>& RuntimeHeaderNames() {
    // Read once on first use; with no embedded header the set is empty.
    static const std::unordered_set<QString> names = [] {
        const auto header = EmbeddedRuntimeHeader();
        return header ? ReadRuntimeHeaderNames(*header) : std::unordered_set<QString>{};
    }();
    return names;
}

}  // namespace ZavikBasic::Compiler
