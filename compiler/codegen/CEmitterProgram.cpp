// The facade, the names prepared before writing, and the sections of the translation unit:
// prologue, enumerations, record types, object array helpers, debug descriptors, external
// prototypes, globals, routines and the main function with the entry point.

#include "CEmitterState.h"
#include "ValueKinds.h"

#include "common/Errors.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <algorithm>

namespace ZavikBasic::Compiler {

// Checks the arguments, lowers the program, and builds a State. The constructor prepares every C
// name, then EmitProgram writes the whole translation unit.
void CEmitter::Emit(TextWriter* writer, const std::shared_ptr<const BoundProgram>& program, const QString& sourceFile) {
    if (!writer) throw ArgumentNullException(QStringLiteral("writer"));
    if (!program) throw ArgumentNullException(QStringLiteral("program"));
    // A path made only of whitespace is refused like an empty one. The path is written into the
    // prologue comment.
    if (sourceFile.trimmed().isEmpty())
        throw ArgumentException(QStringLiteral("sourceFile"),
                                QStringLiteral("The source file path must not be empty."));
    // Lowering runs first because the State constructor sizes its tables and assigns names from
    // the lowered functions.
    State state(*writer, program, LowerProgram(*program), sourceFile);
    state.EmitProgram();
}

namespace {

// Restores a value when the scope ends.
template <class T>
class Restore {
public:
    // Copies the slot's value at construction and moves it back in the destructor. The outer value
    // of m_location or m_function therefore returns even when a nested emit throws.
    explicit Restore(T& slot) : m_slot(slot), m_saved(slot) {}
    ~Restore() { m_slot = std::move(m_saved); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_slot;
    T m_saved;
};

// Stable: symbols that CompareNames ranks equal keep the order they were collected in.
void SortByName(std::vector<DeclaredSymbol>& symbols) {
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const DeclaredSymbol& a, const DeclaredSymbol& b) { return CompareNames(a.Name, b.Name) < 0; });
}

// The set removes duplicates, and the vector keeps the first occurrence of each symbol in order.
void AppendUnique(std::vector<DeclaredSymbol>& list, DeclaredSymbolSet& seen, const DeclaredSymbol& symbol) {
    if (seen.insert(symbol).second) list.push_back(symbol);
}

}  // namespace

// The constructor's steps must run in this order. First, every wanted name goes into m_allNames.
// Then the file-scope names are assigned, then the globals, then each function's locals. FreshName
// skips names in m_allNames, so a numbered variant can never take a name that some entity will
// claim later.
CEmitter::State::State(TextWriter& writer, std::shared_ptr<const BoundProgram> program, LoweredProgram lowered,
                       QString sourceFile)
    : m_writer(writer), m_programHolder(std::move(program)), m_program(*m_programHolder),
      m_model(*m_program.SemanticModel), m_lowered(std::move(lowered)), m_sourceFile(std::move(sourceFile)),
      m_location(BoundSourceLocation::Empty()) {
    // Runtime constants map to themselves: they keep their own names in C.
    for (const QString& name : RuntimeConstants::Names()) m_runtimeConstantNames.emplace(name, name);

    // Sized once: growing tables of a large program rehash all their entries again and again.
    std::size_t fileScopeNames = m_model.GlobalSymbols->size() + m_model.Types->size() + m_program.Routines->size();
    std::size_t wantedNames = fileScopeNames + m_lowered.Main.Uses.size() + m_lowered.Main.Declarations.size();
    for (const LoweredFunction& function : m_lowered.Routines)
        wantedNames += function.Uses.size() + function.Declarations.size();
    m_allNames.reserve(wantedNames);
    m_fileScopeEntities.reserve(fileScopeNames);
    m_globalNames.reserve(m_model.GlobalSymbols->size());

    // Every name that the program wants, so that a numbered variant never takes one of them.
    auto want = [this](const QString& name) {
        // The name is sanitized into a stack buffer and looked up as a view. A QString is
        // allocated only for a name not yet present.
        SanitizeBuffer buffer;
        const QStringView sanitized = SanitizeIdentifier(name, buffer);
        if (m_allNames.find(sanitized) == m_allNames.end()) m_allNames.insert(sanitized.toString());
    };
    for (const TypeSymbol& type : *m_model.Types) {
        want(type.Name);
        for (const FieldSymbol& field : *type.Fields) want(field.Name);
    }
    // Enum members are wanted in the combined Enum_Member form, the same natural name that
    // AssignFileScopeNames gives their macros.
    if (m_model.Enums)
        for (const EnumSymbol& e : *m_model.Enums)
            for (const EnumMemberSymbol& member : *e.Members)
                m_allNames.insert(SanitizeIdentifier(e.Name) + QLatin1Char('_') + SanitizeIdentifier(member.Name));
    for (const DeclaredSymbol& symbol : *m_model.GlobalSymbols) want(symbol.Name);
    for (const auto& routine : *m_program.Routines) {
        want(routine->Symbol->Name);
        for (const DeclaredSymbol& parameter : *routine->Symbol->Parameters) want(parameter.Name);
    }
    for (const ExternalRoutinePrototype& prototype : m_lowered.ExternalPrototypes) want(prototype.Name);
    auto wantFunction = [&](const LoweredFunction& function) {
        for (const BoundStatement* statement : function.Declarations) {
            if (const auto* dim = statement->As<BoundDimStatement>())
                for (const auto& variable : *dim->Variables) want(variable->Symbol->Name);
            if (const auto* constant = statement->As<BoundConstStatement>())
                for (const auto& declaration : *constant->Constants) want(declaration->Symbol->Name);
            if (const auto* loop = statement->As<BoundForStatement>()) want(loop->Variable->Name);
            if (const auto* label = statement->As<BoundLabelStatement>()) want(label->Name);
        }
        for (const DeclaredSymbol* symbol : function.Uses) want(symbol->Name);
    };
    wantFunction(m_lowered.Main);
    for (const LoweredFunction& function : m_lowered.Routines) wantFunction(function);

    // File-scope entities are claimed before globals. A global whose name is taken by a routine,
    // type or enum macro therefore gets a numbered name.
    AssignFileScopeNames();

    // The globals, in the order in which the global section writes them.
    std::vector<DeclaredSymbol> globals;
    DeclaredSymbolSet globalSet;
    for (const auto& statement : *m_program.Statements) {
        if (const auto* constant = statement->As<BoundConstStatement>())
            for (const auto& declaration : *constant->Constants) AppendUnique(globals, globalSet, *declaration->Symbol);
        if (const auto* dim = statement->As<BoundDimStatement>())
            for (const auto& variable : *dim->Variables) AppendUnique(globals, globalSet, *variable->Symbol);
    }
    for (const DeclaredSymbol& symbol : *m_model.GlobalSymbols)
        if (symbol.Kind == eDeclaredSymbolKind::Variable) AppendUnique(globals, globalSet, symbol);

    // Symbols that top-level code declares inside its blocks live in the main function.
    m_implicitGlobals = CollectImplicitSymbols(m_lowered.Main, globalSet, {});
    for (const DeclaredSymbol& symbol : m_implicitGlobals) AppendUnique(globals, globalSet, symbol);

    for (const DeclaredSymbol& symbol : globals) {
        if (m_globalNames.count(symbol) != 0) continue;
        // isVariable is true, so a routine's local of the same language name may reuse this C
        // name; ClaimLocalName allows that hiding.
        m_globalNames.emplace(symbol, ClaimFileScopeName(SanitizeIdentifier(symbol.Name), symbol.Name, true));
    }

    // Main gets no implicit locals, because its undeclared names were made globals just above.
    PrepareFunctionNames(m_mainNames, {}, m_lowered.Main, {});
    m_routineFunctions.reserve(m_program.Routines->size());
    // Index i pairs each routine with its lowered body. Run built m_lowered.Routines in the same
    // order.
    for (std::size_t i = 0; i < m_program.Routines->size(); ++i) {
        const RoutineSymbol& routine = *m_program.Routines->at(i)->Symbol;
        const LoweredFunction& lowered = m_lowered.Routines[i];
        const std::vector<DeclaredSymbol>& parameters = *routine.Parameters;
        RoutineFunction function;
        // The parameters are declared by the routine itself; the globals stay in globalSet.
        function.ImplicitLocals = CollectImplicitSymbols(lowered, globalSet, parameters);
        PrepareFunctionNames(function.Names, parameters, lowered, function.ImplicitLocals);
        // The entries are taken by address later (m_function.Names, ImplicitLocals), but only
        // after this loop has finished.
        m_routineFunctions.push_back(std::move(function));
    }
}

// ---- Collections ----

// Variables that a function uses without any declaration (neither global, nor declared by
// the function, nor in alsoDeclared): runtime constants and Null excepted, sorted by name.
std::vector<DeclaredSymbol> CEmitter::State::CollectImplicitSymbols(
    const LoweredFunction& function, const DeclaredSymbolSet& globals,
    const std::vector<DeclaredSymbol>& alsoDeclared) const {
    // Example: main uses x with no Dim, and x is neither a global nor declared in main, so x is
    // returned. In a routine, a parameter named x would exclude it.
    std::vector<DeclaredSymbol> result;
    for (const DeclaredSymbol* symbol : function.Uses) {
        // Runtime constants and Null are references, not variables, so they are never declared.
        if (IsRuntimeConstantReference(*symbol) || IsNullReference(*symbol)) continue;
        // The function's own declarations first: they are few, and the globals are many.
        if (function.Declared.count(*symbol) != 0) continue;
        // A routine has few parameters: a scan beats a set.
        if (std::any_of(alsoDeclared.begin(), alsoDeclared.end(),
                        [&](const DeclaredSymbol& declared) { return DeclaredSymbolEqual()(declared, *symbol); }))
            continue;
        if (globals.count(*symbol) != 0) continue;
        result.push_back(*symbol);
    }
    // Sorted by name so that the order of declarations and registrations depends on names only.
    SortByName(result);
    return result;
}

// Lists the top-level names the debugger watches. First come top-level Consts and Dims without
// dimension expressions, then model globals that are scalar variables main uses, then implicit
// globals; all are sorted by name.
std::vector<DeclaredSymbol> CEmitter::State::CollectGlobalDebugSymbols() const {
    std::vector<DeclaredSymbol> result;
    DeclaredSymbolSet seen;
    for (const auto& statement : *m_program.Statements) {
        if (const auto* constant = statement->As<BoundConstStatement>())
            for (const auto& declaration : *constant->Constants) AppendUnique(result, seen, *declaration->Symbol);
        if (const auto* dim = statement->As<BoundDimStatement>())
            for (const auto& variable : *dim->Variables)
                if (variable->Dimensions->empty()) AppendUnique(result, seen, *variable->Symbol);
    }
    // A variable first assigned at the top level is a global the user sees too, so the
    // debugger shows it like a declared one. The model also lists a name assigned inside a
    // top-level block that a Dim of that block declares; the code uses the block's
    // variable instead (which the block registers), so such a global is left out.
    DeclaredSymbolSet used;
    // Only main's own uses count here, so a global that only routines assign is left out of this
    // list.
    for (const DeclaredSymbol* symbol : m_lowered.Main.Uses) used.insert(*symbol);
    for (const DeclaredSymbol& symbol : *m_program.SemanticModel->GlobalSymbols)
        if (symbol.Kind == eDeclaredSymbolKind::Variable && symbol.ArrayRank == 0 && used.count(symbol) != 0)
            AppendUnique(result, seen, symbol);
    for (const DeclaredSymbol& symbol : m_implicitGlobals) AppendUnique(result, seen, symbol);
    SortByName(result);
    return result;
}

// ---- Writing ----

void CEmitter::State::WriteIndent(int level) {
    // A level of zero or below writes no indent.
    if (level <= 0) return;
    // One shared text per depth: most lines are indented.
    if (std::size_t(level) >= m_indents.size())
        for (std::size_t depth = m_indents.size(); depth <= std::size_t(level); ++depth)
            m_indents.push_back(QString(qsizetype(depth) * 4, QLatin1Char(' ')));
    m_out << m_indents[std::size_t(level)];
}

void CEmitter::State::WriteLine(int level, const QString& text) {
    WriteIndent(level);
    m_out << text;
    EndLine();
}

void CEmitter::State::WriteLine(const QString& text) {
    m_out << text;
    EndLine();
}

void CEmitter::State::Write(const QString& text) { m_out << text; }

// Returns the buffer for direct streaming after the indent. The caller must finish the line with
// EndLine, which is where flushing can happen.
CodeBuffer& CEmitter::State::StartLine(int level) {
    WriteIndent(level);
    return m_out;
}

void CEmitter::State::EndLine() {
    m_out << u'\n';
    // Large pieces keep the writer's calls few; small ones keep the buffer in the cache.
    constexpr qsizetype kFlushSize = 64 * 1024;
    // Flushing only at line ends means a flushed piece never ends inside a line.
    if (m_out.Size() >= kFlushSize) FlushOutput();
}

void CEmitter::State::FlushOutput() {
    // An empty buffer causes no write, so the final flush in EmitProgram may find nothing to do.
    if (m_out.Size() == 0) return;
    // One text for every piece, so that a piece allocates nothing; a writer that keeps the
    // text shares it, and the next piece then gets a text of its own.
    m_flushText.resize(0);
    m_flushText.append(m_out.Since(0));
    m_writer.Write(m_flushText);
    // The buffer is cleared only after the writer has received the text.
    m_out.Clear();
}

// The sections follow C's declare-before-use rule. Enum macros and struct types come before
// helpers and descriptors that name them. Prototypes of external and program routines come before
// any body that calls them. The final flush writes the tail below the 64 KiB threshold.
void CEmitter::State::EmitProgram() {
    EmitPrologue();
    EmitEnumDefinitions();
    EmitTypeDefinitions();
    EmitTypeObjectArrayHelpers();
    EmitDebugTypeDefinitions();
    EmitExternalRoutinePrototypes();
    EmitGlobalDeclarations();
    EmitRoutinePrototypes();
    EmitRoutineDefinitions();
    EmitMainFunction();
    FlushOutput();
}

void CEmitter::State::EmitPrologue() {
    WriteLine(QStringLiteral("#include \"ZavikBasicRuntime.h\""));
    WriteLine();
    WriteLine(QStringLiteral("/* Generated from ") + EscapeComment(m_sourceFile) + QStringLiteral(" */"));
    WriteLine();
}

void CEmitter::State::EmitEnumDefinitions() {
    if (!m_model.Enums) return;
    for (const EnumSymbol& enumSymbol : *m_model.Enums) {
        WriteLine(QStringLiteral("/* Enum ") + EscapeComment(enumSymbol.Name) + QStringLiteral(" */"));
        for (const EnumMemberSymbol& member : *enumSymbol.Members) {
            // Each member becomes a macro with a long long cast, under the name reserved for it in
            // AssignFileScopeNames.
            WriteLine(QStringLiteral("#define ") + EnumMemberMacroName(enumSymbol, member) +
                      QStringLiteral(" ((long long)") + EmitLiteral(LiteralValue(qint64(member.Value))) +
                      QLatin1Char(')'));
        }
        WriteLine();
    }
}

void CEmitter::State::EmitTypeDefinitions() {
    std::vector<const TypeSymbol*> types;
    for (const TypeSymbol& type : *m_model.Types)
        if (!type.IsBuiltIn) types.push_back(&type);
    if (types.empty()) return;
    // All the typedefs precede all the struct bodies, so every type name is declared before any
    // body mentions it.
    for (const TypeSymbol* type : types) {
        const QString name = TypeName(type->Name);
        WriteLine(QStringLiteral("typedef struct ") + name + QLatin1Char(' ') + name + QLatin1Char(';'));
    }
    WriteLine();
    for (const TypeSymbol* type : types) {
        WriteLine(QStringLiteral("struct ") + TypeName(type->Name));
        WriteLine(QStringLiteral("{"));
        for (const FieldSymbol& field : *type->Fields) {
            // A resizable field becomes a pointer followed by a long long length field. A fixed
            // array field gets one bound per declared dimension, so dimensions {3, 4} give
            // name[3][4].
            const bool resizable = IsResizableArrayField(field);
            const QString name = TreeFieldName(field);
            QString line = MapType(field.Type, field.UserDefinedTypeName) +
                           (resizable ? QStringLiteral("* ") : QStringLiteral(" ")) + name;
            if (!resizable && field.ArrayDimensions)
                for (std::int64_t size : *field.ArrayDimensions)
                    line += QLatin1Char('[') + QString::number(size) + QLatin1Char(']');
            WriteLine(1, line + QLatin1Char(';'));
            if (resizable)
                WriteLine(1,
                          QStringLiteral("long long ") + GetResizableArrayLengthVariableName(name) + QLatin1Char(';'));
        }
        WriteLine(QStringLiteral("};"));
        WriteLine();
    }
}

void CEmitter::State::EmitTypeObjectArrayHelpers() {
    for (const TypeSymbol& type : *m_model.Types) {
        // Helpers are written only for user types that have a field which the program resizes.
        if (type.IsBuiltIn || m_lowered.TypesWithResizedFields.count(type.Name) == 0) continue;
        const QString name = TypeName(type.Name);
        WriteLine(QStringLiteral("static ") + name + QStringLiteral("* ZavikBasicRuntime_InitializeObject_") + name +
                  QLatin1Char('(') + name + QStringLiteral("* object)"));
        WriteLine(QStringLiteral("{"));
        WriteLine(1, QStringLiteral("if (object == NULL)"));
        WriteLine(2, QStringLiteral("return NULL;"));
        for (const FieldSymbol& field : *type.Fields) {
            if (!IsResizableArrayField(field)) continue;
            const QString fieldName = TreeFieldName(field);
            // The initial length is the field's first declared dimension, or 0. For example, a
            // field declared with 8 elements starts at length 8.
            const QString initialLength = field.ArrayDimensions && !field.ArrayDimensions->empty()
                                              ? QString::number(field.ArrayDimensions->front())
                                              : QStringLiteral("0");
            // Each resizable field is allocated with its element size, the address of its length
            // field, and the field's name and source position as further arguments.
            WriteLine(1, QStringLiteral("ZavikBasicRuntime_ResizeArray((void**)&object->") + fieldName +
                             QStringLiteral(", sizeof(") + MapType(field.Type, field.UserDefinedTypeName) +
                             QStringLiteral("), &object->") + GetResizableArrayLengthVariableName(fieldName) +
                             QStringLiteral(", ") + initialLength + QStringLiteral(", ") + StringLiteral(field.Name) +
                             QStringLiteral(", ") + StringLiteral(field.FileName) + QStringLiteral(", ") +
                             QString::number(field.LineNumber) + QStringLiteral(", ") +
                             QString::number(field.ColumnNumber) + QStringLiteral(");"));
        }
        WriteLine(1, QStringLiteral("return object;"));
        WriteLine(QStringLiteral("}"));
        WriteLine(QStringLiteral("static void ZavikBasicRuntime_FreeObjectArrays_") + name + QLatin1Char('(') + name +
                  QStringLiteral("* object)"));
        WriteLine(QStringLiteral("{"));
        WriteLine(1, QStringLiteral("if (object == NULL)"));
        WriteLine(2, QStringLiteral("return;"));
        // The free helper walks the same resizable fields as the initializer, freeing each one and
        // passing its length field.
        for (const FieldSymbol& field : *type.Fields) {
            if (!IsResizableArrayField(field)) continue;
            const QString fieldName = TreeFieldName(field);
            WriteLine(1, QStringLiteral("ZavikBasicRuntime_FreeArray((void**)&object->") + fieldName +
                             QStringLiteral(", &object->") + GetResizableArrayLengthVariableName(fieldName) +
                             QStringLiteral(");"));
        }
        WriteLine(QStringLiteral("}"));
        WriteLine();
    }
}

void CEmitter::State::EmitDebugTypeDefinitions() {
    const auto& types = *m_model.Types;
    if (types.empty()) return;
    // All descriptors are declared first, because a field descriptor may take the address of a
    // type's descriptor that is defined further down.
    for (const TypeSymbol& type : types)
        WriteLine(QStringLiteral("static const ZavikBasicDebugTypeDescriptor ") +
                  GetDebugTypeDescriptorName(type.Name) + QLatin1Char(';'));
    WriteLine();
    for (const TypeSymbol& type : types) {
        // A type without fields gets no field table; its descriptor holds NULL and a count of 0.
        if (type.Fields->empty()) continue;
        const QString typeName = TypeName(type.Name);
        WriteLine(QStringLiteral("static const ZavikBasicDebugFieldDescriptor ZavikBasicDebugFields_") + typeName +
                  QStringLiteral("[] ="));
        WriteLine(QStringLiteral("{"));
        for (const FieldSymbol& field : *type.Fields) {
            // Only a UserDefined field with a non-blank type name points at a nested descriptor;
            // every other field gets NULL.
            const bool hasObjectType = field.Type == eSemanticType::UserDefined && field.UserDefinedTypeName &&
                                       !field.UserDefinedTypeName->trimmed().isEmpty();
            const QString objectType = hasObjectType
                                           ? QLatin1Char('&') + GetDebugTypeDescriptorName(*field.UserDefinedTypeName)
                                           : QStringLiteral("NULL");
            WriteLine(1, QStringLiteral("{ ") + StringLiteral(field.Name) + QStringLiteral(", ") +
                             GetDebugValueTypeName(field.Type) + QStringLiteral(", offsetof(") + typeName +
                             QStringLiteral(", ") + TreeFieldName(field) + QStringLiteral("), ") + objectType +
                             QStringLiteral(" },"));
        }
        WriteLine(QStringLiteral("};"));
    }
    for (const TypeSymbol& type : types) {
        const QString typeName = TypeName(type.Name);
        WriteLine(QStringLiteral("static const ZavikBasicDebugTypeDescriptor ") +
                  GetDebugTypeDescriptorName(type.Name) + QStringLiteral(" ="));
        WriteLine(QStringLiteral("{"));
        WriteLine(1, StringLiteral(type.Name) + QLatin1Char(','));
        WriteLine(1, type.Fields->empty() ? QStringLiteral("NULL,")
                                          : QStringLiteral("ZavikBasicDebugFields_") + typeName + QLatin1Char(','));
        WriteLine(1, QString::number(type.Fields->size()) + QLatin1Char(','));
        // The runtime's reader needs the size to tell a last array field from a value.
        WriteLine(1, QStringLiteral("sizeof(") + typeName + QLatin1Char(')'));
        WriteLine(QStringLiteral("};"));
        WriteLine();
    }
}

void CEmitter::State::EmitExternalRoutinePrototypes() {
    if (m_lowered.ExternalPrototypes.empty()) return;
    for (const ExternalRoutinePrototype& prototype : m_lowered.ExternalPrototypes) {
        QStringList parameters;
        // Parameters are named arg0, arg1, and so on. An array parameter becomes a pointer plus
        // one long long length per dimension. Example: a rank-2 array in position 1 gives arg1
        // followed by __zavik_basic_len_arg1_0 and __zavik_basic_len_arg1_1.
        for (std::size_t i = 0; i < prototype.Parameters->size(); ++i) {
            const ExternalRoutineParameterPrototype& parameter = prototype.Parameters->at(i);
            const QString name = QStringLiteral("arg") + QString::number(i);
            QString text = MapType(parameter.Type, parameter.UserDefinedTypeName);
            if (parameter.ArrayRank > 0) {
                text += QStringLiteral("* ") + name;
                for (int d = 0; d < parameter.ArrayRank; ++d)
                    text += QStringLiteral(", long long ") + GetArrayParameterLengthName(name, d);
            } else {
                text += QLatin1Char(' ') + name;
            }
            parameters.push_back(text);
        }
        WriteLine(MapType(prototype.ReturnType, prototype.ReturnUserDefinedTypeName) + QLatin1Char(' ') +
                  RoutineName(prototype.Name) + QLatin1Char('(') +
                  (parameters.isEmpty() ? QStringLiteral("void") : parameters.join(QStringLiteral(", "))) +
                  QStringLiteral(");"));
    }
    WriteLine();
}

// ---- Globals ----

void CEmitter::State::EmitGlobalDeclarations() {
    // The count before lets the blank line be written only when at least one global was emitted.
    const std::size_t before = m_emittedGlobals.size();
    for (const auto& statement : *m_program.Statements) {
        // Each statement's location is current while its constants are written, and a deferred
        // constant records it for main.
        Restore<BoundSourceLocation> restore(m_location);
        m_location = statement->Location;
        if (const auto* constant = statement->As<BoundConstStatement>()) {
            for (const auto& declaration : *constant->Constants) EmitGlobalConstant(*declaration);
        } else if (const auto* dim = statement->As<BoundDimStatement>()) {
            for (const auto& variable : *dim->Variables) EmitGlobalVariable(*variable->Symbol, variable->Dimensions);
        }
    }
    // A single shared empty dimension list serves every global declared without dimensions.
    static const BoundList<BoundExpression> none = MakeBoundList<BoundExpression>({});
    // Model globals and implicit globals already written by a top-level Dim or Const are skipped
    // by m_emittedGlobals.
    for (const DeclaredSymbol& symbol : *m_model.GlobalSymbols)
        if (symbol.Kind == eDeclaredSymbolKind::Variable) EmitGlobalVariable(symbol, none);
    for (const DeclaredSymbol& symbol : m_implicitGlobals) EmitGlobalVariable(symbol, none);
    if (m_emittedGlobals.size() != before) WriteLine();
}

void CEmitter::State::EmitGlobalConstant(const BoundConstantDeclaration& constant) {
    const DeclaredSymbol& symbol = *constant.Symbol;
    // A symbol declared twice is written once: the first declaration wins.
    if (!m_emittedGlobals.insert(symbol).second) return;
    const QString name = VariableName(symbol);
    // A constant takes one of three forms. It becomes an enum constant, or a static constant when
    // C can evaluate its value at file scope. Otherwise it becomes a plain static that
    // ZavikBasicProgram_Main assigns before the program body runs.
    if (TryEmitGlobalConstantAsEnum(constant, name)) {
        m_constants.Declare(symbol, eGlobalConstantForm::Enum, constant.Value);
        return;
    }
    if (m_constants.IsFileScopeConstant(*constant.Value, symbol.Type)) {
        WriteLine(QStringLiteral("static ") + MapConstantType(symbol.Type, symbol.UserDefinedTypeName) +
                  QLatin1Char(' ') + name + QStringLiteral(" = ") +
                  CoercedExpressionText(constant.Value, symbol.Type, symbol.UserDefinedTypeName) + QLatin1Char(';'));
        m_constants.Declare(symbol, eGlobalConstantForm::StaticConst, constant.Value);
        return;
    }
    // A value that C cannot compute at file scope is assigned when the program starts.
    WriteLine(QStringLiteral("static ") + MapType(symbol.Type, symbol.UserDefinedTypeName) + QLatin1Char(' ') + name +
              QLatin1Char(';'));
    m_constants.Declare(symbol, eGlobalConstantForm::Deferred, constant.Value);
    m_deferredConstants.push_back(DeferredConstant{symbol, constant.Value, m_location});
}

bool CEmitter::State::TryEmitGlobalConstantAsEnum(const BoundConstantDeclaration& constant, const QString& name) {
    const DeclaredSymbol& symbol = *constant.Symbol;
    // Only Integer and Enum constants can become C enumeration constants.
    if (symbol.Type != eSemanticType::Integer && symbol.Type != eSemanticType::Enum) return false;
    bool accepted = false;
    if (const auto* literal = constant.Value->As<BoundLiteralExpression>()) {
        // Only an integer literal within int's range is accepted, because C17 enumeration
        // constants have type int. Example: 5 is accepted, 3000000000 is refused.
        if (const qint64* value = std::get_if<qint64>(&literal->Value))
            accepted = *value >= -2147483648LL && *value <= 2147483647LL;
    } else if (const auto* variable = constant.Value->As<BoundVariableExpression>()) {
        // A constant that aliases an earlier enum constant (Const B = A) is accepted by looking up
        // A's C name.
        accepted = m_enumConstantNames.count(VariableName(*variable->Symbol)) != 0;
    }
    if (!accepted) return false;
    WriteLine(QStringLiteral("enum { ") + name + QStringLiteral(" = ") +
              CoercedExpressionText(constant.Value, symbol.Type, symbol.UserDefinedTypeName) + QStringLiteral(" };"));
    // An enumeration constant has no address; the debugger reads this copy.
    WriteLine(QStringLiteral("static const long long __zavik_basic_value_") + name + QStringLiteral(" = ") + name +
              QLatin1Char(';'));
    // The name is recorded so that later constants can alias this one.
    m_enumConstantNames.insert(name);
    return true;
}

void CEmitter::State::EmitGlobalVariable(const DeclaredSymbol& symbol, const BoundList<BoundExpression>& dimensions) {
    if (!m_emittedGlobals.insert(symbol).second) return;
    const QString name = VariableName(symbol);
    // Resizable arrays never take the heap path. They become a NULL pointer plus a length of 0.
    const bool resizable = IsResizableVariable(symbol);
    if (!resizable && symbol.ArrayRank > 0 && !dimensions->empty()) {
        // A temporary declaration is built only so IsHeapArray can judge the symbol together with
        // its dimensions.
        BoundVariableDeclaration declaration(std::make_shared<const DeclaredSymbol>(symbol), dimensions);
        if (IsHeapArray(declaration)) {
            m_heapArrays.insert(symbol);
            // The dimensions are kept so that ZavikBasicProgram_Main can allocate the array when
            // the program starts.
            m_heapGlobals.emplace_back(symbol, dimensions);
            WriteLine(QStringLiteral("static ") + EmitHeapArrayDeclarator(symbol, dimensions) + QLatin1Char(';'));
            return;
        }
    }
    WriteLine(QStringLiteral("static ") + EmitVariableDeclarator(symbol, dimensions) +
              (resizable ? QStringLiteral(" = NULL;") : QStringLiteral(";")));
    if (resizable)
        WriteLine(QStringLiteral("static long long ") + GetResizableArrayLengthVariableName(name) +
                  QStringLiteral(" = 0;"));
}

QString CEmitter::State::EmitVariableDeclarator(const DeclaredSymbol& symbol,
                                                const BoundList<BoundExpression>& dimensions) {
    const bool resizable = IsResizableVariable(symbol);
    QString text = MapType(symbol.Type, symbol.UserDefinedTypeName) +
                   (resizable ? QStringLiteral("* ") : QStringLiteral(" ")) + VariableName(symbol);
    if (!resizable) {
        // Each dimension expression becomes one C bound. A resizable array gets none, because its
        // storage is a pointer.
        for (const auto& dimension : *dimensions)
            text += QLatin1Char('[') + EmitDimensionExpression(dimension) + QLatin1Char(']');
    }
    return text;
}

// ---- Routines ----

void CEmitter::State::EmitParameterList(const std::vector<DeclaredSymbol>& parameters) {
    // An empty parameter list is written as void, so the prototype declares a function with no
    // arguments.
    if (parameters.empty()) {
        Write(QStringLiteral("void"));
        return;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) Write(QStringLiteral(", "));
        const DeclaredSymbol& parameter = parameters[i];
        EmitSingleParameter(parameter.Type, parameter.UserDefinedTypeName, parameter.ArrayRank,
                            VariableName(parameter));
    }
}

void CEmitter::State::EmitSingleParameter(eSemanticType type, const std::optional<QString>& typeName, std::int32_t rank,
                                          const QString& name) {
    QString text = MapType(type, typeName);
    // An array parameter carries one long long length parameter per dimension, the same scheme as
    // the external prototypes.
    if (rank > 0) {
        text += QStringLiteral("* ") + name;
        for (int d = 0; d < rank; ++d) text += QStringLiteral(", long long ") + GetArrayParameterLengthName(name, d);
    } else {
        text += QLatin1Char(' ') + name;
    }
    Write(text);
}

QString CEmitter::State::GetArrayParameterLengthName(const QString& parameterName, int dimension) {
    // Example: parameter a, dimension 1 gives __zavik_basic_len_a_1. HasReservedPrefix reserves
    // the "__" prefix, so no program name can collide with it.
    return QStringLiteral("__zavik_basic_len_") + parameterName + QLatin1Char('_') + QString::number(dimension);
}

// Routines are static: a program's routine never takes over a library or runtime symbol.
// Only short routines may be inlined. clang inlines a static function called from one place
// whatever its size, so a large program's top-level code, which calls most routines once,
// becomes one huge function whose optimisation takes time that grows with the square of its
// size: a 20,000-line program of the benchmarks' generator takes 50 s to compile for Run
// with every routine inlinable, 23 s with routines of up to 12 statements, 11 s with up to
// 6. A longer routine does enough work that the call costs nothing measurable.
QString CEmitter::State::EmitRoutineSignature(const RoutineSymbol& routine, const LoweredFunction& lowered) {
    // StatementCount excludes block statements. A routine with 7 statements gets noinline, while
    // one with 6 gets no attribute.
    constexpr int kInlinedStatementLimit = 6;
    return QStringLiteral("static ") +
           (lowered.StatementCount > kInlinedStatementLimit ? QStringLiteral("__attribute__((noinline)) ")
                                                            : QString()) +
           MapType(routine.ReturnType, routine.ReturnUserDefinedTypeName) + QLatin1Char(' ') +
           RoutineName(routine.Name) + QLatin1Char('(');
}

void CEmitter::State::EmitRoutinePrototypes() {
    const auto& routines = *m_program.Routines;
    if (routines.empty()) return;
    for (std::size_t i = 0; i < routines.size(); ++i) {
        // m_function is reset for each routine, and Names is set so that VariableName resolves
        // parameters to this routine's C names. Restore brings back the outer state afterwards.
        Restore<FunctionState> restore(m_function);
        m_function = FunctionState{};
        m_function.Names = &m_routineFunctions[i].Names;
        const RoutineSymbol& symbol = *routines[i]->Symbol;
        Write(EmitRoutineSignature(symbol, m_lowered.Routines[i]));
        EmitParameterList(*symbol.Parameters);
        WriteLine(QStringLiteral(");"));
    }
    WriteLine();
}

void CEmitter::State::EmitRoutineDefinitions() {
    const auto& routines = *m_program.Routines;
    for (std::size_t i = 0; i < routines.size(); ++i) {
        Restore<FunctionState> restore(m_function);
        m_function = FunctionState{};
        m_function.Names = &m_routineFunctions[i].Names;
        // EmitRoutineDefinition dereferences ImplicitLocals and Lowered, so both must be set
        // before the call.
        m_function.ImplicitLocals = &m_routineFunctions[i].ImplicitLocals;
        m_function.Lowered = &m_lowered.Routines[i];
        EmitRoutineDefinition(*routines[i]);
        WriteLine();
    }
}

void CEmitter::State::EmitRoutineDefinition(const BoundRoutine& routine) {
    Restore<BoundSourceLocation> restoreLocation(m_location);
    const RoutineSymbol& symbol = *routine.Symbol;
    const std::vector<DeclaredSymbol>& parameters = *symbol.Parameters;

    // The counter is shared with main, so every exit label and result variable is unique in the
    // unit. The first routine gets __zavik_basic_exit_1 and __zavik_basic_result_1.
    ++m_exitLabelCounter;
    m_function.ExitLabel = QStringLiteral("__zavik_basic_exit_") + QString::number(m_exitLabelCounter);
    m_function.ReturnType = symbol.ReturnType;
    m_function.ReturnTypeName = symbol.ReturnUserDefinedTypeName;
    // A Void routine has no result variable, and its exit returns nothing.
    if (symbol.ReturnType != eSemanticType::Void) {
        m_function.ResultVariable = QStringLiteral("__zavik_basic_result_") + QString::number(m_exitLabelCounter);
        m_function.ReturnText = QStringLiteral("return ") + *m_function.ResultVariable + QLatin1Char(';');
    } else {
        m_function.ReturnText = QStringLiteral("return;");
    }

    Write(EmitRoutineSignature(symbol, *m_function.Lowered));
    EmitParameterList(parameters);
    WriteLine(QStringLiteral(")"));
    WriteLine(QStringLiteral("{"));
    // The result starts at the default of the return type, so a routine that never assigns its
    // result returns that default.
    if (m_function.ResultVariable)
        WriteLine(1, MapType(symbol.ReturnType, symbol.ReturnUserDefinedTypeName) + QLatin1Char(' ') +
                         *m_function.ResultVariable + QStringLiteral(" = ") +
                         GetDefaultValueExpression(symbol.ReturnType) + QLatin1Char(';'));
    // Names that the body uses without declaring them are locals of this routine.
    for (const DeclaredSymbol& local : *m_function.ImplicitLocals)
        WriteLine(1, MapType(local.Type, local.UserDefinedTypeName) + QLatin1Char(' ') + VariableName(local) +
                         QStringLiteral(" = ") + GetDefaultValueExpression(local.Type) + QLatin1Char(';'));
    // The frame is entered after the locals are declared. Registrations are counted from
    // parameters, implicit locals and the body, so the exit can undo exactly that many.
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_EnterFrame();"));
    int registrations = EmitDebugVariableRegistrations(parameters, 1);
    registrations += EmitDebugVariableRegistrations(*m_function.ImplicitLocals, 1);

    registrations += EmitRoutineBody(routine);

    // Every path out of the body reaches this label. There the watches are removed in one call,
    // and the frame entered above is left before returning.
    WriteLine(m_function.ExitLabel + QLatin1Char(':'));
    if (registrations > 0)
        WriteLine(1, QStringLiteral("ZavikBasicRuntime_UnwatchVariables(") + QString::number(registrations) +
                         QStringLiteral(");"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_LeaveFrame();"));
    WriteLine(1, m_function.ReturnText);
    WriteLine(QStringLiteral("}"));
}

// The body's statements, then the release of its runtime-managed arrays on the way out by
// the end. A Return jumps to the exit label behind the body; when an array sized at run
// time stands directly in the body, the body gets braces of its own so that this jump does
// not enter the array's scope.
int CEmitter::State::EmitRoutineBody(const BoundRoutine& routine) {
    const BoundList<BoundStatement>& statements = routine.Body->Statements;
    // Only Dims directly in the body's statement list decide the extra braces.
    AnalyzeFunctionBody(statements, false);
    bool braced = false;
    for (const auto& statement : *statements)
        if (const auto* dim = statement->As<BoundDimStatement>())
            for (const auto& variable : *dim->Variables) braced = braced || IsVariablySized(*variable);
    const int level = braced ? 2 : 1;
    if (braced) WriteLine(1, QStringLiteral("{"));
    // Hoisted declarations come before the statements. Both return registration counts, which are
    // summed for the unwatch at the exit.
    int count = EmitHoistedDeclarations(statements, level);
    count += EmitStatements(statements, level, false);
    // The release of runtime-managed arrays follows the last statement, at the same indentation
    // level as the body.
    EmitResizableArrayCleanup(GetResizableArrayDeclarations(statements), level);
    if (braced) WriteLine(1, QStringLiteral("}"));
    return count;
}

void CEmitter::State::EmitMainFunction() {
    Restore<FunctionState> restore(m_function);
    m_function = FunctionState{};
    // Main's names come from m_mainNames. The shared counter gives it an exit label distinct from
    // every routine's. It returns 0 as an Integer function.
    m_function.Names = &m_mainNames;
    m_function.Lowered = &m_lowered.Main;
    ++m_exitLabelCounter;
    m_function.ExitLabel = QStringLiteral("__zavik_basic_exit_") + QString::number(m_exitLabelCounter);
    m_function.ReturnText = QStringLiteral("return 0;");
    m_function.ReturnType = eSemanticType::Integer;

    // Never inlined into main: main installs the crash handlers before this frame, which may
    // be large, is entered.
    WriteLine(QStringLiteral("static __attribute__((noinline)) int ZavikBasicProgram_Main(void)"));
    WriteLine(QStringLiteral("{"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_Initialize();"));
    // Heap globals are allocated right after initialization, before any deferred constant or
    // program statement can touch them.
    for (const auto& [symbol, dimensions] : m_heapGlobals)
        WriteLine(1, VariableName(symbol) + QStringLiteral(" = ") +
                         EmitFixedArrayAllocation(symbol, EmitConstantLengths(dimensions)) + QLatin1Char(';'));
    // Deferred constants are assigned in declaration order. Each is written with its declaration's
    // location current, for anything its expression reports.
    for (const DeferredConstant& constant : m_deferredConstants) {
        Restore<BoundSourceLocation> restore(m_location);
        m_location = constant.Location;
        WriteLine(1,
                  VariableName(constant.Symbol) + QStringLiteral(" = ") +
                      CoercedExpressionText(constant.Value, constant.Symbol.Type, constant.Symbol.UserDefinedTypeName) +
                      QLatin1Char(';'));
    }
    // The registration count is not used here: main removes no watches and ends with
    // ZavikBasicRuntime_Finalize.
    EmitDebugVariableRegistrations(CollectGlobalDebugSymbols(), 1);
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_EnterFrame();"));
    // The true argument marks the top-level body, unlike the false passed for routine bodies.
    AnalyzeFunctionBody(m_program.Statements, true);
    EmitStatements(m_program.Statements, 1, true);
    WriteLine(m_function.ExitLabel + QLatin1Char(':'));
    // The cleanup stands after the exit label, so a jump to the exit still releases the top-level
    // arrays.
    EmitResizableArrayCleanup(GetResizableArrayDeclarations(m_program.Statements), 1);
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_LeaveFrame();"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_Finalize();"));
    WriteLine(1, QStringLiteral("return 0;"));
    WriteLine(QStringLiteral("}"));
    WriteLine();
    // The C entry point casts argc and argv to void to mark them as used. It runs the program and
    // passes its exit code to ZavikBasicRuntime_Exit, returning the code as well.
    WriteLine(QStringLiteral("int main(int argc, char** argv)"));
    WriteLine(QStringLiteral("{"));
    WriteLine(1, QStringLiteral("(void)argc;"));
    WriteLine(1, QStringLiteral("(void)argv;"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_Initialize();"));
    WriteLine(1, QStringLiteral("int exitCode = ZavikBasicProgram_Main();"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_Exit(exitCode);"));
    WriteLine(1, QStringLiteral("return exitCode;"));
    WriteLine(QStringLiteral("}"));
}

// ---- Debug registrations ----

int CEmitter::State::EmitDebugVariableRegistrations(const std::vector<DeclaredSymbol>& symbols, int level) {
    int count = 0;
    // Only symbols that actually get a watch are counted, so the caller's unwatch count matches
    // the calls written.
    for (const DeclaredSymbol& symbol : symbols)
        if (EmitDebugVariableRegistration(symbol, level)) ++count;
    return count;
}

bool CEmitter::State::EmitDebugVariableRegistration(const DeclaredSymbol& symbol, int level) {
    // Arrays and Void symbols get no watch and return false, so they are not counted.
    if (symbol.ArrayRank > 0 || symbol.Type == eSemanticType::Void) return false;
    const QString name = VariableName(symbol);
    const eGlobalConstantForm* form = m_constants.FormOf(symbol);
    const bool enumForm = form && *form == eGlobalConstantForm::Enum;
    StartLine(level);
    // An object is watched through the address of its pointer together with its type descriptor,
    // or NULL when the type is not found. Every other type uses its own registration function with
    // the variable's address.
    if (symbol.Type == eSemanticType::UserDefined) {
        m_out << u"ZavikBasicRuntime_WatchObject(";
        EmitStringLiteral(symbol.Name);
        m_out << u", (void* const*)&";
    } else {
        m_out << GetDebugRegisterFunctionName(symbol.Type) << u'(';
        EmitStringLiteral(symbol.Name);
        m_out << u", &";
    }
    // An enum-form constant has no address, so the watch points at its static __zavik_basic_value_
    // copy instead.
    if (enumForm) m_out << u"__zavik_basic_value_";
    m_out << name;
    if (symbol.Type == eSemanticType::UserDefined) {
        m_out << u", ";
        if (FindType(symbol.UserDefinedTypeName))
            m_out << u'&' << GetDebugTypeDescriptorName(*symbol.UserDefinedTypeName);
        else
            m_out << u"NULL";
    }
    m_out << u");";
    EndLine();
    return true;
}

}  // namespace ZavikBasic::Compiler
