#pragma once
// The state of one CEmitter::Emit call and the operations that write each part of the C
// program. The definitions are split by concern: CEmitterNames.cpp (identifiers, escaping,
// C names), CEmitterTypes.cpp (C types, literals, conversions), CEmitterProgram.cpp (the
// names prepared from the lowered program and the sections of the translation unit), CEmitterStatements.cpp,
// CEmitterExpressions.cpp, CEmitterSystemCalls.cpp and CEmitterArrays.cpp. The program is
// one that ProgramCheck accepted, which refuses everything that C cannot express.

#include "CEmitter.h"
#include "CEmitterLowering.h"
#include "CEmitterSymbolSets.h"
#include "CodeBuffer.h"
#include "ConstantFolding.h"
#include "TextWriter.h"
#include "compiler/semantic/BoundTree.h"
#include "compiler/semantic/SemanticModel.h"

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/Names.h"

namespace ZavikBasic::Compiler {

class CEmitter::State {
public:
    State(TextWriter& writer, std::shared_ptr<const BoundProgram> program, LoweredProgram lowered, QString sourceFile);

    void EmitProgram();

    // ---- Text of identifiers and literals (CEmitterNames.cpp, CEmitterTypes.cpp) ----
    static QString SanitizeIdentifier(const QString& name);
    // The same, without a string of its own: name itself, or the text written into buffer.
    using SanitizeBuffer = QVarLengthArray<QChar, 64>;
    static QStringView SanitizeIdentifier(const QString& name, SanitizeBuffer& buffer);
    static QString EscapeString(const QString& text);
    static QString EscapeComment(const QString& text);
    // A C string literal: the escaped text between double quotes.
    static QString StringLiteral(const QString& text);
    static QString FormatDoubleLiteral(double value, bool asFloating = false);
    static QString EmitLiteral(const LiteralValue& value, bool hasDecimalPoint = false);
    static QString IntegerLiteral(std::int64_t value);
    // The same texts, written into the buffer.
    void EmitLiteralValue(const LiteralValue& value, bool hasDecimalPoint);
    void EmitIntegerLiteral(std::int64_t value);
    void EmitStringLiteral(const QString& text);
    static QString GetDebugValueTypeName(eSemanticType type);
    static QString GetDebugRegisterFunctionName(eSemanticType type);
    static QString GetDefaultValueExpression(eSemanticType type);
    static QString GetSystemFunctionName(eSystemFunction function);
    const QString& RuntimeFunctionName(eSystemFunction function);
    // True for names that no program entity may take in C (keywords, the header's names).
    static bool IsReservedCName(const QString& name);

    // ---- Array roots (CEmitterArrays.cpp) ----
    struct ArrayRootInfo {
        QString Expression;
        QString Name;
        QStringList LengthExpressions;
        std::optional<QString> StorageAddress;
        std::optional<QString> LengthAddress;
        std::optional<QString> ElementTypeName;
        std::int32_t Rank = 0;
        eSemanticType ElementType = eSemanticType::Unknown;
        bool IsParameterArray = false;
    };

private:
    // C names of one C function (a routine or the main program function).
    struct FunctionNames {
        DeclaredSymbolMap<QString> Locals;
        LanguageNameMap<QString> Labels;  // label as written at its declaration -> C name
        CNameMap<QString> UsedBy;         // C name -> language name of its variable, while naming
    };

    // What lives while one C function (a routine, or the main program's code) is written,
    // apart from the program's state (names, types, globals), which outlives every function.
    // Each function starts from a fresh one.
    struct FunctionState {
        const FunctionNames* Names = nullptr;
        const std::vector<DeclaredSymbol>* ImplicitLocals = nullptr;  // a routine's undeclared locals
        const LoweredFunction* Lowered = nullptr;
        DeclaredSymbolSet Hoisted;  // locals declared at their block's start
        QString ExitLabel;
        std::optional<QString> ResultVariable;
        QString ReturnText;
        eSemanticType ReturnType = eSemanticType::Void;
        std::optional<QString> ReturnTypeName;
    };

    // ---- Names prepared before writing (CEmitterProgram.cpp) ----
    std::vector<DeclaredSymbol> CollectImplicitSymbols(const LoweredFunction& function,
                                                       const DeclaredSymbolSet& globals,
                                                       const std::vector<DeclaredSymbol>& alsoDeclared) const;
    std::vector<DeclaredSymbol> CollectGlobalDebugSymbols() const;

    // ---- Names (CEmitterNames.cpp) ----
    void AssignFileScopeNames();
    QString FreshName(const QString& base);
    QString ClaimFileScopeName(const QString& natural, const QString& languageName, bool isVariable);
    void PrepareFunctionNames(FunctionNames& names, const std::vector<DeclaredSymbol>& parameters,
                              const LoweredFunction& body, const std::vector<DeclaredSymbol>& implicitLocals);
    QString ClaimLocalName(FunctionNames& names, const DeclaredSymbol& symbol);
    QString VariableName(const DeclaredSymbol& symbol) const;
    // The same names, found by the address of a symbol or field of the bound tree: every use
    // of a variable shares its symbol, so a use is found without hashing the symbol's text.
    const QString& TreeVariableName(const DeclaredSymbol& symbol);
    const QString& TreeFieldName(const FieldSymbol& field);
    const QString& TreeRoutineName(const RoutineSymbol& routine);
    const QString& TreeEnumMemberName(const EnumSymbol& enumSymbol, const EnumMemberSymbol& member);
    QString TypeName(const std::optional<QString>& typeName) const;
    const TypeSymbol* FindType(const std::optional<QString>& typeName) const;
    QString FieldName(const FieldSymbol& field) const;
    QString RoutineName(const QString& routine) const;
    QString EnumMemberMacroName(const EnumSymbol& enumSymbol, const EnumMemberSymbol& member) const;
    QString LabelName(const QString& label) const;

    // ---- Types, conversions and coercion (CEmitterTypes.cpp) ----
    QString MapType(eSemanticType type, const std::optional<QString>& typeName) const;
    QString MapConstantType(eSemanticType type, const std::optional<QString>& typeName) const;
    QString GetDebugTypeDescriptorName(const QString& typeName) const;
    // asOperand: the text becomes an operand of a larger C expression, so a bare comparison
    // gets parentheses of its own.
    void EmitCoercedExpression(const BoundExpressionPtr& expression, eSemanticType target,
                               const std::optional<QString>& targetTypeName, bool asOperand = false);
    QString CoercedExpressionText(const BoundExpressionPtr& expression, eSemanticType target,
                                  const std::optional<QString>& targetTypeName, bool asOperand = false);
    void CoerceEmittedExpression(const BoundExpression& expression, qsizetype start, eSemanticType target,
                                 const std::optional<QString>& targetTypeName, bool asOperand = false);
    void Enclose(qsizetype start, QStringView prefix, QStringView suffix);
    bool RequiresCoercion(const BoundExpression& expression, eSemanticType target,
                          const std::optional<QString>& targetTypeName) const;
    void EmitIntegerConversion(const BoundExpression& expression, qsizetype start);
    // An operand that C takes as an integer (Mod), converted as EmitIntegerConversion does.
    void EmitIntegerOperand(const BoundExpressionPtr& expression);

    // ---- Layout (CEmitterProgram.cpp) ----
    void EmitPrologue();
    void EmitEnumDefinitions();
    void EmitTypeDefinitions();
    void EmitTypeObjectArrayHelpers();
    void EmitDebugTypeDefinitions();
    void EmitExternalRoutinePrototypes();
    void EmitGlobalDeclarations();
    void EmitGlobalConstant(const BoundConstantDeclaration& constant);
    bool TryEmitGlobalConstantAsEnum(const BoundConstantDeclaration& constant, const QString& name);
    void EmitGlobalVariable(const DeclaredSymbol& symbol, const BoundList<BoundExpression>& dimensions);
    QString EmitVariableDeclarator(const DeclaredSymbol& symbol, const BoundList<BoundExpression>& dimensions);
    void EmitRoutinePrototypes();
    QString EmitRoutineSignature(const RoutineSymbol& routine, const LoweredFunction& lowered);
    void EmitRoutineDefinitions();
    void EmitRoutineDefinition(const BoundRoutine& routine);
    int EmitRoutineBody(const BoundRoutine& routine);
    void EmitMainFunction();
    int EmitDebugVariableRegistrations(const std::vector<DeclaredSymbol>& symbols, int level);
    bool EmitDebugVariableRegistration(const DeclaredSymbol& symbol, int level);
    // Lines go into the buffer, which the writer gets in large pieces.
    void WriteIndent(int level);
    void WriteLine(int level, const QString& text);
    void WriteLine(const QString& text = QString());
    void Write(const QString& text);
    // A line written piece by piece: its indent, then the pieces appended to m_out.
    CodeBuffer& StartLine(int level);
    void EndLine();
    void FlushOutput();

    // ---- Statements (CEmitterStatements.cpp) ----
    int EmitStatements(const BoundList<BoundStatement>& statements, int level, bool topLevel);
    int EmitStatement(const BoundStatement& statement, int level, bool topLevel);
    // loopVariable: a For loop's variable, registered for the debugger inside the body
    // (its storage lives in the loop's header) and unregistered with the body's own.
    void EmitBlock(const BoundBlockStatement& block, int level);
    void EmitIfStatement(const BoundIfStatement& statement, int level);
    void EmitForStatement(const BoundForStatement& statement, int level);
    void EmitDoLoopStatement(const BoundDoLoopStatement& statement, int level);
    void EmitSelectStatement(const BoundSelectStatement& statement, int level);
    void EmitDebugStatementHook(const BoundStatement& statement, int level);
    void EmitCaseCondition(const BoundExpression& selector, const QString& selectorText, const BoundCaseClause& clause);
    void EmitCoercedLoopCondition(const BoundExpressionPtr& condition, eDoLoopConditionKind kind);
    void EmitCondition(const BoundExpressionPtr& condition);
    void AnalyzeFunctionBody(const BoundList<BoundStatement>& body, bool mainProgram);
    int EmitHoistedDeclarations(const BoundList<BoundStatement>& statements, int level);
    bool IsVariablySized(const BoundVariableDeclaration& declaration) const;

    // ---- Expressions (CEmitterExpressions.cpp) ----
    // Each writes its C text into the buffer; a ...Text form returns the text instead, for
    // a text that is used more than once.
    void EmitExpression(const BoundExpressionPtr& expression);
    QString ExpressionText(const BoundExpressionPtr& expression);
    void EmitOperand(const BoundExpressionPtr& expression);
    QString OperandText(const BoundExpressionPtr& expression);
    // The text that write appends to the buffer, taken out of it.
    template <class Write>
    QString TextOf(Write&& write) {
        const qsizetype start = m_out.Size();
        write();
        return m_out.TakeSince(start);
    }
    static bool IsPlainComparison(const BoundExpression& expression);
    void EmitUnaryExpression(const BoundUnaryExpression& expression);
    void EmitBinaryExpression(const BoundBinaryExpression& expression);
    static QStringView MapBinaryOperator(eBinaryOperator op);
    void EmitIntegerDivision(const BoundBinaryExpression& expression, QStringView op, QStringView checkedFunction);
    void EmitMemberAccessExpression(const BoundMemberAccessExpression& expression);
    void EmitNewExpression(const BoundNewExpression& expression);
    void EmitInvocationExpression(const BoundInvocationExpression& expression);
    void EmitInvocationArguments(const BoundInvocationExpression& expression);
    void EmitRequiredObjectExpression(const BoundExpressionPtr& expression);
    void EmitAddressOfExpression(const BoundExpressionPtr& expression);
    void EmitFreeObjectCall(const BoundSystemFunctionCallExpression& call);
    // The source position of m_location as the runtime's calls take it: file, line, column.
    void EmitCurrentLocation();
    QString CurrentLocationText();
    void EmitFileNameLiteral(const QString& fileName);
    void EmitParameterList(const std::vector<DeclaredSymbol>& parameters);
    void EmitSingleParameter(eSemanticType type, const std::optional<QString>& typeName, std::int32_t rank,
                             const QString& name);
    static QString GetArrayParameterLengthName(const QString& parameterName, int dimension);

    // ---- System-function calls (CEmitterSystemCalls.cpp) ----
    void EmitSystemFunctionCall(const BoundSystemFunctionCallExpression& call);
    void EmitSystemFunctionArguments(const BoundSystemFunctionCallExpression& call);

    // ---- Arrays (CEmitterArrays.cpp) ----
    bool IsResizableVariable(const DeclaredSymbol& symbol) const;
    bool IsResizableArrayField(const FieldSymbol& field) const;
    static QString GetResizableArrayLengthVariableName(const QString& arrayCName);
    bool TryGetIndexedArrayRoot(const BoundExpressionPtr& expression, ArrayRootInfo& root, int& leadingIndices);
    QString EmitSpecificArrayDimensionLengthExpression(const ArrayRootInfo& root, int dimension) const;
    QString EmitTotalArrayLengthExpression(const ArrayRootInfo& root) const;
    QString EmitArrayStrideExpression(const ArrayRootInfo& root, int dimension) const;
    static QString EmitArrayElementExpression(const QString& expression, int count);
    void EmitCheckedArrayIndexExpression(const ArrayRootInfo& root, const BoundExpressionPtr& index, int dimension);
    QString EmitLinearArrayOffsetExpression(const ArrayRootInfo& root, const std::vector<BoundExpressionPtr>& indices,
                                            int startDimension);
    void EmitIndexExpression(const BoundIndexExpression& expression);
    QString EmitArrayLenExpression(const BoundSystemFunctionCallExpression& call);
    QStringList EmitArrayArgument(const BoundExpressionPtr& argument, int expectedRank,
                                  const std::optional<DeclaredSymbol>& parameter);
    QString EmitArrayArgumentStorageExpression(const BoundExpressionPtr& argument, const ArrayRootInfo& root,
                                               int leadingIndices);
    QString EmitFirstArrayElementAddress(const ArrayRootInfo& root) const;
    QString EmitResizeCall(const BoundSystemFunctionCallExpression& call);
    QString EmitLoadImagePixelsCall(const BoundSystemFunctionCallExpression& call);
    QString EmitUpdateImagePixelsCall(const BoundSystemFunctionCallExpression& call);
    void EmitVariableDeclaration(const BoundVariableDeclaration& declaration, int level);
    bool IsHeapArray(const BoundVariableDeclaration& declaration) const;
    QString ArrayStorageName(const DeclaredSymbol& symbol) const;
    void EmitArrayStorageName(const DeclaredSymbol& symbol);
    QString EmitHeapArrayDeclarator(const DeclaredSymbol& symbol, const BoundList<BoundExpression>& dimensions);
    QString EmitConstantLengths(const BoundList<BoundExpression>& dimensions);
    QString EmitFixedArrayAllocation(const DeclaredSymbol& symbol, const QString& lengths);
    void EmitTopLevelResizableArrayInitialization(const BoundVariableDeclaration& declaration, int level);
    void EmitResizableArrayInitialization(const BoundVariableDeclaration& declaration, int level,
                                          const QString& initialLength);
    std::vector<const BoundVariableDeclaration*> GetResizableArrayDeclarations(
        const BoundList<BoundStatement>& statements) const;
    void EmitResizableArrayCleanup(const std::vector<const BoundVariableDeclaration*>& declarations, int level);
    QString EmitDimensionExpression(const BoundExpressionPtr& dimension);

    // ---- Data ----
    TextWriter& m_writer;
    CodeBuffer m_out;     // written lines not yet given to the writer, and the line being written
    QString m_flushText;  // the text that the writer gets, kept for the next piece
    std::shared_ptr<const BoundProgram> m_programHolder;
    const BoundProgram& m_program;
    const SemanticModel& m_model;
    const LoweredProgram m_lowered;
    QString m_sourceFile;

    DeclaredSymbolSet m_emittedGlobals;
    DeclaredSymbolSet m_heapArrays;  // fixed arrays reached through a pointer to the array
    std::vector<std::pair<DeclaredSymbol, BoundList<BoundExpression>>> m_heapGlobals;  // allocated at start
    CNameSet m_enumConstantNames;  // C names of constants written in enum form
    ConstantFolder m_constants;    // the global constants written so far
    struct DeferredConstant {
        DeclaredSymbol Symbol;
        BoundExpressionPtr Value;
        BoundSourceLocation Location;
    };
    std::vector<DeferredConstant> m_deferredConstants;
    std::vector<DeclaredSymbol> m_implicitGlobals;

    // C names.
    CNameSet m_allNames;                    // every name in use or wanted
    CNameMap<int> m_freshNameCounters;      // stem -> last number FreshName gave it
    CNameMap<QString> m_fileScopeEntities;  // C name -> language name ("" for non-variables)
    CNameSet m_fileScopeVariableNames;      // C names of global variables and constants
    CNameSet m_macroNames;
    LanguageNameMap<QString> m_typeNames;  // type -> C name
    LanguageNameMap<const TypeSymbol*> m_types;
    LanguageNameMap<QString> m_routineNames;
    LanguageNameMap<LanguageNameMap<QString>> m_enumMemberNames;  // enum -> member -> C name
    std::unordered_map<FieldSymbol, QString, FieldSymbolHash, FieldSymbolEqual> m_fieldNames;
    DeclaredSymbolMap<QString> m_globalNames;
    LanguageNameMap<QString> m_runtimeConstantNames;  // any case -> header spelling

    // A routine's C function: its names and the locals that its body uses undeclared.
    struct RoutineFunction {
        FunctionNames Names;
        std::vector<DeclaredSymbol> ImplicitLocals;
    };
    FunctionNames m_mainNames;
    std::vector<RoutineFunction> m_routineFunctions;

    std::unordered_map<const DeclaredSymbol*, QString> m_treeVariableNames;  // of m_treeVariableNamesOf
    const FunctionNames* m_treeVariableNamesOf = nullptr;
    std::unordered_map<const FieldSymbol*, QString> m_treeFieldNames;
    std::unordered_map<const RoutineSymbol*, QString> m_treeRoutineNames;
    struct AddressPairHash {
        std::size_t operator()(const std::pair<const void*, const void*>& p) const noexcept {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    std::unordered_map<std::pair<const void*, const void*>, QString, AddressPairHash> m_treeEnumMemberNames;
    // The last type name looked up and its C name: a routine mostly names one record type.
    mutable QString m_lastTypeNameKey;
    mutable QString m_lastTypeName;

    FunctionState m_function;  // of the C function being written
    BoundSourceLocation m_location;
    std::int32_t m_exitLabelCounter = 0;
    std::vector<QString> m_indents;               // the spaces of each depth, made once
    std::vector<QString> m_runtimeFunctionNames;  // by system function, made at first use
    QString m_fileNameLiteralOf;                  // the file name whose literal m_fileNameLiteral is
    QString m_fileNameLiteral;
};

}  // namespace ZavikBasic::Compiler
