#pragma once
// Values that C computes at file scope, as C computes them, shared by the check and the C
// writer: a global constant is a C initialiser only when its value is such a value, a global
// array needs one as its size, and a local array sized otherwise is sized at run time.

#include "CEmitterSymbolSets.h"
#include "compiler/semantic/BoundTree.h"

#include <cstdint>
#include <optional>

namespace ZavikBasic::Compiler {

// Known is false for the header's constants, string literals and Null.
struct FoldedValue {
    bool Known = false;
    bool IsFloating = false;
    std::int64_t Integer = 0;
    double Floating = 0;
};

// How a global constant is written: an enumeration constant, a C constant, or a variable
// assigned when the program starts.
enum class eGlobalConstantForm { Enum, StaticConst, Deferred };

class ConstantFolder {
public:
    // Global constants are declared in program order; a value folds only through the ones
    // declared before it.
    void Declare(const DeclaredSymbol& symbol, eGlobalConstantForm form, BoundExpressionPtr value);
    const eGlobalConstantForm* FormOf(const DeclaredSymbol& symbol) const;

    // The value of an expression that C can compute at file scope; nothing for any other.
    std::optional<FoldedValue> Fold(const BoundExpression& expression) const;
    // The folded value after the conversion that coercion to target writes.
    std::optional<FoldedValue> FoldCoerced(const BoundExpression& expression, eSemanticType target) const;
    bool IsFileScopeConstant(const BoundExpression& expression, eSemanticType target) const {
        return FoldCoerced(expression, target).has_value();
    }
    // An array whose storage the runtime does not manage, with a size that is no file-scope
    // constant.
    bool IsSizedAtRunTime(const BoundVariableDeclaration& declaration, bool resizable) const;

private:
    struct GlobalConstant {
        eGlobalConstantForm Form;
        BoundExpressionPtr Value;
    };
    const GlobalConstant* Find(const DeclaredSymbol& symbol) const;

    DeclaredSymbolMap<GlobalConstant> m_constants;
    unsigned m_kinds = 0;  // a bit for each symbol kind among them
};

}  // namespace ZavikBasic::Compiler
