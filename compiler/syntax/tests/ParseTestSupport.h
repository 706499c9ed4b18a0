/*
 * Helpers shared by the parser tests. Each parse runs an editor text through SourceLineLoader and
 * then Parser::Parse. ParseError reduces a thrown SyntaxErrorException to line, column and bare
 * message, so table-driven tests can compare all three. Shape turns an expression tree into a
 * one-line outline by recursing over node kinds. AssignedValue wraps an expression as "x = <text>"
 * so it can be parsed as a statement. DumpLines collects what SyntaxDumper emits, one string per
 * line.
 */
#pragma once
// Helpers shared by the parser, label and dump tests.

#include "compiler/syntax/Parser.h"
#include "compiler/syntax/SourceLineLoader.h"
#include "compiler/syntax/SyntaxDumper.h"
#include "compiler/syntax/SyntaxErrorException.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <string>

namespace ZavikBasic::Compiler {

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace Testing {

// Parses an editor text (lines named "<editor>").
inline ProgramPtr ParseText(const QString& text) { return Parser::Parse(SourceLineLoader::LoadFromSource(text)); }
// Decodes the C string as UTF-8 before parsing.
inline ProgramPtr ParseText(const char* text) { return ParseText(QString::fromUtf8(text)); }

struct ErrorPosition {
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::string text;  // the message after "file:line:column: "
};

// The syntax error that parsing the text raises, or line 0 when it parses.
inline ErrorPosition ParseError(const QString& text) {
    try {
        ParseText(text);
    } catch (const SyntaxErrorException& e) {
        // Rebuilds the "file:line:column: " prefix from the exception's fields. The check that the
        // message starts with it ties the text to those fields. "<editor>:4:3: syntax error: x"
        // yields text "syntax error: x".
        const QString prefix = e.FileName() + QLatin1Char(':') + QString::number(e.LineNumber()) + QLatin1Char(':') +
                               QString::number(e.ColumnNumber()) + QStringLiteral(": ");
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
        return {e.LineNumber(), e.ColumnNumber(), e.Message().mid(prefix.size()).toStdString()};
    }
    return {};
}
inline ErrorPosition ParseError(const char* text) { return ParseError(QString::fromUtf8(text)); }

inline QStringList DumpLines(const SyntaxNode* node) {
    QStringList lines;
    // Dump hands each output line to the callback in order.
    SyntaxDumper::Dump([&](const QString& line) { lines.push_back(line); }, node);
    return lines;
}
inline QStringList DumpLines(const SyntaxNodePtr& node) { return DumpLines(node.get()); }

// The statements of a program or block.
inline const std::vector<StatementPtr>& Statements(const ProgramPtr& program) { return *program->Statements(); }
inline const std::vector<StatementPtr>& Statements(const BlockPtr& block) { return *block->Statements(); }

// The single statement of a one-statement program, as T.
template <class T>
SyntaxPtr<T> Only(const ProgramPtr& program) {
    const auto& statements = Statements(program);
    // EXPECT records a wrong count. at(0) still throws std::out_of_range on an empty program, so
    // the test cannot read past the end.
    EXPECT_EQ(statements.size(), 1u);
    auto statement = SyntaxCast<T>(statements.at(0));
    // SyntaxCast gives null on a type mismatch; throwing here names the actual record instead of
    // dereferencing null.
    if (!statement) throw std::runtime_error("unexpected record " + statements.at(0)->RecordName().toStdString());
    return statement;
}

// A compact outline of an expression: Add(1, Multiply(x, 2)), Call(f; a, b), Member(a.b), ...
inline std::string Shape(const ExpressionSyntax& e);
// A missing child prints as "null", so a dropped operand shows in the outline.
inline std::string Shape(const ExpressionPtr& e) { return e ? Shape(*e) : std::string("null"); }
inline std::string ShapeList(const ExpressionList& list) {
    std::string text;
    // Items are joined by ", ", and an empty list gives "". That is why a call with no arguments
    // reads "Call(f; )".
    for (const auto& item : *list) text += (text.empty() ? "" : ", ") + Shape(item);
    return text;
}
inline std::string Shape(const ExpressionSyntax& e) {
    switch (e.Kind()) {
    case eSyntaxKind::LiteralExpressionSyntax: {
        const auto& value = static_cast<const LiteralExpressionSyntax&>(e).Value();
        // QString::number prints a double in short form: 0.5 as "0.5", 3.0 as "3". Integers get an
        // "&" prefix so they differ from doubles, for example &H10 gives "&16".
        if (const auto* d = std::get_if<double>(&value)) return QString::number(*d).toStdString();
        if (const auto* i = std::get_if<qint64>(&value)) return "&" + std::to_string(*i);
        if (const auto* s = std::get_if<QString>(&value)) return "\"" + s->toStdString() + "\"";
        // Only bool remains; std::get throws std::bad_variant_access if the literal holds any
        // other type.
        return std::get<bool>(value) ? "True" : "False";
    }
    case eSyntaxKind::IdentifierExpressionSyntax:
        return static_cast<const IdentifierExpressionSyntax&>(e).Name().toStdString();
    case eSyntaxKind::NewExpressionSyntax:
        return "New(" + static_cast<const NewExpressionSyntax&>(e).TypeName().toStdString() + ")";
    case eSyntaxKind::ParenthesizedExpressionSyntax:
        return "Paren(" + Shape(static_cast<const ParenthesizedExpressionSyntax&>(e).Expression()) + ")";
    case eSyntaxKind::MemberAccessExpressionSyntax: {
        const auto& m = static_cast<const MemberAccessExpressionSyntax&>(e);
        return "Member(" + Shape(m.Target()) + "." + m.MemberName().toStdString() + ")";
    }
    case eSyntaxKind::IndexExpressionSyntax: {
        const auto& i = static_cast<const IndexExpressionSyntax&>(e);
        return "Index(" + Shape(i.Target()) + "; " + ShapeList(i.Indices()) + ")";
    }
    case eSyntaxKind::SystemFunctionReferenceExpressionSyntax:
        return "Ref(" +
               EnumMemberName(static_cast<const SystemFunctionReferenceExpressionSyntax&>(e).Function()).toStdString() +
               ")";
    case eSyntaxKind::InvocationExpressionSyntax: {
        const auto& c = static_cast<const InvocationExpressionSyntax&>(e);
        return "Call(" + Shape(c.Target()) + "; " + ShapeList(c.Arguments()) + ")";
    }
    case eSyntaxKind::SystemFunctionCallExpressionSyntax: {
        const auto& c = static_cast<const SystemFunctionCallExpressionSyntax&>(e);
        return "SysCall(" + EnumMemberName(c.Function()).toStdString() + "; " + ShapeList(c.Arguments()) + ")";
    }
    case eSyntaxKind::UnaryExpressionSyntax: {
        const auto& u = static_cast<const UnaryExpressionSyntax&>(e);
        // Prefix operators print by their enumerator name, for example Negate(2), Plus(a) or
        // Not(a).
        return EnumMemberName(u.Operator()).toStdString() + "(" + Shape(u.Operand()) + ")";
    }
    case eSyntaxKind::BinaryExpressionSyntax: {
        const auto& b = static_cast<const BinaryExpressionSyntax&>(e);
        return EnumMemberName(b.Operator()).toStdString() + "(" + Shape(b.Left()) + ", " + Shape(b.Right()) + ")";
    }
    // Any other kind prints as "?" with its record name, so the comparison fails with a readable
    // outline.
    default: return "?" + e.RecordName().toStdString();
    }
}

// The value expression of the single assignment "x = <text>".
inline ExpressionPtr AssignedValue(const QString& expressionText) {
    // The "x = " prefix shifts every column by four: the value's first character is at column 5.
    return Only<AssignmentStatementSyntax>(ParseText(QStringLiteral("x = ") + expressionText))->Value();
}

}  // namespace Testing
}  // namespace ZavikBasic::Compiler
