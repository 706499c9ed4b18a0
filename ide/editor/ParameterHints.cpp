/*
 * Finds the call the caret is in and which argument it is on, looks up signatures for that name,
 * and formats them as plain and bold runs. TryGetInvocationContext scans the text before the
 * caret, keeping a stack of open parentheses and brackets while skipping strings and ' comments.
 * When no named call is open, TryGetTrailingInvocationContext handles a system function written
 * without parentheses on the caret's line. Signatures come from system functions first, then
 * runtime helpers, then the analysis's routines; ShouldRefreshParameterHintOnTextInput decides
 * which typed text warrants recomputing.
 */
#include "ParameterHints.h"

#include "EditorText.h"
#include "RuntimeHelperFacts.h"
#include "common/Names.h"
#include "compiler/semantic/SystemFunctionFacts.h"
#include "compiler/syntax/Tokenizer.h"

#include <algorithm>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

struct InvocationFrame {
    // Offset is the index of the opening bracket, and CommaCount counts the commas seen at this
    // depth so far, which is the zero-based argument index.
    QString Name;  // empty for grouping parentheses and index brackets
    qsizetype Offset = 0;
    std::int32_t CommaCount = 0;
};

// The index after a string literal that opens at start (its closing quote included), or end.
qsizetype SkipStringLiteral(QStringView text, qsizetype start, qsizetype end) {
    qsizetype i = start + 1;
    while (i < end) {
        if (text[i] == u'"') {
            // A doubled quote is an escaped quote inside the literal, so "a""b" continues past the
            // pair; a literal with no closing quote runs to end.
            if (i + 1 < end && text[i + 1] == u'"') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return end;
}

qsizetype SkipToLineEnd(QStringView text, qsizetype start, qsizetype end) {
    qsizetype i = start;
    while (i < end && text[i] != u'\n') ++i;
    return i;
}

QString ParameterText(const SystemFunctionParameter& parameter) {
    return parameter.Name + QStringLiteral(" As ") + SemanticTypeName(parameter.Type);
}

}  // namespace

// A ' outside a string starts a comment to the line end, so quotes inside comments open nothing:
// Print "a gives true, while x = 1 ' " gives false.
bool IsInsideOpenStringLiteral(QStringView text, qsizetype offset) {
    const qsizetype end = std::clamp<qsizetype>(offset, 0, text.size());
    bool inString = false;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        if (inString) {
            if (c != u'"') continue;
            // A pair of quotes inside a string is skipped as one escaped quote; a quote that is
            // the last character before end closes the string.
            if (i + 1 < end && text[i + 1] == u'"') {
                ++i;
            } else {
                inString = false;
            }
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'\'') {
            i = SkipToLineEnd(text, i, end);
        }
    }
    return inString;
}

std::int32_t CountTopLevelCommas(QStringView text, qsizetype from, qsizetype to) {
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    std::int32_t commas = 0;
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // SkipStringLiteral returns the index after the literal, so one is subtracted before
            // the loop's ++i. Commas inside strings are ignored, and depth never drops below 0 on
            // stray closers. For 1, f(2, 3), "a,b" the count is 2.
            i = SkipStringLiteral(text, i, to) - 1;
        } else if (c == u'(' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u']') {
            depth = std::max(0, depth - 1);
        } else if (c == u',' && depth == 0) {
            ++commas;
        }
    }
    return commas;
}

bool HasOnlyWhitespace(QStringView text, qsizetype from, qsizetype to) {
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    for (qsizetype i = from; i < to; ++i) {
        if (!text[i].isSpace()) return false;
    }
    return true;
}

qsizetype GetTokenDisplayLength(const Token& token, QStringView text) {
    switch (token.Type) {
    case eTokenType::Identifier:
    // Identifiers and system function names are measured in the source text from the token's
    // offset, over identifier characters.
    case eTokenType::SystemFunction: {
        qsizetype end = token.Offset;
        while (end < text.size() && IsEditorIdentifierCharacter(text[end])) ++end;
        return end - token.Offset;
    }
    // The token's text plus two for the surrounding quotes.
    case eTokenType::String: return token.Text().size() + 2;
    default: return TokenValueText(token.Value).size();
    }
}

std::optional<InvocationContext> TryGetInvocationContext(const QString& text, qsizetype caretOffset) {
    // No hint while the caret is inside a string.
    if (text.isEmpty() || caretOffset <= 0 || IsInsideOpenStringLiteral(text, caretOffset)) return std::nullopt;
    const qsizetype end = std::min(caretOffset, text.size());
    std::vector<InvocationFrame> frames;
    QString name;
    qsizetype nameEnd = -1;
    for (qsizetype i = 0; i < end;) {
        const QChar c = text[i];
        if (c == u'"') {
            i = SkipStringLiteral(text, i, end);
            name.clear();
            continue;
        }
        if (c == u'\'') {
            i = SkipToLineEnd(text, i, end);
            name.clear();
            continue;
        }
        // An identifier starts with a letter or underscore; name and nameEnd remember the most
        // recent one for the check at the next '('.
        if (c.isLetter() || c == u'_') {
            qsizetype j = i + 1;
            while (j < end && IsEditorIdentifierCharacter(text[j])) ++j;
            name = text.mid(i, j - i);
            nameEnd = j;
            i = j;
            continue;
        }
        if (c == u'(') {
            // A frame is named only when just whitespace lies between the last identifier and '(',
            // so "Foo (" opens a Foo call; any other character in between has already cleared
            // name.
            const bool named = !name.isEmpty() && HasOnlyWhitespace(text, nameEnd, i);
            frames.push_back({named ? name : QString(), i, 0});
            name.clear();
        } else if (c == u'[') {
            // Brackets push an unnamed frame so commas inside an index count towards it, not
            // towards the call around it.
            frames.push_back({QString(), i, 0});
            name.clear();
        } else if (c == u',') {
            // Commas outside every frame are ignored.
            if (!frames.empty()) ++frames.back().CommaCount;
            name.clear();
        } else if (c == u')' || c == u']') {
            // Any closer pops the innermost frame, whatever bracket opened it.
            if (!frames.empty()) frames.pop_back();
            name.clear();
        } else if (!c.isSpace()) {
            name.clear();
        }
        ++i;
    }
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        // The innermost named frame wins. For Foo(a, (b, c the inner grouping frame is unnamed, so
        // Foo is reported with its own CommaCount of 1.
        if (!frame->Name.trimmed().isEmpty()) return InvocationContext{frame->Name, frame->Offset, frame->CommaCount};
    }
    // No open named frame: try the form without parentheses on the same line.
    return TryGetTrailingInvocationContext(text, end);
}

std::optional<InvocationContext> TryGetTrailingInvocationContext(const QString& text, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const qsizetype lineStart = QStringView(text).left(offset).lastIndexOf(u'\n') + 1;
    const QString line = text.mid(lineStart, offset - lineStart);
    if (line.trimmed().isEmpty() || IsInsideOpenStringLiteral(line, line.size())) return std::nullopt;
    const std::optional<std::vector<Token>> tokens = TryTokenizeLine(line, QStringLiteral("<input>"), 1);
    if (!tokens || tokens->empty()) return std::nullopt;
    const Token& first = tokens->front();
    // Only a line whose first token is a system function qualifies, as in a statement-style call
    // with its arguments after the name.
    if (first.Type != eTokenType::SystemFunction) return std::nullopt;
    const QString name = SystemFunctionFacts::GetDisplayName(first.Function());
    if (name.trimmed().isEmpty()) return std::nullopt;
    qsizetype arguments = first.Offset + GetTokenDisplayLength(first, line);
    while (arguments < line.size() && line[arguments].isSpace()) ++arguments;
    // A '(' right after the name means the parenthesised form, which the frame scan has already
    // handled, so nothing is returned here.
    if (arguments < line.size() && line[arguments] == u'(') return std::nullopt;
    // The offset is mapped back into the whole text by adding lineStart. For the line "Name 1, 2"
    // with the caret at its end the parameter index is 1.
    return InvocationContext{name, lineStart + arguments, CountTopLevelCommas(line, arguments, line.size())};
}

std::optional<std::vector<ParameterHintSignature>> TryGetParameterHintSignatures(const EditorAnalysis& analysis,
                                                                                 const QString& name) {
    std::vector<ParameterHintSignature> signatures;
    eSystemFunction function;
    // A name that is a system function never reaches the helpers or the routines; each of its
    // overloads becomes one signature.
    if (SystemFunctionFacts::TryGetFunction(name, function)) {
        const QString display = SystemFunctionFacts::GetDisplayName(function);
        for (const SystemFunctionSignature& overload : *SystemFunctionFacts::GetSignatures(function)) {
            ParameterHintSignature signature{display, {}};
            for (const SystemFunctionParameter& parameter : *overload.Parameters) {
                signature.Parameters.append(ParameterText(parameter));
            }
            signatures.push_back(std::move(signature));
        }
        return signatures;
    }
    // A runtime helper gives exactly one signature.
    if (const RuntimeHelperSignature* helper = RuntimeHelperFacts::Find(name)) {
        ParameterHintSignature signature{helper->Name, {}};
        for (const SystemFunctionParameter& parameter : helper->Parameters) {
            signature.Parameters.append(ParameterText(parameter));
        }
        signatures.push_back(std::move(signature));
        return signatures;
    }
    // Every routine whose name matches under NamesEqual adds a signature, so routines sharing a
    // name all show.
    for (const RoutineSymbol& routine : analysis.Routines()) {
        if (!NamesEqual(routine.Name, name)) continue;
        ParameterHintSignature signature{routine.Name, {}};
        if (routine.Parameters) {
            for (const DeclaredSymbol& parameter : *routine.Parameters) {
                signature.Parameters.append(parameter.Name + QStringLiteral(" As ") + SemanticTypeName(parameter.Type));
            }
        }
        signatures.push_back(std::move(signature));
    }
    // A name that matches only routines and finds none yields no hint.
    if (signatures.empty()) return std::nullopt;
    return signatures;
}

std::optional<ParameterHint> TryComputeParameterHint(const QString& text, qsizetype caretOffset,
                                                     const EditorAnalysis& analysis) {
    const std::optional<InvocationContext> call = TryGetInvocationContext(text, caretOffset);
    if (!call) return std::nullopt;
    std::optional<std::vector<ParameterHintSignature>> signatures = TryGetParameterHintSignatures(analysis, call->Name);
    if (!signatures) return std::nullopt;
    // The parameter index is the comma count and may exceed a signature's parameter count;
    // FormatParameterHint then bolds nothing in that signature.
    return ParameterHint{std::move(*signatures), call->ParameterIndex};
}

std::vector<ParameterHintRun> FormatParameterHint(const std::vector<ParameterHintSignature>& signatures,
                                                  std::int32_t currentIndex) {
    std::vector<ParameterHintRun> runs;
    for (std::size_t s = 0; s < signatures.size(); ++s) {
        const ParameterHintSignature& signature = signatures[s];
        // Overloads after the first are separated by "   |   ".
        QString plain = (s > 0 ? QStringLiteral("   |   ") : QString()) + signature.Name + QLatin1Char('(');
        for (qsizetype p = 0; p < signature.Parameters.size(); ++p) {
            if (p > 0) plain += QStringLiteral(", ");
            // At the current parameter the plain text so far is flushed and the parameter becomes
            // its own bold run. For Foo(a, b) at index 1 the runs are "Foo(a, " plain, "b" bold
            // and ")" plain.
            if (p == currentIndex) {
                runs.push_back({std::exchange(plain, QString()), false});
                runs.push_back({signature.Parameters[p], true});
            } else {
                plain += signature.Parameters[p];
            }
        }
        runs.push_back({plain + QLatin1Char(')'), false});
    }
    // Neighbouring plain runs read as one.
    std::vector<ParameterHintRun> merged;
    for (ParameterHintRun& run : runs) {
        // Empty runs are dropped, and each plain run is appended to a plain run before it. With
        // two overloads and an out-of-range index the result is one plain run "A(x)   |   B(y)".
        if (run.Text.isEmpty()) continue;
        if (!merged.empty() && !merged.back().Bold && !run.Bold) {
            merged.back().Text += run.Text;
        } else {
            merged.push_back(std::move(run));
        }
    }
    return merged;
}

bool ShouldRefreshParameterHintOnTextInput(QStringView typed) {
    for (const QChar c : typed) {
        // A '(' opens a call, a ',' moves to the next argument, and whitespace can start the
        // arguments of a call without parentheses; any other character leaves the hint as it is.
        if (c == u'(' || c == u',' || c.isSpace()) return true;
    }
    return false;
}

}  // namespace ZavikBasic::Ide
