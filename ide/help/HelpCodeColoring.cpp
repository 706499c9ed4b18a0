// Code examples coloured as the editor colours them, so the help shows code as it looks
// once typed in; comments are found first, line by line.
#include "HelpPageRenderer.h"

#include "common/Errors.h"
#include "compiler/syntax/Tokenizer.h"
#include "ide/editor/EditorText.h"
#include "ide/editor/SyntaxColorization.h"

#include <QStringList>
#include <algorithm>

namespace ZavikBasic::Ide {

namespace {

// Empty text is dropped, so callers can pass zero-length gaps, such as the gap before a span at
// offset 0.
void AddRun(std::vector<HelpCodeRun>& runs, QString text, HelpSyntaxKind kind) {
    if (!text.isEmpty()) runs.push_back({std::move(text), kind});
}

HelpSyntaxKind HelpKind(SyntaxKind kind) {
    switch (kind) {
    case SyntaxKind::Comment: return HelpSyntaxKind::Comment;
    case SyntaxKind::Keyword: return HelpSyntaxKind::Keyword;
    case SyntaxKind::String: return HelpSyntaxKind::String;
    case SyntaxKind::Number: return HelpSyntaxKind::Number;
    case SyntaxKind::Boolean: return HelpSyntaxKind::Boolean;
    case SyntaxKind::SystemFunction: return HelpSyntaxKind::SystemFunction;
    case SyntaxKind::RuntimeConstant: return HelpSyntaxKind::RuntimeConstant;
    // User routines and local variables have no help colour and fall through to None, so they show
    // plain.
    case SyntaxKind::UserRoutine:
    case SyntaxKind::LocalVariable: break;
    }
    return HelpSyntaxKind::None;
}

// The part as written, coloured by the editor's own rules, so an example looks as it does
// once typed in; a part the tokenizer rejects stays plain.
void AddTokenRuns(std::vector<HelpCodeRun>& runs, const QString& part) {
    if (part.isEmpty()) return;
    try {
        // The tokens are discarded; the call only tests whether the part tokenizes, and on an
        // Exception the whole part becomes one plain run.
        Compiler::Tokenizer::Tokenize(part, QStringLiteral("<input>"), 1).ToVector();
    } catch (const Exception&) {
        AddRun(runs, part, HelpSyntaxKind::None);
        return;
    }
    std::vector<SyntaxSpan> spans = CreateLineColorizationState(part, 0, false, EditorAnalysisNames()).Spans;
    // Sorting by start lets the walk below emit gaps and spans from left to right.
    std::sort(spans.begin(), spans.end(),
              [](const SyntaxSpan& a, const SyntaxSpan& b) { return a.StartOffset < b.StartOffset; });
    qsizetype position = 0;
    for (const SyntaxSpan& span : spans) {
        // A span starting before the position already reached overlaps an earlier one and is
        // skipped whole. With [0,5) and [3,8), text 5..8 becomes plain in the next gap.
        if (span.StartOffset < position) continue;
        AddRun(runs, part.mid(position, span.StartOffset - position), HelpSyntaxKind::None);
        AddRun(runs, part.mid(span.StartOffset, span.EndOffset - span.StartOffset), HelpKind(span.Kind));
        position = span.EndOffset;
    }
    AddRun(runs, part.mid(position), HelpSyntaxKind::None);
}

}  // namespace

qsizetype HelpPageRenderer::FindHelpCodeCommentStart(QStringView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"') {
            // i jumps to the index FindStringLiteralEnd gives for the string starting here, so
            // nothing before it is checked for an apostrophe.
            i = FindStringLiteralEnd(line, i);
        } else if (line[i] == u'\'') {
            return i;
        }
    }
    // -1 means the line has no comment.
    return -1;
}

std::vector<HelpCodeRun> HelpPageRenderer::ColorHelpCode(const QString& code) {
    std::vector<HelpCodeRun> runs;
    // This flag carries across lines. A line that is exactly "Rem" after its indent, ignoring
    // case, opens a block; every line up to and including one that is exactly "End Rem" is
    // comment. "Rem note" does not open a block, and neither does "Rem " because trailing blanks
    // stay in key.
    bool inBlockComment = false;
    const QStringList lines = code.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // A "\n" run goes between lines but not before the first, so the runs join back to the
        // original text.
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
            // Only the text before the comment reaches the tokenizer; the comment is added after
            // it as one comment run.
            AddTokenRuns(runs, comment < 0 ? line : line.left(comment));
            if (comment >= 0) AddRun(runs, line.mid(comment), HelpSyntaxKind::Comment);
        }
    }
    return runs;
}

}  // namespace ZavikBasic::Ide
