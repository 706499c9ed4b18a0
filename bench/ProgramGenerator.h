#pragma once
// Generates a realistic ZavikBasic program of about the given number of lines, for
// benchmarks: types, enums, routines, loops, Select, arrays, calls, strings and comments.

#include <QString>

namespace ZavikBasic::Bench {

QString GenerateProgram(int lineCount);

}  // namespace ZavikBasic::Bench
