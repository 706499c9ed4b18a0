#pragma once
// Culture-invariant text of a double: the shortest digits that read back to the same
// value, plain decimal notation for moderate exponents, else d.dddE+XX.

#include <QString>

namespace ZavikBasic {

QString FormatDouble(double value);

}  // namespace ZavikBasic
