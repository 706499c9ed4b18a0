#pragma once
// Parameter hints: the call whose argument list holds the caret, found by scanning the text
// before the caret, and the signatures of the called name from the system-function
// catalogue, the runtime helpers and the routines of the document's latest analysis.

#include "EditorAnalysis.h"
#include "compiler/syntax/Token.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

struct InvocationContext {
    QString Name;                         // as written, or the system function's display name
    qsizetype OpenParenthesisOffset = 0;  // without parentheses: just before the arguments
    std::int32_t ParameterIndex = 0;      // top-level commas between the parenthesis and the caret
    bool operator==(const InvocationContext&) const = default;
};

struct ParameterHintSignature {
    QString Name;
    QStringList Parameters;  // "name As Type" each
    bool operator==(const ParameterHintSignature&) const = default;
};

struct ParameterHint {
    std::vector<ParameterHintSignature> Signatures;
    std::int32_t ParameterIndex = 0;
    bool operator==(const ParameterHint&) const = default;
};

// One run of the hint line; Bold marks the parameter at the caret.
struct ParameterHintRun {
    QString Text;
    bool Bold = false;
    bool operator==(const ParameterHintRun&) const = default;
};

std::optional<InvocationContext> TryGetInvocationContext(const QString& text, qsizetype caretOffset);
// A system function written without parentheses before offset on its line.
std::optional<InvocationContext> TryGetTrailingInvocationContext(const QString& text, qsizetype offset);
std::optional<std::vector<ParameterHintSignature>> TryGetParameterHintSignatures(const EditorAnalysis& analysis,
                                                                                 const QString& name);
std::optional<ParameterHint> TryComputeParameterHint(const QString& text, qsizetype caretOffset,
                                                     const EditorAnalysis& analysis);

// "Name(a As Integer, b As String)   |   Name()" split into runs, the current parameter bold.
std::vector<ParameterHintRun> FormatParameterHint(const std::vector<ParameterHintSignature>& signatures,
                                                  std::int32_t currentIndex);

// Whether typed text asks for a refresh: it holds "(", "," or white space.
bool ShouldRefreshParameterHintOnTextInput(QStringView typed);

bool IsInsideOpenStringLiteral(QStringView text, qsizetype offset);
// Commas outside strings at depth 0, where "(" and "[" deepen and ")" and "]" lessen.
std::int32_t CountTopLevelCommas(QStringView text, qsizetype from, qsizetype to);
bool HasOnlyWhitespace(QStringView text, qsizetype from, qsizetype to);
// How many characters of text a token covers from its offset.
qsizetype GetTokenDisplayLength(const Compiler::Token& token, QStringView text);

}  // namespace ZavikBasic::Ide
