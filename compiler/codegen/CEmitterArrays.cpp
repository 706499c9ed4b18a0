// Arrays: the array at the root of a reference, the length of each dimension, checked
// indexing, ArrayLen, arrays passed to routines (storage pointer and one length per open
// dimension) and the runtime-managed arrays with their resize, image pixel calls and release.

#include "CEmitterState.h"
#include "ValueKinds.h"

#include "common/Errors.h"

#include <cmath>

namespace ZavikBasic::Compiler {

// Asks the lowering result whether this variable is resized at run time. A resizable variable is
// stored as a pointer plus a separate length variable, not as a C array.
bool CEmitter::State::IsResizableVariable(const DeclaredSymbol& symbol) const {
    return m_lowered.Resized.IsResizable(symbol);
}

// The same test for a field of a user-defined type; the length of such a field lives beside it in
// the same object.
bool CEmitter::State::IsResizableArrayField(const FieldSymbol& field) const {
    return m_lowered.Resized.IsResizable(field);
}

// For example, arrayCName 'scores' gives '__zavik_basic_len_scores'. Variably sized heap arrays
// reuse this name for their array of dimension lengths, and a name never serves both, because a
// resizable variable returns before the heap case.
QString CEmitter::State::GetResizableArrayLengthVariableName(const QString& arrayCName) {
    return QStringLiteral("__zavik_basic_len_") + arrayCName;
}

// Appends count '[0]' subscripts so that sizeof can be taken at that depth; for example ('a', 2)
// gives 'a[0][0]'.
QString CEmitter::State::EmitArrayElementExpression(const QString& expression, int count) {
    QString text = expression;
    for (int i = 0; i < count; ++i) text += QStringLiteral("[0]");
    return text;
}

// Walks down through index expressions to the variable or field that holds the array. It fills
// root with the C storage text, rank, element type and the way the lengths are found.
// leadingIndices counts the subscripts applied along the way, so root.Rank - leadingIndices
// dimensions remain open. Returns false for a non-array symbol or any other kind of target.
bool CEmitter::State::TryGetIndexedArrayRoot(const BoundExpressionPtr& expression, ArrayRootInfo& root,
                                             int& leadingIndices) {
    if (const auto* variable = expression->As<BoundVariableExpression>()) {
        const DeclaredSymbol& symbol = *variable->Symbol;
        if (symbol.ArrayRank <= 0) return false;
        root = ArrayRootInfo{};
        root.Expression = ArrayStorageName(symbol);
        root.Name = symbol.Name;
        root.Rank = symbol.ArrayRank;
        root.ElementType = symbol.Type;
        root.ElementTypeName = symbol.UserDefinedTypeName;
        leadingIndices = 0;
        // A parameter array arrives as a flat pointer plus one length parameter per dimension, so
        // its lengths are names and cannot be taken with sizeof.
        if (symbol.Kind == eDeclaredSymbolKind::Parameter) {
            for (int d = 0; d < root.Rank; ++d)
                root.LengthExpressions.push_back(GetArrayParameterLengthName(root.Expression, d));
            root.IsParameterArray = true;
        } else if (IsResizableVariable(symbol)) {
            const QString length = GetResizableArrayLengthVariableName(root.Expression);
            root.LengthExpressions.push_back(length);
            root.StorageAddress = QLatin1Char('&') + root.Expression;
            root.LengthAddress = QLatin1Char('&') + length;
        }
        // A fixed array leaves LengthExpressions empty, so its lengths are later read with sizeof
        // on the declared C array.
        return true;
    }
    if (const auto* member = expression->As<BoundMemberAccessExpression>()) {
        const FieldSymbol& field = *member->Field;
        if (field.ArrayRank <= 0) return false;
        root = ArrayRootInfo{};
        // TextOf returns the text that the lambda writes, so the member access becomes a string
        // that can be reused in several places.
        root.Expression = TextOf([&] { EmitMemberAccessExpression(*member); });
        root.Name = field.Name;
        root.Rank = field.ArrayRank;
        root.ElementType = field.Type;
        root.ElementTypeName = field.UserDefinedTypeName;
        leadingIndices = 0;
        if (IsResizableArrayField(field)) {
            // The length field is reached through the same object as the array field, as the
            // target's text followed by '->__zavik_basic_len_' and the field's C name.
            const QString length = TextOf([&] { EmitRequiredObjectExpression(member->Target); }) +
                                   QStringLiteral("->") + GetResizableArrayLengthVariableName(FieldName(field));
            root.LengthExpressions.push_back(length);
            root.StorageAddress = QLatin1Char('&') + root.Expression;
            root.LengthAddress = QLatin1Char('&') + length;
        }
        return true;
    }
    if (const auto* index = expression->As<BoundIndexExpression>()) {
        if (!TryGetIndexedArrayRoot(index->Target, root, leadingIndices)) return false;
        // Each index level adds its own subscript count. For example, two nested one-subscript
        // index expressions on a rank 3 array give leadingIndices 2, which leaves one open
        // dimension.
        leadingIndices += int(index->Indices->size());
        return true;
    }
    return false;
}

// Gives one dimension's length: the named length when there is one, otherwise sizeof of the
// sub-array at that depth divided by sizeof one level deeper. For int a[3][4] and dimension 1 this
// is sizeof(a[0]) / sizeof(a[0][0]) = 16 / 4 = 4.
QString CEmitter::State::EmitSpecificArrayDimensionLengthExpression(const ArrayRootInfo& root, int dimension) const {
    if (!root.LengthExpressions.isEmpty()) return root.LengthExpressions.at(dimension);
    return QStringLiteral("((long long)(sizeof(") + EmitArrayElementExpression(root.Expression, dimension) +
           QStringLiteral(") / sizeof(") + EmitArrayElementExpression(root.Expression, dimension + 1) +
           QStringLiteral(")))");
}

// Gives the total element count: the product of the named lengths, or sizeof of the whole array
// over sizeof of one element. For int a[3][4] that is 48 / 4 = 12.
QString CEmitter::State::EmitTotalArrayLengthExpression(const ArrayRootInfo& root) const {
    if (!root.LengthExpressions.isEmpty()) {
        QStringList parts;
        for (const QString& length : root.LengthExpressions)
            parts.push_back(QLatin1Char('(') + length + QLatin1Char(')'));
        return parts.join(QStringLiteral(" * "));
    }
    return QStringLiteral("((long long)(sizeof(") + root.Expression + QStringLiteral(") / sizeof(") +
           EmitArrayElementExpression(root.Expression, root.Rank) + QStringLiteral(")))");
}

// Gives how many elements one step in this dimension skips: the product of the lengths from
// dimension to the last. With lengths 3, 4, 5 the stride at dimension 1 is (4) * (5). An empty
// range would give empty text, so both callers only ask for it below the last dimension.
QString CEmitter::State::EmitArrayStrideExpression(const ArrayRootInfo& root, int dimension) const {
    QStringList parts;
    for (int d = dimension; d < root.Rank; ++d)
        parts.push_back(QLatin1Char('(') + EmitSpecificArrayDimensionLengthExpression(root, d) + QLatin1Char(')'));
    return parts.join(QStringLiteral(" * "));
}

// Converts the index to Integer and wraps it in the runtime range check. The check receives the
// dimension's length, the array's source name, the dimension number and the current position.
void CEmitter::State::EmitCheckedArrayIndexExpression(const ArrayRootInfo& root, const BoundExpressionPtr& index,
                                                      int dimension) {
    m_out << u"ZavikBasicRuntime_IndexInRange(";
    EmitCoercedExpression(index, eSemanticType::Integer, std::nullopt);
    m_out << u", " << EmitSpecificArrayDimensionLengthExpression(root, dimension) << u", ";
    EmitStringLiteral(root.Name);
    m_out << u", " << dimension << u", ";
    EmitCurrentLocation();
    m_out << u')';
}

// Builds the flat offset of indices applied from startDimension onward as a sum of each checked
// index times its stride; the last dimension has stride 1 and gets no product. With lengths 3, 4,
// 5 and indices i, j from dimension 0 this is (check(i)) * (4) * (5) + (check(j)) * (5). With no
// indices it is 0.
QString CEmitter::State::EmitLinearArrayOffsetExpression(const ArrayRootInfo& root,
                                                         const std::vector<BoundExpressionPtr>& indices,
                                                         int startDimension) {
    QStringList terms;
    for (std::size_t j = 0; j < indices.size(); ++j) {
        const int dimension = startDimension + int(j);
        const QString checked = TextOf([&] { EmitCheckedArrayIndexExpression(root, indices[j], dimension); });
        if (dimension == root.Rank - 1)
            terms.push_back(checked);
        else
            terms.push_back(QLatin1Char('(') + checked + QStringLiteral(") * ") +
                            EmitArrayStrideExpression(root, dimension + 1));
    }
    return terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" + "));
}

// Fixed and resizable arrays take one C subscript per index, so that the C array type does the
// arithmetic. A parameter array is a flat pointer, so every index except the last becomes a
// pointer offset, and start lets an opening parenthesis be inserted before the target. For a rank
// 2 parameter p with indices i, j the result is (p + (check(i)) * (len1))[check(j)].
void CEmitter::State::EmitIndexExpression(const BoundIndexExpression& expression) {
    ArrayRootInfo root;
    int leading = 0;
    if (!TryGetIndexedArrayRoot(expression.Target, root, leading))
        throw InvalidOperationException(QStringLiteral("Unsupported indexed expression target '") +
                                        expression.Target->RecordName() + QLatin1Char('\''));
    const qsizetype start = m_out.Size();
    EmitExpression(expression.Target);
    const auto& indices = *expression.Indices;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const int dimension = leading + int(k);
        if (root.IsParameterArray && dimension != root.Rank - 1) {
            // A parameter array is a pointer to its first element: the offset is computed.
            m_out.Insert(start, u"(");
            m_out << u" + (";
            EmitCheckedArrayIndexExpression(root, indices[k], dimension);
            m_out << u") * " << EmitArrayStrideExpression(root, dimension + 1) << u')';
        } else {
            m_out << u'[';
            EmitCheckedArrayIndexExpression(root, indices[k], dimension);
            m_out << u']';
        }
    }
}

// With no dimension argument the result is the element count of the whole root array. A literal
// dimension in range picks that length directly. Any other dimension indexes a compound-literal
// list of all the lengths through the runtime's dimension check. A literal 5 on a rank 2 array
// therefore goes to the runtime check rather than being rejected here.
QString CEmitter::State::EmitArrayLenExpression(const BoundSystemFunctionCallExpression& call) {
    ArrayRootInfo root;
    int leading = 0;
    if (call.Arguments->empty() || !TryGetIndexedArrayRoot(call.Arguments->at(0), root, leading))
        throw InvalidOperationException(QStringLiteral("System function 'ArrayLen' requires a bound array reference"));
    if (call.Arguments->size() < 2) return EmitTotalArrayLengthExpression(root);
    const BoundExpressionPtr& dimension = call.Arguments->at(1);
    std::int64_t literal = 0;
    if (TryGetIntegerLiteral(*dimension, literal) && literal >= 0 && literal < root.Rank)
        return EmitSpecificArrayDimensionLengthExpression(root, int(literal));
    QStringList lengths;
    for (int d = 0; d < root.Rank; ++d) lengths.push_back(EmitSpecificArrayDimensionLengthExpression(root, d));
    return QStringLiteral("((long long)((long long[]){ ") + lengths.join(QStringLiteral(", ")) +
           QStringLiteral(" }[ZavikBasicRuntime_DimensionInRange(") +
           CoercedExpressionText(dimension, eSemanticType::Integer, std::nullopt) + QStringLiteral(", ") +
           QString::number(root.Rank) + QStringLiteral(", ") + StringLiteral(root.Name) + QStringLiteral(", ") +
           CurrentLocationText() + QStringLiteral(")]))");
}

// ---- Array arguments ----

QString CEmitter::State::EmitFirstArrayElementAddress(const ArrayRootInfo& root) const {
    // For rank 2 this gives '&a[0][0]', a pointer to the element type rather than to a row.
    return QLatin1Char('&') + EmitArrayElementExpression(root.Expression, root.Rank - 1) + QStringLiteral("[0]");
}

// A parameter array is already a flat pointer, so a sub-array of one is that pointer plus the
// linear offset of its leading indices. The indices are gathered from the index chain, which runs
// outermost first and is therefore reversed to put them in dimension order from 0.
QString CEmitter::State::EmitArrayArgumentStorageExpression(const BoundExpressionPtr& argument,
                                                            const ArrayRootInfo& root, int leadingIndices) {
    if (root.IsParameterArray) {
        if (leadingIndices == 0) return root.Expression;
        std::vector<BoundExpressionPtr> indices;
        std::vector<const BoundIndexExpression*> chain;
        for (const BoundExpression* e = argument.get(); e && e->Is<BoundIndexExpression>();
             e = static_cast<const BoundIndexExpression*>(e)->Target.get())
            chain.push_back(static_cast<const BoundIndexExpression*>(e));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            for (const auto& index : *(*it)->Indices) indices.push_back(index);
        return QLatin1Char('(') + root.Expression + QStringLiteral(" + ") +
               EmitLinearArrayOffsetExpression(root, indices, 0) + QLatin1Char(')');
    }
    // A whole rank 1 fixed array decays to an element pointer on its own; a higher rank needs the
    // address of its first element.
    if (leadingIndices == 0) return root.Rank == 1 ? root.Expression : EmitFirstArrayElementAddress(root);
    // A sub-array of a fixed array; with more than one open dimension its first element's
    // address has the element pointer type that the parameter takes.
    const int open = root.Rank - leadingIndices;
    // For example, a rank 3 fixed array with one leading index leaves open = 2, and the argument
    // becomes '&a[check(i)][0][0]'.
    const QString text = ExpressionText(argument);
    return open > 1 ? QLatin1Char('&') + EmitArrayElementExpression(text, open - 1) + QStringLiteral("[0]") : text;
}

// Returns the C arguments the callee takes for one array: the storage first, then one length per
// open dimension, with the open rank required to equal the parameter's rank. A 3 by 4 fixed array
// passed whole to a rank 2 parameter gives &a[0][0] followed by its two sizeof lengths.
QStringList CEmitter::State::EmitArrayArgument(const BoundExpressionPtr& argument, int expectedRank,
                                               const std::optional<DeclaredSymbol>& parameter) {
    ArrayRootInfo root;
    int leading = 0;
    if (!TryGetIndexedArrayRoot(argument, root, leading))
        throw InvalidOperationException(QStringLiteral("Array argument requires a bound array reference"));
    const int open = root.Rank - leading;
    if (open != expectedRank)
        throw InvalidOperationException(QStringLiteral("Array argument rank ") + QString::number(open) +
                                        QStringLiteral(" does not match expected rank ") +
                                        QString::number(expectedRank));
    QStringList texts{EmitArrayArgumentStorageExpression(argument, root, leading)};
    for (int d = leading; d < root.Rank; ++d) texts.push_back(EmitSpecificArrayDimensionLengthExpression(root, d));
    return texts;
}

// ---- Runtime-managed array calls ----

QString CEmitter::State::EmitResizeCall(const BoundSystemFunctionCallExpression& call) {
    ArrayRootInfo root;
    int leading = 0;
    // Resize needs the array itself, not an element of it, so leading must be 0.
    if (call.Arguments->size() < 2 || !TryGetIndexedArrayRoot(call.Arguments->at(0), root, leading) || leading != 0)
        throw InvalidOperationException(
            QStringLiteral("System function 'Resize' requires an array variable or field reference"));
    // Only resizable variables and fields set these addresses, so a fixed array or a parameter
    // array cannot be resized.
    if (!root.StorageAddress || !root.LengthAddress)
        throw InvalidOperationException(QStringLiteral("System function 'Resize' target is not runtime-managed"));
    // The pointer is passed as void** together with the element size, so a single runtime routine
    // can serve every element type; the runtime writes the new storage and length back through the
    // two addresses.
    return GetSystemFunctionName(call.Function) + QStringLiteral("((void**)") + *root.StorageAddress +
           QStringLiteral(", sizeof(") + MapType(root.ElementType, root.ElementTypeName) + QStringLiteral("), ") +
           *root.LengthAddress + QStringLiteral(", ") +
           CoercedExpressionText(call.Arguments->at(1), eSemanticType::Integer, std::nullopt) + QStringLiteral(", ") +
           StringLiteral(root.Name) + QStringLiteral(", ") + CurrentLocationText() + QLatin1Char(')');
}

QString CEmitter::State::EmitLoadImagePixelsCall(const BoundSystemFunctionCallExpression& call) {
    ArrayRootInfo root;
    int leading = 0;
    // The target array is the second argument here. Like Resize, it must be a whole
    // runtime-managed array, because the call receives the addresses of its storage and its
    // length.
    if (call.Arguments->size() < 2 || !TryGetIndexedArrayRoot(call.Arguments->at(1), root, leading) || leading != 0 ||
        !root.StorageAddress || !root.LengthAddress)
        throw InvalidOperationException(QStringLiteral(
            "System function 'LoadImagePixels' requires a runtime-managed array variable or field reference"));
    return GetSystemFunctionName(call.Function) + QLatin1Char('(') +
           CoercedExpressionText(call.Arguments->at(0), eSemanticType::Integer, std::nullopt) +
           QStringLiteral(", (void**)") + *root.StorageAddress + QStringLiteral(", ") + *root.LengthAddress +
           QStringLiteral(", ") + StringLiteral(root.Name) + QStringLiteral(", ") + CurrentLocationText() +
           QLatin1Char(')');
}

QString CEmitter::State::EmitUpdateImagePixelsCall(const BoundSystemFunctionCallExpression& call) {
    ArrayRootInfo root;
    int leading = 0;
    // This call takes no addresses, so any reference with one open dimension is accepted,
    // including a row of a larger fixed array. That row is passed by its own expression and the
    // length of the remaining dimension.
    if (call.Arguments->size() < 2 || !TryGetIndexedArrayRoot(call.Arguments->at(1), root, leading) ||
        root.Rank - leading != 1)
        throw InvalidOperationException(
            QStringLiteral("System function 'UpdateImagePixels' requires a one-dimensional array reference"));
    return GetSystemFunctionName(call.Function) + QLatin1Char('(') +
           CoercedExpressionText(call.Arguments->at(0), eSemanticType::Integer, std::nullopt) + QStringLiteral(", ") +
           ExpressionText(call.Arguments->at(1)) + QStringLiteral(", ") +
           EmitSpecificArrayDimensionLengthExpression(root, leading) + QStringLiteral(", ") + StringLiteral(root.Name) +
           QStringLiteral(", ") + CurrentLocationText() + QLatin1Char(')');
}

// ---- Declarations, initial sizes and release ----

// Array sizes are integers, whatever the type of the expression that gives them.
QString CEmitter::State::EmitDimensionExpression(const BoundExpressionPtr& dimension) {
    return CoercedExpressionText(dimension, eSemanticType::Integer, std::nullopt);
}

// Chooses among three forms. A resizable array becomes a NULL pointer and a zero length, then is
// sized to its first dimension. A heap array becomes a pointer to the whole array, allocated by
// the runtime. Anything else becomes a plain C declaration that starts zeroed or at its type's
// default.
void CEmitter::State::EmitVariableDeclaration(const BoundVariableDeclaration& declaration, int level) {
    const DeclaredSymbol& symbol = *declaration.Symbol;
    if (IsResizableVariable(symbol)) {
        WriteLine(level, EmitVariableDeclarator(symbol, declaration.Dimensions) + QStringLiteral(" = NULL;"));
        WriteLine(level, QStringLiteral("long long ") + GetResizableArrayLengthVariableName(VariableName(symbol)) +
                             QStringLiteral(" = 0;"));
        EmitResizableArrayInitialization(declaration, level,
                                         declaration.Dimensions->empty()
                                             ? QStringLiteral("0")
                                             : EmitDimensionExpression(declaration.Dimensions->front()));
        return;
    }
    if (symbol.ArrayRank > 0 && !declaration.Dimensions->empty() && IsHeapArray(declaration)) {
        // Recording the symbol makes ArrayStorageName write (*name) for every later use, so
        // indexing and sizeof see the full array type.
        m_heapArrays.insert(symbol);
        if (IsVariablySized(declaration)) {
            // The lengths are computed once and checked by the allocation before the array's
            // type, which depends on them, is formed.
            const QString name = VariableName(symbol);
            const QString lengths = GetResizableArrayLengthVariableName(name);
            QStringList texts, sizes;
            for (int d = 0; d < int(declaration.Dimensions->size()); ++d) {
                texts.push_back(EmitDimensionExpression(declaration.Dimensions->at(d)));
                sizes.push_back(QLatin1Char('[') + lengths + QLatin1Char('[') + QString::number(d) +
                                QStringLiteral("]]"));
            }
            // For two dimensions this writes 'long long __zavik_basic_len_a[2] = { n, m };', then
            // the storage, then 'T (*a)[__zavik_basic_len_a[0]][__zavik_basic_len_a[1]] =
            // __zavik_basic_storage_a;'.
            WriteLine(level, QStringLiteral("long long ") + lengths + QLatin1Char('[') + QString::number(texts.size()) +
                                 QStringLiteral("] = { ") + texts.join(QStringLiteral(", ")) + QStringLiteral(" };"));
            WriteLine(level, QStringLiteral("void* __zavik_basic_storage_") + name + QStringLiteral(" = ") +
                                 EmitFixedArrayAllocation(symbol, lengths) + QLatin1Char(';'));
            WriteLine(level, MapType(symbol.Type, symbol.UserDefinedTypeName) + QStringLiteral(" (*") + name +
                                 QLatin1Char(')') + sizes.join(QString()) +
                                 QStringLiteral(" = __zavik_basic_storage_") + name + QLatin1Char(';'));
            return;
        }
        // A heap array of constant size gets its pointer type and its allocation in one line, with
        // the lengths passed as a compound literal.
        WriteLine(level, EmitHeapArrayDeclarator(symbol, declaration.Dimensions) + QStringLiteral(" = ") +
                             EmitFixedArrayAllocation(symbol, EmitConstantLengths(declaration.Dimensions)) +
                             QLatin1Char(';'));
        return;
    }
    QString line = EmitVariableDeclarator(symbol, declaration.Dimensions);
    // A scalar takes its type's default value, and an inline array is zeroed with {0}.
    if (declaration.Dimensions->empty() && symbol.ArrayRank == 0)
        line += QStringLiteral(" = ") + GetDefaultValueExpression(symbol.Type);
    else if (symbol.ArrayRank > 0)
        line += QStringLiteral(" = {0}");  // 0, 0.0, False, Null; the runtime reads a null string as ""
    WriteLine(level, line + QLatin1Char(';'));
}

// ---- Arrays of fixed rank off the stack ----

// A local array that is sized at run time or is large lives on the heap (the stack is only a
// few megabytes), and so does a large global (the linker cannot place gigabytes of data).
bool CEmitter::State::IsHeapArray(const BoundVariableDeclaration& declaration) const {
    // A dimension that does not fold to a known constant also puts the array on the heap, and so
    // does a byte count that overflows.
    if (IsVariablySized(declaration)) return true;
    constexpr std::int64_t kLargestInlineArrayBytes = 64 * 1024;
    const eSemanticType type = declaration.Symbol->Type;
    // The element size is taken as 1 byte for Boolean, 4 for Float and 8 for every other type. For
    // example, a Float array of 100 by 200 is 80000 bytes, above the 65536-byte limit, so it goes
    // on the heap.
    std::int64_t bytes = type == eSemanticType::Boolean ? 1 : type == eSemanticType::Float ? 4 : 8;
    for (const auto& dimension : *declaration.Dimensions) {
        const auto folded = m_constants.FoldCoerced(*dimension, eSemanticType::Integer);
        if (!folded || !folded->Known) return true;
        // A non-positive length empties the array: bytes drops to 0 and stays 0 for later
        // dimensions, since multiplying 0 never overflows.
        if (folded->Integer > 0 && __builtin_mul_overflow(bytes, folded->Integer, &bytes)) return true;
        if (folded->Integer <= 0) bytes = 0;
    }
    return bytes > kLargestInlineArrayBytes;
}

// symbol: one of the bound tree's.
void CEmitter::State::EmitArrayStorageName(const DeclaredSymbol& symbol) {
    // A heap array is reached through its pointer to the whole array, so its storage is written as
    // (*name); the emptiness test skips the lookup when no heap array exists.
    if (!m_heapArrays.empty() && m_heapArrays.count(symbol) != 0)
        m_out << u"(*" << TreeVariableName(symbol) << u')';
    else
        m_out << TreeVariableName(symbol);
}

// The same choice as EmitArrayStorageName, returned as text for use inside built expressions.
QString CEmitter::State::ArrayStorageName(const DeclaredSymbol& symbol) const {
    const QString name = VariableName(symbol);
    return m_heapArrays.count(symbol) != 0 ? QStringLiteral("(*") + name + QLatin1Char(')') : name;
}

// A pointer to the whole array, so that indexing and sizeof read it as they read an array.
QString CEmitter::State::EmitHeapArrayDeclarator(const DeclaredSymbol& symbol,
                                                 const BoundList<BoundExpression>& dimensions) {
    // Gives, for example, 'T (*a)[10][20]', so that (*a)[i][j] and sizeof(*a) behave as they would
    // for 'T a[10][20]'.
    QString text = MapType(symbol.Type, symbol.UserDefinedTypeName) + QStringLiteral(" (*") + VariableName(symbol) +
                   QLatin1Char(')');
    for (const auto& dimension : *dimensions)
        text += QLatin1Char('[') + EmitDimensionExpression(dimension) + QLatin1Char(']');
    return text;
}

// Gives, for example, '(const long long[]){ 10, 20 }'.
QString CEmitter::State::EmitConstantLengths(const BoundList<BoundExpression>& dimensions) {
    QStringList texts;
    for (const auto& dimension : *dimensions) texts.push_back(EmitDimensionExpression(dimension));
    return QStringLiteral("(const long long[]){ ") + texts.join(QStringLiteral(", ")) + QStringLiteral(" }");
}

// Passes the element size, the rank, the lengths, whether the elements are String or UserDefined,
// and the symbol's name, file, line and column.
QString CEmitter::State::EmitFixedArrayAllocation(const DeclaredSymbol& symbol, const QString& lengths) {
    const bool references = symbol.Type == eSemanticType::String || symbol.Type == eSemanticType::UserDefined;
    return QStringLiteral("ZavikBasicRuntime_AllocateFixedArray(sizeof(") +
           MapType(symbol.Type, symbol.UserDefinedTypeName) + QStringLiteral("), ") +
           QString::number(symbol.ArrayRank) + QStringLiteral(", ") + lengths +
           (references ? QStringLiteral(", true, ") : QStringLiteral(", false, ")) + StringLiteral(symbol.Name) +
           QStringLiteral(", ") + StringLiteral(symbol.FileName) + QStringLiteral(", ") +
           QString::number(symbol.LineNumber) + QStringLiteral(", ") + QString::number(symbol.ColumnNumber) +
           QLatin1Char(')');
}

// At top level only resizable arrays need a separate statement to receive their first size; every
// other declaration writes nothing here.
void CEmitter::State::EmitTopLevelResizableArrayInitialization(const BoundVariableDeclaration& declaration, int level) {
    if (!IsResizableVariable(*declaration.Symbol)) return;
    EmitResizableArrayInitialization(declaration, level,
                                     declaration.Dimensions->empty()
                                         ? QStringLiteral("0")
                                         : EmitDimensionExpression(declaration.Dimensions->front()));
}

// Sizes the array once, to initialLength, which callers take from the first dimension or set to 0
// when none is given; the runtime sets the pointer and length through their addresses.
void CEmitter::State::EmitResizableArrayInitialization(const BoundVariableDeclaration& declaration, int level,
                                                       const QString& initialLength) {
    const DeclaredSymbol& symbol = *declaration.Symbol;
    const QString name = VariableName(symbol);
    WriteLine(level, QStringLiteral("ZavikBasicRuntime_ResizeArray((void**)&") + name + QStringLiteral(", sizeof(") +
                         MapType(symbol.Type, symbol.UserDefinedTypeName) + QStringLiteral("), &") +
                         GetResizableArrayLengthVariableName(name) + QStringLiteral(", ") + initialLength +
                         QStringLiteral(", ") + StringLiteral(symbol.Name) + QStringLiteral(", ") +
                         StringLiteral(symbol.FileName) + QStringLiteral(", ") + QString::number(symbol.LineNumber) +
                         QStringLiteral(", ") + QString::number(symbol.ColumnNumber) + QStringLiteral(");"));
}

// Collects the array declarations of Dim statements found directly in this list, not in nested
// blocks; a null list gives an empty result.
std::vector<const BoundVariableDeclaration*> CEmitter::State::GetResizableArrayDeclarations(
    const BoundList<BoundStatement>& statements) const {
    std::vector<const BoundVariableDeclaration*> result;
    if (!statements) return result;
    for (const auto& statement : *statements)
        if (const auto* dim = statement->As<BoundDimStatement>())
            for (const auto& variable : *dim->Variables)
                if (variable->Symbol->ArrayRank > 0) result.push_back(variable.get());
    return result;
}

// Frees each resizable array among the declarations by the addresses of its pointer and length;
// fixed and heap arrays are skipped here.
void CEmitter::State::EmitResizableArrayCleanup(const std::vector<const BoundVariableDeclaration*>& declarations,
                                                int level) {
    for (const BoundVariableDeclaration* declaration : declarations) {
        if (!IsResizableVariable(*declaration->Symbol)) continue;
        const QString name = VariableName(*declaration->Symbol);
        WriteLine(level, QStringLiteral("ZavikBasicRuntime_FreeArray((void**)&") + name + QStringLiteral(", &") +
                             GetResizableArrayLengthVariableName(name) + QStringLiteral(");"));
    }
}

}  // namespace ZavikBasic::Compiler
