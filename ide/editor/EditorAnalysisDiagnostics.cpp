/*
 * Walks the syntax tree of the whole analysed program and adds the editor's own checks. These
 * report calls of names that are neither program routines nor runtime helpers, and runtime-helper
 * calls whose argument count or inferred argument types do not fit the helper's signature.
 * DiagnosticCollector recurses through statements and expressions. Each statement switches message
 * recording on only when it comes from the document's own file, while unknown-call positions are
 * gathered from every file for the caller. Argument types come from a shallow inference over
 * literals, names and known call results. The document's lines, needed for span lengths, are split
 * only when the first message is added.
 */
#include "EditorAnalysisDiagnostics.h"

#include "EditorAnalysisBuilder.h"
#include "RuntimeHelperFacts.h"
#include "common/Names.h"
#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SystemFunctionFacts.h"
#include "compiler/syntax/Tokenizer.h"

#include <cmath>
#include <optional>
#include <unordered_set>

namespace ZavikBasic::Ide {

using namespace Compiler;

namespace {

// Built for a single Run, which moves its result lists out. It holds references to the model, path
// and text, so they must outlive it; CollectEditorDiagnostics uses it as a temporary within one
// expression.
class DiagnosticCollector {
public:
    DiagnosticCollector(const SemanticModel& model, const QString& filePath, const QString& text)
        : m_model(model), m_filePath(filePath), m_text(text) {
        // The program's routines together with every runtime helper name make up the known set; a
        // call target in neither is reported as unknown.
        for (const RoutineSymbol& routine : *model.Routines) m_knownRoutines.insert(routine.Name);
        for (const RuntimeHelperSignature& helper : RuntimeHelperFacts::Signatures()) {
            m_knownRoutines.insert(helper.Name);
        }
    }

    // Only top-level statements are listed here; nested ones are reached through
    // CollectOwnStatement.
    EditorDiagnosticsResult Run(const ProgramSyntax& program) {
        for (const StatementPtr& statement : *program.Statements()) CollectStatementDiagnostics(*statement);
        return {std::move(m_diagnostics), std::move(m_unknownCalls)};
    }

private:
    // The first declaration of a name decides its type: globals, then each routine's
    // parameters and locals in model order. Made when a helper's argument first needs it.
    const NameTable<eSemanticType>& KnownSymbolTypes() const {
        // The table is built on first use and cached; it is mutable so that the const type
        // inference can fill it. try_emplace keeps the first entry, so a global x decides the type
        // even when a routine later declares its own x.
        if (m_knownTypes) return *m_knownTypes;
        m_knownTypes.emplace();
        auto add = [&](const SymbolList<DeclaredSymbol>& symbols) {
            if (!symbols) return;
            for (const DeclaredSymbol& symbol : *symbols) m_knownTypes->try_emplace(symbol.Name, symbol.Type);
        };
        add(m_model.GlobalSymbols);
        for (const RoutineSymbol& routine : *m_model.Routines) {
            add(routine.Parameters);
            add(routine.Locals);
        }
        return *m_knownTypes;
    }

    void CollectBlock(const BlockPtr& block) {
        if (!block) return;
        for (const StatementPtr& statement : *block->Statements()) CollectStatementDiagnostics(*statement);
    }

    void CollectStatementDiagnostics(const StatementSyntax& statement) {
        // A document shows only its own problems, although names come from the whole program.
        // Other files are still walked for the positions of their unknown calls.
        const bool reporting = m_reporting;
        // The comparison is an exact string comparison with the full path. The old flag is
        // restored afterwards because a parent walks expressions after its nested statements
        // (Repeat's Until condition), and those must use the parent's own file.
        m_reporting = statement.FileName() == m_filePath;
        CollectOwnStatement(statement);
        m_reporting = reporting;
    }

    void CollectOwnStatement(const StatementSyntax& statement) {
        switch (statement.Kind()) {
        case eSyntaxKind::ExpressionStatementSyntax:
            Walk(statement.As<ExpressionStatementSyntax>()->Expression());
            break;
        case eSyntaxKind::AssignmentStatementSyntax: {
            const auto* assignment = statement.As<AssignmentStatementSyntax>();
            Walk(assignment->Target());
            Walk(assignment->Value());
            break;
        }
        case eSyntaxKind::ConstStatementSyntax:
            for (const auto& constant : *statement.As<ConstStatementSyntax>()->Constants()) Walk(constant->Value());
            break;
        // Only array dimension expressions of a Dim are walked.
        case eSyntaxKind::DimStatementSyntax:
            for (const auto& variable : *statement.As<DimStatementSyntax>()->Variables()) {
                if (variable->Dimensions()) {
                    for (const ExpressionPtr& dimension : *variable->Dimensions()) Walk(dimension);
                }
            }
            break;
        case eSyntaxKind::IfStatementSyntax: {
            const auto* ifStatement = statement.As<IfStatementSyntax>();
            Walk(ifStatement->Condition());
            CollectBlock(ifStatement->ThenBlock());
            if (ifStatement->ElseIfClauses()) {
                for (const auto& clause : *ifStatement->ElseIfClauses()) {
                    Walk(clause->Condition());
                    CollectBlock(clause->Body());
                }
            }
            CollectBlock(ifStatement->ElseBlock());
            break;
        }
        case eSyntaxKind::WhileStatementSyntax: {
            const auto* loop = statement.As<WhileStatementSyntax>();
            Walk(loop->Condition());
            // A While loop holds a plain statement list rather than a block, so each of its
            // statements passes through the per-file reporting switch directly.
            for (const StatementPtr& inner : *loop->Statements()) CollectStatementDiagnostics(*inner);
            break;
        }
        case eSyntaxKind::ForStatementSyntax: {
            const auto* loop = statement.As<ForStatementSyntax>();
            Walk(loop->StartValue());
            Walk(loop->EndValue());
            Walk(loop->StepValue());
            CollectBlock(loop->Body());
            break;
        }
        case eSyntaxKind::RepeatStatementSyntax: {
            const auto* loop = statement.As<RepeatStatementSyntax>();
            CollectBlock(loop->Body());
            // The body is walked before the Until condition, so messages keep source order.
            Walk(loop->UntilCondition());
            break;
        }
        case eSyntaxKind::DoLoopStatementSyntax: {
            const auto* loop = statement.As<DoLoopStatementSyntax>();
            Walk(loop->Condition());
            CollectBlock(loop->Body());
            break;
        }
        case eSyntaxKind::SelectStatementSyntax: {
            const auto* select = statement.As<SelectStatementSyntax>();
            Walk(select->Expression());
            for (const auto& clause : *select->Cases()) {
                for (const auto& item : *clause->Items()) {
                    // Each case item is either a single value or a range; an item that is neither
                    // is skipped.
                    if (const auto* value = item->As<CaseValueSyntax>()) {
                        Walk(value->Value());
                    } else if (const auto* range = item->As<CaseRangeSyntax>()) {
                        Walk(range->Start());
                        Walk(range->End());
                    }
                }
                CollectBlock(clause->Body());
            }
            CollectBlock(select->DefaultCase());
            break;
        }
        case eSyntaxKind::FunctionDeclarationStatementSyntax:
            CollectBlock(statement.As<FunctionDeclarationStatementSyntax>()->Body());
            break;
        case eSyntaxKind::SubDeclarationStatementSyntax:
            CollectBlock(statement.As<SubDeclarationStatementSyntax>()->Body());
            break;
        case eSyntaxKind::ReturnStatementSyntax: Walk(statement.As<ReturnStatementSyntax>()->Expression()); break;
        default: break;  // labels, Goto, Type and Enum declarations hold no calls
        }
    }

    void WalkAll(const ExpressionList& expressions) {
        if (!expressions) return;
        for (const ExpressionPtr& expression : *expressions) Walk(expression);
    }

    // CollectExpressionDiagnostics. The parser bounds expression depth, so recursion is safe.
    void Walk(const ExpressionPtr& expression) {
        if (!expression) return;
        switch (expression->Kind()) {
        case eSyntaxKind::ParenthesizedExpressionSyntax:
            Walk(expression->As<ParenthesizedExpressionSyntax>()->Expression());
            break;
        // Only the target of a member access is walked, since the member name itself is not a
        // call.
        case eSyntaxKind::MemberAccessExpressionSyntax:
            Walk(expression->As<MemberAccessExpressionSyntax>()->Target());
            break;
        case eSyntaxKind::IndexExpressionSyntax: {
            const auto* index = expression->As<IndexExpressionSyntax>();
            Walk(index->Target());
            WalkAll(index->Indices());
            break;
        }
        case eSyntaxKind::UnaryExpressionSyntax: Walk(expression->As<UnaryExpressionSyntax>()->Operand()); break;
        case eSyntaxKind::BinaryExpressionSyntax: {
            const auto* binary = expression->As<BinaryExpressionSyntax>();
            Walk(binary->Left());
            Walk(binary->Right());
            break;
        }
        case eSyntaxKind::InvocationExpressionSyntax:
            WalkInvocation(*expression->As<InvocationExpressionSyntax>());
            break;
        case eSyntaxKind::SystemFunctionCallExpressionSyntax: {
            const auto* call = expression->As<SystemFunctionCallExpressionSyntax>();
            WalkAll(call->Arguments());
            // System functions are matched against runtime helpers by display name, and that
            // name's length sets the span start.
            const QString name = SystemFunctionFacts::GetDisplayName(call->Function());
            if (const RuntimeHelperSignature* helper = RuntimeHelperFacts::Find(name)) {
                CreateRuntimeHelperDiagnostic(*helper, call->Arguments(), name.size(), call->FileName(),
                                              call->LineNumber(), call->ColumnNumber());
            }
            break;
        }
        default: break;  // literals, identifiers, New and system-function references
        }
    }

    void WalkInvocation(const InvocationExpressionSyntax& invocation) {
        // Arguments are walked before the target, so calls nested in the arguments are reported
        // before the outer call.
        WalkAll(invocation.Arguments());
        const auto* identifier = invocation.Target() ? invocation.Target()->As<IdentifierExpressionSyntax>() : nullptr;
        // Only a plain identifier target is checked by name; any other target is walked as an
        // expression.
        if (!identifier) {
            Walk(invocation.Target());
            return;
        }
        const QString& name = identifier->Name();
        // A helper name is checked against its signature and is never reported as an unknown
        // routine.
        if (const RuntimeHelperSignature* helper = RuntimeHelperFacts::Find(name)) {
            CreateRuntimeHelperDiagnostic(*helper, invocation.Arguments(), std::int32_t(name.size()),
                                          invocation.FileName(), identifier->LineNumber(), identifier->ColumnNumber());
        } else if (!m_knownRoutines.contains(name)) {
            // The position is recorded even while not reporting, so the caller can excuse the
            // build check's refusal at such a call in any file.
            m_unknownCalls.push_back({identifier->FileName(), identifier->LineNumber(), identifier->ColumnNumber()});
            Add(QStringLiteral("unknown routine '") + name + QLatin1Char('\''), identifier->FileName(),
                identifier->LineNumber(), identifier->ColumnNumber(), std::int32_t(name.size()));
        }
    }

    void CreateRuntimeHelperDiagnostic(const RuntimeHelperSignature& helper, const ExpressionList& arguments,
                                       qsizetype nameLength, const QString& fileName, std::int32_t line,
                                       std::int32_t column) {
        // A null argument list counts as zero arguments; a wrong count is reported before any type
        // is checked.
        const std::size_t count = arguments ? arguments->size() : 0;
        QString message;
        if (count != helper.Parameters.size()) {
            message = QStringLiteral("runtime helper '%1' expects %2 argument(s)")
                          .arg(helper.Name)
                          .arg(helper.Parameters.size());
        } else {
            // At most one message per call: the first argument that fails stops the loop.
            for (std::size_t i = 0; i < count; ++i) {
                const SystemFunctionParameter& parameter = helper.Parameters[i];
                const std::optional<eSemanticType> actual = TryGetEditorExpressionType((*arguments)[i]);
                // An argument whose type cannot be inferred counts as a mismatch, while one
                // inferred as Unknown passes through AreCompatibleTypes.
                if (actual && AreCompatibleTypes(*actual, parameter.Type)) continue;
                message = QStringLiteral("runtime helper '%1' expects argument '%2' to be %3")
                              .arg(helper.Name, parameter.Name, SemanticTypeName(parameter.Type));
                break;
            }
        }
        if (!message.isEmpty()) Add(message, fileName, line, column, std::int32_t(nameLength));
    }

    std::optional<eSemanticType> TryGetEditorExpressionType(const ExpressionPtr& expression) const {
        if (!expression) return std::nullopt;
        // Binary expressions, member access, indexes and calls of user routines yield no type.
        switch (expression->Kind()) {
        case eSyntaxKind::LiteralExpressionSyntax: {
            const auto* literal = expression->As<LiteralExpressionSyntax>();
            const LiteralValue& value = literal->Value();
            if (std::holds_alternative<bool>(value)) return eSemanticType::Boolean;
            // Decimal literals are read as Double; one written without a point whose value
            // is whole is what a user means by an Integer (KeyDown(32)).
            if (const double* number = std::get_if<double>(&value)) {
                // 32 gives Integer; 32.0 gives Double because of its point; a whole value outside
                // the 64-bit integer range also gives Double.
                const bool integral = !literal->HasDecimalPoint() && std::isfinite(*number) &&
                                      std::trunc(*number) == *number && *number >= -9223372036854775808.0 &&
                                      *number < 9223372036854775808.0;
                return integral ? eSemanticType::Integer : eSemanticType::Double;
            }
            if (std::holds_alternative<qint64>(value)) return eSemanticType::Integer;
            return eSemanticType::String;
        }
        case eSyntaxKind::IdentifierExpressionSyntax: {
            const QString& name = expression->As<IdentifierExpressionSyntax>()->Name();
            // Runtime constant names are taken as Integer before any declared symbol is consulted.
            if (RuntimeConstants::Names().Contains(name)) return eSemanticType::Integer;
            const NameTable<eSemanticType>& known = KnownSymbolTypes();
            const auto it = known.find(name);
            if (it != known.end()) return it->second;
            return std::nullopt;
        }
        case eSyntaxKind::ParenthesizedExpressionSyntax:
            return TryGetEditorExpressionType(expression->As<ParenthesizedExpressionSyntax>()->Expression());
        case eSyntaxKind::UnaryExpressionSyntax: {
            const auto* unary = expression->As<UnaryExpressionSyntax>();
            // Not yields no type; other unary operators keep the operand's type, so -1 stays
            // Integer.
            if (unary->Operator() == eUnaryOperator::Not) return std::nullopt;
            return TryGetEditorExpressionType(unary->Operand());
        }
        case eSyntaxKind::SystemFunctionCallExpressionSyntax:
            return SystemFunctionFacts::GetResultType(expression->As<SystemFunctionCallExpressionSyntax>()->Function());
        case eSyntaxKind::InvocationExpressionSyntax: {
            const auto& target = expression->As<InvocationExpressionSyntax>()->Target();
            const auto* identifier = target ? target->As<IdentifierExpressionSyntax>() : nullptr;
            if (!identifier) return std::nullopt;
            // Only a helper's declared result type is known; calls of the program's own functions
            // give no type.
            if (const RuntimeHelperSignature* helper = RuntimeHelperFacts::Find(identifier->Name())) {
                return helper->ResultType;
            }
            return std::nullopt;
        }
        default: return std::nullopt;
        }
    }

    void Add(const QString& message, const QString& fileName, std::int32_t line, std::int32_t column,
             std::int32_t nameLength) {
        // While walking statements of other files nothing is added, which also keeps the line
        // numbers valid for m_lines below.
        if (!m_reporting) return;
        if (!m_lines) m_lines = SplitDocumentLines(m_text);  // only documents with problems pay for it
        m_diagnostics.push_back(EditorDiagnostic{
            message, line, column, EditorAnalysisBuilder::GetInvocationSpanLength(*m_lines, line, column, nameLength),
            fileName});
    }

    const SemanticModel& m_model;
    const QString& m_filePath;
    const QString& m_text;
    // Filled on the first added message and reused for every later one.
    std::optional<QStringList> m_lines;
    std::unordered_set<QString, NameHash, NameEqual> m_knownRoutines;
    mutable std::optional<NameTable<eSemanticType>> m_knownTypes;
    std::vector<EditorDiagnostic> m_diagnostics;
    std::vector<SourcePosition> m_unknownCalls;
    // Stays false until the first statement sets it.
    bool m_reporting = false;
};

}  // namespace

EditorDiagnosticsResult CollectEditorDiagnostics(const SemanticModel& model, const QString& filePath,
                                                 const QString& text) {
    // A model without a program yields an empty result, with no diagnostics and no unknown calls.
    if (!model.Program) return {};
    return DiagnosticCollector(model, filePath, text).Run(*model.Program);
}

QStringList SplitDocumentLines(const QString& text) {
    QString normalized = text;
    // CR LF becomes LF so that line numbers match the parser's; a lone CR is left as it is.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return normalized.split(u'\n');
}

// Only widening passes: Integer fits Float and Double, and Float fits Double. An actual Unknown
// fits anything, while Double never fits Float or Integer.
bool AreCompatibleTypes(eSemanticType actual, eSemanticType expected) {
    if (actual == expected || actual == eSemanticType::Unknown) return true;
    if (expected == eSemanticType::Double) return actual == eSemanticType::Float || actual == eSemanticType::Integer;
    if (expected == eSemanticType::Float) return actual == eSemanticType::Integer;
    return false;
}

}  // namespace ZavikBasic::Ide
