// Identifiers of the generated C: the sanitizer, string and comment escaping, and the C name
// of every program entity. C is case-sensitive and has one namespace for variables,
// functions and typedefs, while the language compares names ignoring case and allows names
// that sanitize alike (a$ and a%): every entity gets one C name, spelled as declared, and a
// name that would clash in C gets a numbered variant.

#include "CEmitterState.h"
#include "RuntimeHeaderNames.h"
#include "ValueKinds.h"

#include "compiler/semantic/RuntimeConstants.h"
#include "common/Errors.h"

#include "compiler/syntax/Tokenizer.h"

#include <QChar>
#include <algorithm>

namespace ZavikBasic::Compiler {

namespace {

// Characters that C17 accepts in identifiers (its annex of allowed ranges), less the
// invisible format characters that clang warns about.
bool IsCIdentifierCharacter(char16_t u) {
    if (u < 0x80) return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    static const std::pair<char16_t, char16_t> ranges[] = {
        {0x00A8, 0x00A8}, {0x00AA, 0x00AA}, {0x00AF, 0x00AF}, {0x00B2, 0x00B5}, {0x00B7, 0x00BA}, {0x00BC, 0x00BE},
        {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x00FF}, {0x0100, 0x167F}, {0x1681, 0x180D}, {0x180F, 0x1FFF},
        {0x203F, 0x2040}, {0x2054, 0x2054}, {0x2070, 0x218F}, {0x2460, 0x24FF}, {0x2776, 0x2793}, {0x2C00, 0x2DFF},
        {0x2E80, 0x2FFF}, {0x3004, 0x3007}, {0x3021, 0x302F}, {0x3031, 0x303F}, {0x3040, 0xD7FF}, {0xF900, 0xFD3D},
        {0xFD40, 0xFDCF}, {0xFDF0, 0xFE44}, {0xFE47, 0xFFFD},
    };
    for (const auto& [first, last] : ranges)
        if (u >= first && u <= last) return true;
    return false;
}

// Combining marks, which C does not accept as the first character of an identifier.
bool IsCombiningMark(char16_t u) {
    return (u >= 0x0300 && u <= 0x036F) || (u >= 0x1DC0 && u <= 0x1DFF) || (u >= 0x20D0 && u <= 0x20FF) ||
           (u >= 0xFE20 && u <= 0xFE2F);
}

bool IsIdentifierLetter(QChar c) { return Tokenizer::IsLetter(c.unicode()) && IsCIdentifierCharacter(c.unicode()); }

// Names that the generated program or the runtime header already uses, and C's own words.
const CNameSet& ReservedCNames() {
    static const CNameSet names = [] {
        CNameSet set;
        const char* const words[] = {
            // C17 keywords, and words that later standards or common extensions reserve
            "auto",
            "break",
            "case",
            "char",
            "const",
            "continue",
            "default",
            "do",
            "double",
            "else",
            "enum",
            "extern",
            "float",
            "for",
            "goto",
            "if",
            "inline",
            "int",
            "long",
            "register",
            "restrict",
            "return",
            "short",
            "signed",
            "sizeof",
            "static",
            "struct",
            "switch",
            "typedef",
            "union",
            "unsigned",
            "void",
            "volatile",
            "while",
            "asm",
            "typeof",
            "alignas",
            "alignof",
            "static_assert",
            "thread_local",
            "nullptr",
            "constexpr",
            "noreturn",
            // stdbool.h and stddef.h
            "bool",
            "true",
            "false",
            "NULL",
            "offsetof",
            "size_t",
            "ptrdiff_t",
            "wchar_t",
            "max_align_t",
            // the entry point and the built-in record types of the header
            "main",
            "TiledProperty",
            "TiledObject",
            "TiledLayer",
            "TiledTileset",
            "TiledMap",
        };
        for (const char* word : words) set.insert(QString::fromLatin1(word));
        for (const QString& name : RuntimeConstants::Names()) set.insert(name);
        for (const QString& name : RuntimeHeaderNames()) set.insert(name);
        return set;
    }();
    return names;
}

// Prefixes of the implementation (C's "__" and "_X") and of the names this writer makes.
bool HasReservedPrefix(const QString& name) {
    if (name.startsWith(QLatin1String("__"))) return true;
    if (name.size() > 1 && name[0] == QLatin1Char('_') && name[1].isUpper()) return true;
    return name.startsWith(QLatin1String("ZavikBasic")) || name.startsWith(QLatin1String("zavik_basic_"));
}

}  // namespace

QString CEmitter::State::SanitizeIdentifier(const QString& name) {
    SanitizeBuffer buffer;
    const QStringView sanitized = SanitizeIdentifier(name, buffer);
    // Most names are plain ASCII identifiers already: share them as they are.
    return sanitized.data() == name.data() && sanitized.size() == name.size() ? name : sanitized.toString();
}

QStringView CEmitter::State::SanitizeIdentifier(const QString& name, SanitizeBuffer& buffer) {
    auto isAsciiWordCharacter = [](char16_t u) {
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    };
    if (!name.isEmpty() && !name[0].isDigit() &&
        std::all_of(name.begin(), name.end(), [&](QChar c) { return isAsciiWordCharacter(c.unicode()); }))
        return name;
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.isSpace(); })) return u"zb_generated";
    buffer.resize(name.size() + 3);
    QChar* out = buffer.data();
    qsizetype size = 0;
    if (name[0] != QLatin1Char('_') && (!IsIdentifierLetter(name[0]) || IsCombiningMark(name[0].unicode()))) {
        out[size++] = QLatin1Char('z');
        out[size++] = QLatin1Char('b');
        out[size++] = QLatin1Char('_');
    }
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool kept = u < 0x80
                              ? isAsciiWordCharacter(u)
                              : IsIdentifierLetter(c) || (Tokenizer::IsDecimalDigit(u) && IsCIdentifierCharacter(u));
        out[size++] = kept ? c : QLatin1Char('_');
    }
    return QStringView(buffer.data(), size);
}

// The text of a C string literal. Line breaks and other control characters become octal
// escapes (three digits, so a following digit is not read into them), and a '?' after a '?'
// is escaped so that no trigraph can form.
QString CEmitter::State::EscapeString(const QString& text) {
    // Most texts (file names, variable names) need no escape: share them as they are.
    QChar before;
    const bool plain = std::none_of(text.begin(), text.end(), [&before](QChar c) {
        const char16_t u = c.unicode();
        const bool escaped =
            u == u'\\' || u == u'"' || u < 0x20 || u == 0x7F || (u == u'?' && before == QLatin1Char('?'));
        before = c;
        return escaped;
    });
    if (plain) return text;
    QString result;
    result.reserve(text.size() + 2);
    QChar previous;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'"')
            result += QLatin1Char('\\') + c;
        else if (u == u'?' && previous == QLatin1Char('?'))
            result += QStringLiteral("\\?");
        else if (u < 0x20 || u == 0x7F)
            result += QStringLiteral("\\%1").arg(int(u), 3, 8, QLatin1Char('0'));
        else
            result += c;
        previous = c;
    }
    return result;
}

QString CEmitter::State::EscapeComment(const QString& text) {
    QString result = text;
    result.replace(QStringLiteral("*/"), QStringLiteral("*\\/"));
    return result;
}

QString CEmitter::State::StringLiteral(const QString& text) {
    return QLatin1Char('"') + EscapeString(text) + QLatin1Char('"');
}

bool CEmitter::State::IsReservedCName(const QString& name) {
    return ReservedCNames().count(name) != 0 || HasReservedPrefix(name);
}

// A name that nothing in the program uses or wants: base with "_1", "_2", ... appended.
QString CEmitter::State::FreshName(const QString& base) {
    const QString stem = HasReservedPrefix(base) ? QStringLiteral("zb_") + base : base;
    // Names are only ever added, so every number below the last one given for this stem is
    // still taken: starting after it keeps the result and makes a clash in every routine linear.
    int& last = m_freshNameCounters[stem];
    for (int n = last + 1;; ++n) {
        QString candidate = stem + QLatin1Char('_') + QString::number(n);
        if (m_allNames.count(candidate) == 0 && !IsReservedCName(candidate)) {
            m_allNames.insert(candidate);
            last = n;
            return candidate;
        }
    }
}

QString CEmitter::State::ClaimFileScopeName(const QString& natural, const QString& languageName, bool isVariable) {
    QString name = natural;
    if (IsReservedCName(name) || m_fileScopeEntities.count(name) != 0) name = FreshName(natural);
    m_fileScopeEntities.emplace(name, isVariable ? languageName : QString());
    if (isVariable) m_fileScopeVariableNames.insert(name);
    m_allNames.insert(name);
    return name;
}

// Order of the claims: the header's record types, external routines (their names are fixed
// by whatever defines them), enumeration members (macros replace every token of their name,
// so nothing else may use one), user record types, routines, then the globals in the order
// of their declarations.
void CEmitter::State::AssignFileScopeNames() {
    for (const TypeSymbol& type : *m_model.Types) {
        if (!type.IsBuiltIn) continue;
        const QString name = SanitizeIdentifier(type.Name);
        m_typeNames.emplace(type.Name, name);
        m_types.emplace(type.Name, &type);
        m_fileScopeEntities.emplace(name, QString());
        for (const FieldSymbol& field : *type.Fields) m_fieldNames.emplace(field, SanitizeIdentifier(field.Name));
    }

    for (const ExternalRoutinePrototype& prototype : m_lowered.ExternalPrototypes) {
        const QString name = SanitizeIdentifier(prototype.Name);
        // Whatever defines an external routine gives it this very name, so it cannot be changed.
        if (IsReservedCName(name))  // the check refuses it
            throw InvalidOperationException(QStringLiteral("Reserved external routine name '") + prototype.Name +
                                            QLatin1Char('\''));
        m_routineNames.emplace(prototype.Name, name);
        m_fileScopeEntities.emplace(name, QString());
    }

    if (m_model.Enums) {
        for (const EnumSymbol& enumSymbol : *m_model.Enums) {
            for (const EnumMemberSymbol& member : *enumSymbol.Members) {
                const QString natural =
                    SanitizeIdentifier(enumSymbol.Name) + QLatin1Char('_') + SanitizeIdentifier(member.Name);
                const QString name = ClaimFileScopeName(natural, QString(), false);
                m_macroNames.insert(name);
                m_enumMemberNames[enumSymbol.Name].emplace(member.Name, name);
            }
        }
    }

    for (const TypeSymbol& type : *m_model.Types) {
        if (type.IsBuiltIn) continue;
        // The helpers that a type may get name their parameter "object".
        QString natural = SanitizeIdentifier(type.Name);
        if (natural == QLatin1String("object")) natural = FreshName(natural);
        m_typeNames.emplace(type.Name, ClaimFileScopeName(natural, QString(), false));
        m_types.emplace(type.Name, &type);
        // Fields live in their structure's own namespace; only macros and C's words are in the way.
        CNameMap<QString> used;  // C name -> field name
        for (const FieldSymbol& field : *type.Fields) {
            QString name = SanitizeIdentifier(field.Name);
            const auto taken = used.find(name);
            if (IsReservedCName(name) || m_macroNames.count(name) != 0 ||
                (taken != used.end() && !NamesEqual(taken->second, field.Name)))
                name = FreshName(name);
            used.emplace(name, field.Name);
            m_allNames.insert(name);
            m_fieldNames.emplace(field, name);
        }
    }

    for (const auto& routine : *m_program.Routines) {
        const RoutineSymbol& symbol = *routine->Symbol;
        if (m_routineNames.count(symbol.Name) != 0) continue;
        m_routineNames.emplace(symbol.Name, ClaimFileScopeName(SanitizeIdentifier(symbol.Name), QString(), false));
    }
}

QString CEmitter::State::ClaimLocalName(FunctionNames& names, const DeclaredSymbol& symbol) {
    const auto known = names.Locals.find(symbol);
    if (known != names.Locals.end()) return known->second;
    const auto global = m_globalNames.find(symbol);
    if (global != m_globalNames.end()) return global->second;  // a top-level Dim or Const

    const QString natural = SanitizeIdentifier(symbol.Name);
    bool clash = IsReservedCName(natural) || m_macroNames.count(natural) != 0;
    if (!clash) {
        // A local may hide a global of its own name, as the language's scopes do; it may not
        // hide a routine, a type or a global of another name.
        const auto global = m_fileScopeEntities.find(natural);
        if (global != m_fileScopeEntities.end())
            clash = m_fileScopeVariableNames.count(natural) == 0 || !NamesEqual(global->second, symbol.Name);
    }
    if (!clash) {
        const auto used = names.UsedBy.find(natural);
        clash = used != names.UsedBy.end() && !NamesEqual(used->second, symbol.Name);
    }
    const QString name = clash ? FreshName(natural) : natural;
    names.UsedBy.emplace(name, symbol.Name);
    names.Locals.emplace(symbol, name);
    m_allNames.insert(name);
    return name;
}

// Names the parameters, the implicit locals, every symbol that the body declares (Dim, Const,
// For) and the labels of one C function.
void CEmitter::State::PrepareFunctionNames(FunctionNames& names, const std::vector<DeclaredSymbol>& parameters,
                                           const LoweredFunction& body,
                                           const std::vector<DeclaredSymbol>& implicitLocals) {
    for (const DeclaredSymbol& parameter : parameters) ClaimLocalName(names, parameter);
    for (const DeclaredSymbol& local : implicitLocals) ClaimLocalName(names, local);

    CNameMap<QString> labelsUsed;  // C name -> label
    for (const BoundStatement* statement : body.Declarations) {
        if (const auto* dim = statement->As<BoundDimStatement>()) {
            for (const auto& variable : *dim->Variables) ClaimLocalName(names, *variable->Symbol);
        } else if (const auto* constant = statement->As<BoundConstStatement>()) {
            for (const auto& declaration : *constant->Constants) ClaimLocalName(names, *declaration->Symbol);
        } else if (const auto* loop = statement->As<BoundForStatement>()) {
            ClaimLocalName(names, *loop->Variable);
        } else if (const auto* label = statement->As<BoundLabelStatement>()) {
            if (names.Labels.count(label->Name) != 0) continue;
            QString name = SanitizeIdentifier(label->Name);
            const auto taken = labelsUsed.find(name);
            if (IsReservedCName(name) || m_macroNames.count(name) != 0 ||
                (taken != labelsUsed.end() && !NamesEqual(taken->second, label->Name)))
                name = FreshName(name);
            labelsUsed.emplace(name, label->Name);
            m_allNames.insert(name);
            names.Labels.emplace(label->Name, name);
        }
    }
    // Only naming asks who uses a name: released while it is still in the cache.
    CNameMap<QString>().swap(names.UsedBy);
}

QString CEmitter::State::VariableName(const DeclaredSymbol& symbol) const {
    if (m_function.Names) {
        const auto local = m_function.Names->Locals.find(symbol);
        if (local != m_function.Names->Locals.end()) return local->second;
    }
    const auto global = m_globalNames.find(symbol);
    if (global != m_globalNames.end()) return global->second;
    return SanitizeIdentifier(symbol.Name);
}

const QString& CEmitter::State::TreeVariableName(const DeclaredSymbol& symbol) {
    // A name depends on the function being written: the cache holds one function's.
    if (m_treeVariableNamesOf != m_function.Names) {
        m_treeVariableNames.clear();
        m_treeVariableNamesOf = m_function.Names;
    }
    auto found = m_treeVariableNames.find(&symbol);
    if (found == m_treeVariableNames.end()) found = m_treeVariableNames.emplace(&symbol, VariableName(symbol)).first;
    return found->second;
}

const QString& CEmitter::State::TreeFieldName(const FieldSymbol& field) {
    auto found = m_treeFieldNames.find(&field);
    if (found == m_treeFieldNames.end()) found = m_treeFieldNames.emplace(&field, FieldName(field)).first;
    return found->second;
}

const QString& CEmitter::State::TreeRoutineName(const RoutineSymbol& routine) {
    auto found = m_treeRoutineNames.find(&routine);
    if (found == m_treeRoutineNames.end())
        found = m_treeRoutineNames.emplace(&routine, RoutineName(routine.Name)).first;
    return found->second;
}

const QString& CEmitter::State::TreeEnumMemberName(const EnumSymbol& enumSymbol, const EnumMemberSymbol& member) {
    const std::pair<const void*, const void*> key(&enumSymbol, &member);
    auto found = m_treeEnumMemberNames.find(key);
    if (found == m_treeEnumMemberNames.end())
        found = m_treeEnumMemberNames.emplace(key, EnumMemberMacroName(enumSymbol, member)).first;
    return found->second;
}

const TypeSymbol* CEmitter::State::FindType(const std::optional<QString>& typeName) const {
    if (!typeName) return nullptr;
    const auto found = m_types.find(*typeName);
    return found == m_types.end() ? nullptr : found->second;
}

QString CEmitter::State::TypeName(const std::optional<QString>& typeName) const {
    if (!typeName) return QStringLiteral("AnonymousType");
    if (*typeName == m_lastTypeNameKey && !m_lastTypeNameKey.isNull()) return m_lastTypeName;
    const auto found = m_typeNames.find(*typeName);
    m_lastTypeNameKey = *typeName;
    m_lastTypeName = found != m_typeNames.end() ? found->second : SanitizeIdentifier(*typeName);
    return m_lastTypeName;
}

QString CEmitter::State::FieldName(const FieldSymbol& field) const {
    const auto found = m_fieldNames.find(field);
    return found != m_fieldNames.end() ? found->second : SanitizeIdentifier(field.Name);
}

QString CEmitter::State::RoutineName(const QString& routine) const {
    const auto found = m_routineNames.find(routine);
    return found != m_routineNames.end() ? found->second : SanitizeIdentifier(routine);
}

QString CEmitter::State::EnumMemberMacroName(const EnumSymbol& enumSymbol, const EnumMemberSymbol& member) const {
    const auto members = m_enumMemberNames.find(enumSymbol.Name);
    if (members != m_enumMemberNames.end()) {
        const auto found = members->second.find(member.Name);
        if (found != members->second.end()) return found->second;
    }
    return SanitizeIdentifier(enumSymbol.Name) + QLatin1Char('_') + SanitizeIdentifier(member.Name);
}

QString CEmitter::State::LabelName(const QString& label) const {
    if (m_function.Names) {
        const auto found = m_function.Names->Labels.find(label);
        if (found != m_function.Names->Labels.end()) return found->second;
    }
    return SanitizeIdentifier(label);
}

}  // namespace ZavikBasic::Compiler
