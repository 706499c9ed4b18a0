#pragma once
// The canonical spelling of every word the editor re-cases after it is typed: keywords,
// system functions (with their suffix), runtime helpers, runtime constants and Booleans.

#include "compiler/syntax/Tokenizer.h"

#include <QString>

namespace ZavikBasic::Ide {

using ReservedWordCasingTable = Compiler::NameTable<QString>;

// Built from its sources in order, a later one replacing an earlier spelling.
ReservedWordCasingTable BuildReservedWordCasing();
// The table built once, read-only afterwards.
const ReservedWordCasingTable& ReservedWordCasing();

}  // namespace ZavikBasic::Ide
