/*
 * Turns tokenized source lines into a syntax tree, then runs label validation over the finished
 * tree. Parser::Parse creates a State, whose ParseProgram reads one statement at a time.
 * ParseStatement picks a parser from the line's first tokens, and block statements recurse through
 * ParseStatementsUntil until their closing line, all advancing the shared line index m_index.
 * Within a line, a TokenReader cursor feeds a precedence-climbing expression parser that returns
 * each node together with its tree height. Block depth, expression recursion depth and tree height
 * are all held under the one limit Parser::MaxNestingDepth, and every node and list is allocated
 * in the State's NodeArena.
 */
#include "Parser.h"

#include "NodeArena.h"
#include "SyntaxErrorException.h"
#include "common/Errors.h"
#include "common/Names.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ZavikBasic::Compiler {

namespace {

// A line whose Tokens is null reads as having no tokens. The static empty vector lets callers bind
// a reference without a null check.
const std::vector<Token>& TokensOf(const SourceLine& line) {
    static const std::vector<Token> none;
    return line.Tokens ? *line.Tokens : none;
}

QString Quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// The cursor over the tokens of one line, shared by the statement and expression parsers.
class TokenReader {
public:
    // position is the index of the first token to read. Statement parsers pass 1 to skip their
    // leading keyword, and 0 when the first token belongs to the statement (labels, assignments,
    // enum members). The reader holds references, so the line and its tokens must outlive it.
    TokenReader(const SourceLine& line, std::size_t position)
        : m_line(line), m_tokens(TokensOf(line)), m_position(position) {}

    const SourceLine& Line() const noexcept { return m_line; }
    bool AtEnd() const noexcept { return m_position >= m_tokens.size(); }

    // Unlike Consume, reading past the end here is an internal misuse and not a syntax error, so
    // callers test AtEnd first.
    const Token& Current() const {
        if (AtEnd()) throw InvalidOperationException(QStringLiteral("No current token is available."));
        return m_tokens[m_position];
    }
    // Past the end this raises a syntax error placed just after the line's text.
    const Token& Consume() {
        if (AtEnd()) throw Error(QStringLiteral("syntax error: unexpected end of line"));
        return m_tokens[m_position++];
    }
    bool CurrentIsOperator(QStringView text) const { return !AtEnd() && m_tokens[m_position].IsOperator(text); }
    // Consumes only on a match and leaves the position unchanged otherwise, so callers can try
    // alternatives in turn. The same holds for MatchKeyword.
    bool MatchOperator(QStringView text) {
        if (!CurrentIsOperator(text)) return false;
        ++m_position;
        return true;
    }
    bool MatchKeyword(eKeyword keyword) {
        if (AtEnd() || !m_tokens[m_position].IsKeyword(keyword)) return false;
        ++m_position;
        return true;
    }
    // Keywords, numbers, strings and system function names all fail here, so none of them can
    // serve as a variable, routine, label or type name.
    const Token& ConsumeIdentifier() {
        if (AtEnd() || m_tokens[m_position].Type != eTokenType::Identifier)
            throw Error(QStringLiteral("syntax error: expected identifier"));
        return m_tokens[m_position++];
    }
    // After "." or "\": a keyword is a member name there too (records of the runtime have a
    // field named Type), in the spelling written.
    QString ConsumeMemberName() {
        // The text is cut from the source at the keyword's offset, with the length of KeywordName,
        // so "r.type" yields "type" as written rather than the canonical spelling.
        if (!AtEnd() && m_tokens[m_position].Type == eTokenType::Keyword) {
            const Token& keyword = m_tokens[m_position++];
            return m_line.Text.mid(keyword.Offset, KeywordName(keyword.Keyword()).size());
        }
        return ConsumeIdentifier().Text();
    }
    void ExpectOperator(QStringView text) {
        if (!MatchOperator(text)) throw Error(QStringLiteral("syntax error: expected ") + Quoted(text.toString()));
    }
    void ExpectKeyword(eKeyword keyword) {
        if (!MatchKeyword(keyword))
            throw Error(QStringLiteral("syntax error: expected ") + Quoted(KeywordName(keyword)));
    }
    // A leftover token is reported with its own text at its own column.
    void ExpectEnd() const {
        if (AtEnd()) return;
        throw Error(QStringLiteral("syntax error: unexpected token ") + Quoted(TokenValueText(Current().Value)));
    }

    // At the token at the position, or just after the line when no token is left.
    SyntaxErrorException Error(const QString& message) const {
        // Columns are 1-based: a token at offset 0 is column 1, and the end-of-line position is
        // the text length plus 1. Example: for "x =" (length 3), a missing value is reported at
        // column 4.
        return Error(AtEnd() ? std::int32_t(m_line.Text.size() + 1) : Current().Offset + 1, message);
    }
    SyntaxErrorException Error(std::int32_t column, const QString& message) const {
        return SyntaxErrorException(m_line.FileName, m_line.LineNumber, column, message);
    }

private:
    const SourceLine& m_line;
    const std::vector<Token>& m_tokens;
    std::size_t m_position;
};

// An expression with the height of its tree (a leaf is 1; a call or index is one more than
// its target and its arguments), which the nesting limit bounds.
struct ParsedExpression {
    ExpressionPtr node;
    // The height lives only while parsing. It feeds CheckHeight and is not stored in the node.
    int height = 1;
};

// A higher value binds tighter: Or 1, And 2, comparisons 3, + and - 4, *, / and Mod 5, ^ 6. A
// result of 0 means the token is not a binary operator, and that ends ParseExpression's operator
// loop.
int GetBinaryPrecedence(const Token& token) {
    if (token.Type == eTokenType::Keyword) {
        switch (token.Keyword()) {
        case eKeyword::Or: return 1;
        case eKeyword::And: return 2;
        case eKeyword::Mod: return 5;
        default: return 0;
        }
    }
    if (token.Type != eTokenType::Operator) return 0;
    const QString& text = token.Text();
    // Every two-character operator counts as a comparison, without checking which one it is.
    if (text.size() == 2) return 3;  // "<=", ">=", "<>"
    switch (text.at(0).unicode()) {
    case u'=':
    case u'<':
    case u'>': return 3;
    case u'+':
    case u'-': return 4;
    case u'*':
    case u'/': return 5;
    case u'^': return 6;
    default: return 0;
    }
}

// Unary operators rank at 7, above every binary operator. Their operand is therefore one primary
// with its postfix forms, and nothing more.
int GetUnaryPrecedence(const Token& token) {
    if (token.IsKeyword(eKeyword::Not) || token.IsOperator(u"+") || token.IsOperator(u"-")) return 7;
    return 0;
}

// Reached only for tokens to which GetBinaryPrecedence gave a positive value; any other token
// raises an internal error, not a syntax error.
eBinaryOperator GetBinaryOperator(const Token& token) {
    if (token.IsKeyword(eKeyword::Or)) return eBinaryOperator::Or;
    if (token.IsKeyword(eKeyword::And)) return eBinaryOperator::And;
    if (token.IsKeyword(eKeyword::Mod)) return eBinaryOperator::Mod;
    if (token.Type == eTokenType::Operator) {
        const QString& text = token.Text();
        if (text == u"=") return eBinaryOperator::Equal;
        if (text == u"<>") return eBinaryOperator::NotEqual;
        if (text == u"<") return eBinaryOperator::Less;
        if (text == u"<=") return eBinaryOperator::LessOrEqual;
        if (text == u">") return eBinaryOperator::Greater;
        if (text == u">=") return eBinaryOperator::GreaterOrEqual;
        if (text == u"+") return eBinaryOperator::Add;
        if (text == u"-") return eBinaryOperator::Subtract;
        if (text == u"*") return eBinaryOperator::Multiply;
        if (text == u"/") return eBinaryOperator::Divide;
        if (text == u"^") return eBinaryOperator::Power;
    }
    throw InvalidOperationException(QStringLiteral("Unsupported binary operator ") +
                                    Quoted(TokenValueText(token.Value)));
}

eUnaryOperator GetUnaryOperator(const Token& token) {
    if (token.IsOperator(u"+")) return eUnaryOperator::Plus;
    if (token.IsOperator(u"-")) return eUnaryOperator::Negate;
    if (token.IsKeyword(eKeyword::Not)) return eUnaryOperator::Not;
    throw InvalidOperationException(QStringLiteral("Unsupported unary operator ") +
                                    Quoted(TokenValueText(token.Value)));
}

// Returns false for a line with no tokens, so a blank line never ends a block.
bool FirstTokenIs(const SourceLine& line, eKeyword keyword) {
    const auto& tokens = TokensOf(line);
    return !tokens.empty() && tokens[0].IsKeyword(keyword);
}
// End must be the first token and the given keyword the second. Tokens after those two are
// rejected later by ConsumeClosingLine.
bool IsEndLine(const SourceLine& line, eKeyword keyword) {
    const auto& tokens = TokensOf(line);
    return tokens.size() >= 2 && tokens[0].IsKeyword(eKeyword::End) && tokens[1].IsKeyword(keyword);
}
bool IsEndIfLine(const SourceLine& line) { return IsEndLine(line, eKeyword::If); }
bool IsEndSelectLine(const SourceLine& line) { return IsEndLine(line, eKeyword::Select); }
bool IsEndFunctionLine(const SourceLine& line) { return IsEndLine(line, eKeyword::Function); }
bool IsEndSubLine(const SourceLine& line) { return IsEndLine(line, eKeyword::Sub); }
bool IsEndTypeLine(const SourceLine& line) { return IsEndLine(line, eKeyword::Type); }
bool IsEndEnumLine(const SourceLine& line) { return IsEndLine(line, eKeyword::Enum); }
// Then and ElseIf bodies stop at ElseIf, Else or End If. The Else body uses IsEndIfLine alone.
bool IsIfBlockEnd(const SourceLine& line) {
    return FirstTokenIs(line, eKeyword::ElseIf) || FirstTokenIs(line, eKeyword::Else) || IsEndIfLine(line);
}
// A Case body stops at the next Case line, Case Else included, or at End Select.
bool IsCaseBlockEnd(const SourceLine& line) { return FirstTokenIs(line, eKeyword::Case) || IsEndSelectLine(line); }
bool IsDoBlockEnd(const SourceLine& line) { return FirstTokenIs(line, eKeyword::Loop); }
bool IsForBlockEnd(const SourceLine& line) { return FirstTokenIs(line, eKeyword::Next); }
bool IsRepeatBlockEnd(const SourceLine& line) { return FirstTokenIs(line, eKeyword::Until); }
bool IsWhileBlockEnd(const SourceLine& line) { return FirstTokenIs(line, eKeyword::Wend); }

// Rule of the dispatch table: an "=" with both bracket counters at zero makes an assignment.
bool HasAssignmentOperator(const std::vector<Token>& tokens) {
    // The counters keep an "=" inside call arguments or indices from counting. Example: "f(a = b)"
    // stays an expression statement, while "a[i] = b" becomes an assignment.
    int parentheses = 0, brackets = 0;
    for (const Token& token : tokens) {
        if (token.Type != eTokenType::Operator) continue;
        const QString& text = token.Text();
        if (text == u"(")
            ++parentheses;
        else if (text == u")")
            --parentheses;
        else if (text == u"[")
            ++brackets;
        else if (text == u"]")
            --brackets;
        else if (text == u"=" && parentheses == 0 && brackets == 0)
            return true;
    }
    return false;
}

template <class T>
std::vector<SyntaxPtr<T>> Reserved(std::size_t capacity) {
    std::vector<SyntaxPtr<T>> items;
    items.reserve(capacity);
    return items;
}

// The statement parsers stay out of ParseStatement's frame, which every level of block
// nesting repeats.
#define ZB_NOINLINE [[gnu::noinline]]

// The working state of one Parse call.
class State {
public:
    // Holds a reference to lines, so they must outlive the State. Each State makes its own arena
    // through m_arena's initializer.
    explicit State(const std::vector<SourceLine>& lines) : m_lines(lines) {}

    // Every statement parser consumes at least one line, so this loop ends. An empty input gives a
    // program with an empty statement list.
    ProgramPtr ParseProgram() {
        std::vector<StatementPtr> statements;
        while (m_index < m_lines.size()) statements.push_back(ParseStatement());
        return Make<ProgramSyntax>(List(std::move(statements)));
    }

private:
    using Predicate = bool (*)(const SourceLine&);

    // No bounds check. Callers first compare m_index with the line count, or call it after a
    // block-end predicate has matched the line.
    const SourceLine& CurrentLine() const { return m_lines[m_index]; }

    static SyntaxErrorException Error(const SourceLine& line, std::int32_t column, const QString& message) {
        return SyntaxErrorException(line.FileName, line.LineNumber, column, message);
    }
    // Returns 1 for a line without tokens, otherwise the 1-based column of its first token.
    static std::int32_t FirstColumn(const SourceLine& line) {
        const auto& tokens = TokensOf(line);
        return tokens.empty() ? 1 : tokens[0].Offset + 1;
    }
    // In statement blocks a line with no tokens is an error. Only Type and Enum bodies skip such
    // lines.
    [[noreturn]] ZB_NOINLINE static void ThrowNoStatement(const SourceLine& line) {
        throw Error(line, 1, QStringLiteral("syntax error: expected statement"));
    }
    // Used for keywords that only continue or close a block. Reaching one in ParseStatement means
    // no open block of the matching kind was waiting for it.
    [[noreturn]] ZB_NOINLINE static void ThrowUnexpected(const SourceLine& line, const char* what) {
        throw Error(line, FirstColumn(line),
                    QStringLiteral("syntax error: unexpected ") + Quoted(QString::fromLatin1(what)));
    }
    static StatementSyntax::Init StatementAt(const SourceLine& line, std::int32_t column) {
        return {line.FileName, line.LineNumber, column};
    }
    static ExpressionSyntax::Init ExpressionAt(const SourceLine& line, const Token& token) {
        return {line.FileName, line.LineNumber, token.Offset + 1};
    }
    // Wrapper nodes (parentheses, calls, member accesses, indices) take this location from an
    // inner node, so they report where their leftmost operand starts rather than where their own
    // token sits.
    static ExpressionSyntax::Init LocationOf(const ExpressionSyntax& expression) {
        return {expression.FileName(), expression.LineNumber(), expression.ColumnNumber()};
    }

    // ---- Nesting limits ----

    // Counts one level of expression recursion for as long as it lives.
    class ExpressionLevel {
    public:
        // Block depth and expression depth add up against one limit. A line nested inside d blocks
        // allows at most MaxNestingDepth - d ParseExpression calls in progress at once.
        ExpressionLevel(State& state, const TokenReader& reader) : m_state(state) {
            if (m_state.m_blockDepth + m_state.m_expressionDepth + 1 > Parser::MaxNestingDepth)
                throw reader.Error(TooDeepExpression());
            // The counter is only incremented after the check passes. A throw from the constructor
            // therefore leaves nothing for the destructor to undo.
            ++m_state.m_expressionDepth;
        }
        // Because the decrement is in a destructor, it runs during stack unwinding, which keeps
        // m_expressionDepth correct when a nested parse throws.
        ~ExpressionLevel() { --m_state.m_expressionDepth; }
        ExpressionLevel(const ExpressionLevel&) = delete;
        ExpressionLevel& operator=(const ExpressionLevel&) = delete;

    private:
        State& m_state;
    };

    static QString TooDeepExpression() { return QStringLiteral("syntax error: expression is too deeply nested"); }

    // A node of the given height, made at token, must stay inside the limit.
    void CheckHeight(int height, const TokenReader& reader, const Token& token) const {
        // Tree height needs its own check. Left-associative chains such as a + b + c + ... or
        // a.b.c.d are built in a loop without extra recursion, yet each step adds one level to the
        // tree.
        if (m_blockDepth + height > Parser::MaxNestingDepth) throw reader.Error(token.Offset + 1, TooDeepExpression());
    }

    // A block statement's body must stay inside the limit; checked before its header too.
    void CheckBlockNesting(const SourceLine& header) const {
        // Block statements call this before parsing their header, so an over-deep block is
        // reported at the header's first column and not somewhere inside its condition.
        if (m_blockDepth + 1 > Parser::MaxNestingDepth)
            throw Error(header, FirstColumn(header), QStringLiteral("syntax error: statement is too deeply nested"));
    }

    // ---- Statements ----

    StatementPtr ParseStatement() {
        // Dispatch order: a leading keyword first, then "name:" as a label, then an "=" at bracket
        // depth zero as an assignment, and anything else as an expression statement.
        const SourceLine& line = CurrentLine();
        const auto& tokens = TokensOf(line);
        if (tokens.empty()) ThrowNoStatement(line);
        const Token& first = tokens[0];
        if (first.Type == eTokenType::Keyword) {
            switch (first.Keyword()) {
            case eKeyword::While: return ParseWhile();
            // ThrowUnexpected is [[noreturn]], so these cases never fall through to the next
            // label.
            case eKeyword::Wend: ThrowUnexpected(line, "Wend");
            case eKeyword::Do: return ParseDo();
            case eKeyword::Loop: ThrowUnexpected(line, "Loop");
            case eKeyword::Goto: return ParseGoto();
            case eKeyword::Import: ThrowUnexpected(line, "Import");
            case eKeyword::If: return ParseIf();
            case eKeyword::ElseIf: ThrowUnexpected(line, "ElseIf");
            case eKeyword::Else: ThrowUnexpected(line, "Else");
            case eKeyword::Select: return ParseSelect();
            case eKeyword::Case: ThrowUnexpected(line, "Case");
            case eKeyword::Function: return ParseFunction();
            case eKeyword::Sub: return ParseSub();
            case eKeyword::Type: return ParseType();
            case eKeyword::Enum: return ParseEnum();
            case eKeyword::Field: ThrowUnexpected(line, "Field");
            case eKeyword::For: return ParseFor();
            case eKeyword::Next: ThrowUnexpected(line, "Next");
            case eKeyword::Repeat: return ParseRepeat();
            case eKeyword::Until: ThrowUnexpected(line, "Until");
            case eKeyword::Const: return ParseConst();
            case eKeyword::Dim: return ParseDim();
            case eKeyword::Return: return ParseReturn();
            // A bare End, or End followed by any other word, falls through to
            // ParseExpressionStatement. That rejects it, because End cannot start an expression.
            case eKeyword::End:
                if (IsEndIfLine(line)) ThrowUnexpected(line, "End If");
                if (IsEndSelectLine(line)) ThrowUnexpected(line, "End Select");
                if (IsEndFunctionLine(line)) ThrowUnexpected(line, "End Function");
                if (IsEndSubLine(line)) ThrowUnexpected(line, "End Sub");
                if (IsEndTypeLine(line)) ThrowUnexpected(line, "End Type");
                if (IsEndEnumLine(line)) ThrowUnexpected(line, "End Enum");
                break;
            default: break;
            }
        } else if (first.Type == eTokenType::Identifier && tokens.size() >= 2) {
            // The label test comes before the assignment test, so a line starting with "name:" is
            // always parsed as a label.
            if (tokens[1].IsOperator(u":")) return ParseLabel();
            if (HasAssignmentOperator(tokens)) return ParseAssignmentStatement();
        }
        return ParseExpressionStatement();
    }

    // Parses statements up to a line that satisfies isEnd (not consumed). Running out of
    // lines raises errorText at the header line's first token.
    std::vector<StatementPtr> ParseStatementsUntil(Predicate isEnd, const SourceLine& header, const char* errorText) {
        // The body's statements are parsed one level deeper. Nested block statements see the
        // raised m_blockDepth in their own checks and in CheckHeight.
        CheckBlockNesting(header);
        ++m_blockDepth;
        std::vector<StatementPtr> statements;
        for (;;) {
            // Running out of lines is reported at the block's header, not at the end of the input.
            if (m_index >= m_lines.size()) throw Error(header, FirstColumn(header), QString::fromLatin1(errorText));
            // The end line is left unconsumed. The caller reads its own tokens from it, such as
            // "Loop While x" or "Next i".
            if (isEnd(CurrentLine())) break;
            statements.push_back(ParseStatement());
        }
        --m_blockDepth;
        return statements;
    }
    BlockPtr ParseBlockUntil(Predicate isEnd, const SourceLine& header, const char* errorText) {
        return Make<BlockSyntax>(List(ParseStatementsUntil(isEnd, header, errorText)));
    }

    // The closing line of a block: its keywords, then nothing.
    void ConsumeClosingLine(std::size_t keywordCount) {
        // keywordCount is 1 for a closing keyword like Wend and 2 for "End X". Any token after
        // those is an error.
        TokenReader(CurrentLine(), keywordCount).ExpectEnd();
        ++m_index;
    }

    // Shared by If and ElseIf: a condition, then Then, then nothing more, so an If with its
    // statement on the same line is rejected.
    ExpressionPtr ParseConditionHeader(TokenReader& reader) {
        if (reader.AtEnd()) throw reader.Error(QStringLiteral("syntax error: expected condition"));
        ExpressionPtr condition = ParseExpression(reader, 0).node;
        reader.ExpectKeyword(eKeyword::Then);
        reader.ExpectEnd();
        return condition;
    }

    ZB_NOINLINE StatementPtr ParseWhile() {
        const SourceLine& header = CurrentLine();
        CheckBlockNesting(header);
        TokenReader reader(header, 1);
        // Without this check an empty While would be reported by ParseExpression as "expected
        // expression" instead of "expected condition".
        if (reader.AtEnd()) throw reader.Error(QStringLiteral("syntax error: expected condition"));
        ExpressionPtr condition = ParseExpression(reader, 0).node;
        reader.ExpectEnd();
        ++m_index;
        auto statements = ParseStatementsUntil(IsWhileBlockEnd, header, "syntax error: expected 'Wend'");
        ConsumeClosingLine(1);
        return Make<WhileStatementSyntax>(StatementAt(header, FirstColumn(header)), std::move(condition),
                                          List(std::move(statements)));
    }

    ZB_NOINLINE StatementPtr ParseIf() {
        static const char* const missingEnd = "syntax error: expected 'End If'";
        const SourceLine& header = CurrentLine();
        CheckBlockNesting(header);
        TokenReader reader(header, 1);
        ExpressionPtr condition = ParseConditionHeader(reader);
        ++m_index;
        BlockPtr thenBlock = ParseBlockUntil(IsIfBlockEnd, header, missingEnd);

        std::vector<SyntaxPtr<ElseIfClauseSyntax>> elseIfClauses;
        // The Then block and each ElseIf body ended on the current line. An ElseIf there opens
        // another clause.
        while (FirstTokenIs(CurrentLine(), eKeyword::ElseIf)) {
            const SourceLine& clauseLine = CurrentLine();
            TokenReader clauseReader(clauseLine, 1);
            ExpressionPtr clauseCondition = ParseConditionHeader(clauseReader);
            ++m_index;
            // A missing End If inside an ElseIf body is still reported at the If header.
            BlockPtr body = ParseBlockUntil(IsIfBlockEnd, header, missingEnd);
            elseIfClauses.push_back(Make<ElseIfClauseSyntax>(clauseLine.FileName, clauseLine.LineNumber,
                                                             FirstColumn(clauseLine), std::move(clauseCondition),
                                                             std::move(body)));
        }

        BlockPtr elseBlock;
        if (FirstTokenIs(CurrentLine(), eKeyword::Else)) {
            // Else must stand alone on its line.
            TokenReader(CurrentLine(), 1).ExpectEnd();
            ++m_index;
            elseBlock = ParseBlockUntil(IsEndIfLine, header, missingEnd);
        }
        // The current line must be End If here. Else bodies stop only there, and any ElseIf or
        // Else line has already been consumed.
        ConsumeClosingLine(2);
        return Make<IfStatementSyntax>(StatementAt(header, FirstColumn(header)), std::move(condition),
                                       std::move(thenBlock), List(std::move(elseIfClauses)), std::move(elseBlock));
    }

    // After the header only Case lines, Case Else and End Select may follow. A statement before
    // the first Case is rejected inside the loop.
    ZB_NOINLINE StatementPtr ParseSelect() {
        static const char* const missingEnd = "syntax error: expected 'End Select'";
        const SourceLine& header = CurrentLine();
        CheckBlockNesting(header);
        TokenReader reader(header, 1);
        ExpressionPtr expression = ParseExpression(reader, 0).node;
        reader.ExpectEnd();
        ++m_index;

        std::vector<SyntaxPtr<CaseClauseSyntax>> cases;
        BlockPtr defaultCase;
        for (;;) {
            // Between clauses this loop checks for the end of input itself, since it is not inside
            // ParseStatementsUntil.
            if (m_index >= m_lines.size()) throw Error(header, FirstColumn(header), QString::fromLatin1(missingEnd));
            const SourceLine& line = CurrentLine();
            if (IsEndSelectLine(line)) break;
            if (!FirstTokenIs(line, eKeyword::Case))
                throw Error(line, FirstColumn(line), QStringLiteral("syntax error: expected 'Case' or 'End Select'"));
            TokenReader caseReader(line, 1);
            // Case Else ends the clause list: its body runs to End Select. A later Case line
            // therefore becomes a statement in that body, and ParseStatement rejects it.
            if (caseReader.MatchKeyword(eKeyword::Else)) {
                caseReader.ExpectEnd();
                ++m_index;
                defaultCase = ParseBlockUntil(IsEndSelectLine, header, missingEnd);
                break;
            }
            std::vector<SyntaxPtr<CaseItemSyntax>> items;
            // A Case line holds one or more comma-separated items. "Case 1, 3 To 5" gives a value
            // item and a range item.
            do {
                items.push_back(ParseCaseItem(caseReader));
            } while (caseReader.MatchOperator(u","));
            caseReader.ExpectEnd();
            ++m_index;
            BlockPtr body = ParseBlockUntil(IsCaseBlockEnd, header, missingEnd);
            cases.push_back(Make<CaseClauseSyntax>(line.FileName, line.LineNumber, FirstColumn(line),
                                                   List(std::move(items)), std::move(body)));
        }
        ConsumeClosingLine(2);
        return Make<SelectStatementSyntax>(StatementAt(header, FirstColumn(header)), std::move(expression),
                                           List(std::move(cases)), std::move(defaultCase));
    }

    SyntaxPtr<CaseItemSyntax> ParseCaseItem(TokenReader& reader) {
        ExpressionPtr start = ParseExpression(reader, 0).node;
        // Each item is located at its start expression, including a range item.
        const CaseItemSyntax::Init location{start->FileName(), start->LineNumber(), start->ColumnNumber()};
        if (reader.MatchKeyword(eKeyword::To)) {
            ExpressionPtr end = ParseExpression(reader, 0).node;
            return Make<CaseRangeSyntax>(location, std::move(start), std::move(end));
        }
        return Make<CaseValueSyntax>(location, std::move(start));
    }

    // Kind None always comes with a null expression.
    std::pair<eDoLoopConditionKind, ExpressionPtr> ParseOptionalDoLoopCondition(TokenReader& reader) {
        if (reader.MatchKeyword(eKeyword::While)) return {eDoLoopConditionKind::While, ParseExpression(reader, 0).node};
        if (reader.MatchKeyword(eKeyword::Until)) return {eDoLoopConditionKind::Until, ParseExpression(reader, 0).node};
        return {eDoLoopConditionKind::None, nullptr};
    }

    // A condition may sit on the Do line or on the Loop line, but not both. With neither, the loop
    // has placement None and no condition.
    ZB_NOINLINE StatementPtr ParseDo() {
        const SourceLine& header = CurrentLine();
        CheckBlockNesting(header);
        TokenReader reader(header, 1);
        auto [topKind, topCondition] = ParseOptionalDoLoopCondition(reader);
        reader.ExpectEnd();
        ++m_index;
        BlockPtr body = ParseBlockUntil(IsDoBlockEnd, header, "syntax error: expected 'Loop'");

        const SourceLine& loopLine = CurrentLine();
        TokenReader loopReader(loopLine, 1);
        auto [bottomKind, bottomCondition] = ParseOptionalDoLoopCondition(loopReader);
        loopReader.ExpectEnd();
        // Both conditions are fully parsed before this check, so a syntax error inside either one
        // is reported first.
        if (topKind != eDoLoopConditionKind::None && bottomKind != eDoLoopConditionKind::None)
            throw Error(loopLine, FirstColumn(loopLine),
                        QStringLiteral("syntax error: condition already specified for 'Do' loop"));
        ++m_index;

        eDoLoopConditionPlacement placement = eDoLoopConditionPlacement::None;
        eDoLoopConditionKind kind = eDoLoopConditionKind::None;
        ExpressionPtr condition;
        if (topKind != eDoLoopConditionKind::None) {
            placement = eDoLoopConditionPlacement::Top;
            kind = topKind;
            condition = std::move(topCondition);
        } else if (bottomKind != eDoLoopConditionKind::None) {
            placement = eDoLoopConditionPlacement::Bottom;
            kind = bottomKind;
            condition = std::move(bottomCondition);
        }
        return Make<DoLoopStatementSyntax>(StatementAt(header, FirstColumn(header)), std::move(body), placement, kind,
                                           std::move(condition));
    }

    // Header shape: For name = start To end, with an optional Step value. The loop body is parsed
    // one block level deeper.
    ZB_NOINLINE StatementPtr ParseFor() {
        const SourceLine& header = CurrentLine();
        CheckBlockNesting(header);
        TokenReader reader(header, 1);
        const Token& name = reader.ConsumeIdentifier();
        reader.ExpectOperator(u"=");
        ExpressionPtr startValue = ParseExpression(reader, 0).node;
        reader.ExpectKeyword(eKeyword::To);
        ExpressionPtr endValue = ParseExpression(reader, 0).node;
        ExpressionPtr stepValue;
        if (reader.MatchKeyword(eKeyword::Step)) stepValue = ParseExpression(reader, 0).node;
        reader.ExpectEnd();
        ++m_index;
        BlockPtr body = ParseBlockUntil(IsForBlockEnd, header, "syntax error: expected 'Next'");

        TokenReader nextReader(CurrentLine(), 1);
        // Next may omit the variable. If it names one, that name must match the For variable under
        // NamesEqual.
        if (!nextReader.AtEnd()) {
            const Token& nextName = nextReader.ConsumeIdentifier();
            if (!NamesEqual(nextName.Text(), name.Text()))
                throw nextReader.Error(nextName.Offset + 1,
                                       QStringLiteral("syntax error: expected ") + Quoted(name.Text()));
            nextReader.ExpectEnd();
        }
        ++m_index;
        // The loop variable node is made after the body has been parsed, but its location is the
        // name token in the header line.
        auto variable = Make<IdentifierExpressionSyntax>(ExpressionAt(header, name), name.Text());
        return Make<ForStatementSyntax>(StatementAt(header, FirstColumn(header)), std::move(variable),
                                        std::move(startValue), std::move(endValue), std::move(stepValue),
                                        std::move(body));
    }

    // Nothing may follow Repeat on its line. The Until line must carry a condition, since
    // ParseExpression throws when it is empty.
    ZB_NOINLINE StatementPtr ParseRepeat() {
        const SourceLine& header = CurrentLine();
        CheckBlockNesting(header);
        TokenReader(header, 1).ExpectEnd();
        ++m_index;
        BlockPtr body = ParseBlockUntil(IsRepeatBlockEnd, header, "syntax error: expected 'Until'");
        TokenReader untilReader(CurrentLine(), 1);
        ExpressionPtr condition = ParseExpression(untilReader, 0).node;
        untilReader.ExpectEnd();
        ++m_index;
        return Make<RepeatStatementSyntax>(StatementAt(header, FirstColumn(header)), std::move(body),
                                           std::move(condition));
    }

    // The parameter list needs its parentheses even when empty, as in "Function f()", and the As
    // return type is optional.
    ZB_NOINLINE StatementPtr ParseFunction() {
        const SourceLine& header = CurrentLine();
        CheckBlockNesting(header);
        TokenReader reader(header, 1);
        const Token& name = reader.ConsumeIdentifier();
        auto parameters = ParseParameterList(reader);
        auto returnType = ParseOptionalTypeClause(reader);
        reader.ExpectEnd();
        ++m_index;
        BlockPtr body = ParseBlockUntil(IsEndFunctionLine, header, "syntax error: expected 'End Function'");
        ConsumeClosingLine(2);
        return Make<FunctionDeclarationStatementSyntax>(StatementAt(header, FirstColumn(header)), name.Text(),
                                                        std::move(parameters), std::move(returnType), std::move(body));
    }

    // Like ParseFunction but without a return type. An As clause after the parameters is left over
    // and rejected by ExpectEnd.
    ZB_NOINLINE StatementPtr ParseSub() {
        const SourceLine& header = CurrentLine();
        CheckBlockNesting(header);
        TokenReader reader(header, 1);
        const Token& name = reader.ConsumeIdentifier();
        auto parameters = ParseParameterList(reader);
        reader.ExpectEnd();
        ++m_index;
        BlockPtr body = ParseBlockUntil(IsEndSubLine, header, "syntax error: expected 'End Sub'");
        ConsumeClosingLine(2);
        return Make<SubDeclarationStatementSyntax>(StatementAt(header, FirstColumn(header)), name.Text(),
                                                   std::move(parameters), std::move(body));
    }

    // Type bodies are not statement lists. There is no nesting check, and only Field lines, blank
    // lines and End Type may appear.
    ZB_NOINLINE StatementPtr ParseType() {
        const SourceLine& header = CurrentLine();
        TokenReader reader(header, 1);
        const Token& name = reader.ConsumeIdentifier();
        reader.ExpectEnd();
        ++m_index;
        std::vector<SyntaxPtr<VariableDeclaratorSyntax>> fields;
        for (;;) {
            if (m_index >= m_lines.size())
                throw Error(header, FirstColumn(header), QStringLiteral("syntax error: expected 'End Type'"));
            const SourceLine& line = CurrentLine();
            if (IsEndTypeLine(line)) break;
            // Blank lines are skipped here, unlike in statement blocks.
            if (TokensOf(line).empty()) {
                ++m_index;
                continue;
            }
            if (!FirstTokenIs(line, eKeyword::Field))
                throw Error(line, FirstColumn(line), QStringLiteral("syntax error: expected 'Field' or 'End Type'"));
            TokenReader fieldReader(line, 1);
            // One Field line may declare several comma-separated fields, each with its own
            // dimensions and type clause.
            do {
                fields.push_back(ParseVariableDeclarator(fieldReader));
            } while (fieldReader.MatchOperator(u","));
            fieldReader.ExpectEnd();
            ++m_index;
        }
        ConsumeClosingLine(2);
        return Make<TypeDeclarationStatementSyntax>(StatementAt(header, FirstColumn(header)), name.Text(),
                                                    List(std::move(fields)));
    }

    // Each member line is a name with an optional "= value", one member per line. Blank lines are
    // skipped.
    ZB_NOINLINE StatementPtr ParseEnum() {
        const SourceLine& header = CurrentLine();
        TokenReader reader(header, 1);
        const Token& name = reader.ConsumeIdentifier();
        reader.ExpectEnd();
        ++m_index;
        std::vector<SyntaxPtr<EnumMemberSyntax>> members;
        for (;;) {
            if (m_index >= m_lines.size())
                throw Error(header, FirstColumn(header), QStringLiteral("syntax error: expected 'End Enum'"));
            const SourceLine& line = CurrentLine();
            if (IsEndEnumLine(line)) break;
            const auto& tokens = TokensOf(line);
            if (tokens.empty()) {
                ++m_index;
                continue;
            }
            if (tokens[0].Type != eTokenType::Identifier)
                throw Error(line, FirstColumn(line),
                            QStringLiteral("syntax error: expected enum member name or 'End Enum'"));
            // Starts at position 0, because the member name is the first token.
            TokenReader memberReader(line, 0);
            const Token& memberName = memberReader.ConsumeIdentifier();
            ExpressionPtr value;
            if (memberReader.MatchOperator(u"=")) value = ParseExpression(memberReader, 0).node;
            memberReader.ExpectEnd();
            members.push_back(Make<EnumMemberSyntax>(line.FileName, line.LineNumber, memberName.Offset + 1,
                                                     memberName.Text(), std::move(value)));
            ++m_index;
        }
        ConsumeClosingLine(2);
        return Make<EnumDeclarationStatementSyntax>(StatementAt(header, FirstColumn(header)), name.Text(),
                                                    List(std::move(members)));
    }

    // Each constant needs "= value", and several constants may share one line separated by commas.
    ZB_NOINLINE StatementPtr ParseConst() {
        const SourceLine& line = CurrentLine();
        TokenReader reader(line, 1);
        std::vector<SyntaxPtr<ConstantDeclaratorSyntax>> constants;
        do {
            constants.push_back(ParseConstantDeclarator(reader));
        } while (reader.MatchOperator(u","));
        reader.ExpectEnd();
        ++m_index;
        return Make<ConstStatementSyntax>(StatementAt(line, FirstColumn(line)), List(std::move(constants)));
    }

    ZB_NOINLINE StatementPtr ParseDim() {
        const SourceLine& line = CurrentLine();
        TokenReader reader(line, 1);
        std::vector<SyntaxPtr<VariableDeclaratorSyntax>> variables;
        do {
            variables.push_back(ParseVariableDeclarator(reader));
        } while (reader.MatchOperator(u","));
        reader.ExpectEnd();
        ++m_index;
        return Make<DimStatementSyntax>(StatementAt(line, FirstColumn(line)), List(std::move(variables)));
    }

    // The value is optional: a bare Return gives a null expression.
    ZB_NOINLINE StatementPtr ParseReturn() {
        const SourceLine& line = CurrentLine();
        TokenReader reader(line, 1);
        ExpressionPtr expression;
        if (!reader.AtEnd()) expression = ParseExpression(reader, 0).node;
        reader.ExpectEnd();
        ++m_index;
        return Make<ReturnStatementSyntax>(StatementAt(line, FirstColumn(line)), std::move(expression));
    }

    // Only the label name is stored. Whether it resolves is decided by LabelValidator once the
    // whole program has been parsed.
    ZB_NOINLINE StatementPtr ParseGoto() {
        const SourceLine& line = CurrentLine();
        TokenReader reader(line, 1);
        const Token& name = reader.ConsumeIdentifier();
        reader.ExpectEnd();
        ++m_index;
        return Make<GotoStatementSyntax>(StatementAt(line, FirstColumn(line)), name.Text());
    }

    // The label must be alone on its line; any token after the colon is an error.
    ZB_NOINLINE StatementPtr ParseLabel() {
        const SourceLine& line = CurrentLine();
        TokenReader reader(line, 0);
        const Token& name = reader.ConsumeIdentifier();
        reader.ExpectOperator(u":");
        reader.ExpectEnd();
        ++m_index;
        return Make<LabelStatementSyntax>(StatementAt(line, FirstColumn(line)), name.Text());
    }

    ZB_NOINLINE StatementPtr ParseAssignmentStatement() {
        const SourceLine& line = CurrentLine();
        TokenReader reader(line, 0);
        ExpressionPtr target = ParseAssignmentTarget(reader);
        reader.ExpectOperator(u"=");
        ExpressionPtr value = ParseExpression(reader, 0).node;
        reader.ExpectEnd();
        ++m_index;
        // The statement is placed at the target's column, which is the line's first token.
        const std::int32_t column = target->ColumnNumber();
        return Make<AssignmentStatementSyntax>(StatementAt(line, column), std::move(target), std::move(value));
    }

    // A name with member accesses and [index] suffixes; parentheses are not part of a target.
    ExpressionPtr ParseAssignmentTarget(TokenReader& reader) {
        const Token& name = reader.ConsumeIdentifier();
        // The target starts as a leaf of height 1, so CheckHeight still applies to long member or
        // index chains.
        ParsedExpression target{Make<IdentifierExpressionSyntax>(ExpressionAt(reader.Line(), name), name.Text()), 1};
        for (;;) {
            if (reader.AtEnd()) break;
            const Token& token = reader.Current();
            if (token.IsOperator(u".") || token.IsOperator(u"\\")) {
                reader.Consume();
                target = MemberAccess(reader, token, std::move(target));
            } else if (token.IsOperator(u"[")) {
                reader.Consume();
                target = IndexSuffix(reader, token, std::move(target));
            } else {
                // "(" is not part of a target, so "f(1) = 2" fails at ExpectOperator with
                // "expected '='".
                break;
            }
        }
        return target.node;
    }

    // Three shapes. A system function or identifier not followed by "(" is a call with
    // unparenthesized arguments, as in "Print x, y". Otherwise the whole line is parsed as an
    // expression, and the result must be a call, as in "Print(x)" or "obj.Run(1)".
    ZB_NOINLINE StatementPtr ParseExpressionStatement() {
        const SourceLine& line = CurrentLine();
        const auto& tokens = TokensOf(line);
        const Token& first = tokens[0];
        const bool openParenthesisFollows = tokens.size() >= 2 && tokens[1].IsOperator(u"(");
        ExpressionPtr call;
        if (first.Type == eTokenType::SystemFunction && !openParenthesisFollows) {
            TokenReader reader(line, 1);
            auto [arguments, height] = ParseTrailingArguments(reader);
            // The call node is one level above its tallest argument. With no arguments height is
            // 0, so a bare "Print" has height 1.
            CheckHeight(height + 1, reader, first);
            call = Make<SystemFunctionCallExpressionSyntax>(ExpressionAt(line, first), first.Function(),
                                                            std::move(arguments));
        } else if (first.Type == eTokenType::Identifier && !openParenthesisFollows) {
            TokenReader reader(line, 1);
            auto [arguments, height] = ParseTrailingArguments(reader);
            CheckHeight(height + 1, reader, first);
            auto target = Make<IdentifierExpressionSyntax>(ExpressionAt(line, first), first.Text());
            call = Make<InvocationExpressionSyntax>(ExpressionAt(line, first), std::move(target), std::move(arguments));
        } else {
            TokenReader reader(line, 0);
            call = ParseExpression(reader, 0).node;
            reader.ExpectEnd();
            // Only calls may stand as statements. Lines like "x + 1" or "(f)" are rejected here.
            if (!call->Is<InvocationExpressionSyntax>() && !call->Is<SystemFunctionCallExpressionSyntax>())
                throw reader.Error(call->ColumnNumber(),
                                   QStringLiteral("syntax error: expected routine or system function call"));
        }
        ++m_index;
        // The statement column is always 1, whatever the indentation of the call.
        return Make<ExpressionStatementSyntax>(StatementAt(line, 1), std::move(call));
    }

    // Arguments of a call statement written without parentheses.
    std::pair<ExpressionList, int> ParseTrailingArguments(TokenReader& reader) {
        std::vector<ExpressionPtr> arguments;
        int height = 0;
        while (!reader.AtEnd()) {
            ParsedExpression argument = ParseExpression(reader, 0);
            height = std::max(height, argument.height);
            arguments.push_back(std::move(argument.node));
            if (!reader.MatchOperator(u",")) break;
        }
        reader.ExpectEnd();
        return {List(std::move(arguments)), height};
    }

    // ---- Declarators, parameters and type clauses ----

    SyntaxPtr<ParameterSyntax> ParseParameter(TokenReader& reader) {
        // A parameter is a name, then an optional array rank in parentheses, then an optional As
        // type.
        const Token& name = reader.ConsumeIdentifier();
        const std::int32_t arrayRank = ParseOptionalParameterArrayRank(reader);
        auto typeClause = ParseOptionalTypeClause(reader);
        return Make<ParameterSyntax>(reader.Line().FileName, reader.Line().LineNumber, name.Offset + 1, name.Text(),
                                     std::move(typeClause), arrayRank);
    }

    // "()" gives an empty list. A trailing comma fails as a missing identifier.
    SyntaxList<ParameterSyntax> ParseParameterList(TokenReader& reader) {
        reader.ExpectOperator(u"(");
        std::vector<SyntaxPtr<ParameterSyntax>> parameters;
        if (!reader.MatchOperator(u")")) {
            do {
                parameters.push_back(ParseParameter(reader));
            } while (reader.MatchOperator(u","));
            reader.ExpectOperator(u")");
        }
        return List(std::move(parameters));
    }

    // The rank is one more than the number of commas: "()" gives 1, "(,)" gives 2, "(,,)" gives 3.
    // Without parentheses the result is 0, which marks a parameter that is not an array.
    static std::int32_t ParseOptionalParameterArrayRank(TokenReader& reader) {
        if (!reader.MatchOperator(u"(")) return 0;
        std::int32_t rank = 1;
        while (reader.MatchOperator(u",")) ++rank;
        reader.ExpectOperator(u")");
        return rank;
    }

    // Returns null when As is absent. The type name must be a plain identifier.
    SyntaxPtr<TypeClauseSyntax> ParseOptionalTypeClause(TokenReader& reader) {
        if (!reader.MatchKeyword(eKeyword::As)) return nullptr;
        const Token& name = reader.ConsumeIdentifier();
        return Make<TypeClauseSyntax>(reader.Line().FileName, reader.Line().LineNumber, name.Offset + 1, name.Text());
    }

    // The type clause comes before "=", as in "Const x As Integer = 1".
    SyntaxPtr<ConstantDeclaratorSyntax> ParseConstantDeclarator(TokenReader& reader) {
        const Token& name = reader.ConsumeIdentifier();
        auto typeClause = ParseOptionalTypeClause(reader);
        reader.ExpectOperator(u"=");
        ExpressionPtr value = ParseExpression(reader, 0).node;
        return Make<ConstantDeclaratorSyntax>(DeclaratorAt(reader, name), std::move(typeClause), std::move(value));
    }

    // "x()" is an array with no dimensions (isExplicitArray set), "x(10, 20)" has two dimension
    // expressions, and a plain "x" is not an array.
    SyntaxPtr<VariableDeclaratorSyntax> ParseVariableDeclarator(TokenReader& reader) {
        const Token& name = reader.ConsumeIdentifier();
        std::vector<ExpressionPtr> dimensions;
        bool isExplicitArray = false;
        if (reader.MatchOperator(u"(")) {
            if (reader.MatchOperator(u")")) {
                isExplicitArray = true;
            } else {
                do {
                    dimensions.push_back(ParseExpression(reader, 0).node);
                } while (reader.MatchOperator(u","));
                reader.ExpectOperator(u")");
            }
        }
        auto typeClause = ParseOptionalTypeClause(reader);
        return Make<VariableDeclaratorSyntax>(DeclaratorAt(reader, name), std::move(typeClause),
                                              List(std::move(dimensions)), isExplicitArray);
    }

    static DeclaratorSyntax::Init DeclaratorAt(const TokenReader& reader, const Token& name) {
        return {reader.Line().FileName, reader.Line().LineNumber, name.Offset + 1, name.Text()};
    }

    // ---- Expressions ----

    ParsedExpression ParseExpression(TokenReader& reader, int minimumPrecedence) {
        // The level covers the whole call, including the recursion for unary operands and
        // right-hand sides.
        ExpressionLevel level(*this, reader);
        if (reader.AtEnd()) throw reader.Error(QStringLiteral("syntax error: expected expression"));

        ParsedExpression left;
        const Token& first = reader.Current();
        const int unaryPrecedence = GetUnaryPrecedence(first);
        if (unaryPrecedence > 0 && unaryPrecedence >= minimumPrecedence) {
            reader.Consume();
            // The operand is parsed at precedence 7, so no binary operator joins it. "-2 ^ 2" is
            // (-2) ^ 2, and "Not a = b" is (Not a) = b.
            ParsedExpression operand = ParseExpression(reader, unaryPrecedence);
            left = Unary(reader, first, std::move(operand));
        } else {
            left = ParsePrimaryExpression(reader);
        }

        while (!reader.AtEnd()) {
            const Token& operatorToken = reader.Current();
            const int precedence = GetBinaryPrecedence(operatorToken);
            // Tokens like Then, To, "," or ")" give 0 and end the loop, which leaves them for the
            // caller.
            if (precedence <= minimumPrecedence) break;
            reader.Consume();
            left = Binary(reader, operatorToken, std::move(left), ParseExpression(reader, precedence));
        }
        return left;
    }

    // A unary node is one level above its operand.
    ParsedExpression Unary(const TokenReader& reader, const Token& operatorToken, ParsedExpression operand) {
        const int height = operand.height + 1;
        CheckHeight(height, reader, operatorToken);
        return {Make<UnaryExpressionSyntax>(ExpressionAt(reader.Line(), operatorToken), GetUnaryOperator(operatorToken),
                                            std::move(operand.node)),
                height};
    }

    ParsedExpression Binary(const TokenReader& reader, const Token& operatorToken, ParsedExpression left,
                            ParsedExpression right) {
        // The height is one above the taller side. In "a + b * c", b * c has height 2 and the sum
        // has height 3.
        const int height = std::max(left.height, right.height) + 1;
        CheckHeight(height, reader, operatorToken);
        return {Make<BinaryExpressionSyntax>(ExpressionAt(reader.Line(), operatorToken), std::move(left.node),
                                             GetBinaryOperator(operatorToken), std::move(right.node)),
                height};
    }

    ParsedExpression ParsePrimaryExpression(TokenReader& reader) {
        if (reader.AtEnd()) throw reader.Error(QStringLiteral("syntax error: expected expression"));
        const Token& token = reader.Consume();
        // A parenthesized expression takes postfix forms too, so "(a).b" and "(f)(1)" are
        // accepted.
        if (token.IsOperator(u"(")) return ParsePostfixForms(reader, ParseParenthesizedExpression(reader, token));
        return ParsePostfixForms(reader, {ParseOperand(reader, token), 1});
    }

    // Calls, member accesses and indices after a primary, left to right.
    ParsedExpression ParsePostfixForms(TokenReader& reader, ParsedExpression result) {
        // Suffixes are applied left to right. "a.b(1)[2]" is an index applied to a call applied to
        // a member access.
        while (!reader.AtEnd()) {
            const Token& postfix = reader.Current();
            if (postfix.IsOperator(u"(")) {
                reader.Consume();
                result = Invocation(reader, postfix, std::move(result));
            } else if (postfix.IsOperator(u".") || postfix.IsOperator(u"\\")) {
                reader.Consume();
                result = MemberAccess(reader, postfix, std::move(result));
            } else if (postfix.IsOperator(u"[")) {
                reader.Consume();
                result = IndexSuffix(reader, postfix, std::move(result));
            } else {
                break;
            }
        }
        return result;
    }

    // A primary other than "(": a leaf, or New and its type name. Kept apart from the
    // recursive path so that nesting costs as little stack as possible.
    ExpressionPtr ParseOperand(TokenReader& reader, const Token& token) {
        const SourceLine& line = reader.Line();
        switch (token.Type) {
        case eTokenType::Identifier: return Make<IdentifierExpressionSyntax>(ExpressionAt(line, token), token.Text());
        case eTokenType::Number:
            // A number token holds either a qint64 or a double. The double form also keeps whether
            // a decimal point was written.
            if (const auto* integer = std::get_if<qint64>(&token.Value))
                return Make<LiteralExpressionSyntax>(ExpressionAt(line, token), *integer);
            return Make<LiteralExpressionSyntax>(ExpressionAt(line, token), std::get<double>(token.Value),
                                                 token.HasDecimalPoint);
        case eTokenType::String: return Make<LiteralExpressionSyntax>(ExpressionAt(line, token), token.Text());
        case eTokenType::Boolean:
            return Make<LiteralExpressionSyntax>(ExpressionAt(line, token),
                                                 std::get<eBooleanValue>(token.Value) == eBooleanValue::True);
        case eTokenType::SystemFunction:
            // A system function name with no "(" after it becomes a reference. Invocation turns it
            // into a call when "(" follows.
            return Make<SystemFunctionReferenceExpressionSyntax>(ExpressionAt(line, token), token.Function());
        case eTokenType::Keyword:
            // New is the only keyword that starts an expression. It takes a bare type name and no
            // arguments.
            if (token.IsKeyword(eKeyword::New)) {
                const Token& typeName = reader.ConsumeIdentifier();
                return Make<NewExpressionSyntax>(ExpressionAt(line, token), typeName.Text());
            }
            break;
        case eTokenType::Operator: break;
        }
        // Operators other than "(", and keywords other than New, cannot start an expression and
        // end up here.
        throw FoundInsteadOfExpression(reader, token);
    }

    static SyntaxErrorException FoundInsteadOfExpression(const TokenReader& reader, const Token& token) {
        return reader.Error(token.Offset + 1, QStringLiteral("syntax error: expected expression, found ") +
                                                  Quoted(TokenValueText(token.Value)));
    }

    // After "(": the inner expression and ")"; the node takes the inner expression's location.
    ParsedExpression ParseParenthesizedExpression(TokenReader& reader, const Token& open) {
        ParsedExpression inner = ParseExpression(reader, 0);
        reader.ExpectOperator(u")");
        const int height = inner.height + 1;
        // The parentheses count as one level of height, measured from the "(" token.
        CheckHeight(height, reader, open);
        const auto location = LocationOf(*inner.node);
        return {Make<ParenthesizedExpressionSyntax>(location, std::move(inner.node)), height};
    }

    // After "(": the arguments and ")".
    ParsedExpression Invocation(TokenReader& reader, const Token& open, ParsedExpression target) {
        std::vector<ExpressionPtr> arguments;
        // The call's height is one above the tallest of its target and its arguments. "()" gives
        // no arguments.
        int height = target.height;
        if (!reader.MatchOperator(u")")) {
            do {
                ParsedExpression argument = ParseExpression(reader, 0);
                height = std::max(height, argument.height);
                arguments.push_back(std::move(argument.node));
            } while (reader.MatchOperator(u","));
            reader.ExpectOperator(u")");
        }
        ++height;
        CheckHeight(height, reader, open);
        const auto location = LocationOf(*target.node);
        // A call on a system function reference becomes a SystemFunctionCallExpression, and the
        // reference node is dropped. Any other target is kept inside an InvocationExpression.
        if (const auto* reference = target.node->As<SystemFunctionReferenceExpressionSyntax>()) {
            return {
                Make<SystemFunctionCallExpressionSyntax>(location, reference->Function(), List(std::move(arguments))),
                height};
        }
        return {Make<InvocationExpressionSyntax>(location, std::move(target.node), List(std::move(arguments))), height};
    }

    // After "." or "\": the member name.
    ParsedExpression MemberAccess(TokenReader& reader, const Token& separator, ParsedExpression target) {
        // The name may be a keyword; see ConsumeMemberName.
        const QString member = reader.ConsumeMemberName();
        const int height = target.height + 1;
        CheckHeight(height, reader, separator);
        const auto location = LocationOf(*target.node);
        return {Make<MemberAccessExpressionSyntax>(location, std::move(target.node), member), height};
    }

    // After "[": the indices and "]".
    ParsedExpression IndexSuffix(TokenReader& reader, const Token& open, ParsedExpression target) {
        std::vector<ExpressionPtr> indices;
        int height = target.height;
        // At least one index is required, so "a[]" fails inside ParseExpression.
        do {
            ParsedExpression index = ParseExpression(reader, 0);
            height = std::max(height, index.height);
            indices.push_back(std::move(index.node));
        } while (reader.MatchOperator(u","));
        reader.ExpectOperator(u"]");
        ++height;
        CheckHeight(height, reader, open);
        const auto location = LocationOf(*target.node);
        return {Make<IndexExpressionSyntax>(location, std::move(target.node), List(std::move(indices))), height};
    }

    template <class T, class... Args>
    SyntaxPtr<T> Make(Args&&... args) {
        // Every node is built in this parse's arena through MakeInArena.
        return MakeInArena<T>(m_arena, std::forward<Args>(args)...);
    }
    template <class T>
    SyntaxList<T> List(std::vector<SyntaxPtr<T>> items) {
        using Items = std::vector<SyntaxPtr<T>>;
        // The list vector is itself allocated in the arena, and the items are moved into it.
        return MakeInArena<Items>(m_arena, std::move(items));
    }

    const std::vector<SourceLine>& m_lines;
    // Each node made here holds this arena through its allocator, so the arena lives as long as
    // any node of the returned program, even after the State is gone.
    std::shared_ptr<NodeArena> m_arena = std::make_shared<NodeArena>();
    // The index of the line being parsed. Each statement parser moves it past every line it
    // consumes, closing lines included.
    std::size_t m_index = 0;
    int m_blockDepth = 0;       // block bodies around the line being parsed
    int m_expressionDepth = 0;  // ParseExpression calls in progress
};

}  // namespace

// The whole input is parsed first and labels are checked afterwards. A label error is thrown only
// for input that parsed without error, and only a validated program is returned.
ProgramPtr Parser::Parse(const std::vector<SourceLine>& lines) {
    ProgramPtr program = State(lines).ParseProgram();
    LabelValidator::Validate(program);
    return program;
}

// The sequence is first collected into a vector, because State indexes lines by position and holds
// references into them.
ProgramPtr Parser::Parse(SourceLineSequence&& lines) { return Parse(SourceLineLoader::ToList(std::move(lines))); }

}  // namespace ZavikBasic::Compiler
