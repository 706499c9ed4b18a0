#pragma once
// What a bound value is to C, shared by the check and the C writer: the null object, the
// runtime header's constants, integer literals, and the kind of C value an expression has.

#include "compiler/semantic/BoundTree.h"

#include <cstdint>

namespace ZavikBasic::Compiler {

// An integer, a floating-point number, a string pointer, an object pointer, the null pointer
// or nothing (a Sub's result).
enum class eCValue { Integer, Floating, String, Object, Null, Void };

inline bool IsNumeric(eCValue v) { return v == eCValue::Integer || v == eCValue::Floating; }

// A symbol that the analyzer made for a name it found nowhere (no file, no line).
bool IsImplicitSymbol(const DeclaredSymbol& symbol);
bool IsRuntimeConstantReference(const DeclaredSymbol& symbol);
bool IsNullReference(const DeclaredSymbol& symbol);
bool IsRuntimeConstantExpression(const BoundExpression& expression);
bool IsNullExpression(const BoundExpression& expression);

eCValue ValueKind(const BoundExpression& expression);

// An integer literal, or a Double literal with an integral value in the Integer range.
bool TryGetIntegerLiteral(const BoundExpression& expression, std::int64_t& value);

// A literal (or its sign) that C reads as an integer constant: written without a point.
bool CanEmitAsIntegerWithoutCoercion(const BoundExpression& expression);

// True when the C text of the expression has an integer type (C's rules, not the language's:
// the decimal literal 7 is an integer constant in C).
bool IsCInteger(const BoundExpression& expression);

}  // namespace ZavikBasic::Compiler
