/*
 * Decides whether the caret's line opens a block that nothing in the text closes, and which
 * closing line to offer. Each line is tokenized on its own. Opening lines push an entry onto a
 * stack, and closing lines remove the innermost entry of the same kind (for a Next that names a
 * variable, the same variable too), so the entries left over are the unclosed blocks. Comment
 * lines and block-comment regions never count.
 */
#include "AutoCloseBlockAnalyzer.h"

#include "EditorText.h"
#include "common/Names.h"

#include <algorithm>

namespace ZavikBasic::Ide {

using namespace Compiler;
using BlockKind = AutoCloseBlockAnalyzer::BlockKind;

namespace {

// Only an If whose line ends with Then opens a block; in "If x Then Print x" the Then is not last,
// so that line is a single-line If.
bool IsBlockIf(const std::vector<Token>& tokens) {
    const bool hasThen =
        std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.IsKeyword(eKeyword::Then); });
    return hasThen && tokens.back().IsKeyword(eKeyword::Then);
}

// Names the loop variable only for the form "For i = ...": "For i = 1 To 10" sets variable to "i"
// and gives "Next i", while a line without "=" gives a plain "Next" and leaves variable unset.
QString BuildForCloser(const std::vector<Token>& tokens, std::optional<QString>& variable) {
    const bool hasAssignment =
        std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.IsOperator(u"="); });
    if (tokens.size() >= 2 && tokens[1].Type == eTokenType::Identifier && hasAssignment) {
        variable = tokens[1].Text();
        return QStringLiteral("Next ") + *variable;
    }
    return QStringLiteral("Next");
}

void RemoveLastMatchingBlock(std::vector<AutoCloseBlockAnalyzer::BlockEntry>& stack,
                             const AutoCloseBlockAnalyzer::ClosingBlock& closing) {
    // Searches from the top of the stack, so a closer matches the innermost open block of its
    // kind; a closer with no match removes nothing.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->Kind != closing.Kind) continue;
        // A Next that names a variable skips For entries with another variable or none; a bare
        // Next takes the innermost For.
        if (closing.ForVariableName &&
            (!it->ForVariableName || !NamesEqual(*it->ForVariableName, *closing.ForVariableName))) {
            continue;
        }
        // std::next(it).base() is the forward iterator to the element that it points at.
        stack.erase(std::next(it).base());
        return;
    }
}

}  // namespace

std::optional<AutoCloseBlockAnalyzer::BlockEntry> AutoCloseBlockAnalyzer::TryGetOpeningBlock(
    const std::vector<Token>& tokens, std::int32_t lineNumber) {
    // Only a line that starts with a keyword can open a block.
    if (tokens.empty() || tokens[0].Type != eTokenType::Keyword) return std::nullopt;
    auto entry = [&](BlockKind kind, const char* closer) {
        return BlockEntry{lineNumber, kind, QString::fromLatin1(closer), std::nullopt};
    };
    switch (tokens[0].Keyword()) {
    case eKeyword::Do: return entry(BlockKind::Do, "Loop");
    case eKeyword::For: {
        // The For closer depends on the loop variable, so it is built apart from the other kinds.
        BlockEntry e{lineNumber, BlockKind::For, QString(), std::nullopt};
        e.Closer = BuildForCloser(tokens, e.ForVariableName);
        return e;
    }
    case eKeyword::Function: return entry(BlockKind::Function, "End Function");
    case eKeyword::If:
        if (IsBlockIf(tokens)) return entry(BlockKind::If, "End If");
        return std::nullopt;
    case eKeyword::Repeat: return entry(BlockKind::Repeat, "Until");
    case eKeyword::Select: return entry(BlockKind::Select, "End Select");
    case eKeyword::Sub: return entry(BlockKind::Sub, "End Sub");
    case eKeyword::Type: return entry(BlockKind::Type, "End Type");
    case eKeyword::While: return entry(BlockKind::While, "Wend");
    default: return std::nullopt;
    }
}

std::optional<AutoCloseBlockAnalyzer::ClosingBlock> AutoCloseBlockAnalyzer::TryGetClosingBlockKind(
    const std::vector<Token>& tokens) {
    if (tokens.empty() || tokens[0].Type != eTokenType::Keyword) return std::nullopt;
    switch (tokens[0].Keyword()) {
    case eKeyword::End:
        // A lone End, or End followed by a non-keyword, closes nothing.
        if (tokens.size() < 2 || tokens[1].Type != eTokenType::Keyword) return std::nullopt;
        switch (tokens[1].Keyword()) {
        case eKeyword::Function: return ClosingBlock{BlockKind::Function, std::nullopt};
        case eKeyword::If: return ClosingBlock{BlockKind::If, std::nullopt};
        case eKeyword::Select: return ClosingBlock{BlockKind::Select, std::nullopt};
        case eKeyword::Sub: return ClosingBlock{BlockKind::Sub, std::nullopt};
        case eKeyword::Type: return ClosingBlock{BlockKind::Type, std::nullopt};
        default: return std::nullopt;
        }
    case eKeyword::Loop: return ClosingBlock{BlockKind::Do, std::nullopt};
    case eKeyword::Next:
        // A Next followed by a name closes only the For of that name, as NamesEqual compares them.
        if (tokens.size() >= 2 && tokens[1].Type == eTokenType::Identifier) {
            return ClosingBlock{BlockKind::For, tokens[1].Text()};
        }
        return ClosingBlock{BlockKind::For, std::nullopt};
    case eKeyword::Until: return ClosingBlock{BlockKind::Repeat, std::nullopt};
    case eKeyword::Wend: return ClosingBlock{BlockKind::While, std::nullopt};
    default: return std::nullopt;
    }
}

bool AutoCloseBlockAnalyzer::TryGetUnclosedBlockCloser(const QString& text, std::int32_t lineNumber, QString& closer) {
    closer.clear();
    // An empty text or a line number below 1 gives false with closer emptied.
    if (text.isEmpty() || lineNumber < 1) return false;
    const QStringList lines = SplitEditorLines(text);
    if (lineNumber > lines.size()) return false;
    // Most lines open no block: then no later line needs reading (a whole long document
    // would be tokenized per Enter otherwise).
    const QString caretLine = lines[lineNumber - 1].trimmed();
    const std::optional<std::vector<Token>> caretTokens =
        TryTokenizeLine(caretLine, QStringLiteral("<autoclose>"), lineNumber);
    // This check runs before the whole text is read, so a line that opens no block costs one
    // tokenization.
    if (!caretTokens || !TryGetOpeningBlock(*caretTokens, lineNumber)) return false;

    std::vector<BlockEntry> stack;
    bool inBlockComment = false;
    // Every line is scanned, including those before the caret, so earlier nesting is balanced and
    // the caret's block is matched against the closers after it. A caret line inside a block
    // comment is never pushed, so the result is false.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty()) continue;
        // Inside a block comment only the closing marker matters; code lines there are skipped.
        if (inBlockComment) {
            if (IsBlockCommentCloser(trimmed)) inBlockComment = false;
            continue;
        }
        if (trimmed.startsWith(u'\'')) continue;
        if (IsBlockCommentOpener(trimmed)) {
            inBlockComment = true;
            continue;
        }
        const auto number = std::int32_t(i + 1);
        const std::optional<std::vector<Token>> tokens =
            TryTokenizeLine(trimmed, QStringLiteral("<autoclose>"), number);
        // Lines that fail to tokenize or don't start with a keyword neither open nor close
        // anything.
        if (!tokens || tokens->empty() || (*tokens)[0].Type != eTokenType::Keyword) continue;
        // Closers are tested first. A keyword line that neither opens nor closes leaves the stack
        // as it is.
        if (std::optional<ClosingBlock> closing = TryGetClosingBlockKind(*tokens)) {
            RemoveLastMatchingBlock(stack, *closing);
        } else if (std::optional<BlockEntry> opening = TryGetOpeningBlock(*tokens, number)) {
            stack.push_back(std::move(*opening));
        }
    }
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->LineNumber == lineNumber) {
            closer = it->Closer;
            return true;
        }
    }
    return false;
}

}  // namespace ZavikBasic::Ide
