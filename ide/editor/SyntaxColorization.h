#pragma once
// The colour classes of one editor line: comments (apostrophe and Rem ... End Rem blocks),
// keywords, strings, numbers, Booleans, system functions, runtime constants, and the user
// routines and locals that the document's analysis knows.

#include "compiler/semantic/SemanticModel.h"
#include "compiler/syntax/Tokenizer.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace ZavikBasic::Ide {

enum class SyntaxKind : std::int32_t {
    Comment = 0,
    Keyword = 1,
    String = 2,
    Number = 3,
    Boolean = 4,
    SystemFunction = 5,
    RuntimeConstant = 6,
    UserRoutine = 7,
    LocalVariable = 8,
};

struct SyntaxSpan {
    std::int32_t StartOffset = 0;  // document offset of the first character
    std::int32_t EndOffset = 0;    // document offset after the last character
    SyntaxKind Kind = SyntaxKind::Comment;
    bool operator==(const SyntaxSpan&) const = default;
};

struct LineColorizationState {
    std::vector<SyntaxSpan> Spans;
    bool EndsInBlockComment = false;  // the next line starts inside a block comment
    bool operator==(const LineColorizationState&) const = default;
};

// The names an analysis knows that colouring uses: routines with their kind (the first
// routine of a name decides) and every parameter and local of any routine, for the whole
// document. Names compare ignoring case.
struct EditorAnalysisNames {
    Compiler::NameTable<Compiler::eRoutineKind> RoutineKinds;
    std::unordered_set<QString, NameHash, NameEqual> LocalNames;

    static EditorAnalysisNames FromRoutines(const std::vector<Compiler::RoutineSymbol>& routines);
    bool operator==(const EditorAnalysisNames& other) const;
};

// The names whose colour differs between two analyses (added, removed, or a routine whose
// kind changed), without their type suffixes: only lines that mention one need colouring anew.
std::vector<QString> GetChangedNames(const EditorAnalysisNames& before, const EditorAnalysisNames& after);

using EditorNameSet = std::unordered_set<QString, NameHash, NameEqual>;
// Whether a word of the line (a run of identifier characters, type suffixes and leading
// digits dropped) is one of the names. Words in strings and comments count too: a line
// that only might need new colours is coloured anew, one that needs them is never missed.
bool MentionsAnyName(QStringView line, const EditorNameSet& names);

LineColorizationState CreateLineColorizationState(QStringView text, std::int32_t offset,
                                                  bool previousLineEndsInBlockComment,
                                                  const EditorAnalysisNames& names);

// The block-comment state at the end of a line alone (what CreateLineColorizationState
// reports as EndsInBlockComment), without colouring it.
bool LineEndsInBlockComment(QStringView text, bool previousLineEndsInBlockComment);

// The first apostrophe outside a string literal, or -1.
qsizetype FindCommentStart(QStringView text);
// The opening quote of a string still open at the end of code, or -1.
qsizetype FindUnterminatedStringStart(QStringView code);

}  // namespace ZavikBasic::Ide
