/*
 * Builds the completion list from a document's analysis. General entries go into a table keyed by
 * name, in a fixed order of sources, where a later source replaces an earlier entry of the same
 * name. After a dotted path, the path is resolved through the visible symbols and record fields,
 * and that record's fields are offered instead. BuildCompletionList keeps the entries that start
 * with the typed prefix and sorts them by priority, then by name.
 */
#include "CompletionItems.h"

#include "EditorSourceScopes.h"
#include "MemberExpressionText.h"
#include "common/Names.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <QList>
#include <algorithm>
#include <unordered_map>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// Entries keyed by text ignoring case; a later entry replaces an earlier one in place.
class CompletionTable {
public:
    void Add(QString text, QString description, double priority) {
        // A repeated name keeps its first position but takes the newer text, description and
        // priority. text is copied into the index here before it is moved into the item.
        const auto [it, added] = m_index.try_emplace(text, m_items.size());
        CompletionItem item{std::move(text), std::move(description), priority};
        if (added) {
            m_items.push_back(std::move(item));
        } else {
            m_items[it->second] = std::move(item);
        }
    }
    // Moves the items out, so it is meant as the table's last call.
    std::vector<CompletionItem> Take() { return std::move(m_items); }

private:
    std::vector<CompletionItem> m_items;
    std::unordered_map<QString, std::size_t, NameHash, NameEqual> m_index;
};

// This shared empty list is used where a symbol list is null, so the loop in CollectVisibleSymbols
// needs no branch.
const SymbolList<DeclaredSymbol>& EmptySymbols() {
    static const SymbolList<DeclaredSymbol> none = std::make_shared<const std::vector<DeclaredSymbol>>();
    return none;
}

const FieldSymbol* FindField(const TypeSymbol& type, QStringView name) {
    if (!type.Fields) return nullptr;
    for (const FieldSymbol& field : *type.Fields) {
        if (NamesEqual(field.Name, name)) return &field;
    }
    return nullptr;
}

// The record type of a value of this type, when the model knows it.
const TypeSymbol* UserTypeOf(const SemanticModel& model, eSemanticType type, const std::optional<QString>& name) {
    // Only a user-defined type with a non-blank name resolves; any other type ends a path.
    if (type != eSemanticType::UserDefined || !name || name->trimmed().isEmpty()) return nullptr;
    return TryFindTypeSymbol(model, *name);
}

bool CompareItems(const CompletionItem& a, const CompletionItem& b) {
    // Lower priority comes first, so keywords (0) come before routines (3.0); equal priorities
    // fall back to CompareNames.
    if (a.Priority != b.Priority) return a.Priority < b.Priority;
    return CompareNames(a.Text, b.Text) < 0;
}

}  // namespace

QString FormatSemanticType(eSemanticType type, const std::optional<QString>& userTypeName) {
    if (type == eSemanticType::UserDefined) return userTypeName ? *userTypeName : QStringLiteral("Object");
    return SemanticTypeName(type);
}

std::vector<DeclaredSymbol> CollectVisibleSymbols(const EditorAnalysis& analysis, const QString& fileName,
                                                  std::int32_t lineNumber) {
    std::vector<DeclaredSymbol> symbols;
    if (!analysis.SemanticModel) return symbols;
    const SemanticModel& model = *analysis.SemanticModel;
    std::unordered_map<QString, std::size_t, NameHash, NameEqual> index;
    // A later list wins by name: a local named like a global replaces the global's entry at the
    // global's position.
    auto put = [&](const SymbolList<DeclaredSymbol>& list) {
        for (const DeclaredSymbol& symbol : *(list ? list : EmptySymbols())) {
            const auto [it, added] = index.try_emplace(symbol.Name, symbols.size());
            if (added) {
                symbols.push_back(symbol);
            } else {
                symbols[it->second] = symbol;
            }
        }
    };
    put(model.GlobalSymbols);
    // Parameters and locals come only from the routine enclosing the line; outside every routine
    // only globals are visible.
    if (const RoutineSymbol* routine = FindEnclosingRoutine(model, fileName, lineNumber)) {
        put(routine->Parameters);
        put(routine->Locals);
    }
    return symbols;
}

std::vector<CompletionItem> GetCompletionItems(const EditorAnalysis& analysis, const QString& fileName,
                                               std::int32_t caretLine) {
    CompletionTable table;
    for (int keyword = 0; keyword < KeywordCount; ++keyword) {
        table.Add(KeywordName(eKeyword(keyword)), QStringLiteral("Keyword"), CompletionPriority::Keyword);
    }
    for (eBooleanValue value : {eBooleanValue::False, eBooleanValue::True}) {
        table.Add(BooleanName(value), QStringLiteral("Boolean"), CompletionPriority::Boolean);
    }
    for (int function = 0; function < SystemFunctionCount; ++function) {
        table.Add(SystemFunctionFacts::GetDisplayName(eSystemFunction(function)), QStringLiteral("System function"),
                  CompletionPriority::SystemFunction);
    }
    for (const QString& name : RuntimeConstants::Names()) {
        table.Add(name, QStringLiteral("Runtime constant"), CompletionPriority::RuntimeConstant);
    }
    for (const DeclaredSymbol& symbol : CollectVisibleSymbols(analysis, fileName, caretLine)) {
        // The description joins the symbol's kind name and its formatted type with a space.
        table.Add(symbol.Name,
                  DeclaredSymbolKindName(symbol.Kind) + QLatin1Char(' ') +
                      FormatSemanticType(symbol.Type, symbol.UserDefinedTypeName),
                  CompletionPriority::VisibleSymbol);
    }
    for (const RoutineSymbol& routine : analysis.Routines()) {
        table.Add(routine.Name, QStringLiteral("User routine"), CompletionPriority::Routine);
    }
    return table.Take();
}

const TypeSymbol* TryResolveUserDefinedType(const EditorAnalysis& analysis, const QString& fileName, QStringView path,
                                            std::int32_t caretLine) {
    if (!analysis.SemanticModel || path.trimmed().isEmpty()) return nullptr;
    const SemanticModel& model = *analysis.SemanticModel;
    std::vector<QStringView> segments;
    // Empty segments from doubled or trailing dots are dropped, so "p..pos" gives p and pos.
    for (QStringView segment : path.split(u'.')) {
        segment = segment.trimmed();
        if (!segment.isEmpty()) segments.push_back(segment);
    }
    if (segments.empty()) return nullptr;
    const TypeSymbol* type = nullptr;
    // Only the first segment is looked up among the visible symbols; after the merge there is one
    // entry per name, the innermost declaration.
    for (const DeclaredSymbol& symbol : CollectVisibleSymbols(analysis, fileName, caretLine)) {
        if (NamesEqual(symbol.Name, segments.front())) {
            type = UserTypeOf(model, symbol.Type, symbol.UserDefinedTypeName);
            break;
        }
    }
    // Each further segment must be a field of the current record whose type is itself a record.
    // Any miss gives null; for example, "p.n" where n is numeric.
    for (std::size_t i = 1; type && i < segments.size(); ++i) {
        const FieldSymbol* field = FindField(*type, segments[i]);
        type = field ? UserTypeOf(model, field->Type, field->UserDefinedTypeName) : nullptr;
    }
    return type;
}

std::optional<std::vector<CompletionItem>> TryGetMemberCompletionItems(const EditorAnalysis& analysis,
                                                                       const QString& fileName, QStringView text,
                                                                       qsizetype startOffset, std::int32_t caretLine) {
    const std::optional<QString> path = TryGetMemberCompletionTargetPath(text, startOffset);
    if (!path) return std::nullopt;
    const TypeSymbol* type = TryResolveUserDefinedType(analysis, fileName, *path, caretLine);
    // A record without fields gives nullopt, so the caller falls back to the general list.
    if (!type || !type->Fields || type->Fields->empty()) return std::nullopt;
    std::vector<CompletionItem> items;
    for (const FieldSymbol& field : *type->Fields) {
        items.push_back({field.Name,
                         QStringLiteral("Field ") + FormatSemanticType(field.Type, field.UserDefinedTypeName),
                         CompletionPriority::Field});
    }
    // The fields are sorted by name here; BuildCompletionList sorts again by priority, but all
    // fields share the Field priority, so this order holds.
    std::stable_sort(items.begin(), items.end(),
                     [](const CompletionItem& a, const CompletionItem& b) { return CompareNames(a.Text, b.Text) < 0; });
    return items;
}

CompletionList BuildCompletionList(const EditorAnalysis& analysis, const QString& fileName, const QString& text,
                                   qsizetype caretOffset) {
    // The caret is clamped into the text, so the offsets below stay in range.
    const qsizetype caret = std::clamp<qsizetype>(caretOffset, 0, text.size());
    CompletionList list;
    list.StartOffset = GetCompletionStartOffset(text, caret);
    const QStringView prefix = QStringView(text).mid(list.StartOffset, caret - list.StartOffset);
    const std::int32_t caretLine = std::int32_t(QStringView(text).left(caret).count(u'\n')) + 1;
    std::vector<CompletionItem> items;
    // Member entries replace the general list entirely; they are never mixed with it.
    if (auto members = TryGetMemberCompletionItems(analysis, fileName, text, list.StartOffset, caretLine)) {
        items = std::move(*members);
    } else {
        items = GetCompletionItems(analysis, fileName, caretLine);
    }
    for (CompletionItem& item : items) {
        // The prefix match ignores case, and an empty prefix keeps every entry.
        if (item.Text.startsWith(prefix, Qt::CaseInsensitive)) list.Items.push_back(std::move(item));
    }
    std::stable_sort(list.Items.begin(), list.Items.end(), CompareItems);
    return list;
}

}  // namespace ZavikBasic::Ide
