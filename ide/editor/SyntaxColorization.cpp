/*
 * Colours one line at a time. CreateLineColorizationState either marks the whole line as comment
 * while a Rem block is open or starting, or splits off an apostrophe comment and an unclosed
 * string and tokenizes the remaining code, classifying each token into a span with document
 * offsets. Identifier classes come from EditorAnalysisNames, built from the analysis' routines.
 * GetChangedNames and MentionsAnyName let a caller colour anew only lines whose words changed
 * class between two analyses. Each line's block-comment flag is the next line's input, so lines
 * depend on those before them.
 */
#include "SyntaxColorization.h"

#include "EditorText.h"
#include "RuntimeHelperFacts.h"
#include "compiler/semantic/RuntimeConstants.h"

#include <algorithm>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// One scan rule for strings: a quote opens, a doubled quote inside is an escaped quote, a
// single one closes. Returns the comment start (or -1) and the open string's start (or -1).
struct QuoteScan {
    qsizetype CommentStart = -1;
    qsizetype OpenStringStart = -1;
};

// Each literal is skipped whole with FindStringLiteralEnd, so an apostrophe inside quotes is never
// taken as a comment; an end equal to the text length means the literal never closed, which also
// ends the scan.
QuoteScan ScanQuotes(QStringView text, bool stopAtComment) {
    QuoteScan scan;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            const qsizetype end = FindStringLiteralEnd(text, i);
            if (end == text.size()) scan.OpenStringStart = i;
            i = end;
        } else if (text[i] == u'\'' && stopAtComment) {
            scan.CommentStart = i;
            return scan;
        }
    }
    return scan;
}

// Gives 0 when column is not on an identifier character.
qsizetype IdentifierTextLength(QStringView code, qsizetype column) {
    qsizetype end = column;
    while (end < code.size() && IsEditorIdentifierCharacter(code[end])) ++end;
    return end - column;
}

// Examples: "&H1F+" gives 4, "3.14.5" stops at the second point and gives 4, and "&H" alone gives
// 2.
qsizetype NumberTextLength(QStringView code, qsizetype column) {
    qsizetype end = column;
    auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (end + 1 < code.size() && code[end] == u'&' && (code[end + 1] == u'H' || code[end + 1] == u'h')) {
        end += 2;
        while (end < code.size() && isHex(code[end])) ++end;
        return end - column;
    }
    bool point = false;
    while (end < code.size() && ((code[end] >= u'0' && code[end] <= u'9') || (code[end] == u'.' && !point))) {
        if (code[end] == u'.') point = true;
        ++end;
    }
    return end - column;
}

// Lengths are measured from the source or from the canonical name. For a string token whose text
// is a"b, this gives 3 + 1 for the inner quote + 2 for the outer quotes = 6, the length of "a""b".
// Keyword and Boolean lengths come from their canonical names.
qsizetype TokenTextLength(const Token& token, QStringView code) {
    switch (token.Type) {
    case eTokenType::Identifier:
    case eTokenType::SystemFunction: return IdentifierTextLength(code, token.Offset);
    case eTokenType::Number: return NumberTextLength(code, token.Offset);
    case eTokenType::String: return token.Text().size() + token.Text().count(u'"') + 2;
    case eTokenType::Boolean: return BooleanName(std::get<eBooleanValue>(token.Value)).size();
    case eTokenType::Keyword: return KeywordName(token.Keyword()).size();
    case eTokenType::Operator: return token.Text().size();
    }
    return 0;
}

// A Sub name first on its line and followed by something that starts arguments (or by
// nothing) is a statement-style call; followed by "=" it is not.
bool StartsStatementStyleInvocationArguments(QStringView code, qsizetype index) {
    while (index < code.size() && code[index].isSpace()) ++index;
    // Nothing after the name counts as a bare call; a leading "." counts only before a digit, as
    // in .5.
    if (index >= code.size()) return true;
    const QChar c = code[index];
    if (Tokenizer::IsLetter(c.unicode()) || Tokenizer::IsDecimalDigit(c.unicode())) return true;
    if (c == u'"' || c == u'&' || c == u'(' || c == u'+' || c == u'-' || c == u'_') return true;
    return c == u'.' && index + 1 < code.size() && Tokenizer::IsDecimalDigit(code[index + 1].unicode());
}

// A name right after Function or Sub is a declaration. Otherwise a Sub that starts its line with
// argument-like text after it is a call, and otherwise any known routine followed by "(" after
// blanks is one. For example, "Foo = 3", where Foo is a Sub, fails all three.
bool IsUserRoutine(const Token& token, QStringView text, QStringView code, const EditorAnalysisNames& names,
                   const Token* previous) {
    const auto found = names.RoutineKinds.find(text);
    if (found == names.RoutineKinds.end()) return false;
    if (previous && (previous->IsKeyword(eKeyword::Function) || previous->IsKeyword(eKeyword::Sub))) return true;
    const qsizetype after = token.Offset + text.size();
    if (found->second == eRoutineKind::Sub && !previous && StartsStatementStyleInvocationArguments(code, after)) {
        return true;
    }
    qsizetype i = after;
    while (i < code.size() && code[i].isSpace()) ++i;
    return i < code.size() && code[i] == u'(';
}

std::optional<SyntaxKind> GetSyntaxKind(const Token& token, QStringView text, QStringView code,
                                        const EditorAnalysisNames& names, const Token* previous) {
    switch (token.Type) {
    case eTokenType::Keyword: return SyntaxKind::Keyword;
    case eTokenType::String: return SyntaxKind::String;
    case eTokenType::Number: return SyntaxKind::Number;
    case eTokenType::Boolean: return SyntaxKind::Boolean;
    case eTokenType::SystemFunction: return SyntaxKind::SystemFunction;
    case eTokenType::Operator: return std::nullopt;
    case eTokenType::Identifier: break;
    }
    // Null is a value like True and False, though the tokenizer reads it as a name.
    if (NamesEqual(text, u"Null")) return SyntaxKind::Boolean;
    // The order decides ties: helpers and runtime constants win over user names, and user routines
    // win over locals.
    if (RuntimeHelperFacts::Find(text)) return SyntaxKind::SystemFunction;
    if (RuntimeConstants::Names().Contains(text)) return SyntaxKind::RuntimeConstant;
    if (IsUserRoutine(token, text, code, names, previous)) return SyntaxKind::UserRoutine;
    if (names.LocalNames.find(text) != names.LocalNames.end()) return SyntaxKind::LocalVariable;
    return std::nullopt;
}

void AddTokenSpans(std::vector<SyntaxSpan>& spans, QStringView code, std::int32_t offset,
                   const EditorAnalysisNames& names) {
    // The tokenizer wants a QString; a span that ends early keeps the tokens read so far.
    const std::vector<Token> tokens = TokenizeLineUntilFailure(code.toString(), QStringLiteral("<input>"), 1);
    // previous stays null only for the first token, which is how IsUserRoutine knows the name
    // starts the line.
    const Token* previous = nullptr;
    for (const Token& token : tokens) {
        // The length is clipped so a span never runs past the code part; a token of zero length
        // gives no span.
        const qsizetype length = std::min<qsizetype>(TokenTextLength(token, code), code.size() - token.Offset);
        if (length > 0) {
            const QStringView text = code.mid(token.Offset, length);
            if (std::optional<SyntaxKind> kind = GetSyntaxKind(token, text, code, names, previous)) {
                // Token offsets are relative to code, which begins at the line's start, so adding
                // the line's document offset gives document positions.
                spans.push_back(SyntaxSpan{offset + token.Offset, std::int32_t(offset + token.Offset + length), *kind});
            }
        }
        previous = &token;
    }
}

void AddCodeSpans(std::vector<SyntaxSpan>& spans, QStringView text, std::int32_t offset,
                  const EditorAnalysisNames& names) {
    const qsizetype comment = FindCommentStart(text);
    const QStringView code = comment >= 0 ? text.left(comment) : text;
    // The comment span is pushed before any code span, so Spans are not in offset order.
    if (comment >= 0) {
        spans.push_back(
            SyntaxSpan{std::int32_t(offset + comment), std::int32_t(offset + text.size()), SyntaxKind::Comment});
    }
    const qsizetype open = FindUnterminatedStringStart(code);
    // With an open string, the tokens before its quote are coloured normally and the rest of the
    // code becomes one string span, so the tokenizer never reads the unterminated literal.
    if (open >= 0) {
        AddTokenSpans(spans, code.left(open), offset, names);
        spans.push_back(
            SyntaxSpan{std::int32_t(offset + open), std::int32_t(offset + code.size()), SyntaxKind::String});
    } else {
        AddTokenSpans(spans, code, offset, names);
    }
}

}  // namespace

qsizetype FindCommentStart(QStringView text) { return ScanQuotes(text, true).CommentStart; }

qsizetype FindUnterminatedStringStart(QStringView code) { return ScanQuotes(code, false).OpenStringStart; }

EditorAnalysisNames EditorAnalysisNames::FromRoutines(const std::vector<RoutineSymbol>& routines) {
    EditorAnalysisNames names;
    for (const RoutineSymbol& routine : routines) {
        // try_emplace keeps the first routine of a name; parameter and local lists that test false
        // are skipped.
        names.RoutineKinds.try_emplace(routine.Name, routine.Kind);
        for (const SymbolList<DeclaredSymbol>& list : {routine.Parameters, routine.Locals}) {
            if (!list) continue;
            for (const DeclaredSymbol& symbol : *list) names.LocalNames.insert(symbol.Name);
        }
    }
    return names;
}

bool EditorAnalysisNames::operator==(const EditorAnalysisNames& other) const {
    // Keys are unique in each container, so equal sizes plus every key found in the other means
    // equal contents.
    if (RoutineKinds.size() != other.RoutineKinds.size() || LocalNames.size() != other.LocalNames.size()) return false;
    for (const auto& [name, kind] : RoutineKinds) {
        const auto found = other.RoutineKinds.find(name);
        if (found == other.RoutineKinds.end() || found->second != kind) return false;
    }
    for (const QString& name : LocalNames) {
        if (other.LocalNames.find(name) == other.LocalNames.end()) return false;
    }
    return true;
}

// Example: Sub Foo$ before and Function Foo$ after differ in kind, so "Foo" is added; suffixes !,
// #, $ and % are chopped and the set merges Foo and Foo$ into one name. The output order follows
// the unordered set.
std::vector<QString> GetChangedNames(const EditorAnalysisNames& before, const EditorAnalysisNames& after) {
    std::unordered_set<QString, NameHash, NameEqual> changed;
    const auto add = [&changed](QString name) {
        while (!name.isEmpty() && QStringView(u"!#$%").contains(name.back())) name.chop(1);
        if (!name.isEmpty()) changed.insert(std::move(name));
    };
    for (const auto& [name, kind] : before.RoutineKinds) {
        const auto found = after.RoutineKinds.find(name);
        if (found == after.RoutineKinds.end() || found->second != kind) add(name);
    }
    for (const auto& [name, kind] : after.RoutineKinds)
        if (before.RoutineKinds.find(name) == before.RoutineKinds.end()) add(name);
    for (const QString& name : before.LocalNames)
        if (after.LocalNames.find(name) == after.LocalNames.end()) add(name);
    for (const QString& name : after.LocalNames)
        if (before.LocalNames.find(name) == before.LocalNames.end()) add(name);
    return {changed.begin(), changed.end()};
}

bool MentionsAnyName(QStringView line, const EditorNameSet& names) {
    if (names.empty()) return false;
    qsizetype i = 0;
    while (i < line.size()) {
        if (!IsEditorIdentifierCharacter(line[i])) {
            ++i;
            continue;
        }
        qsizetype start = i;
        while (i < line.size() && IsEditorIdentifierCharacter(line[i])) ++i;
        qsizetype end = i;
        while (start < end && Tokenizer::IsDecimalDigit(line[start].unicode())) ++start;
        while (end > start && QStringView(u"!#$%").contains(line[end - 1])) --end;
        if (end > start && names.find(line.mid(start, end - start)) != names.end()) return true;
    }
    return false;
}

bool LineEndsInBlockComment(QStringView text, bool previousLineEndsInBlockComment) {
    const QStringView trimmed = text.mid(LeadingWhiteSpace(text).size());
    // Same decision as CreateLineColorizationState's flag, made on leading blanks only.
    return previousLineEndsInBlockComment ? !IsBlockCommentCloser(trimmed) : IsBlockCommentOpener(trimmed);
}

LineColorizationState CreateLineColorizationState(QStringView text, std::int32_t offset,
                                                  bool previousLineEndsInBlockComment,
                                                  const EditorAnalysisNames& names) {
    LineColorizationState state;
    // Leading blanks only: "End Rem " with a trailing blank closes nothing.
    const QStringView trimmed = text.mid(LeadingWhiteSpace(text).size());
    auto wholeLineComment = [&] {
        if (!text.isEmpty()) {
            state.Spans.push_back(SyntaxSpan{offset, std::int32_t(offset + text.size()), SyntaxKind::Comment});
        }
    };
    // While a block is open every line is all comment, the closer line included; the block goes on
    // unless this line closes it.
    if (previousLineEndsInBlockComment) {
        wholeLineComment();
        state.EndsInBlockComment = !IsBlockCommentCloser(trimmed);
    } else if (IsBlockCommentOpener(trimmed)) {
        wholeLineComment();
        state.EndsInBlockComment = true;
    } else {
        AddCodeSpans(state.Spans, text, offset, names);
    }
    return state;
}

}  // namespace ZavikBasic::Ide
