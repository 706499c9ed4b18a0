// Bound statements as C statements: control flow, declarations inside bodies, assignments,
// calls, blocks with their release of runtime-managed arrays and debug unregistration, and
// the debug hook in front of each statement.

#include "CEmitterState.h"
#include "DeclarationHazards.h"

#include "common/Errors.h"

#include <algorithm>

namespace ZavikBasic::Compiler {

namespace {

// Sets a location for a scope. Statements mostly share their file name's text, which then
// stays as it is: no string is copied for a statement.
class LocationScope {
public:
    // Saves the slot's line and column every time, but swaps the file name only when it differs,
    // so nested statements of one file copy no string.
    LocationScope(BoundSourceLocation& slot, const BoundSourceLocation& location)
        : m_slot(slot), m_savedLine(slot.LineNumber), m_savedColumn(slot.ColumnNumber) {
        // Compares the strings' storage address and length, not their characters: two equal names
        // held in separate storage count as changed, which costs only one assignment, while a
        // shared name is left alone.
        m_fileChanged = slot.FileName.constData() != location.FileName.constData() ||
                        slot.FileName.size() != location.FileName.size();
        if (m_fileChanged) {
            // The outer file name is moved out so the destructor can move it back. The slot then
            // shares the statement's name.
            m_savedFile = std::move(slot.FileName);
            slot.FileName = location.FileName;
        }
        slot.LineNumber = location.LineNumber;
        slot.ColumnNumber = location.ColumnNumber;
    }
    // Restores what the constructor saved. Scopes nest with EmitStatement's recursion into blocks,
    // so each one puts back the location of the statement that encloses it.
    ~LocationScope() {
        if (m_fileChanged) m_slot.FileName = std::move(m_savedFile);
        m_slot.LineNumber = m_savedLine;
        m_slot.ColumnNumber = m_savedColumn;
    }
    // A copy would restore the slot twice, the second time from stale values.
    LocationScope(const LocationScope&) = delete;
    LocationScope& operator=(const LocationScope&) = delete;

private:
    BoundSourceLocation& m_slot;
    // Holds a value only while m_fileChanged is true. Otherwise the slot's file name was never
    // touched.
    QString m_savedFile;
    std::int32_t m_savedLine;
    std::int32_t m_savedColumn;
    bool m_fileChanged;
};

// A call statement stands at column 1 of its line; the call itself knows where it was
// written, which is where a stop or a runtime error of the statement must point.
std::int32_t StatementColumn(const BoundStatement& statement) {
    // Any statement other than a call with an expression keeps its own column.
    const BoundSourceLocation& location = statement.Location;
    if (const auto* call = statement.As<BoundExpressionStatement>(); call && call->Expression) {
        const BoundSourceLocation& written = call->Expression->Location;
        if (written.LineNumber == location.LineNumber && written.ColumnNumber > 0) return written.ColumnNumber;
    }
    return location.ColumnNumber;
}

}  // namespace

// Returns the number of debugger registrations the statements wrote, which the enclosing block
// unwatches when it ends. A null list writes nothing and returns 0.
int CEmitter::State::EmitStatements(const BoundList<BoundStatement>& statements, int level, bool topLevel) {
    int count = 0;
    if (!statements) return count;
    for (const auto& statement : *statements) count += EmitStatement(*statement, level, topLevel);
    return count;
}

void CEmitter::State::EmitDebugStatementHook(const BoundStatement& statement, int level) {
    const BoundSourceLocation& location = statement.Location;
    // A statement without a line, such as one made by lowering, gets no hook.
    if (location.LineNumber < 1) return;  // the empty location too
    StartLine(level) << u"ZavikBasicRuntime_Statement(";
    EmitFileNameLiteral(location.FileName);
    // The column comes from StatementColumn, so a stop points at the call rather than at column 1.
    m_out << u", " << location.LineNumber << u", " << StatementColumn(statement) << u");";
    EndLine();
}

void CEmitter::State::EmitCondition(const BoundExpressionPtr& condition) {
    // Every condition is coerced to Boolean with no user type name, so If, While, loops and Until
    // all share one conversion.
    EmitCoercedExpression(condition, eSemanticType::Boolean, std::nullopt);
}

int CEmitter::State::EmitStatement(const BoundStatement& statement, int level, bool topLevel) {
    // Everything written for this statement, including the runtime calls that take m_location as
    // file, line and column, sees this statement's location. The scope puts back the enclosing one
    // on return.
    LocationScope location(m_location, statement.Location);
    // Overrides only the column. The scope already saved the outer column, so the destructor still
    // restores it correctly.
    m_location.ColumnNumber = StatementColumn(statement);
    // Counts the debugger registrations this statement leaves live in the enclosing block. Only
    // Dim and Const add to it.
    int count = 0;
    switch (statement.Kind()) {
    case eBoundKind::BoundExpressionStatement: {
        const auto& s = static_cast<const BoundExpressionStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        const auto* call = s.Expression->As<BoundSystemFunctionCallExpression>();
        StartLine(level);
        // Resize as a statement is written from the text EmitResizeCall returns. Every other
        // expression writes itself into the buffer.
        if (call && call->Function == eSystemFunction::Resize)
            m_out << EmitResizeCall(*call);
        else
            EmitExpression(s.Expression);
        m_out << u';';
        EndLine();
        break;
    }
    case eBoundKind::BoundAssignmentStatement: {
        const auto& s = static_cast<const BoundAssignmentStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        StartLine(level);
        EmitExpression(s.Target);
        m_out << u" = ";
        // The value is converted to the target's type and user type name, so for example an
        // Integer value assigned to a Double target goes through the same coercion as any
        // argument.
        EmitCoercedExpression(s.Value, s.Target->Type, s.Target->UserDefinedTypeName);
        m_out << u';';
        EndLine();
        break;
    }
    case eBoundKind::BoundLabelStatement: {
        const auto& s = static_cast<const BoundLabelStatement&>(statement);
        // The label goes one indent left of its statement, clamped at column 0. The hook comes
        // after it, so a goto that lands on the label still reports the label's line to the
        // debugger.
        StartLine(std::max(level - 1, 0)) << LabelName(s.Name) << u':';
        EndLine();
        EmitDebugStatementHook(statement, level);
        break;
    }
    case eBoundKind::BoundGotoStatement: {
        const auto& s = static_cast<const BoundGotoStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        StartLine(level) << u"goto " << LabelName(s.LabelName) << u';';
        EndLine();
        break;
    }
    case eBoundKind::BoundConstStatement: {
        const auto& s = static_cast<const BoundConstStatement&>(statement);
        // At top level nothing but the hook is written here.
        if (!topLevel) {
            for (const auto& constant : *s.Constants) {
                const DeclaredSymbol& symbol = *constant->Symbol;
                // A hoisted constant was already declared with a default value at its block's
                // start. Here it is only assigned, and it is not registered again.
                const bool hoisted = m_function.Hoisted.count(symbol) != 0;
                StartLine(level);
                if (!hoisted) m_out << MapConstantType(symbol.Type, symbol.UserDefinedTypeName) << u' ';
                m_out << VariableName(symbol) << u" = ";
                EmitCoercedExpression(constant->Value, symbol.Type, symbol.UserDefinedTypeName);
                m_out << u';';
                EndLine();
                if (hoisted) continue;
                if (EmitDebugVariableRegistration(symbol, level)) ++count;
            }
        }
        EmitDebugStatementHook(statement, level);
        break;
    }
    case eBoundKind::BoundDimStatement: {
        const auto& s = static_cast<const BoundDimStatement&>(statement);
        // At top level only resizable arrays are set up here. The variables themselves are not
        // declared by this statement.
        if (topLevel) {
            EmitDebugStatementHook(statement, level);
            for (const auto& variable : *s.Variables) EmitTopLevelResizableArrayInitialization(*variable, level);
            break;
        }
        for (const auto& variable : *s.Variables) {
            const DeclaredSymbol& symbol = *variable->Symbol;
            // Re-runs the setup a declaration would do, by kind. A resizable array gets its first
            // dimension's length, or 0 if it has none. A scalar gets its default value. A heap
            // array gets a fresh allocation. A fixed array is zeroed with memset.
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
                // Skips registration, since EmitHoistedDeclarations already registered the
                // variable at the block's start.
                continue;
            }
            EmitVariableDeclaration(*variable, level);
            // Only variables written without dimensions are registered, that is scalars and arrays
            // declared without sizes.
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
        StartLine(level) << u"while (";
        EmitCondition(s.Condition);
        m_out << u')';
        EndLine();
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
        // Repeat becomes do ... while (!(cond)). The Until condition is negated, so the body runs
        // at least once.
        WriteLine(level, QStringLiteral("do"));
        EmitBlock(*s.Body, level);
        StartLine(level) << u"while (!(";
        EmitCondition(s.UntilCondition);
        m_out << u"));";
        EndLine();
        break;
    }
    case eBoundKind::BoundDoLoopStatement:
        // Both helpers write their own statement text. Neither writes a hook before the loop or
        // the Select.
        EmitDoLoopStatement(static_cast<const BoundDoLoopStatement&>(statement), level);
        break;
    case eBoundKind::BoundSelectStatement:
        EmitSelectStatement(static_cast<const BoundSelectStatement&>(statement), level);
        break;
    case eBoundKind::BoundReturnStatement: {
        const auto& s = static_cast<const BoundReturnStatement&>(statement);
        EmitDebugStatementHook(statement, level);
        // A Return with a value stores it only when the function has a result variable. Either way
        // control jumps to the function's exit label rather than using a C return.
        if (s.Expression && m_function.ResultVariable) {
            StartLine(level) << *m_function.ResultVariable << u" = ";
            EmitCoercedExpression(s.Expression, m_function.ReturnType, m_function.ReturnTypeName);
            m_out << u';';
            EndLine();
        }
        StartLine(level) << u"goto " << m_function.ExitLabel << u';';
        EndLine();
        break;
    }
    case eBoundKind::BoundBlockStatement: EmitBlock(static_cast<const BoundBlockStatement&>(statement), level); break;
    default:
        // Any bound statement kind not listed above ends emission with an exception naming its
        // record.
        throw InvalidOperationException(QStringLiteral("Unsupported bound statement '") + statement.RecordName() +
                                        QLatin1Char('\''));
    }
    return count;
}

// The steps come in a fixed order. Hoisted declarations come first, so a goto or an early use
// finds them declared. Then the statements run, then resizable arrays declared in this block are
// released, and last the debugger is told to drop every variable registered inside.
void CEmitter::State::EmitBlock(const BoundBlockStatement& block, int level) {
    WriteLine(level, QStringLiteral("{"));
    int count = EmitHoistedDeclarations(block.Statements, level + 1);
    count += EmitStatements(block.Statements, level + 1, false);
    EmitResizableArrayCleanup(GetResizableArrayDeclarations(block.Statements), level + 1);
    // The count covers both hoisted and ordinary registrations, so one unwatch call removes them
    // all.
    if (count > 0)
        WriteLine(level + 1, QStringLiteral("ZavikBasicRuntime_UnwatchVariables(") + QString::number(count) +
                                 QStringLiteral(");"));
    WriteLine(level, QStringLiteral("}"));
}

void CEmitter::State::EmitIfStatement(const BoundIfStatement& statement, int level) {
    StartLine(level) << u"if (";
    EmitCondition(statement.Condition);
    m_out << u')';
    EndLine();
    // Each branch is a full block, so its own cleanup and unwatch run inside that branch.
    EmitBlock(*statement.ThenBlock, level);
    for (const auto& clause : *statement.ElseIfClauses) {
        StartLine(level) << u"else if (";
        EmitCondition(clause->Condition);
        m_out << u')';
        EndLine();
        EmitBlock(*clause->Body, level);
    }
    if (statement.ElseBlock) {
        WriteLine(level, QStringLiteral("else"));
        EmitBlock(*statement.ElseBlock, level);
    }
}

// For example, For i = 1 To 3 with an Integer i writes: long long i = 1, __zavik_basic_done_i = 0;
// for (; !__zavik_basic_done_i && ((1) >= 0 ? i <= 3 : i >= 3); __zavik_basic_done_i =
// __builtin_add_overflow(i, 1, &i)). After i = 3 the step makes 4, the test fails, and the loop
// ends.
void CEmitter::State::EmitForStatement(const BoundForStatement& statement, int level) {
    const DeclaredSymbol& variable = *statement.Variable;
    const eSemanticType type = variable.Type;
    const QString v = VariableName(variable);
    const QString start = CoercedExpressionText(statement.StartValue, type, variable.UserDefinedTypeName);
    // End and step are marked as operands because their text sits inside comparisons and the
    // step's sign test. The start value only initialises the variable.
    const QString end = CoercedExpressionText(statement.EndValue, type, variable.UserDefinedTypeName, true);
    const QString step = statement.StepValue
                             ? CoercedExpressionText(statement.StepValue, type, variable.UserDefinedTypeName, true)
                             : QStringLiteral("1");
    // A step past the end of the Integer range ends the loop instead of wrapping around.
    const bool integer = type == eSemanticType::Integer || type == eSemanticType::Enum;
    // The step's sign picks the direction: a step of 0 or more counts up with <=, a negative step
    // counts down with >=. End and step are pasted in as text, so C evaluates them again on every
    // test.
    auto condition = [&] {
        m_out << u"((" << step << u") >= 0 ? " << v << u" <= " << end << u" : " << v << u" >= " << end << u')';
    };
    // The loop variable lives in a scope around the loop, so that the debugger is told of it
    // once per loop rather than at every iteration.
    WriteLine(level, QStringLiteral("{"));
    StartLine(level + 1);
    // Integer and Enum loops count in long long with a done flag. Other types use their mapped C
    // type and a plain +=.
    if (integer)
        m_out << u"long long " << v << u" = " << start << u", __zavik_basic_done_" << v << u" = 0;";
    else
        m_out << MapType(type, variable.UserDefinedTypeName) << u' ' << v << u" = " << start << u';';
    EndLine();
    // The variable is registered once, inside the braces, after its declaration. The matching
    // unwatch follows the body block.
    const bool watched = EmitDebugVariableRegistration(variable, level + 1);
    StartLine(level + 1);
    if (integer) {
        m_out << u"for (; !__zavik_basic_done_" << v << u" && ";
        condition();
        // __builtin_add_overflow returns nonzero when i + step does not fit. The flag then stops
        // the loop before the test can see a wrapped value.
        m_out << u"; __zavik_basic_done_" << v << u" = __builtin_add_overflow(" << v << u", " << step << u", &" << v
              << u"))";
    } else {
        m_out << u"for (; ";
        condition();
        m_out << u"; " << v << u" += " << step << u')';
    }
    EndLine();
    EmitBlock(*statement.Body, level + 1);
    if (watched) WriteLine(level + 1, QStringLiteral("ZavikBasicRuntime_UnwatchVariables(1);"));
    WriteLine(level, QStringLiteral("}"));
}

void CEmitter::State::EmitCoercedLoopCondition(const BoundExpressionPtr& condition, eDoLoopConditionKind kind) {
    const bool until = kind == eDoLoopConditionKind::Until;
    // Until negates the coerced condition, so Do ... Loop Until c runs while !(c).
    if (until) m_out << u"!(";
    EmitCondition(condition);
    if (until) m_out << u')';
}

void CEmitter::State::EmitDoLoopStatement(const BoundDoLoopStatement& statement, int level) {
    // None loops forever with while (true). Top tests before each pass. Bottom uses do ... while,
    // so the body runs at least once. Exit from a None loop must come from a jump inside the body.
    switch (statement.ConditionPlacement) {
    case eDoLoopConditionPlacement::None:
        WriteLine(level, QStringLiteral("while (true)"));
        EmitBlock(*statement.Body, level);
        break;
    case eDoLoopConditionPlacement::Top:
        StartLine(level) << u"while (";
        EmitCoercedLoopCondition(statement.Condition, statement.ConditionKind);
        m_out << u')';
        EndLine();
        EmitBlock(*statement.Body, level);
        break;
    case eDoLoopConditionPlacement::Bottom:
        WriteLine(level, QStringLiteral("do"));
        EmitBlock(*statement.Body, level);
        StartLine(level) << u"while (";
        EmitCoercedLoopCondition(statement.Condition, statement.ConditionKind);
        m_out << u");";
        EndLine();
        break;
    default:
        throw InvalidOperationException(QStringLiteral("Unsupported loop condition placement '") +
                                        QString::number(int(statement.ConditionPlacement)) + QLatin1Char('\''));
    }
}

void CEmitter::State::EmitSelectStatement(const BoundSelectStatement& statement, int level) {
    // The selector's C text is computed once and pasted into each comparison, so every Case test
    // evaluates that text again.
    const QString selector = OperandText(statement.Expression);
    bool first = true;
    for (const auto& clause : *statement.Cases) {
        StartLine(level) << (first ? u"if (" : u"else if (");
        EmitCaseCondition(*statement.Expression, selector, *clause);
        m_out << u')';
        EndLine();
        EmitBlock(*clause->Body, level);
        first = false;
    }
    if (statement.DefaultCase) {
        // A Select with only a default case still writes an if (true) head, keeping the same block
        // shape as the other branches.
        WriteLine(level, first ? QStringLiteral("if (true)") : QStringLiteral("else"));
        EmitBlock(*statement.DefaultCase, level);
    }
}

// The items' conditions joined by ||.
void CEmitter::State::EmitCaseCondition(const BoundExpression& selector, const QString& selectorText,
                                        const BoundCaseClause& clause) {
    bool first = true;
    // Items are joined by ||. A range writes a && b with no parentheses, which works because &&
    // binds tighter than || in C. For example, Case 1, 3 To 5 writes x == 1 || x >= 3 && x <= 5.
    for (const auto& item : *clause.Items) {
        if (const auto* value = item->As<BoundCaseValue>()) {
            const QString text = OperandText(value->Value);
            if (!first) m_out << u" || ";
            // An item whose text equals the selector's text always matches, so it is written as
            // true.
            if (text == selectorText)
                m_out << u"true";
            else if (value->Value->Type == eSemanticType::String || selector.Type == eSemanticType::String)
                m_out << u"ZavikBasicRuntime_StringEquals(" << selectorText << u", " << text << u')';
            else
                m_out << selectorText << u" == " << text;
        } else if (const auto* range = item->As<BoundCaseRange>()) {
            const QString low = OperandText(range->Start);
            const QString high = OperandText(range->End);
            if (!first) m_out << u" || ";
            // Ranges test that the selector lies within both bounds, inclusive, using the
            // runtime's three-way string compare for Strings.
            if (range->Start->Type == eSemanticType::String || selector.Type == eSemanticType::String)
                m_out << u"(ZavikBasicRuntime_StringCompare(" << selectorText << u", " << low << u") >= 0) && "
                      << u"(ZavikBasicRuntime_StringCompare(" << selectorText << u", " << high << u") <= 0)";
            else
                m_out << selectorText << u" >= " << low << u" && " << selectorText << u" <= " << high;
        } else {
            throw InvalidOperationException(QStringLiteral("Unsupported bound case item '") + item->RecordName() +
                                            QLatin1Char('\''));
        }
        first = false;
    }
}

// ---- Declarations that C would meet too late (DeclarationHazards.h) ----

bool CEmitter::State::IsVariablySized(const BoundVariableDeclaration& declaration) const {
    // Whether the declaration's size is known only at run time is left to the constant folder.
    // Resizable variables are flagged to it.
    return m_constants.IsSizedAtRunTime(declaration, IsResizableVariable(*declaration.Symbol));
}

void CEmitter::State::AnalyzeFunctionBody(const BoundList<BoundStatement>& body, bool mainProgram) {
    // Cleared first, so no hoisting carries over from the previous function.
    m_function.Hoisted.clear();
    // Without a Goto, and with no use before a declaration in program order, nothing moves.
    if (m_function.Lowered && !m_function.Lowered->MayHoist) return;
    // Each hazard names a symbol that a goto or an earlier use would reach before its declaration.
    // That symbol is declared at its block's start instead.
    for (const DeclarationHazard& hazard : FindDeclarationHazards(body, mainProgram))
        m_function.Hoisted.insert(hazard.Symbol);
}

// The declarations of a statement list that are written at its start; returns the number of
// debug registrations written.
int CEmitter::State::EmitHoistedDeclarations(const BoundList<BoundStatement>& statements, int level) {
    int count = 0;
    // With nothing hoisted in this function the list is not scanned.
    if (!statements || m_function.Hoisted.empty()) return count;
    for (const auto& statement : *statements) {
        if (const auto* dim = statement->As<BoundDimStatement>()) {
            for (const auto& variable : *dim->Variables) {
                const DeclaredSymbol& symbol = *variable->Symbol;
                if (m_function.Hoisted.count(symbol) == 0) continue;
                // A resizable array starts as a NULL pointer with a length variable of 0. The Dim
                // later sets its real length where it stands.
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
                // Scalars get their default value, heap arrays NULL, and fixed arrays zero-filled
                // storage. These are the same states the Dim statement restores when it runs.
                if (variable->Dimensions->empty() && symbol.ArrayRank == 0)
                    line += QStringLiteral(" = ") + GetDefaultValueExpression(symbol.Type);
                else if (heap)
                    line += QStringLiteral(" = NULL");
                else if (symbol.ArrayRank > 0)
                    line += QStringLiteral(" = {0}");
                WriteLine(level, line + QLatin1Char(';'));
                // Registered here, since EmitStatement skips registration for hoisted symbols. The
                // count joins the block's unwatch total.
                if (variable->Dimensions->empty() && EmitDebugVariableRegistration(symbol, level)) ++count;
            }
        } else if (const auto* constant = statement->As<BoundConstStatement>()) {
            for (const auto& declaration : *constant->Constants) {
                const DeclaredSymbol& symbol = *declaration->Symbol;
                if (m_function.Hoisted.count(symbol) == 0) continue;
                // Declared with MapType rather than MapConstantType, because the Const statement
                // assigns the value later where it stands.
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
