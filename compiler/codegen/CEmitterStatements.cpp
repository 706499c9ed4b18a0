// Bound statements as C statements: control flow, declarations inside bodies, assignments,
// calls, blocks with their release of runtime-managed arrays and debug unregistration, and
// the debug hook in front of each statement.

#include "CEmitterState.h"
#include "DeclarationHazards.h"

#include "common/Errors.h"

#include <algorithm>

namespace ZavikBasic::Compiler {

namespace {

class LocationScope {
public:
    LocationScope(BoundSourceLocation& slot, const BoundSourceLocation& location) : m_slot(slot), m_saved(slot) {
        m_slot = location;
    }
    ~LocationScope() { m_slot = std::move(m_saved); }
    LocationScope(const LocationScope&) = delete;
    LocationScope& operator=(const LocationScope&) = delete;

private:
    BoundSourceLocation& m_slot;
    BoundSourceLocation m_saved;
};

}  // namespace

int CEmitter::State::EmitStatements(const BoundList<BoundStatement>& statements, int level, bool topLevel) {
    int count = 0;
    if (!statements) return count;
    for (const auto& statement : *statements) count += EmitStatement(*statement, level, topLevel);
    return count;
}

void CEmitter::State::EmitDebugStatementHook(const BoundStatement& statement, int level) {
    const BoundSourceLocation& location = statement.Location;
    if (location == BoundSourceLocation::Empty() || location.LineNumber < 1) return;
    WriteLine(level, QStringLiteral("ZavikBasicRuntime_Statement(") + StringLiteral(location.FileName) +
                         QStringLiteral(", ") + QString::number(location.LineNumber) + QStringLiteral(", ") +
                         QString::number(location.ColumnNumber) + QStringLiteral(");"));
}

QString CEmitter::State::EmitCondition(const BoundExpressionPtr& condition) {
    return EmitCoercedExpression(condition, eSemanticType::Boolean, std::nullopt);
}

int CEmitter::State::EmitStatement(const BoundStatement& statement, int level, bool topLevel) {
    LocationScope location(m_location, statement.Location);
    int count = 0;
    switch (statement.Kind()) {
    case eBoundKind::BoundExpressionStatement: {
        const auto& s = static_cast<const BoundExpressionStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        const auto* call = s.Expression->As<BoundSystemFunctionCallExpression>();
        const QString text =
            call && call->Function == eSystemFunction::Resize ? EmitResizeCall(*call) : EmitExpression(s.Expression);
        WriteLine(level, text + QLatin1Char(';'));
        break;
    }
    case eBoundKind::BoundAssignmentStatement: {
        const auto& s = static_cast<const BoundAssignmentStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        const QString target = EmitExpression(s.Target);
        WriteLine(level, target + QStringLiteral(" = ") +
                             EmitCoercedExpression(s.Value, s.Target->Type, s.Target->UserDefinedTypeName) +
                             QLatin1Char(';'));
        break;
    }
    case eBoundKind::BoundLabelStatement: {
        const auto& s = static_cast<const BoundLabelStatement&>(statement);
        WriteLine(std::max(level - 1, 0), LabelName(s.Name) + QLatin1Char(':'));
        EmitDebugStatementHook(statement, level);
        break;
    }
    case eBoundKind::BoundGotoStatement: {
        const auto& s = static_cast<const BoundGotoStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        WriteLine(level, QStringLiteral("goto ") + LabelName(s.LabelName) + QLatin1Char(';'));
        break;
    }
    case eBoundKind::BoundConstStatement: {
        const auto& s = static_cast<const BoundConstStatement&>(statement);
        if (!topLevel) {
            for (const auto& constant : *s.Constants) {
                const DeclaredSymbol& symbol = *constant->Symbol;
                if (m_function.Hoisted.count(symbol) != 0) {
                    WriteLine(level,
                              VariableName(symbol) + QStringLiteral(" = ") +
                                  EmitCoercedExpression(constant->Value, symbol.Type, symbol.UserDefinedTypeName) +
                                  QLatin1Char(';'));
                    continue;
                }
                WriteLine(level, MapConstantType(symbol.Type, symbol.UserDefinedTypeName) + QLatin1Char(' ') +
                                     VariableName(symbol) + QStringLiteral(" = ") +
                                     EmitCoercedExpression(constant->Value, symbol.Type, symbol.UserDefinedTypeName) +
                                     QLatin1Char(';'));
                if (EmitDebugVariableRegistration(symbol, level)) ++count;
            }
        }
        EmitDebugStatementHook(statement, level);
        break;
    }
    case eBoundKind::BoundDimStatement: {
        const auto& s = static_cast<const BoundDimStatement&>(statement);
        if (topLevel) {
            EmitDebugStatementHook(statement, level);
            for (const auto& variable : *s.Variables) EmitTopLevelResizableArrayInitialization(*variable, level);
            break;
        }
        for (const auto& variable : *s.Variables) {
            const DeclaredSymbol& symbol = *variable->Symbol;
            if (m_function.Hoisted.count(symbol) != 0) {
                // Declared at the block's start; the Dim sets it up again, as a declaration would.
                if (IsResizableVariable(symbol))
                    EmitResizableArrayInitialization(*variable, level,
                                                     variable->Dimensions->empty()
                                                         ? QStringLiteral("0")
                                                         : EmitDimensionExpression(variable->Dimensions->front()));
                else if (variable->Dimensions->empty() && symbol.ArrayRank == 0)
                    WriteLine(level, VariableName(symbol) + QStringLiteral(" = ") +
                                         GetDefaultValueExpression(symbol.Type) + QLatin1Char(';'));
                else if (m_heapArrays.count(symbol) != 0)
                    WriteLine(level, VariableName(symbol) + QStringLiteral(" = ") +
                                         EmitFixedArrayAllocation(symbol, EmitConstantLengths(variable->Dimensions)) +
                                         QLatin1Char(';'));
                else if (symbol.ArrayRank > 0)
                    WriteLine(level, QStringLiteral("__builtin_memset(") + VariableName(symbol) +
                                         QStringLiteral(", 0, sizeof ") + VariableName(symbol) + QStringLiteral(");"));
                continue;
            }
            EmitVariableDeclaration(*variable, level);
            if (variable->Dimensions->empty() && EmitDebugVariableRegistration(symbol, level)) ++count;
        }
        EmitDebugStatementHook(statement, level);
        break;
    }
    case eBoundKind::BoundIfStatement:
        EmitDebugStatementHook(statement, level);
        EmitIfStatement(static_cast<const BoundIfStatement&>(statement), level);
        break;
    case eBoundKind::BoundWhileStatement: {
        const auto& s = static_cast<const BoundWhileStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        WriteLine(level, QStringLiteral("while (") + EmitCondition(s.Condition) + QLatin1Char(')'));
        EmitBlock(*s.Body, level);
        break;
    }
    case eBoundKind::BoundForStatement:
        EmitDebugStatementHook(statement, level);
        EmitForStatement(static_cast<const BoundForStatement&>(statement), level);
        break;
    case eBoundKind::BoundRepeatStatement: {
        const auto& s = static_cast<const BoundRepeatStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        WriteLine(level, QStringLiteral("do"));
        EmitBlock(*s.Body, level);
        WriteLine(level, QStringLiteral("while (!(") + EmitCondition(s.UntilCondition) + QStringLiteral("));"));
        break;
    }
    case eBoundKind::BoundDoLoopStatement:
        EmitDoLoopStatement(static_cast<const BoundDoLoopStatement&>(statement), level);
        break;
    case eBoundKind::BoundSelectStatement:
        EmitSelectStatement(static_cast<const BoundSelectStatement&>(statement), level);
        break;
    case eBoundKind::BoundReturnStatement: {
        const auto& s = static_cast<const BoundReturnStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        if (s.Expression && m_function.ResultVariable)
            WriteLine(level, *m_function.ResultVariable + QStringLiteral(" = ") +
                                 EmitCoercedExpression(s.Expression, m_function.ReturnType, m_function.ReturnTypeName) +
                                 QLatin1Char(';'));
        WriteLine(level, QStringLiteral("goto ") + m_function.ExitLabel + QLatin1Char(';'));
        break;
    }
    case eBoundKind::BoundBlockStatement: EmitBlock(static_cast<const BoundBlockStatement&>(statement), level); break;
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported bound statement '") + statement.RecordName() +
                                        QLatin1Char('\''));
    }
    return count;
}

void CEmitter::State::EmitBlock(const BoundBlockStatement& block, int level) {
    WriteLine(level, QStringLiteral("{"));
    int count = EmitHoistedDeclarations(block.Statements, level + 1);
    count += EmitStatements(block.Statements, level + 1, false);
    EmitResizableArrayCleanup(GetResizableArrayDeclarations(block.Statements), level + 1);
    if (count > 0)
        WriteLine(level + 1, QStringLiteral("ZavikBasicRuntime_UnwatchVariables(") + QString::number(count) +
                                 QStringLiteral(");"));
    WriteLine(level, QStringLiteral("}"));
}

void CEmitter::State::EmitIfStatement(const BoundIfStatement& statement, int level) {
    WriteLine(level, QStringLiteral("if (") + EmitCondition(statement.Condition) + QLatin1Char(')'));
    EmitBlock(*statement.ThenBlock, level);
    for (const auto& clause : *statement.ElseIfClauses) {
        WriteLine(level, QStringLiteral("else if (") + EmitCondition(clause->Condition) + QLatin1Char(')'));
        EmitBlock(*clause->Body, level);
    }
    if (statement.ElseBlock) {
        WriteLine(level, QStringLiteral("else"));
        EmitBlock(*statement.ElseBlock, level);
    }
}

void CEmitter::State::EmitForStatement(const BoundForStatement& statement, int level) {
    const DeclaredSymbol& variable = *statement.Variable;
    const eSemanticType type = variable.Type;
    const QString v = VariableName(variable);
    const QString start = EmitCoercedExpression(statement.StartValue, type, variable.UserDefinedTypeName);
    const QString end = EmitCoercedExpression(statement.EndValue, type, variable.UserDefinedTypeName, true);
    const QString step = statement.StepValue
                             ? EmitCoercedExpression(statement.StepValue, type, variable.UserDefinedTypeName, true)
                             : QStringLiteral("1");
    const QString condition = QStringLiteral("((") + step + QStringLiteral(") >= 0 ? ") + v + QStringLiteral(" <= ") +
                              end + QStringLiteral(" : ") + v + QStringLiteral(" >= ") + end + QLatin1Char(')');
    QString declaration =
        MapType(type, variable.UserDefinedTypeName) + QLatin1Char(' ') + v + QStringLiteral(" = ") + start;
    QString header = QStringLiteral("for (; ") + condition + QStringLiteral("; ") + v + QStringLiteral(" += ") + step +
                     QLatin1Char(')');
    if (type == eSemanticType::Integer || type == eSemanticType::Enum) {
        // A step past the end of the Integer range ends the loop instead of wrapping around.
        const QString done = QStringLiteral("__zavik_basic_done_") + v;
        declaration = QStringLiteral("long long ") + v + QStringLiteral(" = ") + start + QStringLiteral(", ") + done +
                      QStringLiteral(" = 0");
        header = QStringLiteral("for (; !") + done + QStringLiteral(" && ") + condition + QStringLiteral("; ") + done +
                 QStringLiteral(" = __builtin_add_overflow(") + v + QStringLiteral(", ") + step +
                 QStringLiteral(", &") + v + QStringLiteral("))");
    }
    // The loop variable lives in a scope around the loop, so that the debugger is told of it
    // once per loop rather than at every iteration.
    WriteLine(level, QStringLiteral("{"));
    WriteLine(level + 1, declaration + QLatin1Char(';'));
    const bool watched = EmitDebugVariableRegistration(variable, level + 1);
    WriteLine(level + 1, header);
    EmitBlock(*statement.Body, level + 1);
    if (watched) WriteLine(level + 1, QStringLiteral("ZavikBasicRuntime_UnwatchVariables(1);"));
    WriteLine(level, QStringLiteral("}"));
}

QString CEmitter::State::EmitCoercedLoopCondition(const BoundExpressionPtr& condition, eDoLoopConditionKind kind) {
    const QString text = EmitCondition(condition);
    return kind == eDoLoopConditionKind::Until ? QStringLiteral("!(") + text + QLatin1Char(')') : text;
}

void CEmitter::State::EmitDoLoopStatement(const BoundDoLoopStatement& statement, int level) {
    switch (statement.ConditionPlacement) {
    case eDoLoopConditionPlacement::None:
        WriteLine(level, QStringLiteral("while (true)"));
        EmitBlock(*statement.Body, level);
        break;
    case eDoLoopConditionPlacement::Top:
        WriteLine(level, QStringLiteral("while (") +
                             EmitCoercedLoopCondition(statement.Condition, statement.ConditionKind) + QLatin1Char(')'));
        EmitBlock(*statement.Body, level);
        break;
    case eDoLoopConditionPlacement::Bottom:
        WriteLine(level, QStringLiteral("do"));
        EmitBlock(*statement.Body, level);
        WriteLine(level, QStringLiteral("while (") +
                             EmitCoercedLoopCondition(statement.Condition, statement.ConditionKind) +
                             QStringLiteral(");"));
        break;
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported loop condition placement '") +
                                        QString::number(int(statement.ConditionPlacement)) + QLatin1Char('\''));
    }
}

void CEmitter::State::EmitSelectStatement(const BoundSelectStatement& statement, int level) {
    const QString selector = EmitOperand(statement.Expression);
    bool first = true;
    for (const auto& clause : *statement.Cases) {
        WriteLine(level, (first ? QStringLiteral("if (") : QStringLiteral("else if (")) +
                             EmitCaseCondition(*statement.Expression, selector, *clause) + QLatin1Char(')'));
        EmitBlock(*clause->Body, level);
        first = false;
    }
    if (statement.DefaultCase) {
        WriteLine(level, first ? QStringLiteral("if (true)") : QStringLiteral("else"));
        EmitBlock(*statement.DefaultCase, level);
    }
}

QString CEmitter::State::EmitCaseCondition(const BoundExpression& selector, const QString& selectorText,
                                           const BoundCaseClause& clause) {
    QStringList conditions;
    for (const auto& item : *clause.Items) {
        if (const auto* value = item->As<BoundCaseValue>()) {
            const QString text = EmitOperand(value->Value);
            if (text == selectorText)
                conditions.push_back(QStringLiteral("true"));
            else if (value->Value->Type == eSemanticType::String || selector.Type == eSemanticType::String)
                conditions.push_back(QStringLiteral("ZavikBasicRuntime_StringEquals(") + selectorText +
                                     QStringLiteral(", ") + text + QLatin1Char(')'));
            else
                conditions.push_back(selectorText + QStringLiteral(" == ") + text);
        } else if (const auto* range = item->As<BoundCaseRange>()) {
            const QString low = EmitOperand(range->Start);
            const QString high = EmitOperand(range->End);
            if (range->Start->Type == eSemanticType::String || selector.Type == eSemanticType::String)
                conditions.push_back(QStringLiteral("(ZavikBasicRuntime_StringCompare(") + selectorText +
                                     QStringLiteral(", ") + low + QStringLiteral(") >= 0) && ") +
                                     QStringLiteral("(ZavikBasicRuntime_StringCompare(") + selectorText +
                                     QStringLiteral(", ") + high + QStringLiteral(") <= 0)"));
            else
                conditions.push_back(selectorText + QStringLiteral(" >= ") + low + QStringLiteral(" && ") +
                                     selectorText + QStringLiteral(" <= ") + high);
        } else {
            throw InvalidOperationException(QStringLiteral("Unsupported bound case item '") + item->RecordName() +
                                            QLatin1Char('\''));
        }
    }
    return conditions.join(QStringLiteral(" || "));
}

// ---- Declarations that C would meet too late (DeclarationHazards.h) ----

bool CEmitter::State::IsVariablySized(const BoundVariableDeclaration& declaration) const {
    return m_constants.IsSizedAtRunTime(declaration, IsResizableVariable(*declaration.Symbol));
}

void CEmitter::State::AnalyzeFunctionBody(const BoundList<BoundStatement>& body, bool mainProgram) {
    m_function.Hoisted.clear();
    for (const DeclarationHazard& hazard : FindDeclarationHazards(body, mainProgram))
        m_function.Hoisted.insert(hazard.Symbol);
}

// The declarations of a statement list that are written at its start; returns the number of
// debug registrations written.
int CEmitter::State::EmitHoistedDeclarations(const BoundList<BoundStatement>& statements, int level) {
    int count = 0;
    if (!statements || m_function.Hoisted.empty()) return count;
    for (const auto& statement : *statements) {
        if (const auto* dim = statement->As<BoundDimStatement>()) {
            for (const auto& variable : *dim->Variables) {
                const DeclaredSymbol& symbol = *variable->Symbol;
                if (m_function.Hoisted.count(symbol) == 0) continue;
                if (IsResizableVariable(symbol)) {
                    WriteLine(level, EmitVariableDeclarator(symbol, variable->Dimensions) + QStringLiteral(" = NULL;"));
                    WriteLine(level, QStringLiteral("long long ") +
                                         GetResizableArrayLengthVariableName(VariableName(symbol)) +
                                         QStringLiteral(" = 0;"));
                    continue;
                }
                // A hoisted array is never sized at run time (such a jump or use is refused).
                const bool heap = symbol.ArrayRank > 0 && !variable->Dimensions->empty() && IsHeapArray(*variable);
                if (heap) m_heapArrays.insert(symbol);
                QString line = heap ? EmitHeapArrayDeclarator(symbol, variable->Dimensions)
                                    : EmitVariableDeclarator(symbol, variable->Dimensions);
                if (variable->Dimensions->empty() && symbol.ArrayRank == 0)
                    line += QStringLiteral(" = ") + GetDefaultValueExpression(symbol.Type);
                else if (heap)
                    line += QStringLiteral(" = NULL");
                else if (symbol.ArrayRank > 0)
                    line += QStringLiteral(" = {0}");
                WriteLine(level, line + QLatin1Char(';'));
                if (variable->Dimensions->empty() && EmitDebugVariableRegistration(symbol, level)) ++count;
            }
        } else if (const auto* constant = statement->As<BoundConstStatement>()) {
            for (const auto& declaration : *constant->Constants) {
                const DeclaredSymbol& symbol = *declaration->Symbol;
                if (m_function.Hoisted.count(symbol) == 0) continue;
                WriteLine(level, MapType(symbol.Type, symbol.UserDefinedTypeName) + QLatin1Char(' ') +
                                     VariableName(symbol) + QStringLiteral(" = ") +
                                     GetDefaultValueExpression(symbol.Type) + QLatin1Char(';'));
                if (EmitDebugVariableRegistration(symbol, level)) ++count;
            }
        }
    }
    return count;
}

}  // namespace ZavikBasic::Compiler
