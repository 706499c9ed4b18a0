// The facade, the walk over the whole program, and the sections of the translation unit:
// prologue, enumerations, record types, object array helpers, debug descriptors, external
// prototypes, globals, routines and the main function with the entry point.

#include "CEmitterState.h"

#include "common/Errors.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <algorithm>

namespace ZavikBasic::Compiler {

void CEmitter::Emit(TextWriter* writer, const std::shared_ptr<const BoundProgram>& program, const QString& sourceFile) {
    if (!writer) throw ArgumentNullException(QStringLiteral("writer"));
    if (!program) throw ArgumentNullException(QStringLiteral("program"));
    if (sourceFile.trimmed().isEmpty())
        throw ArgumentException(QStringLiteral("sourceFile"), QStringLiteral("The source file path must not be empty."));
    State state(*writer, program, sourceFile);
    state.EmitProgram();
}

namespace {

// Restores a value when the scope ends.
template <class T>
class Restore {
public:
    explicit Restore(T& slot) : m_slot(slot), m_saved(slot) {}
    ~Restore() { m_slot = std::move(m_saved); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_slot;
    T m_saved;
};

void SortByName(std::vector<DeclaredSymbol>& symbols) {
    std::stable_sort(symbols.begin(), symbols.end(), [](const DeclaredSymbol& a, const DeclaredSymbol& b) {
        return CompareNames(a.Name, b.Name) < 0;
    });
}

void AppendUnique(std::vector<DeclaredSymbol>& list, DeclaredSymbolSet& seen, const DeclaredSymbol& symbol) {
    if (seen.insert(symbol).second) list.push_back(symbol);
}

}  // namespace

CEmitter::State::State(TextWriter& writer, std::shared_ptr<const BoundProgram> program, QString sourceFile)
    : m_writer(writer), m_programHolder(std::move(program)), m_program(*m_programHolder),
      m_model(*m_program.SemanticModel), m_sourceFile(std::move(sourceFile)), m_location(BoundSourceLocation::Empty()) {
    for (const QString& name : RuntimeConstants::Names()) m_runtimeConstantNames.emplace(name, name);
    for (const auto& routine : *m_program.Routines) m_definedRoutines.insert(routine->Symbol->Name);

    CollectResizableArrays();
    CollectTypesWithResizableArrayFields();
    CollectExternalRoutinePrototypes();

    // Every name that the program wants, so that a numbered variant never takes one of them.
    auto want = [this](const QString& name) { m_allNames.insert(SanitizeIdentifier(name)); };
    for (const TypeSymbol& type : *m_model.Types) {
        want(type.Name);
        for (const FieldSymbol& field : *type.Fields) want(field.Name);
    }
    if (m_model.Enums)
        for (const EnumSymbol& e : *m_model.Enums)
            for (const EnumMemberSymbol& member : *e.Members)
                m_allNames.insert(SanitizeIdentifier(e.Name) + QLatin1Char('_') + SanitizeIdentifier(member.Name));
    for (const DeclaredSymbol& symbol : *m_model.GlobalSymbols) want(symbol.Name);
    for (const auto& routine : *m_program.Routines) {
        want(routine->Symbol->Name);
        for (const DeclaredSymbol& parameter : *routine->Symbol->Parameters) want(parameter.Name);
    }
    for (const ExternalRoutinePrototype& prototype : m_externalPrototypes) want(prototype.Name);
    WalkProgram(
        [&](const BoundStatement& statement) {
            if (const auto* dim = statement.As<BoundDimStatement>())
                for (const auto& variable : *dim->Variables) want(variable->Symbol->Name);
            if (const auto* constant = statement.As<BoundConstStatement>())
                for (const auto& declaration : *constant->Constants) want(declaration->Symbol->Name);
            if (const auto* loop = statement.As<BoundForStatement>()) want(loop->Variable->Name);
            if (const auto* label = statement.As<BoundLabelStatement>()) want(label->Name);
        },
        [&](const BoundExpression& expression) {
            if (const auto* variable = expression.As<BoundVariableExpression>()) want(variable->Symbol->Name);
        });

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
    DeclaredSymbolSet declaredInMain;
    WalkStatements(
        m_program.Statements,
        [&](const BoundStatement& statement) {
            if (const auto* dim = statement.As<BoundDimStatement>())
                for (const auto& variable : *dim->Variables) declaredInMain.insert(*variable->Symbol);
            if (const auto* constant = statement.As<BoundConstStatement>())
                for (const auto& declaration : *constant->Constants) declaredInMain.insert(*declaration->Symbol);
            if (const auto* loop = statement.As<BoundForStatement>()) declaredInMain.insert(*loop->Variable);
        },
        [](const BoundExpression&) {});
    m_implicitGlobals = CollectImplicitSymbols(m_program.Statements, globalSet, declaredInMain);
    for (const DeclaredSymbol& symbol : m_implicitGlobals) AppendUnique(globals, globalSet, symbol);

    for (const DeclaredSymbol& symbol : globals) {
        if (m_globalNames.count(symbol) != 0) continue;
        m_globalNames.emplace(symbol, ClaimFileScopeName(SanitizeIdentifier(symbol.Name), symbol.Name, true));
    }

    PrepareFunctionNames(m_mainNames, {}, m_program.Statements, {});
    for (const auto& routine : *m_program.Routines) {
        DeclaredSymbolSet declared;  // by the routine itself; the globals stay in globalSet
        const std::vector<DeclaredSymbol> parameters(routine->Symbol->Parameters->begin(),
                                                     routine->Symbol->Parameters->end());
        for (const DeclaredSymbol& parameter : parameters) declared.insert(parameter);
        WalkStatements(
            routine->Body->Statements,
            [&](const BoundStatement& statement) {
                if (const auto* dim = statement.As<BoundDimStatement>())
                    for (const auto& variable : *dim->Variables) declared.insert(*variable->Symbol);
                if (const auto* constant = statement.As<BoundConstStatement>())
                    for (const auto& declaration : *constant->Constants) declared.insert(*declaration->Symbol);
                if (const auto* loop = statement.As<BoundForStatement>()) declared.insert(*loop->Variable);
            },
            [](const BoundExpression&) {});
        RoutineFunction function;
        function.ImplicitLocals = CollectImplicitSymbols(routine->Body->Statements, globalSet, declared);
        PrepareFunctionNames(function.Names, parameters, routine->Body->Statements, function.ImplicitLocals);
        m_routineFunctions.push_back(std::move(function));
    }
}

// ---- The program walk ----

void CEmitter::State::WalkExpression(const BoundExpressionPtr& expression, const ExpressionVisitor& onExpression) {
    if (!expression) return;
    onExpression(*expression);
    switch (expression->Kind()) {
    case eBoundKind::BoundMemberAccessExpression:
        WalkExpression(static_cast<const BoundMemberAccessExpression&>(*expression).Target, onExpression);
        break;
    case eBoundKind::BoundIndexExpression: {
        const auto& index = static_cast<const BoundIndexExpression&>(*expression);
        WalkExpression(index.Target, onExpression);
        for (const auto& i : *index.Indices) WalkExpression(i, onExpression);
        break;
    }
    case eBoundKind::BoundInvocationExpression: {
        const auto& call = static_cast<const BoundInvocationExpression&>(*expression);
        WalkExpression(call.Target, onExpression);
        for (const auto& a : *call.Arguments) WalkExpression(a, onExpression);
        break;
    }
    case eBoundKind::BoundSystemFunctionCallExpression:
        for (const auto& a : *static_cast<const BoundSystemFunctionCallExpression&>(*expression).Arguments)
            WalkExpression(a, onExpression);
        break;
    case eBoundKind::BoundUnaryExpression:
        WalkExpression(static_cast<const BoundUnaryExpression&>(*expression).Operand, onExpression);
        break;
    case eBoundKind::BoundBinaryExpression: {
        const auto& binary = static_cast<const BoundBinaryExpression&>(*expression);
        WalkExpression(binary.Left, onExpression);
        WalkExpression(binary.Right, onExpression);
        break;
    }
    default:
        break;
    }
}

// Each statement is visited before what it contains, and each expression once.
void CEmitter::State::WalkStatement(const BoundStatement& statement, const StatementVisitor& onStatement,
                                    const ExpressionVisitor& onExpression) const {
    onStatement(statement);
    auto block = [&](const BoundBlockPtr& b) {
        if (b) WalkStatement(*b, onStatement, onExpression);
    };
    auto expression = [&](const BoundExpressionPtr& e) { WalkExpression(e, onExpression); };
    switch (statement.Kind()) {
    case eBoundKind::BoundBlockStatement:
        WalkStatements(static_cast<const BoundBlockStatement&>(statement).Statements, onStatement, onExpression);
        break;
    case eBoundKind::BoundExpressionStatement:
        expression(static_cast<const BoundExpressionStatement&>(statement).Expression);
        break;
    case eBoundKind::BoundAssignmentStatement: {
        const auto& s = static_cast<const BoundAssignmentStatement&>(statement);
        expression(s.Target);
        expression(s.Value);
        break;
    }
    case eBoundKind::BoundConstStatement:
        for (const auto& c : *static_cast<const BoundConstStatement&>(statement).Constants) expression(c->Value);
        break;
    case eBoundKind::BoundDimStatement:
        for (const auto& v : *static_cast<const BoundDimStatement&>(statement).Variables)
            for (const auto& d : *v->Dimensions) expression(d);
        break;
    case eBoundKind::BoundIfStatement: {
        const auto& s = static_cast<const BoundIfStatement&>(statement);
        expression(s.Condition);
        block(s.ThenBlock);
        for (const auto& clause : *s.ElseIfClauses) {
            expression(clause->Condition);
            block(clause->Body);
        }
        block(s.ElseBlock);
        break;
    }
    case eBoundKind::BoundWhileStatement: {
        const auto& s = static_cast<const BoundWhileStatement&>(statement);
        expression(s.Condition);
        block(s.Body);
        break;
    }
    case eBoundKind::BoundForStatement: {
        const auto& s = static_cast<const BoundForStatement&>(statement);
        expression(s.StartValue);
        expression(s.EndValue);
        expression(s.StepValue);
        block(s.Body);
        break;
    }
    case eBoundKind::BoundRepeatStatement: {
        const auto& s = static_cast<const BoundRepeatStatement&>(statement);
        block(s.Body);
        expression(s.UntilCondition);
        break;
    }
    case eBoundKind::BoundDoLoopStatement: {
        const auto& s = static_cast<const BoundDoLoopStatement&>(statement);
        block(s.Body);
        expression(s.Condition);
        break;
    }
    case eBoundKind::BoundSelectStatement: {
        const auto& s = static_cast<const BoundSelectStatement&>(statement);
        expression(s.Expression);
        for (const auto& clause : *s.Cases) {
            for (const auto& item : *clause->Items) {
                if (const auto* value = item->As<BoundCaseValue>()) {
                    expression(value->Value);
                } else if (const auto* range = item->As<BoundCaseRange>()) {
                    expression(range->Start);
                    expression(range->End);
                } else {
                    throw InvalidOperationException(QStringLiteral("Unsupported bound case item '") +
                                                    item->RecordName() + QLatin1Char('\''));
                }
            }
            block(clause->Body);
        }
        block(s.DefaultCase);
        break;
    }
    case eBoundKind::BoundReturnStatement:
        expression(static_cast<const BoundReturnStatement&>(statement).Expression);
        break;
    default:
        break;
    }
}

void CEmitter::State::WalkStatements(const BoundList<BoundStatement>& statements, const StatementVisitor& onStatement,
                                     const ExpressionVisitor& onExpression) const {
    if (!statements) return;
    for (const auto& statement : *statements) WalkStatement(*statement, onStatement, onExpression);
}

void CEmitter::State::WalkProgram(const StatementVisitor& onStatement, const ExpressionVisitor& onExpression) const {
    WalkStatements(m_program.Statements, onStatement, onExpression);
    for (const auto& routine : *m_program.Routines) WalkStatement(*routine->Body, onStatement, onExpression);
}

// ---- Collections ----

void CEmitter::State::CollectResizableArrays() {
    auto target = [this](const BoundExpressionPtr& expression) {
        if (const auto* variable = expression->As<BoundVariableExpression>()) m_resizedVariables.insert(*variable->Symbol);
        if (const auto* member = expression->As<BoundMemberAccessExpression>())
            if (member->Field->ArrayRank == 1) m_resizedFields.insert(*member->Field);
    };
    WalkProgram(
        [&](const BoundStatement& statement) {
            // An array declared without a size has no storage until the runtime gives it one.
            if (const auto* dim = statement.As<BoundDimStatement>())
                for (const auto& variable : *dim->Variables)
                    if (variable->Symbol->ArrayRank == 1 && variable->Dimensions->empty())
                        m_resizedVariables.insert(*variable->Symbol);
        },
        [&](const BoundExpression& expression) {
            const auto* call = expression.As<BoundSystemFunctionCallExpression>();
            if (!call) return;
            if (call->Function == eSystemFunction::Resize && !call->Arguments->empty()) target(call->Arguments->at(0));
            if (call->Function == eSystemFunction::LoadImagePixels && call->Arguments->size() > 1)
                target(call->Arguments->at(1));
        });
}

void CEmitter::State::CollectTypesWithResizableArrayFields() {
    for (const TypeSymbol& type : *m_model.Types)
        for (const FieldSymbol& field : *type.Fields)
            if (m_resizedFields.count(field) != 0) m_typesWithResizedFields.insert(type.Name);
}

void CEmitter::State::CollectExternalRoutinePrototypes() {
    LanguageNameMap<ExternalRoutinePrototype> prototypes;
    WalkProgram([](const BoundStatement&) {},
                [&](const BoundExpression& expression) {
                    const auto* call = expression.As<BoundInvocationExpression>();
                    if (!call) return;
                    const auto* reference = call->Target->As<BoundRoutineReferenceExpression>();
                    if (!reference) return;
                    const RoutineSymbol& routine = *reference->Symbol;
                    eSystemFunction function;
                    if (m_definedRoutines.count(routine.Name) != 0 ||
                        SystemFunctionFacts::TryGetFunction(routine.Name, function))
                        return;
                    ExternalRoutinePrototype prototype;
                    prototype.Name = routine.Name;
                    if (call->Type != eSemanticType::Void) {
                        prototype.ReturnType = routine.ReturnType;
                        prototype.ReturnUserDefinedTypeName = routine.ReturnUserDefinedTypeName;
                    }
                    auto parameters = std::make_shared<std::vector<ExternalRoutineParameterPrototype>>();
                    for (const auto& argument : *call->Arguments) {
                        ExternalRoutineParameterPrototype parameter;
                        parameter.Type =
                            argument->Type == eSemanticType::Void ? eSemanticType::Unknown : argument->Type;
                        if (argument->Type == eSemanticType::UserDefined)
                            parameter.UserDefinedTypeName = argument->UserDefinedTypeName;
                        parameter.ArrayRank = GetIndexableArrayRank(*argument);
                        parameters->push_back(std::move(parameter));
                    }
                    prototype.Parameters = std::move(parameters);
                    prototypes.insert_or_assign(routine.Name, std::move(prototype));
                    m_externalLocations.emplace(routine.Name, BoundSourceLocation{routine.FileName, routine.LineNumber,
                                                                                  routine.ColumnNumber});
                });
    for (auto& entry : prototypes) m_externalPrototypes.push_back(std::move(entry.second));
    std::stable_sort(m_externalPrototypes.begin(), m_externalPrototypes.end(),
                     [](const ExternalRoutinePrototype& a, const ExternalRoutinePrototype& b) {
                         return CompareNames(a.Name, b.Name) < 0;
                     });
}

// Variables that the statements use without any declaration (in neither set): runtime
// constants and Null excepted, sorted by name.
std::vector<DeclaredSymbol> CEmitter::State::CollectImplicitSymbols(const BoundList<BoundStatement>& statements,
                                                                    const DeclaredSymbolSet& globals,
                                                                    const DeclaredSymbolSet& declared) const {
    std::vector<DeclaredSymbol> result;
    DeclaredSymbolSet seen;
    WalkStatements(statements, [](const BoundStatement&) {},
                   [&](const BoundExpression& expression) {
                       const auto* variable = expression.As<BoundVariableExpression>();
                       if (!variable) return;
                       const DeclaredSymbol& symbol = *variable->Symbol;
                       if (IsRuntimeConstantReference(symbol) || IsNullReference(symbol)) return;
                       if (globals.count(symbol) != 0 || declared.count(symbol) != 0) return;
                       AppendUnique(result, seen, symbol);
                   });
    SortByName(result);
    return result;
}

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
    WalkStatements(m_program.Statements, [](const BoundStatement&) {},
                   [&](const BoundExpression& expression) {
                       if (const auto* variable = expression.As<BoundVariableExpression>()) used.insert(*variable->Symbol);
                   });
    for (const DeclaredSymbol& symbol : *m_program.SemanticModel->GlobalSymbols)
        if (symbol.Kind == eDeclaredSymbolKind::Variable && symbol.ArrayRank == 0 && used.count(symbol) != 0)
            AppendUnique(result, seen, symbol);
    for (const DeclaredSymbol& symbol : m_implicitGlobals) AppendUnique(result, seen, symbol);
    SortByName(result);
    return result;
}

// ---- Writing ----

void CEmitter::State::WriteIndent(int level) {
    if (level > 0) m_writer.Write(QString(level * 4, QLatin1Char(' ')));
}

void CEmitter::State::WriteLine(int level, const QString& text) {
    WriteIndent(level);
    m_writer.WriteLine(text);
}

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
}

void CEmitter::State::EmitPrologue() {
    m_writer.WriteLine(QStringLiteral("#include \"ZavikBasicRuntime.h\""));
    m_writer.WriteLine();
    m_writer.WriteLine(QStringLiteral("/* Generated from ") + EscapeComment(m_sourceFile) + QStringLiteral(" */"));
    m_writer.WriteLine();
}

void CEmitter::State::EmitEnumDefinitions() {
    if (!m_model.Enums) return;
    for (const EnumSymbol& enumSymbol : *m_model.Enums) {
        m_writer.WriteLine(QStringLiteral("/* Enum ") + EscapeComment(enumSymbol.Name) + QStringLiteral(" */"));
        for (const EnumMemberSymbol& member : *enumSymbol.Members) {
            m_writer.WriteLine(QStringLiteral("#define ") + EnumMemberMacroName(enumSymbol, member) +
                               QStringLiteral(" ((long long)") + EmitLiteral(LiteralValue(qint64(member.Value))) +
                               QLatin1Char(')'));
        }
        m_writer.WriteLine();
    }
}

void CEmitter::State::EmitTypeDefinitions() {
    std::vector<const TypeSymbol*> types;
    for (const TypeSymbol& type : *m_model.Types)
        if (!type.IsBuiltIn) types.push_back(&type);
    if (types.empty()) return;
    for (const TypeSymbol* type : types) {
        const QString name = TypeName(type->Name);
        m_writer.WriteLine(QStringLiteral("typedef struct ") + name + QLatin1Char(' ') + name + QLatin1Char(';'));
    }
    m_writer.WriteLine();
    for (const TypeSymbol* type : types) {
        m_writer.WriteLine(QStringLiteral("struct ") + TypeName(type->Name));
        m_writer.WriteLine(QStringLiteral("{"));
        for (const FieldSymbol& field : *type->Fields) {
            const bool resizable = IsResizableArrayField(field);
            const QString name = FieldName(field);
            QString line = MapType(field.Type, field.UserDefinedTypeName) +
                           (resizable ? QStringLiteral("* ") : QStringLiteral(" ")) + name;
            if (!resizable && field.ArrayDimensions)
                for (std::int64_t size : *field.ArrayDimensions) line += QLatin1Char('[') + QString::number(size) + QLatin1Char(']');
            WriteLine(1, line + QLatin1Char(';'));
            if (resizable) WriteLine(1, QStringLiteral("long long ") + GetResizableArrayLengthVariableName(name) + QLatin1Char(';'));
        }
        m_writer.WriteLine(QStringLiteral("};"));
        m_writer.WriteLine();
    }
}

void CEmitter::State::EmitTypeObjectArrayHelpers() {
    for (const TypeSymbol& type : *m_model.Types) {
        if (type.IsBuiltIn || m_typesWithResizedFields.count(type.Name) == 0) continue;
        const QString name = TypeName(type.Name);
        m_writer.WriteLine(QStringLiteral("static ") + name + QStringLiteral("* ZavikBasicRuntime_InitializeObject_") +
                           name + QLatin1Char('(') + name + QStringLiteral("* object)"));
        m_writer.WriteLine(QStringLiteral("{"));
        WriteLine(1, QStringLiteral("if (object == NULL)"));
        WriteLine(2, QStringLiteral("return NULL;"));
        for (const FieldSymbol& field : *type.Fields) {
            if (!IsResizableArrayField(field)) continue;
            const QString fieldName = FieldName(field);
            const QString initialLength = field.ArrayDimensions && !field.ArrayDimensions->empty()
                                              ? QString::number(field.ArrayDimensions->front())
                                              : QStringLiteral("0");
            WriteLine(1, QStringLiteral("ZavikBasicRuntime_ResizeArray((void**)&object->") + fieldName +
                             QStringLiteral(", sizeof(") + MapType(field.Type, field.UserDefinedTypeName) +
                             QStringLiteral("), &object->") + GetResizableArrayLengthVariableName(fieldName) +
                             QStringLiteral(", ") + initialLength + QStringLiteral(", ") + StringLiteral(field.Name) +
                             QStringLiteral(", ") + StringLiteral(field.FileName) + QStringLiteral(", ") +
                             QString::number(field.LineNumber) + QStringLiteral(", ") +
                             QString::number(field.ColumnNumber) + QStringLiteral(");"));
        }
        WriteLine(1, QStringLiteral("return object;"));
        m_writer.WriteLine(QStringLiteral("}"));
        m_writer.WriteLine(QStringLiteral("static void ZavikBasicRuntime_FreeObjectArrays_") + name + QLatin1Char('(') +
                           name + QStringLiteral("* object)"));
        m_writer.WriteLine(QStringLiteral("{"));
        WriteLine(1, QStringLiteral("if (object == NULL)"));
        WriteLine(2, QStringLiteral("return;"));
        for (const FieldSymbol& field : *type.Fields) {
            if (!IsResizableArrayField(field)) continue;
            const QString fieldName = FieldName(field);
            WriteLine(1, QStringLiteral("ZavikBasicRuntime_FreeArray((void**)&object->") + fieldName +
                             QStringLiteral(", &object->") + GetResizableArrayLengthVariableName(fieldName) +
                             QStringLiteral(");"));
        }
        m_writer.WriteLine(QStringLiteral("}"));
        m_writer.WriteLine();
    }
}

void CEmitter::State::EmitDebugTypeDefinitions() {
    const auto& types = *m_model.Types;
    if (types.empty()) return;
    for (const TypeSymbol& type : types)
        m_writer.WriteLine(QStringLiteral("static const ZavikBasicDebugTypeDescriptor ") +
                           GetDebugTypeDescriptorName(type.Name) + QLatin1Char(';'));
    m_writer.WriteLine();
    for (const TypeSymbol& type : types) {
        if (type.Fields->empty()) continue;
        const QString typeName = TypeName(type.Name);
        m_writer.WriteLine(QStringLiteral("static const ZavikBasicDebugFieldDescriptor ZavikBasicDebugFields_") +
                           typeName + QStringLiteral("[] ="));
        m_writer.WriteLine(QStringLiteral("{"));
        for (const FieldSymbol& field : *type.Fields) {
            const bool hasObjectType = field.Type == eSemanticType::UserDefined && field.UserDefinedTypeName &&
                                       !field.UserDefinedTypeName->trimmed().isEmpty();
            const QString objectType = hasObjectType
                                           ? QLatin1Char('&') + GetDebugTypeDescriptorName(*field.UserDefinedTypeName)
                                           : QStringLiteral("NULL");
            WriteLine(1, QStringLiteral("{ ") + StringLiteral(field.Name) + QStringLiteral(", ") +
                             GetDebugValueTypeName(field.Type) + QStringLiteral(", offsetof(") + typeName +
                             QStringLiteral(", ") + FieldName(field) + QStringLiteral("), ") + objectType +
                             QStringLiteral(" },"));
        }
        m_writer.WriteLine(QStringLiteral("};"));
    }
    for (const TypeSymbol& type : types) {
        const QString typeName = TypeName(type.Name);
        m_writer.WriteLine(QStringLiteral("static const ZavikBasicDebugTypeDescriptor ") +
                           GetDebugTypeDescriptorName(type.Name) + QStringLiteral(" ="));
        m_writer.WriteLine(QStringLiteral("{"));
        WriteLine(1, StringLiteral(type.Name) + QLatin1Char(','));
        WriteLine(1, type.Fields->empty() ? QStringLiteral("NULL,")
                                          : QStringLiteral("ZavikBasicDebugFields_") + typeName + QLatin1Char(','));
        WriteLine(1, QString::number(type.Fields->size()));
        m_writer.WriteLine(QStringLiteral("};"));
        m_writer.WriteLine();
    }
}

void CEmitter::State::EmitExternalRoutinePrototypes() {
    if (m_externalPrototypes.empty()) return;
    for (const ExternalRoutinePrototype& prototype : m_externalPrototypes) {
        QStringList parameters;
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
        m_writer.WriteLine(MapType(prototype.ReturnType, prototype.ReturnUserDefinedTypeName) + QLatin1Char(' ') +
                           RoutineName(prototype.Name) + QLatin1Char('(') +
                           (parameters.isEmpty() ? QStringLiteral("void") : parameters.join(QStringLiteral(", "))) +
                           QStringLiteral(");"));
    }
    m_writer.WriteLine();
}

// ---- Globals ----

void CEmitter::State::EmitGlobalDeclarations() {
    const std::size_t before = m_emittedGlobals.size();
    for (const auto& statement : *m_program.Statements) {
        Restore<BoundSourceLocation> restore(m_location);
        m_location = statement->Location;
        if (const auto* constant = statement->As<BoundConstStatement>()) {
            for (const auto& declaration : *constant->Constants) EmitGlobalConstant(*declaration);
        } else if (const auto* dim = statement->As<BoundDimStatement>()) {
            for (const auto& variable : *dim->Variables) EmitGlobalVariable(*variable->Symbol, variable->Dimensions);
        }
    }
    static const BoundList<BoundExpression> none = MakeBoundList<BoundExpression>({});
    for (const DeclaredSymbol& symbol : *m_model.GlobalSymbols)
        if (symbol.Kind == eDeclaredSymbolKind::Variable) EmitGlobalVariable(symbol, none);
    for (const DeclaredSymbol& symbol : m_implicitGlobals) EmitGlobalVariable(symbol, none);
    if (m_emittedGlobals.size() != before) m_writer.WriteLine();
}

void CEmitter::State::EmitGlobalConstant(const BoundConstantDeclaration& constant) {
    const DeclaredSymbol& symbol = *constant.Symbol;
    if (!m_emittedGlobals.insert(symbol).second) return;
    const QString name = VariableName(symbol);
    m_globalConstantValues.emplace(symbol, constant.Value);
    if (TryEmitGlobalConstantAsEnum(constant, name)) {
        m_globalConstantForms.emplace(symbol, eGlobalConstantForm::Enum);
        return;
    }
    if (IsFileScopeConstant(*constant.Value, symbol.Type)) {
        m_writer.WriteLine(QStringLiteral("static ") + MapConstantType(symbol.Type, symbol.UserDefinedTypeName) +
                           QLatin1Char(' ') + name + QStringLiteral(" = ") +
                           EmitCoercedExpression(constant.Value, symbol.Type, symbol.UserDefinedTypeName) +
                           QLatin1Char(';'));
        m_globalConstantForms.emplace(symbol, eGlobalConstantForm::StaticConst);
        return;
    }
    // A value that C cannot compute at file scope is assigned when the program starts.
    CheckConversion(*constant.Value, symbol.Type, symbol.UserDefinedTypeName);
    m_writer.WriteLine(QStringLiteral("static ") + MapType(symbol.Type, symbol.UserDefinedTypeName) + QLatin1Char(' ') +
                       name + QLatin1Char(';'));
    m_globalConstantForms.emplace(symbol, eGlobalConstantForm::Deferred);
    m_deferredConstants.push_back(DeferredConstant{symbol, constant.Value, m_location});
}

bool CEmitter::State::TryEmitGlobalConstantAsEnum(const BoundConstantDeclaration& constant, const QString& name) {
    const DeclaredSymbol& symbol = *constant.Symbol;
    if (symbol.Type != eSemanticType::Integer && symbol.Type != eSemanticType::Enum) return false;
    bool accepted = false;
    if (const auto* literal = constant.Value->As<BoundLiteralExpression>()) {
        if (const qint64* value = std::get_if<qint64>(&literal->Value))
            accepted = *value >= -2147483648LL && *value <= 2147483647LL;
    } else if (const auto* variable = constant.Value->As<BoundVariableExpression>()) {
        accepted = m_enumConstantNames.count(VariableName(*variable->Symbol)) != 0;
    }
    if (!accepted) return false;
    m_writer.WriteLine(QStringLiteral("enum { ") + name + QStringLiteral(" = ") +
                       EmitCoercedExpression(constant.Value, symbol.Type, symbol.UserDefinedTypeName) +
                       QStringLiteral(" };"));
    // An enumeration constant has no address; the debugger reads this copy.
    m_writer.WriteLine(QStringLiteral("static const long long __zavik_basic_value_") + name + QStringLiteral(" = ") +
                       name + QLatin1Char(';'));
    m_enumConstantNames.insert(name);
    return true;
}

void CEmitter::State::EmitGlobalVariable(const DeclaredSymbol& symbol, const BoundList<BoundExpression>& dimensions) {
    if (!m_emittedGlobals.insert(symbol).second) return;
    const QString name = VariableName(symbol);
    const bool resizable = IsResizableVariable(symbol);
    if (!resizable)
        for (const auto& dimension : *dimensions) CheckGlobalArrayDimension(symbol, *dimension);
    if (!resizable && symbol.ArrayRank > 0 && !dimensions->empty()) {
        BoundVariableDeclaration declaration(std::make_shared<const DeclaredSymbol>(symbol), dimensions);
        if (IsHeapArray(declaration)) {
            m_heapArrays.insert(symbol);
            m_heapGlobals.emplace_back(symbol, dimensions);
            m_writer.WriteLine(QStringLiteral("static ") + EmitHeapArrayDeclarator(symbol, dimensions) + QLatin1Char(';'));
            return;
        }
    }
    m_writer.WriteLine(QStringLiteral("static ") + EmitVariableDeclarator(symbol, dimensions) +
                       (resizable ? QStringLiteral(" = NULL;") : QStringLiteral(";")));
    if (resizable)
        m_writer.WriteLine(QStringLiteral("static long long ") + GetResizableArrayLengthVariableName(name) +
                           QStringLiteral(" = 0;"));
}

QString CEmitter::State::EmitVariableDeclarator(const DeclaredSymbol& symbol,
                                                const BoundList<BoundExpression>& dimensions) {
    const bool resizable = IsResizableVariable(symbol);
    QString text = MapType(symbol.Type, symbol.UserDefinedTypeName) +
                   (resizable ? QStringLiteral("* ") : QStringLiteral(" ")) + VariableName(symbol);
    if (!resizable) {
        CheckFixedArraySize(symbol, dimensions);
        for (const auto& dimension : *dimensions) text += QLatin1Char('[') + EmitDimensionExpression(dimension) + QLatin1Char(']');
    }
    return text;
}

// ---- Routines ----

void CEmitter::State::EmitParameterList(const std::vector<DeclaredSymbol>& parameters) {
    if (parameters.empty()) {
        m_writer.Write(QStringLiteral("void"));
        return;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) m_writer.Write(QStringLiteral(", "));
        const DeclaredSymbol& parameter = parameters[i];
        EmitSingleParameter(parameter.Type, parameter.UserDefinedTypeName, parameter.ArrayRank, VariableName(parameter));
    }
}

void CEmitter::State::EmitSingleParameter(eSemanticType type, const std::optional<QString>& typeName, std::int32_t rank,
                                          const QString& name) {
    QString text = MapType(type, typeName);
    if (rank > 0) {
        text += QStringLiteral("* ") + name;
        for (int d = 0; d < rank; ++d) text += QStringLiteral(", long long ") + GetArrayParameterLengthName(name, d);
    } else {
        text += QLatin1Char(' ') + name;
    }
    m_writer.Write(text);
}

QString CEmitter::State::GetArrayParameterLengthName(const QString& parameterName, int dimension) {
    return QStringLiteral("__zavik_basic_len_") + parameterName + QLatin1Char('_') + QString::number(dimension);
}

// Routines are static: a program's routine never takes over a library or runtime symbol.
QString CEmitter::State::EmitRoutineSignature(const RoutineSymbol& routine) {
    return QStringLiteral("static ") + MapType(routine.ReturnType, routine.ReturnUserDefinedTypeName) + QLatin1Char(' ') +
           RoutineName(routine.Name) + QLatin1Char('(');
}

void CEmitter::State::EmitRoutinePrototypes() {
    const auto& routines = *m_program.Routines;
    if (routines.empty()) return;
    for (std::size_t i = 0; i < routines.size(); ++i) {
        Restore<FunctionNames*> restore(m_function);
        m_function = &m_routineFunctions[i].Names;
        const RoutineSymbol& symbol = *routines[i]->Symbol;
        m_writer.Write(EmitRoutineSignature(symbol));
        EmitParameterList(std::vector<DeclaredSymbol>(symbol.Parameters->begin(), symbol.Parameters->end()));
        m_writer.WriteLine(QStringLiteral(");"));
    }
    m_writer.WriteLine();
}

void CEmitter::State::EmitRoutineDefinitions() {
    const auto& routines = *m_program.Routines;
    for (std::size_t i = 0; i < routines.size(); ++i) {
        Restore<FunctionNames*> restoreFunction(m_function);
        m_function = &m_routineFunctions[i].Names;
        m_currentRoutine = &m_routineFunctions[i];
        EmitRoutineDefinition(*routines[i]);
        m_currentRoutine = nullptr;
        m_writer.WriteLine();
    }
}

void CEmitter::State::EmitRoutineDefinition(const BoundRoutine& routine) {
    Restore<RoutineContext> restoreContext(m_routine);
    Restore<BoundSourceLocation> restoreLocation(m_location);
    const RoutineSymbol& symbol = *routine.Symbol;
    const std::vector<DeclaredSymbol> parameters(symbol.Parameters->begin(), symbol.Parameters->end());

    ++m_exitLabelCounter;
    m_routine = RoutineContext{};
    m_routine.ExitLabel = QStringLiteral("__zavik_basic_exit_") + QString::number(m_exitLabelCounter);
    m_routine.ReturnType = symbol.ReturnType;
    m_routine.ReturnTypeName = symbol.ReturnUserDefinedTypeName;
    if (symbol.ReturnType != eSemanticType::Void) {
        m_routine.ResultVariable = QStringLiteral("__zavik_basic_result_") + QString::number(m_exitLabelCounter);
        m_routine.ReturnText = QStringLiteral("return ") + *m_routine.ResultVariable + QLatin1Char(';');
    } else {
        m_routine.ReturnText = QStringLiteral("return;");
    }

    m_writer.Write(EmitRoutineSignature(symbol));
    EmitParameterList(parameters);
    m_writer.WriteLine(QStringLiteral(")"));
    m_writer.WriteLine(QStringLiteral("{"));
    if (m_routine.ResultVariable)
        WriteLine(1, MapType(symbol.ReturnType, symbol.ReturnUserDefinedTypeName) + QLatin1Char(' ') +
                         *m_routine.ResultVariable + QStringLiteral(" = ") +
                         GetDefaultValueExpression(symbol.ReturnType) + QLatin1Char(';'));
    // Names that the body uses without declaring them are locals of this routine.
    for (const DeclaredSymbol& local : m_currentRoutine->ImplicitLocals)
        WriteLine(1, MapType(local.Type, local.UserDefinedTypeName) + QLatin1Char(' ') + VariableName(local) +
                         QStringLiteral(" = ") + GetDefaultValueExpression(local.Type) + QLatin1Char(';'));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_EnterFrame();"));
    int registrations = EmitDebugVariableRegistrations(parameters, 1);
    registrations += EmitDebugVariableRegistrations(m_currentRoutine->ImplicitLocals, 1);

    registrations += EmitRoutineBody(routine);

    m_writer.WriteLine(m_routine.ExitLabel + QLatin1Char(':'));
    if (registrations > 0)
        WriteLine(1, QStringLiteral("ZavikBasicRuntime_UnwatchVariables(") + QString::number(registrations) +
                         QStringLiteral(");"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_LeaveFrame();"));
    WriteLine(1, m_routine.ReturnText);
    m_writer.WriteLine(QStringLiteral("}"));
}

// The body's statements, then the release of its runtime-managed arrays on the way out by
// the end. A Return jumps to the exit label behind the body; when an array sized at run
// time stands directly in the body, the body gets braces of its own so that this jump does
// not enter the array's scope.
int CEmitter::State::EmitRoutineBody(const BoundRoutine& routine) {
    const BoundList<BoundStatement>& statements = routine.Body->Statements;
    AnalyzeFunctionBody(statements, false);
    bool braced = false;
    for (const auto& statement : *statements)
        if (const auto* dim = statement->As<BoundDimStatement>())
            for (const auto& variable : *dim->Variables) braced = braced || IsVariablySized(*variable);
    const int level = braced ? 2 : 1;
    if (braced) WriteLine(1, QStringLiteral("{"));
    int count = EmitHoistedDeclarations(statements, level);
    count += EmitStatements(statements, level, false);
    EmitResizableArrayCleanup(GetResizableArrayDeclarations(statements), level);
    if (braced) WriteLine(1, QStringLiteral("}"));
    return count;
}

void CEmitter::State::EmitMainFunction() {
    Restore<RoutineContext> restoreContext(m_routine);
    Restore<FunctionNames*> restoreFunction(m_function);
    m_function = &m_mainNames;
    ++m_exitLabelCounter;
    m_routine = RoutineContext{};
    m_routine.ExitLabel = QStringLiteral("__zavik_basic_exit_") + QString::number(m_exitLabelCounter);
    m_routine.ReturnText = QStringLiteral("return 0;");
    m_routine.ReturnType = eSemanticType::Integer;

    // Never inlined into main: main installs the crash handlers before this frame, which may
    // be large, is entered.
    m_writer.WriteLine(QStringLiteral("static __attribute__((noinline)) int ZavikBasicProgram_Main(void)"));
    m_writer.WriteLine(QStringLiteral("{"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_Initialize();"));
    for (const auto& [symbol, dimensions] : m_heapGlobals)
        WriteLine(1, VariableName(symbol) + QStringLiteral(" = ") +
                         EmitFixedArrayAllocation(symbol, EmitConstantLengths(dimensions)) + QLatin1Char(';'));
    for (const DeferredConstant& constant : m_deferredConstants) {
        Restore<BoundSourceLocation> restore(m_location);
        m_location = constant.Location;
        WriteLine(1, VariableName(constant.Symbol) + QStringLiteral(" = ") +
                         EmitCoercedExpression(constant.Value, constant.Symbol.Type, constant.Symbol.UserDefinedTypeName) +
                         QLatin1Char(';'));
    }
    EmitDebugVariableRegistrations(CollectGlobalDebugSymbols(), 1);
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_EnterFrame();"));
    AnalyzeFunctionBody(m_program.Statements, true);
    EmitStatements(m_program.Statements, 1, true);
    m_writer.WriteLine(m_routine.ExitLabel + QLatin1Char(':'));
    EmitResizableArrayCleanup(GetResizableArrayDeclarations(m_program.Statements), 1);
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_LeaveFrame();"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_Finalize();"));
    WriteLine(1, QStringLiteral("return 0;"));
    m_writer.WriteLine(QStringLiteral("}"));
    m_writer.WriteLine();
    m_writer.WriteLine(QStringLiteral("int main(int argc, char** argv)"));
    m_writer.WriteLine(QStringLiteral("{"));
    WriteLine(1, QStringLiteral("(void)argc;"));
    WriteLine(1, QStringLiteral("(void)argv;"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_Initialize();"));
    WriteLine(1, QStringLiteral("int exitCode = ZavikBasicProgram_Main();"));
    WriteLine(1, QStringLiteral("ZavikBasicRuntime_Exit(exitCode);"));
    WriteLine(1, QStringLiteral("return exitCode;"));
    m_writer.WriteLine(QStringLiteral("}"));
}

// ---- Debug registrations ----

int CEmitter::State::EmitDebugVariableRegistrations(const std::vector<DeclaredSymbol>& symbols, int level) {
    int count = 0;
    for (const DeclaredSymbol& symbol : symbols)
        if (EmitDebugVariableRegistration(symbol, level)) ++count;
    return count;
}

bool CEmitter::State::EmitDebugVariableRegistration(const DeclaredSymbol& symbol, int level) {
    if (symbol.ArrayRank > 0 || symbol.Type == eSemanticType::Void) return false;
    QString name = VariableName(symbol);
    const auto form = m_globalConstantForms.find(symbol);
    if (form != m_globalConstantForms.end() && form->second == eGlobalConstantForm::Enum)
        name = QStringLiteral("__zavik_basic_value_") + name;
    if (symbol.Type == eSemanticType::UserDefined) {
        const QString descriptor = FindType(symbol.UserDefinedTypeName)
                                       ? QLatin1Char('&') + GetDebugTypeDescriptorName(*symbol.UserDefinedTypeName)
                                       : QStringLiteral("NULL");
        WriteLine(level, QStringLiteral("ZavikBasicRuntime_WatchObject(") + StringLiteral(symbol.Name) +
                             QStringLiteral(", (void* const*)&") + name + QStringLiteral(", ") + descriptor +
                             QStringLiteral(");"));
    } else {
        WriteLine(level, GetDebugRegisterFunctionName(symbol.Type) + QLatin1Char('(') + StringLiteral(symbol.Name) +
                             QStringLiteral(", &") + name + QStringLiteral(");"));
    }
    return true;
}

}  // namespace ZavikBasic::Compiler
