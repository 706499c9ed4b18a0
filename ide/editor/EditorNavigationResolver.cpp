/*
 * Resolves the identifier at a hover or click position to a help page or a declaration. TryResolve
 * tokenises only the given line, then tries in order: a system function's help page, a
 * runtime-constant family page, a field at the end of a member chain, a variable, and a routine by
 * name. Variable lookup searches the enclosing routine's locals, then its parameters, then
 * globals. Within each list, same-named symbols are ranked by file and line. Everything after the
 * help checks needs the analysis's semantic model.
 */
#include "EditorNavigationResolver.h"

#include "EditorAnalysisBuilder.h"
#include "EditorSourceScopes.h"
#include "EditorText.h"
#include "common/Names.h"
#include "common/Paths.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <QStringList>
#include <tuple>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

struct HoveredIdentifier {
    QString Text;
    std::int32_t Column = 0;  // 1-based
    std::int32_t Length = 0;
    Compiler::Token Token;
};

QString NormalizeFileName(const QString& fileName) {
    // A blank name and the untitled placeholder both become the placeholder, so they compare equal
    // to an untitled document's symbols. Any other name becomes a full path.
    if (fileName.trimmed().isEmpty() || fileName == EditorFileName) return EditorFileName;
    return Paths::GetFullPath(fileName);
}

std::optional<HoveredIdentifier> TryGetHoveredIdentifier(const QString& line, const QString& fileName,
                                                         std::int32_t lineNumber, std::int32_t column) {
    const qsizetype index = column - 1;
    // The column must land on an identifier character. The line is then tokenised, so only
    // identifier and system-function tokens count as names.
    if (index < 0 || index >= line.size() || !IsEditorIdentifierCharacter(line[index])) return std::nullopt;
    const std::optional<std::vector<Token>> tokens = TryTokenizeLine(line, fileName, lineNumber);
    if (!tokens) return std::nullopt;
    for (const Token& token : *tokens) {
        // Tokens come in line order, so one starting past the column means no name covers it.
        if (token.Offset > index) return std::nullopt;
        if (token.Type != eTokenType::Identifier && token.Type != eTokenType::SystemFunction) continue;
        // The span is measured over the line's identifier characters, starting at the token's
        // offset.
        qsizetype end = token.Offset;
        while (end < line.size() && IsEditorIdentifierCharacter(line[end])) ++end;
        if (index < end) {
            return HoveredIdentifier{line.mid(token.Offset, end - token.Offset), token.Offset + 1,
                                     std::int32_t(end - token.Offset), token};
        }
    }
    return std::nullopt;
}

// The names of a member chain before the hovered identifier ("a.b.c" hovering c: a, b).
std::optional<QStringList> TryGetMemberTargetSegments(QStringView line, qsizetype offset) {
    auto skipSpaceLeft = [&](qsizetype i) {
        while (i > 0 && line[i - 1].isSpace()) --i;
        return i;
    };
    qsizetype i = skipSpaceLeft(offset);
    // Only a name preceded by a dot, with optional spaces before the dot, is a member access.
    if (i == 0 || line[i - 1] != u'.') return std::nullopt;
    QStringList segments;
    // Walks left over dot-separated names: "a . b . c" hovering c yields a, b. A segment that is
    // empty, as in f(1).y, or that starts with neither a letter nor an underscore, abandons the
    // chain.
    while (i > 0 && line[i - 1] == u'.') {
        i = skipSpaceLeft(i - 1);
        const qsizetype end = i;
        while (i > 0 && IsEditorIdentifierCharacter(line[i - 1])) --i;
        if (i == end) return std::nullopt;
        const QChar first = line[i];
        if (!first.isLetter() && first != u'_') return std::nullopt;
        segments.prepend(line.mid(i, end - i).toString());
        i = skipSpaceLeft(i);
    }
    return segments;
}

// Keys in order, each preferring true or larger: declared in this file on this very line;
// declared in this file at or above it; the declaration line when at or above it. Ties keep
// the list's order.
const DeclaredSymbol* SelectBestSymbol(const SymbolList<DeclaredSymbol>& symbols, QStringView name,
                                       const QString& fileName, std::int32_t lineNumber) {
    if (!symbols) return nullptr;
    const DeclaredSymbol* best = nullptr;
    std::tuple<bool, bool, std::int32_t> bestKey;
    for (const DeclaredSymbol& symbol : *symbols) {
        if (!NamesEqual(symbol.Name, name)) continue;
        const bool sameFile = Paths::Equal(symbol.FileName, fileName);  // implicit symbols have no file
        const bool above = symbol.LineNumber <= lineNumber;
        const auto key = std::make_tuple(sameFile && symbol.LineNumber == lineNumber, sameFile && above,
                                         above ? symbol.LineNumber : 0);
        // The strict comparison keeps the first of equal keys.
        if (!best || key > bestKey) {
            best = &symbol;
            bestKey = key;
        }
    }
    return best;
}

const DeclaredSymbol* TryResolveVariable(const SemanticModel& model, const RoutineSymbol* routine, QStringView name,
                                         const QString& fileName, std::int32_t lineNumber) {
    if (routine) {
        // The first list holding a same-named symbol wins, so a local is chosen over a parameter
        // or global whatever their lines.
        if (const auto* local = SelectBestSymbol(routine->Locals, name, fileName, lineNumber)) return local;
        if (const auto* parameter = SelectBestSymbol(routine->Parameters, name, fileName, lineNumber)) return parameter;
    }
    return SelectBestSymbol(model.GlobalSymbols, name, fileName, lineNumber);
}

const TypeSymbol* TryGetType(const SemanticModel& model, eSemanticType type, const std::optional<QString>& name) {
    // Only a user-defined type with a non-blank name leads to a type symbol.
    if (type != eSemanticType::UserDefined || !name || name->trimmed().isEmpty()) return nullptr;
    return TryFindTypeSymbol(model, *name);
}

const FieldSymbol* FindField(const TypeSymbol& type, QStringView name) {
    if (!type.Fields) return nullptr;
    for (const FieldSymbol& field : *type.Fields) {
        if (NamesEqual(field.Name, name)) return &field;
    }
    return nullptr;
}

const FieldSymbol* TryResolveMemberField(const SemanticModel& model, const RoutineSymbol* routine,
                                         const HoveredIdentifier& hovered, const QString& line, const QString& fileName,
                                         std::int32_t lineNumber) {
    const std::optional<QStringList> segments = TryGetMemberTargetSegments(line, hovered.Token.Offset);
    if (!segments || segments->isEmpty()) return nullptr;
    // The first segment is looked up as a variable in scope. Each further segment must be a field
    // of the previous user-defined type, and any gap in the chain yields no field.
    const DeclaredSymbol* root = TryResolveVariable(model, routine, segments->front(), fileName, lineNumber);
    if (!root) return nullptr;
    const TypeSymbol* type = TryGetType(model, root->Type, root->UserDefinedTypeName);
    for (qsizetype i = 1; type && i < segments->size(); ++i) {
        const FieldSymbol* field = FindField(*type, (*segments)[i]);
        type = field ? TryGetType(model, field->Type, field->UserDefinedTypeName) : nullptr;
    }
    return type ? FindField(*type, hovered.Text) : nullptr;
}

EditorNavigationTarget HelpTarget(const HoveredIdentifier& hovered, QString slug) {
    return {EditorNavigationTargetKind::Help, hovered.Column, hovered.Length, std::move(slug), QString(), 0, 0};
}

EditorNavigationTarget DeclarationTarget(const HoveredIdentifier& hovered, const QString& fileName, std::int32_t line,
                                         std::int32_t column) {
    return {EditorNavigationTargetKind::Declaration, hovered.Column, hovered.Length, QString(), fileName, line, column};
}

}  // namespace

std::optional<QString> EditorNavigationResolver::TryGetRuntimeConstantHelpSlug(QStringView name) {
    static const std::pair<QStringView, QString> prefixes[] = {
        {u"key_", QStringLiteral("keyboard-constants")},
        {u"joy_", QStringLiteral("controller-constants")},
        {u"blend_", QStringLiteral("blend-mode-constants")},
        {u"scale_", QStringLiteral("scale-mode-constants")},
    };
    for (const auto& [prefix, slug] : prefixes) {
        // The size check comes first because left() would otherwise return the whole name and
        // could match a shorter name.
        if (name.size() >= prefix.size() && NamesEqual(name.left(prefix.size()), prefix)) return slug;
    }
    return std::nullopt;
}

std::optional<EditorNavigationTarget> EditorNavigationResolver::TryResolve(const EditorAnalysis& analysis,
                                                                           const QString& fileName,
                                                                           std::int32_t lineNumber,
                                                                           std::int32_t columnNumber,
                                                                           const QString& lineText) {
    // Lines and columns are 1-based, so zero or negative positions resolve to nothing.
    if (lineNumber < 1 || columnNumber < 1 || lineText.isEmpty()) return std::nullopt;
    const QString file = NormalizeFileName(fileName);
    const std::optional<HoveredIdentifier> hovered = TryGetHoveredIdentifier(lineText, file, lineNumber, columnNumber);
    if (!hovered) return std::nullopt;
    // A system function goes straight to its help page, before any semantic lookup.
    if (hovered->Token.Type == eTokenType::SystemFunction) {
        return HelpTarget(*hovered, SystemFunctionFacts::GetHelpSlug(hovered->Token.Function()));
    }
    if (RuntimeConstants::Names().Contains(hovered->Text)) {
        // A runtime constant outside the four families has no page and no declaration.
        const std::optional<QString> slug = TryGetRuntimeConstantHelpSlug(hovered->Text);
        if (slug) return HelpTarget(*hovered, *slug);
    }
    // Help targets need only the tokens; declarations need the semantic model, so without one
    // nothing further resolves.
    if (!analysis.SemanticModel) return std::nullopt;
    const SemanticModel& model = *analysis.SemanticModel;
    // When no routine encloses the line, the routine is null and only globals are searched.
    const RoutineSymbol* routine = FindEnclosingRoutine(model, file, lineNumber);
    // A field is tried before variables, so in p.x the x resolves to the field and not to a
    // variable named x.
    if (const FieldSymbol* field = TryResolveMemberField(model, routine, *hovered, lineText, file, lineNumber)) {
        return DeclarationTarget(*hovered, field->FileName, field->LineNumber, field->ColumnNumber);
    }
    if (const DeclaredSymbol* symbol = TryResolveVariable(model, routine, hovered->Text, file, lineNumber)) {
        return DeclarationTarget(*hovered, symbol->FileName, symbol->LineNumber, symbol->ColumnNumber);
    }
    // Routines are matched by name alone, in the analysis's order and with no ranking by file or
    // line; the first match wins.
    for (const RoutineSymbol& candidate : analysis.Routines()) {
        if (NamesEqual(candidate.Name, hovered->Text)) {
            return DeclarationTarget(*hovered, candidate.FileName, candidate.LineNumber, candidate.ColumnNumber);
        }
    }
    return std::nullopt;
}

}  // namespace ZavikBasic::Ide
