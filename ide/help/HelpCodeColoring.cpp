// Code examples coloured token by token with the language's tokenizer, so the help shows
// code as the editor does; comments are found first, line by line.
#include "HelpPageRenderer.h"

#include "common/Errors.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/syntax/Tokenizer.h"
#include "ide/editor/EditorText.h"
#include "ide/editor/RuntimeHelperFacts.h"

#include <QStringList>

namespace ZavikBasic::Ide {

using Compiler::eTokenType;
using Compiler::Token;

namespace {

void AddRun(std::vector<HelpCodeRun>& runs, QString text, HelpSyntaxKind kind) {
    if (!text.isEmpty()) runs.push_back({std::move(text), kind});
}

bool IsHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The number as written: digits with at most one point, or &H with its hexadecimal digits.
QString NumberTokenText(QStringView part, qsizetype offset) {
    qsizetype end = offset;
    if (part.mid(offset).startsWith(u"&H", Qt::CaseInsensitive)) {
        end += 2;
        while (end < part.size() && IsHexDigit(part[end])) ++end;
    } else {
        bool point = false;
        while (end < part.size() && (part[end].isDigit() || (part[end] == u'.' && !point))) {
            if (part[end] == u'.') point = true;
            ++end;
        }
    }
    return part.mid(offset, end - offset).toString();
}

QString TokenText(const Token& token, QStringView part) {
    switch (token.Type) {
    case eTokenType::Identifier: return token.Text();
    case eTokenType::Number: return NumberTokenText(part, token.Offset);
    case eTokenType::String: return u'"' + QString(token.Text()).replace(u'"', QStringLiteral("\"\"")) + u'"';
    case eTokenType::Keyword:
    case eTokenType::Boolean:
    case eTokenType::SystemFunction:
    case eTokenType::Operator: return Compiler::TokenValueText(token.Value);
    }
    return QString();
}

HelpSyntaxKind TokenKind(const Token& token) {
    switch (token.Type) {
    case eTokenType::Keyword: return HelpSyntaxKind::Keyword;
    case eTokenType::String: return HelpSyntaxKind::String;
    case eTokenType::Number: return HelpSyntaxKind::Number;
    case eTokenType::Boolean: return HelpSyntaxKind::Boolean;
    case eTokenType::SystemFunction: return HelpSyntaxKind::SystemFunction;
    case eTokenType::Operator: return HelpSyntaxKind::None;
    case eTokenType::Identifier:
        if (RuntimeHelperFacts::Find(token.Text())) return HelpSyntaxKind::SystemFunction;
        if (Compiler::RuntimeConstants::Names().Contains(token.Text())) return HelpSyntaxKind::RuntimeConstant;
        return HelpSyntaxKind::None;
    }
    return HelpSyntaxKind::None;
}

void AddTokenRuns(std::vector<HelpCodeRun>& runs, const QString& part) {
    if (part.isEmpty()) return;
    std::vector<Token> tokens;
    try {
        tokens = Compiler::Tokenizer::Tokenize(part, QStringLiteral("<input>"), 1).ToVector();
    } catch (const Exception&) {
        AddRun(runs, part, HelpSyntaxKind::None);  // what the tokenizer rejects stays plain
        return;
    }
    qsizetype position = 0;
    for (const Token& token : tokens) {
        const QString text = TokenText(token, part);
        if (text.isEmpty() || token.Offset < position) continue;
        AddRun(runs, part.mid(position, token.Offset - position), HelpSyntaxKind::None);
        AddRun(runs, text, TokenKind(token));
        position = token.Offset + text.size();
    }
    if (position < part.size()) AddRun(runs, part.mid(position), HelpSyntaxKind::None);
}

}  // namespace

qsizetype HelpPageRenderer::FindHelpCodeCommentStart(QStringView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"') {
            i = FindStringLiteralEnd(line, i);
        } else if (line[i] == u'\'') {
            return i;
        }
    }
    return -1;
}

std::vector<HelpCodeRun> HelpPageRenderer::ColorHelpCode(const QString& code) {
    std::vector<HelpCodeRun> runs;
    bool inBlockComment = false;
    const QStringList lines = code.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (n > 0) runs.push_back({QStringLiteral("\n"), HelpSyntaxKind::None});
        const QString& line = lines[n];
        qsizetype indent = 0;
        while (indent < line.size() && line[indent].isSpace()) ++indent;
        const QStringView key = QStringView(line).mid(indent);
        if (inBlockComment) {
            AddRun(runs, line, HelpSyntaxKind::Comment);
            if (key.compare(u"End Rem", Qt::CaseInsensitive) == 0) inBlockComment = false;
        } else if (key.compare(u"Rem", Qt::CaseInsensitive) == 0) {
            AddRun(runs, line, HelpSyntaxKind::Comment);
            inBlockComment = true;
        } else {
            const qsizetype comment = FindHelpCodeCommentStart(line);
            AddTokenRuns(runs, comment < 0 ? line : line.left(comment));
            if (comment >= 0) AddRun(runs, line.mid(comment), HelpSyntaxKind::Comment);
        }
    }
    return runs;
}

}  // namespace ZavikBasic::Ide
