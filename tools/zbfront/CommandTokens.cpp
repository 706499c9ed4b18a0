/*
 * Prints what the source loader makes of FILE, one output line per logical line. RunTokens lists
 * each token's type name, value text and offset, and RunLines prints the line's text. Both prefix
 * each line with the location built by Location.
 */
#include "Commands.h"

#include "compiler/syntax/Token.h"

namespace ZavikBasic::Front {

namespace {

// Maps each listed token type to a fixed name. "?" covers any value outside these cases.
const char* TypeName(Compiler::eTokenType type) {
    switch (type) {
    case Compiler::eTokenType::Identifier: return "Identifier";
    case Compiler::eTokenType::Number: return "Number";
    case Compiler::eTokenType::Boolean: return "Boolean";
    case Compiler::eTokenType::String: return "String";
    case Compiler::eTokenType::Operator: return "Operator";
    case Compiler::eTokenType::Keyword: return "Keyword";
    case Compiler::eTokenType::SystemFunction: return "SystemFunction";
    }
    return "?";
}

// Joins the line's file name and line number, for example "main.zb:12".
QString Location(const Compiler::SourceLine& line) {
    return line.FileName + QLatin1Char(':') + QString::number(line.LineNumber);
}

}  // namespace

// One line per logical line: "file:line:" then each token as Type[value]@offset.
int RunTokens(const QString& file) {
    auto lines = LoadInput(file);
    // Next advances the sequence and returns false at the end, so Current is read only after Next
    // has succeeded.
    while (lines.Next()) {
        const Compiler::SourceLine& line = lines.Current();
        QString text = Location(line) + QLatin1Char(':');
        for (const Compiler::Token& token : *line.Tokens) {
            // Produces, for example, " Keyword[...]@4" for a keyword token at offset 4.
            text += QLatin1Char(' ') + QLatin1String(TypeName(token.Type)) + QLatin1Char('[') +
                    Compiler::TokenValueText(token.Value) + QStringLiteral("]@") + QString::number(token.Offset);
        }
        PrintLine(text);
    }
    return 0;
}

// One line per logical line: "file:line: text".
int RunLines(const QString& file) {
    auto lines = LoadInput(file);
    while (lines.Next()) {
        const Compiler::SourceLine& line = lines.Current();
        PrintLine(Location(line) + QStringLiteral(": ") + line.Text);
    }
    return 0;
}

}  // namespace ZavikBasic::Front
