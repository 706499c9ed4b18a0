#pragma once
// The entries of the completion list: keywords, Booleans, system functions, runtime
// constants, the symbols visible at the caret's line and the program's routines, or after
// "name." the fields of name's record type. Built from the document's latest analysis.

#include "EditorAnalysis.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

struct CompletionItem {
    QString Text;         // the word inserted and shown
    QString Description;  // shown for the selected entry
    double Priority = 0;  // the sort key of its source
    bool operator==(const CompletionItem&) const = default;
};

// Sort keys of the sources, in the order they are collected (a later source wins a name).
namespace CompletionPriority {
inline constexpr double Keyword = 0;
inline constexpr double Boolean = 1.0;
inline constexpr double SystemFunction = 2.0;
inline constexpr double RuntimeConstant = 2.5;
inline constexpr double VisibleSymbol = 2.75;
inline constexpr double Routine = 3.0;
inline constexpr double Field = 3.25;
}  // namespace CompletionPriority

// "Object" for a user type without a name, the user type's name, else the member name.
QString FormatSemanticType(Compiler::eSemanticType type, const std::optional<QString>& userTypeName);

// The globals, then the enclosing routine's parameters, then its locals; a later symbol of
// the same name (ignoring case) hides an earlier one. fileName is the analysis file name.
std::vector<Compiler::DeclaredSymbol> CollectVisibleSymbols(const EditorAnalysis& analysis, const QString& fileName,
                                                            std::int32_t lineNumber);

// Every general entry, one per distinct text, in the order the sources filled the table.
std::vector<CompletionItem> GetCompletionItems(const EditorAnalysis& analysis, const QString& fileName,
                                               std::int32_t caretLine);

// The record type that a dotted path ("p.pos") names at the caret's line, or null.
const Compiler::TypeSymbol* TryResolveUserDefinedType(const EditorAnalysis& analysis, const QString& fileName,
                                                      QStringView path, std::int32_t caretLine);

// The fields after "path." ending before startOffset, ordered by name; nullopt when the
// text there is no member access of a record with fields.
std::optional<std::vector<CompletionItem>> TryGetMemberCompletionItems(const EditorAnalysis& analysis,
                                                                       const QString& fileName, QStringView text,
                                                                       qsizetype startOffset, std::int32_t caretLine);

// What the completion window opens with at the caret: the start of the word being typed
// and the matching entries ordered by priority, then text. No entries: no window.
struct CompletionList {
    qsizetype StartOffset = 0;
    std::vector<CompletionItem> Items;
};
CompletionList BuildCompletionList(const EditorAnalysis& analysis, const QString& fileName, const QString& text,
                                   qsizetype caretOffset);

}  // namespace ZavikBasic::Ide
